/*
 * Computes rectangles in int or double, cutting the sides to 16 bits when they are stored, and
 * finds the screen a point or rectangle belongs to. The screen searches walk the linked list in
 * order and rest on Contains and Intersect, whose strict edge tests decide what they find. They
 * return pointers into the caller's list, so a result lives no longer than that list. The screen
 * scale is a separate value shared by the whole process.
 */
#include "base/fw_rect.h"

#include <algorithm>
#include <cmath>

void FWPoint::PinInto(const FWRect& r) {
  // std::clamp needs its lower bound first, so the sides are ordered here and an inverted
  // rectangle works too.
  h = std::clamp(h, std::min(r.left, r.right), std::max(r.left, r.right));
  v = std::clamp(v, std::min(r.top, r.bottom), std::max(r.top, r.bottom));
}

void FWRect::Offset(int dh, int dv) {
  Set(left + dh, top + dv, right + dh, bottom + dv);
}

void FWRect::Inflate(int n) { Set(left - n, top - n, right + n, bottom + n); }

bool FWRect::Contains(FWPoint p) const { return left < p.h && p.h < right && top < p.v && p.v < bottom; }

// Strict on the edges: a rectangle does not contain itself or one that shares a side with it.
bool FWRect::ContainsRect(const FWRect& r) const {
  return left < r.left && r.left < right && left < r.right && r.right < right && top < r.top && r.top < bottom &&
         top < r.bottom && r.bottom < bottom;
}

bool FWRect::Intersect(const FWRect& other, FWRect* result) const {
  // Settled before result is written, so result may be either of the two rectangles.
  bool overlap = left < other.right && top < other.bottom && other.left < right && other.top < bottom;
  if (result) {
    if (overlap) {
      *result = FWRect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                       std::min(bottom, other.bottom));
    } else {
      *result = FWRect();
    }
  }
  return overlap;
}

void FWRect::Union(const FWRect& other, FWRect& result) const {
  result = FWRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                  std::max(bottom, other.bottom));
}

FWPoint FWRect::Center() const {
  return FWPoint(std::int16_t(top + (bottom - top) / 2), std::int16_t(left + (right - left) / 2));
}

void FWRect::CenterIn(const FWRect& outer) {
  int w = Width(), h = Height();
  int l = outer.left + (outer.Width() - w) / 2;
  int t = outer.top + (outer.Height() - h) / 2;
  Set(l, t, l + w, t + h);
}

void FWRect::MoveToOrigin() { Set(0, 0, Width(), Height()); }

void FWRect::FitAspect(const FWRect& s, std::int16_t mode) {
  // Halves go up, for negative values too: 2.5 becomes 3 and -2.5 becomes -2.
  auto round = [](double x) { return int(std::floor(x + 0.5)); };
  double w1 = Width(), h1 = Height(), w2 = s.Width(), h2 = s.Height();
  bool sWider = !(w2 / h2 <= w1 / h1);
  switch (mode) {
    case 0:
      // For a 400 by 300 shape and a 1600 by 900 s at the origin, half is 400 * 900 / 600 = 600,
      // so the result spans 200 to 1400 at full height.
      if (sWider) {
        double half = w1 * h2 / (2 * h1);
        Set(round(s.left + w2 / 2 - half), s.top, round(half + s.left + w2 / 2), s.bottom);
      } else {
        double half = h1 * w2 / (2 * w1);
        Set(s.left, round(s.top + h2 / 2 - half), s.right, round(half + s.top + h2 / 2));
      }
      break;
    case 1:
      // One side is kept and the other grows: 400 by 300 takes the shape of 1600 by 900 by
      // widening to about 533.
      if (sWider) {
        double half = w2 * h1 / (2 * h2);
        Set(round(left + w1 / 2 - half), top, round(half + left + w1 / 2), bottom);
      } else {
        double half = h2 * w1 / (2 * w2);
        Set(left, round(top + h1 / 2 - half), right, round(half + top + h1 / 2));
      }
      break;
    case 2:
      if (sWider) {
        Set(s.left, s.top, round(s.left + w1 * h2 / h1), s.bottom);
      } else {
        Set(s.left, s.top, s.right, round(s.top + h1 * w2 / w1));
      }
      break;
    default:
      *this = FWRect();
  }
}

const FWScreen* FirstScreenWithMenuBar(const FWScreen* screens) {
  for (const FWScreen* s = screens; s; s = s->next) {
    if (s->hasMenuBar) return s;
  }
  return nullptr;
}

const FWScreen* ScreenContainingPoint(const FWScreen* screens, FWPoint p) {
  for (const FWScreen* s = screens; s; s = s->next) {
    if (s->bounds.Contains(p)) return s;
  }
  return nullptr;
}

const FWScreen* ScreenNearest(const FWScreen* screens, FWPoint p) {
  // Contains is strict, so a point on a screen's edge goes on to the search below.
  if (const FWScreen* s = ScreenContainingPoint(screens, p)) return s;
  const FWScreen* vertical = nullptr;
  const FWScreen* side = nullptr;
  long verticalDistance = 99999999, sideDistance = 99999999;
  for (const FWScreen* s = screens; s; s = s->next) {
    const FWRect& b = s->bounds;
    bool inColumn = b.left <= p.h && p.h < b.right;
    if (inColumn) {
      long d = -1;
      if (p.v < b.top) d = b.top - p.v;
      else if (p.v >= b.bottom) d = p.v - b.top;
      if (d >= 0 && d < verticalDistance) verticalDistance = d, vertical = s;
    } else {
      long d = -1;
      if (p.h < b.left) d = b.left - p.h;
      else if (p.h >= b.right && p.v >= b.bottom) d = p.v - b.top;
      if (d >= 0 && d < sideDistance) sideDistance = d, side = s;
    }
  }
  // A screen whose columns hold the point wins over one to the side, whatever the distances.
  if (vertical) return vertical;
  if (side) return side;
  return FirstScreenWithMenuBar(screens);
}

const FWScreen* ScreenWithLargestOverlap(const FWScreen* screens, const FWRect& r) {
  const FWScreen* best = screens;
  // Lower than any area, so the first screen wins when nothing overlaps; on equal areas the
  // earlier one stays.
  long bestArea = -1;
  for (const FWScreen* s = screens; s; s = s->next) {
    FWRect overlap;
    long area = s->bounds.Intersect(r, &overlap) ? long(overlap.Height()) * overlap.Width() : 0;
    if (area > bestArea) bestArea = area, best = s;
  }
  return best;
}

void AllScreensBounds(const FWScreen* screens, FWRect& result) {
  result = FWRect();
  if (!screens) return;
  // Union does not skip empty rectangles, so starting from the all-zero one would pull the origin
  // into the result.
  result = screens->bounds;
  for (const FWScreen* s = screens->next; s; s = s->next) result.Union(s->bounds, result);
}

namespace {
float screenScale = 1.0f;
}

float GetScreenScale() { return screenScale; }

void SetScreenScale(float scale) {
  // A NaN fails this test as well and leaves the scale alone.
  if (scale > 1.0f) screenScale = scale;
}

void ResetScreenScale() { screenScale = 1.0f; }
