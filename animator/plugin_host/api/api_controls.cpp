// Finding the controls of plug-in dialogs and their common state: id, kind,
// bounds, visibility, enabling, title, value, maximum, picture, extra data,
// hit function and keyboard focus.
#include <algorithm>
#include <string>

#include "animator/plugin_host/api/control_kinds.h"
#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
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
#include "framework/draw_context.h"
#include "framework/event_dispatcher.h"
#include "framework/window.h"
#include "framework/resource_popup_menus.h"
#include "framework/tree_node.h"

using namespace HostApi;

namespace {

// Looks up a control handle afresh on each call, then reads or changes the view behind it. The
// setters go through WithControl, which finds the view inside Guarded and does nothing when
// ControlOf gives none; getters answer with a fallback such as 0, -1 or null. Code that depends on
// the kind of control asks ControlKindOf first and casts on its answer. A change that moves, hides
// or relabels a control may need the old area erased before the state changes and a refresh after
// it. Extra data and hit functions are kept in the dialog, keyed by the view.
template <class F>
void WithControl(TW_Control control, F&& body) {
  Guarded([&] {
    if (FWView* view = ControlOf(control)) body(*view);
  });
}

// The result borrows the text's bytes, so it must not outlive the text. TitleOf copies it into its
// own string within the same statement.
std::string_view Bytes(const FWString& text) { return std::string_view(text.Data(), text.Length()); }

// The title of the kinds that have one; false for the others.
bool TitleOf(FWView& view, std::string& out) {
  // The casts are unchecked and rest on the kind just read. A new kind with a title needs a case
  // here and one in TW_SetControlTitle, or its title can be set but not read, or the reverse.
  switch (ControlKindOf(&view)) {
    case kPushButtonKind: out = Bytes(static_cast<PushButton&>(view).GetTitle()); return true;
    case kCheckBoxKind: out = Bytes(static_cast<CheckBox&>(view).GetTitle()); return true;
    case kGroupKind: out = Bytes(static_cast<Group&>(view).GetTitle()); return true;
    case kStaticTextKind: out = Bytes(static_cast<StaticText&>(view).GetLabelText()); return true;
    case kEditTextKind: out = Bytes(static_cast<EditText&>(view).GetLabel()); return true;
    case kPopupKind: out = Bytes(static_cast<Popup&>(view).GetTitle()); return true;
    default: return false;
  }
}

// Shifts the view's frame by its content origin, which gives the coordinates plug-ins see.
// TW_SetControlBounds undoes the same shift, so bounds that are read and written back leave the
// frame where it was.
FWRect WindowFrame(const FWView& view) {
  FWRect frame = view.GetFrame();
  const FWPoint origin = view.GetContentOrigin();
  frame.Offset(origin.h, origin.v);
  return frame;
}

}  // namespace

