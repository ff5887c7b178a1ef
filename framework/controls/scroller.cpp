#include "framework/controls/scroller.h"

#include <algorithm>

#include "base/files/serial_stream.h"
#include "framework/controls/control_support.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw_context.h"
#include "framework/window.h"

bool Scroller::IsVertical() const {
  const FWRect f = GetFrame();
  return f.Height() > f.Width();
}

void Scroller::Create(FWWindow* window, const FWRect* frame) {
  SetWindow(window);
  if (frame) SetFrame(*frame);
  if (page != 20 || total != 50) SetRange(20, 50);
}

void Scroller::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  RecomputeThumb();
}

void Scroller::SetRange(std::int32_t newPage, std::int32_t newTotal) {
  if (newPage == page && newTotal == total) return;
  const std::int32_t m = std::max(newTotal - newPage, 0);
  if (m != maximum) {
    maximum = m;
    value = std::min(value, maximum);
  }
  page = newPage;
  total = newTotal;
  RecomputeThumb();
}

void Scroller::SetRangeFromTotal(std::int32_t newTotal) { SetRange(std::max(newTotal / 10, 1), newTotal); }

void Scroller::RecomputeThumb() {
  const FWRect f = GetFrame();
  const std::int32_t length = IsVertical() ? f.Height() : f.Width();
  if (total <= 0) {
    thumbLength = 0;
    freeLength = length;
    return;
  }
  thumbLength = std::max<std::int32_t>(std::int32_t(std::int64_t(length) * page / total), 10);
  freeLength = length - thumbLength;
}

FWRect Scroller::ThumbRect() const {
  FWRect r = GetFrame();
  const bool vertical = IsVertical();
  const int origin = vertical ? r.top : r.left;
  const int start = origin + (maximum != 0 ? int(std::int64_t(freeLength) * value / maximum) : 0);
  if (vertical) r.top = std::int16_t(start), r.bottom = std::int16_t(start + thumbLength);
  else r.left = std::int16_t(start), r.right = std::int16_t(start + thumbLength);
  return r;
}

namespace {
class ScrollTrack : public MouseTrack {
 public:
  explicit ScrollTrack(std::function<void(FWPoint)> moved) : moved_(std::move(moved)) {}
  void OnMove() override { moved_(GetCurrentPoint()); }

 private:
  std::function<void(FWPoint)> moved_;
};
}  // namespace

void Scroller::Track(FWPoint windowPoint, const ScrollerCallback& callback, void* data) {
  if (maximum < 1) return;
  const bool vertical = IsVertical();
  const FWPoint press = WindowToLocal(windowPoint);
  const FWRect f = GetFrame();
  const bool inFrame = f.Contains(press);
  const auto along = [vertical](FWPoint p) { return vertical ? p.v : p.h; };
  const FWRect thumb = ThumbRect();
  // Without room to move the thumb no position maps to a value.
  const bool canMap = freeLength > 0;
  if (inFrame && !thumb.Contains(press)) {
    const std::int32_t old = value;
    if (canMap) {
      const int centre = vertical ? (thumb.top + thumb.bottom) / 2 : (thumb.left + thumb.right) / 2;
      const std::int64_t moved = value + std::int64_t(maximum) * (along(press) - centre) / freeLength;
      value = std::int32_t(std::clamp<std::int64_t>(moved, 0, maximum));
    }
    lastChange = value - old;
    FWDrawViewNow(this);
    if (callback) callback(lastChange, data, this);
    else FWNotifyTrackingPhase(this, 0);
  } else if (!callback) {
    FWDrawViewNow(this);
    FWNotifyTrackingPhase(this, 0);
  }
  const std::int32_t base = value;
  ScrollTrack track([&](FWPoint p) {
    const int d = along(WindowToLocal(p)) - along(press);
    std::int64_t moved = base;
    if (!inFrame) moved = std::int64_t(base) - d;
    else if (canMap) moved = base + std::int64_t(maximum) * d / freeLength;
    moved = std::clamp<std::int64_t>(moved, 0, maximum);
    if (moved == value) return;
    lastChange = std::int32_t(moved) - value;
    value = std::int32_t(moved);
    FWDrawViewNow(this);
    if (callback) callback(lastChange, data, this);
    else FWNotifyTrackingPhase(this, 1);
  });
  track.Start(GetWindow(), windowPoint);
  track.Track();
  if (!callback) {
    FWNotifyTrackingPhase(this, 2);
    NotifyControl(0);
  }
}

