/*
 * Runs the host's side of the turn protocol over the shared block and two semaphores. The turn
 * word holds the id of the side that wrote last: the host stores its own id when it hands over,
 * and a request is pending once the client's id is there. HostCallClient builds on the other waits
 * and on HostAnswer.
 */
#include "renderer/bridge/BridgeHost.h"

#include <ctime>

#include "renderer/bridge/BridgeSemaphore.h"
#include "renderer/bridge/SharedWords.h"

namespace {

constexpr long kSliceNanoseconds = 100'000'000;

timespec SliceEnd() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  t.tv_nsec += kSliceNanoseconds;
  // sem_timedwait rejects nanoseconds of a full second or more, so 950,000,000 + 100,000,000
  // becomes 50,000,000 and one second more.
  if (t.tv_nsec >= 1'000'000'000) {
    t.tv_nsec -= 1'000'000'000;
    ++t.tv_sec;
  }
  return t;
}

}  // namespace

std::uint32_t BridgeWord(const unsigned char* block, std::uint32_t offset) { return LoadSharedWord(block + offset); }
void SetBridgeWord(unsigned char* block, std::uint32_t offset, std::uint32_t value) {
  StoreSharedWord(block + offset, value);
}

bool HostAwaitSignal(const BridgeHostSide& side, const BridgeBetweenSlices& between) {
  for (;;) {
    if (side.host->WaitUntil(SliceEnd())) return true;
    // A time-out and a failed wait look alike here, and both start another slice. With an empty
    // `between` nothing but a signal ends the loop.
    if (between && !between()) return false;
  }
}

bool HostAwaitRequest(const BridgeHostSide& side, const BridgeBetweenSlices& between) {
  for (;;) {
    if (!HostAwaitSignal(side, between)) return false;
    if (BridgeWord(side.block, kBBTurn) == BridgeWord(side.block, kBBClientId)) return true;
  }
}

void HostAnswer(const BridgeHostSide& side, std::int32_t argument) {
  SetBridgeWord(side.block, kBBArgument, static_cast<std::uint32_t>(argument));
  SetBridgeWord(side.block, kBBCommand, kCmdContinue);
  // The turn changes after argument and command are stored, and the signal comes last, so the
  // woken client finds a complete answer.
  SetBridgeWord(side.block, kBBTurn, BridgeWord(side.block, kBBHostId));
  side.client->Signal();
}

std::int32_t HostCallClient(const BridgeHostSide& side, const std::function<void()>& progress,
                            const BridgeBetweenSlices& between) {
  SetBridgeWord(side.block, kBBCommand, kCmdCallback);
  SetBridgeWord(side.block, kBBTurn, BridgeWord(side.block, kBBHostId));
  side.client->Signal();
  for (;;) {
    if (!HostAwaitRequest(side, between)) return kLinkClientCrashed;
    // Any command other than 'TASK' ends the call, and its argument is the result.
    if (BridgeWord(side.block, kBBCommand) != kCmdTask)
      return static_cast<std::int32_t>(BridgeWord(side.block, kBBArgument));
    if (progress) progress();
    HostAnswer(side, 0);
  }
}
