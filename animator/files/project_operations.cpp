/*
 * Runs the project operations as sequences of steps that report a stop by throwing
 * User_KeyCancelX. Opening and merging share the later steps, from resolving references to
 * renumbering the hierarchy, and work on the global element, selection set and mesh lists. A merge
 * first swaps those lists for its own, then joins or restores them. Saving goes through a safe
 * save and turns file-system exceptions into alerts and a result. Work owned by other subsystems
 * is reached through Owners(), which also answers when no service is installed.
 */
#include "animator/files/project_operations.h"

#include <vector>

#include "animator/deformers/morph_sets.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/morph_target_loading.h"
#include "animator/files/model_file_relink.h"
#include "animator/files/object_file_import.h"
#include "animator/files/object_file_upkeep.h"
#include "animator/files/project_open_services.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/files/project_writer.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_services.h"
#include "base/env_exception.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/user_hooks.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

using Atlas::FS_Locator;

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kModelAlertList = 10001;
constexpr std::int16_t kQuestionList = 25103;
constexpr std::int16_t kSaveChangesQuestion = 33;
constexpr std::int16_t kStatusList = 25107;
constexpr std::int16_t kReadingStatus = 10;
constexpr std::int16_t kTitleList = 25109;
constexpr std::int16_t kFilesTitle = 19;
constexpr std::int16_t kPlugInsTitle = 38;
constexpr std::int16_t kUnitList = 25108;
constexpr std::int16_t kFilesUnit = 6;
constexpr std::int16_t kPlugInsUnit = 14;
constexpr std::int32_t kCursorInterval = 120;
constexpr std::int32_t kRefreshTicks = 60;
constexpr std::int16_t kOldTextureTypeVersion = 252;
constexpr std::int16_t kOldChangeVersion = 206;
constexpr std::int32_t kChangeOldProject = 20;
constexpr std::uint32_t kChangeOldProjectMask = 0x4fffff0;

// Falls back to a shared object of the base class, whose methods do nothing or agree, so callers
// need no null check. The slot is looked up on each call, so a service installed later is picked
// up by the next call.
ProjectOpenServices& Owners() {
  static ProjectOpenServices none;
  ProjectOpenServices* installed = ProjectOpen::Get();
  return installed ? *installed : none;
}

// Answers 0 without showing anything when no feedback service is installed, so the code after an
// alert must not count on the user having seen it.
std::int16_t Alert(std::int16_t kind, std::int16_t list, std::int16_t item, const FWString* parameter = nullptr) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return 0;
  FWDynamicString text;
  text.SetFromStringList(list, item);
  if (parameter) text.SubstituteParam(*parameter, 0);
  return feedback->ShowAlert(kind, text);
}

// Shows the alert itself and then throws the cancel exception, because the callers' handlers treat
// that exception as already explained. Throwing another type would bring up a second alert from
// their catch-all handlers.
[[noreturn]] void ReadFailed(const FS_Locator& file) {
  FWDynamicString leaf;
  if (!file.IsEmpty()) leaf = file.Leaf();
  Alert(kAlertNote, kAlertList, kAlertProjectReadFailed, &leaf);
  throw User_KeyCancelX();
}

void PollCancel() {
  std::uint8_t cancelled = 0;
  User_PollCancelKey(cancelled);
  if (cancelled) throw User_KeyCancelX();
}

// A status line for a scope.
class StatusEntry {
 public:
  // The service is remembered here so that the destructor pops from the same one that got the
  // push, and pops nothing when there was none.
  StatusEntry(std::int16_t list, std::int16_t item) : feedback_(UserFeedback::Get()) {
    if (!feedback_) return;
    FWDynamicString text;
    text.SetFromStringList(list, item);
    feedback_->StatusStackPush(text);
  }
  ~StatusEntry() {
    if (feedback_) feedback_->User_PopStatus();
  }
  // A copy would pop the status stack a second time for a single push.
  StatusEntry(const StatusEntry&) = delete;
  StatusEntry& operator=(const StatusEntry&) = delete;

 private:
  UserFeedbackServices* feedback_;
};

