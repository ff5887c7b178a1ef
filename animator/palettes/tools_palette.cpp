#include "animator/palettes/tools_palette.h"

#include <algorithm>
#include <exception>
#include <new>
#include <span>

#include "animator/palettes/modifier_key_state.h"
#include "animator/palettes/tool_button_records.h"
#include "animator/palettes/tools_palette_commands.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/shell/tool_modes.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "base/ticks.h"
#include "framework/controls/icon_buttons.h"
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/platform_utilities.h"

namespace {

TWPaletteTools* gToolsPalette = nullptr;

constexpr std::int32_t kButtonResourceId = 1000;
constexpr std::int32_t kHelpList = 25603;
constexpr std::int32_t kCell = 31;
constexpr std::uint32_t kCapsLockBit = 1u << 5;
constexpr std::int32_t kConstraintPictures[4] = {2010, 2290, 2300, 2310};

// The modifier sets that make a move a rotation: F1 alone or with Alt,
// Control or both.
bool ContextTurnsMoveToRotate(std::uint32_t keys) {
  using namespace ModifierBit;
  return keys == kContext || keys == (kContext | kAlt) || keys == (kContext | kControl) ||
         keys == (kContext | kAlt | kControl);
}

std::int32_t ModeGroupButton(std::int16_t mode) {
  if (mode == 0 || (mode >= 10 && mode <= 12)) return 1;
  if (mode == 1 || (mode >= 13 && mode <= 15)) return 2;
  if (mode == 2 || (mode >= 16 && mode <= 18)) return 3;
  return 0;
}

bool SnapShownOff() { return !ToolsPaletteGridSnap() && !FWIsKeyToggled(FWKey::kCapsLock); }

// Whether any selected element passes the test.
template <typename Test>
bool SelectionHolds(Test test) {
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (n->element && test(*n->element)) return true;
  return false;
}

bool IsKind(const Element& e, std::uint16_t kind) { return e.kind == kind; }

}  // namespace

TWPaletteTools::TWPaletteTools() : TWPalette(kToolsPaletteKind) {
  sizeRestorable = true;
  SetCloseBoxEnabled(true);
  SetZoomBoxEnabled(true);
  SetTitleColors(FWColor::RGB(178, 224, 163), FWColor::RGB(125, 157, 115));
  if (!CreateInRect(nullptr, FWRect(0, 0, 100, 100))) throw std::bad_alloc();
  SetTitle(FWDynamicString("Tools"), true);
  layoutState = 0;
  buttonCount_ = BuildButtons();
  SizeToButtons();
  ResetLayout();
}

FWMultiIconButton* TWPaletteTools::Button(std::int32_t id) const {
  if (id < 1 || id > buttonCount_) return nullptr;
  return dynamic_cast<FWMultiIconButton*>(ViewMngr().FindViewById(id));
}

std::int32_t TWPaletteTools::BuildButtons() {
  std::vector<ToolButtonRecord> records;
  try {
    Handle h = GetResource(Atlas::MakeFourCC("PITS"), kButtonResourceId);
    if (!h) return 0;
    auto read = ToolsPaletteReadButtonRecords(std::span<const std::uint8_t>(h->data, h->size));
    ReleaseResource(h);
    if (!read) return 0;
    records = std::move(*read);
  } catch (const std::exception&) {
    return 0;
  }
  // No pointer to a view about to go stays with the dispatcher.
  if (FWHasEventDispatcher()) FWGetEventDispatcher()->WindowListChanged();
  if (!ViewMngr().GetViewTree()) ViewMngr().NewViewTree();
  ViewMngr().DeleteTree();
  const int layout = layoutState == 1 ? 1 : 0;
  right_ = bottom_ = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ToolButtonRecord& r = records[i];
    const FWRect cell((r.column[layout] - 1) * kCell, (r.row[layout] - 1) * kCell, r.column[layout] * kCell,
                      r.row[layout] * kCell);
    MakeMultiIconButton(this, cell, std::int32_t(i + 1), r.picture, false);
    right_ = std::max<std::int32_t>(right_, cell.right);
    bottom_ = std::max<std::int32_t>(bottom_, cell.bottom);
  }
  return std::int32_t(records.size());
}

