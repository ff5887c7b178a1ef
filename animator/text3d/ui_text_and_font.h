#pragma once
// The "Text And Font" entry: the text, the installed TrueType fonts and a
// last entry that picks a Type 1 font file through an open dialog whose
// title shows the font under the cursor; and the view that previews a text
// in its font.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/text3d/text_tool_settings.h"
#include "base/fw_rect.h"
#include "framework/dialogs.h"
#include "framework/file_dialog_controls.h"
#include "framework/view.h"

namespace Glyphar {

inline constexpr std::int32_t kTextAndFontLayout = 8766;
inline constexpr std::int32_t kTextItem = 1008, kFontListItem = 1007, kTextLabelItem = 1010, kFontLabelItem = 1009;
// The tool's strings: item n is string 61400 + n.
inline constexpr int kTextToolStrings = -4136;  // 61400 as a 16-bit resource id

struct TextAndFontRecord {
  TextBytes& text;
  FontChoice& font;
  Atlas::FS_Locator fontFile;  // the working copy, replaced by a picked file
};

// Shows the Type 1 font's full name under the cursor in the dialog's title.
class Type1FileDialogHook : public FD_ControlHandler {
 public:
  void SelectionChanged(const std::vector<Atlas::FS_Locator>& selection) override;
  // "Select a font file", and " [name]" once a file is selected.
  const std::string& Title() const { return title_; }
  // The dialog whose title follows the selection; none before it runs.
  void SetDialog(FWWindow* dialog) { dialog_ = dialog; }

 private:
  std::string title_;
  FWWindow* dialog_ = nullptr;
};

// The open dialog for "*.pfb" files; true with the file in the record.
bool ChooseType1FontFile(TextAndFontRecord& record);

class TextAndFontDialog : public FWModalDialog {
 public:
  explicit TextAndFontDialog(TextAndFontRecord& record);
  // Raises what creating the window raises; false when it was not made.
  bool Make();
  bool DoControl(FWEventHandler* control) override;
  // The font list: the installed fonts, then the Type 1 entry.
  const std::vector<TextBytes>& Fonts() const { return fonts_; }
  // Reads the text and the font into the record's targets.
  void StoreResult();

 private:
  std::int32_t TypeOneEntry() const { return std::int32_t(fonts_.size()) - 1; }
  TextAndFontRecord& record_;
  std::vector<TextBytes> fonts_;
  std::int32_t previous_ = 0;
};

// True on OK with the text and font stored; false on Cancel, nothing
// changed.  A dialog that cannot be made raises its window's failure as a
// 32-bit integer.
bool RunTextAndFontDialog(FontChoice& font, TextBytes& text);

// The preview of a text in its font.
class UI_InputTextView : public FWView {
 public:
  UI_InputTextView(FWWindow* window, const FWRect& rect);
  void SetText(const TextBytes& text, const FontChoice& font);
  void Draw(FWDrawContext* context) override;
  const TextBytes& Text() const { return text_; }
  const FontChoice& Font() const { return font_; }

 private:
  TextBytes text_;
  FontChoice font_;
};

}  // namespace Glyphar
