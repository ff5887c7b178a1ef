#pragma once
// The framework's own menus, with the calls of a system menu interface: make
// the bar or a menu, append items, enable, check and retitle them by
// position, attach the bar to the main frame.  The menu bar strip draws
// and tracks what these hold; it reports a menu opening and a command
// chosen to the main frame as messages.
#include <cstdint>
#include <string>
#include <vector>

using FWMenuHandle = std::uint64_t;  // 0: no menu

// Append flags, with the values of the system interface they stand for.
enum : std::uint32_t {
  kMenuGrayed = 0x0001,
  kMenuDisabled = 0x0002,
  kMenuPopup = 0x0010,
  kMenuSeparator = 0x0800,
};

struct FWNativeMenuItem {
  std::string text;              // the accelerator after a tab
  std::uint32_t flags = 0;       // kMenu* bits
  std::int32_t id = 0;           // command id
  FWMenuHandle subMenu = 0;      // with kMenuPopup
  bool checked = false;
  bool Greyed() const { return (flags & (kMenuGrayed | kMenuDisabled)) != 0; }
};

FWMenuHandle FWCreateMenuBar();
FWMenuHandle FWCreateMenu();
// A handle that is no menu (any more) does nothing; false then.
bool FWDestroyMenu(FWMenuHandle menu);
bool FWIsMenu(FWMenuHandle menu);
// kMenuPopup: `idOrMenu` is the sub-menu's handle; otherwise the command id.
bool FWAppendMenu(FWMenuHandle menu, std::uint32_t flags, std::uint64_t idOrMenu, const std::string& text);
bool FWEnableMenuItemAt(FWMenuHandle menu, int position, bool enable);
bool FWCheckMenuItemAt(FWMenuHandle menu, int position, bool check);
bool FWSetMenuItemTextAt(FWMenuHandle menu, int position, const std::string& text);
int FWMenuItemCount(FWMenuHandle menu);
// The item at a position, or null.
const FWNativeMenuItem* FWMenuItemAt(FWMenuHandle menu, int position);

// The bar the main frame shows (0: none); attaching redraws the strip.
void FWSetMainMenuBar(FWMenuHandle bar);
FWMenuHandle FWGetMainMenuBar();
// Redraws the strip after its titles changed.
void FWDrawMenuBar();
