#pragma once
// The strip's Take Snapshot menu: a preview render of the view as it is, at
// the output size, or of the output rectangle, or a snapshot armed for a
// rectangle dragged in the window.  The camera window offers the output
// rectangle and its snapshot only while its view element renders a region;
// the other windows offer the first two entries.
#include <cstdint>

#include "base/fw_rect.h"

class FWPopupMenu;

// Arms a snapshot of the kind (1 an area, 2 an area at the output size, 3
// the output region) for the next drag in the window of that kind, in the
// snapshot tool.  The same snapshot armed again disarms it; leaving the tool
// (Escape, another tool) disarms too.
void SnapshotSetOptions(std::int32_t windowKind, std::int32_t kind);
// The kind armed for the window, 0 when none.
std::int32_t SnapshotArmedKind(std::int32_t windowKind);
// Where the rectangle of an armed snapshot is dragged: an orthographic
// window's view area; in the camera window its image frame, for kind 3 the
// output image's shape fitted into it.  Empty when the window is missing.
FWRect SnapshotFrame(std::int32_t windowKind, std::int32_t kind);
// A press at the point (window coordinates) in the armed window: the dragged
// rectangle renders the armed snapshot and the tool is left.  False, still
// armed, when another window was pressed or the drag spanned no rectangle.
bool SnapshotTake(std::int32_t windowKind, FWPoint point);

// Enables the entries the window of that kind offers and checks the
// snapshot armed for it.
void SnapshotPopupEnableEntries(FWPopupMenu* popup, std::int32_t windowKind);
// Runs command n (1-3) for the window; false for any other.
bool SnapshotPopupChoose(std::int32_t windowKind, std::int32_t command);
// Shows the menu at the global point (the mouse without one).
void TakeSnapshotPopup(std::int32_t windowKind, const FWPoint* at);
