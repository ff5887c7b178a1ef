#pragma once
// 16-bit integer geometry of windows, views, images and screens, in the
// QuickDraw order: points are (v, h), rectangles (top, left, bottom, right).
#include <cstdint>

struct FWRect;

struct FWPoint {
  std::int16_t v = 0;  // grows downward
  std::int16_t h = 0;  // grows to the right

  FWPoint() = default;
  FWPoint(std::int16_t v_, std::int16_t h_) : v(v_), h(h_) {}
  void Set(int h_, int v_) { h = std::int16_t(h_), v = std::int16_t(v_); }
  void Offset(int dh, int dv) { h = std::int16_t(h + dh), v = std::int16_t(v + dv); }
  // Clamps into [left, right] and [top, bottom], both ends included.
  void PinInto(const FWRect& r);
  bool operator==(const FWPoint&) const = default;
};

struct FWRect {
  std::int16_t top = 0;
  std::int16_t left = 0;
  std::int16_t bottom = 0;
  std::int16_t right = 0;

  FWRect() = default;
  FWRect(int left_, int top_, int right_, int bottom_) { Set(left_, top_, right_, bottom_); }
  void Set(int left_, int top_, int right_, int bottom_) {
    top = std::int16_t(top_), left = std::int16_t(left_), bottom = std::int16_t(bottom_), right = std::int16_t(right_);
  }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const FWRect&) const = default;

  void Offset(int dh, int dv);
  void Inflate(int n);
  // Strict on all four sides: points on an edge are outside.
  bool Contains(FWPoint p) const;
  bool ContainsRect(const FWRect& r) const;
  // True when the two overlap (touching is not overlapping); the result gets
  // the overlap, or all zero when there is none.
  bool Intersect(const FWRect& other, FWRect* result = nullptr) const;
  bool Intersects(const FWRect& other) const { return Intersect(other); }
  void Union(const FWRect& other, FWRect& result) const;
  FWPoint Center() const;
  void CenterIn(const FWRect& outer);
  void MoveToOrigin();
  // Mode 0: fit this shape into other, centred; 1: grow this to other's shape
  // around its own centre; 2: as 0, moved to other's top-left corner.
  void FitAspect(const FWRect& other, std::int16_t mode);
};

// A display screen; the list is built by the platform layer.
struct FWScreen {
  FWScreen* next = nullptr;
  FWRect rect;    // in interface units
  FWRect bounds;  // used for containment and overlap tests
  std::int16_t depth = 0;
  std::uint8_t hasMenuBar = 0;
};

// Screen questions over a list of screens (its head; null for no screens).
const FWScreen* FirstScreenWithMenuBar(const FWScreen* screens);
const FWScreen* ScreenContainingPoint(const FWScreen* screens, FWPoint p);
const FWScreen* ScreenNearest(const FWScreen* screens, FWPoint p);
const FWScreen* ScreenWithLargestOverlap(const FWScreen* screens, const FWRect& r);
void AllScreensBounds(const FWScreen* screens, FWRect& result);

// Device pixels per layout unit; starts at 1 and only values above 1 are taken.
float GetScreenScale();
void SetScreenScale(float scale);
// Back to the start value 1, which SetScreenScale never takes: for a process
// that sets up its interface again (and for tests, which share one process).
void ResetScreenScale();
