#pragma once
// The undo store: a ring of slot files, one undo step per file, so a step
// that saves a deleted group with its mesh costs disk, not memory.  There is
// no redo; an undone step is discarded.
//
// Slot file: a 32-bit step length L (0: no step), then L bytes of records,
// oldest first, each framed as
//   16-bit kind, body, 32-bit record start, 32-bit back link
// (the back link is the previous record's start; 0 for the first record).
// Everything is in native byte order: the files never leave the process.
// Bytes past 4 + L are stale and never read.
#include <cstdint>
#include <functional>

#include "base/files/fs_locator.h"

namespace Atlas {
class Strm_Stream;
}

// String list 30000 item holding the slot file name template ("^0": slot).
constexpr int kUndoSlotNameList = 30000;
constexpr int kUndoSlotNameItem = 22;

// Start-up: creates (or reuses) `levels` slot files in the per-user Temp
// folder and posts change 42.  A file that cannot be made raises the file
// layer's exception.
void Undo_CreateRing(std::int32_t levels);
// Exit: closes and deletes the slot files.
void Undo_DestroyRing();
bool Undo_RingExists();
// The file of a slot (empty for no such slot).
Atlas::FS_Locator Undo_SlotLocation(std::int32_t slot);
// A new project: nothing recorded for the old one can be undone or continued.
void Undo_ResetRing();
void Undo_MarkUnavailable();
bool Undo_IsAvailable();
bool Undo_IsRecording();
std::int32_t Undo_Depth();
std::int32_t Undo_RingIndex();
std::int32_t Undo_RingSize();

// Opens a step in the next slot; does nothing while one is open.
void Undo_BeginStep();
// Closes the open step (nothing without one); a step with no record is
// dropped.  Posts change 39.
void Undo_EndStep();
// Closes the open step of a command that changed nothing when it holds no
// record: dropped without change 39, which counts an edit of the project.
// A step with records closes as Undo_EndStep does.
void Undo_EndStepUnchanged();
// Re-opens the step closed last, so that new records undo with it.
void Undo_ContinueStep();
// Bracket a bulk operation whose own records are not wanted.
void Undo_SavePosition();
void Undo_RestorePosition();
// Moves the ring back by one slot.
void Undo_StepBack();
// Undoes the newest step (closing it first when still open), clears its
// slot, steps back and posts change 42.
void Undo_PerformStep();

// The stream records are written to while a step is open; null otherwise.
Atlas::Strm_Stream* Undo_RecordStream();

// One record: construct, write the body to Stream() when Active(), then
// Finish().  A record left unfinished (a failed write) is dropped.
class UndoRecordWriter {
 public:
  explicit UndoRecordWriter(std::uint16_t kind);
  ~UndoRecordWriter();
  UndoRecordWriter(const UndoRecordWriter&) = delete;
  UndoRecordWriter& operator=(const UndoRecordWriter&) = delete;

  bool Active() const { return stream_ != nullptr; }
  Atlas::Strm_Stream& Stream() { return *stream_; }
  void Finish();

 private:
  Atlas::Strm_Stream* stream_ = nullptr;
  std::uint32_t start_ = 0;
};

// Replays one step: given the slot stream and the step length, reads the
// records newest first.  The scene's replay is installed at start-up; the
// program's count of unsaved edits is lowered through the second hook.
using UndoStepReplayer = std::function<void(Atlas::Strm_Stream& stream, std::int32_t length)>;
void Undo_SetStepReplayer(UndoStepReplayer replayer);
void Undo_SetUndoneHook(std::function<void()> stepUndone);

// Walks a step's records newest first: for each, positions the stream on the
// body and calls readBody(kind), which must consume exactly the body.  A body
// read short or long, or a broken chain, raises Strm_FormatErrorX.
void Undo_WalkStep(Atlas::Strm_Stream& stream, std::int32_t length,
                   const std::function<void(std::uint16_t kind)>& readBody);
