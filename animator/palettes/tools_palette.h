#pragma once
// The tools palette: a grid of picture buttons that choose the manipulation
// mode, start the view tools, switch the grid and open the selection's
// dialogs.  The tool state it changes and shows is the shell's (ToolState);
// its commands are in tools_palette_commands.h.
#include <cstdint>

#include "animator/palettes/tw_palette.h"

class FWMultiIconButton;

constexpr std::int32_t kToolsPaletteKind = 1000;
// Button states: the picture shown is base + state.
constexpr std::int32_t kButtonReleased = 0, kButtonPressed = 1, kButtonDisabled = 9;

class TWPaletteTools : public TWPalette {
 public:
  TWPaletteTools();

  // The zoom box: the other arrangement of the buttons.
  bool PlacementChanged() override;
  void Relayout() override;
  void Refresh() override;
  void RebuildContents() override;
  void ResetLayout() override;
  bool GetHelpText(FWPoint local, FWString& text) override;
  bool HandleControlHit(FWEventHandler* control, FWEvent* event) override;
  // Shows the mode the held keys make while they change.
  void DoIdle() override;

  std::int32_t ButtonCount() const { return buttonCount_; }
  // The button with that view id (1-based), or null.
  FWMultiIconButton* Button(std::int32_t id) const;
  // Set by a click within the double-click time of the last single click;
  // the one-use rule takes it.
  bool doubleClick = false;

 private:
  // The buttons of the current arrangement; their number (0 when the
  // resource is missing or damaged, the views then left as they were).
  std::int32_t BuildButtons();
  void SizeToButtons();

  std::int32_t buttonCount_ = 0;
  std::int32_t right_ = 0, bottom_ = 0;  // the buttons' extent
  std::uint32_t lastClickTick_ = 0;
  std::uint32_t modifierState_ = 0;
};

// Creates the palette (hidden) and keeps it as the program's; null when it
// cannot be made.
TWPaletteTools* ToolsPaletteCreate();
TWPaletteTools* GetToolsPalette();

// Button states; a disabled button keeps its state under SetButton.
void ToolsPaletteSetButton(std::int32_t id, std::int32_t state);
void ToolsPaletteDisableButton(std::int32_t id, bool disabled);
void ToolsPaletteSetButtonPicture(std::int32_t id, std::int32_t picture);
// The state of a button, -1 when there is none.
std::int32_t ToolsPaletteButtonState(std::int32_t id);
// The button of the current mode's group (move 1, rotate 2, scale 3).
void ToolsPaletteShowMode(bool pressed);
// The button of the current tool kind (kind 0: the mode's).
void ToolsPaletteSelect(bool pressed);
// Every button released, the grid buttons and the mode shown.
void ToolsPaletteRefresh();
// Enables the buttons whose commands the selection allows.
void ToolsPaletteUpdateAvailability();
// While F1 (or the right button) is held with no tool current, the rotate
// button; the snap button in every case.
void ToolsPaletteShowModifierMode();
// Button 1's picture from the drag constraint (no tool current only).
void ToolsPaletteShowConstraint();
// The next drag constraint (no tool current only).
void ToolsPaletteCycleConstraint();
