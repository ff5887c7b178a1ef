// The state of particular kinds of control: push-button layout, edit texts
// and their filters, colour buttons, tab panels and user controls.
#include <algorithm>
#include <memory>
#include <string>

#include "animator/plugin_host/api/control_kinds.h"
#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/controls/color_button.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/push_button.h"
#include "framework/controls/tab_control.h"
#include "framework/controls/user_control.h"
#include "framework/view_containers.h"

using namespace HostApi;

namespace {

// Runs `body` on the view behind the handle, inside Guarded, and only when ControlAs finds a `T`
// there. A handle of another kind therefore makes the setters built on this do nothing.
template <class T, class F>
void WithControlAs(TW_Control control, F&& body) {
  Guarded([&] {
    if (T* view = ControlAs<T>(control)) body(*view);
  });
}

// The kind is compared before the static_cast, since the cast itself checks nothing. Any kind but
// an edit text gives null, and the callers test for that.
EditText* EditTextOf(TW_Control control) {
  FWView* view = ControlOf(control);
  return ControlKindOf(view) == kEditTextKind ? static_cast<EditText*>(view) : nullptr;
}

PushButton* PushButtonOf(TW_Control control) {
  FWView* view = ControlOf(control);
  return ControlKindOf(view) == kPushButtonKind ? static_cast<PushButton*>(view) : nullptr;
}

// The plug-in's filter: the characters a change inserts go to the plug-in's
// function one by one; the change stands when it accepts them all.
class CustomFilter : public EditTextFilter {
 public:
  // `edit` is kept as a plain pointer and read on every Accept, so it has to outlive the filter.
  // TW_SetEditTextFilter installs the filter on that same edit text.
  CustomFilter(EditText* edit, TW_EditFilterProc function) : edit_(edit), function_(function) {}
  // Compares the proposed text with the current one and strips what they share at both ends; the
  // middle of the new text is what was inserted. Going from "12" to "152" shares "1" and "2" and
  // leaves "5". A pure deletion leaves nothing, so it is accepted without calling the plug-in.
  bool Accept(const FWString& candidate) override {
    const std::string now = edit_->TextBytes();
    const std::string_view next(candidate.Data(), candidate.Length());
    std::size_t prefix = 0;
    while (prefix < now.size() && prefix < next.size() && now[prefix] == next[prefix]) ++prefix;
    std::size_t suffix = 0;
    // The suffix may not reach back into the prefix. From "aa" to "aaa" the prefix takes 2 and the
    // suffix must stay 0, leaving one "a"; an overlap would make the length below wrap around.
    while (suffix < now.size() - prefix && suffix < next.size() - prefix &&
           now[now.size() - 1 - suffix] == next[next.size() - 1 - suffix])
      ++suffix;
    const std::string_view inserted = next.substr(prefix, next.size() - prefix - suffix);
    TW_ModalDialog* dialog = TW_DialogOfView(edit_);
    // Without a plug-in dialog there is no handle to pass to the function, so the change stands.
    if (!dialog) return true;
    const TW_Control self = dialog->ControlHandle(edit_);
    bool accepted = true;
    for (std::size_t i = 0; i < inserted.size() && accepted;) {
      // One character: a UTF-8 sequence as its code point.
      const unsigned char lead = static_cast<unsigned char>(inserted[i]);
      const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      // The mask keeps the payload bits of the lead byte, and each following byte adds six more.
      // E2 82 AC has n = 3 and mask 0x0F: 0x2, then 0x82, then 0x20AC.
      std::int32_t code = n == 1 ? lead : lead & (0x7F >> n);
      for (std::size_t k = 1; k < n && i + k < inserted.size(); ++k)
        code = (code << 6) | (static_cast<unsigned char>(inserted[i + k]) & 0x3F);
      i += n;
      // Starts as a refusal, so only a nonzero answer from the function lets the loop go on. The
      // first refused character ends it and rejects the whole change.
      std::int32_t answer = 0;
      dialog->CallPlugIn([&] { answer = function_(self, code); });
      accepted = answer != 0;
    }
    return accepted;
  }

