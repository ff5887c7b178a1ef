// The frames of framework windows: the title strip with its parts, the
// border, the grow box, dragging by the title and resizing by the edges.
// The frame is drawn and hit-tested in client units, the drawing origin
// switched off.
#include "framework/window_frame.h"

#include <algorithm>
#include <cstdlib>

#include "base/fourcc.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu.h"
#include "framework/view.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

// Switches a window's origin off while it lives, putting back what was.
class OriginOff {
 public:
  explicit OriginOff(FWWindow* window) : window_(window), was_(window->IsOriginOff()) { window->SetOriginOff(true); }
  ~OriginOff() { window_->SetOriginOff(was_); }
  OriginOff(const OriginOff&) = delete;
  OriginOff& operator=(const OriginOff&) = delete;

 private:
  FWWindow* window_;
  bool was_;
};

FWRect ImageRect(const DiskImage* image) {
  return image ? FWRect(0, 0, image->Width(), image->Height()) : FWRect();
}

DiskImage* FrameImage(std::int32_t id) { return FWGetSharedImage(id, Atlas::MakeFourCC("argb")); }

// The window's rectangle in main-frame units, with its border.
FWRect PlacedRect(const FWWindow* window) {
  std::int32_t h = 0, v = 0;
  window->GetPosition(h, v);
  FWRect r = window->GetClientRect();
  r.Offset(h - r.left, v - r.top);
  r.Inflate(1);
  return r;
}

// Draws the pressed image while the mouse is inside the part.
class IconTracker : public MouseTrack {
 public:
  IconTracker(FWWindow* window, const FWRect& rect, const DiskImage* normal, const DiskImage* pressed)
      : context_(window), rect_(rect), normal_(normal), pressed_(pressed) {}
  void OnBegin() override { Show(true); }
  void OnMove() override {
    const bool in = Inside();
    if (in != shownPressed_) Show(in);
  }
  void OnEnd() override {
    inside_ = Inside();
    Show(false);
  }
  bool WasInside() const { return inside_; }

 private:
  bool Inside() const {
    const FWPoint p = GetCurrentPoint();
    return p.h >= rect_.left && p.h < rect_.right && p.v >= rect_.top && p.v < rect_.bottom;
  }
  void Show(bool pressed) {
    shownPressed_ = pressed;
    const DiskImage* image = pressed ? pressed_ : normal_;
    if (image) context_.DrawImage(image, rect_);
  }
  FWDrawContext context_;
  FWRect rect_;
  const DiskImage* normal_;
  const DiskImage* pressed_;
  bool shownPressed_ = false;
  bool inside_ = false;
};

}  // namespace

// ---- Parts.

void FWWindow::AddStandardFrameParts() {
  const int base = layer_ == 3 ? 66 : 60;
  AddFramePart(FrameImage(base), FrameImage(base + 1), kCloseFramePart, 0, false);
  AddFramePart(FrameImage(base + 4), FrameImage(base + 5), kZoomFramePart, 0, true);
  AddFramePart(FrameImage(base + 2), FrameImage(base + 3), kHostFramePart, 3, false);
  SetFramePartEnabled(kCloseFramePart, IsCloseBoxEnabled());
  SetFramePartEnabled(kZoomFramePart, IsZoomBoxEnabled());
  SetFramePartEnabled(kHostFramePart, GetHost() != nullptr);
}

bool FWWindow::AddFramePart(DiskImage* normal, DiskImage* pressed, std::int32_t id, std::int16_t gap,
                            bool rightAligned) {
  // The table has room for 8; a ninth would overwrite the window's fields.
  if (framePartCount_ >= kMaxFrameParts) return false;
  frameParts_[framePartCount_++] = FramePart{normal, pressed, gap, true, rightAligned, id};
  return true;
}

void FWWindow::SetFramePartEnabled(std::int32_t id, bool enabled) {
  for (int i = 0; i < framePartCount_; ++i)
    if (frameParts_[i].id == id) {
      frameParts_[i].enabled = enabled;
      return;
    }
}