void TWPaletteTools::SizeToButtons() {
  const std::int32_t side = GetOriginH();
  SizeTo(right_ + 2 * side, bottom_ + GetOriginV() + side);
}

bool TWPaletteTools::PlacementChanged() {
  layoutState = 1 - (layoutState == 1 ? 1 : 0);
  Relayout();
  return TWPalette::PlacementChanged();
}

void TWPaletteTools::Relayout() {
  BuildButtons();
  SizeToButtons();
  ToolsPaletteUpdateAvailability();
  ToolsPaletteRefresh();
  modifierState_ = 0;
  InvalidateRect(nullptr);
}

void TWPaletteTools::Refresh() { InvalidateRect(nullptr); }

void TWPaletteTools::RebuildContents() { BuildButtons(); }

void TWPaletteTools::ResetLayout() { PlaceAt(10, 40); }

bool TWPaletteTools::GetHelpText(FWPoint local, FWString& text) {
  FWView* view = FindViewAt(local);
  if (!view || view->GetItemId() < 1 || view->GetItemId() > 24) return false;
  text.SetFromStringList(kHelpList, view->GetItemId());
  return true;
}

bool TWPaletteTools::HandleControlHit(FWEventHandler* control, FWEvent*) {
  const std::uint32_t now = FWTickCount();
  if (now - lastClickTick_ < FWDoubleClickTicks()) {
    // A double click keeps the first click's time as the reference.
    doubleClick = true;
  } else {
    doubleClick = false;
    lastClickTick_ = now;
  }
  auto* button = dynamic_cast<FWMultiIconButton*>(control);
  if (button && button->GetState() != kButtonDisabled) ToolsPaletteClick(button->GetItemId());
  return true;
}

void TWPaletteTools::DoIdle() {
  TWPalette::DoIdle();
  std::uint32_t keys = GetModifierKeyState();
  if (FWIsKeyToggled(FWKey::kCapsLock)) keys |= kCapsLockBit;
  if (keys != modifierState_ && IsVisible()) ToolsPaletteShowModifierMode();
  modifierState_ = keys;
}

TWPaletteTools* ToolsPaletteCreate() { return CreatePaletteInto(gToolsPalette); }

TWPaletteTools* GetToolsPalette() { return KeptPalette(gToolsPalette); }

namespace {

FWMultiIconButton* ButtonOf(std::int32_t id) {
  TWPaletteTools* palette = GetToolsPalette();
  return palette ? palette->Button(id) : nullptr;
}

// Draws at once when the palette shows; else the next paint shows it.
template <typename Change>
void Redraw(FWMultiIconButton* button, Change change) {
  TWPaletteTools* palette = GetToolsPalette();
  if (palette->IsVisible() && palette->GetNativeWindow()) {
    FWDrawContext context(palette);
    change(&context);
  } else {
    change(nullptr);
  }
}

}  // namespace

void ToolsPaletteSetButton(std::int32_t id, std::int32_t state) {
  FWMultiIconButton* button = ButtonOf(id);
  if (!button || button->GetState() == kButtonDisabled) return;
  Redraw(button, [&](FWDrawContext* c) { button->SetState(state, c); });
}

void ToolsPaletteDisableButton(std::int32_t id, bool disabled) {
  FWMultiIconButton* button = ButtonOf(id);
  if (!button) return;
  Redraw(button, [&](FWDrawContext* c) { button->SetState(disabled ? kButtonDisabled : kButtonReleased, c); });
}

void ToolsPaletteSetButtonPicture(std::int32_t id, std::int32_t picture) {
  FWMultiIconButton* button = ButtonOf(id);
  if (!button) return;
  Redraw(button, [&](FWDrawContext* c) { button->SetIcon(picture, c); });
}

std::int32_t ToolsPaletteButtonState(std::int32_t id) {
  FWMultiIconButton* button = ButtonOf(id);
  return button ? button->GetState() : -1;
}

