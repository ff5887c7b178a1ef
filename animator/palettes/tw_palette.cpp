#include "animator/palettes/tw_palette.h"

#include <algorithm>

#include "animator/scene/change_queue.h"
#include "framework/application.h"
#include "framework/event_dispatcher.h"
#include "framework/window_system.h"

namespace {

constexpr std::int32_t kPaletteLayer = 3;
constexpr std::int32_t kPalettePlacementChange = 39;
constexpr std::uint32_t kEveryone = 0x7fffffff;

void PostPlacementChange() { Element_PostChange(kPalettePlacementChange, nullptr, kEveryone); }

// What of a title strip must show for the user to take hold of it.
constexpr int kGrip = 16;

}  // namespace

bool PaletteTitleOnDisplay(const TWPalette& palette) {
  FWWindowSystem& ws = FWGetWindowSystem();
  const FWScreenInfo screen = ws.Screen();
  const FWNativeWindow native = palette.GetNativeWindow();
  if (!native || screen.width <= 0 || screen.height <= 0) return true;
  const FWPixelRect b = ws.GetBounds(native);
  const FWPixelPoint corner = ws.MapPoint(ws.MainWindow(), 0, {b.left, b.top});
  const int width = std::min(b.Width(), kGrip);
  const int left = std::max(corner.x, 0), right = std::min(corner.x + b.Width(), screen.width);
  return right - left >= width && corner.y >= 0 && corner.y + kGrip <= screen.height;
}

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
  // One that lies beyond the display (the main frame moved, the display
  // shrank since) comes back where it starts.
  if (!PaletteTitleOnDisplay(*this)) ResetLayout();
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
