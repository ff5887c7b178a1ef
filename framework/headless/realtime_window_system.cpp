/*
 * Replaces the virtual clock's jumps with real waits in poll, on an eventfd together with the
 * watched descriptors. Wake makes the eventfd readable, and PullNative drains it before and after
 * waiting, so that one wake does not end later waits as well.
 */
#include "framework/headless/realtime_window_system.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/ticks.h"

FWRealTimeHeadlessWindowSystem::FWRealTimeHeadlessWindowSystem() {
  // The base library's ticks go back to the real clock.
  FWSetTickSource(FWMonotonicTickSource());
  // Non-blocking, so the loops that drain it end once the counter is zero.
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

FWRealTimeHeadlessWindowSystem::~FWRealTimeHeadlessWindowSystem() {
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::uint64_t FWRealTimeHeadlessWindowSystem::NowMs() const {
  static const FWTickSource clock = FWMonotonicTickSource();
  return clock.nowNanoseconds() / 1000000u;
}

void FWRealTimeHeadlessWindowSystem::Wake() {
  FWQueuedWindowSystem::Wake();
  if (wakeFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
  }
}

void FWRealTimeHeadlessWindowSystem::PullNative(std::int64_t waitMs) {
  std::uint64_t drained = 0;
  bool got = false;
  while (wakeFd_ >= 0 && ::read(wakeFd_, &drained, sizeof drained) > 0) got = true;
  if (ServiceWatchedDescriptors(0)) got = true;
  if (got || waitMs <= 0 || QueuedCount() > 0) return;
  // poll skips a negative descriptor, so the others are still watched when the eventfd could not
  // be made.
  std::vector<pollfd> fds = {{wakeFd_, POLLIN, 0}};
  for (const auto& [fd, ready] : WatchedDescriptors()) fds.push_back({fd, POLLIN, 0});
  // The cap of 1073741824 ms, about 12 days, keeps the value within an int; a longer wait returns
  // early.
  const int timeout = waitMs == kWaitForever ? -1 : static_cast<int>(std::min<std::int64_t>(waitMs, 1 << 30));
  const int r = ::poll(fds.data(), fds.size(), timeout);
  if (r > 0) {
    while (wakeFd_ >= 0 && ::read(wakeFd_, &drained, sizeof drained) > 0) {
    }
    ServiceWatchedDescriptors(0);
  }
}
