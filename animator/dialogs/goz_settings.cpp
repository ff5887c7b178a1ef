#include "animator/dialogs/goz_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "animator/shell/dialog_helpers.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "framework/alerts.h"
#include "framework/view.h"

namespace {

constexpr Atlas::FourCC kLocateType = Atlas::MakeFourCC("ZDAT");
constexpr const char* kBlanks = " \t\r\n";

struct InfoLine {
  const char* key;
  const char* tabs;
  const char* value;
};
constexpr std::array<InfoLine, 5> kInfoLines{{
    {"NAME", "\t\t\t", "\"Orvane\""},
    {"GOZ_VERSION", "\t", "1"},
    {"EXTENSION", "\t\t", "\".GoZ\""},
    {"TAMPLATE", "\t\t", "\"GoZ Complete Binary.GoZ\""},
    {"LOCATE_COMMAND", "\t", "\"GoZLocateOrvane.exe\""},
}};
// The bridge asks every application it serves what it takes in.
constexpr const char* kConfigFixedLine = "IMPORT_FORMAT = \"GoZ Complete Binary\"";

std::string Trim(const std::string& text, const char* set) {
  const std::size_t first = text.find_first_not_of(set);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

std::string Normalised(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return Trim(text, kBlanks);
}

// One line of at most 255 characters, trimmed.  A longer line is cut, and
// the stream is then failed, so reading ends after it.
bool ReadLine(std::ifstream& in, std::string& line) {
  if (!in.good()) return false;
  char buffer[256] = {};
  in.getline(buffer, sizeof buffer);
  line = Trim(buffer, kBlanks);
  return !in.bad();
}

Atlas::FS_Locator InFolder(const Atlas::FS_Locator& folder, const char* name) {
  Atlas::FS_Locator file = folder;
  file.Append(name);
  return file;
}

// Only regular files are read (FS_IsRegularFile): opening a pipe left at
// a name would wait for a writer that never comes.
using Atlas::FS_IsRegularFile;

bool FirstLine(const Atlas::FS_Locator& file, std::string& line) {
  if (!FS_IsRegularFile(file)) return false;
  std::ifstream in(file.PathString(), std::ios::binary);
  return in.is_open() && ReadLine(in, line);
}

Atlas::FS_Locator ExecutableFile() {
  Atlas::FS_Locator exe;
  Atlas::FS_ResolveFolder(Atlas::kFolderProgramFile, exe);
  return exe;
}

std::string ExecutablePath() {
  const Atlas::FS_Locator exe = ExecutableFile();
  return exe.IsEmpty() ? "" : exe.PathString();
}

// Linux names are case-sensitive: every component must be the same.
bool NamesExecutable(const std::string& path) {
  const Atlas::FS_Locator exe = ExecutableFile();
  if (exe.IsEmpty() || path.empty()) return false;
  Atlas::FS_Locator named;
  named.SetFromPath(path.c_str());
  if (named.Count() != exe.Count()) return false;
  for (std::uint32_t i = 0; i < exe.Count(); ++i) {
    const FWDynamicString& a = named.At(i);
    const FWDynamicString& b = exe.At(i);
    if (a.Length() != b.Length() || std::memcmp(a.Data(), b.Data(), a.Length()) != 0) return false;
  }
  return true;
}

bool HasSetting(const GoZSettings& settings, const std::string& line) {
  std::string key, value;
  GoZ_SplitSetting(line, key, value);
  auto it = settings.find(key);
  return it != settings.end() && it->second == value;
}

// The map holds values upper-cased, but names are case-sensitive: the path
// is taken from the first PATH line as written, without blanks and quotes.
std::string WrittenPath(const Atlas::FS_Locator& configFile) {
  if (!FS_IsRegularFile(configFile)) return "";
  std::ifstream in(configFile.PathString(), std::ios::binary);
  std::string line;
  while (ReadLine(in, line)) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos && Normalised(line.substr(0, equals)) == "PATH")
      return Trim(line.substr(equals + 1), " \t\r\n\"");
  }
  return "";
}

struct ResourceBytes {
  explicit ResourceBytes(Handle h) : handle(h) {}
  ~ResourceBytes() {
    if (handle) ReleaseResource(handle);
  }
  ResourceBytes(const ResourceBytes&) = delete;
  ResourceBytes& operator=(const ResourceBytes&) = delete;
  Handle handle;
};

