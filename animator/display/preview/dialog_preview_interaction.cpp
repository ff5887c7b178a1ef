// The preview's options menu, its settings, the window and world
// coordinates of its views and the orbit rotation.
#include "animator/display/preview/dialog_preview_interaction.h"

#include <cmath>
#include <memory>

#include "animator/dialogs/single_value_dialogs.h"
#include "animator/display/drawing/region.h"
#include "animator/views/TriD/trid_engine.h"
#include "base/fw_string.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/number_format.h"
#include "base/string_lists.h"
#include "framework/controls/icon_buttons.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292;
// Menu items 1 to 10 stand for draw styles 0 to 9. Prepare and HandlePreviewCommand both rely on
// this.
constexpr std::int32_t kStyles = 10;
// 0-based entries of menu 244 and 247 that hold the sub-menus.
constexpr std::int32_t kEngineEntry = 11, kInteractionEntry = 12, kOptionsEntry = 13, kNormalsEntry = 2;
constexpr std::int32_t kPromptList = 25115, kIntervalPrompt = 30;

// The point is a copy, so whatever the menu does through the pointer does not reach the caller.
std::int32_t ShowWithPopup(std::int32_t menuId, FWPoint point, FWMenuPopupPrep* prep) {
  return FWPopUpMenuResource(menuId, 0, 0, &point, prep);
}

// Null means that ShowWithPopup is used.
PreviewMenuShower gShower = nullptr;


// A null menu, an index past the end and an entry that is not a menu all give null. Lookups can
// therefore be chained, as for the normals menu inside the options menu.
FWOpMenu* SubMenu(FWOpMenu* menu, std::int32_t index) {
  return menu && index < menu->CountItems() ? dynamic_cast<FWOpMenu*>(menu->GetItem(index)) : nullptr;
}

// Skips a null menu or a missing entry, so Prepare can tick items without testing each sub-menu
// first.
void Check(FWOpMenu* menu, std::int32_t index, bool on) {
  if (menu && index < menu->CountItems()) menu->SetItemChecked(index, on);
}

// The drawing is restarted before the redraw; otherwise a view whose frame was complete would have
// nothing left to draw.
void AfterCommand(DialogDrawView* view) {
  view->RestartDrawing();
  view->PlaceLamps();
  view->Redraw();
}

bool AskForInterval(DialogDrawView* view) {
  FWDynamicString title;
  GetIndStringToFWString(title, kPromptList, kIntervalPrompt);
  // The interval is kept in sixtieths of a second and shown in seconds: 150 appears as 2.5. On the
  // way back it is rounded to the nearest sixtieth, so 0.26 gives 15.6 and is stored as 16.
  double seconds = view->redrawInterval / 60.0;
  // Cancelling still returns true, so the command counts as handled and the interval stays as it
  // was.
  if (!AskForFloat(title, 0, 60, seconds)) return true;
  view->redrawInterval = std::int32_t(std::floor(seconds * 60 + 0.5));
  return true;
}

// FloorToShort: floored and kept inside the 16-bit window range.
std::int16_t FloorToShort(double v) {
  // The negated tests also catch a value that is not a number, which fails any comparison and so
  // ends up as -32760 instead of reaching the cast. Flooring goes downwards, so -0.5 gives -1.
  if (!(v > -32760)) return -32760;
  if (!(v < 32760)) return 32760;
  return std::int16_t(std::floor(v));
}

// The power-of-ten step one pixel of the view calls for.
double RoundToDecade(double value, double pixel) {
  if (!(pixel > 0) || !std::isfinite(pixel)) return value;
  // The step is the largest power of ten that is no bigger than a pixel. At 3 pixels a unit a
  // pixel is about 0.33, the step is 0.1, and 12.3456 becomes 12.3.
  const double step = std::pow(10.0, std::floor(std::log10(pixel)));
  return std::round(value / step) * step;
}

}  // namespace

// The preview menus are opened through here, so a shower that has been set replaces the real popup
// for both ShowPreviewMenu and ShowPreviewMenuWithClient.
std::int32_t ShowPreviewMenuResource(std::int32_t menuId, FWPoint point, FWMenuPopupPrep* prep) {
  return (gShower ? gShower : ShowWithPopup)(menuId, point, prep);
}

// Returns the earlier shower so that the caller can put it back later; null brings back the
// default popup.
PreviewMenuShower SetPreviewMenuShower(PreviewMenuShower shower) {
  const PreviewMenuShower previous = gShower;
  gShower = shower;
  return previous;
}

