#include "animator/shell/element_tools_menu.h"

#include "animator/files/project_state.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/selection.h"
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

}  // namespace

void ElementToolsMenu_Update(FWUserOp* item) {
  if (!item) return;
  const std::int16_t n = std::int16_t(item->command & 0xFFFF);
  if (n == 1 || n == 2 || n == 4 || n == 9) App_EnableMenuItem(item, PaletteButtonOf(n) != 0);
}

// Asked again: a key equivalent comes without the menu's update.
void ElementToolsMenu_Command(std::int16_t, std::int16_t item) {
  if (const std::int32_t button = PaletteButtonOf(item)) PaletteActions::Get()->ToolsPaletteClick(button);
}

void ElementToolsMenu_Install() {
  App_SetMenuRules(kMenuElementTools, ElementToolsMenu_Update, ElementToolsMenu_Command);
}
