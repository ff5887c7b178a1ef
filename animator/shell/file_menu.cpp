/*
 * Carries out the picks of the File menu and its recent-projects sub-menu, and keeps their items
 * enabled and worded to match the program's state. FileMenu_Install registers the same update rule
 * and command handler for both menus; each tells them apart by menu number, then goes by item
 * number. Commands that replace the open project first settle its unsaved changes, then close it,
 * and only then make, open or import the next. The project's file and change count live in the
 * shared Project_State, and a successful write brings the count back to 0. Dialogs, importers and
 * image windows are reached through service slots that may be empty.
 */
#include "animator/shell/file_menu.h"

#include <string>

#include "animator/feedback/user_feedback_services.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_refresh.h"
#include "animator/files/project_state.h"
#include "animator/media/vid_registry.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/app_services.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/default_output_services.h"
#include "animator/shell/file_command_services.h"
#include "animator/shell/file_dialog_commands.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/menu_state_services.h"
#include "animator/shell/model_menu.h"
#include "animator/shell/recent_files.h"
#include "animator/shell/scene_import_services.h"
#include "animator/shell/snapshot_services.h"
#include "animator/shell/startup_sequence.h"
#include "animator/shell/tool_modes.h"
#include "base/files/fs_actions.h"
#include "framework/application.h"
#include "framework/file_dialog_services.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

using Atlas::FS_Locator;
using Atlas::MakeFourCC;

namespace {

constexpr std::uint32_t kMaskAll = 0x7fffffff;

// These are the low 16 bits of a menu command. A number without an entry here falls to the default
// cases below and does nothing.
enum FileItem : std::int16_t {
  kItemNew = 1,
  kItemOpen = 2,
  kItemRecent = 3,
  kItemMerge = 4,
  kItemClose = 5,
  kItemOpenImages = 7,
  kItemSave = 9,
  kItemSaveAs = 10,
  kItemSaveCopy = 11,
  kItemCollect = 12,
  kItemStatistics = 14,
  kItemQuit = 16,
  kItemImportModel = 18,
};

// For kChangeRebuildMenu the object is the number of the menu to rebuild; the project and window
// notices leave it 0.
void Post(std::int32_t code, std::intptr_t object = 0) { Element_PostChange(code, ChangeNumber(object), kMaskAll); }

bool ProjectOpen() { return Project_State().open; }

// Changes the disabled bit alone, so the item's other flags, such as kOpTextChanged, keep their
// state.
void Enable(FWUserOp* item, bool enabled) {
  if (enabled)
    item->flags &= ~kOpDisabled;
  else
    item->flags |= kOpDisabled;
}

bool ImageDisplayInFront() {
  MenuStateServices* state = MenuState::Get();
  return state && state->ImageDisplay_InFront();
}

void StringItem(FWString& out, std::int16_t list, std::int16_t item) { out.SetFromStringList(list, item); }

// Returns a copy, because the text the characters come from ends with this function.
std::string Word(std::int16_t item) {
  FWDynamicString text;
  StringItem(text, kSaveAsWords, item);
  return text.CString();
}

// The Save As item names what it saves: the project, or the image of the
// display window in front.
void SaveAs_Update(FWUserOp* item) {
  std::string text = item->text.CString();
  // Words 1 and 2 stand for the project and the image; word 3 is only searched for and gives way
  // to either. With words A, B and C, "Save C" becomes "Save B" while an image display is in
  // front, and "Save A" once it no longer is.
  const std::string word1 = Word(1), word2 = Word(2), word3 = Word(3);
  // Replaces the first occurrence only and tells whether there was one. An empty word is refused
  // because find would match it at position 0 and the new word would be put in front at every
  // update.
  auto replace = [&](const std::string& from, const std::string& to) {
    if (from.empty()) return false;
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
  };
  if (ImageDisplayInFront()) {
    // Text that already holds word 2 is left alone; otherwise a word 1 or 3 that is part of word 2
    // would be replaced again at each update.
    if (word2.empty() || text.find(word2) == std::string::npos)
      if (!replace(word3, word2)) replace(word1, word2);
    Enable(item, true);
  } else {
    if (!replace(word2, word1)) replace(word3, word1);
    Enable(item, ProjectOpen());
  }
  item->SetText(text.c_str());
  item->flags |= kOpTextChanged;
}

// Item numbers start at 1 and list entries at 0, so item 1 stands for entry 0. Item 0, the line
// shown for an empty list, fails the first test and stays disabled.
void Recent_Update(FWUserOp* item) {
  const std::int32_t n = item->command & 0xFFFF;
  FS_Locator entry;
  Enable(item, n >= 1 && RecentList_Entry(n - 1, entry) && Atlas::FS_FileExists(entry));
}

std::vector<FWFileFilter> ProjectFilter() { return {{"Native Scene Files", {kFileTypeProject}}}; }

FWDynamicString LeafOf(const FS_Locator& file) {
  FWDynamicString leaf;
  if (!file.IsEmpty()) leaf = file.Leaf();
  return leaf;
}

// Takes the output name of the default image output settings away for the
// time of a save that makes a new project, and puts it back unless the new
// project was written.
class OutputNameCleared {
 public:
  // The name is read before it is overwritten, since the destructor has no other source for it.
  OutputNameCleared() {
    if (DefaultOutputServices* output = DefaultOutput::Get()) {
      output->DefaultOutput_GetFileName(kept_);
      output->DefaultOutput_SetFileName(FWDynamicString(""));
    }
  }
  // Runs on every way out of the save, early returns and exceptions included, so only a call of
  // Written() lets the cleared name stand.
  ~OutputNameCleared() {
    if (written_) return;
    if (DefaultOutputServices* output = DefaultOutput::Get()) output->DefaultOutput_SetFileName(kept_);
  }
  void Written() { written_ = true; }

