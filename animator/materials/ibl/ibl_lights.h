#pragma once
// The lights a preset brings into the scene ("Sun" and the numbered light
// sections): light elements under one "IBL Lights" effector, all kept in the
// IBL light set, replaced as a whole when another preset's lights come in.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/materials/ibl/ibl_records.h"

struct SelectionSet;

// No light entries, both flags off, no parent.
void InitLightOptions(IBLLoadOptions& options);

// "IBL Lights Set" at the end of the set list, its creation recorded and
// the list sorted; null on failure.
SelectionSet* CreateIBLLightSet();
// The set's lights in entry order, and its first effector as the parent.
void CollectIBLLights(const SelectionSet* set, std::vector<Element*>& lights, Element** parent);

// Removes the lights of the IBL light set with undo; its effector becomes
// the parent the new lights go under.
void RemoveIBLLights(IBLLoadOptions& options);
// The light step of applying a preset: the old lights go, one light per
// entry comes; false at the first light that could not be made.
bool ApplyIBLLights(IBLLoadOptions& options);
// Makes the entry's light (and the set and the parent when missing), links
// it under the parent and gives it the section's colour and intensity; a
// new light also its type, switch, shadows and aim.
bool MakeIBLLight(IBLLightEntry& entry, Element** parent);
// After lights changed: the set sorted, the hierarchy renumbered and the
// views, layout and set lists told.
void FinishIBLLights(IBLLoadOptions& options);

// The first entry whose section's "TW_ID" has the value id.
IBLLightEntry* FindLightEntryByID(IBLLoadOptions& options, std::int32_t id);

// The first "SUN" of the upper-cased name begins it or follows a blank or
// an underscore.
bool IsSunLightName(const std::string& name);
