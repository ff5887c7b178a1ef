/*
 * Connects slot interfaces used elsewhere in the program to the palettes' free functions. Each
 * class here overrides one service interface and holds no data, so a call passes straight through
 * to the palette function or to the palette found at that moment. The one entry point hands a
 * single instance of each class to its slot, and until that has run these adapters are not
 * reachable through the slots.
 */
#include "animator/palettes/palette_slots.h"

#include "animator/palettes/camera_control_popup.h"
#include "animator/palettes/locator_palette.h"
#include "animator/palettes/locator_services.h"
#include "animator/palettes/message_palette.h"
#include "animator/palettes/strength_palette_services.h"
#include "animator/palettes/timing_keys.h"
#include "animator/palettes/timing_palette.h"
#include "animator/palettes/tools_palette.h"
#include "animator/palettes/tools_palette_command_services.h"
#include "animator/palettes/tools_palette_commands.h"
#include "animator/shell/palette_key_services.h"
#include "animator/shell/tool_cursor_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/tool_palette_services.h"

namespace {

// Several overrides share their name with the free function they forward to. The leading :: picks
// the free function; without it the call would look inside the class first and either fail to
// compile or call itself without end.
class ToolButtons : public ToolPaletteServices {
 public:
  void MessagePaletteShow(std::int16_t list, std::int16_t item) override {
    FWDynamicString text;
    text.SetFromStringList(list, item);
    ::MessagePaletteShow(text);
  }
  void MessagePaletteHide() override { ::MessagePaletteHide(); }
  void ToolsPaletteSetButton(std::int32_t button, bool pressed) override {
    ::ToolsPaletteSetButton(button, pressed ? kButtonPressed : kButtonReleased);
  }
  void ToolsPaletteSelect(bool pressed) override { ::ToolsPaletteSelect(pressed); }
  // False both when there is no tools palette and when it exists but is hidden, so callers need no
  // null check of their own.
  bool ToolsPaletteVisible() override {
    TWPaletteTools* palette = GetToolsPalette();
    return palette && palette->IsVisible();
  }
  void ToolsPaletteSetMode() override { ToolsPaletteUpdateAvailability(); }
  // The flag is ignored: either value refreshes the whole palette, and nothing happens while there
  // is none.
  void TimingPalette_Invalidate(bool) override {
    if (TWPaletteTiming* palette = GetTimingPalette()) palette->Refresh();
  }
};

class Keys : public PaletteKeyServices {
 public:
  void TimingPalette_StepFrame(std::int32_t key, bool shift, bool context) override {
    TimingStepFrame(key, shift, context);
  }
  void TimingPalette_GotoMarker(std::int32_t index) override { TimingGoToMarker(index); }
  void TimingPalette_StepMarker(std::int32_t direction) override { TimingGoToAdjacentMarker(direction); }
  // T chooses the move on world axes (flag 1), L on the element's own.
  void Manipulator_Choose(ManipulatorKind kind, std::int32_t coordinateFlag) override {
    // There is no default case, so a kind outside these three does nothing. The coordinate flag
    // counts for the move only; rotate and scale ignore it.
    switch (kind) {
      case kManipulatorMove: coordinateFlag ? ToolsPaletteMoveWorld() : ToolsPaletteMoveLocal(); break;
      case kManipulatorRotate: ToolsPaletteRotate(); break;
      case kManipulatorScale: ToolsPaletteScale(); break;
    }
  }
  // The strength palette is reached through its own slot, not a free function, so the key does
  // nothing while that slot is empty.
  void StrengthPalette_ToggleActive() override {
    if (StrengthPaletteServices* palette = StrengthPalette::Get()) palette->StrengthPalette_ToggleActive();
  }
};

class Commands : public ToolsPaletteCommandServices {
 public:
  void ToolsPaletteClick(std::int32_t command) override { ::ToolsPaletteClick(command); }
  void SelectionRefreshKind8() override {}
  void ToolsPalette_CycleAxis() override { ToolsPaletteCycleConstraint(); }
};

class DraggedPosition : public LocatorServices {
 public:
  void LocatorShowPosition(const double point[3]) override { ::LocatorShowPosition(point); }
};

// The drags and cursors follow the constraint button 1 shows and the camera
// control mode.  The drag phase, the snapshot tool's view and the dialogs'
// preview areas have no owner yet: none.
class ToolCursorState : public ToolCursorServices {
 public:
  std::int32_t DragPhase() override { return 0; }
  std::int32_t AxisConstraint() override { return App_ToolState().dragConstraint; }
  std::int32_t CameraDragMode() override { return CameraControlMode(); }
  std::int32_t RecordedViewKind() override { return 0; }
  bool DialogPreviewContains(FWWindow*, FWPoint) override { return false; }
};

}  // namespace

// The slots receive plain pointers, so the objects are function statics: they outlive this call,
// and calling again installs the same five objects.
void PaletteSlots_Install() {
  static ToolButtons buttons;
  static Keys keys;
  static Commands commands;
  static DraggedPosition locator;
  static ToolCursorState cursor;
  ToolCursor::Install(&cursor);
  Locator::Install(&locator);
  ToolPalettes::Install(&buttons);
  PaletteKeys::Install(&keys);
  ToolsPaletteCommands::Install(&commands);
}
