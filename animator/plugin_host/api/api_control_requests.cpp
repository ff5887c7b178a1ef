// The gradient and graph control requests: the host resolves the control
// handle and lends one for a control that replaces a group; the controls
// answer the rest.  The data requests live with their records in the base
// library; naming them here links them into every program that exports the
// host API.
#include <cstring>

#include "animator/plugin_host/api/contexts.h"
#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/host_handles.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "base/custom_data_requests.h"
#include "framework/controls/gradient_control.h"
#include "framework/controls/graph_control.h"

using namespace HostApi;

namespace {

using ControlRequest = std::int32_t (*)(FWView*, std::int32_t, std::int32_t, void*, FWView**);

std::int32_t Forward(ControlRequest request, TW_Control control, std::int32_t selector, std::int32_t flags,
                     void* argument) {
  return Guarded<std::int32_t>(-5, [&] {
    FWView* view = control ? ControlOf(control) : nullptr;
    // The dialog is found before a replaced group takes the handle's view with it.
    auto* dialog = view ? static_cast<TW_ModalDialog*>(HostHandleGet(kDialogKind, HostHandleOwner(Id(control))))
                        : nullptr;
    FWView* made = nullptr;
    const std::int32_t result = request(view, selector, flags, argument, &made);
    if (result == 0 && made) {
      const TW_Control handle = dialog ? dialog->ControlHandle(made) : nullptr;
      std::memcpy(argument, &handle, sizeof handle);
    }
    return result;
  });
}

// Request 105: the plug-in's function, called with the control's handle and
// a context lent for the call; a control outside a plug-in dialog has no
// handle to give, so nothing is called there.
GraphBackgroundCallback BindBackground(TW_GraphBackgroundProc proc) {
  return [proc](GraphControl& control, FWDrawContext* context, const FWRect& frame) {
    TW_ModalDialog* dialog = TW_DialogOfView(&control);
    if (!dialog) return;
    LentContext lent(context, dialog->HandleId());
    const TW_Control handle = dialog->ControlHandle(&control);
    const TW_Rect rect{frame.left, frame.top, frame.right, frame.bottom};
    dialog->CallPlugIn([&] { proc(handle, lent.Handle(), &rect); });
  };
}

[[gnu::used]] const void* const kDataRequests[] = {reinterpret_cast<const void*>(&TW_GradientDataRequest),
                                                   reinterpret_cast<const void*>(&TW_GraphDataRequest)};

}  // namespace

extern "C" std::int32_t TW_GradientControlRequest(TW_Control control, std::int32_t selector, std::int32_t flags,
                                                  void* argument) {
  return Forward(GradientControlRequest, control, selector, flags, argument);
}

extern "C" std::int32_t TW_GraphControlRequest(TW_Control control, std::int32_t selector, std::int32_t flags,
                                               void* argument) {
  return Guarded<std::int32_t>(-5, [&] {
    GraphBackgroundCallback bound;
    if (selector == 105 && argument) {
      bound = BindBackground(reinterpret_cast<TW_GraphBackgroundProc>(argument));
      argument = &bound;
    }
    return Forward(GraphControlRequest, control, selector, flags, argument);
  });
}
