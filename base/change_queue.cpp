/*
 * Threads a first-in, first-out list through the slots of a vector, with 1-based indices as links
 * and 0 as the end. Posting links a slot at the tail, popping clears the head's slot for reuse, so
 * slot order need not be age order. After posts to slots 1, 2 and 3, one pop and another post, the
 * list runs 2, 3, 1.
 */
#include "base/change_queue.h"

#include <algorithm>
#include <new>

#include "base/container_exceptions.h"

namespace Atlas {

namespace {

constexpr std::int32_t kGrowth = 128;

ChangeQueue::Entry& At(ChangeQueue& queue, std::int32_t index) { return queue.entries[std::size_t(index - 1)]; }

void Grow(ChangeQueue& queue) {
  try {
    // Resizing comes first, so a failed allocation leaves capacity unchanged. Links are indices
    // and therefore survive the move to new storage.
    queue.entries.resize(queue.entries.size() + kGrowth);
  } catch (const std::bad_alloc&) {
    throw QueueException(1);
  }
  queue.capacity += kGrowth;
}

}  // namespace

void ChangeQueue_Init(ChangeQueue& queue) { queue = ChangeQueue{}; }

void ChangeQueue_Post(ChangeQueue& queue, std::int32_t code, void* object, std::uint32_t mask) {
  std::int32_t slot;
  if (queue.capacity == 0 || queue.count == 0) {
    if (queue.capacity == 0) Grow(queue);
    slot = 1;
    queue.head = 0;
  } else {
    // Cleared slots hold code 0 and a null object, so the pending test keeps them from matching a
    // post of those values.
    const auto same = std::find_if(queue.entries.begin(), queue.entries.end(), [&](const ChangeQueue::Entry& e) {
      return e.pending && e.code == code && e.object == object;
    });
    if (same != queue.entries.end()) return;
    // A full queue has no free slot, so the new entry takes the first added one: 129 after 128.
    if (queue.count == queue.capacity) {
      Grow(queue);
      slot = queue.count + 1;
    } else {
      const auto free = std::find_if(queue.entries.begin(), queue.entries.end(),
                                     [](const ChangeQueue::Entry& e) { return !e.pending; });
      slot = std::int32_t(free - queue.entries.begin()) + 1;
    }
  }
  At(queue, slot) = ChangeQueue::Entry{code, object, mask, 0, true};
  // Head is 0 here only when the queue was empty; otherwise the old tail must be linked before
  // tail moves on.
  if (queue.head == 0)
    queue.head = slot;
  else
    At(queue, queue.tail).next = slot;
  queue.tail = slot;
  ++queue.count;
}

void ChangeQueue_Front(const ChangeQueue& queue, std::int32_t& code, void*& object, std::uint32_t& mask) {
  if (queue.count == 0) {
    code = 0;
    object = nullptr;
    mask = 0;
    return;
  }
  const ChangeQueue::Entry& e = queue.entries[std::size_t(queue.head - 1)];
  code = e.code;
  object = e.object;
  mask = e.mask;
}

void ChangeQueue_PopFront(ChangeQueue& queue) {
  if (queue.count == 0) return;
  ChangeQueue::Entry& e = At(queue, queue.head);
  // The link has to be read before the slot is cleared.
  queue.head = e.next;
  e = ChangeQueue::Entry{};
  if (--queue.count == 0) queue.head = queue.tail = 0;
}

bool ChangeQueue_IsEmpty(const ChangeQueue& queue) { return queue.count == 0; }

void ChangeQueue_SetSuspended(ChangeQueue& queue, bool suspended) { queue.suspended = suspended; }

bool ChangeQueue_IsSuspended(const ChangeQueue& queue) { return queue.suspended; }

void ChangeQueue_Reset(ChangeQueue& queue) { queue = ChangeQueue{}; }

}  // namespace Atlas
