#pragma once
// The Shockwave 3D export run: the output file asked for, the exported
// elements chosen (every visible element and its ancestors), converted in
// hierarchy order, the file written beside its place and renamed into it,
// and the name list beside it.  A failed or cancelled run leaves an earlier
// file and name list as they were.
#include <string>

#include "animator/files/shockwave_settings.h"
#include "base/files/fs_locator.h"

struct Element;

// The chosen leaf name with the extension fixed: shorter than 5 gains
// ".e"; a dot fourth from the end keeps its place with e after it; below
// 28 the name is cut at its first dot and ".e" appended; else unchanged.
std::string ShockWaveOutputName(const std::string& leaf, const std::string& extension);

// The save dialog for 'SW3D'; false when cancelled.
bool ShockWaveChooseOutputFile(Atlas::FS_Locator& locator);

void ShockWaveExport(Element* activeCamera, const ShockWaveSettings& settings, const Atlas::FS_Locator& output);

// The dialog's export button: the output file, then the run.
void ShockWaveExportButton(const ShockWaveSettings& settings);
