/*
 * Mirrors a tree of operation items in native menus and routes menu messages and keys back to
 * those items. BuildMenuBar walks the tree and fills two lookup tables: commands_ turns a command
 * id into an item, menuMap_ turns a native menu into its tree node. Both hold plain pointers into
 * the tree, so they are emptied before a root is deleted. Opening a menu, choosing a command and
 * pressing a key first run UpdateAll, whose callbacks may replace the root.
 */
#include "framework/menu_manager.h"

#include <typeinfo>

#include "base/fw_string.h"
#include "framework/dialogs.h"
#include "framework/event_dispatcher.h"
#include "framework/op_menu.h"

namespace {

FWMenuMgr* theMenuMgr = nullptr;
FWOpMenu* menuRoot = nullptr;

std::string MenuText(const FWUserOp& item) {
  FWDynamicString text;
  FWMenuItemText(item, text);
  return std::string(text.CString(), text.Length());
}

}  // namespace

// The modifier bits build the prefix in a fixed order: "Save" with keyChar 'S' and modifiers
// 0x0300 gives "Save", a tab and "Ctrl+Shift+S". A key without 0x0100 is not shown, except 27.
void FWMenuItemText(const FWUserOp& item, FWString& out) {
  out = item.text;
  if (item.keyChar != 0 && (item.modifiers & 0x0100)) {
    out += "\tCtrl+";
    if (item.modifiers & 0x0800) out += "Alt+";
    if (item.modifiers & 0x0200) out += "Shift+";
    out += char(item.keyChar);
  } else if (item.keyChar == 27) {
    out += "\tEsc";
  }
}

FWMenuMgr* FWGetMenuMgr() {
  if (!theMenuMgr) new FWMenuMgr;  // installs itself
  return theMenuMgr;
}

FWOpMenu* FWGetMenuRoot() { return menuRoot; }

FWMenuMgr::FWMenuMgr() {
  root_ = new FWOpMenu("Root", 0, kOpSubMenu);
  menuRoot = root_;
  theMenuMgr = this;
  MenuManager::Install(this);
}

// The tables and the native bar go first, while the tree they point into still exists. The globals
// are reset only where they still name this object, so a manager installed later keeps its place.
FWMenuMgr::~FWMenuMgr() {
  ClearMenuBar();
  if (menuRoot == root_) menuRoot = nullptr;
  delete root_;
  if (theMenuMgr == this) theMenuMgr = nullptr;
  if (MenuManager::Get() == this) MenuManager::Install(nullptr);
}

void FWMenuMgr::SetRoot(FWOpMenu* menu) {
  // Setting the current root again must stop here: going on would delete the tree and keep a
  // dangling pointer to it.
  if (menu == root_) return;
  ClearMenuBar();
  delete root_;
  root_ = menu;
  menuRoot = menu;
  // UpdateAll and DoCommand compare this with an earlier value to learn that the items they were
  // about to touch are gone.
  ++rootChanges_;
  // The Help menu belonged to the old tree.
  helpMenu_ = nullptr;
  helpLookedFor_ = false;
  BuildMenuBar();
}

FWOpMenu* FWMenuMgr::MenuOf(FWMenuHandle menu) const {
  auto it = menuMap_.find(menu);
  return it == menuMap_.end() ? nullptr : it->second;
}

void FWMenuMgr::DestroyMenuTree(FWMenuHandle menu) {
  if (!FWIsMenu(menu)) return;
  // Sub-menus go first: the links to them are lost with the parent, and FWDestroyMenu removes one
  // menu alone.
  for (int i = 0, n = FWMenuItemCount(menu); i < n; ++i)
    if (const FWNativeMenuItem* item = FWMenuItemAt(menu, i); item && (item->flags & kMenuPopup))
      DestroyMenuTree(item->subMenu);
  FWDestroyMenu(menu);
}

void FWMenuMgr::ClearMenuBar() {
  commands_.clear();
  menuMap_.clear();
  if (bar_) {
    if (FWGetMainMenuBar() == bar_) FWSetMainMenuBar(0);
    DestroyMenuTree(bar_);
  }
  bar_ = 0;
}

