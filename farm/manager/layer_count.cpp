/*
 * Runs the callbacks while holding the mutex, so a second starter waits until the first start has
 * finished.
 */
#include "farm/manager/layer_count.h"

void Farm_LayerCount::Start(const std::function<void()>& start) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (users_ == 0) start();
  ++users_;
}

void Farm_LayerCount::Stop(const std::function<void()>& stop) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (users_ == 0) return;  // more stops than starts
  if (--users_ == 0) stop();
}