bool Scroller::DoMouseDown(FWEvent* event) {
  Track(event->where, nullptr, nullptr);
  return true;
}

void Scroller::Draw(FWDrawContext* c) {
  const FWRect f = GetFrame();
  if (!IsVisible()) return;
  if (!f.Intersects(c->GetPortRect())) return;
  FWColorSaver colours(c);
  c->SetForeColor(kFWBlack);
  c->SetBackColor(FWGetStandardColor(0));
  const FWRect port = c->GetPortRect();
  const FWRect clip = c->SetClipRect(&port);
  c->ResetPenMode();
  c->FrameRect(f);
  FWRect inner = f;
  inner.Inflate(-1);
  c->PaintRectWithColor(&inner, FWGetStandardColor(5));
  c->DrawSunkenFrame(inner, false);
  if (maximum > 0) {
    FWRect t = ThumbRect();
    const bool vertical = IsVertical();
    c->SetForeColor(kFWBlack);
    if (vertical) {
      c->MoveTo(t.left, t.top), c->LineTo(t.right - 1, t.top);
      c->MoveTo(t.left, t.bottom - 1), c->LineTo(t.right - 1, t.bottom - 1);
    } else {
      c->MoveTo(t.left, t.top), c->LineTo(t.left, t.bottom - 1);
      c->MoveTo(t.right - 1, t.top), c->LineTo(t.right - 1, t.bottom - 1);
    }
    t.Inflate(-1);
    c->PaintRectWithColor(&t, FWGetStandardColor(0));
    c->DrawRaisedFrame(t);
    if (thumbLength > 20) {
      t.Inflate(-1);
      if (vertical) {
        t.right = std::int16_t(t.right - 1);
        const int m = (t.top + t.bottom) / 2;
        for (int d : {-3, 0, 3}) FWStandardLine(c, 2, t.left, m + d, t.right - 1, m + d);
        for (int d : {-2, 1, 4}) FWStandardLine(c, 1, t.left, m + d, t.right - 1, m + d);
      } else {
        t.bottom = std::int16_t(t.bottom - 1);
        const int m = (t.left + t.right) / 2;
        for (int d : {-3, 0, 3}) FWStandardLine(c, 2, m + d, t.top, m + d, t.bottom - 1);
        for (int d : {-2, 1, 4}) FWStandardLine(c, 1, m + d, t.top, m + d, t.bottom - 1);
      }
    }
  }
  c->SetClipRect(&clip);
}

void Scroller::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tviewArray[%ld] = new Scroller(window, rect);\n", long(GetObjectNumber()));
}

void Scroller::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  if (version != kScrollerRecordVersion) return;
  for (std::int32_t* field : {&page, &total, &value, &maximum, &lastChange, &thumbLength, &freeLength})
    *field = stream.ReadInt32();
  // Dragging measures changes from the value: it stays within 0 to the maximum.
  value = std::clamp(value, 0, std::max(maximum, 0));
  // A layout that names the frame and range alone leaves the thumb to the scroller.
  if (thumbLength == 0 && freeLength == 0) RecomputeThumb();
}

void Scroller::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kScrollerRecordVersion);
  FWView::WriteTo(stream);
  for (std::int32_t field : {page, total, value, maximum, lastChange, thumbLength, freeLength})
    stream.WriteInt32(field);
}

const FWString& Scroller::GetText() {
  static const FWDynamicString text("Scroller");
  return text;
}

ImageBuffer* Scroller::GetIcon() { return icon_.Get(1010); }
