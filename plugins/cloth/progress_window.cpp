/*
 * Shows a run's progress as two bars with captions, times and counts, and reports Escape or a
 * click as an event number. Captions and remaining time are computed back from the bars, so a
 * range has to be set before the values belonging to it. Poll only reports; PollProgressWindow
 * decides what the number means and destroys the window.
 */
#include "plugins/cloth/progress_window.h"

#include "plugins/cloth/run_messages.h"
#include "plugins/kit/keys.h"
#include "plugins/kit/library_services.h"
#include "plugins/kit/ui/bindings.h"

namespace {

constexpr std::int16_t kTotalBar = 4, kFrameBar = 6, kTotalText = 7, kFrameText = 8, kFrameTime = 13,
                       kRunTime = 14, kRemainingTime = 15, kCollisions = 19, kIterations = 20, kMessage = 21;

// "... (frame f of n)" over the bar's range; past the first value blanks
// follow, so a shorter text wipes out a longer one on every host.
void StepText(PStr255& out, const char* format, const CTWU_Indicator& bar, std::int32_t v) {
  // Counts from 1: value 12 in a range of 10 to 20 reads "3 of 11".
  PStrPrintf(out, format, long(v) - bar.Minimum() + 1, long(bar.Maximum()) - bar.Minimum() + 1);
  if (v != bar.Minimum()) PStrAppend(out, "            ");
}

}  // namespace

CProgressWindow::CProgressWindow(CModelessOwner* owner)
    : CTWU_ModelessWin(kProgressWindowId, "Veltrix Progress", owner),
      total_(FindControl(kTotalBar)),
      frame_(FindControl(kFrameBar)) {
  if (!dialog_) return;
  TW_Rect monitor{};
  TW_GetMonitorBounds(&monitor);
  TW_MoveDialog(dialog_, monitor.left + 20, monitor.top + 40);
  SetText(kMessage, PStr255{});
}

void CProgressWindow::SetText(std::int16_t id, const PStr255& text) { ControlSetText(FindControl(id), text); }

void CProgressWindow::SetMessage(const char* text) {
  PStr255 s;
  // The text is passed as an argument, so a percent sign in it is not taken for a format.
  PStrPrintf(s, "%s", text ? text : "");
  SetText(kMessage, s);
}

void CProgressWindow::SetTotalRange(std::int32_t first, std::int32_t last) {
  total_.SetRange(first, last);
  // Has to follow SetRange, as the caption takes its numbers from the bar.
  SetFrame(first);
  const TW_Control label = FindControl(kTotalText);
  if (!label) return;
  const Rect16 bar = ControlGetBounds16(total_.Control());
  Rect16 r = ControlGetBounds16(label);
  // Centres the caption on the bar: a bar from 20 to 220 and a label from 30 to 110 give 120 - 70,
  // a shift of 50.
  const std::int32_t shift = (bar.left + bar.right) / 2 - (r.left + r.right) / 2;
  OffsetRect16(r, Clamp16(shift), 0);
  ControlSetBounds16(label, r);
}

void CProgressWindow::SetFrameRange(std::int32_t first, std::int32_t last) { frame_.SetRange(first, last); }

void CProgressWindow::SetFrame(std::int32_t frame) {
  total_.SetValue(frame);
  PStr255 s;
  StepText(s, "Total simulation (frame %ld of %ld)", total_, frame);
  SetText(kTotalText, s);
}

void CProgressWindow::SetSubstep(std::int32_t i) {
  frame_.SetValue(i);
  PStr255 s;
  StepText(s, "Current frame (substep %ld of %ld)", frame_, i);
  SetText(kFrameText, s);
}

void CProgressWindow::SetCollisionCount(std::int32_t n) {
  PStr255 s;
  SetText(kCollisions, PStrPrintf(s, "%ld", long(n)));
}

void CProgressWindow::SetIterationCount(std::int32_t n) {
  PStr255 s;
  SetText(kIterations, PStrPrintf(s, "%ld", long(n)));
}

void CProgressWindow::UpdateTimes(std::uint32_t runStart, std::uint32_t frameStart) {
  const std::uint32_t now = TickCount60();
  PStr255 s;
  TimeText(s, now - frameStart);
  SetText(kFrameTime, s);
  // Unsigned subtraction stays right even if the tick counter wraps during the run.
  const std::uint32_t elapsed = now - runStart;
  TimeText(s, elapsed);
  SetText(kRunTime, s);
  float q = total_.Fraction();
  // Prevents division by zero at the start; the negated test also catches NaN.
  if (!(q > 0.0001f)) q = 0.0001f;
  // Assumes an even pace: 600 ticks at a quarter done give 2400 - 600, so 1800 remain.
  const float e = float(elapsed), remaining = e / q - e;
  // Limited first, because converting a float beyond the 32-bit range is undefined.
  TimeText(s, !(remaining > 0) ? 0u : remaining < 4.0e9f ? std::uint32_t(remaining) : 0xFFFFFFFFu);
  SetText(kRemainingTime, s);
}

std::int32_t CProgressWindow::Poll() {
  // Checked before the dialog, so Escape works without one.
  if (IsEscapeDown()) return kProgressClosed;
  std::int32_t h = 0, v = 0;
  if (!dialog_ || !PeekLeftButtonDown(h, v, dialog_)) return 0;
  const Point16 p{Clamp16(v), Clamp16(h)};
  const std::int32_t n = TW_CountControls(dialog_);
  for (std::int32_t i = 0; i < n; ++i) {
    const TW_Control c = TW_FindControlByIndex(dialog_, i);
    if (!c || !TW_GetControlVisible(c) || !ControlIsEnabled(c) || TW_GetControlType(c) != kControlPushButton)
      continue;
    // Returns the number of whichever enabled, visible push button was hit; the caller ignores
    // those it does not know.
    if (PtInRect16(p, ControlGetBounds16(c))) return TW_GetControlID(c);
  }
  return 0;
}
