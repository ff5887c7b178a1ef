#include "animator/shell/open_file_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "animator/feedback/user_feedback_services.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_open_services.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_refresh.h"
#include "animator/files/project_state.h"
#include "animator/media/vid_registry.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/recent_files.h"
#include "animator/shell/snapshot_services.h"
#include "animator/shell/splash_services.h"
#include "animator/shell/startup_sequence.h"
#include "base/files/fs_actions.h"
#include "base/fourcc.h"
#include "base/string_lists.h"
#include "framework/file_dialog_services.h"

using Atlas::FS_Locator;

namespace {

constexpr std::uint32_t kMaskAllBut = 0x7fffffff;

void PostMenuRebuilds() {
  Element_PostChange(kChangeRebuildMenu, ChangeNumber(140), kMaskAllBut);
  Element_PostChange(kChangeRebuildMenu, ChangeNumber(145), kMaskAllBut);
}

void ComputeBounds() {
  if (ProjectOpenServices* owners = ProjectOpen::Get()) owners->ComputeSceneBounds();
}

// Only existing plain files are documents: opening a pipe would wait for a
// writer, a device may never end, and a missing file or a folder must not
// displace a project handed in before it.
bool IsOpenableFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

void ShowUnreadable(const FS_Locator& file) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text;
  GetIndStringToFWString(text, kStartUpAlertList, kAlertProjectReadFailed);
  text.SubstituteParam(file.Leaf(), 0);
  feedback->ShowAlert(kAlertNote, text);
}

void ImportModels(std::vector<FS_Locator>& models, int mode) {
  if (models.empty()) return;
  const FS_Locator projectFile = Project_State().locator;
  FS_Locator folder = projectFile;
  if (!folder.IsEmpty()) folder.RemoveLeaf();
  SortImportBatch(models);
  UndoServices* undo = Undo::Get();
  if (undo) undo->Undo_BeginStep();
  bool imported = false;
  for (const FS_Locator& model : models) {
    Element* element = ImportObjectFile(kImportInteractive, model, folder);
    if (!element) continue;
    imported = true;
    if (undo) undo->Undo_RecordCreation(element);
    ++Project_State().changeCount;
    if (mode != 3) {
      if (LayoutServices* layout = Layout::Get()) layout->Layout_AddElement(element);
      Element_PostChange(kChangeElementChannels, element, 0xfffff);
    }
  }
  // Every model refused or its read cancelled (a quit signal cancels it):
  // the project is as it was and Quit must not save or ask.
  if (undo && imported)
    undo->Undo_EndStep();
  else if (undo)
    undo->Undo_EndStepUnchanged();
}

}  // namespace

bool App_OpenSceneFile(const FS_Locator& file) {
  if (file.Kind() != kFileTypeProject && file.Kind() != kFileTypeFbx) return false;
  if (Project_State().open) {
    // The open project closes first, asking to save its changes.
    if (!SaveProjectIfNeeded(false)) return false;
    App_CloseProjectSequence();
  }
  // Scene imports come with the import commands; until then such a file
  // does not open.
  if (file.Kind() == kFileTypeFbx) return false;
  return App_OpenAsProject(file);
}

bool App_NewProjectForModels() {
  FWDynamicString name;
  name.SetFromStringList(kDefaultFileNames, kNewProjectName);
  FS_Locator file;
  return App_RunProjectSaveDialog(name, file) && NewProject(file);
}

void App_OpenOtherFile(const FS_Locator& file) {
  SnapshotServices* snapshots = Snapshots::Get();
  if (!snapshots) return;
  snapshots->SnapshotRemoveNamed(file.Leaf());
  if (snapshots->ImageShowAnalysisWindow(file)) {
    Element_PostChange(kChangeRebuildMenu, ChangeNumber(131), kMaskAllBut);
    Element_PostChange(kChangeProject, nullptr, kMaskAllBut);
  }
}

void App_OpenFileList(const std::vector<std::string>& paths) {
  FS_Locator scene;
  std::vector<FS_Locator> models, others;
  for (const std::string& path : paths) {
    FS_Locator file(path.c_str());
    if (file.IsEmpty()) continue;
    if (!IsOpenableFile(path)) {
      ShowUnreadable(file);
      continue;
    }
    const std::uint32_t type = App_ResolveFileType(file);
    file.SetKind(type);
    if (type == kFileTypeUnknown) continue;
    if (type == kFileTypeProject || type == kFileTypeFbx)
      scene = file;  // a later one replaces an earlier one
    else if (type == kFileTypeObject)
      models.push_back(file);
    else
      others.push_back(file);
  }

  int mode = 0;
  if (!scene.IsEmpty()) {
    if (App_OpenSceneFile(scene))
      mode = 2;
    else
      models.clear();
  } else if (Project_State().open) {
    mode = 1;
  } else if (!models.empty() && App_NewProjectForModels()) {
    mode = 3;
  }

  if (mode != 0) {
    ImportModels(models, mode);
    if (mode == 1) {
      ComputeBounds();
      Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
      PostMenuRebuilds();
      Element_PostChange(kChangeProject, nullptr, kMaskAllBut);
    } else if (mode == 2) {
      ComputeBounds();
      PostMenuRebuilds();
    } else {
      RefreshAfterProjectLoad();
      FinishSceneSetUp(true, true);
      // The new project is written at once; a failed write is shown as a
      // save shows it, and the project keeps its changes to be saved later.
      if (Project_State().changeCount == 0) Project_State().changeCount = 1;
      SaveProject(FWStr<1>(""));
    }
    Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
    LinkFile_ClearPending();
  }
  for (const FS_Locator& other : others) App_OpenOtherFile(other);
}
