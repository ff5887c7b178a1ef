/*
 * Asks the user for images, textures, materials, models, scenes, motion, envelopes and sounds, and
 * hands back the chosen files with their kind set from the file type. Simple questions go through
 * AskForOpenFile straight to the file dialog service; the others run an FD_OpenFileDialog through
 * RunFor or RunForMany, which note the running dialog. Dialogs with panels are made on first use
 * and kept in gHolders, while folders and the model filter live in gRemembered;
 * OpenFileDialogs_Reset drops both. Scene and envelope questions also look at a file's content or
 * extension before accepting it, and the merge question may import the file itself.
 */
#include "animator/dialogs/open_file_dialogs.h"

#include <cctype>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

#include "animator/dialogs/file_dialog_panels.h"
#include "animator/dialogs/shader_preview_services.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_state.h"
#include "animator/materials/map_list_services.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/app_setup.h"
#include "animator/shell/scene_import_services.h"
#include "animator/translators/translator_registry.h"
#include "base/files/fs_folders.h"
#include "framework/file_dialog_services.h"
#include "framework/platform_utilities.h"
#include "framework/shell_hooks.h"
#include "framework/window_system.h"

using Atlas::FourCC;
using Atlas::FS_Locator;
using Atlas::MakeFourCC;
using VideoImage::Vid_FileLocator;

namespace {

constexpr std::int16_t kTitles = 25126, kButtons = 25125, kDoneButton = 3;
constexpr std::int16_t kArrowCursor = 1;

constexpr FourCC kProject = MakeFourCC("AMSU"), kText = MakeFourCC("TEXT"),
                 kLightWave = MakeFourCC("LWSC"), kFbx = MakeFourCC("FBX "), kEnvelope = MakeFourCC("AMEV");

// A short name for the filter tables, where each type code is written as four characters.
constexpr auto C = &MakeFourCC;

using Filters = std::vector<FWFileFilter>;

// Filters are appended, so several calls build one list in call order; the model dialog relies on
// this to put the importers' filters between its own two.
void AddFilters(FD_OpenFileDialog& dialog, const Filters& filters) {
  for (const FWFileFilter& f : filters) dialog.AddFilter(f.name.c_str(), f.types.data(), std::int32_t(f.types.size()));
}

const Filters kImageFilters = {{"All Files", {C("****")}},
                                                     {"Native Image Files", {C("TWDI")}},
                                                     {"QuickTime Files", {C("MooV"), C("PICT"), C("JPEG"), C("BMP "), C("TIFF")}},
                                                     {"IFF Image Files", {C("IFF "), C("TEXT")}}};

void Title(FWString& out, std::int16_t index, const FWString* name = nullptr) {
  out.SetFromStringList(kTitles, index);
  // The name replaces parameter 0 of the list string. Titles for a named question therefore have
  // their own entries, such as 23 beside 1 for images.
  if (name) out.SubstituteParam(*name, 0);
}

void FolderOf(const FS_Locator& file, FS_Locator& out) {
  // The copy is made first, so an empty file gives an empty folder, which callers test for; only a
  // real path loses its last part.
  out = file;
  if (!out.IsEmpty()) out.RemoveLeaf();
}

// No change notice is worked off while the dialog is open.
class SuspendedChanges {
 public:
  // Push and pop must balance. The destructor pops on every way out, exceptions included, and
  // copying is barred because a copy would pop a second time.
  SuspendedChanges() { ChangeQueue_SuspendPush(); }
  ~SuspendedChanges() { ChangeQueue_SuspendPop(); }
  SuspendedChanges(const SuspendedChanges&) = delete;
  SuspendedChanges& operator=(const SuspendedChanges&) = delete;
};

// What the program's questions remember while it runs.
struct Remembered {
  // The folders start empty, which means nothing has been remembered yet. The running pointer does
  // not own its dialog, which may be a local of the asking function.
  FS_Locator imageFolder, modelFolder;
  std::int32_t modelFilterIndex = 0;
  void (*goZSettings)() = nullptr;
  const FD_OpenFileDialog* running = nullptr;
};
Remembered gRemembered;

class Running {
 public:
  // The pointer is set for the length of the run and cleared by the destructor, so it does not
  // outlast a dialog that throws.
  explicit Running(const FD_OpenFileDialog& dialog) { gRemembered.running = &dialog; }
  ~Running() { gRemembered.running = nullptr; }
};

// Later tests go by Kind(), so each chosen file gets its type here before a caller sees it.
std::vector<FS_Locator> Typed(std::vector<FS_Locator> files) {
  for (FS_Locator& f : files) f.SetKind(f.FileType());
  return files;
}

bool RunFor(FD_OpenFileDialog& dialog, const FWString& title, FS_Locator& file, bool suspend = true) {
  // The list starts with one empty locator for Run to fill. The caller's file is assigned only
  // after OK, so a cancel leaves it as it was.
  std::vector<FS_Locator> chosen(1);
  Running running(dialog);
  std::optional<SuspendedChanges> hold;
  if (suspend) hold.emplace();
  if (!dialog.Run(title.CString(), chosen.front())) return false;
  file = Typed(std::move(chosen)).front();
  return true;
}

// Unlike RunFor the list starts empty and the dialog fills it. On OK it replaces the caller's
// list; on cancel that list is untouched.
bool RunForMany(FD_OpenFileDialog& dialog, const FWString& title, std::vector<FS_Locator>& files, bool suspend) {
  std::vector<FS_Locator> chosen;
  Running running(dialog);
  std::optional<SuspendedChanges> hold;
  if (suspend) hold.emplace();
  if (!dialog.RunMultiple(title.CString(), chosen)) return false;
  files = Typed(std::move(chosen));
  return true;
}

}  // namespace

