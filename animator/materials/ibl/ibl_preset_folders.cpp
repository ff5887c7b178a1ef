/*
 * Builds the paths presets are kept under, finds preset files and the images they name, and turns
 * the open and browse commands into a load or a palette view. The textures folder and the standard
 * preset folder both extend PresetEnvironmentFolder, so a change there moves them together.
 * ResolvePresetImage searches known folders through FindPresetImageIn and asks the user last; its
 * folder list is shared by the entries of one load and keeps the preset's own folder at the front.
 * Opening a file checks its size and kind before parsing it, then hands the parsed preset to
 * LoadIBLPreset.
 */
#include "animator/materials/ibl/ibl_preset_folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_preset_load.h"
#include "animator/materials/ibl/ibl_preset_services.h"
#include "animator/materials/ibl/ibl_records.h"
#include "animator/plugin_host/shader_libraries.h"
#include "base/files/fs_folders.h"
#include "base/fourcc.h"
#include "base/string_lists.h"
#include "framework/file_dialogs.h"

namespace {

constexpr std::int32_t kProgramsFolder = 1005;
constexpr std::int32_t kShadersFolder = 1001;
constexpr std::int16_t kMissingPrompts = 25118;
constexpr std::int16_t kAlerts = 25102;
constexpr std::int16_t kPresetTooLarge = 247;

// The sizes are compared first because std::equal takes only the start of b and would run past a
// shorter string. The bytes are compared as unsigned char since std::tolower is undefined for
// negative values other than EOF.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string Text(const FWString& s) { return std::string(s.Data(), s.Length()); }

bool Contains(const std::vector<Atlas::FS_Locator>& folders, const Atlas::FS_Locator& folder) {
  return std::any_of(folders.begin(), folders.end(), [&](const Atlas::FS_Locator& f) { return f.Equals(folder); });
}

void ShowAlertItem(std::int16_t item) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text;
  GetIndStringToFWString(text, kAlerts, item);
  feedback->ShowAlert(kAlertNote, text);
}

}  // namespace

void PresetEnvironmentFolder(Atlas::FS_Locator& out) {
  Atlas::FS_ResolveFolder(kProgramsFolder, out);
  // When the programs folder does not resolve, the renderer's folder serves as the base, so the
  // two Append calls do not start from an empty locator.
  if (out.IsEmpty()) Atlas::FS_RendererFolder(out);
  out.SetKind(0);
  out.Append("TW Presets");
  out.Append("Environment");
}

void PresetTexturesFolder(Atlas::FS_Locator& out) {
  PresetEnvironmentFolder(out);
  out.Append("Textures");
}

void StandardIBLPresetFolder(Atlas::FS_Locator& out, bool create) {
  PresetEnvironmentFolder(out);
  out.Append("TW IBL Presets");
  if (create) Atlas::FS_MakeDirectories(out);
}

std::vector<Atlas::FS_Locator> PresetShaderFolders() {
  std::vector<Atlas::FS_Locator> folders;
  Atlas::FS_Locator registered;
  Atlas::FS_ResolveFolder(kShadersFolder, registered);
  if (!registered.IsEmpty()) folders.push_back(registered);
  Atlas::FS_Locator installed;
  Atlas::FS_ResolveFolder(Atlas::kFolderProgram, installed);
  // An empty result must not get the Append, or the list would gain a bare "TW Shaders" path. The
  // Contains test keeps a folder reached by both routes from being searched twice.
  if (!installed.IsEmpty()) {
    installed.Append("TW Shaders");
    if (!Contains(folders, installed)) folders.push_back(installed);
  }
  for (Atlas::FS_Locator& f : folders) f.SetKind(0);
  return folders;
}

// For a folder ".../Sunset" and "ibl" or ".ibl" this gives ".../Sunset/Sunset.ibl". The path is
// built in a local and assigned last, so out may be the same object as folder.
void FolderFileWithExtension(Atlas::FS_Locator& out, const Atlas::FS_Locator& folder, const char* extension) {
  std::string name = folder.IsEmpty() ? std::string() : Text(folder.Leaf());
  if (extension && *extension) {
    if (*extension != '.') name += '.';
    name += extension;
  }
  Atlas::FS_Locator file = folder;
  file.Append(name.c_str());
  out = file;
}

