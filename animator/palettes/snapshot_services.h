#pragma once
// The render snapshots of the image display: the names view previews are
// rendered under.
#include "base/fw_string.h"
#include "base/service_slot.h"

struct Element;

class SnapshotServices {
 public:
  virtual ~SnapshotServices() = default;
  // Forgets the snapshot names found so far (before a preview).
  virtual void SnapshotListClear() = 0;
  // The next free snapshot name for a preview through the camera.
  virtual void SnapshotOfRender(FWString& name, const Element* camera) = 0;
};

using Snapshots = ServiceSlot<SnapshotServices>;
