#pragma once
// The HDRI options of one map (layout 426): the two levels with their
// colours, the two options and the tone curve y(x) = s (1 - (1 - x / w)^(e + 1))
// over the map's image.  Modal; the map's settings are edited in place and
// put back on Cancel.
#include <cstdint>

#include "animator/materials/gi_dialog_services.h"
#include "animator/scene/map_record.h"
#include "framework/dialogs.h"

constexpr std::int32_t kHDRIDialogId = 426;

// The curve's width: at least 0.01.
float HDRICurveWidth(const MapHDRSettings& h);
// y(x) of the tone curve.
double HDRICurveValue(const MapHDRSettings& h, double x);
// The text of item 19: "Y(1) = " and y(1) with two decimals.
FWDynamicString HDRICurveEndText(const MapHDRSettings& h);

class DFWDialogHDRI : public FWModalDialog {
 public:
  // The window from its layout; false when it cannot be made.
  bool Build();
  // Shows the map's settings and keeps a copy for Cancel.
  void Setup(MapRecord& map);
  bool DoControl(FWEventHandler* control) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  void HandleControl(FWView* view) override;
  std::uint8_t GetOKResult(FWView* button) override;

  // After the run: whether a level or a colour changed.
  bool LevelsChanged() const { return levelsChanged_; }
  void Restore();
  bool IsGITexture() const { return giTexture_; }
  const MapHDRSettings& Settings() const { return map_->hdr; }

 private:
  void SliderMoved(std::int32_t slider);
  void FieldChanged(std::int32_t item);
  void ShowCurveEnd();
  float LevelMaximum() const;

  MapRecord* map_ = nullptr;
  MapHDRSettings saved_;
  bool giTexture_ = false;
  bool levelsChanged_ = false;
};

// Runs the options over the map: true on OK.  The owner (may be null) is
// told on Cancel and, on OK, when a level or a colour changed.
bool RunHDRIDialog(MapRecord* map, HDRIDialogOwner* owner);
// Puts the glossy and HDRI options into the materials' opener slot.
void GIDialogs_Install();
