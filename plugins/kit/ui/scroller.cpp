/*
 * Draws a scroll bar from pictures and turns presses on it into value changes. The constructor
 * loads the pictures and sizes the parts, SetBounds places them, and PlaceThumb derives the
 * thumb's place from the value. Track hands a press to the loop of the part it hit, which follows
 * the mouse until release. The loops change the value through Step, except the thumb's, which
 * reads it off the mouse position. Pressed bits in flags_ tell the drawing which picture to use.
 */
#include "plugins/kit/ui/scroller.h"

#include <algorithm>

#include "plugins/kit/ui/drawing.h"

namespace {

bool Inside(const TW_Rect& r, std::int32_t h, std::int32_t v) {
  return r.left <= h && h < r.right && r.top <= v && v < r.bottom;
}

std::int32_t Width(const TW_Rect& r) { return r.right - r.left; }
std::int32_t Height(const TW_Rect& r) { return r.bottom - r.top; }

// A value step in 32 bits, however large the page.
std::int32_t ClampValue(std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

void MoveTo(TW_Rect& r, std::int32_t left, std::int32_t top) {
  const std::int32_t w = Width(r), h = Height(r);
  r = TW_Rect{left, top, left + w, top + h};
}

}  // namespace

void CScrollerOwner::ScrollerChanged(CScroller&, std::int32_t) {}

// The orientation flag and the part sizes have to be set before SetBounds, which places the parts
// by them. Until SetRange gives a range, the bar draws as disabled.
CScroller::CScroller(CScrollerOwner* owner, const TW_Rect& bounds, std::int32_t page, std::int32_t orientation,
                     std::int32_t imageBase)
    : CTWU_ImgArr(nullptr, 0), page_(page), owner_(owner) {
  if (orientation == 2) flags_ |= kHorizontal;
  const std::int32_t base = imageBase == -1 ? kDefaultImages : imageBase;
  // Slots 0..3 normal, 4..7 pressed, 8..11 disabled; a missing one stays empty.
  // An id past 16 bits is missing, not another picture's id wrapped round.
  for (int set = 0; set < 3; ++set)
    for (int part = 0; part < 4; ++part) {
      // With the default base the pressed thumb, set 1 and part 2, is picture 16027 + 100 + 2 =
      // 16129 in slot 6.
      const std::int64_t id = std::int64_t(base) + set * 100 + part;
      if (id == Clamp16(id)) LoadOne(set * 4 + part, static_cast<std::int16_t>(id));
    }
  for (int part = 0; part < 3; ++part) {
    TW_Rect size{};
    if (const TW_ImageBuffer buffer = GetBuffer(part)) TW_GetBufferBounds(buffer, &size);
    parts_[part] = TW_Rect{0, 0, Width(size), Height(size)};
  }
  SetBounds(bounds);
}

CScroller::~CScroller() = default;

void CScroller::SetBounds(const TW_Rect& given) {
  // Kept in the kit's 16 bits, the pixel arithmetic is far from overflow.
  const TW_Rect r{Clamp16(given.left), Clamp16(given.top), Clamp16(given.right), Clamp16(given.bottom)};
  bounds_ = r;
  inner_ = TW_Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  MoveTo(parts_[0], r.left + 1, r.top + 1);
  if (Horizontal()) {
    MoveTo(parts_[1], r.right - 1 - Width(parts_[1]), r.top + 1);
    MoveTo(parts_[2], parts_[0].right, r.top + 1);
  } else {
    MoveTo(parts_[1], r.left + 1, r.bottom - 1 - Height(parts_[1]));
    MoveTo(parts_[2], r.left + 1, parts_[0].bottom);
  }
  PlaceThumb();
}

void CScroller::SetRange(std::int32_t minimum, std::int32_t maximum, std::int32_t value) {
  minimum_ = minimum;
  // std::clamp needs ordered limits, so a maximum below the minimum is raised to it. Equal limits
  // mean a disabled bar.
  maximum_ = std::max(maximum, minimum);
  value_ = std::clamp(value, minimum_, maximum_);
  PlaceThumb();
}

bool CScroller::Step(std::int32_t delta, bool force) {
  const std::int32_t old = value_;
  value_ = std::int32_t(std::clamp<std::int64_t>(std::int64_t(value_) + delta, minimum_, maximum_));
  const bool changed = value_ != old;
  // The thumb moves before the owner is told, so an owner that redraws at once shows it in its new
  // place.
  if (changed) PlaceThumb();
  if (owner_ && (changed || force)) owner_->ScrollerChanged(*this, value_);
  return changed;
}

void CScroller::ThumbRun(std::int32_t& start, std::int32_t& end) const {
  const TW_Rect& thumb = parts_[2];
  if (Horizontal()) {
    // With the first arrow ending at 17, the second starting at 183 and a thumb of 16, the centre
    // runs from 25 to 175.
    start = parts_[0].right + Width(thumb) / 2;
    end = parts_[1].left - Width(thumb) / 2;
  } else {
    start = parts_[0].bottom + Height(thumb) / 2;
    end = parts_[1].top - Height(thumb) / 2;
  }
}

bool CScroller::ThumbFits() const {
  std::int32_t start = 0, end = 0;
  ThumbRun(start, end);
  return end > start;
}

void CScroller::CentreThumb(std::int32_t centre) {
  TW_Rect& thumb = parts_[2];
  if (Horizontal()) {
    MoveTo(thumb, centre - Width(thumb) / 2, thumb.top);
    if (thumb.left < parts_[0].right) MoveTo(thumb, parts_[0].right, thumb.top);
    // An odd thumb can stick out by a pixel: 15 wide and centred on the run's end 176, it spans
    // 169 to 184, past an arrow starting at 183, and is moved back.
    if (thumb.right > parts_[1].left) MoveTo(thumb, parts_[1].left - Width(thumb), thumb.top);
  } else {
    MoveTo(thumb, thumb.left, centre - Height(thumb) / 2);
    if (thumb.top < parts_[0].bottom) MoveTo(thumb, thumb.left, parts_[0].bottom);
    if (thumb.bottom > parts_[1].top) MoveTo(thumb, thumb.left, parts_[1].top - Height(thumb));
  }
}

void CScroller::PlaceThumb() {
  std::int32_t start = 0, end = 0;
  ThumbRun(start, end);
  // A strip shorter than the arrows and the thumb has no run: no thumb.
  if (minimum_ >= maximum_ || end <= start) return;
  // On a run from 25 to 175, value 50 of 0 to 100 gives 50 * 150 / 100 = 75, so the centre is 100.
  // The product can exceed 32 bits.
  const std::int64_t offset =
      (std::int64_t(value_) - minimum_) * (end - start) / (std::int64_t(maximum_) - minimum_);
  CentreThumb(start + std::int32_t(offset) + (value_ == maximum_ ? 1 : 0));
}

// The inverse of PlaceThumb, rounded towards the minimum. It divides by the length of the run,
// which must not be empty; TrackThumb tests ThumbFits first.
std::int32_t CScroller::ValueAt(std::int32_t coordinate) const {
  std::int32_t start = 0, end = 0;
  ThumbRun(start, end);
  const std::int32_t c = std::clamp(coordinate, start, end);
  const std::int64_t v = minimum_ + (std::int64_t(maximum_) - minimum_) * (c - start) / (end - start);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, minimum_, maximum_));
}