 private:
  FWDynamicString kept_;
  bool written_ = false;
};

// True means the caller may go on: no project was open, or it has been closed here. On false the
// project is still open and the caller must stop.
bool AskToCloseOpenProject() {
  if (!ProjectOpen()) return true;
  if (!SaveProjectIfNeeded(false)) return false;
  App_CloseProjectSequence();
  return true;
}

void NewProjectCommand() {
  App_CancelToolMode(true);
  const bool wasOpen = ProjectOpen();
  const bool closed = SaveProjectIfNeeded(false);
  // A refusal stops the command only when a project was open; without one the naming dialog still
  // comes.
  if (!closed && wasOpen) return;
  if (closed) App_CloseProjectSequence();
  FWDynamicString name;
  StringItem(name, kDefaultFileNames, kNewProjectName);
  FS_Locator file;
  // The former project is already closed here, so cancelling this dialog does not bring it back.
  if (!App_RunProjectSaveDialog(name, file)) return;
  // The file is made by the first write, so a failure before it leaves none.
  if (!NewProject(file)) {
    ResetProjectState();
    App_ResetToNewProject();
    return;
  }
  // Runs before the refresh and the first write, so that both take in what was imported.
  if (FileCommandServices* commands = FileCommands::Get()) commands->ModelImport_RunCommand();
  RefreshAfterProjectLoad();
  FinishSceneSetUp(true, true);
  // The import's closed undo step counts as an edit when its notice is
  // worked off: before the write, so that the written project is clean.
  App_ProcessAllChangeMessages();
  switch (WriteProjectFile(file, FWDynamicString(""))) {
    case ProjectWriteResult::kWritten:
      Project_State().changeCount = 0;
      Post(kChangeProject);
      break;
    // A cancelled first write ends the new project, while a failed one below keeps it open.
    case ProjectWriteResult::kCancelled:
      App_CloseProjectSequence();
      break;
    case ProjectWriteResult::kFailed:
      // Shown; the project stays open and changed so that Save can try again.
      if (Project_State().changeCount == 0) Project_State().changeCount = 1;
      break;
  }
}

// The chosen file by its type: a project opens, a scene of another format
// is imported into a new project, anything else is left alone.
void OpenByType(FS_Locator file) {
  const std::uint32_t type = file.Kind();
  // Only a text file needs the look at its contents; the two project types are taken at their
  // word.
  if (type == kFileTypeProject || type == kFileTypeProjectOld || (type == kFileTypeText && IsProjectFile(file))) {
    App_OpenAsProject(file);
  } else if (type == kFileTypeText || type == kFileTypeFbx || type == kFileTypeLightWave) {
    ImportSceneAsProject(file);
  }
}

void OpenCommand() {
  App_CancelToolMode(true);
  FileDialogCommandServices* dialogs = FileDialogCommands::Get();
  FS_Locator file;
  // The file is asked for before the open project is touched, so cancelling this dialog leaves
  // that project as it was.
  if (!dialogs || !dialogs->AskForSceneFile(file)) return;
  if (!AskToCloseOpenProject()) return;
  OpenByType(file);
}

void OpenRecentCommand(std::int16_t item) {
  FS_Locator file;
  if (item < 1 || !RecentList_Entry(item - 1, file)) return;
  // As the item's update rule says: a file gone since the menu was drawn
  // opens nothing, so the open project is not closed for it.
  if (!Atlas::FS_FileExists(file)) return;
  if (!AskToCloseOpenProject()) return;
  const std::uint32_t type = file.Kind();
  // Unlike in OpenByType, the contents are tested for a file of whatever type, not for text alone.
  if (type == kFileTypeProject || type == kFileTypeProjectOld || IsProjectFile(file)) {
    App_OpenAsProject(file);
    return;
  }
  SceneImportServices* imports = SceneImports::Get();
  // The kind has to be set before the import, because ImportSceneAsProject picks the importer by
  // it.
  if (imports && imports->IsLightWaveScene(file)) {
    file.SetKind(kFileTypeLightWave);
  } else if (file.FileType() == kFileTypeFbx) {
    file.SetKind(kFileTypeFbx);
  } else {
    return;
  }
  ImportSceneAsProject(file);
}

void CloseCommand() {
  App_CancelToolMode(true);
  if (SaveProjectIfNeeded(false)) App_CloseProjectSequence();
}

void SaveCommand() {
  if (!ProjectOpen()) return;
  // Marked changed first, so that with Alt held the question comes even
  // when nothing changed.
  ++Project_State().changeCount;
  // With Alt down the argument is false, as in the closing commands, and the question comes;
  // otherwise the save goes ahead without it.
  const bool ask = FWIsKeyDown(FWKey::kAlt) != 0;
  if (SaveProjectIfNeeded(!ask)) Post(kChangeProject);
}

void SaveAsCommand() {
  // An image display in front takes the whole command, even with a project open, in line with the
  // wording SaveAs_Update gives the item.
  if (ImageDisplayInFront()) {
    if (FileCommandServices* commands = FileCommands::Get()) commands->ImageDisplay_ConvertFront();
    return;
  }
  if (!ProjectOpen()) return;
  FS_Locator file;
  if (!App_RunProjectSaveDialog(LeafOf(Project_State().locator), file)) return;
  // Made after the dialog, so a cancelled one never touches the output name, and before the write,
  // which must find it cleared.
  OutputNameCleared output;
  // Until the write succeeds nothing is switched over: the project keeps its former file and
  // change count, and the output name comes back on return.
  if (WriteProjectFile(file, FWDynamicString("")) != ProjectWriteResult::kWritten) return;
  output.Written();
  SetProjectLocator(file);
  Project_State().changeCount = 0;
  if (RecentList_Add(file)) RecentList_Save();
  Post(kChangeProject);
  Post(kChangeWindowLayout);
  Post(kChangeRebuildMenu, kMenuRecent);
}

// Neither the project's locator nor its change count is touched, so work goes on in the original
// file and its unsaved changes still count as unsaved.
void SaveCopyCommand() {
  if (!ProjectOpen()) return;
  FWDynamicString name;
  StringItem(name, kDefaultFileNames, kCopyName);
  name.SubstituteParam(LeafOf(Project_State().locator), 0);
  FS_Locator file;
  if (!App_RunProjectSaveDialog(name, file)) return;
  WriteProjectFile(file, FWDynamicString(""));
}

void OpenImagesCommand() {
  FileDialogCommandServices* dialogs = FileDialogCommands::Get();
  std::vector<FS_Locator> files;
  if (!dialogs || !dialogs->OpenImagesDialog(files)) return;
  SnapshotServices* snapshots = Snapshots::Get();
  bool anyFailed = false;
  // A failed file does not stop the others. Failures are only noted, so two bad files out of three
  // give a single alert after the loop; with no snapshot service every file counts as failed.
  for (const FS_Locator& file : files) {
    if (snapshots && snapshots->ImageShowAnalysisWindow(file)) {
      Post(kChangeRebuildMenu, kMenuWindow);
      Post(kChangeProject);
    } else {
      anyFailed = true;
    }
  }
  if (anyFailed) ShowAlertFromList(kAlertNote, 25102, kAlertImagesNotShown);
}

void QuitCommand() {
  FWApp* app = FWGetApp();
  if (app && app->CanQuit()) app->DoQuit();
}

// Null when there is no menu root, or when the item found is not itself a menu; the builder then
// does nothing.
FWOpMenu* RecentMenu() {
  FWOpMenu* root = FWGetMenuRoot();
  if (!root) return nullptr;
  return dynamic_cast<FWOpMenu*>(root->FindByCommand(MenuCommandNumber(kMenuFile, kItemRecent), nullptr));
}

}  // namespace