std::string ImageFileLeafName(const VideoImage::Vid_FileLocator& file) {
  const Atlas::FS_Locator& locator = file.Locator();
  return locator.IsEmpty() ? std::string() : Text(locator.Leaf());
}

bool IsReadablePresetFile(const Atlas::FS_Locator& file) {
  struct stat st {};
  // The fields of st are read only after stat succeeds, and nothing is opened. The limit is
  // inclusive: 1048576 bytes pass, 1048577 do not.
  return ::stat(file.PathString().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         std::uint64_t(st.st_size) <= kIBLPresetFileLimit;
}

std::string IBLMapEntry::FileName() const {
  const CINIEntry* file = section ? IBLKey(*section, "file") : nullptr;
  if (!file || file->Kind() != kINIQuotedText || !file->HasValue()) return {};
  std::string name = file->Text();
  // Both separators are cut, since a preset may carry a path from another platform:
  // "C:\Maps\sky.hdr" and "Maps/sky.hdr" both give "sky.hdr". A path that ends in a separator
  // gives an empty name, which ResolvePresetImage answers with 4.
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto backslash = name.rfind('\\'); backslash != std::string::npos) name.erase(0, backslash + 1);
  return name;
}

void CDirScan::VisitFile(const Atlas::FS_Locator& file) {
  FWDynamicString extension;
  file.GetExtension(extension);
  if (EqualsIgnoringCase(Text(extension), extension_)) found_.push_back(file);
}

std::unique_ptr<CFileIBL> FindFirstPreset(const Atlas::FS_Locator& folder) {
  CDirScan scan("ibl");
  Atlas::FS_ForEachFilePAC(folder, scan);
  for (const Atlas::FS_Locator& file : scan.Found()) {
    if (!IsReadablePresetFile(file)) continue;
    // Every candidate gets its own CFileIBL, so a file that fails halfway leaves no sections or
    // error count behind for the next one.
    auto preset = std::make_unique<CFileIBL>();
    preset->SetLocation(file);
    preset->DeclareSections();
    preset->errorCount = 0;
    preset->errorLimit = 20;
    if (preset->Read() && preset->IsSectionRead("Header")) return preset;
  }
  return nullptr;
}

bool FindPresetImageIn(const Atlas::FS_Locator& folder, const std::string& name, VideoImage::Vid_FileLocator& file,
                       bool shader) {
  if (folder.IsEmpty() || name.empty()) return false;
  Atlas::FS_Locator candidate = folder;
  candidate.SetKind(0);
  candidate.Append(name.c_str());
  if (!Atlas::FS_IsRegularFile(candidate)) return false;
  // The locator is set before the file is tested, so a file that exists but is refused stays named
  // in it. ResolvePresetImage uses that path when it asks about the missing image.
  file.SetSource(candidate, false);
  return shader ? IsClassicShaderPlugIn(candidate) : file.CanRead();
}

std::int32_t ResolvePresetImage(std::vector<Atlas::FS_Locator>& folders, IBLMapEntry& entry, std::int32_t mode,
                                bool* shaderRefused) {
  const std::string name = entry.FileName();
  if (name.empty()) return 4;
  const bool shader = entry.MapCode() == 201;
  if (shader) {
    for (const Atlas::FS_Locator& folder : PresetShaderFolders())
      if (FindPresetImageIn(folder, name, entry.imageFile, true)) return 1;
    if (shaderRefused) *shaderRefused = true;
  } else {
    if (!folders.empty() && FindPresetImageIn(folders.front(), name, entry.imageFile, false)) return 1;
    Atlas::FS_Locator textures;
    PresetTexturesFolder(textures);
    if (FindPresetImageIn(textures, name, entry.imageFile, false)) return 1;
    // Starts at 1 because the preset's own folder, at index 0, was tried before the shared
    // textures.
    for (std::size_t i = 1; i < folders.size(); ++i)
      if (FindPresetImageIn(folders[i], name, entry.imageFile, false)) return 1;
  }
  // Reached only when the search failed. Modes 3 and 5 carry an earlier "for all" answer: 3 keeps
  // the entry without an image, 5 has it removed, and neither asks again.
  if (mode == 3) return 2;
  if (mode == 5) return 4;
  IBLMissingImageServices* ask = IBLMissingImages::Get();
  if (!ask) return 0;
  FWDynamicString prompt;
  GetIndStringToFWString(prompt, kMissingPrompts, shader ? 3 : 2);
  Atlas::FS_Locator missing = entry.imageFile.Locator();
  // When no search left a path in the entry, the question shows where the image would have been in
  // the preset's own folder.
  if (missing.IsEmpty() && !folders.empty()) {
    missing = folders.front();
    missing.Append(name.c_str());
  }
  Atlas::FS_Locator located;
  const std::int32_t answer = ask->AskForMissingImage(prompt, missing, located);
  if (answer != 1) return answer;
  Atlas::FS_Locator folder = located;
  folder.RemoveLeaf();
  // Kind 0 matches the folders from PresetShaderFolders, so the Contains test below compares like
  // with like.
  folder.SetKind(0);
  if (shader) {
    // Located outside the shader folders, a shader is still not taken.
    const std::vector<Atlas::FS_Locator> shaderFolders = PresetShaderFolders();
    if (!Contains(shaderFolders, folder) || !IsClassicShaderPlugIn(located)) return 4;
    entry.imageFile.SetSource(located, false);
    return 1;
  }
  entry.imageFile.SetSource(located, false);
  // The next entries search this folder too, so pointing out one moved image can settle the rest
  // without further questions.
  if (!Contains(folders, folder)) folders.push_back(folder);
  return 1;
}

