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

void PalettesDestroyAll() {
  ForEachPalette([](TWPalette& palette) { delete &palette; });
}

TWPalette::TWPalette(std::int32_t kind) : FWWindow(kPaletteLayer), kind_(kind) {
  SetCloseBoxEnabled(false);
  // Over the main frame, and free to lie beside it.
  SetFloating(true);
}

TWPalette::~TWPalette() = default;

void TWPalette::PlaceAt(std::int32_t h, std::int32_t v) {
  placed_ = FWPoint(std::int16_t(v), std::int16_t(h));
  MoveTo(h, v);
}

void TWPalette::SizeTo(std::int32_t width, std::int32_t height) {
  sized_ = FWPoint(std::int16_t(height), std::int16_t(width));
  SetSize(width, height);
}

// The window system reports where a palette came to be when it is made and
// shown: that first place and size are the program's, no edit.
bool TWPalette::Moved() {
  std::int32_t h = 0, v = 0;
  GetPosition(h, v);
  if (placed_.h == -32768) placed_ = FWPoint(std::int16_t(v), std::int16_t(h));
  else if (h != placed_.h || v != placed_.v) PostPlacementChange();
  return false;
}

bool TWPalette::Resized() {
  const FWRect& client = UpdateClientRect();
  if (sized_.h == -32768) sized_ = FWPoint(std::int16_t(client.Height()), std::int16_t(client.Width()));
  else if (client.Width() != sized_.h || client.Height() != sized_.v) PostPlacementChange();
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