// A progress phase for a scope, from 0 to `maximum`. Like StatusEntry it remembers its service, so
// the phase is also popped when a step throws.
class Phase {
 public:
  Phase(std::int16_t title, std::int16_t unit, std::int32_t maximum) : feedback_(UserFeedback::Get()) {
    if (!feedback_) return;
    FWDynamicString t, u;
    t.SetFromStringList(kTitleList, title);
    u.SetFromStringList(kUnitList, unit);
    feedback_->User_PushProgressPhase(t, u, 0, maximum, kRefreshTicks);
  }
  ~Phase() {
    if (feedback_) feedback_->User_PopProgressPhase();
  }
  Phase(const Phase&) = delete;
  Phase& operator=(const Phase&) = delete;

 private:
  UserFeedbackServices* feedback_;
};

// The project is not ready from the start of a read until its end.
struct NotReady {
  // The flag is not saved: the end of the scope sets it to true whatever it was before, after a
  // failure too. Scopes must therefore not nest, as the inner one would declare the project ready
  // too early.
  NotReady() { Project_State().ready = false; }
  ~NotReady() { Project_State().ready = true; }
};

struct ChangeQueueSuspended {
  ChangeQueueSuspended() { ChangeQueue_SuspendPush(); }
  ~ChangeQueueSuspended() { ChangeQueue_SuspendPop(); }
};

// Returns an element that is already in the scene, never null. A failed creation takes the cancel
// path, which OpenProject turns into a silent false and NewProject into its stop alert.
Element* CreateInScene(std::int32_t kind) {
  Element* e = Element_Create(kind);
  if (!e) throw User_KeyCancelX();
  Element_AddToScene(e);
  return e;
}

// The count is asked for before the phase is pushed, since it sets the length of the progress bar.
// The two scope objects unwind in reverse, so the change queue resumes before the phase is popped,
// also on a cancel.
void CheckReferencedFiles() {
  ProjectOpenServices& owners = Owners();
  Phase phase(kFilesTitle, kFilesUnit, owners.ReferencedFileCount());
  ChangeQueueSuspended suspended;
  if (!owners.CheckReferencedFiles()) throw User_KeyCancelX();
}

void ReattachPlugIns() {
  PollCancel();
  ProjectOpenServices& owners = Owners();
  const std::int32_t count = owners.PlugInInstanceCount();
  if (count <= 0) return;
  Phase phase(kPlugInsTitle, kPlugInsUnit, count);
  owners.ReattachPlugIns();
}

// The model files are read and brought up to date; one that is not an
// object file stops the operation.
void LoadModelFiles() {
  // Checks all the files before any is updated or relinked, so a wrong one stops the operation
  // with the model files still untouched by those steps. A model file element without a location
  // passes.
  for (Element* m = Element_FirstOfKind(kKindModelFile); m; m = Element_NextOfKind(m)) {
    FS_Locator file;
    ModelFile_GetFileSpec(m, &file);
    if (file.IsEmpty() || IsObjectFile(file)) continue;
    FWDynamicString leaf = file.Leaf();
    Alert(kAlertNote, kModelAlertList, kAlertInvalidModelFile, &leaf);
    throw User_KeyCancelX();
  }
  UpdateOldModelFiles();
  RelinkModelFiles();
  Owners().RevalidatePlugIns();
  if (!Owners().CheckLoadedModelFiles()) throw User_KeyCancelX();
}

// Unused group models are purged before the mesh parts are loaded, and morph target files are
// upgraded before their vertex lists are read. The cancel key is polled once per element in the
// first loop only.
void PrepareModels(const FS_Locator& file) {
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
    PollCancel();
    Owners().RefreshDeformations(e);
  }
  for (Element* m = Element_FirstOfKind(kKindModelFile); m; m = Element_NextOfKind(m))
    if (!ModelFile_CheckGroupSources(m)) throw User_KeyCancelX();
  GroupModels_PurgeUnused();
  LoadMeshParts(nullptr, 0xFF, false);
  // Targets keep no lists in the project: their files are read again, each
  // brought to the current version first.
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (Element_HasChannelList(e) && Element_GetDeformations(e)) MorphUpgradeTargetFiles(Element_GetDeformations(e));
  LoadMorphTargetVertexLists();
  Owners().LoadSoundFiles();
  (void)file;
}

// A parent cycle from a damaged file would hang every walk of the
// hierarchy: it is a read error.
void RenumberHierarchy(const FS_Locator& file) {
  if (Element_RenumberHierarchy()) ReadFailed(file);
}

