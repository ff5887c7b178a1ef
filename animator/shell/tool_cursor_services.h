#pragma once
// What the cursor choice of the program's windows reads of the interactive
// tool state besides the tool kind: the drag phase, the axis constraint
// (1, 2 or 3; others none), the camera drag mode (0 none, 1-6) and the view
// kind recorded by the snapshot tool; and whether a modeless dialog has a
// preview area holding a window point.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/service_slot.h"

class FWWindow;

class ToolCursorServices {
 public:
  virtual ~ToolCursorServices() = default;
  virtual std::int32_t DragPhase() = 0;
  virtual std::int32_t AxisConstraint() = 0;
  virtual std::int32_t CameraDragMode() = 0;
  virtual std::int32_t RecordedViewKind() = 0;
  virtual bool DialogPreviewContains(FWWindow* dialog, FWPoint local) = 0;
};

using ToolCursor = ServiceSlot<ToolCursorServices>;
