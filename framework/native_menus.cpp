/*
 * Keeps native menus in one table keyed by handle and tells the menu bar strip when the main bar
 * changes. Lookups go through Find, and an unknown handle ends in a false, null or -1 result. A
 * sub-menu is linked by its handle alone and is not owned by the menu that shows it.
 */
#include "framework/native_menus.h"

#include <map>

#include "framework/menu_bar.h"

namespace {

struct Menu {
  bool isBar = false;
  std::vector<FWNativeMenuItem> items;
};

struct Menus {
  std::map<FWMenuHandle, Menu> menus;
  FWMenuHandle next = 1;
  FWMenuHandle mainBar = 0;
};

Menus& State() {
  static Menus state;
  return state;
}

Menu* Find(FWMenuHandle h) {
  auto& menus = State().menus;
  auto it = menus.find(h);
  return it == menus.end() ? nullptr : &it->second;
}

FWNativeMenuItem* ItemAt(FWMenuHandle h, int position) {
  Menu* m = Find(h);
  if (!m || position < 0 || position >= int(m->items.size())) return nullptr;
  return &m->items[std::size_t(position)];
}

FWMenuHandle Make(bool bar) {
  Menus& s = State();
  // Counting up from 1 leaves 0 free to mean no menu and keeps a destroyed handle from naming a
  // newer menu.
  const FWMenuHandle h = s.next++;
  s.menus[h].isBar = bar;
  return h;
}

void BarChanged(FWMenuHandle menu) {
  // Without the first test, handle 0 would match when no main bar is set.
  if (menu && menu == State().mainBar) FWMenuBarStripChanged();
}

}  // namespace

FWMenuHandle FWCreateMenuBar() { return Make(true); }
FWMenuHandle FWCreateMenu() { return Make(false); }

bool FWDestroyMenu(FWMenuHandle menu) {
  Menus& s = State();
  // Removes this menu alone; its sub-menus stay until they are destroyed by their own handles.
  if (!s.menus.erase(menu)) return false;
  if (s.mainBar == menu) {
    s.mainBar = 0;
    FWMenuBarStripChanged();
  }
  return true;
}

bool FWIsMenu(FWMenuHandle menu) { return Find(menu) != nullptr; }

bool FWAppendMenu(FWMenuHandle menu, std::uint32_t flags, std::uint64_t idOrMenu, const std::string& text) {
  Menu* m = Find(menu);
  if (!m) return false;
  FWNativeMenuItem item;
  item.text = text;
  item.flags = flags;
  if (flags & kMenuPopup)
    item.subMenu = idOrMenu;
  else
    item.id = std::int32_t(idOrMenu);
  // The strip is not told here, so a bar is filled first and then shown with FWSetMainMenuBar.
  m->items.push_back(std::move(item));
  return true;
}

bool FWEnableMenuItemAt(FWMenuHandle menu, int position, bool enable) {
  FWNativeMenuItem* item = ItemAt(menu, position);
  if (!item) return false;
  // Enabling clears both bits, disabling sets just the grey one.
  item->flags = enable ? item->flags & ~(kMenuGrayed | kMenuDisabled) : item->flags | kMenuGrayed;
  BarChanged(menu);
  return true;
}

bool FWCheckMenuItemAt(FWMenuHandle menu, int position, bool check) {
  FWNativeMenuItem* item = ItemAt(menu, position);
  if (!item) return false;
  item->checked = check;
  return true;
}

bool FWSetMenuItemTextAt(FWMenuHandle menu, int position, const std::string& text) {
  FWNativeMenuItem* item = ItemAt(menu, position);
  if (!item) return false;
  item->text = text;
  BarChanged(menu);
  return true;
}

int FWMenuItemCount(FWMenuHandle menu) {
  const Menu* m = Find(menu);
  // The -1 tells an unknown menu from an empty one.
  return m ? int(m->items.size()) : -1;
}

const FWNativeMenuItem* FWMenuItemAt(FWMenuHandle menu, int position) { return ItemAt(menu, position); }

void FWSetMainMenuBar(FWMenuHandle bar) {
  State().mainBar = FWIsMenu(bar) ? bar : 0;
  FWMenuBarStripChanged();
}

FWMenuHandle FWGetMainMenuBar() { return State().mainBar; }

void FWDrawMenuBar() { FWMenuBarStripChanged(); }
