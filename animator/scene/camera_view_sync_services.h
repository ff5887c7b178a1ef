#pragma once
// How the camera window follows its view element: projection, view matrix,
// scale and display mode taken from the element.  Built with the camera
// window's image frame; callers skip these while the slot is empty.
#include <cstdint>

#include "base/service_slot.h"

class CameraViewSyncServices {
 public:
  virtual ~CameraViewSyncServices() = default;
  // The camera view takes its projection from the view element again and
  // switches its display mode on.
  virtual void CameraView_ResetProjection() = 0;
  // The view of the kind takes its shadow frame, view matrix, scale and
  // projection from the viewing element, then syncs to it.
  virtual void View_SyncToViewElement(std::int32_t windowKind) = 0;
  virtual void View_UpdateProjection(std::int32_t windowKind) = 0;
  virtual void View_SetFromViewElement(std::int32_t windowKind, bool flag) = 0;
  // The viewing element is a camera and the record is its kind-28 record.
  virtual bool ViewCamera_HoldsRecord(const void* record) = 0;
  // An element or a record of one changed: the camera window's rotoscope
  // follows it when it shows it.
  virtual void View_ElementChanged(const void* /*element*/) {}
};

using CameraViewSync = ServiceSlot<CameraViewSyncServices>;
