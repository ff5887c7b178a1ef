/*
 * Gives the test cases a user's hands and eyes: input is queued and dialog pixels are read through
 * hooks that are looked up by name in the running program at each call. Without a hook, input does
 * nothing, and a query answers null or -1. Control texts and buffer pixels come from the host API
 * instead. RunWith lets a case act while a window's run is blocking, and the wrappers at the end
 * count calls on their way to the host.
 */
#include "plugins/kit/ui/tests/kitui/kitui_host.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "plugins/kit/api/host_api_binding.h"
#include "plugins/kit/tests/log/test_log.h"
#include "plugins/kit/ui/window.h"

namespace kitui {

int gSetEditTextCalls = 0;
int gHiliteRectCalls = 0;

namespace {

// pluginrun's hooks, looked up in the program that loaded the plug-in.
template <class F>
F Hook(const char* name) {
  // The cast is unchecked, so F must match the hook's real signature. A name that is not found
  // gives null, which each caller tests before calling.
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

// The states are flat triples of h, v and button, and the hook is given the number of triples: 12
// values are 4 states.
void Pointer(TW_Dialog dialog, const std::vector<std::int32_t>& states) {
  using Proc = void (*)(TW_Dialog, const std::int32_t*, std::int32_t);
  if (auto proc = Hook<Proc>("PluginRun_Pointer"))
    proc(dialog, states.data(), static_cast<std::int32_t>(states.size() / 3));
}

}  // namespace

void Key(std::int32_t virtualKey, const char* text) {
  if (auto proc = Hook<void (*)(std::int32_t, const char*)>("PluginRun_Key")) proc(virtualKey, text);
}

void Type(const char* text) {
  if (auto proc = Hook<void (*)(const char*)>("PluginRun_Type")) proc(text);
}

void Click(TW_Dialog dialog, std::int32_t h, std::int32_t v) {
  if (auto proc = Hook<void (*)(TW_Dialog, std::int32_t, std::int32_t)>("PluginRun_Click")) proc(dialog, h, v);
}

// A poll reads the position of one state and the button of the next, so
// each move is held for two states and the release follows the last.
void Drag(TW_Dialog dialog, const std::vector<Point>& points) {
  // Two points A and B give four states: A down, B down, B down, B up.
  std::vector<std::int32_t> states;
  for (std::size_t i = 0; i < points.size(); ++i)
    for (int copy = 0; copy < (i == 0 ? 1 : 2); ++copy) states.insert(states.end(), {points[i].h, points[i].v, 1});
  // back() needs a point, so an empty path gets no release and is passed on as 0 states.
  if (!points.empty()) states.insert(states.end(), {points.back().h, points.back().v, 0});
  Pointer(dialog, states);
}

void Released(TW_Dialog dialog, Point p) { Pointer(dialog, {p.h, p.v, 0}); }

TW_Dialog FrontDialog() {
  auto proc = Hook<TW_Dialog (*)()>("PluginRun_FrontDialog");
  return proc ? proc() : nullptr;
}

std::int32_t DialogPixel(TW_Dialog dialog, std::int32_t h, std::int32_t v) {
  auto proc = Hook<std::int32_t (*)(TW_Dialog, std::int32_t, std::int32_t)>("PluginRun_DialogPixel");
  return proc ? proc(dialog, h, v) : -1;
}

std::string TextOf(TW_Control control) {
  // The length goes in as the buffer's size, and the zeroed buffer reads as an empty string if the
  // call writes nothing.
  char text[300] = {};
  std::int32_t length = sizeof text;
  if (TW_GetControlType(control) == 10)
    TW_GetEditTextString(control, text, &length);
  else
    TW_GetControlTitle(control, text, &length);
  return text;
}

void SetText(TW_Control control, const std::string& text) {
  // The same type test as in TextOf; the two must agree, or a text set here would be read back
  // from another place.
  if (TW_GetControlType(control) == 10)
    TW_SetEditTextString(control, text.c_str());
  else
    TW_SetControlTitle(control, text.c_str());
}

std::uint32_t BufferPixel(TW_ImageBuffer buffer, std::int32_t h, std::int32_t v) {
  TW_Rect bounds{};
  TW_GetBufferBounds(buffer, &bounds);
  const auto* pixels = static_cast<const std::uint8_t*>(TW_GetBufferBaseAddress(buffer));
  // A pixel has its top byte 0, so 0xFFFFFFFF cannot be mistaken for one.
  if (!pixels || h < bounds.left || h >= bounds.right || v < bounds.top || v >= bounds.bottom) return 0xFFFFFFFF;
  // Blue, green, red, alpha in memory.
  const std::uint8_t* p = pixels + (v - bounds.top) * TW_GetBufferRowBytes(buffer) + 4 * (h - bounds.left);
  return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

std::string Hex(std::uint32_t rgb) {
  char text[16];
  // The mask drops the top byte, so the -1 of DialogPixel and the 0xFFFFFFFF of BufferPixel print
  // as ffffff, just like white.
  std::snprintf(text, sizeof text, "%06x", rgb & 0xFFFFFF);
  return text;
}

void Log(const std::string& line) { ProbeLog(line); }

namespace {

struct Later {
  void (*f)(TW_Dialog);
  TW_Dialog dialog;
};

std::int32_t RunLater(TW_Timer timer) {
  auto* later = reinterpret_cast<Later*>(TW_GetTimerExtraData(timer));
  // A window without a dialog of its own when the run was set up gets whichever dialog is in front
  // when the timer fires.
  later->f(later->dialog ? later->dialog : FrontDialog());
  return 0;
}

}  // namespace

bool RunWith(CTWU_Window& window, std::int32_t afterMs, void (*f)(TW_Dialog)) {
  // The timer holds only a pointer to this local, so it must be destroyed before the function
  // returns, even if the run ended before it fired.
  Later later{f, window.Dialog()};
  TW_Timer timer = TW_MakeTimer();
  TW_SetTimerExtraData(timer, reinterpret_cast<TW_ExtraData>(&later));
  TW_SetTimerFunction(timer, RunLater);
  TW_StartOneShotTimer(timer, afterMs);
  const bool ok = window.Run();
  TW_DestroyTimer(timer);
  return ok;
}

}  // namespace kitui

// The kit's calls to these go through here (the plug-in is linked with
// --wrap for them), so the cases see how often the kit called the host.
extern "C" {
// The linker pairs the __real_ and __wrap_ names by their plain spelling, which is why they need C
// linkage.
void __real_TW_SetEditTextString(TW_Control control, const char* text);
void __wrap_TW_SetEditTextString(TW_Control control, const char* text) {
  ++kitui::gSetEditTextCalls;
  __real_TW_SetEditTextString(control, text);
}
void __real_TW_HiliteRect(TW_Context context, const TW_Rect* rect, const TW_Color* a, const TW_Color* b);
void __wrap_TW_HiliteRect(TW_Context context, const TW_Rect* rect, const TW_Color* a, const TW_Color* b) {
  ++kitui::gHiliteRectCalls;
  __real_TW_HiliteRect(context, rect, a, b);
}
}
