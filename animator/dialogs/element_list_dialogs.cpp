/*
 * Runs two modal dialogs that let the user pick scene objects from a list box. The list rows carry
 * object ids, not pointers, and the ids are turned back into objects after the choice. Each Ask
 * function hands RunModalAsk one callback that fills the dialog and one that reads its answer. In
 * between, DoControl reacts to the list and the buttons, and AcceptOK decides whether the dialog
 * may close and records what was chosen.
 */
#include "animator/dialogs/element_list_dialogs.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "animator/dialogs/modal_ask.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection_set.h"
#include "animator/shell/dialog_helpers.h"
#include "base/fw_exception.h"
#include "base/object_list.h"
#include "framework/controls/list_box.h"
#include "framework/draw/held_icons.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"

namespace {

// Icons shown, compact rows off, one row chosen.
constexpr std::uint32_t kParentListOptions = 0x2187e;

// The icon of an element kind; 0 for a kind without one.
std::int32_t KindIcon(std::uint16_t kind) {
  // Kind 5 gives 530 with or without skin data, because only the number arrives here;
  // ElementKindIconId receives the element and tells the two apart.
  switch (kind) {
    case 1: return 500;
    case 4: return 510;
    case 5: return 530;
    case 6: return 520;
    case 8: return 540;
    case 10: return 550;
    case 13: return 560;
    case 16: return 570;
    case 21: return 910;
    case 22: return 920;
    case 30: return 555;
    default: return 0;
  }
}

// Places a list box over the placeholder view of the layout.
ListBox* MakeList(FWWindow* window, std::int32_t placeholderId, std::int32_t listId, std::uint32_t options) {
  FWView* placeholder = window->ViewMngr().FindViewById(placeholderId);
  // Tested before the list is allocated, so the exception leaves nothing behind.
  if (!placeholder) throw FWException("the list's place is missing");
  auto* list = new ListBox;
  list->Init(window, placeholder->GetFrame());
  list->SetFlags(options);
  list->SetItemId(listId);
  // Makes the dialog the receiver of the list's notifications, which is how its DoControl gets to
  // see them.
  list->SetCommandTarget(window);
  placeholder->AddLastChild(list);
  return list;
}

class DFWModalSelectParent : public DFWModalBase {
 public:
  // kNoneWanted is an answer, unlike kNoChoice: it lets AcceptOK close the dialog with id 0
  // although no row is selected.
  enum : std::int32_t { kNoChoice = 0, kElement = 1, kNoneWanted = 2 };

  DFWModalSelectParent() : DFWModalBase(kSelectParentLayout) {
    list_ = MakeList(this, kSelectParentPlaceholder, kSelectParentList, kParentListOptions);
  }
  void Fill(Element* objectFile) {
    choice_ = kNoChoice;
    chosenId_ = 0;
    list_->RemoveAllItems();
    // The stack holds the position of the tree walk, so the first call and all the following ones
    // must share it.
    ElementStack walk;
    for (Element* e = ModelFile_FirstGroup(objectFile, walk); e; e = TreeWalk_Next(walk)) {
      FWDynamicString name;
      Element_GetName(e, name);
      list_->AddItem(name, Atlas::ObjectNodeID(e), icons_.Get(KindIcon(Atlas::ObjectNodeKind(e))));
    }
  }
  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    const std::int32_t item = view ? view->GetItemId() : 0;
    if (item == kSelectParentList) {
      // Activating a row works like pressing OK; other list notifications are consumed without
      // closing anything.
      if (list_->GetNotificationKind() == kOutlineActivated) return ChooseAndOK(kElement);
      return true;
    }
    if (item == kSelectParentOK) return ChooseAndOK(kElement);
    if (item == kSelectParentNone) return ChooseAndOK(kNoneWanted);
    return FWModalDialog::DoControl(control);
  }
  std::int32_t ChosenId() const { return chosenId_; }

 protected:
  bool AcceptOK(FWView*) override {
    if (choice_ == kNoneWanted) {
      chosenId_ = 0;
      return true;
    }
    // Returning false keeps the dialog open, so the user hears a beep and can still select a row
    // or ask for none.
    if (!list_ || !list_->HasSelection()) {
      FWBeep();
      return false;
    }
    ListBoxItem* row = list_->GetSelectedItem();
    chosenId_ = row ? row->GetId() : 0;
    return true;
  }