bool FWWindow::GetFramePartRect(int index, FWRect& out) const {
  if (index < 0 || index >= framePartCount_) return false;
  int left = 9;
  int right = clientRect_.right - (layer_ == 3 ? 20 : 24);
  for (int i = 0; i <= index; ++i) {
    const FramePart& part = frameParts_[i];
    FWRect r = ImageRect(part.normal);
    const int top = int(13.5 - r.Height() / 2.0);
    r.Offset((part.rightAligned ? right : left) - r.left, top - r.top);
    if (part.rightAligned)
      right -= r.Width() + part.gap + 3;
    else
      left += r.Width() + part.gap + 3;
    out = r;
  }
  return true;
}

void FWWindow::DrawFrameParts(FWDrawContext* context) {
  for (int i = 0; i < framePartCount_; ++i) {
    const FramePart& part = frameParts_[i];
    FWRect r;
    if (part.enabled && part.normal && GetFramePartRect(i, r)) context->DrawImage(part.normal, r);
  }
}

std::int32_t FWWindow::FindFramePart(FWPoint global) {
  // Floating windows and layer 5 draw no frame: nothing there to press.
  if (layer_ == 4 || layer_ == 5) return 0;
  const OriginOff off(this);
  GlobalToLocal(global);
  for (int i = 0; i < framePartCount_; ++i) {
    const FramePart& part = frameParts_[i];
    FWRect r;
    if (!part.enabled || !part.normal || !GetFramePartRect(i, r)) continue;
    if (global.h >= r.left && global.h < r.right && global.v >= r.top && global.v < r.bottom) return part.id;
  }
  return 0;
}

bool FWWindow::TrackFramePart(std::int32_t id, FWPoint) {
  int index = -1;
  for (int i = 0; i < framePartCount_ && index < 0; ++i)
    if (frameParts_[i].id == id) index = i;
  if (index < 0 || !frameParts_[index].normal) return false;
  const OriginOff off(this);
  FWRect r;
  GetFramePartRect(index, r);
  IconTracker tracker(this, r, frameParts_[index].normal, frameParts_[index].pressed);
  FWPoint now;
  GetMouse(now);
  tracker.Start(this, now);
  tracker.Track();
  return tracker.WasInside();
}

std::int32_t FWWindow::GetTitleSpace(FWRect& out) const {
  const FWRect& c = clientRect_;
  out = FWRect(c.left + 3, c.top + 3, c.right - 3, c.top + 25);
  bool anyRight = false;
  for (int i = 0; i < framePartCount_; ++i) {
    const FramePart& part = frameParts_[i];
    FWRect r;
    if (!part.enabled || !part.normal || !GetFramePartRect(i, r)) continue;
    if (part.rightAligned) {
      anyRight = true;
      out.right = std::int16_t(std::min<int>(out.right, r.left));
    } else if (r.right > out.left) {
      out.left = r.right;
    }
  }
  out.left = std::int16_t(out.left + 6);
  out.right = std::int16_t(out.right - (anyRight ? 6 : 4));
  out.top = std::int16_t(out.top + 4);
  out.bottom = std::int16_t(out.bottom - 4);
  return out.Width();
}

std::int32_t FWTitleBaseline(FWDrawContext* context) {
  std::int32_t ascent = 0, descent = 0, leading = 0;
  FWGetFontMetrics(context->GetFont(), ascent, descent, leading);
  return (ascent + descent + 25) / 2 - descent;
}

