#pragma once
// Windows that stay open beside the host (the run's progress and error
// windows), kept by a CModelessOwner, and the bar that shows a run's
// progress in a user view.
#include <cstdint>

#include "plugins/cloth/modeless_owner.h"
#include "plugins/kit/ui/items.h"
#include "plugins/kit/ui/window.h"

class CTWU_ModelessWin : public CTWU_Window, public CModelessWindowBase {
 public:
  CTWU_ModelessWin(std::int32_t windowId, const char* title, CModelessOwner* owner);
  // Tells the owner, so it keeps no pointer to a destroyed window.
  ~CTWU_ModelessWin() override;

  // Shows the window and returns at once; false without a host dialog.
  bool Run() override;
  void Show();
  void Hide() override;
  // Push buttons go to the owner.
  void ItemHit(std::int16_t id) override;

  bool IsShown() const override { return shown_; }
  std::int32_t WindowId() const override { return windowId_; }

 private:
  std::int32_t windowId_;
  bool shown_ = false;
  CModelessOwner* owner_;
};

// A bar over [minimum, maximum] filled up to the value.
class CTWU_Indicator : public CTWU_Item1 {
 public:
  // colour: bytes 1 to 3 red, green, blue; null for the default.
  explicit CTWU_Indicator(TW_Control control, const std::uint8_t* colour = nullptr);
  std::int32_t Draw() override;
  // The value moves into the new range.
  void SetRange(std::int32_t minimum, std::int32_t maximum);
  // Not clamped: the caller keeps it in the range.  Draws at once.
  void SetValue(std::int32_t v) override;
  float Fraction() const;
  std::int32_t Minimum() const { return minimum_; }
  std::int32_t Maximum() const { return maximum_; }

 private:
  std::uint8_t colour_[4] = {0xFF, 0x40, 0x40, 0x80};
  std::int32_t minimum_ = 0, maximum_ = 100;
};