FWMenuHandle FWMenuMgr::BuildMenuBar() {
  ClearMenuBar();
  bar_ = FWCreateMenuBar();
  if (!bar_) return 0;
  menuMap_[bar_] = root_;
  // The chain of native menus from the bar down, indexed by depth less one. After a File title at
  // depth 1 it is {bar, File}; an item at depth 2 is appended to File, and the next title at depth
  // 1 cuts the chain back to {bar}.
  std::vector<FWMenuHandle> parents{bar_};
  std::int32_t depth = 0;
  for (FWUserOp* item = root_ ? root_->NextInTree(root_, &depth) : nullptr; item;
       item = item->NextInTree(root_, &depth)) {
    if (depth < 1) break;
    // Items of a level whose menu could not be made go to the nearest one.
    if (std::size_t(depth) < parents.size()) parents.resize(std::size_t(depth));
    const FWMenuHandle parentMenu = parents.back();
    const FWUserOp* parentItem = item->parent;
    std::uint32_t appendFlags = 0;
    const bool disabled = (item->flags & kOpDisabled) != 0;
    const bool parentDisabled = parentItem && (parentItem->flags & kOpDisabled);
    // An enabled item is greyed when its parent is disabled, a disabled one when its parent itself
    // has a parent. A disabled title directly under the root is thus not greyed here.
    if ((!disabled && parentDisabled) || (disabled && parentItem && parentItem->parent)) appendFlags |= kMenuGrayed;
    if (item->flags & kOpSubMenu) {
      const FWMenuHandle sub = FWCreateMenu();
      if (sub) {
        parents.push_back(sub);
        // A sub-menu entry read without its menu is a plain item: its
        // drop-down stays empty and has no menu to refresh.
        if (auto* menu = dynamic_cast<FWOpMenu*>(item)) menuMap_[sub] = menu;
      }
      FWAppendMenu(parentMenu, appendFlags | kMenuPopup, sub, item->text.CString());
    } else if (item->flags & kOpSeparator) {
      // A separator gets no slot in commands_, so it shares its number with the next command: New
      // 0, separator 1, Quit 1. It still takes a position, which PrepareMenu counts on.
      FWAppendMenu(parentMenu, appendFlags | kMenuSeparator | kMenuDisabled, commands_.size(), item->text.CString());
    } else {
      // The id is the index the item is about to get, so the append comes before push_back.
      FWAppendMenu(parentMenu, appendFlags, commands_.size(), MenuText(*item));
      commands_.push_back(item);
    }
  }
  FWSetMainMenuBar(bar_);
  FWDrawMenuBar();
  return bar_;
}

void FWMenuMgr::UpdateAll(std::uint16_t reason) {
  std::int32_t depth = 0;
  const std::uint32_t changes = rootChanges_;
  for (FWUserOp* item = root_; item; item = item->NextInTree(root_, &depth)) {
    item->updateReason = reason;
    item->Update();
    // A callback that set a new root deleted the rest of this walk.
    if (rootChanges_ != changes) return;
  }
}

bool FWMenuMgr::HandleMessage(const FWNativeMessage& message, std::int32_t& result) {
  if (message.kind == FWNativeKind::kMenuCommand) {
    // The low 16 bits are read as signed, so 0x8000 becomes -32768 and DoCommand refuses it. A
    // refused command is reported as not handled and leaves result alone.
    if (!DoCommand(std::int16_t(message.command & 0xFFFF))) return false;
    result = 0;
    return true;
  }
  if (message.kind == FWNativeKind::kMenuOpening) {
    result = 0;
    return PrepareMenu(message.menu);
  }
  return false;
}

bool FWMenuMgr::HandleMainFrameMessage(const FWNativeMessage& message) {
  std::int32_t result = 0;
  return HandleMessage(message, result);
}

bool FWMenuMgr::HandleKeyEquivalent(std::int32_t message, std::uint16_t modifiers) {
  return DoKeyEquivalent(std::uint8_t(message & 0xFF), modifiers);
}

namespace {

bool ModalDialogIsTarget() {
  const FWWindow* target = FWGetEventDispatcher()->GetTargetWindow();
  return target && dynamic_cast<const FWModalDialog*>(target) != nullptr;
}

// Whether an item of a menu shows greyed (and so cannot be chosen).
bool ItemGreyed(const FWUserOp& menu, const FWUserOp& item, bool modal) {
  return (modal && (menu.flags & kOpIconless)) || (item.flags & kOpDisabled) || (menu.flags & kOpDisabled);
}

}  // namespace

