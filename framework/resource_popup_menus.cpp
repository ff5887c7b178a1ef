/*
 * Builds a popup menu from a menu resource, shows it and turns the user's choice into a command
 * number or a copied entry. The public calls share two helpers: BuildPopup reads the resource, and
 * ShowResourcePopup places, marks, prepares and runs the popup. The menu lives just as long as the
 * helper's popup, so whatever is wanted from the chosen entry is taken before the helper returns.
 */
#include "framework/resource_popup_menus.h"

#include <memory>

#include "base/fourcc.h"
#include "framework/draw/disk_image.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/platform_utilities.h"
#include "framework/popup_menu.h"

namespace {

// The menu of a resource wrapped in a popup that owns it; null when the
// resource cannot be read.  The tables are only needed while building.
std::unique_ptr<FWPopupMenu> BuildPopup(std::int32_t menuId) {
  FWMenuResourceTable table;
  std::int32_t count = 0;
  const OpItemRecord* records = FWReadMenuResource(menuId, table, count, nullptr, nullptr, true);
  if (!records) return nullptr;
  return std::make_unique<FWPopupMenu>(new FWOpMenu(menuId, records, count), true);
}

// Shows the popup and hands the chosen entry to `take` while the menu
// still lives; false when nothing was chosen.
template <class Take>
bool ShowResourcePopup(std::int32_t menuId, std::int32_t initial, std::int32_t marked, const FWPoint* point,
                       FWMenuPopupPrep* prep, Take take) {
  std::unique_ptr<FWPopupMenu> popup = BuildPopup(menuId);
  if (!popup) return false;
  FWPoint at;
  if (point) at = *point;
  else FWGetGlobalMouse(at);
  // Callers count entries from 1 and the menu from 0: marked 3 checks index 2, and initial 0 is
  // passed on as -1 for none.
  if (marked >= 1) popup->GetMenu()->SetItemChecked(marked - 1, true);
  // Runs after the check mark is set, so the caller's changes have the last word before the menu
  // shows.
  if (prep) prep->Prepare(popup.get());
  FWUserOp* chosen = nullptr;
  if (popup->PopUp(at, initial >= 1 ? initial - 1 : -1, &chosen) < 0 || !chosen) return false;
  take(chosen);
  return true;
}

}  // namespace

std::int32_t FWPopUpMenuResource(std::int32_t menuId, std::int32_t initial, std::int32_t marked,
                                 const FWPoint* point, FWMenuPopupPrep* prep) {
  // Stays 0 when the helper never calls the lambda.
  std::int32_t command = 0;
  ShowResourcePopup(menuId, initial, marked, point, prep, [&](FWUserOp* chosen) { command = chosen->command; });
  return command;
}

std::int32_t FWPopUpMenuResourceAt(std::int32_t menuId, std::int32_t initial, std::int32_t marked,
                                   const FWPoint* point) {
  return FWPopUpMenuResource(menuId, initial, marked, point, nullptr);
}

FWUserOp* FWPopUpMenuResourceOp(std::int32_t menuId, std::int32_t initial, std::int32_t marked,
                                const FWPoint* point, FWMenuPopupPrep* prep) {
  std::unique_ptr<FWUserOp> copy;
  ShowResourcePopup(menuId, initial, marked, point, prep, [&](FWUserOp* chosen) {
    // The chosen entry belongs to the popup, which is destroyed when the helper returns, so its
    // contents are copied here.
    copy = std::make_unique<FWOpItem>("", 0, 0);
    copy->CopyFrom(*chosen);
  });
  return copy.release();
}

bool FWMeasureMenuResource(std::int32_t menuId, std::int32_t* width, std::int32_t* height) {
  std::unique_ptr<FWPopupMenu> popup = BuildPopup(menuId);
  if (!popup) return false;
  std::int32_t w = 0, h = 0;
  popup->GetSize(w, h);
  // The picture is borrowed for its width and released at once. A popup 120 wide with an arrow 12
  // wide measures 120 + 12 + 4 = 136.
  if (DiskImage* arrow = DiskImage::Acquire(700, Atlas::MakeFourCC("argb"))) {
    w += arrow->Width() + 4;
    DiskImage::Release(arrow);
  }
  if (width) *width = w;
  if (height) *height = h;
  return true;
}