int CScroller::HalfAt(std::int32_t h, std::int32_t v) const {
  if (!Inside(inner_, h, v) || Inside(parts_[0], h, v) || Inside(parts_[1], h, v) || Inside(parts_[2], h, v))
    return 0;
  const TW_Rect& thumb = parts_[2];
  const std::int32_t centre = Horizontal() ? (thumb.left + thumb.right) / 2 : (thumb.top + thumb.bottom) / 2;
  const std::int32_t at = Along(h, v);
  return at < centre ? -1 : at > centre ? 1 : 0;
}

void CScroller::DrawPart(int part) {
  int slot = part;
  if (minimum_ < maximum_) {
    // The pressed bits of the arrows and the thumb must stay consecutive, so that shifting finds
    // the part's own: part 2 gives 0x4 << 2 = 0x10.
    if (flags_ & (kArrow0Pressed << part)) slot = part + 4;
  } else {
    slot = part + 8;
  }
  TW_DiskImageRef image = Get(slot);
  if (!image) image = Get(part);
  DrawDiskImage16(GetCurrentContext(), image, FromHostRect(Part(part)), true);
}

void CScroller::DrawPart0() { DrawPart(0); }
void CScroller::DrawPart1() { DrawPart(1); }
void CScroller::DrawThumb() { DrawPart(2); }
// The track picture is a tile repeated over the inner rectangle.
void CScroller::DrawTrack() {
  const int slot = minimum_ < maximum_ ? ((flags_ & kTrackPressed) ? 7 : 3) : 11;
  TW_DiskImageRef image = Get(slot);
  if (!image) image = Get(3);
  const TW_ImageBuffer buffer = image ? TW_GetDiskImageBuffer(image) : nullptr;
  if (!buffer) return;
  TW_Rect tile{};
  TW_GetBufferBounds(buffer, &tile);
  const std::int32_t w = Width(tile), h = Height(tile);
  // A tile without size would never advance the loops below.
  if (w <= 0 || h <= 0) return;
  for (std::int32_t top = inner_.top; top < inner_.bottom; top += h)
    for (std::int32_t left = inner_.left; left < inner_.right; left += w) {
      const TW_Rect dst{left, top, std::min(left + w, inner_.right), std::min(top + h, inner_.bottom)};
      const TW_Rect src{tile.left, tile.top, tile.left + Width(dst), tile.top + Height(dst)};
      TW_DrawImage(GetCurrentContext(), buffer, &src, &dst);
    }
}