bool AskForOpenFile(std::int16_t titleIndex, const std::vector<FWFileFilter>& filters, FS_Locator& file) {
  // A missing service, a cancel and an empty path all give false and leave file alone. This way
  // does not set gRemembered.running, so OpenFileDialogs_Running does not report these questions.
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  FWStr<255> title;
  title.SetFromStringList(kTitles, titleIndex);
  std::int32_t filter = -1;
  std::string path;
  {
    // The block ends the suspension as soon as the dialog has closed, before the path is looked
    // at.
    SuspendedChanges hold;
    if (!dialogs->RunOpenDialog(title.CString(), filters, "", filter, path)) return false;
  }
  FS_Locator chosen(path.c_str());
  if (chosen.IsEmpty()) return false;
  chosen.SetKind(chosen.FileType());
  file = chosen;
  return true;
}

namespace {

// The first word of a text file, as far as the first blank; empty when the
// file cannot be read.
std::string FirstWord(const FS_Locator& file) {
  std::ifstream in(file.PathString(), std::ios::binary);
  std::string word;
  char c = 0;
  // Leading blanks are skipped. The cast matters because isspace takes no negative values, which a
  // plain char above 127 can be. If the file ends here, the stream has failed and the loop below
  // does not start, leaving the word empty.
  while (in.get(c) && std::isspace(static_cast<unsigned char>(c))) {
  }
  // The limit of 64 characters stops a binary file without blanks from being read to its end. A
  // file beginning with LWSC, a line break and 3 gives LWSC.
  while (in && !std::isspace(static_cast<unsigned char>(c)) && word.size() < 64) {
    word += c;
    if (!in.get(c)) break;
  }
  return word;
}

// The whole first word must match, in capitals: LWSC1 or lwsc is refused.
bool IsLightWaveSceneFile(const FS_Locator& file) { return FirstWord(file) == "LWSC"; }
bool IsLightWaveEnvelopeFile(const FS_Locator& file) { return FirstWord(file) == "LWEN"; }

// The FBX scene import's own test of a name: its extension, whatever case,
// whatever type the extension is registered as.
bool HasFbxName(const FS_Locator& file) {
  FWDynamicString extension;
  file.GetExtension(extension);
  // The extension is compared without a dot, so FBX, fbx and Fbx pass, and an extension of any
  // other length fails before its letters are read.
  const std::string e(extension.Data(), extension.Length());
  return e.size() == 3 && std::tolower(static_cast<unsigned char>(e[0])) == 'f' &&
         std::tolower(static_cast<unsigned char>(e[1])) == 'b' && std::tolower(static_cast<unsigned char>(e[2])) == 'x';
}

bool IsClassicShader(const FS_Locator& file) {
  // Without the preview service no file counts as a classic shader, and the panel's sequence
  // choice then stands.
  ShaderPreviewServices* shaders = ShaderPreviews::Get();
  return shaders && shaders->IsClassicShaderPlugIn(file);
}

// --- The holders: each dialog with a panel, made at its first use.

template <class Panel>
struct PanelDialog {
  // The dialog is given a pointer to the panel beside it, so this object must stay at one address;
  // that is why Holders keeps it by unique_ptr.
  FWStr<255> title;
  FD_OpenFileDialog dialog;
  Panel panel;
  FS_Locator startFolder;
};

struct Holders {
  std::unique_ptr<PanelDialog<CustomItems_Display>> display;
  std::unique_ptr<PanelDialog<CustomItems_Projection>> projection;
  std::unique_ptr<PanelDialog<CustomItems_Texture>> texture;
  std::unique_ptr<PanelDialog<CustomItems_Material>> material;
  // Only the panel is kept for merging; AskForMergeProject makes a new dialog around it each time.
  std::unique_ptr<CustomItems_Merge> merge;
};
Holders gHolders;

template <class Panel>
PanelDialog<Panel>& Holder(std::unique_ptr<PanelDialog<Panel>>& held, std::int16_t title,
                           const Filters& filters) {
  // Title and filters take effect only on the first call. A question whose title varies has to set
  // it again on the returned holder.
  if (!held) {
    held = std::make_unique<PanelDialog<Panel>>();
    Title(held->title, title);
    AddFilters(held->dialog, filters);
    held->dialog.SetControlHandler(&held->panel);
  }
  return *held;
}

PanelDialog<CustomItems_Display>& DisplayHolder() { return Holder(gHolders.display, 1, kImageFilters); }

PanelDialog<CustomItems_Texture>& TextureHolder() {
  return Holder(gHolders.texture, 2,
                {{"All Files", {C("****")}},
                 {"Native Image/Shader Files", {C("TWDI"), C("TWPS"), C("shlb")}},
                 {"QuickTime Files", {C("MooV"), C("PICT"), C("JPEG"), C("BMP "), C("TIFF")}},
                 {"IFF Image Files", {C("IFF "), C("TEXT")}}});
}

// The texture questions: the title, a start (may be empty), and a shader
// never read as a sequence.
bool AskTexture(Vid_FileLocator& source, const FWString* name, const FS_Locator& start) {
  UserCursorScope arrow(kArrowCursor);
  // Declared outside the try block so that the handler can still release the preview; it stays
  // null if making the holder is what failed.
  PanelDialog<CustomItems_Texture>* holder = nullptr;
  try {
    holder = &TextureHolder();
    // Set anew on each ask, because a named question leaves its own title in the shared holder.
    Title(holder->title, name ? 21 : 2, name);
    if (!start.IsEmpty()) holder->dialog.SetDefaultLocation(start);
    FS_Locator chosen;
    const bool ok = RunFor(holder->dialog, holder->title, chosen);
    if (ok) source.SetSource(chosen, holder->panel.UseMultiFileFrames() && !IsClassicShader(chosen));
    holder->panel.ReleasePreview();
    return ok;
  } catch (...) {
    if (holder) holder->panel.ReleasePreview();
    return false;
  }
}

}  // namespace

