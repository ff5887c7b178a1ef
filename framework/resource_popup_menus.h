#pragma once
// Popup menus read from 'FMNU' resources, shown at a point (the mouse
// without one) and answered with the chosen entry's command number.
#include <cstdint>

#include "base/fw_rect.h"

class FWPopupMenu;
class FWUserOp;

// Adjusts a popup's entries (enables, checks, renames, adds) before it
// shows; owned by the caller.
class FWMenuPopupPrep {
 public:
  virtual ~FWMenuPopupPrep() = default;
  virtual void Prepare(FWPopupMenu* popup) = 0;
};

// Entries are 1-based: `initial` is placed at the point, `marked` gets the
// check mark (0 or less: none).  The point is global.  The chosen entry's
// command number; 0 when nothing was chosen or the resource is missing or
// unreadable.
std::int32_t FWPopUpMenuResource(std::int32_t menuId, std::int32_t initial, std::int32_t marked,
                                 const FWPoint* point, FWMenuPopupPrep* prep);
std::int32_t FWPopUpMenuResourceAt(std::int32_t menuId, std::int32_t initial, std::int32_t marked,
                                   const FWPoint* point);
// A copy of the chosen entry, the caller's to delete (the menu it came from
// is gone when this returns); null when nothing was chosen.
FWUserOp* FWPopUpMenuResourceOp(std::int32_t menuId, std::int32_t initial, std::int32_t marked,
                                const FWPoint* point, FWMenuPopupPrep* prep);
// The size the popup would take, its width grown by the popup arrow's
// ('argb' 700) plus 4 when that picture exists; false when the resource
// cannot be read (nothing written then).
bool FWMeasureMenuResource(std::int32_t menuId, std::int32_t* width, std::int32_t* height);
