#include "animator/scene/undo_ring.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "animator/scene/change_queue.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

constexpr std::uint32_t kMaskAll = 0x7fffffff;
constexpr std::uint32_t kSlotFileKind = Atlas::MakeFourCC("TRSH");
constexpr std::uint32_t kTrailerSize = 8;

struct UndoSlot {
  Atlas::FS_Locator location;
  std::unique_ptr<Atlas::Strm_FileStream> stream;
};

struct UndoRing {
  std::vector<UndoSlot> slots;
  std::int32_t index = 0;
  std::int32_t depth = 0;
  bool recording = false;
  bool replaying = false;
  // The open step took the slot of the oldest step (a full ring), and
  // whether any record was begun in it since.
  bool tookOldest = false;
  bool wroteRecords = false;
  bool available = false;
  std::int32_t lastStepLength = 0;
  std::uint32_t backLink = 0;
  std::uint32_t savedBackLink = 0;
  std::uint32_t savedPosition = 4;

  std::int32_t Size() const { return std::int32_t(slots.size()); }
  Atlas::Strm_FileStream& Current() { return *slots[std::size_t(index)].stream; }
};

std::unique_ptr<UndoRing>& Ring() {
  static std::unique_ptr<UndoRing> ring;
  return ring;
}

UndoStepReplayer& Replayer() {
  static UndoStepReplayer replayer;
  return replayer;
}

std::function<void()>& UndoneHook() {
  static std::function<void()> hook;
  return hook;
}

std::string SlotName(std::int32_t i) {
  FWDynamicString text;
  GetIndStringToFWString(text, kUndoSlotNameList, kUndoSlotNameItem);
  std::string name(text.Data(), text.Length());
  if (name.empty()) name = "Undo Step ^0";
  std::string number = std::to_string(i);
  auto at = name.find("^0");
  if (at == std::string::npos) {
    name += number;
  } else {
    name.replace(at, 2, number);
  }
  return name;
}

void WriteLengthWord(Atlas::Strm_Stream& stream, std::int32_t length) {
  Atlas::Strm_PositionGuard guard(stream, 0);
  Atlas::Strm_Write32Native(stream, std::uint32_t(length));
}

void OpenNextSlot(UndoRing& ring) {
  ring.tookOldest = ring.depth == ring.Size();
  ring.wroteRecords = false;
  ring.depth = ring.depth < ring.Size() ? ring.depth + 1 : ring.Size();
  ring.index = (ring.index + 1) % ring.Size();
  ring.Current().SetPosition(4);
  ring.lastStepLength = 0;
  ring.backLink = 0;
  ring.recording = true;
}

[[noreturn]] void RaiseBrokenStep() { throw Atlas::Strm_FormatErrorX(); }

// A step whose records did not all reach the disk.  It is not kept, and no
// older step either: the edit it should have covered stands in the scene
// unrecorded, so their element and key references may no longer fit.  The
// slot gets a fresh stream, since the failed one refuses every later write,
// and an empty length word when the disk takes it.
void DropFailedStep(UndoRing& ring) {
  ring.recording = false;
  ring.lastStepLength = 0;
  ring.backLink = 0;
  ring.depth = 0;
  ring.available = false;
  UndoSlot& slot = ring.slots[std::size_t(ring.index)];
  try {
    auto fresh = std::make_unique<Atlas::Strm_FileStream>(slot.location, Atlas::kStrmReadWrite);
    slot.stream = std::move(fresh);
    WriteLengthWord(*slot.stream, 0);
    slot.stream->Flush();
  } catch (...) {
    // Still failing: the slot is beyond the depth, and the next step in it
    // writes its own length word or is dropped here again.
  }
}

}  // namespace

void Undo_CreateRing(std::int32_t levels) {
  Undo_DestroyRing();
  if (levels < 1) levels = 1;
  auto ring = std::make_unique<UndoRing>();
  Atlas::FS_Locator folder;
  Atlas::FS_ResolveFolder(Atlas::kFolderTemp, folder);
  for (std::int32_t i = 0; i < levels; ++i) {
    UndoSlot slot;
    slot.location = folder;
    slot.location.Append(SlotName(i).c_str());
    slot.location.SetKind(kSlotFileKind);
    slot.stream = std::make_unique<Atlas::Strm_FileStream>(slot.location, Atlas::kStrmReadWrite);
    WriteLengthWord(*slot.stream, 0);
    slot.stream->Flush();
    ring->slots.push_back(std::move(slot));
  }
  Ring() = std::move(ring);
  Element_PostChange(kChangeProject, nullptr, kMaskAll);
}

