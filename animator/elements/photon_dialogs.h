#pragma once
// The database options of the photon bake (layout 805), edited on a copy of
// the scene's bake settings, and the warning that a photon-map file does not
// fit its light (layout 429).
#include <cstdint>

#include "animator/elements/photon_light_record.h"
#include "animator/elements/records/photon_map_settings.h"
#include "base/fw_string.h"
#include "framework/controls/control_images.h"
#include "framework/dialogs.h"

constexpr std::int32_t kPhotonBakeDialogId = 805;
constexpr std::int32_t kPhotonCompareDialogId = 429;

class DPhotonMapBakeDialog : public FWModalDialog {
 public:
  static constexpr std::int32_t kLength = 6, kMaster = 7, kPercent = 8, kMinRadius = 9, kShowEdges = 11,
                                kEdgeColour = 12, kCount = 13;
  // A radius in [0, 0.0001) works as 0.0001; a negative one, or one that is
  // not finite, means that no light sizes the bake step.
  DPhotonMapBakeDialog(PhotonBakeSettings* settings, double minimumRadius);
  bool Build(const FWString& lightName);
  bool DoControl(FWEventHandler* control) override;
  void HandleControl(FWView* view) override;
  std::uint8_t GetOKResult(FWView* button) override;
  double MinimumRadius() const { return radius_; }

 private:
  void Fill(const FWString& lightName);
  void ShowDerived(bool store);

  PhotonBakeSettings* settings_;
  double radius_;
};

bool RunPhotonMapBakeDialog(PhotonBakeSettings* settings, const FWString& lightName, double minimumRadius);

class DPhotonCompareWarning : public FWModalDialog {
 public:
  static constexpr std::int32_t kPlace = 9, kList = 1009;
  static constexpr std::int32_t kMismatchPicture = 130;
  bool Build(const PhotonCompareList& list);

 private:
  FWRowIcon mismatch_;
};
