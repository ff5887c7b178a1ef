#pragma once
// A command target that writes down the tracking phases and control notices
// a control sends: "0", "1", "2" for phases, "C" for a notice.
#include <cstdint>
#include <string>

#include "framework/event_handler.h"

class TrackingRecorder : public FWEventHandler {
 public:
  bool DoControlTracking(FWEventHandler*, FWEvent* data) override {
    log += std::to_string(*reinterpret_cast<std::int32_t*>(data));
    return true;
  }
  bool DoControl(FWEventHandler*) override {
    log += "C";
    return true;
  }
  std::string log;
};
