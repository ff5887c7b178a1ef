#include "animator/shell/element_clipboard.h"

#include <algorithm>
#include <map>
#include <set>
#include <new>
#include <optional>

#include <unistd.h>

#include "animator/channels/curves/project_time.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/channel_transfer.h"
#include "animator/files/element_transfers.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/files/project_state.h"
#include "animator/files/scratch_file.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/app_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/shell/selection_delete.h"
#include "animator/shell/selection_duplicate.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"
#include "framework/clipboard.h"
#include "framework/program_clipboard.h"
#include "framework/system_clipboard.h"

namespace {

constexpr std::int32_t kPayloadVersion = 2;
// Kind, parent and model-file places, id and an empty sized block: what
// each element takes at least.
constexpr std::uint64_t kEntryMinBytes = 2 + 4 + 4 + 4 + 4;
constexpr std::uint16_t kClassFull = 4;

constexpr std::int16_t kTexts = 25211;
constexpr std::int16_t kTextCopyFailed = 1;   // ^0 why
constexpr std::int16_t kTextNoElements = 2;
constexpr std::int16_t kTextDamaged = 3;
constexpr std::int16_t kTextTooLarge = 4;
constexpr std::int16_t kTextPasteFailed = 5;  // ^0 why
constexpr std::int16_t kTextScratchBusy = 6;
constexpr std::int16_t kTextNotANumber = 7;

void Alert(std::int16_t item, const char* reason = nullptr) {
  FWDynamicString text;
  text.SetFromStringList(kTexts, item);
  if (reason) text.SubstituteParam(FWDynamicString(reason), 0);
  ShowAlert(kAlertNote, text);
}

const char* ReasonOf(const std::exception& failure) {
  if (const auto* fs = dynamic_cast<const Atlas::FS_Exception*>(&failure)) return fs->Reason();
  if (dynamic_cast<const std::bad_alloc*>(&failure)) return "there is not enough memory";
  return "an unexpected error occurred";
}

// The scratch file goes when a copy or paste is done with it, also after a failure.
struct ScratchUse {
  ~ScratchUse() {
    try {
      DeleteScratchFile();
    } catch (...) {
    }
  }
};

void DeleteUnplaced(const std::vector<Element*>& made) {
  for (auto it = made.rbegin(); it != made.rend(); ++it) Element_Delete(*it);
}

// The scene a payload was copied from: the process and the project's
// identity.  Records name other elements by id, and ids mean the same
// elements only in that scene.
struct SceneSource {
  std::uint32_t process = 0;
  std::uint32_t project = kProjectNoIdentity;
  bool operator==(const SceneSource&) const = default;
};

// Elements whose record alone makes a copy, and model files, which bring
// their groups; an IK handle's chain ends name elements the payload may
// not carry.
bool CarriedByClipboard(const Element* e) {
  return SelectionDuplicate_CopiesKind(e->kind) || e->kind == kKindModelFile;
}

SceneSource CurrentScene() { return {std::uint32_t(::getpid()), Project_State().identity}; }

// Records read while it lives find no element of the scene by id.
class SceneAside {
 public:
  explicit SceneAside(bool aside) : aside_(aside) {
    if (aside_) ElementList_PushScene();
  }
  ~SceneAside() {
    if (aside_) ElementList_PopScene();
  }
  SceneAside(const SceneAside&) = delete;
  SceneAside& operator=(const SceneAside&) = delete;

 private:
  bool aside_;
};

}  // namespace

