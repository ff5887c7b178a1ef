#pragma once
// The GI glossy options of a material (layout 427): five of the material's
// channels in a popup and four number fields with sliders, and a line that
// says when the world's GI settings leave them without effect.  Modal; OK
// stores every row in one undo step, Cancel nothing.
#include <cstdint>

#include "framework/dialogs.h"

struct Element;

constexpr std::int32_t kGIGlossyDialogId = 427;

enum class GIGlossyValue : std::uint8_t { kReal = 4, kInteger = 5, kTruth = 8 };
enum class GIGlossyControl : std::uint8_t { kField = 0, kCheckBox = 2, kPopup = 3 };

struct GIGlossyRow {
  GIGlossyValue value;
  GIGlossyControl control;
  std::int32_t channel, item, slider;  // slider 0: none
  float minimum, maximum, suggested;
  bool clamp;
};

// The row whose item or slider is the id (null for none); `isSlider` says
// which of the two matched.
const GIGlossyRow* GIGlossyFindControl(std::int32_t id, bool* isSlider);

class DFWGIGlossyDialog : public FWModalDialog {
 public:
  bool Build();
  // Every row from the material at the current time.
  void Setup(Element* material);
  bool DoControl(FWEventHandler* control) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  void HandleControl(FWView* view) override;
  std::uint8_t GetOKResult(FWView* button) override;
  // Stores every row into the material in one undo step.
  void Store();
  // The entry of list 25102 the warning line shows, 0 while it is hidden.
  std::int16_t Warning() const { return warning_; }

 private:
  void UpdateWarning();
  void SliderMoved(const GIGlossyRow& row);
  void FieldChanged(const GIGlossyRow& row);

  Element* material_ = nullptr;
  std::int16_t warning_ = 0;
};

// Runs the options over the material: true when closed with OK.
bool RunGIGlossyDialog(Element* material);
