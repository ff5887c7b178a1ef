#pragma once
// The menu manager: turns the application's operation-menu tree into the
// main frame's menu bar and keeps the two in step.  Every command item gets
// the id of its place in the command table; texts, enabling and check marks
// are refreshed each time a menu opens; key equivalents and chosen commands
// run the items' callbacks.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/menu_services.h"
#include "framework/native_menus.h"

class FWOpMenu;
class FWUserOp;
class FWString;

class FWMenuMgr : public MenuManagerServices {
 public:
  FWMenuMgr();
  ~FWMenuMgr() override;

  FWOpMenu* GetRoot() const { return root_; }
  // Takes the menu; deletes the old root and rebuilds the bar.
  void SetRoot(FWOpMenu* menu);
  FWMenuHandle BuildMenuBar();
  void ClearMenuBar();
  void UpdateAll(std::uint16_t reason);
  void Update(std::uint16_t reason) { UpdateAll(reason); }
  bool HandleMessage(const FWNativeMessage& message, std::int32_t& result);
  bool DoKeyEquivalent(std::uint8_t character, std::uint16_t modifiers);
  void AddHelpItem(const FWUserOp& operation);
  static void FlipToggle(FWUserOp* item);

  FWMenuHandle MenuBar() const { return bar_; }
  // Items by command id, for the menu bar's numbering.
  std::size_t CommandCount() const { return commands_.size(); }
  FWOpMenu* MenuOf(FWMenuHandle menu) const;

  bool HandleMainFrameMessage(const FWNativeMessage& message) override;
  bool HandleKeyEquivalent(std::int32_t message, std::uint16_t modifiers) override;

 private:
  bool PrepareMenu(FWMenuHandle menu);
  bool DoCommand(std::int32_t id);
  void DestroyMenuTree(FWMenuHandle menu);

  FWOpMenu* root_ = nullptr;
  FWMenuHandle bar_ = 0;
  std::vector<FWUserOp*> commands_;
  std::map<FWMenuHandle, FWOpMenu*> menuMap_;
  FWOpMenu* helpMenu_ = nullptr;
  bool helpLookedFor_ = false;
  std::uint32_t rootChanges_ = 0;
};

// The singleton, made on first use and installed as the menu manager the
// main frame and the application reach; the application deletes it.
FWMenuMgr* FWGetMenuMgr();
// The current menu root (null before the menu manager exists).
FWOpMenu* FWGetMenuRoot();

// The item's menu text with its accelerator after a tab.
void FWMenuItemText(const FWUserOp& item, FWString& out);