extern "C" {

// Counts the nodes of the view tree in preorder. TW_FindControlByIndex walks the same order, so
// the valid indexes run from 0 to this count less one as long as the tree stays the same.
std::int32_t TW_CountControls(TW_Dialog dialog) {
  return Guarded<std::int32_t>(0, [&] {
    TW_ModalDialog* d = DialogOf(dialog);
    if (!d) return 0;
    std::int32_t n = 0;
    PreorderTraversal<FWView> walk(d->ViewMngr().GetViewTree());
    for (FWView* v = walk.First(); v; v = walk.Next()) ++n;
    return n;
  });
}

// Walks from the start of the tree on each call, so a loop over all indexes costs quadratic time.
// A negative index counts as 0: -3 finds the first view. An index past the end gives null.
TW_Control TW_FindControlByIndex(TW_Dialog dialog, std::int32_t index) {
  return Guarded<TW_Control>(nullptr, [&]() -> TW_Control {
    TW_ModalDialog* d = DialogOf(dialog);
    if (!d) return nullptr;
    std::int32_t n = 0;
    PreorderTraversal<FWView> walk(d->ViewMngr().GetViewTree());
    for (FWView* v = walk.First(); v; v = walk.Next(), ++n)
      if (n == std::max(index, 0)) return d->ControlHandle(v);
    return nullptr;
  });
}

// Ids are not checked for being unique. When several views share one, the first in preorder wins
// and the others can be reached by index.
TW_Control TW_FindControlByID(TW_Dialog dialog, std::int32_t id) {
  return Guarded<TW_Control>(nullptr, [&]() -> TW_Control {
    TW_ModalDialog* d = DialogOf(dialog);
    if (!d) return nullptr;
    PreorderTraversal<FWView> walk(d->ViewMngr().GetViewTree());
    for (FWView* v = walk.First(); v; v = walk.Next())
      if (v->GetItemId() == id) return d->ControlHandle(v);
    return nullptr;
  });
}

std::int32_t TW_GetControlID(TW_Control control) {
  FWView* view = ControlOf(control);
  // -1 stands for a dead handle, but a control whose id was set to -1 answers the same.
  return view ? view->GetItemId() : -1;
}

void TW_SetControlID(TW_Control control, std::int32_t id) {
  WithControl(control, [&](FWView& v) { v.SetItemId(id); });
}

std::int32_t TW_GetControlType(TW_Control control) { return ControlKindOf(ControlOf(control)); }

TW_Dialog TW_GetControlDialog(TW_Control control) {
  FWView* view = ControlOf(control);
  // The handle comes from the dialog itself, which got it through SetHandle in TW_MakeDialog.
  TW_ModalDialog* dialog = TW_DialogOfView(view);
  return dialog ? dialog->Handle() : nullptr;
}

void TW_InvalControl(TW_Control control) {
  WithControl(control, [](FWView& v) { Refresh(&v); });
}

// Clears the result before the lookup, so a dead handle leaves an empty rectangle and not the
// caller's old values.
void TW_GetControlBounds(TW_Control control, TW_Rect* out) {
  if (!out) return;
  *out = TW_Rect{0, 0, 0, 0};
  WithControl(control, [&](FWView& v) { *out = FromFW(WindowFrame(v)); });
}

void TW_SetControlBounds(TW_Control control, const TW_Rect* rect) {
  if (!rect) return;
  WithControl(control, [&](FWView& v) {
    // The old place has to be erased while the frame still describes it; after SetFrame that area
    // is no longer known here.
    if (v.IsVisible()) EraseAndInvalidate(&v);
    FWRect frame = ToFW(*rect);
    // The plug-in's rectangle includes the content origin and the frame does not. With an origin
    // of 10, 20, a left edge of 50 and a top of 60 become 40 and 40.
    const FWPoint origin = v.GetContentOrigin();
    frame.Offset(-origin.h, -origin.v);
    v.SetFrame(frame);
    // A list box is scrolled back to its first item after the new frame is set. An empty list has
    // no item 0 and is left alone.
    if (auto* list = dynamic_cast<ListBox*>(&v); list && list->GetItem(0)) list->RevealItem(list->GetItem(0), false);
    Refresh(&v);
  });
}

std::int32_t TW_GetControlVisible(TW_Control control) {
  FWView* view = ControlOf(control);
  // Two conditions have to hold here, while TW_SetControlVisible changes just the first. A control
  // that was made visible can therefore still read as 0 while IsShown is false.
  return view && view->IsVisible() && view->IsShown() ? 1 : 0;
}

void TW_SetControlVisible(TW_Control control, std::int32_t visible) {
  WithControl(control, [&](FWView& v) {
    const bool show = visible != 0;
    // Asking for the present state returns early, which spares a needless erase and repaint.
    if (show == v.IsVisible()) return;
    if (!show) {
      // Erased first, while the view still counts as visible; the flag is cleared after that.
      EraseAndInvalidate(&v);
      v.SetVisible(false);
      return;
    }
    v.SetVisible(true);
    Refresh(&v);
  });
}

std::int32_t TW_GetControlEnable(TW_Control control) {
  FWView* view = ControlOf(control);
  return view && !view->IsDisabled() ? 1 : 0;
}

void TW_SetControlEnable(TW_Control control, std::int32_t enable) {
  WithControl(control, [&](FWView& v) {
    // The framework's flag is the inverse of the plug-in's: enable 0 sets disabled, any other
    // value clears it.
    v.SetDisabled(enable == 0);
    Refresh(&v);
  });
}

std::int32_t TW_GetControlDrawImmediate(TW_Control control) {
  FWView* view = ControlOf(control);
  return view && view->GetDrawImmediate() ? 1 : 0;
}

void TW_SetControlDrawImmediate(TW_Control control, std::int32_t on) {
  WithControl(control, [&](FWView& v) { v.SetDrawImmediate(on != 0); });
}

std::int32_t TW_GetControlTitleSize(TW_Control control) {
  return Guarded<std::int32_t>(0, [&] {
    FWView* view = ControlOf(control);
    std::string title;
    // A dead handle and a kind without a title both give 0, the same as an empty title.
    return view && TitleOf(*view, title) ? SizeOf(title) : 0;
  });
}

void TW_GetControlTitle(TW_Control control, char* buffer, std::int32_t* length) {
  WithControl(control, [&](FWView& v) {
    std::string title;
    // For a kind without a title neither the buffer nor the length is written, so the caller must
    // not read them as a result. The text comes from TitleOf, as in TW_GetControlTitleSize, so the
    // two calls agree.
    if (TitleOf(v, title)) CopyOut(title, buffer, length);
  });
}

void TW_SetControlTitle(TW_Control control, const char* title) {
  if (!title) return;
  WithControl(control, [&](FWView& v) {
    const FWDynamicString text(title);
    switch (ControlKindOf(&v)) {
      case kPushButtonKind: {
        auto& button = static_cast<PushButton&>(v);
        button.SetTitle(text);
        // The button is laid out again for its new title before the refresh below draws it.
        button.Layout();
        break;
      }
      case kCheckBoxKind:
        // Erased before the title changes, so that the old text does not show through where the
        // new one is shorter. The group and popup cases do the same.
        EraseAndInvalidate(&v);
        static_cast<CheckBox&>(v).SetTitle(text);
        break;
      case kGroupKind:
        EraseAndInvalidate(&v);
        static_cast<Group&>(v).SetTitle(text);
        break;
      case kStaticTextKind: static_cast<StaticText&>(v).SetText(text); break;
      case kEditTextKind: static_cast<EditText&>(v).SetLabel(text); break;
      case kPopupKind:
        EraseAndInvalidate(&v);
        static_cast<Popup&>(v).SetTitle(text);
        break;
      // Kinds without a title return here and skip the refresh, since nothing has changed.
      default: return;
    }
    Refresh(&v);
  });
}

std::int32_t TW_GetControlValue(TW_Control control) {
  return Guarded<std::int32_t>(0, [&]() -> std::int32_t {
    FWView* v = ControlOf(control);
    switch (ControlKindOf(v)) {
      case kPushButtonKind: {
        auto* button = static_cast<PushButton*>(v);
        // A button that is not a toggle reads as 0 even while it is pressed, which matches
        // TW_SetControlValue ignoring such buttons.
        return button->IsToggle() && button->IsPressed() ? 1 : 0;
      }
      case kCheckBoxKind: return static_cast<CheckBox*>(v)->GetValue() ? 1 : 0;
      case kRadioSetKind: return static_cast<RadioButtonSet*>(v)->GetValue();
      case kScrollerKind: return static_cast<Scroller*>(v)->value;
      case kPopupKind: return static_cast<Popup*>(v)->GetSelectedItem();
      default: return 0;
    }
  });
}

void TW_SetControlValue(TW_Control control, std::int32_t value) {
  WithControl(control, [&](FWView& v) {
    switch (ControlKindOf(&v)) {
      case kPushButtonKind: {
        auto& button = static_cast<PushButton&>(v);
        // A plain push button holds no lasting state, so a value for it is dropped.
        if (!button.IsToggle()) return;
        button.SetPressed(value != 0);
        Refresh(&v);
        return;
      }
      case kCheckBoxKind:
        static_cast<CheckBox&>(v).SetValue(value != 0);
        Refresh(&v);
        return;
      case kRadioSetKind: {
        auto& set = static_cast<RadioButtonSet&>(v);
        // The value is an index into the set. With three buttons 0 to 2 are taken, while -1 and 3
        // leave the choice as it was.
        if (value < 0 || value >= set.GetCount()) return;
        set.SetValue(value);
        Refresh(&v);
        return;
      }
      case kScrollerKind: {
        auto& scroller = static_cast<Scroller&>(v);
        // With a maximum of 100, a value of 150 becomes 100 and -5 becomes 0. The inner max keeps
        // the upper bound from falling below 0, because std::clamp is undefined when its bounds
        // are reversed.
        scroller.value = std::clamp(value, 0, std::max(scroller.maximum, 0));
        // The thumb is derived from the value, so it is recomputed before the drawing below.
        scroller.RecomputeThumb();
        // Draws at once where the other kinds ask for a refresh, so a scroller moved repeatedly
        // within one callback shows each step.
        if (v.IsVisible() && v.IsShown()) FWDrawViewNow(&v);
        return;
      }
      case kPopupKind:
        static_cast<Popup&>(v).SelectItem(value);
        Refresh(&v);
        return;
      default: return;
    }
  });
}

std::int32_t TW_GetControlMax(TW_Control control) {
  FWView* v = ControlOf(control);
  return ControlKindOf(v) == kScrollerKind ? static_cast<Scroller*>(v)->maximum : 0;
}

// Works on scrollers alone and ignores a negative maximum. The sum is made in 64 bits and capped,
// because the added tenth could overflow 32 bits.
void TW_SetControlMax(TW_Control control, std::int32_t maximum) {
  WithControl(control, [&](FWView& v) {
    if (ControlKindOf(&v) != kScrollerKind || maximum < 0) return;
    // Page max / 10 and range max + max / 10, so the values run 0..max.
    const std::int64_t total = std::min<std::int64_t>(std::int64_t(maximum) + maximum / 10, 0x7FFFFFFF);
    auto& scroller = static_cast<Scroller&>(v);
    // A maximum of 100 passes 10 and 110; a maximum of 5 passes 0 and 5, as the tenth is cut to a
    // whole number. At 2147483647 the cap leaves nothing to add, so the first argument is 0.
    scroller.SetRange(std::int32_t(total - maximum), std::int32_t(total));
    scroller.RecomputeThumb();
    Refresh(&v);
  });
}

std::int32_t TW_GetControlImageID(TW_Control control) {
  FWView* v = ControlOf(control);
  switch (ControlKindOf(v)) {
    case kPushButtonKind: return static_cast<PushButton*>(v)->GetPictureId();
    case kPictureBoxKind: return static_cast<PictureBox*>(v)->GetPictureId();
    default: return 0;
  }
}

void TW_SetControlImageID(TW_Control control, std::int32_t id) {
  WithControl(control, [&](FWView& v) {
    switch (ControlKindOf(&v)) {
      case kPushButtonKind: {
        auto& button = static_cast<PushButton&>(v);
        button.SetPicture(id);
        button.Layout();
        Refresh(&v);
        return;
      }
      case kPictureBoxKind: {
        // Setting the picture can change the box's frame, so the old one is kept to find what was
        // uncovered.
        const FWRect before = v.GetFrame();
        static_cast<PictureBox&>(v).SetPicture(id);
        const FWRect after = v.GetFrame();
        // Where it shrank, the uncovered strips go.
        if ((after.right < before.right || after.bottom < before.bottom) && v.IsShown() && v.GetWindow()) {
          FWDrawContext context(&v);
          if (after.right < before.right) {
            // Going from 100 by 80 to 60 by 50 at 0, 0, this strip covers 60 to 100 across and the
            // full old height. The strip below covers 50 to 80 down and the full old width; they
            // overlap in the corner, which does no harm.
            const FWRect strip(after.right, before.top, before.right, before.bottom);
            context.EraseRect(&strip);
          }
          if (after.bottom < before.bottom) {
            const FWRect strip(before.left, after.bottom, before.right, before.bottom);
            context.EraseRect(&strip);
          }
          // The whole old frame is invalidated, so that whatever lay beneath the box is drawn
          // again over the erased strips.
          v.GetWindow()->InvalidateRect(&before);
        }
        Refresh(&v);
        return;
      }
      default: return;
    }
  });
}

TW_ExtraData TW_GetControlExtraData(TW_Control control) {
  FWView* view = ControlOf(control);
  TW_ModalDialog* dialog = TW_DialogOfView(view);
  if (!dialog) return 0;
  // Looks up with find and not with operator[], so that reading does not add an entry. A missing
  // entry reads as 0.
  auto it = dialog->controlData.find(view);
  return it == dialog->controlData.end() ? 0 : it->second;
}

void TW_SetControlExtraData(TW_Control control, TW_ExtraData data) {
  WithControl(control, [&](FWView& v) {
    TW_ModalDialog* dialog = TW_DialogOfView(&v);
    if (!dialog) return;
    // Storing 0 removes the entry. The map therefore holds nonzero data alone, and a reader cannot
    // tell 0 from never set.
    if (data == 0)
      dialog->controlData.erase(&v);
    else
      dialog->controlData[&v] = data;
  });
}

void TW_SetControlHitFunction(TW_Control control, TW_ControlHitProc function) {
  WithControl(control, [&](FWView& v) {
    if (TW_ModalDialog* dialog = TW_DialogOfView(&v)) TW_SetViewCallback(dialog->controlHits, &v, function);
  });
}

TW_Control TW_GetKeyControl(TW_Dialog dialog) {
  return Guarded<TW_Control>(nullptr, [&]() -> TW_Control {
    TW_ModalDialog* d = DialogOf(dialog);
    return d ? d->ControlHandle(d->ViewMngr().GetFocusView()) : nullptr;
  });
}

void TW_SetKeyControl(TW_Control control) {
  WithControl(control, [&](FWView& v) {
    TW_ModalDialog* dialog = TW_DialogOfView(&v);
    const std::int32_t kind = ControlKindOf(&v);
    // Focus goes to edit texts and list boxes. For another kind the call does nothing and the
    // present focus stays.
    if (dialog && (kind == kEditTextKind || kind == kListBoxKind)) dialog->ViewMngr().SetFocusView(&v);
  });
}

std::int32_t TW_TrackMouseDown(TW_Control control, std::int32_t* h, std::int32_t* v) {
  return Guarded<std::int32_t>(0, [&] {
    FWView* view = ControlOf(control);
    TW_ModalDialog* dialog = TW_DialogOfView(view);
    // Both pointers are needed. When one is missing the call returns 0 without waiting and without
    // writing a position.
    if (!dialog || !h || !v) return 0;
    std::int16_t mh = 0, mv = 0;
    // The framework fills 16-bit values, hence the locals. The position is handed on even when the
    // button is up, so the caller gets the last point together with the 0.
    const bool down = FWWaitMouseMove(dialog, mh, mv);
    *h = mh;
    *v = mv;
    return down ? 1 : 0;
  });
}

std::int32_t TW_PopupMenuTrack(TW_Dialog dialog, std::int32_t menuId, std::int32_t initial, std::int32_t marked,
                               std::int16_t* h, std::int16_t* v) {
  return Guarded<std::int32_t>(0, [&] {
    TW_ModalDialog* d = DialogOf(dialog);
    if (!d) return 0;
    FWPoint point;
    if (!h || !v) d->GetMouse(point);  // the mouse gives what is missing
    // Each coordinate given replaces the mouse's own. With h at 30, no v and the mouse at 12, 44,
    // the menu opens at 30, 44.
    if (h) point.h = *h;
    if (v) point.v = *v;
    // Both sources are in the dialog's coordinates, so the conversion has to come after they are
    // merged.
    d->LocalToGlobal(point);
    return FWPopUpMenuResourceAt(menuId, initial, marked, &point);
  });
}

}  // extern "C"
