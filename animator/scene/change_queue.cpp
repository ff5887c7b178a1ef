/*
 * Keeps one program-wide change queue together with a list of suppressed codes and a stack of
 * saved suspension flags. A post is checked against the suppressed codes, then handed to the
 * queue; the idle side takes messages off one at a time. Suspension holds back only the taking, so
 * posts made meanwhile are still handed over. Nothing here locks, so calls from different threads
 * must not overlap.
 */
#include "animator/scene/change_queue.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct ChangeState {
  std::unique_ptr<Atlas::ChangeQueue> queue;  // made by the first post
  std::vector<int32_t> suppressed;            // a code may appear several times
  std::vector<bool> suspensions;              // saved suspended flags
};

ChangeState& State() {
  static ChangeState state;
  return state;
}

}  // namespace

// Codes without a case, such as 1 or an unknown number, get the default mask. A mask of 0 does not
// stop a post, because posting never tests it.
uint32_t ChangeCode_DefaultMask(int32_t code) {
  switch (code) {
    case 5: case 39: case 41: case 42: case 46: case 47:
      return 0x7fffffff;
    case 7: case 8: case 9: case 28: case 50:
      return 0x7ffff000;
    case 11: case 12: case 13: case 15: case 16: case 17: case 18: case 44:
      return 0x7ffff0ff;
    case 19: case 20: case 21: case 24: case 25: case 26: case 27: case 34:
      return 0x4fffff0;
    case 29: case 30: case 31: case 32: case 33:
      return 0x4ffffff;
    case 35: case 36: case 37: case 48:
      return 0xfffff;
    case 43: case 52: case 53:
      return 0x5fffffff;
    case 45:
      return 0x3fffffff;
    case 22: case 38: case 49:
      return 0;
    default:
      return 0x7fffff00;
  }
}

Atlas::ChangeQueue* ChangeQueue_Get() {
  ChangeState& state = State();
  if (!state.queue) {
    state.queue = std::make_unique<Atlas::ChangeQueue>();
    Atlas::ChangeQueue_Init(*state.queue);
  }
  return state.queue.get();
}

bool Element_IsChangeSuppressed(int32_t code) {
  const auto& suppressed = State().suppressed;
  return std::find(suppressed.begin(), suppressed.end(), code) != suppressed.end();
}

void ChangeSuppress_Add(int32_t code) { State().suppressed.push_back(code); }

// Suppression nests by counting copies: after two adds of code 36, one remove leaves a copy and 36
// stays suppressed. Removing an absent code does nothing.
void ChangeSuppress_Remove(int32_t code) {
  auto& suppressed = State().suppressed;
  auto found = std::find(suppressed.begin(), suppressed.end(), code);
  if (found != suppressed.end()) suppressed.erase(found);
}

void Element_PostChange(int32_t code, ChangeObject object, uint32_t mask) {
  // A suppressed message is dropped, not kept for later.
  if (Element_IsChangeSuppressed(code)) return;
  Atlas::ChangeQueue_Post(*ChangeQueue_Get(), code, const_cast<void*>(object), mask);
}

void Element_PostChange(int32_t code, ChangeObject object) {
  Element_PostChange(code, object, ChangeCode_DefaultMask(code));
}

void Element_PostChange36(ChangeObject object) { Element_PostChange(kChangeCurrentTime, object, 0xfffff); }

void ChangeQueue_SuspendPush() {
  Atlas::ChangeQueue& queue = *ChangeQueue_Get();
  // Saving the old flag lets pairs nest: after push, push, pop the queue is still suspended.
  State().suspensions.push_back(Atlas::ChangeQueue_IsSuspended(queue));
  Atlas::ChangeQueue_SetSuspended(queue, true);
}

void ChangeQueue_SuspendPop() {
  auto& suspensions = State().suspensions;
  Atlas::ChangeQueue& queue = *ChangeQueue_Get();
  // A pop without a matching push resumes the queue.
  if (suspensions.empty()) {
    Atlas::ChangeQueue_SetSuspended(queue, false);
    return;
  }
  Atlas::ChangeQueue_SetSuspended(queue, suspensions.back());
  suspensions.pop_back();
}

void ChangeQueue_Clear() {
  ChangeState& state = State();
  if (state.queue) Atlas::ChangeQueue_Reset(*state.queue);
  state.suspensions.clear();
}

bool ChangeQueue_TakeNext(ChangeMessage* out) {
  Atlas::ChangeQueue* queue = State().queue.get();
  if (!queue || Atlas::ChangeQueue_IsSuspended(*queue) || Atlas::ChangeQueue_IsEmpty(*queue)) return false;
  int32_t code = 0;
  void* object = nullptr;
  uint32_t mask = 0;
  Atlas::ChangeQueue_Front(*queue, code, object, mask);
  // The message leaves the queue before the caller handles it, so the handler can post the same
  // code and object again.
  Atlas::ChangeQueue_PopFront(*queue);
  if (out) *out = {code, object, mask};
  return true;
}

void ChangeQueue_ForgetObject(ChangeObject object) {
  Atlas::ChangeQueue* queue = State().queue.get();
  // Null must stop here, since many messages carry 0 as their object and would all be dropped.
  if (!queue || !object) return;
  // Take every message off and put the others back in their order.  The
  // one allocation comes before the first message is taken, and the queue
  // never grows on the way, so no message is lost to a failure.
  std::vector<ChangeMessage> kept;
  kept.reserve(static_cast<size_t>(queue->count));
  while (!Atlas::ChangeQueue_IsEmpty(*queue)) {
    ChangeMessage m;
    void* o = nullptr;
    Atlas::ChangeQueue_Front(*queue, m.code, o, m.mask);
    Atlas::ChangeQueue_PopFront(*queue);
    m.object = o;
    if (m.object != object) kept.push_back(m);
  }
  // Reposting goes straight to the queue, so a waiting message survives even if its code has been
  // suppressed since.
  for (const ChangeMessage& m : kept) Atlas::ChangeQueue_Post(*queue, m.code, const_cast<void*>(m.object), m.mask);
}
