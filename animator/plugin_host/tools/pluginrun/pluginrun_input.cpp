// What a test plug-in run by pluginrun may ask of the headless host: input
// as a user gives it and what a dialog shows.  The plug-in finds these by
// name (dlsym), so under the program, or on X11, it finds none or they do
// nothing; none is part of the host API.
#include <cstdint>
#include <vector>

#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/application.h"
#include "framework/event_dispatcher.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window.h"

#define PLUGINRUN_EXPORT __attribute__((visibility("default")))

namespace {

FWHeadlessWindowSystem* Headless() { return dynamic_cast<FWHeadlessWindowSystem*>(&FWGetWindowSystem()); }

// A point of the dialog's content on the screen.
bool ToScreen(TW_Dialog dialog, std::int32_t h, std::int32_t v, FWPixelPoint& out) {
  FWWindow* window = HostApi::DialogWindowOf(dialog);
  if (!window || !window->GetNativeWindow()) return false;
  FWPoint p;
  p.Set(h, v);
  window->LocalToGlobal(p);
  FWWindowSystem& ws = FWGetWindowSystem();
  out = ws.MapPoint(ws.MainWindow(), 0, {p.h, p.v});
  return true;
}

}  // namespace

extern "C" {

// A key pressed and released, for the window in front when it is read.
PLUGINRUN_EXPORT void PluginRun_Key(std::int32_t virtualKey, const char* text) {
  if (FWHeadlessWindowSystem* ws = Headless()) {
    ws->SetFocus(0);
    ws->InjectKeyDown(static_cast<std::uint16_t>(virtualKey), text ? text : "");
    ws->InjectKeyUp(static_cast<std::uint16_t>(virtualKey));
  }
}

// Text typed as one change, for the window in front when it is read.
PLUGINRUN_EXPORT void PluginRun_Type(const char* utf8) {
  if (FWHeadlessWindowSystem* ws = Headless()) {
    ws->SetFocus(0);
    ws->InjectText(utf8 ? utf8 : "");
  }
}

// A click at a point of the dialog (its content's coordinates), queued.
PLUGINRUN_EXPORT void PluginRun_Click(TW_Dialog dialog, std::int32_t h, std::int32_t v) {
  FWHeadlessWindowSystem* ws = Headless();
  FWPixelPoint at;
  if (!ws || !ToScreen(dialog, h, v, at)) return;
  FWWindow* window = HostApi::DialogWindowOf(dialog);
  const FWNativeWindow native = window->GetNativeWindow();
  const FWPixelPoint local = ws->MapPoint(0, native, at);
  ws->InjectButtonDown(native, local);
  ws->InjectButtonUp(native, local);
}

// The pointer that tracking loops poll: count states of three values each,
// h and v in the dialog's coordinates and 1 while the button is down.  The
// last state stays.  A new script is a new press: the first poll reports
// its position even where the last one ended.
PLUGINRUN_EXPORT void PluginRun_Pointer(TW_Dialog dialog, const std::int32_t* states, std::int32_t count) {
  FWHeadlessWindowSystem* ws = Headless();
  if (!ws || !states || count <= 0) return;
  std::vector<FWPointerState> script;
  for (std::int32_t i = 0; i < count; ++i) {
    FWPointerState state;
    if (!ToScreen(dialog, states[3 * i], states[3 * i + 1], state.screen)) return;
    state.left = states[3 * i + 2] != 0;
    script.push_back(state);
  }
  ws->ScriptPointer(std::move(script));
  FWResetMouseWait();
}

// The plug-in dialog in front, null when the front window is none.
PLUGINRUN_EXPORT TW_Dialog PluginRun_FrontDialog() {
  auto* dialog = dynamic_cast<TW_ModalDialog*>(FWGetFrontWindow());
  return dialog ? dialog->Handle() : nullptr;
}

// The pixel a dialog shows at a point of its content as 0xRRGGBB, -1
// outside it or without a surface.
PLUGINRUN_EXPORT std::int32_t PluginRun_DialogPixel(TW_Dialog dialog, std::int32_t h, std::int32_t v) {
  FWWindow* window = HostApi::DialogWindowOf(dialog);
  FWPixelPoint at;
  if (!window || !ToScreen(dialog, h, v, at)) return -1;
  FWWindowSystem& ws = FWGetWindowSystem();
  const FWPixelPoint p = ws.MapPoint(0, window->GetNativeWindow(), at);
  const FWSurface surface = ws.GetSurface(window->GetNativeWindow());
  if (!surface.pixels || p.x < 0 || p.y < 0 || p.x >= surface.width || p.y >= surface.height) return -1;
  const std::uint8_t* pixel = surface.pixels + p.y * surface.rowBytes + 4 * p.x;
  // The surface holds blue, green, red, unused.
  return (std::int32_t(pixel[2]) << 16) | (std::int32_t(pixel[1]) << 8) | pixel[0];
}

}  // extern "C"
