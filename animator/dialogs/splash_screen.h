#pragma once
// The splash window: a background picture with a line of progress text and
// a progress bar under it, advanced by the start-up sequence; built afresh
// it is the about box.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "framework/window.h"

class DiskImage;
class FWDrawContext;

// Layout 129: the background (item 1), the text line (2), the bar (3) and
// the two picture groups (7, 8).
constexpr std::int32_t kSplashLayout = 129;

class TWSplashScreen : public FWWindow {
 public:
  TWSplashScreen();
  ~TWSplashScreen() override;

  // Shows, brings to the front and paints the whole window at once.
  void ShowNow();
  // Each redraws what it changed at once: no event loop runs at start-up.
  void BeginProgress(std::int32_t steps);
  void SetStep(std::int32_t step, const FWString& text);
  void SetText(const FWString& text);

  bool CanClose() override;
  void Draw(FWEvent* event, FWDrawContext* context) override;
  void DrawItem(FWDrawContext* context, std::int32_t item);

  std::int32_t Step() const { return step_; }
  std::int32_t StepCount() const { return steps_; }
  const FWString& Text() const { return text_; }

 private:
  void DrawBackgroundUnder(FWDrawContext* context, const FWRect& item);
  void DrawPictureItem(FWDrawContext* context, std::int32_t item, DiskImage* picture);
  void Redraw(bool bar);

  DiskImage* background_ = nullptr;
  DiskImage* first_ = nullptr;
  DiskImage* second_ = nullptr;
  std::int32_t step_ = 0;
  std::int32_t steps_ = 0;
  FWStr<255> text_;
};

// The filled part of the bar inside the item: from the left edge over
// step / steps of the width, inset by one pixel; empty without steps.
FWRect Splash_BarFill(const FWRect& item, std::int32_t step, std::int32_t steps);
// The colour of a row of the filled part: t x (223, 232, 241) +
// (1 - t) x (188, 196, 209), t running from 1 on the first row to 0 on the
// last.
void Splash_BarRowColor(std::int32_t row, std::int32_t rows, std::uint8_t rgb[3]);

// The start-up splash (null when there is none).
TWSplashScreen* Splash_Window();
bool Splash_IsShown();
// Installs the splash into its service slot.
void Splash_Install();
// Back to the state before start-up: no splash, the show request set.
void Splash_Reset();