void ProposeNewPresetFolder(const std::string& projectFileName, Atlas::FS_Locator& folder, std::string& name) {
  StandardIBLPresetFolder(folder, true);
  name = projectFileName;
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  // Only the last extension goes, and a leading dot is kept: "/work/Town.v2.prj" gives "Town.v2",
  // while ".prj" stays ".prj".
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  if (name.empty()) name = "IBL Preset";
  Atlas::FS_Locator unique = folder;
  unique.Append(name.c_str());
  unique.MakeUniqueFolderName();
  name = Text(unique.Leaf());
}

bool AskNewPresetFolder(Atlas::FS_Locator& folder, const std::string& projectFileName) {
  std::string name;
  ProposeNewPresetFolder(projectFileName, folder, name);
  FD_SaveFileDialog dialog;
  dialog.SetDefaultLocation(folder);
  dialog.SetDefaultName(name.c_str());
  Atlas::FS_Locator chosen;
  // On cancel, folder has already been overwritten with the standard preset folder, so callers
  // must go by the answer and not by a changed locator.
  if (!dialog.Run("Specify a new folder to save IBL Preset files", 0, chosen)) return false;
  folder = chosen;
  return true;
}

bool OpenPresetFile(const Atlas::FS_Locator& file) {
  if (!IsReadablePresetFile(file)) {
    ShowAlertItem(kPresetTooLarge);
    return false;
  }
  auto preset = std::make_unique<CFileIBL>();
  preset->SetLocation(file);
  // The sections are declared before Read, as in FindFirstPreset. The preset must then stay alive
  // until LoadIBLPreset returns, because the map entries made there point into its sections.
  preset->DeclareSections();
  preset->errorCount = 0;
  preset->errorLimit = 0;
  if (!preset->Read()) return false;
  return LoadIBLPreset(*preset, nullptr);
}

bool OpenPresetFileCommand() {
  FD_OpenFileDialog dialog;
  const Atlas::FourCC presets[] = {Atlas::MakeFourCC("SIBL")};
  const Atlas::FourCC all[] = {Atlas::MakeFourCC("****")};
  dialog.AddFilter("sIBL Files", presets, 1);
  dialog.AddFilter("All Files", all, 1);
  Atlas::FS_Locator file;
  if (!dialog.Run("Select ibl file to open", file)) return false;
  return OpenPresetFile(file);
}

void BrowsePresetFolderCommand() {
  Atlas::FS_Locator chosen;
  if (!FD_ChooseFolder(Atlas::FS_Locator(), "Select folder to Browse IBL presets", chosen)) return;
  if (IBLPresetBrowserServices* palette = IBLPresetBrowsers::Get()) palette->BrowsePresetFolder(chosen);
}

void ShowPresetFolderCommand() {
  Atlas::FS_Locator folder;
  StandardIBLPresetFolder(folder, true);
  if (IBLPresetBrowserServices* palette = IBLPresetBrowsers::Get()) palette->BrowsePresetFolder(folder);
}
