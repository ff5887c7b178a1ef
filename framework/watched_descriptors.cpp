// Descriptors the run loop waits on beside the window system's own input.
#include <poll.h>

#include <cerrno>
#include <vector>

#include "framework/window_system.h"

void FWWindowSystem::WatchDescriptor(int fd, std::function<void()> ready) {
  if (fd >= 0 && ready) watched_[fd] = std::move(ready);
}

void FWWindowSystem::UnwatchDescriptor(int fd) { watched_.erase(fd); }

bool FWWindowSystem::ServiceWatchedDescriptors(int waitMs) {
  if (watched_.empty()) return false;
  std::vector<pollfd> fds;
  for (const auto& [fd, ready] : watched_) fds.push_back({fd, POLLIN, 0});
  int r = ::poll(fds.data(), fds.size(), waitMs);
  if (r <= 0) return false;
  bool any = false;
  for (const pollfd& p : fds) {
    if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
    // A call may unwatch this or another descriptor.
    auto it = watched_.find(p.fd);
    if (it == watched_.end()) continue;
    std::function<void()> ready = it->second;
    ready();
    any = true;
  }
  return any;
}
