/*
 * Measures, places, draws and tracks a popup list on a hidden user view. Open runs the whole
 * course: it measures the entries, sets frame_, shows the control and passes each mouse position
 * through the window to MouseMoved, which keeps hilite_. On release hilite_ goes to the list's
 * Select and, counted from 1, to the caller. Drawing and hit testing both rest on frame_ and
 * lineHeight_, so Open has to set these first.
 */
#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/colour_codes.h"
#include "plugins/kit/ui/items.h"
#include "plugins/kit/ui/window.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr RGB16 kHighlight{0x6600, 0x6600, 0xB000};
constexpr std::int32_t kBlack = 33, kWhite = 30;


}  // namespace

PStr255 CTextBase::GetText(std::int32_t) const { return PStr255{}; }
bool CTextBase::IsChecked(std::int32_t) const { return false; }
bool CTextBase::IsEnabled(std::int32_t) const { return true; }
void CTextBase::SetEnabled(std::int32_t, bool) {}
void CTextBase::SetChecked(std::int32_t, bool) {}
std::int32_t CTextBase::Count() const { return 0; }

// With an index out of range, mode 1 leaves nothing checked and the higher modes change nothing.
// Those modes only add checks; choosing an entry again does not clear it.
void CTextBase::Select(std::int32_t index) {
  const bool valid = index >= 0 && index < Count();
  if (mode_ == 0) {
    Uncheck(-1);
  } else if (mode_ == 1) {
    Uncheck(-1);
    if (valid) SetChecked(index, true);
  } else if (valid) {
    SetChecked(index, true);
  }
}

void CTextBase::Uncheck(std::int32_t index) {
  if (index >= 0 && index < Count()) {
    SetChecked(index, false);
    return;
  }
  for (std::int32_t i = 0; i < Count(); ++i) SetChecked(i, false);
}

// Stands in wherever no list is given, so list_ is never null and the popup uses it unchecked.
CTextBase& DefaultTextList() {
  static CTextBase list(0);
  return list;
}

CTWU_Popup::CTWU_Popup(TW_Control control) : CTWU_Item1(control), list_(&DefaultTextList()) {
  if (!control) return;
  TW_SetControlVisible(control, 0);
  TW_SetControlDrawImmediate(control, 1);
}

CTWU_Popup::~CTWU_Popup() = default;

// A leading '-' marks a separator. The length is tested first because an empty text has no first
// character.
bool CTWU_Popup::IsSeparator(std::int32_t index) const {
  const PStr255 text = list_->GetText(index);
  return text.Length() > 0 && text.bytes[1] == '-';
}

std::int32_t CTWU_Popup::EntryHeight(std::int32_t index) const {
  return IsSeparator(index) ? 6 : lineHeight_ + 2;
}

// Adds up the heights before the entry: with lineHeight_ 12 a text entry takes 14 and a separator
// 6, so after one of each, entry 2 starts 20 below the inner top.
Rect16 CTWU_Popup::EntryRect(std::int32_t index) const {
  // The list is never asked for an entry it does not have.
  if (index < 0 || index >= list_->Count()) return Rect16{};
  Rect16 r = frame_;
  InsetRect16(r, 2, 2);
  std::int32_t top = r.top;
  for (std::int32_t i = 0; i < index; ++i) top += EntryHeight(i);
  r.top = Clamp16(top);
  r.bottom = Clamp16(top + EntryHeight(index));
  return r;
}

std::int32_t CTWU_Popup::HitEntry(Point16 p) const {
  Rect16 inner = frame_;
  InsetRect16(inner, 2, 2);
  if (!PtInRect16(p, inner)) return -1;
  for (std::int32_t i = 0; i < list_->Count(); ++i)
    if (PtInRect16(p, EntryRect(i))) return i;
  return -1;
}

std::int32_t CTWU_Popup::Open(TW_Control anchor, std::int32_t flags, const Rect16* anchorRect) {
  hilite_ = -1;
  const std::int32_t count = list_->Count();
  {
    CDialogDC dc(control_);
    lineHeight_ = GetFontMetrics16(dc.Context(), nullptr);
    textWidth_ = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      const PStr255 text = list_->GetText(i);
      textWidth_ = std::max(textWidth_, TW_MeasureText(dc.Context(), PStrChars(text), text.Length()));
    }
  }
  // In 32 bits, then clamped: a long entry or a hostile layout must not wrap
  // the 16-bit frame.
  std::int64_t height = 4;
  for (std::int32_t i = 0; i < count; ++i) height += EntryHeight(i);
  // Of the 24, 4 are the border and 16 the column for the check mark, which leaves 4 to the right
  // of the text.
  const std::int64_t width = std::int64_t(textWidth_) + 24;
  size_ = Rect16{0, 0, Clamp16(height), Clamp16(width)};

  const Rect16 r = anchorRect ? *anchorRect : ControlGetBounds16(anchor);
  const std::int64_t centre = (std::int64_t(r.top) + r.bottom) / 2;
  std::int64_t top = 0;
  if (count > 0) {
    const std::int32_t entry = (flags & 2) ? 0 : count - 1;
    std::int64_t entryTop = 2;
    for (std::int32_t i = 0; i < entry; ++i) entryTop += EntryHeight(i);
    // Puts the middle of the chosen entry on the anchor's centre: with two entries of 14 and
    // centre 100, the last runs from 16 to 30, so top is 100 - 23 = 77.
    top = centre - (entryTop + (entryTop + EntryHeight(entry))) / 2;
  } else {
    top = centre - height / 2;
  }
  std::int64_t left = 0;
  switch (flags & 5) {
    case 0: left = std::int64_t(r.left) + 1 - width; break;
    case 1: left = std::int64_t(r.right) - 1; break;
    case 4: left = std::int64_t(r.right) + 1 - width; break;
    default: left = std::int64_t(r.left) - 1; break;
  }
  frame_ = Rect16{Clamp16(top), Clamp16(left), Clamp16(top + height), Clamp16(left + width)};
  ControlSetBounds16(control_, frame_);
  TW_SetControlVisible(control_, 1);

  const TW_Control tracked = anchor ? anchor : control_;
  std::int32_t h = 0, v = 0;
  while (TW_TrackMouseDown(tracked, &h, &v)) {
    if (CTWU_Window* w = GetWindow()) w->SetMouse(h, v);
    MouseMoved();
  }
  // With no entry under the mouse at release hilite_ is -1, so Select gets an invalid index and
  // the caller 0.
  list_->Select(hilite_);
  TW_SetControlVisible(control_, 0);
  return hilite_ + 1;
}

