#pragma once
// The pick lists the shell's pick tools fill when they start and empty when
// they end: the link tool's lights and stages (the light view tools' list),
// the full pick's elements and the group pick's groups.
#include <vector>

#include "animator/shell/tool_pick_services.h"

struct Element;

// The elements a list holds now, in selection order (not owned).
const std::vector<Element*>& PickToolListElements(PickToolList list);
// Puts the lists into the shell's slot, and the link tool's take of a
// clicked element row into the layout's; the program's start-up calls it.
void ToolPicks_InstallLists();
