/*
 * Holds the brush settings and the chosen map, and keeps fields, sliders, undo records and the
 * scene in step with them. A map comes in through StrengthPaletteSetMap, which replaces the brush
 * cursor and resizes the window. User input comes in through DoControl and DoControlTracking,
 * which store the value, copy it to the twin control and, for the hue, recolour the map. The brush
 * circle is a cursor idler looked up by its code, and it reads the radius from the palette at each
 * draw. It draws by inverting, so a change of radius or of the enabled flag is wrapped in two
 * draws, one to erase and one to show.
 */
#include "animator/palettes/strength/strength_palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "animator/groups/group_map_entries.h"
#include "animator/groups/strength_paint.h"
#include "animator/palettes/strength/strength_commands.h"
#include "animator/palettes/strength/strength_controls.h"
#include "animator/palettes/strength/strength_questions.h"
#include "animator/palettes/strength/strength_tool_dialogs.h"
#include "animator/palettes/strength_palette_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/element.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_subobject_records.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/views/tw_window_view.h"
#include "base/color.h"
#include "base/fw_string.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/draw_context.h"
#include "framework/view.h"
#include "framework/view_manager.h"
#include "framework/controls/control_access.h"

namespace {

TWPaletteStrength* gStrengthPalette = nullptr;

constexpr std::int32_t kHueField = 1, kRadiusField = 2, kSoftBox = 3, kCullBox = 4, kStrengthField = 5,
                       kLiveBox = 6, kCompactFrame = 7, kBrushGroup = 8, kHueSlider = 11, kInvertButton = 12,
                       kFillButton = 13, kStrengthSlider = 14;
constexpr std::int32_t kSaveButton = 15, kUnfoldButton = 20, kVertexColourButton = 21;
constexpr std::int16_t kHelpList = 25606;
constexpr std::int16_t kPromptList = 25105, kStrengthPrompt = 55, kHuePrompt = 56;
constexpr std::int32_t kNotNegative = 3;
// Values of entryKind. A vertex map gets the full window and a brush; an image map gets the
// compact window and none.
constexpr std::int32_t kVertexMap = 1, kImageMap = 2;
constexpr std::size_t kNameLimit = 30;
constexpr std::uint32_t kMapMask = 0x7fffff00;

// Null while no idler is registered, for instance after Hide or with an image map, so callers test
// it. The unchecked cast relies on kBrushIdlerCode being used for a BrushIdler only.
BrushIdler* Brush() { return static_cast<BrushIdler*>(CursorIdlers_Find(kBrushIdlerCode)); }

void ShowNumber(FWWindow* palette, std::int32_t field, float value) {
  FWDrawContext context(palette);
  FWSetEditTextFloat(palette, field, value, &context);
}

// Unpacks the colour word with alpha in the top byte: 0xFF336699 gives red 0x33, green 0x66 and
// blue 0x99. StrengthPaletteApplyHue packs it in the same order. Without a map the hue is 0.
float HueOf(const GroupMapEntry* map) {
  if (!map) return 0;
  Atlas::ColorARGB c;
  c.alpha = std::uint8_t(map->colour >> 24);
  c.red = std::uint8_t(map->colour >> 16);
  c.green = std::uint8_t(map->colour >> 8);
  c.blue = std::uint8_t(map->colour);
  return float(Atlas::ColorHue(c));
}

// The map's name in the palette's title strip: the entry's own for a
// vertex map, the image file's for an image map.
void ShowName(TWPaletteStrength* palette, const GroupMapEntry* map) {
  FWStr<255> name;
  if (map && map->entryKind == kVertexMap) name = map->name;
  if (map && map->entryKind == kImageMap && map->map) {
    VideoImage::Vid_FileLocator file = map->map->imageFile;
    file.GetDisplayName(name);
  }
  if (name.Length() > kNameLimit) name.Erase(kNameLimit, name.Length());
  palette->SetTitle(name, true);
}

void ForgetBrush(TWPaletteStrength* palette) {
  CursorIdlers_Remove(kBrushIdlerCode);
  (void)palette;
}

}  // namespace

TWPaletteStrength::TWPaletteStrength() : TWPalette(kStrengthPaletteKind) {
  SetCloseBoxEnabled(true);
  SetTitleColors(FWColor::RGB(178, 224, 163), FWColor::RGB(125, 157, 115));
  // A palette whose layout cannot be created leaves the constructor by exception, so no object
  // without controls is ever handed out.
  if (!Create(nullptr, kStrengthPaletteKind)) throw std::bad_alloc();
  Dialog_SetSliderRange(this, kStrengthSlider, strength, 0, 100, false);
  Dialog_SetSliderRange(this, kHueSlider, hue, 0, 360, false);
  // Taken while the window still has its created size. StrengthPaletteSetMap shrinks the window
  // for image maps and needs this rectangle to grow it back.
  fullContent = GetContentRect();
  ResetLayout();
}

