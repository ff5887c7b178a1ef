#pragma once
// The splash screen as the application object and its start-up sequence
// reach it: shown while the program starts, advanced step by step, hidden
// by the first click, key, command or opened file; the about box is the
// same window built afresh.
#include <cstdint>

#include "base/service_slot.h"

class FWString;

class SplashServices {
 public:
  virtual ~SplashServices() = default;
  virtual void App_ResetSplashFlags() = 0;
  virtual void App_ShowSplash() = 0;
  virtual void App_HideSplash() = 0;
  virtual void App_DestroySplash() = 0;
  // A step count of 0 blanks the progress text and bar.
  virtual void Splash_BeginProgress(std::int32_t steps) = 0;
  virtual void Splash_SetStep(std::int32_t step, const FWString& text) = 0;
  virtual void Splash_SetText(const FWString& text) = 0;
  virtual void Splash_RunAboutBox() = 0;
};

using Splash = ServiceSlot<SplashServices>;
