#pragma once
// The pop-up menus the 3-D windows' strip and frame open: shading mode,
// snapshots, rotoscope, camera control and effector, field chart, and the
// orthographic direction.  Points are global.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/service_slot.h"

class TWWindowView;
class ViewSet;

class ViewPopupServices {
 public:
  virtual ~ViewPopupServices() = default;
  virtual void ShadeModePopup(TWWindowView* view, FWPoint at, std::int32_t viewOptions, bool shift) = 0;
  virtual void TakeSnapshotPopup(std::int32_t windowKind, FWPoint at) = 0;
  // Both answer whether something was chosen.
  virtual bool RotoscopePopup(FWPoint at) = 0;
  virtual bool RotoscopePopupB(FWPoint at) = 0;
  // The camera control menu's chosen command (1-7, mode n - 1), 0 for none.
  virtual std::int32_t CameraViewPopup(FWPoint at) = 0;
  virtual void CameraViewEffectorPopup(FWPoint at) = 0;
  // Whether a part of the field chart was switched.
  virtual bool FieldChartPopup(FWPoint at) = 0;
  virtual void CameraViewEffectorPopupAtMouse(std::int32_t windowKind) = 0;
  // The direction menu with the set's current index marked: the chosen
  // index, 0 for none.
  virtual std::int32_t ViewIndexPopup(const ViewSet& viewSet, FWPoint at) = 0;
  virtual std::int32_t ViewIndexPopupAtMouse(const ViewSet& viewSet) = 0;
};

using ViewPopups = ServiceSlot<ViewPopupServices>;