// Compares the size stored in the project with the screen that carries the menu bar, and the
// stored desktop with the present one. A project stored at 1920 by 1080 and opened on a screen
// 2560 wide differs by its width alone. Without a window system nothing differs.
bool ScreenGeometryDiffers() {
  if (!FWHasWindowSystem()) return false;
  const ProjectState& state = Project_State();
  FWRect menuScreen;
  if (const FWScreen* screen = FirstScreenWithMenuBar(FWGetMainScreen())) menuScreen = screen->rect;
  const FWRect desktop = MainScreenBounds();
  return state.screenWidth != menuScreen.right - menuScreen.left ||
         state.screenHeight != menuScreen.bottom - menuScreen.top || !(state.desktop == desktop);
}

// Both limits are exclusive: version 200 gets both fixes, 206 to 251 only the texture types, 252
// and later neither. The question about groups without a model is put for every version.
void OldVersionFixups(std::int16_t version) {
  if (version < kOldTextureTypeVersion) Owners().FixOldTextureTypes();
  if (version < kOldChangeVersion) Element_PostChange(kChangeOldProject, nullptr, kChangeOldProjectMask);
  if (!Owners().ConfirmGroupsWithoutModel()) throw User_KeyCancelX();
}

// The order matters: radiosity is reset before the read so that values from the file are not
// wiped, and a missing camera or world is made before references are resolved. `state.version` is
// used only after the read. A throw leaves the half-read scene in place for the caller.
void OpenSteps() {
  ProjectState& state = Project_State();
  Owners().ResetRadiosity();
  const int result = ReadProject(state.locator);
  if (result == kProjectReadCancelled) throw User_KeyCancelX();
  if (result != kProjectReadComplete) ReadFailed(state.locator);
  ProjectOpenServices& owners = Owners();
  if (!Element_KindHasAny(kKindCamera)) {
    // A project can be saved without a camera; it opens with the camera a
    // new project gets.
    owners.MakeViewCamera(CreateInScene(kKindCamera));
    Alert(kAlertNote, kAlertList, kAlertNoCamera);
  }
  if (!Element_KindHasAny(kKindWorld)) owners.ApplyDefaultWorldSettings(CreateInScene(kKindWorld));
  ResolveProjectReferences();
  CheckReferencedFiles();
  ReattachPlugIns();
  LoadModelFiles();
  PrepareModels(state.locator);
  owners.RereadRadiosity();
  RenumberHierarchy(state.locator);
  owners.FitWindowsToScreen(ScreenGeometryDiffers());
  owners.CheckGroupBoxes();
  OldVersionFixups(state.version);
  owners.RestoreViewCamera(state.version);
  owners.UpdateCameraFromWorld();
}

// ---- Merging ---------------------------------------------------------------

// Makes `kept` the list again with the merged chain linked in behind its
// first entry; the merged chain alone when nothing was kept.
template <class Node>
Node* JoinChains(Node* kept, Node* merged) {
  if (!kept) return merged;
  if (!merged) return kept;
  Atlas::ObjectNode* last = Atlas::ObjectNodeLast(merged);
  Atlas::ObjectNode* second = kept->next;
  kept->next = merged;
  merged->previous = kept;
  last->next = second;
  if (second) second->previous = last;
  return kept;
}

std::vector<Element*> MergedElements() {
  std::vector<Element*> out;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) out.push_back(e);
  return out;
}

// Deletes whatever the global lists hold at the moment, so it may run only while the merged lists
// are in place and the open project's are set aside.
void FreeMergedLists() {
  ElementList_DeleteAll();
  SelectionSet_FreeAll();
  MeshListFreeAll();
}

// Runs while the element list holds just the merged elements, so its loops and the removal of
// worlds do not reach the open project. Unlike OpenSteps it adds no camera or world and does not
// fit windows.
void MergeSteps(const FS_Locator& locator, Element* parent) {
  ProjectOpenServices& owners = Owners();
  const int result = MergeProject(locator, parent);
  if (result == kProjectReadCancelled) throw User_KeyCancelX();
  if (result != kProjectReadComplete) ReadFailed(locator);
  // The open project keeps its own world.
  while (Element* world = Element_FirstOfKind(kKindWorld)) {
    // The loop asks for the first world anew each time, so it never steps on from a deleted
    // element; unlinking must come before the delete.
    ElementList_Remove(world);
    Element_Delete(world);
  }
  ResolveProjectReferences();
  CheckReferencedFiles();
  ReattachPlugIns();
  LoadModelFiles();
  PrepareModels(locator);
  owners.RereadRadiosity();
  RenumberHierarchy(locator);
  owners.CheckGroupBoxes();
  OldVersionFixups(Project_State().version);
}

