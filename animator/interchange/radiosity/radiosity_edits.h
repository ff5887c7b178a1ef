#pragma once
// The radiosity dialog's changes to the record: each works on a copy, does
// nothing when the value equals the stored one, and otherwise stores the copy
// as one undo step holding the record as it was, then has the views redraw.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/files/radiosity_settings.h"

// Stores an edited copy as one undo step; views redraw when what is drawn
// changed.
void RadiosityStoreEdit(const RadiositySettings& copy, bool redrawViews);

// Whole fields (time limit, scheduled iterations): negative entries become
// 0, fractions are dropped, at most 32760.  False when nothing changed.
bool RadiosityEditWholeOption(std::int32_t RadiositySolutionOptions::*field, double entered);
// Real fields: negative entries become 0.
bool RadiosityEditRealOption(double RadiositySolutionOptions::*field, double entered);
bool RadiosityEditReloadInterval(double entered);
bool RadiosityEditReloadMode(std::int32_t mode);
bool RadiosityEditResultName(const std::string& name);
bool RadiosityEditEnabled(bool on);
bool RadiosityEditLightsSolved(bool on);
// The lights, groups and lighting stages of the selection not listed yet.
bool RadiosityEditAddLights(const std::vector<Element*>& selection);
bool RadiosityEditAddGroups(const std::vector<Element*>& selection);
bool RadiosityEditRemoveLights(const std::vector<std::size_t>& rows);
// Frees the removed groups' solutions.
bool RadiosityEditRemoveObjects(const std::vector<std::size_t>& rows);

// A new output folder (empty: none, the project's folder serves): the
// solution file at the old output place moves there, asking first when one
// of that name lies there already (declined, both stay); without a solution
// file the result files are reset.  The result file is the output result.
void RadiosityEditOutputFolder(const Atlas::FS_Locator& folder);
// A solution file the user chose: its name and folder become the result
// name and output folder, and its solution is taken over.
void RadiosityEditSolutionFile(const Atlas::FS_Locator& file);

// The status line: whether a solution file exists, the id in use or the
// newer one ready, and the title when the solution has one.
std::string RadiosityStatusText(const RadiositySettings& settings);