 private:
  EditText* edit_;
  TW_EditFilterProc function_;
};

FWBranchingControl* PanelsOf(TW_Control control) { return ControlAs<FWBranchingControl>(control); }

// Gives the callback record the dialog keeps under the view's address, or null for a view outside
// a plug-in dialog or of another kind. The control is attached before its record is handed out.
TW_ModalDialog::UserCallbacks* UserCallbacksOf(FWView& view) {
  TW_ModalDialog* dialog = TW_DialogOfView(&view);
  if (!dialog || ControlKindOf(&view) != kUserControlKind) return nullptr;
  TW_AttachUserControl(static_cast<FWUserControl*>(&view));
  return &dialog->userControls[&view];
}

}  // namespace

extern "C" {

// Writes nothing unless the button and both pointers are there. The shift by 4 modulo 5 turns
// stored 1 into 0, 4 into 3 and the centre's 0 into 4.
void TW_GetPushButtonLayout(TW_Control button, std::int32_t* alignment, std::int32_t* arrangement) {
  PushButton* b = PushButtonOf(button);
  if (!b || !alignment || !arrangement) return;
  // Stored 1-4 for the edges and 0 for the centre; the API counts 0-3 and 4.
  *alignment = (b->GetContentAlignment() + 4) % 5;
  *arrangement = b->GetPicturePlacement();
}

void TW_SetPushButtonLayout(TW_Control button, std::int32_t alignment, std::int32_t arrangement) {
  Guarded([&] {
    PushButton* b = PushButtonOf(button);
    // One value out of range rejects the call, so the button never takes half of a layout.
    if (!b || alignment < 0 || alignment > 4 || arrangement < 0 || arrangement > 3) return;
    // The inverse of the getter's mapping: 0 is stored as 1, and 4 wraps to 0.
    b->SetContentAlignment((alignment + 1) % 5);
    b->Layout();
    b->SetPicturePlacement(arrangement);
    b->Layout();
    Refresh(b);
  });
}

std::int32_t TW_GetEditTextStringSize(TW_Control control) {
  return Guarded<std::int32_t>(0, [&] {
    EditText* edit = EditTextOf(control);
    return edit ? SizeOf(edit->TextBytes()) : 0;
  });
}

// A control that is not an edit text leaves both the buffer and the length untouched.
void TW_GetEditTextString(TW_Control control, char* buffer, std::int32_t* length) {
  Guarded([&] {
    if (EditText* edit = EditTextOf(control)) CopyOut(edit->TextBytes(), buffer, length);
  });
}

void TW_SetEditTextString(TW_Control control, const char* text) {
  Guarded([&] {
    EditText* edit = EditTextOf(control);
    // Null text is ignored, while an empty string goes through and clears the field.
    if (!edit || !text) return;
    edit->SetTextC(text);
    Refresh(edit);
  });
}

void TW_GetEditTextSelection(TW_Control control, std::int32_t* start, std::int32_t* end) {
  EditText* edit = EditTextOf(control);
  if (!edit) return;
  if (start) *start = edit->GetSelectionStart();
  if (end) *end = edit->GetSelectionEnd();
}

void TW_SetEditTextSelection(TW_Control control, std::int32_t start, std::int32_t end) {
  Guarded([&] {
    EditText* edit = EditTextOf(control);
    if (!edit) return;
    const std::int32_t length = std::int32_t(edit->TextBytes().size());
    start = std::clamp(start, 0, length);
    // The lower bound is the start already clamped, so the range cannot be reversed. With 5 bytes
    // of text, 8 and 2 become 5 and 5, a caret at the end.
    end = std::clamp(end, start, length);
    edit->SetSelection(start, end);
  });
}

void TW_SetEditTextInternational(TW_Control control, std::int32_t on) {
  Guarded([&] {
    if (EditText* edit = EditTextOf(control)) edit->SetInternational(on != 0);
  });
}

// Kinds 1 to 4 choose number filters 0 to 3, and 5 the plug-in's function. Kind 0, or 5 without a
// function, leaves the edit text with neither. Each path switches the other sort of filter off, so
// the two never act together.
void TW_SetEditTextFilter(TW_Control control, std::int32_t kind, TW_EditFilterProc function) {
  Guarded([&] {
    EditText* edit = EditTextOf(control);
    if (!edit || kind < 0 || kind > 5) return;
    if (kind >= 1 && kind <= 4) {
      edit->SetFilter(nullptr);
      edit->SetNumberFilter(true, kind - 1, false);
      return;
    }
    auto filter = kind == 5 && function ? std::make_unique<CustomFilter>(edit, function) : nullptr;
    edit->SetNumberFilter(false, 0, false);
    // release() gives up the unique_ptr's hold, so from here the filter belongs to the edit text.
    edit->SetFilter(filter.release());
  });
}

// A colour button holds its colour as one word of alpha, red, green, blue;
// any other control answers 0s and takes nothing.
void TW_GetColorButtonColor(TW_Control button, std::int32_t* red, std::int32_t* green, std::int32_t* blue,
                            std::int32_t* alpha) {
  const ColorButton* b = ControlAs<ColorButton>(button);
  const std::uint32_t colour = b ? b->GetColor() : 0;
  // 0x80FF4000 comes apart as red 255, green 64, blue 0 and alpha 128.
  const std::int32_t parts[4] = {std::int32_t((colour >> 16) & 0xFF), std::int32_t((colour >> 8) & 0xFF),
                                 std::int32_t(colour & 0xFF), std::int32_t(colour >> 24)};
  std::int32_t* outs[4] = {red, green, blue, alpha};
  for (int i = 0; i < 4; ++i)
    if (outs[i]) *outs[i] = parts[i];
}

void TW_SetColorButtonColor(TW_Control button, std::int32_t red, std::int32_t green, std::int32_t blue,
                            std::int32_t alpha) {
  WithControlAs<ColorButton>(button, [&](ColorButton& b) {
    // Clamping keeps a channel inside its own byte: 300 would otherwise set a bit in its
    // neighbour. The unsigned type lets alpha move into the top byte without signed overflow.
    const auto byte = [](std::int32_t c) { return std::uint32_t(std::clamp(c, 0, 255)); };
    b.SetColor(byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue));
    Refresh(&b);
  });
}