std::uint32_t App_ResolveFileType(const FS_Locator& file) {
  std::uint32_t type = VideoImage::Vid_IdentifyFile(file);
  if (type == kFileTypeUnknown || type == 0) {
    if (IsObjectFile(file))
      type = kFileTypeObject;
    else if (IsProjectFile(file))
      type = kFileTypeProject;
    else
      type = kFileTypeUnknown;
  }
  return type;
}

bool App_RunProjectSaveDialog(const FWString& defaultName, FS_Locator& chosen) {
  FileDialogServices* dialogs = FileDialogs::Get();
  if (!dialogs) return false;
  FWDynamicString title;
  StringItem(title, kSaveDialogTitles, 1);
  std::string path;
  if (!dialogs->RunSaveDialog(title.CString(), defaultName.CString(), ProjectFilter(), path)) return false;
  // On a cancelled dialog the caller's locator is unchanged, but a path that yields an empty
  // locator has already been stored in it when false is returned.
  chosen = FS_Locator(path.c_str());
  if (chosen.IsEmpty()) return false;
  chosen.SetKind(kFileTypeProject);
  return true;
}

// Asks nothing about unsaved changes; a caller that could lose some has to run SaveProjectIfNeeded
// first.
void App_CloseProjectSequence() {
  ResetProjectState();
  App_ResetToNewProject();
  Post(kChangeRebuildMenu, 140);
  Post(kChangeRebuildMenu, 145);
  Post(kChangeProject);
}

