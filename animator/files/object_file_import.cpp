/*
 * Brings an object file into the scene as a model file element together with the objects it holds,
 * or leaves nothing of the import behind. ImportObjectFile creates the element and hands it to
 * Import, which reads the objects, hangs and places them, loads meshes, completes maps and adds
 * the result to the layout. The objects are found again at each step by their link to the model
 * file, so that link has to stand until the end. If a step gives up, RemoveImport takes everything
 * out again. Separate helpers recognise object files and put a batch in natural order.
 */
#include "animator/files/object_file_import.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "animator/channels/element_channels.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/feedback_scopes.h"
#include "animator/files/import_dialog_services.h"
#include "animator/files/mesh_part_loading.h"
#include "animator/files/object_element_forms.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_file_upkeep.h"
#include "animator/files/object_form_reading.h"
#include "animator/files/object_map_completion.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element.h"
#include "base/files/fs_actions.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/linking.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/transform_access.h"
#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/fw_string.h"

namespace {

constexpr std::size_t kNameLimit = 255;

struct BatchEntry {
  Atlas::FS_Locator file;
  std::string name;
  // Stays -1 for a name without trailing digits, which puts "wall" ahead of "wall0".
  std::int64_t number = -1;
};

// Splits the leaf into the two sort keys: "wall12.obj" gives "wall" and 12, and "part.v2.obj"
// gives "part.v" and 2, since only the last extension goes.
BatchEntry EntryOf(const Atlas::FS_Locator& file) {
  BatchEntry e;
  e.file = file;
  FWDynamicString leaf;
  if (!file.IsEmpty()) file.GetLeaf(leaf);
  std::string name(leaf.Data(), leaf.Length());
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  std::size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  if (digits < name.size()) {
    // A run of digits too long for a number keeps its last eighteen.
    const std::string run = name.substr(name.size() - std::min<std::size_t>(name.size() - digits, 18));
    // Eighteen digits always fit a 64-bit number; nineteen might not, and stoll would throw.
    e.number = std::stoll(run);
    name.erase(digits);
  }
  // Cut only after the number has been split off, so a long name still sorts by its number.
  if (name.size() > kNameLimit) name.resize(kNameLimit);
  e.name = std::move(name);
  return e;
}

}  // namespace

// Looks at top-level chunk headers up to the first 3DFL and does not read inside it, so true says
// nothing about the contents.
bool IsObjectFile(const Atlas::FS_Locator& file) {
  // Opening a named pipe or a device at the name would wait on it, perhaps
  // for ever (a project's model file reference is outside input).
  if (!Atlas::FS_IsRegularFile(file)) return false;
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    std::uint32_t left = s.GetSize();
    FactChunk c;
    while (NextFactChunk(s, left, c)) {
      if (c.IsForm() && c.formType == FactIds::k3DFL) return true;
      Atlas::StreamSkip(s, std::int32_t(c.size));
    }
  } catch (const Atlas::Env_ExceptionX&) {
  }
  return false;
}

// Orders by name under the current locale's rules, then by number, so "wall2" comes before
// "wall10". Files with equal keys, such as "wall1" and "wall01", keep their given order.
void SortImportBatch(std::vector<Atlas::FS_Locator>& files) {
  std::vector<BatchEntry> entries;
  entries.reserve(files.size());
  for (const Atlas::FS_Locator& f : files) entries.push_back(EntryOf(f));
  std::stable_sort(entries.begin(), entries.end(), [](const BatchEntry& a, const BatchEntry& b) {
    const int order = std::strcoll(a.name.c_str(), b.name.c_str());
    if (order != 0) return order < 0;
    return a.number < b.number;
  });
  for (std::size_t i = 0; i < files.size(); ++i) files[i] = entries[i].file;
}

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kNotAnObjectFile = 52;
constexpr std::int16_t kStatusList = 25107;
constexpr std::int16_t kReadingModels = 10;
constexpr std::int32_t kJointPresetImported = 9;

// Thrown to abandon an import, whether the user declined or a step reported failure.
// ImportObjectFile catches it.
struct ImportCancelled {};

Element* SourceOf(const Element* e) {
  Element* source = nullptr;
  Element_GetDeformLinks(e, &source, nullptr, nullptr, nullptr);
  return source;
}

