#pragma once
// File > Import Model... and the File > Export sub-menu (the object file
// first, then one item per registered exporter).
#include <cstdint>

constexpr std::int16_t kMenuExport = 155;

// Installs the export sub-menu's rules and builder.
void ModelMenu_Install();
void ImportModelCommand();
// Exports the selected elements after the save dialog: item 1 as an object
// file, item n + 1 through exporter n of the registry.  A file that a model
// file of the scene reads brings a note and the dialog again.
void ExportSelectionCommand(std::int16_t exportItem);
