#pragma once
// The queue of change messages that the scene posts after every edit and the
// idle processing works off, oldest first.  A message for the same code and
// object is never pending twice.  The suspended flag is the scene's; the
// queue itself does not look at it.
#include <cstdint>
#include <vector>

namespace Atlas {

struct ChangeQueue {
  struct Entry {
    std::int32_t code = 0;
    void* object = nullptr;
    std::uint32_t mask = 0;
    std::int32_t next = 0;  // 1-based index of the next pending entry; 0 for none
    bool pending = false;
  };

  std::int32_t tail = 0;  // newest pending entry, 1-based
  std::int32_t head = 0;  // oldest pending entry
  std::int32_t count = 0;
  std::int32_t capacity = 0;
  std::vector<Entry> entries;  // entry i at entries[i - 1]
  bool suspended = false;
};

void ChangeQueue_Init(ChangeQueue& queue);
// Appends (code, object, mask) unless a message with the same code and object
// is pending (that one keeps its mask).  Throws QueueException 1 when the
// queue cannot grow.
void ChangeQueue_Post(ChangeQueue& queue, std::int32_t code, void* object, std::uint32_t mask);
// The oldest message; zeros and null when nothing is pending.
void ChangeQueue_Front(const ChangeQueue& queue, std::int32_t& code, void*& object, std::uint32_t& mask);
// Removes the oldest message; nothing when the queue is empty.
void ChangeQueue_PopFront(ChangeQueue& queue);
bool ChangeQueue_IsEmpty(const ChangeQueue& queue);
void ChangeQueue_SetSuspended(ChangeQueue& queue, bool suspended);
bool ChangeQueue_IsSuspended(const ChangeQueue& queue);
// Frees the entries and clears every field.
void ChangeQueue_Reset(ChangeQueue& queue);

}  // namespace Atlas
