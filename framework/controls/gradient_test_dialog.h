#pragma once
// The gradient control's test dialog (layout 3011): a gradient control in
// place of group 3 with its blend and intensity (edit texts 4 and 6,
// sliders 5 and 7), its marker rows (radio set 8), a horizontal or vertical
// frame (radio set 9) and the thick frame (check box 10).
#include <cstdint>

#include "base/fw_rect.h"
#include "base/gradient_data.h"
#include "framework/dialogs.h"

class GradientControl;

class CGradientTestDialog : public FWModalDialog {
 public:
  static constexpr std::int32_t kLayout = 3011;
  enum Item : std::int32_t {
    kGroup = 3, kBlendText = 4, kBlendSlider = 5, kIntensityText = 6, kIntensitySlider = 7, kRows = 8,
    kOrientation = 9, kThickFrame = 10,
  };

  // The frame text, the control and the fields; false when the layout has
  // no group 3 (the dialog then shows without a control).
  bool Prepare();
  // Sliders 5 and 7 while they are dragged.
  bool DoControlTracking(FWEventHandler* control, FWEvent* event) override;
  // Edit texts 4 and 6 (read when they report), radio sets 8 and 9 and
  // check box 10, then OK and Cancel.
  bool DoControl(FWEventHandler* control) override;

  GradientControl* Control() const { return control_; }
  // The laid-out frame and the one turned a quarter about its top-left corner.
  const FWRect& Frame(bool turned) const { return frames_[turned ? 1 : 0]; }

 private:
  // A gradient setting with its edit text and slider.
  struct Field {
    std::int32_t text, slider;
    float GradientData::*value;
  };
  static constexpr Field kFields[2] = {{kBlendText, kBlendSlider, &GradientData::smoothness},
                                       {kIntensityText, kIntensitySlider, &GradientData::intensity}};
  // The setting takes the value, and the other of its pair shows it.
  void SetValue(const Field& field, float value, bool fromText);

  GradientControl* control_ = nullptr;
  FWRect frames_[2];
};

// Opens the dialog modally; nothing when its layout is missing.
void RunGradientTestDialog();
