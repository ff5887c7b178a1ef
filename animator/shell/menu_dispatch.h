#pragma once
// The main menu bar's one update function and one command function: every
// item built from the 'FMNU' menus and every dynamic item carries both.  A
// command number is the menu id in the high 16 bits and the item number
// (from 1, separators counted) in the low 16 bits.
#include <cstdint>

class FWUserOp;
class FWOpMenu;
class FWString;

using MenuRule = void (*)(FWUserOp* item);
using MenuCommandHandler = void (*)(std::int16_t menu, std::int16_t item);
using DynamicMenuBuilder = void (*)();

std::int32_t App_MenuUpdate(FWUserOp* item);
std::int32_t App_MenuCommand(FWUserOp* item);
// The item of that command, updated; null when there is none or it came out
// disabled.
FWUserOp* App_FindEnabledCommand(std::int16_t menu, std::int16_t item);
void App_RunMenuCommand(FWUserOp* item);
// 0 rebuilds 301, 131, 145 and 140 in this order; 131, 140, 145 and 301
// that menu; other ids nothing.
void App_RebuildDynamicMenu(std::int32_t menuId);
void App_UpdateAllMenuItems();
// Clears or sets the item's disabled mark.
void App_EnableMenuItem(FWUserOp* item, bool enabled);
// Appends an item to the Help menu.
void App_AddHelpItem(const FWString& text, std::int32_t (*command)(FWUserOp*));
// Builds the menu bar from 'FMNU' 0 and the dynamic menus; false when the
// menus could not be read.
bool App_InstallMenus();

// The subsystems of the menus' commands install their rules, commands and
// dynamic-menu builders; a menu without them keeps its resource state and
// its items do nothing.
void App_SetMenuRules(std::int16_t menu, MenuRule update, MenuCommandHandler command);
void App_SetDynamicMenuBuilder(std::int32_t menuId, DynamicMenuBuilder builder);
// Everything installed and the label state forgotten (tests, teardown).
void App_ResetMenuDispatch();

// Menu numbering.
constexpr std::int16_t kMenuBar = 1;
constexpr std::int16_t kMenuFile = 129;
constexpr std::int16_t kMenuEdit = 130;
constexpr std::int16_t kMenuWindow = 131;
constexpr std::int16_t kMenuList = 134;
constexpr std::int16_t kMenuTools = 137;
constexpr std::int16_t kMenuRecent = 301;
constexpr std::int16_t kMenu262 = 262;
constexpr std::int32_t MenuCommandNumber(std::int32_t menu, std::int32_t item) { return menu << 16 | item; }

// The flag of items unavailable while a modal dialog is in front.
constexpr std::uint32_t kOpUnderModal = 0x2000;
// Label prefixes of the list menu's items.
constexpr std::int16_t kListMenuLabels = 25209;
// Ticks the command function waits before going back to the event loop.
constexpr std::uint32_t kCommandSettleTicks = 8;