void Undo_DestroyRing() {
  auto ring = std::move(Ring());
  if (!ring) return;
  // Every slot is deleted before a failure is raised; a file already
  // removed from outside is no failure, it is gone as wanted.
  std::exception_ptr failure;
  for (UndoSlot& slot : ring->slots) {
    slot.stream.reset();
    try {
      Atlas::FS_DeleteFile(slot.location);
    } catch (const Atlas::FS_FileNotFoundX&) {
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

bool Undo_RingExists() { return Ring() != nullptr; }

Atlas::FS_Locator Undo_SlotLocation(std::int32_t slot) {
  UndoRing* ring = Ring().get();
  if (!ring || slot < 0 || slot >= ring->Size()) return {};
  return ring->slots[std::size_t(slot)].location;
}

void Undo_ResetRing() {
  UndoRing* ring = Ring().get();
  if (!ring) return;
  ring->index = 0;
  ring->depth = 0;
  // Nor offered to the Edit menu's Undo.
  ring->available = false;
  // Nothing of the old project may be continued or chained onto.
  ring->lastStepLength = 0;
  ring->backLink = 0;
  ring->recording = false;
}

void Undo_MarkUnavailable() {
  if (Ring()) Ring()->available = false;
}

bool Undo_IsAvailable() { return Ring() && Ring()->available; }
bool Undo_IsRecording() { return Ring() && Ring()->recording; }
std::int32_t Undo_Depth() { return Ring() ? Ring()->depth : 0; }
std::int32_t Undo_RingIndex() { return Ring() ? Ring()->index : 0; }
std::int32_t Undo_RingSize() { return Ring() ? Ring()->Size() : 0; }

void Undo_BeginStep() {
  UndoRing* ring = Ring().get();
  // A second begin would rewind over the open step's records; a step begun
  // by the replay would be counted over the one being undone.
  if (!ring || ring->recording || ring->replaying) return;
  OpenNextSlot(*ring);
}

namespace {

// The slot of a closed step that holds no record goes back to the ring.
void DropEmptyStep(UndoRing& ring) {
  ring.lastStepLength = 0;
  Undo_StepBack();
  // Nothing overwrote the oldest step: it can still be undone.
  if (ring.tookOldest && !ring.wroteRecords) ring.depth = ring.Size();
}

}  // namespace

void Undo_EndStep() {
  UndoRing* ring = Ring().get();
  if (!ring || !ring->recording) return;
  Atlas::Strm_FileStream& stream = ring->Current();
  std::int32_t n = std::int32_t(stream.GetPosition()) - 4;
  if (n > 0) {
    try {
      WriteLengthWord(stream, n);
      // A write that failed is raised now, with the step, not at some later one.
      stream.Flush();
    } catch (...) {
      DropFailedStep(*ring);
      // The edit itself was made: it still counts as one.
      Element_PostChange(kChangeUndoStepClosed, nullptr, kMaskAll);
      throw;
    }
  }
  ring->recording = false;
  ring->available = true;
  if (n > 0)
    ring->lastStepLength = n;
  else
    DropEmptyStep(*ring);
  Element_PostChange(kChangeUndoStepClosed, nullptr, kMaskAll);
}

void Undo_EndStepUnchanged() {
  UndoRing* ring = Ring().get();
  if (!ring || !ring->recording) return;
  if (std::int32_t(ring->Current().GetPosition()) - 4 > 0) {
    Undo_EndStep();
    return;
  }
  ring->recording = false;
  ring->available = true;
  DropEmptyStep(*ring);
}

void Undo_ContinueStep() {
  UndoRing* ring = Ring().get();
  if (!ring || ring->recording || ring->replaying) return;
  if (ring->lastStepLength <= 0) {
    // Nothing to continue: the records make a step of their own.
    OpenNextSlot(*ring);
    return;
  }
  ring->Current().SetPosition(std::uint32_t(ring->lastStepLength) + 4);
  ring->recording = true;
}

void Undo_SavePosition() {
  UndoRing* ring = Ring().get();
  if (!ring) return;
  ring->savedBackLink = ring->backLink;
  ring->savedPosition = ring->Current().GetPosition();
}

void Undo_RestorePosition() {
  UndoRing* ring = Ring().get();
  if (!ring) return;
  ring->backLink = ring->savedBackLink;
  ring->Current().SetPosition(ring->savedPosition);
}

void Undo_StepBack() {
  UndoRing* ring = Ring().get();
  if (!ring) return;
  ring->index = ring->index > 0 ? ring->index - 1 : ring->Size() - 1;
  ring->depth = ring->depth > 0 ? ring->depth - 1 : 0;
  if (ring->depth == 0) ring->available = false;
}

void Undo_PerformStep() {
  UndoRing* ring = Ring().get();
  // An undo asked for by the replay itself would replay this step again and
  // step back twice.
  if (!ring || ring->replaying) return;
  if (ring->recording) {
    // A dialog cancelling its preview: the length word is only current once
    // the step is closed.  A step that recorded nothing is dropped there and
    // leaves nothing to undo.
    Undo_EndStep();
    if (ring->lastStepLength == 0) return;
  }
  if (ring->depth == 0) return;
  Atlas::Strm_FileStream& stream = ring->Current();
  stream.SetPosition(0);
  auto length = std::int32_t(Atlas::Strm_Read32Native(stream));
  // The step is gone whether its replay succeeds or not.
  ring->lastStepLength = 0;
  ring->backLink = 0;
  auto clear = [&stream] {
    WriteLengthWord(stream, 0);
    stream.Flush();
    if (auto& hook = UndoneHook()) hook();
    Undo_StepBack();
    Element_PostChange(kChangeProject, nullptr, kMaskAll);
  };
  try {
    struct Replaying {
      explicit Replaying(UndoRing& r) : ring(r) { ring.replaying = true; }
      ~Replaying() { ring.replaying = false; }
      UndoRing& ring;
    } replaying(*ring);
    if (length > 0 && Replayer()) Replayer()(stream, length);
  } catch (...) {
    clear();
    throw;
  }
  clear();
}

Atlas::Strm_Stream* Undo_RecordStream() {
  UndoRing* ring = Ring().get();
  return ring && ring->recording ? &ring->Current() : nullptr;
}

UndoRecordWriter::UndoRecordWriter(std::uint16_t kind) {
  Atlas::Strm_Stream* stream = Undo_RecordStream();
  if (!stream) return;
  start_ = stream->GetPosition();
  UndoRing& ring = *Ring();
  ring.wroteRecords = true;
  try {
    Atlas::Strm_Write16Native(*stream, kind);
  } catch (...) {
    stream->SetPosition(start_);
    if (ring.Current().Failed()) DropFailedStep(ring);
    throw;
  }
  stream_ = stream;
}

UndoRecordWriter::~UndoRecordWriter() {
  if (!stream_) return;
  stream_->SetPosition(start_);
  // A write the disk refused: the step lacks bytes it was given.
  UndoRing* ring = Ring().get();
  if (ring && ring->recording && ring->Current().Failed()) DropFailedStep(*ring);
}

void UndoRecordWriter::Finish() {
  if (!stream_) return;
  UndoRing& ring = *Ring();
  Atlas::Strm_Write32Native(*stream_, start_);
  Atlas::Strm_Write32Native(*stream_, ring.backLink);
  ring.backLink = start_;
  stream_ = nullptr;
}

void Undo_SetStepReplayer(UndoStepReplayer replayer) { Replayer() = std::move(replayer); }
void Undo_SetUndoneHook(std::function<void()> stepUndone) { UndoneHook() = std::move(stepUndone); }

void Undo_WalkStep(Atlas::Strm_Stream& stream, std::int32_t length,
                   const std::function<void(std::uint16_t kind)>& readBody) {
  if (length < std::int32_t(kTrailerSize + 2)) RaiseBrokenStep();
  std::uint32_t trailer = 4 + std::uint32_t(length) - kTrailerSize;
  std::uint32_t expectedStart = 0;
  bool first = true;
  for (;;) {
    stream.SetPosition(trailer);
    std::uint32_t start = Atlas::Strm_Read32Native(stream);
    std::uint32_t back = Atlas::Strm_Read32Native(stream);
    if (start < 4 || start + 2 > trailer || (!first && start != expectedStart)) RaiseBrokenStep();
    if (back != 0 && (back < 4 || back + 2 + kTrailerSize > start)) RaiseBrokenStep();
    stream.SetPosition(start);
    std::uint16_t kind = Atlas::Strm_Read16Native(stream);
    readBody(kind);
    if (stream.GetPosition() != trailer) RaiseBrokenStep();
    if (back == 0) return;
    first = false;
    expectedStart = back;
    trailer = start - kTrailerSize;
  }
}