bool App_OpenAsProject(const FS_Locator& file) {
  // OpenProject takes no file argument, so the locator must be set before it; after a failed read
  // the reset below clears the state again.
  SetProjectLocator(file);
  if (OpenProject()) {
    RefreshAfterProjectLoad();
    return true;
  }
  ResetProjectState();
  App_ResetToNewProject();
  return false;
}

bool ImportSceneAsProject(const FS_Locator& scene) {
  // The default name: the scene's name up to its first dot, then ".prj".
  std::string stem = LeafOf(scene).CString();
  // "shot.v2.lws" gives "shot.prj". Without a dot, find returns npos and substr keeps the whole
  // name, so "shot" gives "shot.prj" too.
  stem = stem.substr(0, stem.find('.')) + ".prj";
  FS_Locator project;
  // The scene file never becomes the project's file, so nothing can write a
  // project over it.
  if (!App_RunProjectSaveDialog(FWDynamicString(stem.c_str()), project)) {
    ResetProjectState();
    return false;
  }
  SceneImportServices* imports = SceneImports::Get();
  bool imported = false;
  if (imports) {
    // This push needs exactly one pop: the handler pops before it cleans up and rethrows, the
    // normal path after the try block. A missed pop would leave the queue suspended.
    ChangeQueue_SuspendPush();
    try {
      if (scene.Kind() == kFileTypeFbx)
        imported = imports->ImportFbxScene(scene, false, false);
      else if (scene.Kind() == kFileTypeLightWave)
        imported = imports->ImportLightWaveScene(scene, project);
    } catch (...) {
      // What the importer made before it stopped must not stay in the scene.
      ChangeQueue_SuspendPop();
      ResetProjectState();
      App_ResetToNewProject();
      throw;
    }
    ChangeQueue_SuspendPop();
  }
  // Reached with false when no import service is installed, when the kind is neither FBX nor
  // LightWave, or when the importer reports failure; all three end with an empty scene.
  if (!imported) {
    ResetProjectState();
    App_ResetToNewProject();
    return false;
  }
  SetProjectLocator(project);
  // Determined before a camera is added, since the answer changes afterwards, and needed again by
  // FinishSceneSetUp.
  const bool cameraMade = !Element_KindHasAny(kKindCamera);
  if (cameraMade) {
    if (Element* camera = Element_Create(kKindCamera)) Element_AddToScene(camera);
  }
  // The camera window looks through the scene's first camera, as a new
  // project's looks through its own; without it nothing renders.
  LookThroughFirstCamera();
  RefreshAfterProjectLoad();
  FinishSceneSetUp(cameraMade, false);
  FWDynamicString annotation;
  StringItem(annotation, kQuestionList, kImportAnnotation);
  // The scene's file name goes into the annotation that is written with the project.
  annotation.SubstituteParam(LeafOf(scene), 0);
  OutputNameCleared output;
  if (WriteProjectFile(project, annotation) == ProjectWriteResult::kWritten) {
    output.Written();
    Project_State().changeCount = 0;
    Post(kChangeProject);
    Post(kChangeWindowLayout);
    return true;
  }
  // The chosen file stays the project's, changed, so that Save writes there.
  if (Project_State().changeCount == 0) Project_State().changeCount = 1;
  // Still true without a written file: the scene was imported and is open as the project.
  return true;
}

