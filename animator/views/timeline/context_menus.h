#pragma once
// The contextual menus of the layout window and the 3-D views: a right click
// on an element opens the menu of its kind (layout 401-413, views 451-459),
// a click on nothing the window's general menu (400, 450).  Each menu is read
// from its resource for every click and completed for the scene of the
// moment: the element's name, the selection sets, labels, materials, model
// files and constraint kinds; items whose command the program lacks are
// disabled.  The chosen command (menu id << 16 | item) runs at once.
#include <cstdint>

#include "base/fw_rect.h"
#include "framework/resource_popup_menus.h"

struct Element;
class FWOpMenu;

constexpr std::int32_t kLayoutGeneralMenu = 400;
constexpr std::int32_t kWorldViewGeneralMenu = 450;

// The element menu of a kind; 0 when the kind has none in that window.
std::int32_t LayoutContextMenu_Id(const Element* element);
std::int32_t WorldViewContextMenu_Id(const Element* element);

// The layout menu selects the element only while nothing is selected; the
// view menu always adds it.  False when no menu opened.
bool LayoutContextMenu_Show(Element* element, FWPoint at);
bool WorldViewContextMenu_Show(Element* element, FWPoint at);
bool LayoutGeneralMenu_Show(FWPoint at);
bool WorldViewGeneralMenu_Show(FWPoint at);

class LayoutContextualMenuPopupModify : public FWMenuPopupPrep {
 public:
  explicit LayoutContextualMenuPopupModify(Element* element) : element_(element) {}
  void Prepare(FWPopupMenu* popup) override;

 private:
  Element* element_;
};

class WorldViewContextualMenuPopupModify : public FWMenuPopupPrep {
 public:
  explicit WorldViewContextualMenuPopupModify(Element* element) : element_(element) {}
  void Prepare(FWPopupMenu* popup) override;

 private:
  Element* element_;
};

class LayoutContextualGeneralMenuPopupModify : public FWMenuPopupPrep {
 public:
  void Prepare(FWPopupMenu* popup) override;
};

class WorldViewContextualGeneralMenuPopupModify : public FWMenuPopupPrep {
 public:
  void Prepare(FWPopupMenu* popup) override;
};

// The commands of the four menus, as the show operations run them.
void ContextMenu_RunElementCommand(std::int32_t menuId, Element* element, std::int32_t command);
void ContextMenu_RunGeneralCommand(std::int32_t menuId, std::int32_t command);

// The layout window's and the views' right clicks reach the menus through
// their slots.
void ContextMenus_Install(bool install);
