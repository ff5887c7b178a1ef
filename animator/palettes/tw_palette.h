#pragma once
// The base of the floating palettes: made once at start-up, shown and
// hidden but never closed, known by its kind (also the id of the layout it
// is built from), and kept with the project.
#include <cstdint>
#include <functional>
#include <new>

#include "framework/window.h"

class FWString;

class TWPalette : public FWWindow {
 public:
  explicit TWPalette(std::int32_t kind);
  ~TWPalette() override;

  bool Moved() override;
  bool Resized() override;
  bool PlacementChanged() override;
  // Hides the palette instead: its user never closes it.
  bool CanClose() override;
  // Leaves the cursor to the palette's contents.
  bool DoMouseWithin() override;
  // Shows, fronts and targets the palette unless it is shown already.
  void Show() override;
  void Hide() override;

  // Rebuilds the contents and the size.
  virtual void Relayout() {}
  // Brings the controls up to date with the program.
  virtual void Refresh() {}
  // After the palette's record was read from a project.
  virtual void RebuildContents() {}
  // To the default place (and, for some palettes, size).
  virtual void ResetLayout() {}
  // The tool-tip text for a window-local point; false when there is none.
  virtual bool GetHelpText(FWPoint local, FWString& text);
  // Whether a window-local point lies on the live content.
  virtual bool HitContent(FWPoint local);
  // A palette listing a folder's files: whether its scan found any (its
  // menu item is enabled only then).
  virtual bool FolderHasFiles() { return true; }
  // A browser palette's arrangement and small flag, which the project keeps
  // ('pitv'); false for a palette without them.
  virtual bool ViewState(std::int32_t& /*arrangement*/, bool& /*small*/) const { return false; }
  // Applies a project's values; one the palette has no arrangement for is
  // passed over.
  virtual void ReadViewState(std::int32_t /*arrangement*/, bool /*small*/) {}

  // Places and sizes the palette for the program (its default place, a
  // project's record): the move or resize that follows is no user's and
  // leaves the project unchanged.
  void PlaceAt(std::int32_t h, std::int32_t v);
  void SizeTo(std::int32_t width, std::int32_t height);

  std::int32_t Kind() const { return kind_; }
  // Set by Show and Hide; the project reader sets it directly.
  bool shown = false;
  // Only for palettes the user may resize is a stored size applied.
  bool sizeRestorable = false;
  // A palette-specific layout word; the project keeps its low 16 bits.
  std::int32_t layoutState = 0;

 private:
  std::int32_t kind_;
  FWPoint placed_{-32768, -32768};  // (v, h) the program last put it at
  FWPoint sized_{-32768, -32768};   // (height, width) it last gave it
};

// The palette's title strip shows on the display far enough to be dragged
// (true where the display's size is unknown).
bool PaletteTitleOnDisplay(const TWPalette& palette);
// Each palette of the application's window list, in its order.
void ForEachPalette(const std::function<void(TWPalette&)>& f);
// The first palette of that kind in the application's window list, or null.
TWPalette* FindPaletteOfKind(std::int32_t kind);
// When the scene is reset to an empty project.
void PalettesCloseAll();
// At the program's end: every palette goes with the start-up's other windows.
void PalettesDestroyAll();
// After a project was opened, merged or made.
void PalettesRefreshAll();
// When an opened project was stored on a screen of another size.
void PalettesResetLayout();

// A create operation: makes the palette, kept in `slot`; null there and as
// the answer when it cannot be made.
template <typename Palette>
Palette* CreatePaletteInto(Palette*& slot) {
  try {
    slot = new Palette;
  } catch (const std::bad_alloc&) {
    slot = nullptr;
  }
  return slot;
}

// An accessor: the palette kept in `slot`, null once its window is gone
// with the application's windows.
template <typename Palette>
Palette* KeptPalette(Palette*& slot) {
  if (slot && !FWIsLiveWindow(slot)) slot = nullptr;
  return slot;
}
