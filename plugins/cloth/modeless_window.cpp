/*
 * Shows and hides modeless dialogs and paints a progress bar. shown_ follows each Show and Hide,
 * so the host is called only when the state changes, and IsShown lets the owner find windows it
 * can delete. The bar repaints on SetValue but not on SetRange.
 */
#include "plugins/cloth/modeless_window.h"

#include <cstring>

#include "plugins/cloth/engine/engine_services.h"
#include "plugins/kit/ui/bindings.h"

CTWU_ModelessWin::CTWU_ModelessWin(std::int32_t windowId, const char* title, CModelessOwner* owner)
    : CTWU_Window(std::int16_t(windowId), title), windowId_(windowId), owner_(owner) {}

CTWU_ModelessWin::~CTWU_ModelessWin() {
  if (owner_) owner_->Removed(this, windowId_);
  Hide();
}

bool CTWU_ModelessWin::Run() {
  if (!dialog_) return false;
  // Items are filled and handlers installed before the window appears.
  WriteAllItems();
  InstallItemHandlers();
  Show();
  return true;
}

void CTWU_ModelessWin::Show() {
  if (shown_) return;
  shown_ = true;
  if (dialog_) TW_ShowDialogModeless(dialog_);
}

void CTWU_ModelessWin::Hide() {
  if (!shown_) return;
  shown_ = false;
  if (dialog_) TW_HideDialogModeless(dialog_);
}

void CTWU_ModelessWin::ItemHit(std::int16_t id) {
  // Hits on other kinds of control are ignored.
  if (TW_GetControlType(FindControl(id)) != kControlPushButton) return;
  if (owner_)
    owner_->Close(this, windowId_, id);
  else
    Hide();
}

CTWU_Indicator::CTWU_Indicator(TW_Control control, const std::uint8_t* colour) : CTWU_Item1(control) {
  if (colour) std::memcpy(colour_, colour, sizeof colour_);
}

void CTWU_Indicator::SetRange(std::int32_t minimum, std::int32_t maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  // Expects minimum <= maximum: with a new range of 50 to 200, a value of 20 becomes 50.
  if (value_ < minimum_) value_ = minimum_;
  if (value_ > maximum_) value_ = maximum_;
}

void CTWU_Indicator::SetValue(std::int32_t v) {
  CTWU_Item1::SetValue(v);
  Draw();
}

float CTWU_Indicator::Fraction() const {
  // Wide: a range of any two whole numbers has its width.
  return float(double(std::int64_t(value_) - minimum_) / double(std::int64_t(maximum_) - minimum_));
}

std::int32_t CTWU_Indicator::Draw() {
  // Fraction divides by the width of the range, so equal ends must stop here.
  if (!control_ || maximum_ == minimum_) return 1;
  CDialogDC dc(control_);
  const Rect16 r = ControlGetBounds16(control_);
  const std::int32_t w = r.right - r.left;
  const float f = Fraction();
  // A value outside the range fills nothing or all of it, never past the bar.
  const std::int32_t filled = f > 0 ? (f < 1 ? std::int32_t(f * float(w)) : w) : 0;
  if (filled > 0) {
    std::uint32_t packed = 0;  // the colour's bytes in memory order
    std::memcpy(&packed, colour_, sizeof packed);
    RGB16 c;
    ColorToRGB16(&c, packed);
    SetForeColor16(c);
    PaintRect16(Rect16{r.top, r.left, r.bottom, Clamp16(r.left + filled)});
  }
  // Fill and erase meet at left + filled: a bar 200 wide at 0.25 paints 50 and clears 150, which
  // also removes a longer earlier fill.
  if (w - filled > 0) EraseRect16(Rect16{r.top, Clamp16(r.left + filled), r.bottom, r.right});
  return 1;
}
