/*
 * Shows a view's name and three coordinates in the four text fields of one program-wide palette.
 * Texts go through LocatorSetField, which drops them while the palette is missing or hidden.
 * Showing therefore makes the palette visible first, then fills in the no-view texts, and only
 * then asks for pointer reports; hiding and destruction turn the reports off.
 */
#include "animator/palettes/locator_palette.h"

#include "animator/palettes/locator_pointer_services.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/prefs_record.h"
#include "base/fw_string.h"

namespace {

TWPaletteLocator* gLocatorPalette = nullptr;

constexpr std::int32_t kFieldViews[4] = {1002, 1006, 1007, 1008};
constexpr std::int32_t kNoViewList = 25114;
constexpr std::size_t kTitleLimit = 30;

void FollowPointer(bool on) {
  if (LocatorPointerServices* pointer = LocatorPointer::Get()) pointer->LocatorFollowPointer(on);
}

}  // namespace

TWPaletteLocator::TWPaletteLocator() : TWPalette(kLocatorPaletteKind) {
  SetCloseBoxEnabled(true);
  SetTitleColors(FWColor::RGB(178, 224, 163), FWColor::RGB(125, 157, 115));
  if (!Create(nullptr, kLocatorPaletteKind)) throw std::bad_alloc();
  // Until the view under the pointer names it.
  SetTitle(FWDynamicString("Locator"), true);
  ResetLayout();
}

TWPaletteLocator::~TWPaletteLocator() { FollowPointer(false); }

void TWPaletteLocator::Show() {
  // Read before the base call can change it: Show on a palette already visible returns early and
  // keeps the texts it displays.
  const bool wasShown = shown;
  TWPalette::Show();
  if (wasShown) return;
  LocatorShowNoView();
  FollowPointer(true);
}

void TWPaletteLocator::Hide() {
  FollowPointer(false);
  TWPalette::Hide();
}

void TWPaletteLocator::ResetLayout() { PlaceAt(10, 40); }

TWPaletteLocator* LocatorPaletteCreate() { return CreatePaletteInto(gLocatorPalette); }

TWPaletteLocator* GetLocatorPalette() { return KeptPalette(gLocatorPalette); }

void LocatorSetField(std::int32_t field, const FWString& text) {
  TWPaletteLocator* palette = GetLocatorPalette();
  if (!palette || !palette->IsVisible() || field < 1 || field > 4) return;
  // Field numbers start at 1, the table at 0: field 3 takes the id at index 2.
  Dialog_SetControlText(palette, kFieldViews[field - 1], text, nullptr);
  if (field != 1) return;
  FWStr<31> title;
  title = text;
  if (title.Length() > kTitleLimit) title.Erase(kTitleLimit, title.Length());
  // Compared first, so repeated reports of the same view do not set the title again.
  if (!(palette->GetTitle() == title)) palette->SetTitle(title, true);
}

void LocatorShowPosition(const double point[3]) {
  const std::int16_t decimals = Prefs_Record().numbers.decimals;
  for (int axis = 0; axis < 3; ++axis) {
    FWDynamicString text;
    text.SetFloat(point[axis], 0, decimals, false);
    // Axes 0, 1 and 2 go to fields 2, 3 and 4, since field 1 holds the view's name.
    LocatorSetField(axis + 2, text);
  }
}

void LocatorShowNoView() {
  FWDynamicString name, none;
  name.SetFromStringList(kNoViewList, 1);
  none.SetFromStringList(kNoViewList, 2);
  LocatorSetField(1, name);
  for (std::int32_t field = 2; field <= 4; ++field) LocatorSetField(field, none);
}