bool FWMenuMgr::PrepareMenu(FWMenuHandle menu) {
  const bool modal = ModalDialogIsTarget();
  FWOpMenu* opMenu = MenuOf(menu);
  if (!opMenu) return true;
  UpdateAll(0);
  // The update callbacks may have changed the tree's contents, not its shape.
  opMenu = MenuOf(menu);
  if (!opMenu) return true;
  const int count = FWMenuItemCount(menu);
  FWUserOp* item = opMenu->FirstItem();
  // BuildMenuBar appended one native item per tree item in the same order, so both lists advance
  // together; the walk ends with the shorter one.
  for (int position = 0; item && position < count; ++position, item = item->next) {
    FWEnableMenuItemAt(menu, position, !ItemGreyed(*opMenu, *item, modal));
    if (item->flags & kOpToggle) FWCheckMenuItemAt(menu, position, (item->flags & kOpChecked) != 0);
    if (item->flags & kOpTextChanged) {
      FWSetMenuItemTextAt(menu, position, MenuText(*item));
      item->flags &= ~kOpTextChanged;
    }
  }
  return true;
}

bool FWMenuMgr::DoCommand(std::int32_t id) {
  if (id < 0 || std::size_t(id) >= commands_.size()) return false;
  // A choice can come from a menu drawn before the state changed, or be sent
  // by other code: the item is refreshed and run only when it could be chosen
  // now, as a key equivalent is.
  const std::uint32_t changes = rootChanges_;
  UpdateAll(0);
  // After a root change the id would index the new table and could name a different item.
  if (rootChanges_ != changes) return false;
  FWUserOp* item = commands_[std::size_t(id)];
  const bool modal = ModalDialogIsTarget();
  // Every menu on the way up is tested, so an item is refused when an outer menu is disabled, even
  // if its own menu is not.
  for (const FWUserOp* menu = item->parent; menu; menu = menu->parent)
    if (ItemGreyed(*menu, *item, modal)) return false;
  // Flipped before the callback runs, so that it sees the new check state.
  FlipToggle(item);
  item->Execute();
  return true;
}

void FWMenuMgr::FlipToggle(FWUserOp* item) {
  if (item && (item->flags & kOpToggle) && !(item->flags & kOpDisabled)) item->flags ^= kOpChecked;
}

bool FWMenuMgr::DoKeyEquivalent(std::uint8_t character, std::uint16_t modifiers) {
  if (!root_) return false;
  FWGetEventDispatcher();
  UpdateAll(0);
  if (character >= 'a' && character <= 'z') character = std::uint8_t(character - 32);
  FWUserOp* item = root_->FindByKey(character, modifiers, nullptr);
  if (!item || (item->flags & kOpDisabled)) return false;
  FlipToggle(item);
  if (item->executeCallback) item->Execute();
  return true;
}

void FWMenuMgr::AddHelpItem(const FWUserOp& operation) {
  if (!root_) return;
  // The program may have deleted the Help menu found or made before: it is
  // looked for again.
  if (helpMenu_) {
    std::int32_t depth = 0;
    const FWUserOp* item = root_;
    while (item && item != helpMenu_) item = item->NextInTree(root_, &depth);
    if (!item) {
      helpMenu_ = nullptr;
      helpLookedFor_ = false;
    }
  }
  if (!helpLookedFor_ && root_->FirstItem()) {
    helpLookedFor_ = true;
    FWUserOp* help = root_->FindByPath("Help", nullptr);
    // If the path names an item that is not a menu, helpMenu_ stays null and no help item is
    // added; helpLookedFor_ keeps later calls from searching again.
    helpMenu_ = dynamic_cast<FWOpMenu*>(help);
    if (!help) {
      helpMenu_ = new FWOpMenu("Help", 103, kOpSubMenu);
      FWUserOp* last = root_->FirstItem();
      while (last->next) last = last->next;
      helpMenu_->InsertAfter(last);
    }
  }
  if (helpMenu_) {
    auto* copy = new FWUserOp("", 0, 0);
    copy->CopyFrom(operation);
    helpMenu_->AppendItem(copy);
  }
  BuildMenuBar();
}