void ToolsPaletteShowMode(bool pressed) {
  if (const std::int32_t button = ModeGroupButton(App_ToolState().manipulatorMode))
    ToolsPaletteSetButton(button, pressed ? kButtonPressed : kButtonReleased);
}

void ToolsPaletteSelect(bool pressed) {
  const std::int16_t kind = App_ToolState().current;
  if (kind == kToolNone) {
    ToolsPaletteShowMode(pressed);
    return;
  }
  std::int32_t button = 0;
  switch (kind) {
    case kToolPickFull: button = 19; break;
    case kToolPickGroups: button = 21; break;
    case kToolPickLights: button = 23; break;
    case kToolPalette110: button = 4; break;
    case kToolPalette150: button = 5; break;
    case kToolPalette230: button = 15; break;
    default: return;
  }
  ToolsPaletteSetButton(button, pressed ? kButtonPressed : kButtonReleased);
}

void ToolsPaletteRefresh() {
  TWPaletteTools* palette = GetToolsPalette();
  if (!palette) return;
  for (std::int32_t id = 1; id <= palette->ButtonCount(); ++id) ToolsPaletteDisableButton(id, false);
  ToolsPaletteSetButton(6, ToolsPaletteGridVisible() ? kButtonReleased : kButtonPressed);
  ToolsPaletteSetButton(7, SnapShownOff() ? kButtonPressed : kButtonReleased);
  ToolsPaletteShowMode(true);
}

void ToolsPaletteUpdateAvailability() {
  const bool group = SelectionHolds([](const Element& e) { return IsKind(e, kKindGroup); });
  const bool effector = SelectionHolds([](const Element& e) { return IsKind(e, kKindEffector); });
  const bool modelFile = SelectionHolds([](const Element& e) { return IsKind(e, kKindModelFile); });
  const bool material = SelectionHolds([](const Element& e) { return IsKind(e, kKindMaterial); });
  const bool skin = SelectionHolds([](const Element& e) { return Element_GetSkin(&e) != nullptr; });
  const bool light = SelectionHolds([](const Element& e) { return IsKind(e, kKindLight); });
  const bool full = SelectionHolds([](const Element& e) { return Element_IsFull(&e); });
  auto enable = [](std::initializer_list<std::int32_t> ids, bool on) {
    for (std::int32_t id : ids) ToolsPaletteDisableButton(id, !on);
  };
  enable({15}, ToolsPaletteRegionAvailable());
  enable({12}, group);
  enable({9}, group || effector);
  enable({10}, group || modelFile);
  enable({8, 21, 22}, group || material);
  enable({13}, skin);
  enable({23, 24}, light);
  enable({11, 14, 16, 17, 18, 19, 20}, full);
}

void ToolsPaletteShowModifierMode() {
  const std::uint32_t keys = GetModifierKeyState();
  const ToolState& tool = App_ToolState();
  if (tool.current == kToolNone) {
    if (ContextTurnsMoveToRotate(keys)) {
      for (std::int32_t id : {1, 3, 4}) ToolsPaletteSetButton(id, kButtonReleased);
      ToolsPaletteSetButton(2, kButtonPressed);
    } else {
      for (std::int32_t id : {2, 3, 4}) ToolsPaletteSetButton(id, kButtonReleased);
      const std::int32_t own = ModeGroupButton(tool.manipulatorMode);
      ToolsPaletteSetButton(own ? own : 1, kButtonPressed);
    }
  }
  ToolsPaletteSetButton(7, SnapShownOff() ? kButtonPressed : kButtonReleased);
}

void ToolsPaletteShowConstraint() {
  const ToolState& tool = App_ToolState();
  if (tool.current != kToolNone) return;
  ToolsPaletteSetButtonPicture(1, kConstraintPictures[std::clamp<std::int16_t>(tool.dragConstraint, 0, 3)]);
}

void ToolsPaletteCycleConstraint() {
  ToolState& tool = App_ToolState();
  if (tool.current != kToolNone) return;
  tool.dragConstraint = std::int16_t(tool.dragConstraint >= 3 || tool.dragConstraint < 0 ? 0 : tool.dragConstraint + 1);
  ToolsPaletteShowConstraint();
}
