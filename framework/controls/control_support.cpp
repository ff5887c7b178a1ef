/*
 * Wraps text measuring, standard-colour drawing, line formatting, immediate drawing and tracking
 * notices in small functions that keep no state between calls.
 */
#include "framework/controls/control_support.h"

#include <cstdarg>
#include <cstdio>

#include "framework/draw/fonts.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"
#include "framework/view.h"
#include "framework/window.h"

FWFontSpec FWControlFont(bool bold) {
  FWFontSpec font;
  if (bold) font.style = std::int16_t(font.style | kFWBoldStyle);
  return font;
}

std::int32_t FWControlTextWidth(const FWString& text, bool bold) {
  return FWGetTextWidth(FWControlFont(bold), text.Data(), std::int32_t(text.Length()));
}

void FWStandardLine(FWDrawContext* context, int n, int h0, int v0, int h1, int v1) {
  context->SetForeColor(FWGetStandardColor(n));
  context->MoveTo(h0, v0);
  context->LineTo(h1, v1);
}

void FWStandardPixel(FWDrawContext* context, int n, int h, int v) {
  context->SetForeColor(FWGetStandardColor(n));
  context->DrawPoint(h, v);
}

std::string FWFormatLine(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Output beyond 1023 characters is cut off, since the buffer also holds the terminating zero.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

void FWDrawViewNow(FWView* view) {
  FWWindow* window = view->GetWindow();
  // The window must be known to be live before a context is built on it.
  if (!window || !FWIsLiveWindow(window)) return;
  FWDrawContext context(window);
  view->DrawNow(&context);
}

bool FWNotifyTrackingPhase(FWView* view, std::int32_t phase) {
  // The pointer refers to this call's own parameter, so a receiver must read the phase during the
  // notice and not keep the pointer.
  return view->NotifyControlTracking(view, reinterpret_cast<FWEvent*>(&phase));
}
