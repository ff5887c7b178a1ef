#pragma once
// Fill velocity: the keys of the selected rows' speed curves (every key, or
// only the selected ones) take one speed, typed or that of each channel's
// first changed key, in one undo step.  The dialog's answers are kept for
// as long as the program runs.
#include <cstdint>

#include "framework/dialogs.h"

struct FCurveView;
class PathChannelList;

constexpr std::int32_t kFillVelocityDialogId = 806;

struct FillVelocitySettings {
  float speed = 0;
  std::int32_t source = 0;        // 0 the typed speed, 1 each channel's first changed key's
  std::int32_t onlySelected = 0;  // 0 every key, 1 the selected keys
};
FillVelocitySettings& FillVelocity_Settings();

// Layout 806: the speed (6), the source (7) and the keys (8).
class CFillVelocityDialog : public FWModalDialog {
 public:
  enum : std::int32_t { kSpeed = 6, kSource = 7, kKeys = 8 };
  // Made from its layout with the settings shown; false when it cannot be.
  bool Open();
  bool DoControl(FWEventHandler* control) override;
  // The controls into the settings.
  void Accept();
};

// The command of the key menu's Fill Velocity.
void FillVelocity_Run(FCurveView& view, PathChannelList& rows);