void BuildRecentProjectsMenu() {
  FWOpMenu* menu = RecentMenu();
  if (!menu) return;
  while (menu->FirstItem()) menu->DeleteItem(0);
  const std::int32_t count = RecentList_Count();
  std::int32_t appended = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    FS_Locator entry;
    if (!RecentList_Entry(i, entry) || entry.IsEmpty()) continue;
    // The number keeps the entry's place in the list even when entries are skipped, because the
    // update rule and the command look it up by that number. If entry 1 of three is empty, the
    // items are numbered 1 and 3, and item 3 opens entry 2.
    menu->AppendItem(new FWOpItem(entry.Leaf(), MenuCommandNumber(kMenuRecent, i + 1), 0, 0, 0, App_MenuUpdate,
                                  App_MenuCommand));
    ++appended;
  }
  // Counts the items really added, not the list's length, so a list of empty entries also gets the
  // placeholder. Its number 0 is refused by both Recent_Update and OpenRecentCommand.
  if (appended == 0) {
    FWDynamicString text;
    StringItem(text, kMenuTexts, kNoRecentProjects);
    menu->AppendItem(
        new FWOpItem(text, MenuCommandNumber(kMenuRecent, 0), kOpDisabled, 0, 0, App_MenuUpdate, App_MenuCommand));
  }
  FWGetMenuMgr()->BuildMenuBar();
}

void FileMenu_Update(FWUserOp* item) {
  // The high 16 bits of a command hold the menu and the low 16 the item: 19726338 is 301 * 65536 +
  // 2, the second recent project.
  if (((std::uint32_t(item->command) >> 16) & 0xFFFF) == std::uint32_t(kMenuRecent)) {
    Recent_Update(item);
    return;
  }
  const bool open = ProjectOpen();
  FileDialogCommandServices* dialogs = FileDialogCommands::Get();
  switch (item->command & 0xFFFF) {
    case kItemRecent: Enable(item, RecentList_Count() >= 1); break;
    case kItemMerge: Enable(item, FileCommands::Get() != nullptr); break;
    case kItemClose: case kItemSave: case kItemSaveCopy: Enable(item, open); break;
    case kItemOpenImages: Enable(item, dialogs && dialogs->HasImagesDialog()); break;
    case kItemCollect: Enable(item, open && dialogs && dialogs->HasCollectFiles()); break;
    case kItemStatistics: Enable(item, open && dialogs != nullptr); break;
    case kItemSaveAs: SaveAs_Update(item); break;
    case kItemImportModel: Enable(item, FileCommands::Get() != nullptr); break;
    // New, Open and Quit have no rule here, so their flags stay as they are.
    default: break;
  }
}

void FileMenu_Command(std::int16_t menu, std::int16_t item) {
  if (menu == kMenuRecent) {
    OpenRecentCommand(item);
    return;
  }
  switch (item) {
    case kItemNew: NewProjectCommand(); break;
    case kItemOpen: OpenCommand(); break;
    case kItemMerge:
      if (FileCommandServices* commands = FileCommands::Get()) commands->Merge_RunCommand();
      break;
    case kItemClose: CloseCommand(); break;
    case kItemOpenImages: OpenImagesCommand(); break;
    case kItemSave: SaveCommand(); break;
    case kItemSaveAs: SaveAsCommand(); break;
    case kItemSaveCopy: SaveCopyCommand(); break;
    case kItemCollect:
      // The slot and the open project are tested again, since a key equivalent can bring the
      // command without an update before it.
      if (FileDialogCommandServices* d = FileDialogCommands::Get(); d && ProjectOpen()) d->CollectFiles_Run();
      break;
    case kItemStatistics:
      if (FileDialogCommandServices* d = FileDialogCommands::Get(); d && ProjectOpen()) d->Statistics_Run();
      break;
    case kItemQuit: QuitCommand(); break;
    case kItemImportModel: ImportModelCommand(); break;
    default: break;
  }
}

void FileMenu_Install() {
  App_SetMenuRules(kMenuFile, FileMenu_Update, FileMenu_Command);
  App_SetMenuRules(kMenuRecent, FileMenu_Update, FileMenu_Command);
  App_SetDynamicMenuBuilder(kMenuRecent, BuildRecentProjectsMenu);
  ModelMenu_Install();
}
