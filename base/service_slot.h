#pragma once

#include <stdexcept>
#include <string>

// One installed implementation per service interface: a library reaches code
// of a library built on it (or not built yet) through an interface whose
// implementation start-up installs.  Get() answers null while none is
// installed, for callers that may skip what they would only have announced;
// Require() is for work that cannot be skipped.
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
