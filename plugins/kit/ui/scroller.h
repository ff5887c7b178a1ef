#pragma once
// A scroll bar drawn from pictures inside its owner's area: two arrows, a
// thumb and the track, a value range, and an owner told of every change.
// The owner draws it and hands it the presses that fall on it.
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/kit/ui/images.h"

class CScroller;

class CScrollerOwner {
 public:
  virtual ~CScrollerOwner() = default;
  virtual void ScrollerChanged(CScroller& scroller, std::int32_t value);
};

class CScroller : public CTWU_ImgArr {
 public:
  static constexpr std::int16_t kDefaultImages = 16027;
  enum : std::uint32_t { kHorizontal = 0x1, kArrow0Pressed = 0x4, kArrow1Pressed = 0x8, kThumbPressed = 0x10,
                         kTrackPressed = 0x20 };

  // orientation 1 vertical, 2 horizontal; imageBase -1 for the default pictures.
  CScroller(CScrollerOwner* owner, const TW_Rect& bounds, std::int32_t page, std::int32_t orientation,
            std::int32_t imageBase);
  ~CScroller() override;
  virtual void Draw();
  // Takes a press inside the scroller and follows the mouse until release.
  virtual bool Track(std::int32_t h, std::int32_t v, TW_Control control);
  virtual void TrackArrow0(std::int32_t h, std::int32_t v, TW_Control control);
  virtual void TrackArrow1(std::int32_t h, std::int32_t v, TW_Control control);
  virtual void TrackThumb(std::int32_t h, std::int32_t v, TW_Control control);
  virtual void TrackPage(std::int32_t h, std::int32_t v, TW_Control control);
  virtual void DrawPart0();
  virtual void DrawPart1();
  virtual void DrawThumb();
  virtual void DrawTrack();

  // Clamped into 16 bits, as everything the kit draws.
  void SetBounds(const TW_Rect& r);
  void SetRange(std::int32_t minimum, std::int32_t maximum, std::int32_t value);
  // Answers whether the value changed; the owner hears of it, or always with force.
  bool Step(std::int32_t delta, bool force);

  std::int32_t Value() const { return value_; }
  std::int32_t Page() const { return page_; }
  void SetPage(std::int32_t page) { page_ = page; }
  std::int32_t Minimum() const { return minimum_; }
  std::int32_t Maximum() const { return maximum_; }
  const TW_Rect& Bounds() const { return bounds_; }
  std::uint32_t Flags() const { return flags_; }
  const TW_Rect& Part(int part) const { return part == 3 ? inner_ : parts_[part]; }

 private:
  bool Horizontal() const { return flags_ & kHorizontal; }
  std::int32_t Along(std::int32_t h, std::int32_t v) const { return Horizontal() ? h : v; }
  // The run of the thumb's centre; empty (end <= start) when the strip is
  // too short for both arrows and the thumb.
  void ThumbRun(std::int32_t& start, std::int32_t& end) const;
  bool ThumbFits() const;
  void CentreThumb(std::int32_t centre);
  void PlaceThumb();
  std::int32_t ValueAt(std::int32_t coordinate) const;
  // -1 before the thumb, 1 after it, 0 elsewhere.
  int HalfAt(std::int32_t h, std::int32_t v) const;
  void DrawPart(int part);
  void Redraw(TW_Control control);
  void TrackArrow(int part, std::int32_t h, std::int32_t v, TW_Control control);

  TW_Rect bounds_{}, inner_{};
  TW_Rect parts_[3] = {};
  std::int32_t value_ = 0, minimum_ = 0, maximum_ = 0, page_ = 0;
  std::uint32_t flags_ = 0;
  CScrollerOwner* owner_ = nullptr;
};
