#pragma once
// File > Import Model... and the File > Export sub-menu (the object file
// first, then one item per registered exporter).
#include <cstdint>
#include <string>

constexpr std::int16_t kMenuExport = 155;
constexpr std::int16_t kMenuElementCommands = 153, kMenuElementExport = 154;

// Installs the export sub-menu's rules and builder.
void ModelMenu_Install();
void ImportModelCommand();
// Exports the selected elements after the save dialog and the save-model
// dialog: item 1 as an object file, item n + 1 through exporter n of the
// registry; with Alt held, one file per frame of a range.  A file that a
// model file of the scene reads brings a note and the dialog again.  From
// the starting options 3 the options chosen are not kept and the written
// file is never offered back as a model.
void ExportSelectionCommand(std::int16_t exportItem, bool fromOptions3 = false);
// The file of a frame of a sequence: the frame's number less one, padded to
// the digits of last - 1, before the name's extension.
std::string SequenceFrameFile(const std::string& path, std::int32_t frame, std::int32_t last);
