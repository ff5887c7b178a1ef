/*
 * Keeps one shared set of IK handle display values, reached through free functions or, once
 * installed, through a service that passes them as four floats in the order first, size, third,
 * line width.
 */
#include "animator/rigging/ik_handle_display.h"

#include "animator/rigging/ik_handle_display_services.h"

namespace {

IKHandleDisplayValues& Values() {
  static IKHandleDisplayValues values;
  return values;
}

class DisplayServices : public IKHandleDisplayServices {
 public:
  void IKHandleDisplaySettings(float out[4]) override {
    // The leading :: is needed because the member of the same name hides the free function.
    const IKHandleDisplayValues v = ::IKHandleDisplaySettings();
    out[0] = v.first, out[1] = v.size, out[2] = v.third, out[3] = v.lineWidth;
  }
  void IKHandleSetDisplaySettings(const float in[4]) override {
    ::IKHandleSetDisplaySettings({in[0], in[1], in[2], in[3]});
  }
};

}  // namespace

IKHandleDisplayValues IKHandleDisplaySettings() { return Values(); }

void IKHandleSetDisplaySettings(const IKHandleDisplayValues& values) { Values() = values; }

void IKHandleDisplayDefaults() { IKHandleSetDisplaySettings(IKHandleDisplayValues{}); }

void IKHandleDisplay_Install() {
  // Static, so the installed pointer stays valid after this returns.
  static DisplayServices services;
  IKHandleDisplay::Install(&services);
}