// Sets the ticks from the view's present state before the menu is shown. Indexes here count from
// 0, while the items in HandlePreviewCommand count from 1.
void FilterActionPopupModify::Prepare(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!view_ || !menu) return;
  for (std::int32_t i = 0; i < kStyles; ++i) Check(menu, i, view_->drawStyle == i);
  FWOpMenu* engine = SubMenu(menu, kEngineEntry);
  // Any engine kind but 2 ticks the first entry, so one of the two is always ticked.
  Check(engine, 0, view_->engineKind != 2);
  Check(engine, 1, view_->engineKind == 2);
  FWOpMenu* interaction = SubMenu(menu, kInteractionEntry);
  // The modes start at the third entry: mode 0 is index 2 here and item 3 in HandlePreviewCommand.
  for (std::int32_t mode = 0; mode < 3; ++mode) Check(interaction, 2 + mode, view_->interactionMode == mode);
  FWOpMenu* options = SubMenu(menu, kOptionsEntry);
  Check(options, 0, view_->GetOption(0));
  Check(options, 1, view_->GetOption(1));
  FWOpMenu* normals = SubMenu(options, kNormalsEntry);
  // If both flags are set the vertex entry wins, so exactly one of the three entries is ticked.
  const bool vertex = view_->displayFlags & 2u, face = !vertex && (view_->displayFlags & 4u);
  Check(normals, 0, !vertex && !face);
  Check(normals, 1, vertex);
  Check(normals, 2, face);
}

void CustomActionPopupModify::Prepare(FWPopupMenu* popup) {
  if (!client_) return;
  // The preview's ticks come first, so the client sees them and has the last word on the menu.
  preview_.Prepare(popup);
  client_->Prepare(popup);
}

// Applies a menu choice to the view without redrawing; the callers do that through AfterCommand.
// False means the command is not one of the preview's own, or that its item is out of range.
bool HandlePreviewCommand(std::int32_t command, DialogDrawView* view) {
  if (!view) return false;
  // The high 16 bits hold the menu and the low 16 the item: 244 * 65536 + 3 splits into menu 244
  // and item 3.
  const std::int32_t menu = command >> 16, item = command & 0xffff;
  switch (menu) {
    case kPreviewMenu:
      if (item < 1 || item > kStyles) return false;
      view->drawStyle = item - 1;
      return true;
    case kPreviewEngineMenu:
      if (item != 1 && item != 2) return false;
      SetEngineKind(view, item);
      return true;
    case kPreviewInteractionMenu:
      if (item == 1) return AskForInterval(view);
      if (item < 3 || item > 5) return false;
      view->interactionMode = item - 3;
      return true;
    case kPreviewOptionsMenu:
      if (item != 1 && item != 2) return false;
      view->SetOption(item - 1, !view->GetOption(item - 1));
      return true;
    case kPreviewNormalsMenu:
      if (item < 1 || item > 3) return false;
      // Both flags are written on each choice, so the menu never leaves the two on together; item
      // 1 turns both off.
      view->SetDisplayFlag(1, item == 2);
      view->SetDisplayFlag(2, item == 3);
      return true;
    default:
      return false;
  }
}

bool ShowPreviewMenu(DialogDrawView* view, FWPoint point) {
  FilterActionPopupModify prep(view);
  const std::int32_t command = ShowPreviewMenuResource(kPreviewMenu, point, &prep);
  // A command of 0 means that nothing was chosen. The view is redrawn only after a command that
  // was handled.
  if (!command || !HandlePreviewCommand(command, view)) return false;
  AfterCommand(view);
  return true;
}

std::int32_t ShowPreviewMenuWithClient(DialogDrawView* view, FWPoint point, FWMenuPopupPrep* client) {
  CustomActionPopupModify prep(view, client);
  const std::int32_t command = ShowPreviewMenuResource(kPreviewMenu, point, &prep);
  // A command that the preview does not know is passed back for the caller to carry out, such as
  // an item the client added. A result of 0 means there is nothing left to do.
  if (!command || !HandlePreviewCommand(command, view)) return command;
  AfterCommand(view);
  return 0;
}

FWUserOp* AppendPreviewMenuItem(FWOpMenu* menu, std::int32_t where, std::int32_t command) {
  try {
    FWOpMenu* target = menu;
    // Places 1 to 3 lead to the sub-menus at entries 11 to 13, and 0 is the menu itself. Other
    // values are turned down on the next line.
    if (where >= 1 && where <= 3) target = SubMenu(menu, kEngineEntry + where - 1);
    if (!target || where < 0 || where > 3) return nullptr;
    auto item = std::make_unique<FWOpItem>("", command, 0);
    // The pointer is taken before release() hands the item to the menu, so the caller gets a
    // pointer it can use but must not delete.
    FWUserOp* made = item.get();
    target->AppendItem(item.release());
    return made;
  } catch (...) {
    return nullptr;
  }
}

void SetEngineKind(DialogDrawView* view, std::int32_t kind) {
  if (!view || view->engineKind == kind) return;
  Engine3D::TriD_Engine* engine = view->GetEngine();
  // The clone keeps the textures' data while the engine is re-made.
  std::unique_ptr<Engine3D::TriD_Engine> clone(engine ? engine->Clone() : nullptr);
  view->DestroyEngine();
  view->engineKind = kind;
  view->CreateEngine();
  if (clone && view->GetEngine()) view->GetEngine()->CopyTexturesFrom(*clone);
}

// A kind without a case, such as 8, gives 0.
std::int32_t PreviewProjectionButtonValue(std::int32_t viewKind) {
  switch (viewKind) {
    case 1: return 33;
    case 2: return 4129;
    case 3: return 20;
    case 4: return 16404;
    case 5: return 17;
    case 6: return 4113;
    case 7: return 273;
    case 9: return 512;
    case 10: return 1024;
    default: return 0;
  }
}

