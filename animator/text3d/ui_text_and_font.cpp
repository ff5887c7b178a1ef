/*
 * Asks for a text and its font, and draws a text in a font for the preview. The dialog lists the
 * system fonts with one extra last entry that opens a file dialog for a Type 1 font. A picked file
 * is held in the record's working copy, and the caller's text and font change only when
 * StoreResult runs after OK. The index of the last accepted entry is kept so that a cancelled file
 * choice can return to it.
 */
#include "animator/text3d/ui_text_and_font.h"

#include "animator/text3d/fnt_font.h"
#include "base/fw_string.h"
#include "framework/application.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/static_text.h"
#include "framework/draw_context.h"
#include "framework/file_dialogs.h"
#include "framework/op_menu.h"
#include "framework/view_manager.h"

namespace Glyphar {

namespace {

constexpr int kTextLabelString = 3, kFontLabelString = 4, kTitleString = 5, kType1EntryString = 6,
              kFileTitleString = 7;

std::string ToolString(int index) {
  FWStr<255> s;
  s.SetFromStringList(kTextToolStrings, index);
  return std::string(s.CString());
}

TextBytes Bytes(const std::string& s) { return TextBytes(s.begin(), s.end()); }
std::string Text(const TextBytes& b) { return std::string(b.begin(), b.end()); }

void SetLabel(FWWindow* window, std::int32_t id, const std::string& text) {
  if (auto* label = dynamic_cast<StaticText*>(window->ViewMngr().FindViewById(id)))
    label->SetText(FWDynamicString(text.c_str()));
}

}  // namespace

void Type1FileDialogHook::SelectionChanged(const std::vector<Atlas::FS_Locator>& selection) {
  title_ = ToolString(kFileTitleString);
  if (selection.size() == 1 && selection[0].Count() > 0) {
    std::string name;
    ProbeType1FontName(selection[0], name);
    title_ += " [" + name + "]";
  }
  // The file dialog is the modal window in front.
  FWWindow* dialog = dialog_ ? dialog_ : FWGetFrontWindow();
  // Without a set dialog the front window is used, and only when its layer is 1, so a window on
  // another layer keeps its title.
  if (dialog && (dialog_ || dialog->GetLayer() == 1)) dialog->SetTitle(FWDynamicString(title_.c_str()), true);
}

bool ChooseType1FontFile(TextAndFontRecord& record) {
  FD_OpenFileDialog dialog;
  const Atlas::FourCC anyFile = Atlas::MakeFourCC("****");
  dialog.AddFilter("PostScript Type 1 Font (*.pfb)", &anyFile, 1);
  Type1FileDialogHook hook;
  dialog.SetControlHandler(&hook);
  Atlas::FS_Locator chosen;
  if (!dialog.Run(ToolString(kFileTitleString).c_str(), chosen)) return false;
  record.fontFile = chosen;
  return true;
}

TextAndFontDialog::TextAndFontDialog(TextAndFontRecord& record) : record_(record) {}

bool TextAndFontDialog::Make() {
  if (!Create(nullptr, kTextAndFontLayout)) return false;
  SetTitle(FWDynamicString(ToolString(kTitleString).c_str()), true);
  SetLabel(this, kFontLabelItem, ToolString(kFontLabelString));
  SetLabel(this, kTextLabelItem, ToolString(kTextLabelString));
  Fnt_EnumerateSystemFonts(fonts_);
  // This entry must stay last, because TypeOneEntry takes it from the list's size: with three
  // system fonts it is index 3. It also keeps the list from being empty, so index 0 below is valid
  // with no fonts installed.
  fonts_.push_back(Bytes(ToolString(kType1EntryString)));
  auto* popup = dynamic_cast<Popup*>(ViewMngr().FindViewById(kFontListItem));
  if (popup) {
    auto* menu = new FWOpMenu("", 0, kOpSubMenu);
    // Item ids run from 1, while SelectItem and GetSelectedItem use the index into fonts_ from 0.
    for (std::size_t i = 0; i < fonts_.size(); ++i)
      menu->AppendItem(new FWOpItem(Text(fonts_[i]).c_str(), std::int32_t(i + 1), 0));
    popup->AttachMenu(this, menu, true);
    popup->SetItemId(kFontListItem);  // attaching a menu numbers the popup anew
  }
  // Entry 0 stands when the face is not in the list or its name is empty, as an empty text equals
  // nothing.
  previous_ = 0;
  if (record_.fontFile.Count() > 0) {
    previous_ = TypeOneEntry();
  } else {
    for (std::int32_t i = 0; i < TypeOneEntry(); ++i)
      if (TextEqual(fonts_[std::size_t(i)], record_.font.faceName)) {
        previous_ = i;
        break;
      }
  }
  if (popup) {
    popup->SelectItem(previous_);
    popup->SetTitle(FWDynamicString(Text(fonts_[std::size_t(previous_)]).c_str()));
  }
  FWSetEditTextString(this, kTextItem, FWDynamicString(Text(record_.text).c_str()), nullptr);
  return true;
}

bool TextAndFontDialog::DoControl(FWEventHandler* control) {
  auto* popup = dynamic_cast<Popup*>(control);
  if (popup && popup->GetItemId() == kFontListItem) {
    const std::int32_t chosen = popup->GetSelectedItem();
    if (chosen == TypeOneEntry()) {
      if (!ChooseType1FontFile(record_)) {
        // The popup already has the Type 1 entry selected, so the selection and title are set back
        // by hand.
        popup->SelectItem(previous_);
        popup->SetTitle(FWDynamicString(Text(fonts_[std::size_t(previous_)]).c_str()));
        popup->Invalidate();
        return true;
      }
    }
    previous_ = chosen;
    return true;
  }
  return FWModalDialog::DoControl(control);
}

void TextAndFontDialog::StoreResult() {
  FWDynamicString typed;
  FWGetEditTextString(this, kTextItem, typed);
  record_.text = TextBytes(typed.Data(), typed.Data() + typed.Length());
  const std::int32_t selected = FWGetPopupValue(this, kFontListItem);
  // Storing one kind of font clears the other, which IsType1 relies on. A negative selection gives
  // an empty face name.
  if (selected < TypeOneEntry()) {
    record_.font.faceName = selected >= 0 ? fonts_[std::size_t(selected)] : TextBytes();
    record_.font.fontFile = Atlas::FS_Locator();
  } else {
    record_.font.faceName.clear();
    record_.font.fontFile = record_.fontFile;
  }
}

bool RunTextAndFontDialog(FontChoice& font, TextBytes& text) {
  TextAndFontRecord record{text, font, font.fontFile};
  TextAndFontDialog dialog(record);
  bool made = false;
  try {
    made = dialog.Make();
  } catch (const std::int32_t&) {
    // The window's own integer failure passes through unchanged; any other exception falls through
    // to the -1 below.
    throw;
  } catch (...) {
  }
  if (!made) throw std::int32_t(-1);
  if (dialog.RunModal() == 0) return false;
  dialog.StoreResult();
  return true;
}

UI_InputTextView::UI_InputTextView(FWWindow* window, const FWRect& rect) {
  SetWindow(window);
  SetFrame(rect);
  Invalidate();
}

void UI_InputTextView::SetText(const TextBytes& text, const FontChoice& font) {
  // Own copies let Draw run at any later repaint, whatever the caller does with its values.
  text_ = text;
  font_ = font;
  Invalidate();
}

void UI_InputTextView::Draw(FWDrawContext* context) {
  FWClipSaver clip(context, GetFrame());
  const FWRect frame = GetFrame();
  // Erased first, as a shorter new text would leave parts of the old one showing.
  context->EraseRect(&frame);
  DrawFontListEntry(*context, frame, text_, font_);
}

}  // namespace Glyphar
