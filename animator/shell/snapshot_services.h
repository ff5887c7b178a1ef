#pragma once
// The render snapshots of the image display: the names view previews are
// rendered under.
#include <cstdint>

#include "base/files/fs_locator.h"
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
  // The file name (with its extension) a preview is rendered under, shown
  // once the render has been started.
  virtual void SnapshotAddRendered(const FWString& /*name*/) {}
  // A file handed to the program: the snapshot display of its name is
  // removed and the displays rebuilt; then it opens in an analysis display
  // when an image engine reads it (false when none does).
  virtual void SnapshotRemoveNamed(const FWString& /*name*/) {}
  virtual bool ImageShowAnalysisWindow(const Atlas::FS_Locator& /*file*/) { return false; }
  // Shows the snapshots window for the output format and the view's window
  // kind after a snapshot render was started by the front end program,
  // once that program has ended.
  virtual void ShowSnapshotsWindow(std::int16_t /*formatCode*/, std::int32_t /*windowKind*/,
                                   const Atlas::FS_Locator& /*frontEnd*/) {}
  // The two idle steps of the snapshot windows, at every idle pass.
  virtual void SnapshotIdleIndicator() {}
  virtual void SnapshotIdleDisplay() {}
};

using Snapshots = ServiceSlot<SnapshotServices>;
