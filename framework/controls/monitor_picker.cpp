#include "framework/controls/monitor_picker.h"

#include <cmath>
#include <string>

#include "framework/controls/control_access.h"
#include "framework/controls/control_support.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

constexpr FWColor kLavender = FWColor::RGB(210, 200, 255);
constexpr FWColor kScreenFill = FWColor::RGB(160, 150, 200);
constexpr FWColor kYellow = FWColor::RGB(255, 255, 0);
constexpr int kMargin = 5, kMenuBarHeight = 10;

bool StrictlyInside(const FWRect& r, FWPoint p) { return p.h > r.left && p.h < r.right && p.v > r.top && p.v < r.bottom; }

int Round(double v) { return int(std::floor(v + 0.5)); }

FWRect Inset(const FWRect& r, int by) { return FWRect(r.left + by, r.top + by, r.right - by, r.bottom - by); }

// The number's box: centred on the screen's rectangle, as high as the
// interface font and the text's width to either side of the centre.
FWRect LabelBox(const FWRect& screen, const std::string& number) {
  const FWFontSpec font = FWControlFont();
  std::int32_t ascent = 0, descent = 0, leading = 0;
  FWGetFontMetrics(font, ascent, descent, leading);
  const int height = ascent + descent;
  const int width = FWGetTextWidth(font, number.c_str(), std::int32_t(number.size()));
  const int ch = screen.left + (screen.right - screen.left) / 2, cv = screen.top + (screen.bottom - screen.top) / 2;
  return FWRect(ch - width, cv - height / 2, ch + width, cv - height / 2 + height);
}

}  // namespace

bool LayoutMonitorPicker(const FWRect& frame, const FWScreen* screens, MonitorPickerLayout* out) {
  *out = MonitorPickerLayout{};
  if (!screens) return false;
  const FWRect box = Inset(frame, kMargin);
  FWRect bounds = screens->rect;
  for (const FWScreen* s = screens->next; s; s = s->next) bounds.Union(s->rect, bounds);
  const double W = bounds.Width(), H = bounds.Height(), boxW = box.Width(), boxH = box.Height();
  // A frame inside its margin or screens without extent would divide by 0.
  if (!(boxW > 0 && boxH > 0 && W > 0 && H > 0)) return false;
  const double s = boxW / boxH <= W / H ? W / boxW : H / boxH;
  const int ch = frame.left + (frame.right - frame.left) / 2, cv = frame.top + (frame.bottom - frame.top) / 2;
  out->area = FWRect(Round(ch - W / s * 0.5), Round(cv - H / s * 0.5), Round(ch + W / s * 0.5), Round(cv + H / s * 0.5));
  std::int32_t n = 1;
  for (const FWScreen* screen = screens; screen; screen = screen->next, ++n) {
    const FWRect& r = screen->rect;
    out->screens.emplace_back(Round(out->area.left + (r.left - bounds.left) / s),
                              Round(out->area.top + (r.top - bounds.top) / s),
                              Round(out->area.left + (r.right - bounds.left) / s),
                              Round(out->area.top + (r.bottom - bounds.top) / s));
    if (screen == FirstScreenWithMenuBar(screens)) out->mainScreen = n;
  }
  return true;
}

std::int32_t MonitorPickerScreenAt(const MonitorPickerLayout& layout, FWPoint point) {
  for (std::size_t i = 0; i < layout.screens.size(); ++i)
    if (StrictlyInside(layout.screens[i], point)) return std::int32_t(i + 1);
  return 0;
}

FWMonitorPicker::FWMonitorPicker(FWWindow* window, const FWRect& frame) {
  SetWindow(window);
  SetFrame(frame);
}

FWMonitorPicker::~FWMonitorPicker() = default;

bool FWMonitorPicker::DoMouseDown(FWEvent* event) {
  const FWPoint click = WindowToLocal(event->where);
  if (!StrictlyInside(GetFrame(), click)) return false;
  MonitorPickerLayout layout;
  if (LayoutMonitorPicker(GetFrame(), FWGetMainScreen(), &layout)) {
    const std::int32_t hit = MonitorPickerScreenAt(layout, click);
    if (hit != 0 && hit != selected_) {
      selected_ = hit;
      FWDrawViewNow(this);
    }
  }
  NotifyControl(selected_);
  return true;
}

void FWMonitorPicker::Draw(FWDrawContext* c) {
  MonitorPickerLayout layout;
  const FWRect frame = GetFrame();
  if (!LayoutMonitorPicker(frame, FWGetMainScreen(), &layout)) return;
  const FWColor fore = c->GetForeColor(), back = c->GetBackColor();
  c->SetForeColor(kFWBlack);
  c->SetBackColor(kLavender);
  c->EraseRect(&frame);
  c->SetBackColor(kFWWhite);
  c->SetFont(FWControlFont());
  const std::int32_t chosen = selected_ != 0 ? selected_ : layout.mainScreen;
  for (std::size_t i = 0; i < layout.screens.size(); ++i) {
    const FWRect& r = layout.screens[i];
    const std::int32_t n = std::int32_t(i + 1);
    c->PaintRectWithColor(&r, kScreenFill);
    c->FrameRect(r);
    if (n == layout.mainScreen) {
      const FWRect bar(r.left, r.top, r.right, r.top + kMenuBarHeight);
      c->EraseRect(&bar);
      c->FrameRect(bar);
    }
    const std::string number = std::to_string(n);
    const FWRect label = LabelBox(r, number);
    c->EraseRect(&label);
    c->DrawStringCentered(label, number, false);
    c->FrameRect(label);
    if (n == chosen) {
      c->SwapColors(label, kFWWhite, kYellow);
      c->FrameRect(Inset(r, 1));
    }
  }
  c->FrameRect(frame);
  c->SetForeColor(fore);
  c->SetBackColor(back);
}

std::int32_t FWGetMonitorPickerValue(FWWindow* window, std::int32_t itemId) {
  const auto* picker = FWFindControl<FWMonitorPicker>(window, itemId);
  return picker ? picker->GetSelected() : 0;
}

void FWSetMonitorPickerValue(FWWindow* window, std::int32_t itemId, std::int32_t value) {
  if (auto* picker = FWFindControl<FWMonitorPicker>(window, itemId)) picker->SetSelected(value);
}

FWMonitorPicker* MakeMonitorPicker(FWWindow* window, std::int32_t placeholderId, std::int32_t itemId) {
  FWView* holder = window ? window->ViewMngr().FindViewById(placeholderId) : nullptr;
  if (!holder) return nullptr;
  auto* picker = new FWMonitorPicker(window, holder->GetFrame());
  holder->AddLastChild(picker);
  picker->SetItemId(itemId);
  return picker;
}