 private:
  // Both buttons and a row activation end here, with the choice stored before AcceptOK reads it.
  // The OK view goes straight to the base class: this class's own DoControl would recognise the OK
  // id and call ChooseAndOK again without end.
  bool ChooseAndOK(std::int32_t choice) {
    choice_ = choice;
    FWView* ok = ViewMngr().FindViewById(kSelectParentOK);
    return ok ? FWModalDialog::DoControl(ok) : true;
  }

  HeldIcons icons_;
  ListBox* list_ = nullptr;
  std::int32_t choice_ = kNoChoice;
  std::int32_t chosenId_ = 0;
};

// Differs from the parent list's options only in bit 0; the dialog using it checks every row for
// selection instead of taking a single one.
constexpr std::uint32_t kSetListOptions = 0x2187f;

class DFWModalSelectionSetAdd : public DFWModalBase {
 public:
  DFWModalSelectionSetAdd() : DFWModalBase(kSelectionSetAddLayout) {
    list_ = MakeList(this, kSelectionSetAddPlaceholder, kSelectionSetAddList, kSetListOptions);
  }
  void SetUp(std::vector<SelectionSet*>& sets) {
    // Only the address is kept, so the vector must outlive the dialog run; the local copy in
    // AskSelectionSetAdd does.
    sets_ = &sets;
    added_ = false;
    list_->RemoveAllItems();
    for (SelectionSet* set = SelectionSet_ListHead(); set; set = static_cast<SelectionSet*>(set->next)) {
      FWDynamicString name;
      NamedEntry_GetName(set, name);
      list_->AddItem(name, Atlas::ObjectNodeID(set), nullptr);
    }
  }
  bool DoControl(FWEventHandler* control) override {
    auto* view = dynamic_cast<FWView*>(control);
    if (!view || view->GetItemId() != kSelectionSetAddList) return FWModalDialog::DoControl(control);
    const bool any = list_->HasSelection();
    if (list_->GetNotificationKind() == kOutlineActivated && any) {
      if (FWView* ok = ViewMngr().FindViewById(kSelectionSetAddOK)) FWModalDialog::DoControl(ok);
    }
    // After each list event the OK button follows the selection and is active only while some row
    // is selected.
    Dialog_SetControlActive(this, kSelectionSetAddOK, any);
    return true;
  }
  bool Added() const { return added_; }

 protected:
  bool AcceptOK(FWView*) override {
    // OK with nothing selected still closes the dialog, but added_ stays false and the caller sees
    // no change.
    if (!list_->HasSelection()) return true;
    for (std::int32_t i = 0; ListBoxItem* row = list_->GetItem(i); ++i) {
      if (!row->IsSelected()) continue;
      SelectionSet* set = SelectionSet_FindById(row->GetId());
      // Skips sets that are gone from the global list and sets already present. Starting from {A},
      // selecting A and B gives {A, B}; selecting A alone adds nothing, and AskSelectionSetAdd
      // then returns false even after OK.
      if (!set || std::find(sets_->begin(), sets_->end(), set) != sets_->end()) continue;
      sets_->push_back(set);
      added_ = true;
    }
    return true;
  }

 private:
  ListBox* list_ = nullptr;
  std::vector<SelectionSet*>* sets_ = nullptr;
  bool added_ = false;
};

}  // namespace

SelectionSet* SelectionSet_FindById(std::int32_t id) {
  for (SelectionSet* set = SelectionSet_ListHead(); set; set = static_cast<SelectionSet*>(set->next))
    if (Atlas::ObjectNodeID(set) == id) return set;
  return nullptr;
}

bool AskSelectionSetAdd(std::vector<SelectionSet*>& sets) {
  // The caller's vector changes only on OK: the dialog works on a copy.
  std::vector<SelectionSet*> chosen = sets;
  bool added = false;
  const bool ok = RunModalAsk<DFWModalSelectionSetAdd>([&](DFWModalSelectionSetAdd& d) { d.SetUp(chosen); },
                                                       [&](DFWModalSelectionSetAdd& d) { added = d.Added(); });
  if (ok && added) sets = std::move(chosen);
  return ok && added;
}

bool AskSelectParent(Element* objectFile, Element*& parent) {
  parent = nullptr;
  std::int32_t id = 0;
  const bool ok = RunModalAsk<DFWModalSelectParent>([&](DFWModalSelectParent& d) { d.Fill(objectFile); },
                                                    [&](DFWModalSelectParent& d) { id = d.ChosenId(); });
  // Id 0 means that no parent is wanted, so it is not looked up; the result is still true.
  if (ok && id) parent = Element_FindById(id);
  return ok;
}