// Returns a separate list because callers delete and re-parent the elements, which must not
// disturb a walk in progress.
std::vector<Element*> LoadedFrom(const Element* modelFile) {
  std::vector<Element*> loaded;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
    if (SourceOf(e) == modelFile) loaded.push_back(e);
  return loaded;
}

void NotObjectFileAlert(const Atlas::FS_Locator& file) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text, leaf;
  file.GetLeaf(leaf);
  text.SetFromStringList(kAlertList, kNotAnObjectFile);
  text.SubstituteParam(leaf, 0);
  feedback->ShowAlert(kAlertNote, text);
}

// Hangs every object of the model file under the chosen parent.
void HangUnder(Element* parent, const Element* modelFile) {
  std::vector<Element*> elements;
  for (Element* e : LoadedFrom(modelFile)) {
    // The parent must not be made a child of itself.
    if (e == parent) continue;
    JointConstraint joint;
    Element_GetPivotRecord(e, &joint);
    joint.jointType = kJointPresetImported;
    Element_SetPivotRecord(e, joint);
    elements.push_back(e);
  }
  Element_SetParentAll(parent, elements);
}

// Puts the groups, effectors, smoke and forces of the file where their link
// records place them.
void PlaceImported(Element* modelFile, bool parentChosen) {
  for (Element* e : LoadedFrom(modelFile)) {
    const int kind = Atlas::ObjectNodeKind(e);
    // Cameras, lights and other kinds are left where they are.
    if (kind != kKindGroup && kind != kKindEffector && kind != kKindSmoke && kind != kKindForce) continue;
    HierarchyLink link;
    Element_GetBaseFrame(e, &link);
    const bool scaled = Element_FlagBit19(e);
    if (Element_GetParent(e)) {
      // With a chosen parent, an object's position is set to the origin instead of being taken
      // from its link record.
      if (parentChosen) {
        const double origin[3] = {0, 0, 0};
        Element_SetPosition(e, origin, 7, 5);
      } else if (scaled) {
        Element_CommitTransformValues(e);
      }
    } else if (scaled) {
      Element_CommitTransformValues(e);
    } else {
      Element_SetPosition(e, link.loff, 7, 5);
      // The link's offset becomes the position and its opposite the other offset: loff (10, 0, 5)
      // gives poff (-10, 0, -5).
      for (int i = 0; i < 3; ++i) link.poff[i] = -link.loff[i];
    }
    Element_SetBaseFrame(e, link);
    // The flag has served its purpose above; left set, it would still mark the element as awaiting
    // this step.
    Element_SetFlagBit19(e, false);
  }
  // An element's active flag is otherwise recomputed only when it is
  // evaluated at a time, which the views' pass skips for animation-locked
  // groups: without it plug-ins would see the new elements as not shown.
  const std::vector<Element*> loaded = LoadedFrom(modelFile);
  // Starts only at elements whose parent is not part of the import, as the update works downwards
  // from there.
  for (Element* e : loaded)
    if (std::find(loaded.begin(), loaded.end(), Element_GetParent(e)) == loaded.end()) Element_UpdateActiveBelow(e);
  Constraints_EvaluateForObject(modelFile);
}

// The meshes the import gave its groups: with the groups gone nothing else
// holds them, and each names the model file about to go as its source.
void RemoveImportMeshes(const Element* modelFile) {
  // Gathered first, since removing a mesh while stepping through the list would lose the way to
  // the next one.
  std::vector<GroupDisplayMesh*> meshes;
  for (GroupDisplayMesh* m = MeshListFirst(); m; m = static_cast<GroupDisplayMesh*>(Atlas::ObjectNodeNext(m)))
    if (m->source.modelFile == modelFile) meshes.push_back(m);
  DisplayMeshServices* services = DisplayMeshes::Get();
  for (GroupDisplayMesh* m : meshes) {
    MeshListRemove(m);
    if (services) services->MeshDelete(m);
    else MeshDelete(m);
  }
}

