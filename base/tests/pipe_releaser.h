#pragma once
// Opens a named pipe's writing end whenever a reader waits on it, so that a
// read the code under test should never have started ends (with no bytes)
// instead of holding the test; Releases() counts the readers that waited.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

class PipeReleaser {
 public:
  explicit PipeReleaser(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~PipeReleaser() {
    stop_ = true;
    thread_.join();
  }
  PipeReleaser(const PipeReleaser&) = delete;
  PipeReleaser& operator=(const PipeReleaser&) = delete;
  int Releases() const { return releases_; }

 private:
  void Run() {
    while (!stop_) {
      // Without a reader the non-blocking open fails: nothing to release.
      if (const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        ::close(fd);
        ++releases_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<int> releases_{0};
  std::thread thread_;
};