void FWWindow::DrawFrame(FWDrawContext* context) {
  if (layer_ == 4 || layer_ == 5) return;
  const OriginOff off(this);
  FWForeColorSaver fore(context);
  FWFontSaver font(context);
  const FWRect clip = context->SetClipRect(nullptr);
  context->SetForeColor(FWGetStandardColor(0));
  context->SetPenMode(0);

  FWRect r = UpdateClientRect();
  context->DrawRaisedFrame(r);
  r.Inflate(-1);
  context->FrameRect(r);
  r.Inflate(-1);
  context->FrameRect(r);
  const FWRect s(r.left + 1, r.top + 1, r.right - 1, r.top + 21);
  context->FrameRect(s);
  context->MoveTo(s.left, s.bottom);
  context->LineTo(s.right - 1, s.bottom);
  context->MoveTo(s.left, s.bottom + 1);
  context->LineTo(s.right - 1, s.bottom + 1);
  FWRect fill = s;
  fill.Inflate(-3);
  const FWColor titleColor = highlighted_ ? activeTitleColor_ : titleColor_;
  context->PaintRectWithColor(&fill, titleColor);

  const std::string_view title(title_.CString(), title_.Length());
  auto drawTitle = [&](int h, int v, int width, const FWRect* box) {
    auto one = [&](int dh, int dv, const FWColor& color) {
      context->SetForeColor(color);
      if (box) {
        FWRect b = *box;
        b.Offset(dh, dv);
        context->DrawStringAt(b.left, v + dv, title, width);
      } else {
        context->MoveTo(h + dh, v + dv);
        context->DrawStringInWidth(title, width);
      }
    };
    if (highlighted_) {
      one(1, 1, kFWBlack);
      one(0, 0, kFWWhite);
    } else {
      one(0, 0, titleTextColor_);
    }
  };
  if (layer_ != 1) {
    DrawFrameParts(context);
    context->SetFont(titleFont_);
    FWRect space;
    const int b = GetTitleSpace(space);
    const int width = FWGetTextWidth(titleFont_, title.data(), std::int32_t(title.size()));
    if (width / 2 < b || b >= 30) drawTitle(layer_ == 3 ? space.left + 2 : 46, FWTitleBaseline(context), b, nullptr);
  } else if (!title.empty()) {
    context->SetFont(titleFont_);
    const int a = s.Width() - 15;
    const int w = FWGetTextWidth(titleFont_, title.data(), std::int32_t(title.size())) + 12;
    if (w / 2 < a || a >= 30) {
      FWRect box = s;
      if (w < a) {
        box.right = std::int16_t(box.left + w);
        box.Offset(a / 2 - w / 2, 0);
      }
      drawTitle(box.left, FWTitleBaseline(context), a, &box);
    }
  }
  context->SetFont(textFont_);

  context->DrawSunkenFrame(r, false);
  r.Inflate(-1);
  context->SetForeColor(kFWBlack);
  context->FrameRect(r);
  r.Inflate(-1);
  context->DrawRaisedFrame(r, &titleColor);
  context->SetClipRect(&clip);
}

// ---- The grow box.

void FWWindow::SetGrowBoxSize(std::int32_t width, std::int32_t height) {
  if (width < 4 || height < 4) width = height = 0;
  if (width == growWidth_ && height == growHeight_) return;
  // The larger of the old and new boxes is cleared.
  const std::int32_t oldWidth = growWidth_, oldHeight = growHeight_;
  growWidth_ = std::max(width, oldWidth);
  growHeight_ = std::max(height, oldHeight);
  if (HasGrowBox()) InvalidateGrowBox();
  growWidth_ = width;
  growHeight_ = height;
}

FWRect FWWindow::GetGrowBoxRect() const {
  if (!HasGrowBox()) return FWRect();
  const FWRect c = GetContentRect();
  FWRect r(c.right - growWidth_, c.bottom - growHeight_, c.right, c.bottom);
  if (insetFrame_) r.Offset(1, 1);
  return r;
}

void FWWindow::InvalidateGrowBox() {
  if (!HasGrowBox() || !native_.handle) return;
  const FWRect r = GetGrowBoxRect();
  FWDrawContext context(this);
  context.PaintRectWithColor(&r, GetBackgroundColor());
  InvalidateRect(&r);
}

void FWWindow::DrawGrowBox(FWDrawContext* context) {
  std::int32_t id = 400;
  switch (resizeFlags_) {
    case 0x01: id = 404; break;
    case 0x02: id = 402; break;
    case 0x04: id = 403; break;
    case 0x08: id = 401; break;
    default: break;
  }
  if (!growPicture_) growPicture_ = DiskImage::Acquire(id, Atlas::MakeFourCC("PICT"));
  const bool tiled = resizeFlags_ == 0x01 || resizeFlags_ == 0x02 || resizeFlags_ == 0x04 || resizeFlags_ == 0x08;
  FWDrawGrowBox(context, GetGrowBoxRect(), growPicture_, tiled);
}