// The model file goes last: the objects and meshes are found by comparing their source with it.
// Works on a partly finished import too, where the lists may be short or empty.
void RemoveImport(Element* modelFile) {
  for (Element* e : LoadedFrom(modelFile)) {
    ElementList_Remove(e);
    Element_Delete(e);
  }
  RemoveImportMeshes(modelFile);
  ElementList_Remove(modelFile);
  Element_Delete(modelFile);
  Element_RenumberHierarchy();
  DirtyChannels_Clear();
  GroupModels_PurgeUnused();
}

// Each group's maps completed with the file's folder to look in and merge
// into: first keeping what fails, then, once the user has had the chance to
// put missing images in place, removing what still fails.
void CompleteImportedMaps(const Element* modelFile, const Atlas::FS_Locator& file,
                          const Atlas::FS_Locator& searchFolder) {
  // Without the service the maps stay as they were read, and the import still succeeds.
  ObjectMapCompletionServices* maps = ObjectMapCompletion::Get();
  if (!maps) return;
  Atlas::FS_Locator folder = file;
  folder.RemoveLeaf();
  const std::vector<Element*> loaded = LoadedFrom(modelFile);
  for (const bool removeFailures : {false, true})
    for (Element* e : loaded)
      if (Atlas::ObjectNodeKind(e) == kKindGroup) maps->CompleteElementMaps(e, folder, searchFolder, folder, removeFailures);
}

// The order matters: objects must exist before they can be hung, and hang before they are placed.
// Leaves the undoing of a failed import to the caller.
void Import(std::int32_t mode, Element* modelFile, const Atlas::FS_Locator& searchFolder) {
  Atlas::FS_Locator file;
  // Fetched before reading, for the alert and the map search further down.
  ModelFile_GetFileSpec(modelFile, &file);
  if (!ReadModelFile(modelFile)) throw ImportCancelled();
  Element* parent = nullptr;
  if (mode == kImportInteractive) {
    // Asked only in interactive mode. A result of 1 ends the import with a note, 2 lets the user
    // pick a parent, and 0 or 3 carry on without a question.
    const std::int32_t roots = CountObjectFileRoots(modelFile);
    if (roots == 1) {
      NotObjectFileAlert(file);
      throw ImportCancelled();
    }
    if (roots == 2) {
      ImportDialogServices* dialogs = ImportDialogs::Get();
      if (!dialogs || !dialogs->AskSelectParent(modelFile, parent)) throw ImportCancelled();
    }
  }
  // Comes before PlaceImported, which treats objects with and without a parent differently. If the
  // dialog returned no parent, the objects stay unhung.
  if (parent) HangUnder(parent, modelFile);
  Element_RenumberHierarchy();
  PlaceImported(modelFile, parent != nullptr);

  StatusLineScope status({kStatusList, kReadingModels});
  {
    BusyCursorScope cursor(60);
    LoadMeshParts(modelFile, 255, false);
  }
  if (!ModelFile_CheckGroupSources(modelFile)) throw ImportCancelled();
  CompleteImportedMaps(modelFile, file, searchFolder);
  // Done after the last step that can cancel, so an import given up above has not been added to
  // the layout.
  if (LayoutServices* layout = Layout::Get()) layout->Layout_AddElement(modelFile);
  GroupModels_PurgeUnused();
}

}  // namespace

// Returns the model file element, or null when the name is empty, no element can be created or the
// import is abandoned. Reasons are not passed on to the caller.
Element* ImportObjectFile(std::int32_t mode, const Atlas::FS_Locator& file, const Atlas::FS_Locator& searchFolder) {
  if (file.IsEmpty()) return nullptr;
  Element* modelFile = Element_Create(kKindModelFile);
  if (!modelFile) return nullptr;
  Element_AddToScene(modelFile);
  try {
    ModelFile_SetFileSpec(modelFile, &file);
    FWDynamicString leaf;
    file.GetLeaf(leaf);
    Element_SetName(modelFile, leaf);
    // Has to precede Import, so that the reading below sees the upgraded file. Other modes read
    // the file as it stands.
    if (mode == kImportInteractive) UpgradeObjectFileIfOld(file);
    Import(mode, modelFile, searchFolder);
    return modelFile;
  } catch (const ImportCancelled&) {
  } catch (const Atlas::Env_ExceptionX&) {
  }
  // Both handlers are empty so that a cancel and a failure meet here and share one clean-up.
  RemoveImport(modelFile);
  return nullptr;
}
