#pragma once
// Dialog and control handles to the host's objects.  A control handle is
// good only while its view is still in its dialog's tree.
#include "animator/plugin_host/api/api_support.h"

class FWView;
class FWWindow;
class TW_ModalDialog;

namespace HostApi {

TW_ModalDialog* DialogOf(TW_Dialog dialog);
FWWindow* DialogWindowOf(TW_Dialog dialog);
FWView* ControlOf(TW_Control control);
// The control as a view of class T (the exact class or one derived), else null.
template <class T>
T* ControlAs(TW_Control control) {
  return dynamic_cast<T*>(ControlOf(control));
}

}  // namespace HostApi