std::int32_t TW_GetNumTabPanels(TW_Control control) {
  FWBranchingControl* panels = PanelsOf(control);
  return panels ? panels->GetBranchCount() : 0;
}

std::int32_t TW_GetCurrentTabPanel(TW_Control control) {
  FWBranchingControl* panels = PanelsOf(control);
  // A negative branch is reported as 0, the same answer as for a control without panels.
  return panels ? std::max(panels->GetCurrentBranch(), 0) : 0;
}

void TW_SetCurrentTabPanel(TW_Control control, std::int32_t index) {
  Guarded([&] {
    FWBranchingControl* panels = PanelsOf(control);
    // Compared with the raw branch, not the getter's answer, so index 0 can still be selected
    // while the branch is negative.
    if (!panels || index == panels->GetCurrentBranch() || index < 0 || index >= panels->GetBranchCount()) return;
    const bool shown = panels->IsVisible() && panels->IsShown();
    // A tab control in view redraws as a click on the tab redraws it: an
    // invalidation alone leaves the old page's face under the new one.
    if (auto* tabs = dynamic_cast<TabControl*>(panels); tabs && shown) return tabs->ShowTab(index);
    panels->SelectBranch(index);
    // Panels that were out of view only switch branch, as nothing on screen has changed.
    if (shown) panels->Invalidate();
  });
}

// Asking for a plain FWView lets many kinds through; UserCallbacksOf then narrows them to user
// controls in a plug-in dialog. The refresh makes the new function's drawing appear.
void TW_SetUserControlDraw(TW_Control control, TW_UserDrawProc function) {
  WithControlAs<FWView>(control, [&](FWView& v) {
    if (TW_ModalDialog::UserCallbacks* callbacks = UserCallbacksOf(v)) {
      callbacks->draw = function;
      Refresh(&v);
    }
  });
}

// Only stored: unlike the draw function, it changes nothing visible, so no refresh follows.
void TW_SetUserControlClick(TW_Control control, TW_UserClickProc function) {
  WithControlAs<FWView>(control, [&](FWView& v) {
    if (TW_ModalDialog::UserCallbacks* callbacks = UserCallbacksOf(v)) callbacks->click = function;
  });
}

void TW_SetUserControlMouseMoved(TW_Control control, TW_UserMouseProc function) {
  WithControlAs<FWView>(control, [&](FWView& v) {
    if (TW_ModalDialog::UserCallbacks* callbacks = UserCallbacksOf(v)) callbacks->mouse = function;
  });
}

}  // extern "C"