namespace {

// What a copy of the tops carries: the model files its groups follow
// (first, so that a paste reads them before their groups), then each
// branch, parents before children.  A model file taken as a top brings all
// its groups and is written with no id: a paste makes it anew.
struct PayloadContents {
  std::vector<Element*> modelFiles;
  std::vector<bool> modelFileTaken;  // a top, not only carried for its groups
  std::vector<Element*> elements;
};

PayloadContents ContentsOf(const std::vector<Element*>& tops) {
  PayloadContents c;
  const auto addModelFile = [&](Element* m, bool taken) {
    const auto at = std::find(c.modelFiles.begin(), c.modelFiles.end(), m);
    if (at != c.modelFiles.end()) {
      if (taken) c.modelFileTaken[std::size_t(at - c.modelFiles.begin())] = true;
      return;
    }
    c.modelFiles.push_back(m);
    c.modelFileTaken.push_back(taken);
  };
  // Every branch is whole, so the set is closed below; its roots are the
  // members whose parent is not one, each written with its branch.
  std::vector<Element*> roots;
  std::set<const Element*> members;
  const auto addBranch = [&](Element* top) {
    for (Element* e : SelectionDuplicate_Branch(top)) members.insert(e);
  };
  for (Element* top : tops) {
    if (top->kind == kKindModelFile) {
      addModelFile(top, true);
      for (Element* g : ModelFile_EveryGroup(top)) addBranch(g);
    } else {
      addBranch(top);
    }
  }
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (members.count(e) && !members.count(static_cast<Element*>(Atlas::ObjectNodeParent(e)))) roots.push_back(e);
  for (Element* root : roots)
    for (Element* e : SelectionDuplicate_Branch(root)) {
      c.elements.push_back(e);
      if (Element_IsFull(e) && e->modelFile) addModelFile(e->modelFile, false);
    }
  return c;
}

}  // namespace

void ElementPayload_Write(Atlas::Strm_Stream& s, const std::vector<Element*>& tops) {
  const PayloadContents c = ContentsOf(tops);
  std::vector<Element*> all = c.modelFiles;
  all.insert(all.end(), c.elements.begin(), c.elements.end());
  std::map<const Element*, std::int32_t> placeOf;
  std::uint32_t type = kElementsClipType;
  std::int32_t version = kPayloadVersion, count = std::int32_t(all.size());
  TransferInt32(s, &type, kTransferWrite);
  TransferInt32(s, &version, kTransferWrite);
  TransferInt32(s, &count, kTransferWrite);
  SceneSource source = CurrentScene();
  TransferInt32(s, &source.process, kTransferWrite);
  TransferInt32(s, &source.project, kTransferWrite);
  for (std::size_t i = 0; i < all.size(); ++i) {
    Element* e = all[i];
    const auto place = [&](const Element* of) {
      const auto at = placeOf.find(of);
      return at == placeOf.end() ? std::int32_t(-1) : at->second;
    };
    std::uint16_t kind = std::uint16_t(e->kind);
    std::int32_t parent = place(static_cast<Element*>(Atlas::ObjectNodeParent(e)));
    std::int32_t model = Element_IsFull(e) ? place(e->modelFile) : -1;
    std::int32_t id = i < c.modelFiles.size() && c.modelFileTaken[i] ? 0 : e->id;
    TransferUInt16(s, &kind, kTransferWrite);
    TransferInt32(s, &parent, kTransferWrite);
    TransferInt32(s, &model, kTransferWrite);
    TransferInt32(s, &id, kTransferWrite);
    TransferSizedRecord(s, true, kTransferWrite, [&] { TransferElementRecord(s, e, kTransferWrite); });
    if (kind == kKindGroup) TransferGroupMesh(s, e, nullptr, true, kTransferWrite);
    placeOf[e] = std::int32_t(i);
  }
}

