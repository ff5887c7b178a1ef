#pragma once
// Use-counted start-up of a farm layer: the first start runs the layer's
// start (starting the layers below it first), the last stop runs its stop.
// A start that raises leaves the count as it was.
#include <cstdint>
#include <functional>
#include <mutex>

class Farm_LayerCount {
 public:
  void Start(const std::function<void()>& start);
  void Stop(const std::function<void()>& stop);
  std::int32_t Users() const { return users_; }

 private:
  std::mutex mutex_;
  std::int32_t users_ = 0;
};