void CScroller::Draw() {
  FrameRect16(FromHostRect(bounds_));
  // The track fills the whole inner rectangle, so the other parts have to be drawn after it.
  DrawTrack();
  DrawPart0();
  DrawPart1();
  if (minimum_ < maximum_ && ThumbFits()) DrawThumb();
}

void CScroller::Redraw(TW_Control control) {
  if (!control) return;
  CDialogDC dc(control);
  Draw();
}

bool CScroller::Track(std::int32_t h, std::int32_t v, TW_Control control) {
  if (!Inside(inner_, h, v)) return false;
  // A press on a disabled bar is still taken, but changes nothing.
  if (minimum_ >= maximum_) return true;
  if (Inside(parts_[0], h, v))
    TrackArrow0(h, v, control);
  else if (Inside(parts_[1], h, v))
    TrackArrow1(h, v, control);
  else if (Inside(parts_[2], h, v))
    TrackThumb(h, v, control);
  else
    TrackPage(h, v, control);
  // Drops the pressed bits but keeps the orientation, so the last drawing and the last call to the
  // owner find the bar at rest.
  flags_ &= kHorizontal;
  Redraw(control);
  Step(0, true);
  return true;
}

void CScroller::TrackArrow(int part, std::int32_t h, std::int32_t v, TW_Control control) {
  const std::uint32_t bit = kArrow0Pressed << part;
  const std::int32_t delta = part == 0 ? -1 : 1;
  flags_ |= bit;
  Step(delta, false);
  Redraw(control);
  bool inside = true;
  while (TW_TrackMouseDown(control, &h, &v)) {
    const bool now = Inside(parts_[part], h, v);
    // A mouse held on the arrow does not repeat the step; leaving and coming back does.
    if (now == inside) continue;
    inside = now;
    if (now) {
      flags_ |= bit;
      Step(delta, false);
    } else {
      flags_ &= ~bit;
      Step(0, true);
    }
    Redraw(control);
  }
}

void CScroller::TrackArrow0(std::int32_t h, std::int32_t v, TW_Control control) { TrackArrow(0, h, v, control); }
void CScroller::TrackArrow1(std::int32_t h, std::int32_t v, TW_Control control) { TrackArrow(1, h, v, control); }

void CScroller::TrackThumb(std::int32_t h, std::int32_t v, TW_Control control) {
  flags_ |= kThumbPressed;
  Step(0, true);
  Redraw(control);
  if (!ThumbFits()) return;
  std::int32_t start = 0, end = 0;
  ThumbRun(start, end);
  std::int32_t previous = std::clamp(Along(h, v), start, end);
  while (TW_TrackMouseDown(control, &h, &v)) {
    const std::int32_t at = std::clamp(Along(h, v), start, end);
    // A press without a move must keep the value, since reading it back from a pixel loses
    // precision: value 3 of 0 to 1000 on a run of 150 sits at offset 0, which reads as 0.
    if (at == previous) continue;
    previous = at;
    CentreThumb(at);
    // Set directly, because Step would put the thumb at the value's computed place instead of
    // leaving it under the mouse.
    value_ = ValueAt(at);
    if (owner_) owner_->ScrollerChanged(*this, value_);
    Redraw(control);
  }
}

void CScroller::TrackPage(std::int32_t h, std::int32_t v, TW_Control control) {
  int half = HalfAt(h, v);
  flags_ |= kTrackPressed;
  if (half != 0) Step(ClampValue(std::int64_t(half) * page_), false);
  Redraw(control);
  // Only a move enters a half: a step that carries the thumb past a mouse
  // at rest must not step back.
  std::int32_t previousH = h, previousV = v;
  while (TW_TrackMouseDown(control, &h, &v)) {
    if (h == previousH && v == previousV) continue;
    previousH = h, previousV = v;
    const int now = HalfAt(h, v);
    // HalfAt judges against the thumb's present place, so moving onto the thumb releases the
    // track, and moving off it to either side steps another page.
    if (now == half) continue;
    half = now;
    if (now != 0) {
      flags_ |= kTrackPressed;
      Step(ClampValue(std::int64_t(now) * page_), false);
    } else {
      flags_ &= ~kTrackPressed;
      Step(0, true);
    }
    Redraw(control);
  }
}
