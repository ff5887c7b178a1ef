/*
 * Runs a subclass's Run on its own thread and publishes how it ended through atomics, with the
 * exit code stored before the ended flag.
 */
#include "base/thds_thread.h"

#include <system_error>

#include "base/ticks.h"

namespace Atlas {

Thds_Thread::~Thds_Thread() {
  if (handle_ && handle_->joinable()) {
    // Sets the flag directly: during destruction a virtual RequestStop would no longer reach a
    // derived override.
    stop_.store(true, std::memory_order_release);
    handle_->join();
  }
}

bool Thds_Thread::Start() {
  // handle_ stays set after Join, so an object runs at most once; a failed start leaves it null.
  if (handle_) return false;
  try {
    handle_ = std::make_unique<std::thread>(&Thds_Thread::Entry, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void Thds_Thread::Entry() {
  try {
    exitCode_.store(Run());
  } catch (...) {
    // Nothing may leave a thread's entry: it would end the process.
  }
  ended_.store(true, std::memory_order_release);
}

void Thds_Thread::RequestStop() { stop_.store(true, std::memory_order_release); }

void Thds_Thread::CheckStop() const {
  if (StopRequested()) throw Thds_TerminateThreadX();
}

void Thds_Thread::Join() {
  if (handle_ && handle_->joinable()) handle_->join();
}

void Thds_Sleep(std::uint32_t milliseconds) {
  FWSleepNanoseconds(std::uint64_t(milliseconds) * 1000000u);
}

std::uint64_t Thds_ClockMs() {
  return FWNowNanoseconds() / 1000000u;
}

}  // namespace Atlas
