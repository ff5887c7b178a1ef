#pragma once
// The tools palette's commands: what each button does, the mode setters the
// keys and the tool menu call, the tool starters and the grid switches.
#include <cstdint>

// A button's command, as a click on it (or the layout window's pop-up) runs it.
void ToolsPaletteClick(std::int32_t button);
// Whether the button's command, and the dialog it opens, are in the program.
bool ToolsPaletteCanRun(std::int32_t button);

// Mode setters: each leaves the current tool first.
void ToolsPaletteMoveWorld();
void ToolsPaletteMoveLocal();
void ToolsPaletteMoveX();
void ToolsPaletteMoveY();
void ToolsPaletteMoveZ();
void ToolsPaletteRotate();
void ToolsPaletteRotateX();
void ToolsPaletteRotateY();
void ToolsPaletteRotateZ();
void ToolsPaletteScale();

// From a window that keeps the keys to itself (the texture dialog): the
// current tool kind left for the one before it, or for none (the
// manipulator's own drag); nothing without a current tool.  Both clear the
// one-shot flag of a tool entered for a single drag.
void ToolsPaletteRestoreTool();
void ToolsPaletteCancelDrag();

// View tools (kinds 110, 150, 230) and pick tools (80, 90, 100).
void ToolsPaletteZoomTool();
void ToolsPalettePanTool();
void ToolsPaletteRegionTool();
void ToolsPaletteLinkTool();
void ToolsPaletteMaterialPickTool();
void ToolsPaletteLightPickTool();
void ToolsPaletteRelink();
void ToolsPaletteUnlink();
// The selected lights and lighting stages drop their picked light.
void ToolsPaletteLightPickClear();
// The selected groups become their own sources (the materials' command).
void ToolsPaletteGroupSelfSource();

// The shown grid and grid snapping (snapping also acts while Caps Lock is on).
void ToolsPaletteToggleGrid();
void ToolsPaletteToggleGridSnap();
bool ToolsPaletteGridVisible();
bool ToolsPaletteGridSnap();
// A fresh project's grid: shown, no snapping.
void ToolsPaletteResetGrid();
// Whether the region tool may start.
bool ToolsPaletteRegionAvailable();

// The selection's dialogs.
void ToolsPaletteOpenMaterial();
void ToolsPaletteDeform();
void ToolsPaletteOpenMorph();
void ToolsPaletteOpenModAxis();
void ToolsPaletteOpenConstraint();
// Display options of the selected elements on or off.
void ToolsPaletteShowOptions();
void ToolsPaletteHideOptions();
