#include "animator/palettes/tw_palette.h"

#include "animator/scene/change_queue.h"
#include "framework/application.h"
#include "framework/event_dispatcher.h"

namespace {

constexpr std::int32_t kPaletteLayer = 3;
constexpr std::int32_t kPalettePlacementChange = 39;
constexpr std::uint32_t kEveryone = 0x7fffffff;

void PostPlacementChange() { Element_PostChange(kPalettePlacementChange, nullptr, kEveryone); }

}  // namespace

void ForEachPalette(const std::function<void(TWPalette&)>& f) {
  if (!FWHasApp()) return;
  // A copy: the operations may change the window list.
  const std::vector<FWWindow*> windows = FWGetApp()->Windows();
  for (FWWindow* w : windows)
    if (auto* palette = dynamic_cast<TWPalette*>(w)) f(*palette);
}

TWPalette::TWPalette(std::int32_t kind) : FWWindow(kPaletteLayer), kind_(kind) {
  SetCloseBoxEnabled(false);
  // Over the main frame, and free to lie beside it.
  SetFloating(true);
}

TWPalette::~TWPalette() = default;

bool TWPalette::Moved() {
  PostPlacementChange();
  return false;
}

bool TWPalette::Resized() {
  PostPlacementChange();
  return false;
}

bool TWPalette::PlacementChanged() {
  PostPlacementChange();
  return FWWindow::PlacementChanged();
}

bool TWPalette::CanClose() {
  Hide();
  PostPlacementChange();
  return false;
}

bool TWPalette::DoMouseWithin() { return false; }

void TWPalette::Show() {
  if (shown) return;
  shown = true;
  FWWindow::Show();
  Select();
  if (FWHasEventDispatcher()) FWGetEventDispatcher()->SetTargetWindow(this);
}

void TWPalette::Hide() {
  if (!shown) return;
  shown = false;
  FWWindow::Hide();
}

bool TWPalette::GetHelpText(FWPoint, FWString&) { return false; }

bool TWPalette::HitContent(FWPoint) { return true; }

TWPalette* FindPaletteOfKind(std::int32_t kind) {
  TWPalette* found = nullptr;
  ForEachPalette([&](TWPalette& p) {
    if (!found && p.Kind() == kind) found = &p;
  });
  return found;
}

void PalettesCloseAll() {
  ForEachPalette([](TWPalette& p) { p.Hide(); });
}

void PalettesRefreshAll() {
  ForEachPalette([](TWPalette& p) { p.Refresh(); });
}

void PalettesResetLayout() {
  ForEachPalette([](TWPalette& p) { p.ResetLayout(); });
}
