#pragma once
// The locator palette: the view under the pointer and the x, y and z of a
// point in the scene; the element drags show the dragged position in it.
#include "animator/palettes/tw_palette.h"

class FWString;

constexpr std::int32_t kLocatorPaletteKind = 1001;

class TWPaletteLocator : public TWPalette {
 public:
  TWPaletteLocator();
  // Shown with the no-view texts until a drag reports a position.
  void Show() override;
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
