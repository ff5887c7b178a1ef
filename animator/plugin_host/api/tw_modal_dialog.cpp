#include "animator/plugin_host/api/tw_modal_dialog.h"

#include <set>
#include <vector>

#include "animator/plugin_host/api/api_support.h"
#include "animator/plugin_host/api/contexts.h"
#include "animator/plugin_host/api/tw_gl_view.h"
#include "base/translator_services.h"
#include "framework/controls/group.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/controls/popup.h"
#include "framework/controls/scroller.h"
#include "framework/controls/user_control.h"
#include "framework/dependable.h"
#include "framework/draw_context.h"
#include "framework/tree_node.h"

using namespace HostApi;

namespace {

// The list options a plug-in list starts with: every list flag of the API
// off (single selection, no dragging, compact rows, no mark columns, no
// editing in place).
constexpr std::uint32_t kListOptionsSet = 0x3FA7F;
constexpr std::uint32_t kListOptionsCleared = 0x580;

// The user control's callbacks go to the plug-in's through its dialog.
TW_ModalDialog::UserCallbacks* CallbacksOf(FWUserControl* control, TW_ModalDialog*& dialog) {
  dialog = TW_DialogOfView(control);
  if (!dialog) return nullptr;
  auto it = dialog->userControls.find(control);
  return it == dialog->userControls.end() ? nullptr : &it->second;
}

// Calls the plug-in's function of the slot with the control's handle and
// the context lent for the call; false when it has none.
template <class Proc, class Call>
bool CallUser(FWUserControl* control, FWDrawContext* context, Proc TW_ModalDialog::UserCallbacks::*slot, Call call) {
  TW_ModalDialog* dialog = nullptr;
  TW_ModalDialog::UserCallbacks* callbacks = CallbacksOf(control, dialog);
  if (!callbacks || !(callbacks->*slot)) return false;
  const Proc function = callbacks->*slot;
  LentContext lent(context, dialog->HandleId());
  const TW_Control handle = dialog->ControlHandle(control);
  dialog->CallPlugIn([&] { call(function, handle, lent.Handle()); });
  return true;
}

void UserDraw(FWUserControl* control, FWDrawContext* context) {
  CallUser(control, context, &TW_ModalDialog::UserCallbacks::draw,
           [](TW_UserDrawProc draw, TW_Control self, TW_Context c) { draw(self, c); });
}

std::int32_t UserClick(FWUserControl* control, FWDrawContext* context, std::uint32_t modifiers, std::int32_t h,
                       std::int32_t v) {
  std::int32_t used = 1;  // every press counts without a function
  CallUser(control, context, &TW_ModalDialog::UserCallbacks::click,
           [&](TW_UserClickProc click, TW_Control self, TW_Context c) {
             used = click(self, c, std::int32_t(modifiers), h, v);
           });
  return used;
}

void UserMouse(FWUserControl* control, FWDrawContext* context, std::uint32_t modifiers, std::int32_t h,
               std::int32_t v, std::int32_t phase) {
  CallUser(control, context, &TW_ModalDialog::UserCallbacks::mouse,
           [&](TW_UserMouseProc mouse, TW_Control self, TW_Context c) {
             mouse(self, c, std::int32_t(modifiers), h, v, phase);
           });
}

// The dialogs alive, for images that go while lists show them.
std::set<TW_ModalDialog*>& LiveDialogs() {
  static std::set<TW_ModalDialog*> dialogs;
  return dialogs;
}

std::vector<FWView*> Preorder(FWView* root) {
  std::vector<FWView*> views;
  PreorderTraversal<FWView> walk(root);
  for (FWView* v = walk.First(); v; v = walk.Next()) views.push_back(v);
  return views;
}

}  // namespace

void TW_AttachUserControl(FWUserControl* control) {
  control->SetDrawCallback(UserDraw);
  control->SetClickCallback(UserClick);
  control->SetMouseCallback(UserMouse);
}

TW_ModalDialog* TW_DialogOfView(const FWView* view) {
  return view ? dynamic_cast<TW_ModalDialog*>(view->GetWindow()) : nullptr;
}

