/*
 * Translates a view's run-time class into the control number plug-ins see, and redraws views whose
 * look has changed. The translation is a lookup in a fixed table of exact classes. The redraw
 * either paints at once or erases the frame and leaves the painting to a later update.
 */
#include "animator/plugin_host/api/control_kinds.h"

#include <typeindex>
#include <unordered_map>

#include "animator/plugin_host/api/tw_gl_view.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_support.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/group.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/push_button.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/scroller.h"
#include "framework/controls/static_text.h"
#include "framework/controls/tab_control.h"
#include "framework/controls/user_control.h"
#include "framework/draw_context.h"

namespace HostApi {

namespace {

// The colour slider (7) and colour button (11) join when their classes exist.
const std::unordered_map<std::type_index, std::int32_t>& KindTable() {
  // Built on the first call and only read afterwards. Several classes may share a number, as the
  // three push-button classes do; a new control class needs its own row, since base classes are
  // not searched.
  static const std::unordered_map<std::type_index, std::int32_t> table{
      {typeid(PushButton), kPushButtonKind},   {typeid(OKButton), kPushButtonKind},
      {typeid(CancelButton), kPushButtonKind}, {typeid(CheckBox), kCheckBoxKind},
      {typeid(RadioButtonSet), kRadioSetKind}, {typeid(Divider), kDividerKind},
      {typeid(Group), kGroupKind},             {typeid(TabControl), kTabControlKind},
      {typeid(Scroller), kScrollerKind},       {typeid(StaticText), kStaticTextKind},
      {typeid(EditText), kEditTextKind},       {typeid(ListBox), kListBoxKind},
      {typeid(Popup), kPopupKind},             {typeid(PictureBox), kPictureBoxKind},
      {typeid(FWUserControl), kUserControlKind}, {typeid(TW_GLView), kGLViewKind},
  };
  return table;
}

}  // namespace

std::int32_t ControlKindOf(const FWView* view) {
  // Must come first: typeid on a dereferenced null pointer throws.
  if (!view) return kNoControl;
  const auto it = KindTable().find(std::type_index(typeid(*view)));
  return it == KindTable().end() ? kNoControl : it->second;
}

void EraseAndInvalidate(FWView* view) {
  // Checked before the drawing context is built on the view. Unlike Refresh, this does not ask for
  // the view's own visible flag, so direct callers get the erase without that test.
  if (!view->IsShown() || !view->GetWindow()) return;
  FWDrawContext context(view);
  const FWRect frame = view->GetFrame();
  context.EraseRect(&frame);
  view->Invalidate();
}

void Refresh(FWView* view) {
  if (!view->IsVisible() || !view->IsShown()) return;
  if (view->GetDrawImmediate())
    FWDrawViewNow(view);
  else
    EraseAndInvalidate(view);
}

}  // namespace HostApi
