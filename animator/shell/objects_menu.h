#pragma once
// The Objects menu (139): new materials and lights, the groups' and lights'
// pick tools, the groups' and lights' self-source, the groups' revert from
// their object files, the material dialog of the selection and the
// material, shader and variant palettes.  An item whose owner is not
// installed (the group self-source, the palettes) is dimmed.
#include <cstdint>

class FWUserOp;

constexpr std::int16_t kMenuObjects = 139;

void ObjectsMenu_Update(FWUserOp* item);
void ObjectsMenu_Command(std::int16_t menu, std::int16_t item);
void ObjectsMenu_Install();
