#pragma once
// The strength palette: edits the strength map the group dialog chose.  It
// sets up the brush the shaded views paint with (radius, strength, soft,
// face culling, live deformation), shows the brush as a circle following
// the mouse over the views, gives the map its display colour by hue,
// inverts and fills it, and starts the strength tools and file commands.
// "W" switches it between active and inactive; only an active palette
// holding a vertex map paints.
#include <cstdint>

#include "animator/palettes/tw_palette.h"
#include "animator/views/cursor_idlers.h"

struct GroupMapEntry;
class FWString;

constexpr std::int32_t kStrengthPaletteKind = 1005;
constexpr std::uint32_t kBrushIdlerCode = 0x42525553;  // 'BRUS'
// The circle round a point of a view spans twice the radius in the views'
// 16-bit coordinates.
constexpr std::int32_t kLargestBrushRadius = 16383;

class TWPaletteStrength : public TWPalette {
 public:
  TWPaletteStrength();
  ~TWPaletteStrength() override;

  // Forgets the map and the brush cursor, then answers as a palette does.
  bool CanClose() override;
  void Hide() override;
  void ResetLayout() override;
  bool GetHelpText(FWPoint local, FWString& text) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  bool DoControl(FWEventHandler* control) override;

  std::int32_t radius = 10;
  float strength = 0;  // percent
  float hue = 0;       // degrees
  bool active = true;
  bool softBrush = false;
  bool cullFaces = true;
  bool liveDeformation = true;
  GroupMapEntry* map = nullptr;  // the group's
  FWRect fullContent;

 private:
  void TypedHue();
  void TypedStrength();
};

// The brush's outline over the view window under the mouse: the palette's
// radius round the mouse, drawn inverting so that drawing it again erases it.
class BrushIdler final : public TWWindowViewCursorIdler {
 public:
  explicit BrushIdler(bool enabled) : TWWindowViewCursorIdler(kBrushIdlerCode), enabled(enabled) {}
  ~BrushIdler() override;
  void MouseMoved(TWWindowView* window, FWPoint mouse) override;
  void DrawFeedback(TWWindowView* window) override { Draw(window); }
  void Changed() override { Redraw(); }
  void Forget(TWWindowView* window) override;
  // On its own window only.
  void Draw(TWWindowView* window);
  void Redraw() { Draw(window); }

  TWWindowView* window = nullptr;
  bool enabled;
  // While a stroke or a brush drag runs the circle does not follow the mouse.
  bool suspended = false;
  FWPoint cursor;  // in the window's coordinates
};

TWPaletteStrength* StrengthPaletteCreate();
TWPaletteStrength* GetStrengthPalette();
// Called by the group dialog when the user picks a map (null for none).
void StrengthPaletteSetMap(TWPaletteStrength* palette, GroupMapEntry* map);
// Null without a palette or while it is hidden; an image map is brought up
// to date first.
GroupMapEntry* StrengthPaletteCurrentMap();
// Active, with a vertex map.
bool StrengthPaletteActive(const TWPaletteStrength* palette);
bool StrengthPaletteGetActive(const TWPaletteStrength* palette);
// False when unchanged; else whether the palette is shown with a map.
bool StrengthPaletteSetActive(TWPaletteStrength* palette, bool on);
// Clamped to 0 to 1; kept as percent.
void StrengthPaletteSetStrength(TWPaletteStrength* palette, float fraction);
// Held to 1 to kLargestBrushRadius.
void StrengthPaletteSetRadius(TWPaletteStrength* palette, std::int32_t radius);
void StrengthPaletteSetCursorPoint(TWPaletteStrength* palette, FWPoint point);
// The map takes the colour of the palette's hue, as one undo step.
void StrengthPaletteApplyHue(TWPaletteStrength* palette);

// Every byte b becomes 255 - b, as one undo step.
void StrengthMapInvert(GroupMapEntry* map);
// Asks for a percentage and fills the map with it, as one undo step.
void StrengthMapFillCommand(GroupMapEntry* map);

// The strength palette as the groups and views reach it, and the "W" key.
void StrengthPalette_Install();
