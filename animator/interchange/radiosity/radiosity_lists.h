#pragma once
// The operations on the radiosity record: defaults, the two export lists,
// the queries the scene, views and render hand-off ask, and the places of the
// solution file.  A missing record answers false and takes no change.
#include <cstdint>

#include "animator/files/radiosity_settings.h"

void RadiositySettingsInit(RadiositySettings* settings);
void RadiositySolutionOptionsInit(RadiositySolutionOptions* options);
// Empties both lists, frees the solutions, closes the read-back, then the
// defaults: a project is read or merged, or a new scene made.
void RadiosityClearLists(RadiositySettings* settings);

bool RadiosityIsEnabled(const RadiositySettings* settings);
void RadiositySetEnabled(RadiositySettings* settings, bool on);
bool RadiosityLightsSolved(const RadiositySettings* settings);
void RadiositySetLightsSolved(RadiositySettings* settings, bool on);

bool RadiosityObjectExported(const RadiositySettings* settings, const Element* element);
bool RadiosityElementSolved(const RadiositySettings* settings, const Element* element);
bool RadiosityElementSolvedForLights(const RadiositySettings* settings, const Element* element);
bool RadiosityElementTessellated(const RadiositySettings* settings, const Element* element);
bool RadiosityElementListed(const RadiositySettings* settings, const Element* element);
bool RadiosityLightListed(const RadiositySettings* settings, const Element* element);
bool RadiosityHasData(const RadiositySettings* settings);

bool RadiosityResultLocated(const RadiositySettings* settings);
// The located result and the group's position in it; 0 without a solution.
std::int32_t RadiosityElementResult(const RadiositySettings* settings, const Element* element,
                                    Atlas::FS_Locator* out);
void RadiosityTempLocation(const RadiositySettings* settings, Atlas::FS_Locator* out);
void RadiosityOutputLocation(const RadiositySettings* settings, Atlas::FS_Locator* out);
void RadiosityUseOutputResult(RadiositySettings* settings);
void RadiosityUseTempResult(RadiositySettings* settings);
bool RadiosityLocateResult(RadiositySettings* settings, bool preferOutput);
bool RadiosityFindResultFile(const RadiositySettings* settings, Atlas::FS_Locator* out);

bool RadiosityAddObject(RadiositySettings* settings, Element* element);
bool RadiosityAddLight(RadiositySettings* settings, Element* element);
bool RadiosityRemoveObject(RadiositySettings* settings, const Element* element);
void RadiosityElementRemoved(RadiositySettings* settings, const Element* element);
// After a project was read and its entries bound: a temporary result left
// over goes, the result file is the output result.
void RadiosityBindElements(RadiositySettings* settings);
void RadiosityMoveResultOnSave(RadiositySettings* settings);
void RadiosityResetFiles(RadiositySettings* settings);
