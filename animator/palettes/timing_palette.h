#pragma once
// The timing palette: the project's time span on a ruler across the main
// window, with the current time, the render range's ends and the time
// markers as handles the user clicks and drags.  It keeps no time state:
// every paint reads the project's times and the layout's markers.
#include <cstdint>
#include <memory>
#include <optional>

#include "animator/palettes/tw_palette.h"

class FWDrawContext;
class ImageBuffer;

constexpr std::int32_t kTimingPaletteKind = 1004;
constexpr std::int32_t kTimingPaletteHeight = 48;  // the content's

enum TimingPart : std::int32_t {
  kTimingPartNone = 0,
  kTimingPartCurrent = 2,
  kTimingPartRuler = 4,
  kTimingPartRangeFirst = 5,
  kTimingPartRangeLast = 6,
  kTimingPartMarker = 7,
};

class TWPaletteTiming : public TWPalette {
 public:
  TWPaletteTiming();
  ~TWPaletteTiming() override;

  bool Resized() override;
  void Draw(FWEvent* event, FWDrawContext* context) override;
  void Refresh() override;
  void ResetLayout() override;
  // A project's record keeps the width; the height stays the ruler's.
  void RebuildContents() override;
  bool GetHelpText(FWPoint local, FWString& text) override;
  bool DoMouseDown(FWEvent* event) override;
  // The marker and time menus: the window's own answer is no.
  bool DoContextClick(FWEvent* event) override { return DoMouseDown(event); }
  // Sizes the window for a content of that width and the ruler's height.
  void SizeContentTo(std::int32_t width);

  // The ruler composed off screen, then copied: null until the first paint.
  std::unique_ptr<ImageBuffer> offscreen;
};

TWPaletteTiming* TimingPaletteCreate();
TWPaletteTiming* GetTimingPalette();

// Pixels per second and the time at the content's left edge; false (and
// nothing to draw or hit) when the span is not positive or the content is
// too narrow to hold it.
bool TimingPaletteTimeScale(const TWPaletteTiming& palette, double& origin, double& scale);
// x(t) for a content rectangle's scale.
std::int16_t TimingPaletteX(double time, double origin, double scale, std::int32_t left);
// False when there is no scale; else the part at the point (window-local)
// and, for a marker, its index.
bool TimingPaletteHitTest(const TWPaletteTiming& palette, FWPoint point, std::int32_t& part, std::int32_t& marker);
// The whole content through the off-screen image into the context; `extra`
// a second time handle (a dragged marker's time).
void TimingPaletteRender(TWPaletteTiming& palette, FWDrawContext& context, std::optional<double> extra);
// The ruler, handles and markers into a rectangle.
void TimingPaletteDrawRuler(FWDrawContext& context, const FWRect& rect, double origin, double scale,
                            std::optional<double> extra);
// The click or drag that follows a press on a part.
void TimingPaletteTrack(TWPaletteTiming& palette, FWPoint point, std::int32_t part, std::int32_t marker);
// Renders the palette in place when it is shown (after a time change made
// elsewhere, the keys).
void TimingPaletteRedraw();
