#include "animator/shell/element_clipboard.h"

#include <map>
#include <new>
#include <optional>

#include <unistd.h>

#include "animator/files/element_transfers.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/files/project_state.h"
#include "animator/files/scratch_file.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/app_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/shell/selection_duplicate.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_stream.h"
#include "base/object_list.h"
#include "framework/clipboard.h"
#include "framework/program_clipboard.h"
#include "framework/system_clipboard.h"

namespace {

constexpr std::int32_t kPayloadVersion = 1;
// Kind, parent place and an empty sized block: what each element takes at least.
constexpr std::uint64_t kEntryMinBytes = 2 + 4 + 4;
constexpr std::uint16_t kClassFull = 4;

constexpr std::int16_t kTexts = 25211;
constexpr std::int16_t kTextCopyFailed = 1;   // ^0 why
constexpr std::int16_t kTextNoElements = 2;
constexpr std::int16_t kTextDamaged = 3;
constexpr std::int16_t kTextTooLarge = 4;
constexpr std::int16_t kTextPasteFailed = 5;  // ^0 why
constexpr std::int16_t kTextScratchBusy = 6;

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

// Elements whose record alone makes a copy; an IK handle's chain ends name
// elements the payload may not carry.
bool CarriedByClipboard(const Element* e) { return SelectionDuplicate_CopiesKind(e->kind); }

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

void ElementPayload_Write(Atlas::Strm_Stream& s, const std::vector<Element*>& tops) {
  std::vector<Element*> all;
  std::vector<std::int32_t> parents;
  for (Element* top : tops) {
    std::map<const Atlas::ObjectNode*, std::int32_t> placeOf;
    for (Element* e : SelectionDuplicate_Branch(top)) {
      const auto parent = e == top ? placeOf.end() : placeOf.find(Atlas::ObjectNodeParent(e));
      parents.push_back(parent == placeOf.end() ? -1 : parent->second);
      placeOf[e] = std::int32_t(all.size());
      all.push_back(e);
    }
  }
  std::uint32_t type = kElementsClipType;
  std::int32_t version = kPayloadVersion, count = std::int32_t(all.size());
  TransferInt32(s, &type, kTransferWrite);
  TransferInt32(s, &version, kTransferWrite);
  TransferInt32(s, &count, kTransferWrite);
  SceneSource source = CurrentScene();
  TransferInt32(s, &source.process, kTransferWrite);
  TransferInt32(s, &source.project, kTransferWrite);
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::uint16_t kind = std::uint16_t(all[i]->kind);
    TransferUInt16(s, &kind, kTransferWrite);
    TransferInt32(s, &parents[i], kTransferWrite);
    Element* e = all[i];
    TransferSizedRecord(s, true, kTransferWrite, [&] { TransferElementRecord(s, e, kTransferWrite); });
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
  SceneAside aside(!(source == here) || here.project == kProjectNoIdentity);
  std::vector<Element*> made;
  std::vector<std::int32_t> parents;
  try {
    for (std::int32_t i = 0; i < count; ++i) {
      std::uint16_t kind = 0;
      std::int32_t parent = 0;
      TransferUInt16(s, &kind, kTransferRead);
      TransferInt32(s, &parent, kTransferRead);
      // A parent comes before its children and is a full element.
      if (parent < -1 || parent >= i || (parent >= 0 && Atlas::ObjectNodeClass(made[std::size_t(parent)]) != kClassFull))
        throw Atlas::Strm_FormatErrorX();
      if (!SelectionDuplicate_CopiesKind(kind)) throw Atlas::Strm_FormatErrorX();
      Element* e = Element_Create(kind);
      if (!e) throw Atlas::Strm_FormatErrorX();
      made.push_back(e);
      parents.push_back(parent);
      TransferSizedRecord(s, true, kTransferRead, [&] { TransferElementRecord(s, e, kTransferRead); });
    }
    // Bytes after the last element are not ours.
    if (!Atlas::Strm_AtEnd(s)) throw Atlas::Strm_FormatErrorX();
  } catch (...) {
    DeleteUnplaced(made);
    throw;
  }
  for (std::size_t i = 0; i < made.size(); ++i)
    if (parents[i] >= 0) Atlas::ObjectNodeSetParent(made[i], made[std::size_t(parents[i])]);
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
