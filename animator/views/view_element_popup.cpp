/*
 * Builds the view element menu afresh from the scene each time it opens, then turns the picked
 * command back into an element. The popup call passes a prep object along with the menu resource,
 * and its Prepare fills the entries. The answer carries the menu id in its high 16 bits and a
 * 1-based number in the low 16. That number indexes a list gathered again from the scene, so
 * filling and choosing must see the same elements in the same order.
 */
#include "animator/views/view_element_popup.h"

#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/labels.h"
#include "animator/views/view_element.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

constexpr std::int32_t kViewElementMenu = 250;
constexpr std::int32_t kCameraIcon = 501, kLightIcon = 511;

// Entries answer the menu's id over their number, as the resource's do.
constexpr std::int32_t Command(std::int32_t n) { return (kViewElementMenu << 16) | n; }

void Describe(FWUserOp& entry, const Element* e, bool current) {
  entry.SetText(Element_NameString(e));
  entry.SetIcons(e->kind == kKindCamera ? kCameraIcon : kLightIcon, 0);
  entry.color = FWColor::FromWord(Label_GetColor(Element_GetLabel(e), false));
  if (current) entry.flags |= kOpChecked;
  else entry.flags &= ~kOpChecked;
}

class CameraEffectorPopupModify final : public FWMenuPopupPrep {
 public:
  void Prepare(FWPopupMenu* popup) override { ViewElementFillEntries(popup); }
};

}  // namespace

std::vector<Element*> ViewElementChoices() {
  std::vector<Element*> out;
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
    if (IsUsableViewElement(e)) out.push_back(e);
  return out;
}

void ViewElementFillEntries(FWPopupMenu* popup) {
  FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
  if (!menu || menu->CountItems() < 1) return;
  const std::vector<Element*> choices = ViewElementChoices();
  if (choices.empty()) return;
  const Element* current = GetViewElement();
  Describe(*menu->GetItem(0), choices[0], choices[0] == current);
  for (std::size_t i = 1; i < choices.size(); ++i) {
    // Number 1 belongs to the resource's own entry, so i = 1 answers (250 << 16) | 2 = 16384002.
    auto* entry = new FWOpItem("", Command(std::int32_t(i + 1)), 0);
    menu->AppendItem(entry);
    Describe(*entry, choices[i], choices[i] == current);
  }
  // Built without icons, the menu left no room for them.
  if (menu->GetItem(0)->icon) menu->flags &= ~kOpIconless;
}

bool ViewElementChoose(std::int32_t command) {
  const std::vector<Element*> choices = ViewElementChoices();
  // The lower bound is tested first, so a zero or negative command never reaches the unsigned
  // conversion.
  if (command < 1 || std::size_t(command) > choices.size()) return false;
  SetViewElement(choices[std::size_t(command - 1)]);
  return true;
}

bool ViewElementPopup(const FWPoint* at) {
  CameraEffectorPopupModify prep;
  const std::int32_t answer = FWPopUpMenuResource(kViewElementMenu, 1, 0, at, &prep);
  // An answer with another high half chose nothing here and leaves the view element as it was.
  return (answer >> 16) == kViewElementMenu && ViewElementChoose(answer & 0xffff);
}