// --- Images.

bool AskForImageFile(Vid_FileLocator& source, const FWString* name) {
  UserCursorScope arrow(kArrowCursor);
  PanelDialog<CustomItems_Display>* holder = nullptr;
  try {
    holder = &DisplayHolder();
    Title(holder->title, name ? 23 : 1, name);
    // The first ask starts in the programs folder. Later ones start where the last image was
    // chosen, as the folder is updated only after OK.
    if (gRemembered.imageFolder.IsEmpty()) Atlas::FS_ResolveFolder(kFolderPrograms, gRemembered.imageFolder);
    holder->dialog.SetDefaultLocation(gRemembered.imageFolder);
    FS_Locator chosen;
    const bool ok = RunFor(holder->dialog, holder->title, chosen);
    if (ok) {
      FolderOf(chosen, gRemembered.imageFolder);
      source.SetSource(chosen, holder->panel.UseMultiFileFrames());
    }
    holder->panel.ReleasePreview();
    return ok;
  } catch (...) {
    if (holder) holder->panel.ReleasePreview();
    return false;
  }
}

bool AskForImageFiles(std::vector<Vid_FileLocator>& sources) {
  UserCursorScope arrow(kArrowCursor);
  PanelDialog<CustomItems_Display>* holder = nullptr;
  try {
    holder = &DisplayHolder();
    if (gRemembered.imageFolder.IsEmpty()) Atlas::FS_ResolveFolder(kFolderPrograms, gRemembered.imageFolder);
    holder->dialog.SetDefaultLocation(gRemembered.imageFolder);
    std::vector<FS_Locator> chosen;
    // This is the one caller that lets change notices go on while the dialog is open.
    const bool ok = RunForMany(holder->dialog, holder->title, chosen, false);
    if (ok) {
      FolderOf(chosen.front(), gRemembered.imageFolder);
      sources.clear();
      // One setting of the panel's multi-file box applies to all the chosen files, and the old
      // list is dropped only after OK.
      for (const FS_Locator& file : chosen) sources.emplace_back(file, holder->panel.UseMultiFileFrames());
    }
    holder->panel.ReleasePreview();
    return ok;
  } catch (...) {
    if (holder) holder->panel.ReleasePreview();
    return false;
  }
}