void TW_ForgetImageInDialogs(const ImageBuffer* image) {
  if (!image) return;
  for (TW_ModalDialog* dialog : LiveDialogs()) {
    for (FWView* v : Preorder(dialog->ViewMngr().GetViewTree())) {
      auto* list = dynamic_cast<ListBox*>(v);
      if (!list) continue;
      for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next)
        if (n->item->GetIcon() == image) n->item->SetIcon(nullptr);
      for (std::int32_t slot : {5, 6})
        if (list->GetImage(slot) == image) list->SetImage(slot, nullptr);
    }
  }
}

TW_ModalDialog::TW_ModalDialog() { LiveDialogs().insert(this); }

TW_ModalDialog::~TW_ModalDialog() {
  LiveDialogs().erase(this);
  // Its handle and the handles of its views go with it.
  if (handle_ != 0) HostHandleRemove(kDialogKind, handle_);
}

bool TW_ModalDialog::Build(std::int32_t layoutId) {
  // A plug-in layout may name the OpenGL view.
  TW_LinkGLViewFactory();
  if (!Create(nullptr, layoutId)) return false;
  Prepare();
  ReplacePlaceholders();
  return true;
}

void TW_ModalDialog::Prepare() {
  const std::vector<FWView*> views = Preorder(ViewMngr().GetViewTree());
  // The layout's scrollers run 0 to 100; the lists' own scrollers, made
  // after, keep their lists' ranges.
  for (FWView* v : views)
    if (auto* scroller = dynamic_cast<Scroller*>(v)) scroller->SetRange(10, 110);
  for (FWView* v : views) {
    if (auto* list = dynamic_cast<ListBox*>(v)) {
      list->SetFlags((list->GetFlags() | kListOptionsSet) & ~kListOptionsCleared);
      list->CreateScroller();
    }
  }
}

// A style-5 group without panels stands for a user control: one takes its
// frame, id and place in the tree, and the group goes.
void TW_ModalDialog::ReplacePlaceholders() {
  std::vector<Group*> placeholders;
  for (FWView* v : Preorder(ViewMngr().GetViewTree())) {
    auto* group = dynamic_cast<Group*>(v);
    if (group && group->GetStyle() == Group::kUserDrawn && group->GetBranchCount() == 0 && group->GetParent())
      placeholders.push_back(group);
  }
  for (Group* group : placeholders) {
    FWView* parent = group->GetParent();
    auto* control = new FWUserControl;
    control->SetWindow(this);
    control->SetFrame(group->GetFrame());
    control->SetItemId(group->GetItemId());
    control->SetCommandTarget(this);
    TW_AttachUserControl(control);
    // Into the group's place: the siblings after it come back after the control.
    std::vector<FWView*> after;
    for (FWView* s = group->NextPeer(); s; s = s->NextPeer()) after.push_back(s);
    for (FWView* s : after) s->Unlink();
    delete group;
    parent->AddLastChild(control);
    for (FWView* s : after) parent->AddLastChild(s);
  }
}

TW_Dialog TW_ModalDialog::Handle() const { return ToHandle<TW_Dialog>(handle_); }

// The view is only compared until it is found: a view deleted meanwhile
// is never touched.
bool TW_ModalDialog::Holds(const FWView* view) const {
  if (!view) return false;
  PreorderTraversal<FWView> walk(const_cast<TW_ModalDialog*>(this)->ViewMngr().GetViewTree());
  for (FWView* v = walk.First(); v; v = walk.Next())
    if (v == view) return true;
  return false;
}

TW_Control TW_ModalDialog::ControlHandle(FWView* view) const {
  if (handle_ == 0 || !Holds(view)) return nullptr;
  return ToHandle<TW_Control>(HostHandleLend(kControlKind, view, handle_));
}

bool TW_ModalDialog::Validated() {
  if (!validate) return true;
  std::int32_t answer = 0;
  const TW_Dialog self = Handle();
  const TW_ValidateProc function = validate;
  CallPlugIn([&] { answer = function(self); });
  return answer != 0;
}

std::uint8_t TW_ModalDialog::GetOKResult(FWView*) { return Validated() ? 1 : 0; }

void TW_ModalDialog::Stop(bool ok) {
  if (!ok) {
    Cancel();
    return;
  }
  if (Validated()) EndDialog(1);
}