void FWDrawGrowBox(FWDrawContext* context, const FWRect& rect, const DiskImage* picture, bool tiled) {
  FWForeColorSaver fore(context);
  const FWPoint pen = context->GetPenPosition();
  FWRect r = rect;
  context->SetForeColor(kFWBlack);
  context->FrameRect(r);
  if (r.Width() >= 7 && r.Height() >= 7) {
    context->SetForeColorRGB(204, 204, 204);
    context->DrawPoint(r.left + 1, r.bottom - 2);
    context->DrawPoint(r.right - 2, r.top + 1);
    context->SetForeColor(kFWWhite);
    context->MoveTo(r.left + 1, r.bottom - 3);
    context->LineTo(r.left + 1, r.top + 1);
    context->LineTo(r.right - 3, r.top + 1);
    context->SetForeColorRGB(153, 153, 153);
    context->MoveTo(r.left + 2, r.bottom - 2);
    context->LineTo(r.right - 2, r.bottom - 2);
    context->LineTo(r.right - 2, r.top + 2);
    r.Inflate(-2);
  } else {
    r.Inflate(-1);
  }
  if (picture && picture->HasPixels()) {
    if (tiled)
      context->TileRectWithBuffer(picture, 0, 0, r);
    else
      context->DrawImage(picture, r);
  }
  context->MoveTo(pen.h, pen.v);
}

// ---- Keeping the title strip on a screen.

FWRect FWWindow::ConstrainTitleStrip(const FWRect& rect, FWPoint point, bool clip) const {
  FWRect r = rect;
  const FWScreen* screens = FWGetMainScreen();
  if (const FWScreen* menuScreen = FirstScreenWithMenuBar(screens)) {
    const FWRect& b = menuScreen->bounds;
    const bool inScreen = point.h >= b.left && point.h < b.right && point.v >= b.top && point.v < b.bottom;
    const int usableTop = menuScreen->rect.top - 1;
    if (inScreen && r.top < usableTop) {
      if (clip)
        r.top = std::int16_t(usableTop);
      else
        r.Offset(0, usableTop - r.top);
    }
  }
  const FWRect strip(r.left, r.top, r.right, r.top + 25);
  int widest = 0, tallest = 0;
  for (const FWScreen* s = screens; s; s = s->next) {
    FWRect part;
    if (strip.Intersect(s->bounds, &part)) {
      widest = std::max(widest, part.Width());
      tallest = std::max(tallest, part.Height());
    }
  }
  if (widest >= 10 && tallest >= 10) return r;
  return FWRect(0, 0, 0, 0);
}

FWRect FWWindow::ConstrainToScreen(const FWRect& rect, FWPoint point) const {
  return ConstrainTitleStrip(rect, point, false);
}

FWRect FWWindow::ConstrainToScreenClip(const FWRect& rect, FWPoint point) const {
  return ConstrainTitleStrip(rect, point, true);
}

// ---- Moving and resizing.

void FWDragWindowOutline(FWRect& rect, FWPoint start, FWWindow* window) {
  if (!FWIsMouseButtonDown()) return;
  DragOutline outline(window);
  const FWRect startRect = rect;
  rect = window->ConstrainToScreen(rect, start);
  if (rect.IsEmpty()) rect = startRect;
  outline.SetRect(rect);
  outline.Show();
  FWPoint last = start;
  while (FWIsMouseButtonDown()) {
    FWPoint mouse;
    FWGetGlobalMouse(mouse);
    if (std::abs(mouse.h - last.h) <= 1 && std::abs(mouse.v - last.v) <= 1) continue;
    last = mouse;
    FWRect moved = startRect;
    moved.Offset(mouse.h - start.h, mouse.v - start.v);
    moved = window->ConstrainToScreen(moved, mouse);
    rect = moved.IsEmpty() ? startRect : moved;
    outline.SetRect(rect);
  }
}

void FWWindow::DoDrag(FWEvent* event) {
  const FWRect before = PlacedRect(this);
  FWRect r = before;
  FWDragWindowOutline(r, event->globalWhere, this);
  if (r == before) return;
  MoveTo(r.left + 1, r.top + 1);
  RememberPlacement();
}