// ---- Saving ----------------------------------------------------------------

void ShowSaveError(std::int16_t item, const FWString* parameter = nullptr) {
  Alert(item == kAlertVolumeMissing ? kAlertNote : kAlertStop, kAlertList, item, parameter);
}

// Names the folder in the alert, not the file: the leaf is taken off a copy, so the caller's
// locator stays as it is.
void ShowFolderMissing(const FS_Locator& target) {
  FS_Locator folder = target;
  if (!folder.IsEmpty()) folder.RemoveLeaf();
  FWDynamicString path;
  folder.GetPathText(path);
  ShowSaveError(kAlertVolumeMissing, &path);
}

}  // namespace

// The locator is set last, after the scene and the settings are in place, and its result is the
// answer.
bool NewProject(const FS_Locator& locator) {
  try {
    ProjectOpenServices& owners = Owners();
    Element* world = CreateInScene(kKindWorld);
    CreateInScene(kKindLight);
    Element* camera = CreateInScene(kKindCamera);
    (void)world;
    owners.MakeViewCamera(camera);
    owners.UpdateCameraFromWorld();
    owners.ResetRenderSettings();
    owners.ResetRadiosity();
    owners.ResetMovieCompressor();
    return SetProjectLocator(locator);
  } catch (...) {
    Alert(kAlertStop, kAlertList, kAlertNewProjectFailed);
    return false;
  }
}

bool OpenProject() {
  // These three objects stand outside the try block, so they outlive the handlers: the project
  // turns ready only after the pending references are discarded.
  BusyCursorScope cursor(kCursorInterval);
  StatusEntry status(kStatusList, kReadingStatus);
  NotReady notReady;
  try {
    OpenSteps();
    Owners().RefreshEffectSettings();
    return true;
  } catch (const User_KeyCancelX&) {
    // No alert here: either the user cancelled or the step that threw has already explained
    // itself.
    DiscardProjectReferences();
    return false;
  } catch (...) {
    DiscardProjectReferences();
    FWDynamicString leaf;
    if (!Project_State().locator.IsEmpty()) leaf = Project_State().locator.Leaf();
    Alert(kAlertNote, kAlertList, kAlertProjectReadFailed, &leaf);
    return false;
  }
}

// Reads the other file into empty lists while the open project's own are set aside, then joins the
// two or puts the old lists back. Between the push and the pop of the scene, the global lists mean
// the merged data.
bool MergeProjectFromFile(const FS_Locator& locator, Element* parent) {
  BusyCursorScope cursor(kCursorInterval);
  ProjectOpenServices& owners = Owners();
  SelectionSet* keptSets = SelectionSet_ReplaceList(nullptr);
  GroupDisplayMesh* keptMeshes = MeshListReplace(nullptr);
  Element_SetFlagBitAll(kFlagScratchMark, false);
  ElementList_PushScene();
  owners.SetAsideForMerge();
  bool merged = false;
  std::vector<Element*> elements;
  {
    StatusEntry status(kStatusList, kReadingStatus);
    NotReady notReady;
    try {
      MergeSteps(locator, parent);
      merged = true;
    } catch (const User_KeyCancelX&) {
    } catch (...) {
      FWDynamicString leaf;
      if (!locator.IsEmpty()) leaf = locator.Leaf();
      Alert(kAlertNote, kAlertList, kAlertProjectReadFailed, &leaf);
    }
    // Collected before the scene is popped; afterwards the list head leads to the open project's
    // elements and the merged ones could no longer be told apart.
    if (merged) elements = MergedElements();
  }
  if (!merged) {
    DiscardProjectReferences();
    // Must come before the pop and the restoring calls below, or it would delete the open
    // project's lists instead of the merged ones.
    FreeMergedLists();
    ElementList_PopScene();
    // Numbering the merged hierarchy linked its top elements under the
    // parent they were merged into, which must not point at them now.
    if (parent) Element_RenumberHierarchy();
    owners.RestoreAfterFailedMerge();
    SelectionSet_ReplaceList(keptSets);
    MeshListReplace(keptMeshes);
    return false;
  }
  // The merged elements leave their own lists for the open project's.
  for (Element* e : elements) Element_SetFlagBit16(e, true);
  ElementList_PopScene();
  for (Element* e : elements) {
    // The links still point at neighbours in the abandoned merged list, so they are cleared before
    // the element is linked into the scene.
    Atlas::ObjectNodeClearLinks(e);
    e->prevOfKind = e->nextOfKind = nullptr;
    Element_AddToScene(e);
  }
  // Noted before the join, since the merged sets then sit in the middle of the kept ones.
  std::vector<SelectionSet*> sets;
  for (SelectionSet* s = SelectionSet_ListHead(); s; s = static_cast<SelectionSet*>(s->next)) sets.push_back(s);
  // The inner call detaches the merged chain and empties the list; the outer one then installs the
  // joined chain. The meshes below go the same way.
  SelectionSet_ReplaceList(JoinChains(keptSets, SelectionSet_ReplaceList(nullptr)));
  MeshListReplace(JoinChains(keptMeshes, MeshListReplace(nullptr)));
  // Undo takes the merge away again.
  if (UndoServices* undo = Undo::Get()) {
    for (SelectionSet* s : sets) undo->Undo_RecordCreation(s);
    for (Element* e : elements) undo->Undo_RecordCreation(e);
  }
  // The merged hierarchy was checked for cycles before it joined the scene.
  Element_RenumberHierarchy();
  Element_SetFlagBitAll(kFlagScratchMark, false);
  owners.JoinAfterMerge(elements);
  return true;
}