TWPaletteStrength::~TWPaletteStrength() {
  // Cleared only when the global names this very object, so that destroying another instance would
  // not lose the current one.
  if (gStrengthPalette == this) gStrengthPalette = nullptr;
}

bool TWPaletteStrength::CanClose() {
  // Let go before the change is posted, so that whoever reacts to it and asks for the current map
  // gets null.
  map = nullptr;
  Element_PostChange(1, nullptr, kMapMask);
  ForgetBrush(this);
  return TWPalette::CanClose();
}

// The map is dropped as well, so showing the palette again does not bring it back; one has to be
// set anew through StrengthPaletteSetMap.
void TWPaletteStrength::Hide() {
  map = nullptr;
  ForgetBrush(this);
  TWPalette::Hide();
}

void TWPaletteStrength::ResetLayout() { PlaceAt(10, 40); }

bool TWPaletteStrength::GetHelpText(FWPoint local, FWString& text) {
  // Buttons 15 to 21 carry help entries 1, 2, 4, 5, 6, 7 and 3.
  static constexpr std::int16_t kEntries[] = {1, 2, 4, 5, 6, 7, 3};
  for (std::int32_t item = kSaveButton; item <= kVertexColourButton; ++item) {
    FWView* view = ViewMngr().FindViewById(item);
    if (!view) continue;
    const FWRect f = view->GetFrame();
    // The right and bottom edges count as outside, so where two buttons share an edge the point
    // matches just one of them.
    if (local.h < f.left || local.h >= f.right || local.v < f.top || local.v >= f.bottom) continue;
    text.SetFromStringList(kHelpList, kEntries[item - kSaveButton]);
    return true;
  }
  return false;
}

void TWPaletteStrength::TypedHue() {
  FWDynamicString prompt;
  prompt.SetFromStringList(kPromptList, kHuePrompt);
  double value = hue;
  // When the read returns false, the hue, the slider and the map all stay as they were. An
  // accepted value goes to the slider first and then to the map, as one undo step.
  if (!Dialog_GetRangedFloatField(this, kHueField, kNotNegative, value, 0, 360, hue, prompt, nullptr)) return;
  hue = float(value);
  Dialog_SetSliderValue(this, kHueSlider, hue, true);
  StrengthPaletteApplyHue(this);
}

// Unlike the hue, the strength is a setting of the brush and not of the map, so nothing is
// recorded or posted here.
void TWPaletteStrength::TypedStrength() {
  FWDynamicString prompt;
  prompt.SetFromStringList(kPromptList, kStrengthPrompt);
  double value = strength;
  if (!Dialog_GetRangedFloatField(this, kStrengthField, kNotNegative, value, 0, 100, strength, prompt, nullptr))
    return;
  strength = float(value);
  Dialog_SetSliderValue(this, kStrengthSlider, strength, true);
}

// The framework passes the phase (0 press, 1 moving, 2 release) in place of
// an event.
bool TWPaletteStrength::DoControlTracking(FWEventHandler* control, FWEvent* phase) {
  const std::int32_t item = StrengthItemOf(control), now = StrengthPhaseOf(phase);
  if (item == kHueSlider) {
    if (now == 1 || now == 2) {
      hue = Dialog_GetSliderValue(this, kHueSlider);
      ShowNumber(this, kHueField, hue);
      // The map is recoloured at the release only. Doing it while moving would leave one undo step
      // for each movement of the slider.
      if (now == 2) StrengthPaletteApplyHue(this);
    }
    return true;
  }
  if (item == kStrengthSlider) {
    if (now == 1 || now == 2) {
      strength = Dialog_GetSliderValue(this, kStrengthSlider);
      ShowNumber(this, kStrengthField, strength);
    }
    return true;
  }
  return TWPalette::DoControlTracking(control, phase);
}

