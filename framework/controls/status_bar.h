#pragma once
// Progress meters: StatusBar, a horizontal meter 14 high with a minimum, a
// maximum and a value; Process, a meter with a title above it and the
// units, the value and the maximum below it.  Neither has a factory: code
// makes them.
#include <cstdint>

#include "base/fw_string.h"
#include "framework/controls/control_images.h"
#include "framework/fw_list.h"
#include "framework/view.h"

class StatusBar : public FWView {
 public:
  StatusBar() = default;
  StatusBar(FWWindow* window, std::int32_t minimum, std::int32_t maximum);
  ~StatusBar() override = default;

  FWView* Duplicate(FWPoint offset) override;
  // Bottom = top + 14, then the fill again.
  void SetFrame(const FWRect& frame) override;
  // The value becomes 0; the fill and the drawing stay.
  void ResetValue() override { value_ = 0; }
  void Draw(FWDrawContext* context) override;
  std::int32_t GetControlKind(std::int32_t n) const override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  // Clamps the value to the range and sets the fill, (width - 4) x value /
  // maximum, held within 0..width - 4 (kept when the maximum is 0); the
  // strip that changed is invalidated.
  void SetValue(std::int32_t value);
  std::int32_t GetValue() const { return value_; }
  std::int32_t GetMinimum() const { return minimum_; }
  std::int32_t GetMaximum() const { return maximum_; }
  std::int32_t GetFillWidth() const { return fill_; }
  void SetRange(std::int32_t minimum, std::int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
  }

 protected:
  void DrawMeter(FWDrawContext* context);

 private:
  std::int32_t minimum_ = 0;
  std::int32_t maximum_ = 0;
  std::int32_t value_ = 0;
  std::int32_t fill_ = 0;
  FWRowIcon icon_;
};

class Process : public StatusBar {
 public:
  Process(FWWindow* window, const char* title, std::int32_t minimum, std::int32_t maximum, const char* units);
  ~Process() override = default;

  // The area is the rectangle; the meter 165 x 14 at (top + 15, left + 8).
  void SetFrame(const FWRect& frame) override;
  void Draw(FWDrawContext* context) override;

  void Start(const char* title, const char* units, std::int32_t minimum, std::int32_t maximum, std::int32_t value);
  void SetProgress(std::int32_t value);
  void Step() { SetProgress(GetValue() + 1); }
  void SetText(const FWString& title);
  void SetUnits(const FWString& units);
  void SetMaximum(std::int32_t maximum);
  // Lays out the title, units, value and maximum; draws nothing.
  void Layout();

  // 1, 1024 or 1,048,576 for "Bytes" by the maximum.
  std::int32_t ByteScale() const;
  // "K" or "M" before "Bytes" when scaled; else the units.
  FWStr<31> UnitsLabel() const;
  // Scaled with two decimals, else the whole number.
  FWStr<31> FormatValue(std::int32_t n) const;

  const FWRect& GetArea() const { return area_; }
  const FWString& GetTitle() const { return title_; }
  const FWString& GetValueText() const { return valueText_; }
  const FWString& GetMaximumText() const { return maximumText_; }
  // Part 0 title, 1 units, 2 value, 3 maximum.
  const FWRect& GetPartRect(int part) const { return parts_[part]; }
  ListNode<Process>& ListLink() { return link_; }

 private:
  bool IsBytes() const;
  void LayoutPart(int part);
  void DrawPart(FWDrawContext* context, int part);
  // Erases a part's last place, lays it out again and draws it.
  void RedrawPart(int part);
  FWStr<31> PartText(int part) const;

  FWRect area_;
  FWStr<255> title_;
  FWStr<31> units_;
  FWStr<31> valueText_;
  FWStr<31> maximumText_;
  FWRect parts_[4];
  ListNode<Process> link_;
};