void DialogPreview_SyncProjectionButton(DialogDrawView* view, std::int32_t controlId) {
  if (!view || !view->dialog) return;
  // The cast also rejects a control of another type with this id, and the function then does
  // nothing.
  auto* button = dynamic_cast<FWProjectionButton*>(view->dialog->ViewMngr().FindViewById(controlId));
  if (!button) return;
  button->SetValue(PreviewProjectionButtonValue(view->viewKind), nullptr);
  button->Invalidate();
}

void SetBoundsFromCorners(DialogDrawEngine3D* view, const double a[3], const double b[3]) {
  RegionBox region;
  RegionInit(&region, 0);
  RegionSetBox(&region, a[0], a[1], a[2], b[0], b[1], b[2]);
  view->SetBounds(region);
}

// The bounds are worked out in a local region first, so the view's own are replaced only by the
// finished result.
void RecomputeBounds(DialogDrawEngine3D* view, std::uint32_t mask) {
  RegionBox region;
  view->ComputeBounds(&region, mask);
  view->SetBounds(region);
}

// Maps a world point to the window by dropping the axis the view looks along. Without a record the
// result is a default point.
FWPoint PreviewWorldToWindow(DialogDrawView* view, const double p[3]) {
  ViewRecord* record = view->GetViewRecord();
  if (!record) return FWPoint();
  const double k = record->GetScale(), a = record->GetPixelAspect();
  float left, top;
  record->GetTopLeft(&left, &top);
  double h = 0, v = 0;
  switch (record->kind) {
    case 1:
    // The vertical part is top minus the coordinate because window rows grow downwards. With scale
    // 10, aspect 1, left 0 and the frame at 5, x = 3.27 gives 32.7, floored to 32, and the window
    // column 37.
    case 4: h = (p[0] - left) * k / a, v = (top - p[2]) * k; break;
    case 2:
    case 5: h = (p[2] - left) * k / a, v = (top - p[1]) * k; break;
    case 3:
    case 6: h = (p[0] - left) * k / a, v = (top - p[1]) * k; break;
    // Kind 9 is an oblique view: half of z is added both across and up.
    case 9: h = (p[0] + p[2] / 2 - left) * k / a, v = (top - (p[1] + p[2] / 2)) * k; break;
    default: break;
  }
  FWPoint out;
  out.h = std::int16_t(FloorToShort(h) + view->frame.left);
  out.v = std::int16_t(FloorToShort(v) + view->frame.top);
  return out;
}

// Reverses PreviewWorldToWindow for kinds 1 to 6, to within the rounding. A window point has no
// depth, so the third coordinate keeps the caller's value, and without a record all three do.
// Callers should therefore fill p beforehand.
void PreviewWindowToWorld(DialogDrawView* view, FWPoint point, double p[3]) {
  ViewRecord* record = view->GetViewRecord();
  if (!record) return;
  const double k = record->GetScale(), a = record->GetPixelAspect();
  float left, top;
  record->GetTopLeft(&left, &top);
  const double h = point.h - view->frame.left, v = point.v - view->frame.top;
  // The size of one pixel in world units. Rounding to a step no larger than this gives short
  // numbers and still stays within the pixel.
  const double pixel = 1 / k;
  const double u = RoundToDecade(h / k * a + left, pixel), w = RoundToDecade(top - v / k, pixel);
  switch (record->kind) {
    case 1:
    case 4:
    case 9: p[0] = u, p[2] = w; break;
    case 2:
    case 5: p[2] = u, p[1] = w; break;
    case 3:
    case 6: p[0] = u, p[1] = w; break;
    default: p[0] = p[2] = 0; break;
  }
}

// Moves the pivot to the origin, turns and moves back, so the pivot itself stays where it is. The
// steps are added to what the matrix already holds, so a caller that wants the turn alone must
// pass a fresh matrix.
void BuildPivotRotation(const DialogDrawView* view, Atlas::Matrix4& matrix) {
  Atlas::MatrixTranslate(matrix, -view->pivot[0], -view->pivot[1], -view->pivot[2]);
  Atlas::MatrixRotateEuler(matrix, Atlas::kRotateXYZ, view->angles[0] * kDegreesToRadians,
                           view->angles[1] * kDegreesToRadians, view->angles[2] * kDegreesToRadians);
  Atlas::MatrixTranslate(matrix, view->pivot[0], view->pivot[1], view->pivot[2]);
}

void BuildRotation(const DialogDrawView* view, Atlas::Matrix4& matrix) {
  // Unlike BuildPivotRotation, this discards the earlier contents. SetupRotateDrag depends on the
  // result having no translation when it takes the transpose as the inverse.
  matrix = Atlas::Matrix4();
  Atlas::MatrixRotateEuler(matrix, Atlas::kRotateXYZ, view->angles[0] * kDegreesToRadians,
                           view->angles[1] * kDegreesToRadians, view->angles[2] * kDegreesToRadians);
}
