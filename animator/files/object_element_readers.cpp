/*
 * Supplies the readers for camera, light, smoke, group and effector FORMs behind the
 * ObjectFormReaders interface. Each method forwards its arguments unchanged to the free function
 * of the same name, through one wrapper that deals with failures. The readers hold no state, so
 * one static object serves for the whole run.
 */
#include "animator/files/object_element_readers.h"

#include "animator/files/object_camera_form.h"
#include "animator/files/object_group_forms.h"
#include "animator/files/object_light_smoke_forms.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/env_exception.h"
#include "base/fw_string.h"
#include "base/user_hooks.h"

namespace {

constexpr std::int16_t kAlertList = 25102;

// Calls `read` and returns its result as it is. Exceptions outside the two handled types pass
// through with no alert.
template <typename Read>
ObjectReadResult Guarded(std::int16_t alert, Read read) {
  try {
    // The cancel handler stands first because handlers are tried in order; a cancel must not reach
    // the one that shows an alert.
    return read();
  } catch (const User_KeyCancelX&) {
    throw;
  } catch (const Atlas::Env_ExceptionX&) {
    // An `alert` of 0 means the failure is passed on silently, as for smoke.
    if (UserFeedbackServices* feedback = UserFeedback::Get(); feedback && alert) {
      FWDynamicString text;
      text.SetFromStringList(kAlertList, alert);
      feedback->ShowAlert(kAlertCaution, text);
    }
    throw;
  }
}

}  // namespace

ObjectReadResult ObjectElementReaders::ReadObjectCamera(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) {
  // The leading :: is needed: without it the name would find this member function instead of the
  // free one.
  return Guarded(26, [&] { return ::ReadObjectCamera(s, size, n); });
}
ObjectReadResult ObjectElementReaders::ReadObjectLight(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) {
  return Guarded(27, [&] { return ::ReadObjectLight(s, size, n); });
}
ObjectReadResult ObjectElementReaders::ReadObjectSmoke(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) {
  return Guarded(0, [&] { return ::ReadObjectSmoke(s, size, n); });
}
ObjectReadResult ObjectElementReaders::ReadObjectGroup(Atlas::Strm_Stream& s, std::uint32_t size, Element* modelFile,
                                                       std::int32_t n) {
  return Guarded(28, [&] { return ::ReadObjectGroup(s, size, modelFile, n); });
}
ObjectReadResult ObjectElementReaders::ReadObjectEffector(Atlas::Strm_Stream& s, std::uint32_t size,
                                                          std::int32_t n) {
  return Guarded(93, [&] { return ::ReadObjectEffector(s, size, n); });
}

void Files_InstallObjectElementReaders() {
  // Static because Install gets its address, which has to outlive this call.
  static ObjectElementReaders readers;
  ObjectFormReaders::Install(&readers);
}
