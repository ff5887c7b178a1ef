#pragma once
// The Objects menu (139): new materials and lights, the groups' and lights'
// pick tools, the lights' self-source, the groups' revert from their object
// files and the material dialog of the selection.  The group self-source
// and the material, shader and variant palettes wait for their commands
// and keep the state of the menu resource.
#include <cstdint>

class FWUserOp;

constexpr std::int16_t kMenuObjects = 139;

void ObjectsMenu_Update(FWUserOp* item);
void ObjectsMenu_Command(std::int16_t menu, std::int16_t item);
void ObjectsMenu_Install();
