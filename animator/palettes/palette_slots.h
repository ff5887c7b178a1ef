#pragma once
// Installs the palettes' halves of the shell's slots: the tool modes'
// buttons (ToolPalettes), the application keys (PaletteKeys) and the
// commands other windows repeat (ToolsPaletteCommands).
void PaletteSlots_Install();