bool AskForProjectionImage(Vid_FileLocator& source) {
  UserCursorScope arrow(kArrowCursor);
  PanelDialog<CustomItems_Projection>* holder = nullptr;
  try {
    // The projection dialog reads no TIFF.
    holder = &Holder(gHolders.projection, 3,
                     {{"All Files", {C("****")}},
                      {"Native Image Files", {C("TWDI")}},
                      {"QuickTime Files", {C("MooV"), C("PICT"), C("JPEG"), C("BMP ")}},
                      {"IFF Image Files", {C("IFF "), C("TEXT")}}});
    FS_Locator current;
    // The question starts beside the image now in use. With no current image the dialog's location
    // is left alone.
    source.GetLocator(current);
    if (!current.IsEmpty()) {
      FolderOf(current, holder->startFolder);
      holder->dialog.SetDefaultLocation(holder->startFolder);
    }
    FS_Locator chosen;
    const bool ok = RunFor(holder->dialog, holder->title, chosen);
    if (ok) source.SetSource(chosen, holder->panel.UseMultiFileFrames());
    holder->panel.ReleasePreview();
    return ok;
  } catch (...) {
    if (holder) holder->panel.ReleasePreview();
    return false;
  }
}

bool AskForTextureFile(Vid_FileLocator& source) { return AskTexture(source, nullptr, FS_Locator()); }

bool AskForTextureFileTitled(Vid_FileLocator& source, const FWString& name) {
  return AskTexture(source, &name, FS_Locator());
}

bool AskForTextureFileFromRecord(Vid_FileLocator& source, const Atlas::ObjectNode* map) {
  FS_Locator start;
  MapListServices* maps = MapLists::Get();
  Vid_FileLocator current;
  // The folder is taken only if there is a map, the service is present and the record yields a
  // file. Otherwise start stays empty and AskTexture sets no location.
  if (map && maps && maps->MapRecordCopyFileRef(map, &current)) FolderOf(current.Locator(), start);
  return AskTexture(source, nullptr, start);
}

bool AskForMaterialFile(FS_Locator& file) {
  UserCursorScope arrow(kArrowCursor);
  try {
    // Has to be noted before Holder makes the dialog, after which the pointer is no longer null.
    // The materials folder is resolved that one time and is not replaced by the folder of a
    // choice, so each ask starts there.
    const bool first = !gHolders.material;
    PanelDialog<CustomItems_Material>& holder =
        Holder(gHolders.material, 11, {{"Native Material Files", {C("AMML")}}});
    if (first) Atlas::FS_ResolveFolder(kFolderMaterials, holder.startFolder);
    holder.dialog.SetDefaultLocation(holder.startFolder);
    return RunFor(holder.dialog, holder.title, file);
  } catch (...) {
    return false;
  }
}

// --- Models.

OpenObjectFileOptions::OpenObjectFileOptions(const FWString* name) {
  Title(title_, name ? 20 : 6, name);
  AddFilters(dialog_, {{"FACT files", {C("FACT")}}, {"All Files", {C("****")}}});
}

bool OpenObjectFileOptions::Run(FS_Locator& file) {
  // The cancel button gets its other label on the run that finds one earlier run counted. The
  // first run keeps the usual label, since nothing has been chosen yet.
  if (runCount_ == 1) {
    FWStr<255> done;
    done.SetFromStringList(kButtons, kDoneButton);
    dialog_.SetCancelLabel(done.CString());
  }
  ++runCount_;
  return RunFor(dialog_, title_, file);
}

// Does not count towards runCount_, so asking for many files never brings on the other button
// label.
bool OpenObjectFileOptions::RunMultiple(std::vector<FS_Locator>& files) { return RunForMany(dialog_, title_, files, true); }

