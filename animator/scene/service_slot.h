#pragma once

#include <stdexcept>
#include <string>

// One installed implementation per service interface. The subsystems that
// are built after the scene (channels, kinds, views, plug-in host, ...)
// install their implementation at start-up; until then Get() answers null and
// the scene skips what it would only have announced to them.
template <class Service>
class ServiceSlot {
 public:
  static Service* Get() { return instance_; }
  static void Install(Service* service) { instance_ = service; }

  // For work that cannot be skipped without losing data (freeing or copying
  // what an element owns): a missing service is a start-up fault.
  static Service& Require(const char* what) {
    if (!instance_) throw std::logic_error(std::string("service not installed: ") + what);
    return *instance_;
  }

 private:
  static inline Service* instance_ = nullptr;
};
