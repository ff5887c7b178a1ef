#pragma once
// The locator palette: the view under the pointer and the x, y and z of a
// point in the scene; the element drags show the dragged position in it.
#include "animator/palettes/tw_palette.h"

class FWString;

constexpr std::int32_t kLocatorPaletteKind = 1001;

class TWPaletteLocator : public TWPalette {
 public:
  TWPaletteLocator();
  ~TWPaletteLocator() override;
  // Shown with the no-view texts until the pointer or a drag reports a
  // position; it follows the pointer over the views while shown.
  void Show() override;
  void Hide() override;
  void ResetLayout() override;
};

TWPaletteLocator* LocatorPaletteCreate();
TWPaletteLocator* GetLocatorPalette();
// Field 1 the view's name (also the title, cut to 30 characters), 2-4 x, y,
// z; only while the palette is visible.
void LocatorSetField(std::int32_t field, const FWString& text);
// x, y and z with the program's decimals, trailing zeros dropped.
void LocatorShowPosition(const double point[3]);
// The no-view texts in all four fields.
void LocatorShowNoView();