ProjectWriteResult WriteProjectFile(const FS_Locator& target, const FWString& annotation) {
  try {
    // Comes before the safe save is opened, so a curve that is too long is reported before any
    // output is begun.
    CheckStoredKeyCounts();
    Atlas::FS_SafeSave save(target, Atlas::kStrmWrite);
    FWDynamicString leaf;
    if (!target.IsEmpty()) leaf = target.Leaf();
    if (!WriteProject(save.Stream(), leaf, annotation)) return ProjectWriteResult::kCancelled;  // the old file stays
    save.Commit();
    // Told only after the commit, when the new file is in its place.
    Owners().ProjectWritten(target);
    return ProjectWriteResult::kWritten;
  } catch (const ProjectCurveTooLongX& x) {
    FWDynamicString name(x.ElementName());
    ShowSaveError(kAlertCurveTooLong, &name);
  } catch (const Atlas::FS_VolumeNotFoundX&) {
    ShowFolderMissing(target);
  } catch (const Atlas::FS_DirectoryNotFoundX&) {
    // On this system a missing volume is a missing folder on the path.
    ShowFolderMissing(target);
  } catch (const Atlas::FS_DiskFullX&) {
    ShowSaveError(kAlertDiskFull);
  } catch (const Atlas::FS_WriteErrorX&) {
    ShowSaveError(kAlertWriteFailed);
  } catch (const User_KeyCancelX&) {
    return ProjectWriteResult::kCancelled;
  } catch (...) {
    ShowSaveError(kAlertSaveFailed);
  }
  return ProjectWriteResult::kFailed;
}

bool SaveProject(const FWString& annotation) {
  ProjectState& state = Project_State();
  if (WriteProjectFile(state.locator, annotation) != ProjectWriteResult::kWritten) return false;
  // Cleared only after a complete write, so a failed or cancelled save still counts as unsaved
  // changes.
  state.changeCount = 0;
  return true;
}

// True means the caller may go on. With three changes and no `force`, the first answer saves and
// returns that result, the second returns true with the count still 3, and anything else returns
// false.
bool SaveProjectIfNeeded(bool force) {
  ProjectState& state = Project_State();
  if (!state.open) return false;
  // Comes before the change count is tested, so a forced save writes an unchanged project too.
  if (force) return SaveProject(FWStr<1>(""));
  if (state.changeCount == 0) return true;
  UserFeedbackServices* feedback = UserFeedback::Get();
  // With unsaved changes and nobody to ask, the answer is to stop, so the changes are not dropped
  // unasked.
  if (!feedback) return false;
  FWDynamicString question;
  question.SetFromStringList(kQuestionList, kSaveChangesQuestion);
  FWDynamicString leaf;
  if (!state.locator.IsEmpty()) leaf = state.locator.Leaf();
  question.SubstituteParam(leaf, 0);
  switch (feedback->AskThreeWay(question)) {
    case kAnswerFirst: return SaveProject(FWStr<1>(""));
    case kAnswerSecond: return true;
    default: return false;
  }
}
