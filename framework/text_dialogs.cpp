/*
 * Builds a modal dialog that asks for one line of text and a status window that stacks progress
 * entries. For the dialog, ComputeLayout turns font metrics into rectangles, PrepareModal creates
 * the window and its views from them, and GetOKResult checks the text before it reaches the
 * caller's string. The status window links its entries in a list; Layout gives them their frames
 * and then has Draw paint them.
 */
#include "framework/text_dialogs.h"

#include <algorithm>
#include <cstring>

#include "framework/controls/edit_text.h"
#include "framework/controls/push_button.h"
#include "framework/controls/status_bar.h"
#include "framework/controls/static_text.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/view.h"
#include "framework/view_factory.h"

namespace {

const FWFontSpec kPromptFont{1, 9, 0};

// Answers null when no factory is known for the class name or it creates nothing. The window is
// set before the view is added, which also gives the view its item id.
FWView* MakeView(FWWindow* window, const char* className, const FWRect& frame, const char* label) {
  const ObjectFactory<FWView>* factory = FindViewFactory(FWStr<63>(className));
  FWView* view = factory ? factory->Create() : nullptr;
  if (!view) return nullptr;
  view->SetWindow(window);
  if (label) view->SetLabel(FWStr<255>(label));
  view->SetFrame(frame);
  return window->ViewMngr().AddView(view);
}

}  // namespace

FWGetTextDlog::Layout FWGetTextDlog::ComputeLayout() const {
  Layout l;
  l.width = 320 - 2 * GetOriginH();
  l.height = 58 - GetOriginV() - GetOriginH();
  std::int32_t top = 10;
  if (prompt_) {
    std::int32_t ascent = 0, descent = 0, leading = 0;
    FWGetFontMetrics(kPromptFont, ascent, descent, leading);
    // With ascent 9 and descent 2 the prompt is 13 high: it runs from 10 to 23, and the edit field
    // starts at 28.
    const std::int32_t textHeight = ascent + 2 * descent;
    l.height += textHeight + 10;
    l.prompt = FWRect(12, 10, 310, 10 + textHeight);
    top = l.prompt.bottom + 5;
  }
  l.edit = FWRect(10, top, 310, top + 17);
  l.ok = FWRect(l.edit.right - 68, l.edit.bottom + 10, l.edit.right - 3, l.edit.bottom + 30);
  l.ok.Inflate(3);
  // Cancel starts as a copy of the inflated OK frame and is shrunk back after the move. Without a
  // prompt, OK is (239, 34, 310, 60) and cancel (161, 37, 226, 57).
  l.cancel = l.ok;
  l.cancel.Offset(-(l.ok.Width() + 10), 0);
  l.cancel.Inflate(-3);
  l.height = std::max<std::int32_t>(l.height, l.ok.bottom + 5);
  return l;
}

void FWGetTextDlog::PrepareModal() {
  const Layout l = ComputeLayout();
  FWRect rect;
  // Adds back the frame that ComputeLayout took off, so the window is 320 wide overall.
  CenteredRect(rect, l.width + 2 * GetOriginH(), l.height + GetOriginV() + GetOriginH());
  if (!CreateInRect(nullptr, rect)) return;
  FWView* root = ViewMngr().GetViewTree();
  if (prompt_ && root) {
    auto* prompt = new StaticText;
    root->AddLastChild(prompt);
    const FWStr<255> text(prompt_);
    prompt->Create(this, l.prompt, &text, 2);
  }
  editText_ = MakeView(this, "EditText", l.edit, nullptr);
  if (editText_) {
    // The id comes first because the next call finds the field by it.
    editText_->SetItemId(kEditItem);
    FWSetEditTextString(this, kEditItem, target_, nullptr);
    SelectAllText();
  }
  if (!root) return;
  auto* ok = new OKButton;
  root->AddLastChild(ok);
  ok->Create(this, l.ok, nullptr);
  ViewMngr().MarkOnly(ok, true);
  auto* cancel = new CancelButton;
  root->AddLastChild(cancel);
  cancel->Create(this, l.cancel, nullptr);
  ViewMngr().MarkOnly(cancel, false);
}

void FWGetTextDlog::SelectAllText() {
  if (auto* edit = dynamic_cast<EditText*>(editText_)) edit->SelectAll();
}

void FWGetTextDlog::Show() {
  // Read before the base class shows the window, so that showing a visible dialog again leaves the
  // focus where it is.
  const bool wasVisible = IsVisible();
  FWModalDialog::Show();
  if (!wasVisible && editText_) ViewMngr().SetFocusView(editText_);
}

std::uint8_t FWGetTextDlog::GetOKResult(FWView*) {
  // Without an edit field the dialog may close, and the target keeps its text.
  if (!editText_) return 1;
  FWDynamicString text;
  FWGetEditTextString(this, kEditItem, text);
  if (validator_ && !validator_->IsValid(text)) {
    SelectAllText();
    return 0;
  }
  target_ = text;
  return 1;
}

// --- The status window.

FWStatusDialog::FWStatusDialog(const FWString& title, std::int32_t value) : FWWindow(1), value_(value) {
  SetTitle(title, true);
  FWRect rect;
  FWModalDialog::CenteredRect(rect, 195 + 2 * GetOriginH(), 48 + GetOriginV());
  CreateInRect(nullptr, rect);
}

// The list uses a link that the process itself hands out, so a process must stay alive while it is
// listed.
void FWStatusDialog::AddProcess(Process* process) { processes_.Append(&process->ListLink(), process); }

void FWStatusDialog::RemoveProcess(Process* process) { processes_.Remove(&process->ListLink()); }

void FWStatusDialog::Layout(bool resize) {
  if (resize) SetSize(195 + 2 * GetOriginH(), processes_.Count() * 48 + GetOriginV() + 5);
  Show();
  // Frames are 44 high and 46 apart: the first runs from 4 to 48, the second from 50 to 94.
  FWRect frame(4, 4, 191, 48);
  for (ListNode<Process>* n = processes_.Head(); n; n = n->next) {
    n->item->SetFrame(frame);
    frame.Offset(0, 46);
  }
  FWDrawContext context(this);
  Draw(nullptr, &context);
}

void FWStatusDialog::Draw(FWEvent*, FWDrawContext* context) {
  if (!context) return;
  DrawFrame(context);
  const FWRect content = GetContentRect();
  context->EraseRect(&content);
  FWRect inside = content;
  inside.Inflate(-1);
  context->FrameRect(inside);
  for (ListNode<Process>* n = processes_.Head(); n; n = n->next) n->item->Draw(context);
}
