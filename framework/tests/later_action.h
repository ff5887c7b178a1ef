#pragma once
// An action run once, a given time after it is set: a menu's tracking loop
// waits on the virtual clock, so input for later moments comes from these.
#include <functional>
#include <list>
#include <memory>

#include "framework/idle.h"

class LaterAction : public FWIdleTimer {
 public:
  explicit LaterAction(std::function<void()> action) : action_(std::move(action)) {}
  void Fire() override {
    FWIdleTimer::Stop(this);
    action_();
  }

 private:
  std::function<void()> action_;
};

// The actions of one test; they stop when this goes.
class LaterActions {
 public:
  void At(std::uint32_t ms, std::function<void()> action) {
    actions_.emplace_back(std::make_unique<LaterAction>(std::move(action)));
    FWIdleTimer::StartOnce(actions_.back().get(), ms);
  }
  void Clear() { actions_.clear(); }

 private:
  std::list<std::unique_ptr<LaterAction>> actions_;
};