bool LocateProgramMatches(const Atlas::FS_Locator& file) {
  ResourceBytes locate(GetResource(kLocateType, kGoZLocateResource));
  if (!locate.handle || !FS_IsRegularFile(file)) return false;
  const std::uint32_t size = GetHandleSize(locate.handle);
  std::ifstream in(file.PathString(), std::ios::binary | std::ios::ate);
  if (!in.is_open() || in.tellg() != std::streamoff(size)) return false;
  in.seekg(0);
  std::string bytes(size, '\0');
  in.read(bytes.data(), std::streamsize(size));
  return in.good() && std::memcmp(bytes.data(), locate.handle->data, size) == 0;
}

// The name takes the new bytes in one rename, which replaces a link there
// rather than following it.  A file the user may not write stays as it is.
bool WriteReplacing(const Atlas::FS_Locator& file, const void* bytes, std::size_t size, mode_t mode) {
  const std::string path = file.PathString();
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && ::access(path.c_str(), W_OK) != 0) return false;
  try {
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside,
                            Atlas::FS_LinkHandling::kReplaceLink);
    save.Stream().Write(bytes, std::uint32_t(size));
    save.Commit();
  } catch (const std::exception&) {
    return false;
  }
  return ::chmod(path.c_str(), mode) == 0;
}

bool WriteText(const Atlas::FS_Locator& folder, const char* name, const std::string& text) {
  return WriteReplacing(InFolder(folder, name), text.data(), text.size(), 0644);
}

FWStr<255> Text(std::int32_t entry, const std::string& parameter) {
  FWStr<255> text;
  text.SetFromStringList(kGoZTextList, entry);
  text.SubstituteParam(FWDynamicString(parameter.c_str()), 0);
  return text;
}

}  // namespace

Atlas::FS_Locator GoZ_BridgeRoot() {
  Atlas::FS_Locator root;
  Atlas::FS_PublicShareFolder(root);
  if (!root.IsEmpty()) root.Append("Pixologic");
  return root;
}

Atlas::FS_Locator GoZ_ApplicationFolder(const Atlas::FS_Locator& root) {
  Atlas::FS_Locator folder = root;
  folder.Append("GoZApps");
  folder.Append("Orvane");
  return folder;
}

void GoZ_SplitSetting(const std::string& line, std::string& key, std::string& value) {
  const std::size_t equals = line.find('=');
  key = Normalised(line.substr(0, equals));
  value = equals == std::string::npos ? "" : Normalised(line.substr(equals + 1));
}

void GoZ_ReadSettingsFile(const Atlas::FS_Locator& folder, const char* name, GoZSettings& settings,
                          std::size_t limit) {
  if (!FS_IsRegularFile(InFolder(folder, name))) return;
  std::ifstream in(InFolder(folder, name).PathString(), std::ios::binary);
  if (!in.is_open()) return;
  std::string line;
  while (ReadLine(in, line)) {
    if (line.empty()) continue;
    std::string key, value;
    GoZ_SplitSetting(line, key, value);
    settings.emplace(std::move(key), std::move(value));  // the first occurrence counts
    if (settings.size() >= limit) return;
  }
}

std::string GoZ_InfoFileText() {
  std::string text;
  for (const InfoLine& line : kInfoLines) text += std::string(line.key) + line.tabs + "=\t" + line.value + "\r\n";
  return text;
}

std::string GoZ_ConfigFileText() {
  return "PATH = \"" + ExecutablePath() + "\"\r\n" + kConfigFixedLine + "\r\n";
}

bool GoZ_IsInstalled(const Atlas::FS_Locator& root) {
  const Atlas::FS_Locator folder = GoZ_ApplicationFolder(root);
  if (!Atlas::FS_DirectoryExists(folder)) return false;
  std::string path;
  if (!FirstLine(InFolder(folder, kGoZPathFile), path) || !NamesExecutable(path)) return false;

  GoZSettings info;
  GoZ_ReadSettingsFile(folder, kGoZInfoFile, info, kGoZSettingsLimit);
  for (const InfoLine& line : kInfoLines)
    if (!HasSetting(info, std::string(line.key) + "=" + line.value)) return false;

  GoZSettings config;
  GoZ_ReadSettingsFile(folder, kGoZConfigFile, config, kGoZSettingsLimit);
  if (config.find("PATH") == config.end()) return false;
  if (!NamesExecutable(WrittenPath(InFolder(folder, kGoZConfigFile))) || !HasSetting(config, kConfigFixedLine))
    return false;

  return LocateProgramMatches(InFolder(folder, kGoZLocateProgram));
}

