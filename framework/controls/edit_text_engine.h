#pragma once
// The editing engine of an edit text: the text, the selection, the caret,
// the undo text and the keys.  Text is UTF-8; the engine steps, deletes and
// measures by whole characters, and a byte that is no valid UTF-8 counts as
// one character so that a damaged text stays editable.
#include <cstdint>
#include <string>

#include "base/fw_rect.h"
#include "framework/draw/font_spec.h"

class FWDrawContext;
class FWView;
struct FWEvent;
class EditTextFilter;
class REScanner;

class EditTextEngine {
 public:
  // Draws on `owner`'s window in the font; international: the interface font at size 10.
  EditTextEngine(FWView* owner, bool international);

  const std::string& Text() const { return text_; }
  // Replaces the text; a selection past the new end is cut back.
  void SetText(std::string text);
  std::int32_t Length() const { return std::int32_t(text_.size()); }
  std::int32_t SelectionStart() const { return start_; }
  std::int32_t SelectionEnd() const { return end_; }
  std::int32_t Anchor() const { return anchor_; }
  const std::string& UndoText() const { return undo_; }
  void SetUndoText(std::string text) { undo_ = std::move(text); }
  bool IsFocused() const { return focused_; }
  bool IsCaretShown() const { return caretShown_; }
  bool IsBlinking() const { return blink_; }
  const FWFontSpec& Font() const { return font_; }
  std::int32_t LineHeight() const { return lineHeight_; }
  std::int32_t Ascent() const { return ascent_; }
  void SetTextRect(const FWRect& rect) { textRect_ = rect; }
  const FWRect& TextRect() const { return textRect_; }

  // Moves the selection, redrawing the highlight and caret when focused and shown.
  void SetSelection(std::int32_t a, std::int32_t b);
  // Focus changes as the control decides them (see EditText::SetFocused).
  void SetFocusedFlag(bool on) { focused_ = on; }
  void SetCaretShown(bool on) { caretShown_ = on; }
  void RestartBlink(std::uint32_t ticks) { lastBlink_ = ticks; }
  // Shows or hides the caret when the blink time has passed.
  void BlinkCaret();
  // The caret line drawn in XOR now (shows or hides it).
  void ToggleCaret();
  // Swaps the highlight colours on the selection.
  void Highlight(std::int32_t a, std::int32_t b);
  void Draw(FWDrawContext* context);
  // Redraws the text at once with the caret shown.
  void Redraw();
  void Click(FWPoint point, bool extend);
  // One key event; false only for a refused Control key.  The grammar (test
  // mode selecting its second test) or else the filter judges a new text.
  bool Key(const FWEvent& event, const REScanner* grammar, bool grammarTestMode, EditTextFilter* filter);
  // Whether a candidate text passes the grammar or the filter.
  static bool Accepts(const std::string& text, const REScanner* grammar, bool grammarTestMode,
                      EditTextFilter* filter);
  void SwapUndo();
  // Text and selection replaced as one edit (paste, clear), drawn when shown.
  void ReplaceSelection(const std::string& with, bool keepUndo);
  // The position nearest a horizontal offset from the text's left.
  std::int32_t IndexAtOffset(std::int32_t x) const;
  std::int32_t PrefixWidth(std::int32_t position) const;
  FWRect SelectionRect(std::int32_t a, std::int32_t b) const;
  void FindWord(std::int32_t position, std::int32_t& start, std::int32_t& end) const;
  std::int32_t StepForward(std::int32_t p) const;
  std::int32_t StepBack(std::int32_t p) const;
  const std::string& PendingInput() const { return pending_; }

 private:
  bool CanDraw() const;
  void DropPendingInput();
  std::int32_t PositionAt(FWPoint point) const;
  void TrackMouse(FWPoint start, bool words, std::int32_t firstStart, std::int32_t firstEnd);

  FWView* owner_;
  bool deleting_ = false;
  bool typing_ = false;
  std::string undo_;
  std::string text_;
  std::int32_t start_ = 0, end_ = 0, anchor_ = 0;
  bool focused_ = false;
  bool caretShown_ = false;
  std::uint32_t lastBlink_ = 0;
  FWFontSpec font_;
  std::int32_t lineHeight_ = 0;
  std::int32_t ascent_ = 0;
  FWRect textRect_;
  std::uint32_t lastClick_ = 0;
  std::int32_t lastWordStart_ = -1, lastWordEnd_ = -1;
  std::string pending_;
  bool blink_ = true;
};

// The class of a byte for word breaks; bytes above 127 by their Mac Roman
// character.
int FWWordBreakClass(std::uint8_t byte);
// The class of the character starting at `p` (its Mac Roman byte's class,
// 2 when Mac Roman has none); the end of the text is class 10.
int FWWordBreakClassAt(const std::string& text, std::int32_t p);