bool TWPaletteStrength::DoControl(FWEventHandler* control) {
  const std::int32_t item = StrengthItemOf(control);
  switch (item) {
    case kHueField: TypedHue(); return true;
    case kStrengthField: TypedStrength(); return true;
    case kRadiusField: {
      std::int32_t value = radius;
      Dialog_GetIntField(this, kRadiusField, kNotNegative, value, nullptr);
      // Passing through the setter writes the clamped value back into the field, so a typed 0
      // shows as 1, and it redraws the circle at its new size.
      StrengthPaletteSetRadius(this, value);
      return true;
    }
    case kSoftBox: softBrush = FWGetCheckBoxValue(this, item); return true;
    case kCullBox: cullFaces = FWGetCheckBoxValue(this, item); return true;
    case kLiveBox: liveDeformation = FWGetCheckBoxValue(this, item); return true;
    case kHueSlider: {
      const float value = Dialog_GetSliderValue(this, kHueSlider);
      // If a drag's release has already stored this value, the comparison stops a second
      // recolouring and a second undo step for the same hue.
      if (value != hue) {
        hue = value;
        ShowNumber(this, kHueField, hue);
        StrengthPaletteApplyHue(this);
      }
      return true;
    }
    case kStrengthSlider: {
      const float value = Dialog_GetSliderValue(this, kStrengthSlider);
      if (value != strength) {
        strength = value;
        ShowNumber(this, kStrengthField, strength);
      }
      return true;
    }
    case kInvertButton: StrengthMapInvert(map); return true;
    case kFillButton: StrengthMapFillCommand(map); return true;
    default: break;
  }
  // These buttons count as handled even without a map; the base class does not get to see them.
  if (item >= kSaveButton && item <= kVertexColourButton) {
    if (map) StrengthPaletteRunCommand(item, map);
    return true;
  }
  return TWPalette::DoControl(control);
}

// One more draw erases the circle still on the screen. This works only while the palette exists
// and its radius is the one last drawn with.
BrushIdler::~BrushIdler() { Draw(window); }

// Only the pointer is dropped. Nothing is erased, since the window and its contents are going
// away.
void BrushIdler::Forget(TWWindowView* gone) {
  if (window == gone) window = nullptr;
}

// Erases at the old point, then moves and draws at the new one. While suspended, neither window
// nor cursor changes, so a later draw still hits the circle that is on the screen.
void BrushIdler::MouseMoved(TWWindowView* under, FWPoint mouse) {
  if (suspended) return;
  // The window may have been destroyed since the last move, so it is tested for being live before
  // IsVisible touches it.
  if (window && FWIsLiveWindow(window) && window->IsVisible()) Draw(window);
  window = under;
  if (!window) return;
  cursor = mouse;
  window->GlobalToLocal(cursor);
  Draw(window);
}

// A toggle: the first call shows the circle and a second with the same cursor and radius removes
// it. The conditions for returning early must therefore be the same for both calls of a pair, or a
// circle stays behind.
void BrushIdler::Draw(TWWindowView* on) {
  TWPaletteStrength* palette = GetStrengthPalette();
  if (!on || on != window || !enabled || !palette || !FWIsLiveWindow(on)) return;
  const std::int32_t r = palette->radius;
  FWDrawContext context(on);
  FWPenModeSaver pen(&context);
  const FWColor colour = context.SetForeColorRGB(255, 255, 255);
  // Inverting: the same outline drawn again erases it.
  context.SetPenMode(1);
  // Clipped to the draw area, so that a circle near its edge leaves no marks on the rest of the
  // window. The old clip and colour are put back at the end.
  const FWRect area = on->GetDrawArea();
  const FWRect saved = context.SetClipRect(&area);
  // A cursor at (100, 80) with radius 10 gives the square from 90 to 110 and from 70 to 90, twice
  // the radius across.
  context.FrameOval(FWRect(cursor.h - r, cursor.v - r, cursor.h + r, cursor.v + r));
  context.SetClipRect(&saved);
  context.SetForeColor(colour);
}

TWPaletteStrength* StrengthPaletteCreate() { return CreatePaletteInto(gStrengthPalette); }

TWPaletteStrength* GetStrengthPalette() { return KeptPalette(gStrengthPalette); }

void StrengthPaletteSetMap(TWPaletteStrength* palette, GroupMapEntry* map) {
  if (!palette) return;
  // The old idler goes first, so that no two are registered under the same code when a new one is
  // added below.
  CursorIdlers_Remove(kBrushIdlerCode);
  palette->map = map;
  // The hue is taken from the map, while strength, radius and the boxes carry over from the map
  // edited before.
  palette->hue = HueOf(map);
  ShowNumber(palette, kHueField, palette->hue);
  ShowNumber(palette, kStrengthField, palette->strength);
  ShowNumber(palette, kRadiusField, float(palette->radius));
  Dialog_SetSliderValue(palette, kHueSlider, palette->hue, true);
  Dialog_SetSliderValue(palette, kStrengthSlider, palette->strength, true);
  FWSetCheckBoxValue(palette, kCullBox, palette->cullFaces, nullptr);
  FWSetCheckBoxValue(palette, kSoftBox, palette->softBrush, nullptr);
  FWSetCheckBoxValue(palette, kLiveBox, palette->liveDeformation, nullptr);
  const std::int32_t width = palette->fullContent.Width();
  const FWRect compact = FWItemFrame(palette, kCompactFrame);
  // Leaves the same margin below the frame as above it: a frame with top 8 and height 60 gives 60
  // + 16 = 76.
  const std::int32_t compactHeight = compact.Height() + 2 * compact.top;
  const std::int32_t kind = map ? map->entryKind : 0;
  if (kind == kVertexMap) {
    auto* brush = new BrushIdler(palette->active);
    // The list owns the brush once it has accepted it; a refused one still belongs to this
    // function and is deleted here.
    if (!CursorIdlers_Add(brush)) delete brush;
    Dialog_SetControlVisible(palette, kBrushGroup, true);
    palette->SizeTo(width, palette->fullContent.Height());
  } else if (!map || kind == kImageMap) {
    Dialog_SetControlVisible(palette, kBrushGroup, false);
    palette->SizeTo(width, compactHeight);
  }
  ShowName(palette, map);
  palette->InvalidateRect(nullptr);
}