std::vector<Element*> ElementPayload_Read(Atlas::Strm_Stream& s) {
  std::uint32_t type = 0;
  std::int32_t version = 0, count = 0;
  TransferInt32(s, &type, kTransferRead);
  TransferInt32(s, &version, kTransferRead);
  if (type != kElementsClipType || version != kPayloadVersion) throw Atlas::Strm_FormatErrorX();
  TransferInt32(s, &count, kTransferRead);
  SceneSource source;
  TransferInt32(s, &source.process, kTransferRead);
  TransferInt32(s, &source.project, kTransferRead);
  if (count <= 0 || std::uint64_t(count) * kEntryMinBytes > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
  // From another scene (another project, another program), a reference
  // by id would find an unrelated element of this one: it finds none.
  const SceneSource here = CurrentScene();
  const bool foreign = !(source == here) || here.project == kProjectNoIdentity;
  SceneAside aside(foreign);
  // Per entry its element: one made, or a model file of the scene that the
  // copied groups still follow, which they join as Duplicate's copies do.
  std::vector<Element*> entries;
  std::vector<Element*> made;
  std::vector<std::int32_t> parents;
  // Meshes made for the groups, listed once everything was read: until
  // then the scene's list of meshes is as it was.
  std::vector<GroupDisplayMesh*> meshes;
  try {
    for (std::int32_t i = 0; i < count; ++i) {
      std::uint16_t kind = 0;
      std::int32_t parent = 0, model = 0, id = 0;
      TransferUInt16(s, &kind, kTransferRead);
      TransferInt32(s, &parent, kTransferRead);
      TransferInt32(s, &model, kTransferRead);
      TransferInt32(s, &id, kTransferRead);
      const auto entryOfKind = [&](std::int32_t place, std::uint16_t classOrKind, bool byKind) {
        if (place < 0 || place >= i) return false;
        const Element* e = entries[std::size_t(place)];
        return byKind ? e->kind == classOrKind : Atlas::ObjectNodeClass(e) == classOrKind;
      };
      // A parent comes before its children and is a full element; so does
      // the model file a full element follows.
      if (parent < -1 || (parent >= 0 && !entryOfKind(parent, kClassFull, false))) throw Atlas::Strm_FormatErrorX();
      if (!SelectionDuplicate_CopiesKind(kind) && kind != kKindModelFile) throw Atlas::Strm_FormatErrorX();
      if (model < -1 || (model >= 0 && !entryOfKind(model, kKindModelFile, true))) throw Atlas::Strm_FormatErrorX();
      if (kind == kKindModelFile && !foreign && id != 0) {
        Element* kept = Element_FindById(id);
        if (kept && kept->kind == kKindModelFile) {
          TransferSizedRecord(s, false, kTransferRead, [] {});
          entries.push_back(kept);
          parents.push_back(-1);
          continue;
        }
      }
      Element* e = Element_Create(kind);
      if (!e) throw Atlas::Strm_FormatErrorX();
      made.push_back(e);
      entries.push_back(e);
      parents.push_back(parent);
      TransferSizedRecord(s, true, kTransferRead, [&] { TransferElementRecord(s, e, kTransferRead); });
      RefuseNonFiniteChannelKeys(Element_GetChannels(e));
      if (model >= 0 && !Element_IsFull(e)) throw Atlas::Strm_FormatErrorX();
      Element* modelFile = model >= 0 ? entries[std::size_t(model)] : nullptr;
      if (Element_IsFull(e)) Element_AssignLinkValues(e, &modelFile, nullptr, nullptr, nullptr);
      // A mesh found by id is the copied group's own only in its scene.
      if (kind == kKindGroup)
        if (GroupDisplayMesh* mesh = TransferGroupMesh(s, e, modelFile, !foreign, kTransferRead))
          meshes.push_back(mesh);
    }
    // Bytes after the last element are not ours.
    if (!Atlas::Strm_AtEnd(s)) throw Atlas::Strm_FormatErrorX();
  } catch (...) {
    DeleteUnplaced(made);
    for (GroupDisplayMesh* mesh : meshes) DisplayMeshes::Require("display meshes").MeshDelete(mesh);
    throw;
  }
  for (GroupDisplayMesh* mesh : meshes) DisplayMeshes::Require("display meshes").MeshListAdd(nullptr, mesh);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (parents[i] >= 0) Atlas::ObjectNodeSetParent(entries[i], entries[std::size_t(parents[i])]);
  return made;
}

bool ElementClipboard_CanCopy() { return Project_State().open && !SelectionDuplicate_Tops(CarriedByClipboard).empty(); }

bool ElementClipboard_Copy() {
  const std::vector<Element*> tops = SelectionDuplicate_Tops(CarriedByClipboard);
  if (!Project_State().open || tops.empty()) return false;
  std::optional<std::vector<std::uint8_t>> bytes;
  try {
    Atlas::FS_Locator scratch;
    if (!EnsureScratchFile(&scratch)) {
      Alert(kTextCopyFailed, "the scratch file could not be made");
      return false;
    }
    ScratchUse use;
    {
      Atlas::Strm_FileStream stream(scratch, Atlas::kStrmWrite);
      ElementPayload_Write(stream, tops);
      stream.Flush();
    }
    bytes = ReadScratchFile();
  } catch (const std::exception& failure) {
    Alert(kTextCopyFailed, ReasonOf(failure));
    return false;
  }
  if (!bytes || bytes->empty()) {
    Alert(kTextCopyFailed, "the scratch file could not be read");
    return false;
  }
  if (bytes->size() > kElementsClipMaxBytes) {
    Alert(kTextTooLarge);
    return false;
  }
  // The elements alone: an older text item would otherwise be what the
  // system clipboard offers for them.
  ClearClipboard();
  PutClipboardData(kElementsClipType, bytes->data(), std::uint32_t(bytes->size()));
  std::vector<FWClipboardOffer> offers;
  offers.push_back({kElementsClipTarget, std::move(*bytes)});
  FWGetSystemClipboard().Publish(std::move(offers));
  return true;
}

bool ElementClipboard_Cut() {
  const std::vector<Element*> tops = SelectionDuplicate_Tops(CarriedByClipboard);
  const PayloadContents carried = ContentsOf(tops);
  if (!ElementClipboard_Copy()) return false;
  SelectionDelete_Delete(SelectionDelete_CollectOf(tops, carried.modelFiles));
  return true;
}

bool ElementClipboard_CanPaste() { return Project_State().open && ClipboardHasType(kElementsClipType); }

std::vector<Element*> ElementClipboard_Paste() {
  if (!Project_State().open) return {};
  // What the clipboard holds now, which may be another program's.
  std::optional<std::vector<std::uint8_t>> offered =
      FWGetSystemClipboard().Fetch(kElementsClipTarget, kElementsClipMaxBytes);
  if (!offered || offered->empty()) {
    Alert(kTextNoElements);
    return {};
  }
  std::vector<Element*> made;
  try {
    Atlas::FS_Locator scratch;
    if (!WriteScratchFile(*offered, &scratch)) {
      Alert(kTextScratchBusy);
      return {};
    }
    ScratchUse use;
    Atlas::Strm_FileStream stream(scratch, Atlas::kStrmRead);
    made = ElementPayload_Read(stream);
  } catch (const Atlas::FS_EndOfDataX&) {
    Alert(kTextDamaged);
    return {};
  } catch (const Atlas::Strm_FormatErrorX&) {
    Alert(kTextDamaged);
    return {};
  } catch (const KeyIOException&) {
    Alert(kTextNotANumber);
    return {};
  } catch (const std::exception& failure) {
    Alert(kTextPasteFailed, ReasonOf(failure));
    return {};
  }
  // Everything read: only now does the scene change.
  UndoServices* undo = Undo::Get();
  const bool ownStep = undo && !undo->Undo_IsRecording();
  std::vector<Element*> placed;
  try {
    if (ownStep) undo->Undo_BeginStep();
    Selection_DeselectAll();
    for (Element* e : made) {
      Element_AddToScene(e);
      placed.push_back(e);
    }
    Element_RenumberHierarchy();
    // Made from records, their channels hold no value at the current time
    // and their matrices are unbuilt: the scene is brought to the time with
    // every element counted as changed, so that the pasted ones are placed
    // under their parents and their constraints solved.
    SceneEvaluation::Require("scene evaluation").Scene_EvaluateAt(gProjectTime.currentTime, 0, false);
    LayoutServices* layout = Layout::Get();
    for (Element* e : made) {
      if (undo) undo->Undo_RecordCreation(e);
      if (layout) layout->Layout_AddElement(e);
      Selection_Add(e);
    }
    if (ownStep) undo->Undo_EndStep();
  } catch (const std::exception& failure) {
    if (ownStep) {
      undo->Undo_EndStep();
      undo->Undo_MarkUnavailable();
    }
    SceneCopies_Discard(placed);
    DeleteUnplaced(std::vector<Element*>(made.begin() + std::ptrdiff_t(placed.size()), made.end()));
    Element_RenumberHierarchy();
    Alert(kTextPasteFailed, ReasonOf(failure));
    return {};
  }
  SceneCopies_Announce();
  return made;
}
