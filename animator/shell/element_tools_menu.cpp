#include "animator/shell/element_tools_menu.h"

#include "animator/files/project_state.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/selection.h"
#include "animator/shell/layout_command_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/palette_action_services.h"
#include "framework/op_menu.h"

namespace {

// Selection_ContainsKind's selector of full elements (storage class 4).
constexpr std::int32_t kAnyFullElement = -6;

// The palette button of the item while a project is open and the selection
// holds what the button acts on; 0 otherwise.
std::int32_t PaletteButtonOf(std::int16_t item) {
  if (!PaletteActions::Get() || !Project_State().open) return 0;
  const bool full = Selection_ContainsKind(kAnyFullElement);
  switch (item) {
    case 1: return full ? kPaletteButtonLinkTool : 0;
    case 2: return full ? kPaletteButtonUnlink : 0;
    case 4: return full ? kPaletteButtonRelink : 0;
    case 9: return Selection_ContainsKind(kKindGroup) ? kPaletteButtonModelAxis : 0;
    default: return 0;
  }
}

constexpr std::int16_t kItemHideChildren = 6;
constexpr std::int16_t kItemLinkDialog = 8;

Element* FirstSelectedFull() {
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (Element_IsFull(n->element)) return n->element;
  return nullptr;
}

// Items 6 and 8 act on the selected full elements through the layout
// window and the link dialog, each while it is there.
bool OwnItemAvailable(std::int16_t item) {
  if (!Project_State().open || !Selection_ContainsKind(kAnyFullElement)) return false;
  switch (item) {
    case kItemHideChildren: return LayoutCommands::Get() != nullptr;
    case kItemLinkDialog: return LinkEditor::Get() != nullptr;
    default: return false;
  }
}

}  // namespace

void ElementToolsMenu_Update(FWUserOp* item) {
  if (!item) return;
  const std::int16_t n = std::int16_t(item->command & 0xFFFF);
  if (n == 1 || n == 2 || n == 4 || n == 9) App_EnableMenuItem(item, PaletteButtonOf(n) != 0);
  if (n == kItemHideChildren || n == kItemLinkDialog) App_EnableMenuItem(item, OwnItemAvailable(n));
}

// Asked again: a key equivalent comes without the menu's update.
void ElementToolsMenu_Command(std::int16_t, std::int16_t item) {
  if (const std::int32_t button = PaletteButtonOf(item)) PaletteActions::Get()->ToolsPaletteClick(button);
  if (!OwnItemAvailable(item)) return;
  if (item == kItemHideChildren) LayoutCommands::Get()->Layout_ToggleChildrenHidden();
  if (item == kItemLinkDialog) OpenInEditorSlot<LinkEditorTag>(FirstSelectedFull());
}

void ElementToolsMenu_Install() {
  App_SetMenuRules(kMenuElementTools, ElementToolsMenu_Update, ElementToolsMenu_Command);
}
