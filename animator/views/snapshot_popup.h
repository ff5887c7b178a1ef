#pragma once
// The strip's Take Snapshot menu: a preview render of the view as it is, at
// the output size, or of the output rectangle.  The camera window offers the
// rectangle only while its view element renders a region; the other
// windows offer the first two entries.
#include <cstdint>

#include "base/fw_rect.h"

class FWPopupMenu;

// Enables the entries the window of that kind offers.
void SnapshotPopupEnableEntries(FWPopupMenu* popup, std::int32_t windowKind);
// Runs command n (1-3) for the window; false for any other.
bool SnapshotPopupChoose(std::int32_t windowKind, std::int32_t command);
// Shows the menu at the global point (the mouse without one).
void TakeSnapshotPopup(std::int32_t windowKind, const FWPoint* at);
