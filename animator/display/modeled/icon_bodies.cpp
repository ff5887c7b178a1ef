/*
 * Loads four named models one after another and lets each go; the first to raise
 * PModeledExceptionX is named in an alert and ends the run with false.
 */
#include "animator/display/modeled/icon_bodies.h"

#include "animator/display/modeled/modeled_icon.h"
#include "animator/shell/startup_sequence.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

constexpr std::int16_t kAlertIconModelMissing = 140;

}  // namespace

bool LoadIconBodyOrAlert(const char* name) {
  try {
    // Constructing the object is the whole test, and it is destroyed again on return.
    DisplayPModeled model(name, false);
    return true;
  } catch (const PModeledExceptionX&) {
    FWDynamicString text;
    GetIndStringToFWString(text, kStartUpAlertList, kAlertIconModelMissing);
    text.SubstituteParam(FWDynamicString(name), 0);
    ShowStop(text);
    return false;
  }
}

bool App_LoadIconBodies() {
  for (const char* name : {"IconBody_Camera", "IconBody_InfiniteLight", "IconBody_RadialLight", "IconBody_SpotLight"})
    if (!LoadIconBodyOrAlert(name)) return false;
  return true;
}