std::uint8_t TW_ModalDialog::Execute() {
  if (running_ > 0) return 0;  // already running: a nested run of itself would end both
  ++running_;
  std::uint8_t answer = 0;
  try {
    answer = RunModal();
  } catch (...) {
    answer = 0;
  }
  --running_;
  if (released_ && !InUse()) FWDeleteLater(this);
  return answer;
}

void TW_ModalDialog::ShowModeless() {
  // Shown without the modal stack: the program goes on around it.
  FWWindow::Show();
}

void TW_ModalDialog::Release() {
  if (released_) return;
  released_ = true;
  hitFunction = nullptr;
  keyFilter = nullptr;
  validate = nullptr;
  controlHits.clear();
  doubleClicks.clear();
  reorders.clear();
  userControls.clear();
  if (InUse()) {
    Cancel();  // a running dialog ends; it goes once its run returns
    if (running_ == 0) FWDeleteLater(this);
    return;
  }
  delete this;
}

bool TW_ModalDialog::DoMouseDown(FWEvent*) {
  if (!hitFunction) return false;
  const TW_DialogHitProc function = hitFunction;
  const TW_Dialog self = Handle();
  CallPlugIn([&] { function(self); });
  return true;
}

void TW_ModalDialog::CallHit(FWView* view) {
  auto it = controlHits.find(view);
  if (it == controlHits.end()) return;
  const TW_ControlHitProc function = it->second;
  FWDrawContext context(this);
  LentContext lent(&context, handle_);
  const TW_Control control = ControlHandle(view);
  CallPlugIn([&] { function(control, lent.Handle()); });
}

bool TW_ModalDialog::DoControlTracking(FWEventHandler* control, FWEvent* event) {
  auto* view = dynamic_cast<FWView*>(control);
  if (dynamic_cast<Popup*>(view)) return true;  // a popup is used on release only
  if (view && controlHits.count(view)) {
    CallHit(view);
    return true;
  }
  return FWModalDialog::DoControlTracking(control, event);
}

bool TW_ModalDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  bool acted = false;
  if (auto* list = dynamic_cast<ListBox*>(view)) {
    switch (list->GetNotificationKind()) {
      case kOutlineRowsMoved:
        if (auto it = reorders.find(list); it != reorders.end()) {
          const TW_ListReorderProc function = it->second;
          FWDrawContext context(this);
          LentContext lent(&context, handle_);
          const TW_Control handle = ControlHandle(list);
          CallPlugIn([&] { function(handle, lent.Handle()); });
          acted = true;
        }
        break;
      case kOutlineActivated:
        if (auto it = doubleClicks.find(list); it != doubleClicks.end()) {
          const TW_ListDoubleClickProc function = it->second;
          auto* item = dynamic_cast<ListBoxItem*>(list->GetNotificationNode());
          const std::int32_t row = item ? list->IndexOfItem(item) : list->GetFirstSelectedIndex();
          FWDrawContext context(this);
          LentContext lent(&context, handle_);
          const TW_Control handle = ControlHandle(list);
          CallPlugIn([&] { function(handle, row, lent.Handle()); });
          acted = true;
        }
        break;
      case kOutlineChecksChanged:
      case kOutlineMarksChanged:
      case kOutlineSelectionChanged:
      case kOutlineIconClicked:
        acted = controlHits.count(list) != 0;
        CallHit(list);
        break;
      default:
        break;
    }
  } else if (view && controlHits.count(view)) {
    CallHit(view);
    acted = true;
  }
  // The callbacks may have freed the dialog: the framework's own handling
  // of OK and Cancel then has nothing to end.
  if (released_) return true;
  return FWModalDialog::DoControl(control) || acted;
}

bool TW_ModalDialog::DoWindowKey(FWEvent* event) {
  if (!keyFilter) return false;
  const TW_KeyFilterProc function = keyFilter;
  const TW_Dialog self = Handle();
  std::int32_t taken = 0;
  const std::int32_t modifiers = std::int32_t(PlatformModifierFlags(event->modifiers));
  CallPlugIn([&] { taken = function(self, event->GetKeyChar(), modifiers); });
  return taken != 0;
}