GroupMapEntry* StrengthPaletteCurrentMap() {
  TWPaletteStrength* palette = GetStrengthPalette();
  if (!palette || !palette->IsVisible()) return nullptr;
  GroupMapEntryUpdate(palette->map);
  return palette->map;
}

bool StrengthPaletteActive(const TWPaletteStrength* palette) {
  return palette && palette->active && palette->map && palette->map->entryKind == kVertexMap;
}

bool StrengthPaletteGetActive(const TWPaletteStrength* palette) { return palette && palette->active; }

bool StrengthPaletteSetActive(TWPaletteStrength* palette, bool on) {
  if (!palette || palette->active == on) return false;
  palette->active = on;
  // Draw does nothing while enabled is false. Switching off therefore makes only the first call
  // count, which erases, and switching on only the second, which shows the circle.
  if (BrushIdler* brush = Brush()) {
    brush->Redraw();
    brush->enabled = on;
    brush->Redraw();
  }
  return palette->IsVisible() && palette->map;
}

void StrengthPaletteSetStrength(TWPaletteStrength* palette, float fraction) {
  if (!palette) return;
  // 0.25 becomes 25 and 1.7 becomes 100. The finite test is needed because std::clamp passes a NaN
  // through; NaN and both infinities end up as 0.
  palette->strength = std::clamp(std::isfinite(fraction) ? fraction : 0.0f, 0.0f, 1.0f) * 100.0f;
  ShowNumber(palette, kStrengthField, palette->strength);
  Dialog_SetSliderValue(palette, kStrengthSlider, palette->strength, true);
}

void StrengthPaletteSetRadius(TWPaletteStrength* palette, std::int32_t radius) {
  if (!palette) return;
  BrushIdler* brush = Brush();
  // Draw reads the radius from the palette, so the old circle has to be erased before the new
  // radius is stored.
  if (brush) brush->Redraw();
  palette->radius = std::clamp(radius, 1, kLargestBrushRadius);
  ShowNumber(palette, kRadiusField, float(palette->radius));
  if (brush) brush->Redraw();
}

void StrengthPaletteSetCursorPoint(TWPaletteStrength* palette, FWPoint point) {
  if (!palette) return;
  // Expected in the window's own coordinates, since Draw uses it unconverted. Nothing is redrawn
  // here.
  if (BrushIdler* brush = Brush()) brush->cursor = point;
}

void StrengthPaletteApplyHue(TWPaletteStrength* palette) {
  if (!palette || !palette->map) return;
  GroupMapEntry* map = palette->map;
  {
    // The record takes the old colour straight from the field, so it has to come before the
    // assignment below. Without an undo service the colour still changes.
    SceneUndoStep step;
    if (UndoServices* undo = step.Service())
      undo->Undo_RecordObject(map, kFieldEntryColour, sizeof map->colour, &map->colour);
  }
  Atlas::ColorARGB c;
  Atlas::HueToColor(c, palette->hue);
  map->colour = std::uint32_t(c.alpha) << 24 | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
  Element_PostChange(1, nullptr, kMapMask);
}

void StrengthMapInvert(GroupMapEntry* map) {
  if (!map) return;
  // Recorded before the bytes change, so that undo gives them back.
  StrengthMapRecordUndo(map);
  GroupMapEntryInvert(map);
  StrengthMapChanged(map);
}

void StrengthMapFillCommand(GroupMapEntry* map) {
  if (!map) return;
  StrengthQuestionServices* questions = StrengthQuestions::Get();
  double percent = 100;
  // Asked before anything is recorded, so that a cancelled question leaves neither an undo step
  // nor a changed map.
  if (!questions || !questions->AskFillPercent(percent)) return;
  StrengthMapRecordUndo(map);
  GroupMapEntryFill(map, float(percent / 100.0));
  StrengthMapChanged(map);
}