bool OpenModelFileOptions::ControlHandler::FilterChanged(std::int32_t index) {
  // The shortcut needs both its filter index and the Control key. It is only noted here, while the
  // dialog is still open; OpenModelFileOptions::Run acts on it after the dialog has closed.
  if (index != kGoZShortcut || !FWIsKeyDown(FWKey::kControl)) return false;
  shortcut_ = kGoZShortcut;
  return true;
}

OpenModelFileOptions::OpenModelFileOptions() {
  AddFilters(dialog_, {{"Add FACT files", {C("FACT")}}});
  // The importers come between the FACT filter and All Files, in registry order. The remembered
  // filter index counts on this order, so a changed importer list can make it point at another
  // filter.
  std::vector<BabelLib::Bab_Importer*> importers;
  BabelLib::TranslatorGetImporterList(importers);
  for (BabelLib::Bab_Importer* importer : importers) {
    std::vector<std::uint32_t> types;
    importer->GetFileTypes(types);
    // An importer without file types has nothing to filter by and gets no entry.
    if (types.empty()) continue;
    dialog_.AddFilter(importer->GetDescription(), types.data(), std::int32_t(types.size()));
  }
  AddFilters(dialog_, {{"All Files", {C("****")}}});
  dialog_.SetControlHandler(&handler_);
}

void OpenModelFileOptions::SetGoZSettingsCommand(void (*command)()) { gRemembered.goZSettings = command; }

bool OpenModelFileOptions::Run(std::vector<FS_Locator>& files) {
  Title(title_, 25);
  if (runCount_ == 1) {
    FWStr<255> done;
    done.SetFromStringList(kButtons, kDoneButton);
    dialog_.SetCancelLabel(done.CString());
  }
  ++runCount_;
  // Filter and folder come from the last accepted run of any such object, since they are kept
  // program-wide and not in this one.
  dialog_.SetFilterIndex(gRemembered.modelFilterIndex);
  if (!gRemembered.modelFolder.IsEmpty()) dialog_.SetDefaultLocation(gRemembered.modelFolder);
  std::vector<FS_Locator> chosen;
  const bool ok = RunForMany(dialog_, title_, chosen, true);
  // Called before the result is looked at, so the command also runs when the user cancelled. It
  // needs both the noted shortcut and an installed command.
  if (handler_.Shortcut() == kGoZShortcut && gRemembered.goZSettings) gRemembered.goZSettings();
  if (!ok) return false;
  // Remembered only after OK, so a cancelled browse does not move the next start.
  gRemembered.modelFilterIndex = dialog_.GetFilterIndex();
  if (!chosen.empty()) FolderOf(chosen.front(), gRemembered.modelFolder);
  files = std::move(chosen);
  return true;
}

// --- Scenes, motion, envelopes and sounds.

MotionFileKind AskForMotionFile(FS_Locator& file) {
  FS_Locator chosen;
  if (!AskForOpenFile(9,
                      {{"Motion Data Files", {C("TEXT"), C("BAN "), C("RZ3 "), C("BVA "), C("BVH "), C("OBM "), C("FBX ")}},
                       {"All Files", {C("****")}}},
                      chosen))
    return kMotionFileCancelled;
  file = chosen;
  // Either the type or the extension is enough: a file typed TEXT but named walk.fbx is taken as
  // FBX.
  return chosen.Kind() == kFbx || HasFbxName(chosen) ? kMotionFileFbx : kMotionFileMotion;
}

bool AskForSceneFile(FS_Locator& file) {
  FS_Locator chosen;
  if (!AskForOpenFile(4,
                      {{"All Scene Files", {C("AMSU"), C("LWSC"), C("FBX ")}},
                       {"Native Scene Files", {C("AMSU")}},
                       {"Lightwave Scene Files", {C("LWSC")}},
                       {"FBX Scene Files", {C("FBX ")}},
                       {"All Files", {C("****")}}},
                      chosen))
    return false;
  const FourCC type = chosen.Kind();
  // A file typed LWSC must also begin with that word, while AMSU is accepted by type alone. Other
  // types are judged by content first and by the fbx extension last.
  if (type == kLightWave) {
    if (!IsLightWaveSceneFile(chosen)) return false;
  } else if (type != kProject) {
    if (IsProjectFile(chosen)) {
      // A project typed TEXT keeps that kind, while one with some other type is marked AMSU, so
      // callers can see both kinds for a native scene.
      if (type != kText) chosen.SetKind(kProject);
    } else if (IsLightWaveSceneFile(chosen)) {
      chosen.SetKind(kLightWave);
    } else if (HasFbxName(chosen)) {
      chosen.SetKind(kFbx);
    } else {
      return false;
    }
  }
  // Reached only by accepted files. A refused file gives the same false as a cancel and leaves the
  // caller's locator unchanged.
  file = chosen;
  return true;
}