bool FWWindow::HandleFrameClick(FWEvent* event) {
  const FWWindow* target = FWGetEventDispatcher()->GetTargetWindow();
  if (target && target != this && target->GetLayer() == 1) return false;
  const FWPoint p = event->globalWhere;
  const FWRect R = PlacedRect(this);

  enum : std::uint32_t { kLeft = 0x01, kTop = 0x02, kRight = 0x04, kBottom = 0x08 };
  std::uint32_t edges = 0;  // the edges that move
  bool corner = false;
  std::uint32_t cornerBit = 0;
  FWRect grow = GetGrowBoxRect();
  if (HasGrowBox()) {
    std::int32_t h = 0, v = 0;
    GetPosition(h, v);
    grow.Offset(h + GetOriginH() - clientRect_.left, v + GetOriginV() - clientRect_.top);
  }
  if (HasGrowBox() && p.h >= grow.left && p.h < grow.right && p.v >= grow.top && p.v < grow.bottom) {
    edges = kRight | kBottom;
    corner = true;
    cornerBit = 0x80;
  } else {
    std::uint32_t horizontal = 0, vertical = 0;
    if (std::abs(p.h - R.left) <= 4) horizontal = kLeft;
    else if (std::abs(p.h - R.right) <= 4) horizontal = kRight;
    if (std::abs(p.v - R.top) <= 4) vertical = kTop;
    else if (std::abs(p.v - R.bottom) <= 4) vertical = kBottom;
    if (horizontal && !vertical) {
      if (std::abs(p.v - R.top) <= 12) vertical = kTop;
      else if (std::abs(p.v - R.bottom) <= 12) vertical = kBottom;
    } else if (vertical && !horizontal) {
      if (std::abs(p.h - R.left) <= 12) horizontal = kLeft;
      else if (std::abs(p.h - R.right) <= 12) horizontal = kRight;
    }
    if (!horizontal && !vertical) return false;
    edges = horizontal | vertical;
    corner = horizontal && vertical;
    if (corner) cornerBit = (vertical == kTop ? (horizontal == kLeft ? 0x10 : 0x20) : (horizontal == kLeft ? 0x40 : 0x80));
  }
  // What the resize flags allow.
  if (corner && !(resizeFlags_ & cornerBit)) {
    const std::uint32_t horizontal = edges & (kLeft | kRight), vertical = edges & (kTop | kBottom);
    edges = (resizeFlags_ & horizontal) ? horizontal : (resizeFlags_ & vertical) ? vertical : 0;
  } else if (!corner && !(resizeFlags_ & edges)) {
    edges = 0;
  }
  if (!edges) return false;

  FWRect r = R;
  {
    DragOutline outline(this, R);
    outline.Show();
    FWPoint last = p;
    while (FWIsMouseButtonDown()) {
      FWPoint mouse;
      FWGetGlobalMouse(mouse);
      if (mouse == last) continue;
      last = mouse;
      const int dh = mouse.h - p.h, dv = mouse.v - p.v;
      FWRect n = R;
      if (edges & kLeft) n.left = std::int16_t(R.left + dh);
      if (edges & kRight) n.right = std::int16_t(R.right + dh);
      if (edges & kTop) n.top = std::int16_t(R.top + dv);
      if (edges & kBottom) n.bottom = std::int16_t(R.bottom + dv);
      // The size limits: the dragged edge goes back.
      const FWRect& limits = GetSizeLimits();
      auto hold = [](int size, int least, int most) { return std::clamp(size, least, std::max(least, most)); };
      const int width = hold(n.Width(), limits.left, limits.right);
      const int height = hold(n.Height(), limits.top, limits.bottom);
      if (edges & kLeft) n.left = std::int16_t(n.right - width);
      else n.right = std::int16_t(n.left + width);
      if (edges & kTop) n.top = std::int16_t(n.bottom - height);
      else n.bottom = std::int16_t(n.top + height);
      std::int32_t w = n.Width(), h = n.Height();
      ConstrainSize(w, h, !(edges & (kLeft | kRight)), !(edges & (kTop | kBottom)));
      n = FWRect(n.left, n.top, n.left + w, n.top + h);
      n = ConstrainToScreenClip(n, mouse);
      r = n.IsEmpty() ? R : n;
      outline.SetRect(r);
    }
  }
  if (r == R) return false;
  r.Inflate(-1);
  std::int32_t h = 0, v = 0;
  GetPosition(h, v);
  const bool moved = r.left != h || r.top != v;
  if (moved) {
    Hide();
    MoveTo(r.left, r.top);
  }
  SetSize(r.Width(), r.Height());
  RememberPlacement();
  if (moved)
    Show();
  else
    InvalidateRect(nullptr);
  if (FWView* root = ViewMngr().GetViewTree()) root->SetFrame(GetContentRect());
  return true;
}
