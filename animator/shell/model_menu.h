#pragma once
// File > Import Model... and the File > Export sub-menu (the object file
// first, then one item per registered exporter).
#include <cstdint>

constexpr std::int16_t kMenuExport = 155;

// Installs the export sub-menu's rules and builder.
void ModelMenu_Install();
void ImportModelCommand();