bool AskForMergeProject(FS_Locator& file, bool& useParentNode) {
  if (!gHolders.merge) gHolders.merge = std::make_unique<CustomItems_Merge>();
  FD_OpenFileDialog dialog;
  AddFilters(dialog, {{"All Scene Files", {C("AMSU"), C("LWSC"), C("FBX ")}},
                      {"Native Scene Files", {C("AMSU")}},
                      {"Lightwave Scene Files", {C("LWSC")}},
                      {"FBX Scene Files", {C("FBX ")}},
                      {"All Files", {C("****")}}});
  dialog.SetControlHandler(gHolders.merge.get());
  FWStr<255> title;
  Title(title, 5);
  FS_Locator chosen;
  if (!RunFor(dialog, title, chosen)) return false;
  const FourCC type = chosen.Kind();
  // Read once the dialog has closed, when the box is final. It reaches the caller only together
  // with a file, on the ways that return true.
  const bool parent = gHolders.merge->UseParentNode().IsChecked();
  if (type == kProject) {
    file = chosen;
    useParentNode = parent;
    return true;
  }
  // A TEXT file named with fbx is not taken as FBX here, unlike in AskForMotionFile; it goes on to
  // the content tests below.
  if (type == kFbx || (type != kText && HasFbxName(chosen))) {
    // An FBX scene goes into the scene at once: the caller has nothing
    // left to do.
    if (SceneImportServices* imports = SceneImports::Get()) {
      imports->ImportFbxScene(chosen, true, false);
      // These notices follow only an import that was really called, after it has returned.
      Element_PostChange(45, nullptr, 0x3fffffff);
      Element_PostChange(6, nullptr, 0x7fffff00);
      Element_PostChange(1, nullptr, 0x7fffffff);
      Element_PostChange(39, nullptr, 0x7fffffff);
      Element_PostChange(42, nullptr, 0x7fffffff);
    }
    return false;
  }
  if (!IsProjectFile(chosen)) {
    // A LightWave scene too goes into the scene at once, its converted
    // files beside the open project.
    if (IsLightWaveSceneFile(chosen))
      if (SceneImportServices* imports = SceneImports::Get()) imports->ImportLightWaveScene(chosen, Project_State().locator);
    return false;
  }
  if (type != kText) chosen.SetKind(kProject);
  file = chosen;
  useParentNode = parent;
  return true;
}

bool AskForEnvelopeFile(FS_Locator& file) {
  FS_Locator chosen;
  if (!AskForOpenFile(10, {{"Native Envelopes", {C("AMEV")}}, {"LightWave Envelopes", {C("TEXT")}}, {"All Files", {C("****")}}},
                      chosen))
    return false;
  // A native envelope passes by type alone, but TEXT could be anything and must begin with LWEN. A
  // file of another type, picked under All Files, is refused.
  const bool accepted =
      chosen.Kind() == kEnvelope || (chosen.Kind() == kText && IsLightWaveEnvelopeFile(chosen));
  if (accepted) file = chosen;
  return accepted;
}

bool AskForSoundFile(FS_Locator& file) {
  return AskForOpenFile(8, {{"All Sound Files", {C("AIFF"), C("MooV")}}, {"All Files", {C("****")}}}, file);
}

// Null whenever no dialog is running through RunFor or RunForMany. The pointer should not be kept,
// as the dialog may be gone after its run.
const FD_OpenFileDialog* OpenFileDialogs_Running() { return gRemembered.running; }

void OpenFileDialogs_Reset() {
  // The GoZ command is installed from outside and not learned from a question, so it is carried
  // over. Folders, filter index and kept dialogs go; the next ask makes its holder afresh. Must
  // not be called while one of the held dialogs is running, as it destroys them.
  void (*goZ)() = gRemembered.goZSettings;
  gRemembered = Remembered();
  gRemembered.goZSettings = goZ;
  gHolders = Holders();
}
