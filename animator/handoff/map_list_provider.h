#pragma once
// The program's map-list operations (MapLists): the element dialogs' lists
// of texture maps, whose rows carry the maps' node ids, and the maps they
// add, replace, delete, mark and reorder, each edit one undo step.
#include "animator/materials/map_list_services.h"

MapListServices& MapListProvider();
// Gives a map the sub-records its undo record carries, when it lacks them.
void MapListProvider_PrepareForUndo(Atlas::ObjectNode* map);
// Start-up and exit; the start also gives maps their sub-records (empty:
// the program keeps nothing in them) when nothing else does.
void MapListProvider_Install();
void MapListProvider_Uninstall();
