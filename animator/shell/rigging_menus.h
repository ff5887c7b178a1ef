#pragma once
// The Skin & IK menu (135): the skin tool, bones from effectors, the IK
// handles' update and pose, the two bone-effector tools and the skins'
// detach and dialog; and the Constraints menu (152): one item per kind of
// the constraint engine, built at start-up, then an item that opens the
// constraint dialog.  Items whose rigging service is not installed are
// disabled.
#include <cstdint>

class FWUserOp;

constexpr std::int16_t kMenuSkinIK = 135;
constexpr std::int16_t kMenuConstraints = 152;

void SkinIKMenu_Update(FWUserOp* item);
void SkinIKMenu_Command(std::int16_t menu, std::int16_t item);
void ConstraintMenu_Update(FWUserOp* item);
void ConstraintMenu_Command(std::int16_t menu, std::int16_t item);
// Replaces the menu's items after its resource items but the last with one
// per constraint kind, a separator and the dialog item (the resource's last
// item's text).  Run once the menus and the constraint engine are in.
void BuildConstraintMenu();
// The item number of the first kind item, and of the dialog item.
std::int16_t ConstraintMenu_FirstKindItem();
std::int16_t ConstraintMenu_DialogItem();
void RiggingMenus_Install();