std::int32_t CTWU_Popup::Click() {
  TW_SetControlVisible(control_, 0);
  return 1;
}

std::int32_t CTWU_Popup::MouseMoved() {
  CTWU_Window* w = GetWindow();
  std::int32_t index = w ? HitEntry(w->MousePoint()) : -1;
  // Separators and disabled entries count as no entry, so they can be neither highlighted nor
  // chosen.
  if (index >= 0 && (IsSeparator(index) || !list_->IsEnabled(index))) index = -1;
  if (index == hilite_) return 1;
  CDialogDC dc(control_);
  // The old highlight has to go before hilite_ changes, since its rectangle is found through that
  // index.
  if (hilite_ >= 0) HiliteRect16(dc.Context(), EntryRect(hilite_), nullptr, &kHighlight);
  hilite_ = index;
  if (hilite_ >= 0) HiliteRect16(dc.Context(), EntryRect(hilite_), &kHighlight, nullptr);
  return 1;
}

void CTWU_Popup::DrawEntry(std::int32_t index, const Rect16& r) {
  Rect16 e = r;
  e.left = Clamp16(e.left + 16);
  e.top = Clamp16(e.top + 1);
  e.bottom = Clamp16(e.bottom - 1);
  if (!list_->IsEnabled(index)) SetForeGray(176);
  DrawTextInRect16(GetCurrentContext(), list_->GetText(index), e);
  SetForeColorIndex(kBlack);
  if (!list_->IsChecked(index)) return;
  std::int32_t metrics[3] = {};
  GetFontMetrics16(GetCurrentContext(), metrics);
  std::int32_t top = e.top + metrics[0], bottom = e.bottom - metrics[1];
  const std::int32_t h = bottom - top;
  std::int32_t left = e.left, right = static_cast<std::int32_t>(std::trunc(e.left + 0.75 * h));
  // Moves the mark into the column left of the text. With h 8 the shift is -12, so the mark runs
  // from 4 to 10 pixels right of the entry's left edge.
  const std::int32_t shift = (top - bottom - 16) / 2;
  left += shift;
  right += shift;
  const std::int32_t w = right - left;
  MoveTo16(Clamp16(right - 1), Clamp16(top + 1));
  LineTo16(Clamp16(left + 3 * w / 7), Clamp16(bottom - 1));
  LineTo16(Clamp16(left), Clamp16(bottom - 4 * h / 7));
}

std::int32_t CTWU_Popup::Draw() {
  CDialogDC dc(control_);
  Rect16 r = frame_;
  SetForeColorIndex(kBlack);
  FrameRect16(r);
  InsetRect16(r, 1, 1);
  SetForeColorIndex(kWhite);
  MoveTo16(r.left, r.top);
  LineTo16(Clamp16(r.right - 1), r.top);
  MoveTo16(r.left, r.top);
  LineTo16(r.left, Clamp16(r.bottom - 1));
  SetForeGray(102);
  MoveTo16(Clamp16(r.right - 1), Clamp16(r.bottom - 1));
  LineTo16(Clamp16(r.right - 1), Clamp16(r.top - 1));
  MoveTo16(Clamp16(r.right - 1), Clamp16(r.bottom - 1));
  LineTo16(Clamp16(r.left - 1), Clamp16(r.bottom - 1));
  SetForeColorIndex(kBlack);
  InsetRect16(r, 1, 1);
  EraseRect16(r);
  for (std::int32_t i = 0; i < list_->Count(); ++i) {
    // Steps down by the same heights EntryRect adds up, so the entries drawn and the entries hit
    // agree.
    r.bottom = Clamp16(r.top + EntryHeight(i));
    if (IsSeparator(i)) {
      const std::int16_t m = Clamp16((std::int32_t(r.top) + r.bottom) / 2);
      SetForeGray(102);
      MoveTo16(r.left, m);
      LineTo16(Clamp16(r.right - 1), m);
      SetForeColorIndex(kWhite);
      MoveTo16(r.left, Clamp16(m + 1));
      LineTo16(Clamp16(r.right - 1), Clamp16(m + 1));
      SetForeColorIndex(kBlack);
    } else {
      DrawEntry(i, r);
    }
    // Erasing the inside also removed the highlight MouseMoved applied, so it is put back here.
    if (i == hilite_) HiliteRect16(dc.Context(), r, &kHighlight, nullptr);
    r.top = r.bottom;
  }
  return 1;
}