GoZBridgeStatus GoZ_GetStatus(std::string& projectPath) {
  const Atlas::FS_Locator root = GoZ_BridgeRoot();
  if (root.IsEmpty() || !Atlas::FS_DirectoryExists(root)) return kGoZNoBridge;
  Atlas::FS_Locator pathFile = root;
  pathFile.Append("GoZBrush");
  pathFile.Append("GoZ_ProjectPath.txt");
  std::string line;
  if (!FirstLine(pathFile, line) || line.empty()) return kGoZNoProjectPath;
  Atlas::FS_Locator named;
  named.SetFromPath(line.c_str());
  if (!Atlas::FS_DirectoryExists(named)) return kGoZNoProjectPath;
  projectPath = line;
  return GoZ_IsInstalled(root) ? kGoZInstalled : kGoZNotInstalled;
}

bool GoZ_Install(const Atlas::FS_Locator& applicationFolder) {
  // A folder that cannot be made raises its error to the caller.
  if (!Atlas::FS_DirectoryExists(applicationFolder)) Atlas::FS_MakeDirectories(applicationFolder);
  if (!WriteText(applicationFolder, kGoZPathFile, ExecutablePath() + "\r\n")) return false;
  if (!WriteText(applicationFolder, kGoZInfoFile, GoZ_InfoFileText())) return false;
  if (!WriteText(applicationFolder, kGoZConfigFile, GoZ_ConfigFileText())) return false;
  ResourceBytes locate(GetResource(kLocateType, kGoZLocateResource));
  if (!locate.handle) return false;
  return WriteReplacing(InFolder(applicationFolder, kGoZLocateProgram), locate.handle->data,
                        GetHandleSize(locate.handle), 0755);
}

DFWModalGoZ::DFWModalGoZ(const FWString& status, const FWString& detail, bool showInstall)
    : DFWModalBase(kGoZLayout) {
  FWStr<255> title("GoZ Settings");
  SetTitle(title, true);
  Dialog_SetControlText(this, kGoZStatusText, status, nullptr);
  Dialog_SetControlText(this, kGoZDetailText, detail, nullptr);
  Dialog_SetControlVisible(this, kGoZInstallButton, showInstall);
}

bool DFWModalGoZ::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (view && view->GetItemId() == kGoZInstallButton) {
    installRequested_ = true;
    Cancel();
    return true;
  }
  return FWModalDialog::DoControl(control);
}

void DoGoZSettings() {
  std::string projectPath;
  const GoZBridgeStatus status = GoZ_GetStatus(projectPath);
  const Atlas::FS_Locator root = GoZ_BridgeRoot();
  const Atlas::FS_Locator folder = GoZ_ApplicationFolder(root);
  const std::string folderPath = folder.PathString(true);
  const std::string rootPath = root.IsEmpty() ? "" : root.PathString(true);
  FWStr<255> statusText, detail;
  switch (status) {
    case kGoZInstalled:
      statusText = Text(kGoZStatusEntry, projectPath);
      detail = Text(kGoZInstalledEntry, folderPath);
      break;
    case kGoZNotInstalled:
      statusText = Text(kGoZStatusEntry, projectPath);
      detail = Text(kGoZNotInstalledEntry, "");
      break;
    case kGoZNoBridge: statusText = Text(kGoZNoBridgeEntry, rootPath); break;
    case kGoZNoProjectPath: statusText = Text(kGoZNoProjectEntry, rootPath); break;
  }
  bool install = false;
  {
    DFWModalGoZ dialog(statusText, detail, status == kGoZNotInstalled);
    dialog.RunModal();
    install = dialog.InstallRequested();
  }
  if (!install) return;
  if (GoZ_Install(folder))
    FWShowWarning(Text(kGoZDoneEntry, folderPath));
  else
    FWShowError(Text(kGoZFailedEntry, ""));
}
