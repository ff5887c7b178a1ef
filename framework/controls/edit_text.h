#pragma once
// The one-line text entry: an optional label at the left, a sunken box with
// the text, a blinking caret and a highlighted selection.  It takes the
// focus, edits with the usual keys, cuts, copies and pastes through the
// framework clipboard, and may restrict what is typed to a number grammar
// or through a filter.
#include <cstdint>
#include <memory>

#include "base/fw_string.h"
#include "framework/controls/control_images.h"
#include "framework/controls/edit_text_engine.h"
#include "framework/idle.h"
#include "framework/view.h"

class REScanner;

// Judges every new text of an edit text that has no number grammar.
class EditTextFilter {
 public:
  virtual ~EditTextFilter() = default;
  virtual bool Accept(const FWString& candidate) { (void)candidate; return true; }
};

class EditText : public FWIdleProcess, public FWView {
 public:
  EditText() = default;
  ~EditText() override;

  void DoIdle() override;
  bool DoMouseDown(FWEvent* event) override;
  bool DoKeyDown(FWEvent* event) override;
  bool DoAutoKey(FWEvent* event) override;
  FWView* Duplicate(FWPoint offset) override;
  // The height follows the font: ascent + descent + 6; at least 13 wide.
  void SetFrame(const FWRect& frame) override;
  void SetVisible(bool visible) override;
  void ParentVisibilityChanged() override;
  void SetDisabled(bool disabled) override;
  void ResetValue() override { SetTextC(""); }
  bool SetFocused(bool gaining) override;
  bool DoMouseWithin() override;
  bool DoCut() override;
  bool DoCopy() override;
  bool DoPaste() override;
  bool DoClear() override;
  bool DoSelectAll() override;
  bool DoSelectNone() override;
  bool CanCut() override { return HasSelection(); }
  bool CanCopy() override { return HasSelection(); }
  bool CanPaste() override;
  bool CanClear() override { return HasSelection(); }
  bool CanSelectAll() override { return GetTextLength() > 0; }
  bool CanSelectNone() override { return GetTextLength() > 0; }
  void PrintConstructionCode(std::string& out) override;
  void Draw(FWDrawContext* context) override;
  void GetClassName(FWString& name) const override { name = "EditText"; }
  void ReadFrom(SerialStream& stream) override;
  void WriteTo(SerialStream& stream) override;
  std::int32_t GetControlKind(std::int32_t n) const override;
  const FWString& GetText() override;
  ImageBuffer* GetIcon() override;

  virtual void Create(FWWindow* window, const FWRect& frame, const FWString* label);

  void GetText(FWString& out) const;
  std::string TextBytes() const { return engine_ ? engine_->Text() : std::string(); }
  std::int32_t GetTextLength() const { return engine_ ? engine_->Length() : 0; }
  // Replace the text, keeping the selection inside it; no redraw, no notice.
  void SetText(const FWString& text);
  void SetTextC(const char* text);
  std::int32_t GetLong() const;
  void SetLong(std::int32_t value);
  double GetFloat() const;
  void SetFloat(float value) { SetFloatDigits(value, 6); }
  // At most max(6, decimals) decimals, trailing zeros dropped.
  void SetFloatDigits(double value, int decimals);
  std::int32_t GetSelectionStart() const { return engine_ ? engine_->SelectionStart() : 0; }
  std::int32_t GetSelectionEnd() const { return engine_ ? engine_->SelectionEnd() : 0; }
  bool IsFocused() const { return engine_ && engine_->IsFocused(); }
  void SetSelection(std::int32_t start, std::int32_t end);
  void SelectAll();
  void SetFilter(EditTextFilter* filter) { filter_.reset(filter); }
  void SetEditable(bool on) { editable_ = on; }
  void SetNumberFilter(bool on, std::int32_t kind, bool expression);
  // Changes the font of the engine; the text and the selection stay.
  bool SetInternational(bool on);
  void SetLabel(const FWString& label);
  // Places box, frame, label and text rectangle around a box.
  void Layout(const FWRect& box);
  void DrawText(FWDrawContext* context);
  std::int32_t TypeKey(std::uint8_t character, std::uint16_t modifiers);
  void SetUndo(bool on) { undo_ = on; }
  void SetPostChange(bool on) { postChange_ = on; }
  void SetNotifyReturnOnly(bool on) { notifyReturnOnly_ = on; }
  void SetNotifyOnLeave(bool on) { notifyOnLeave_ = on; }
  void SetStoredValue(std::int32_t v) { storedValue_ = v; }
  void CopyToSystem();
  void PasteFromSystem();

  EditTextEngine* Engine() const { return engine_.get(); }
  const FWRect& GetBoxRect() const { return box_; }
  const FWRect& GetTextRect() const { return textRect_; }
  FWPoint GetLabelOrigin() const { return labelOrigin_; }
  const FWString& GetLabel() const { return label_; }
  bool IsNumberMode() const { return numberMode_; }
  std::int32_t GetNumberKind() const { return numberKind_; }
  bool IsInternational() const { return international_; }

 private:
  bool HasSelection() const { return GetSelectionEnd() > GetSelectionStart(); }
  void MakeEngine();
  void TakeGrammar();
  void StoreText(std::string text);
  bool KeyCommon(FWEvent* event, bool autoKey);
  void LoseFocusIfFocused();

  std::unique_ptr<EditTextEngine> engine_;
  FWRect box_;
  bool postChange_ = true;
  bool notifyReturnOnly_ = false;
  bool notifyOnLeave_ = false;
  FWRect textRect_;
  FWPoint labelOrigin_;
  FWDynamicString label_;
  const REScanner* grammar_ = nullptr;
  bool grammarTestMode_ = false;
  bool numberMode_ = false;
  bool expression_ = false;
  std::int32_t numberKind_ = 0;
  std::unique_ptr<EditTextFilter> filter_;
  std::int32_t storedValue_ = 4;
  bool undo_ = false;
  bool editable_ = true;
  bool international_ = false;
  FWRowIcon icon_;
};

inline constexpr std::uint8_t kEditTextRecordVersion = 2;

void FWSetEditTextString(FWWindow* window, std::int32_t itemId, const FWString& text, FWDrawContext* context);
bool FWSetEditTextLong(FWWindow* window, std::int32_t itemId, std::int32_t value, FWDrawContext* context);
bool FWSetEditTextFloat(FWWindow* window, std::int32_t itemId, double value, FWDrawContext* context);
bool FWSetEditTextFloatDigits(FWWindow* window, std::int32_t itemId, double value, int decimals,
                              FWDrawContext* context);
void FWGetEditTextString(FWWindow* window, std::int32_t itemId, FWString& out, FWView* view = nullptr);
std::int32_t FWGetEditTextLong(FWWindow* window, std::int32_t itemId, FWView* view = nullptr);
double FWGetEditTextFloat(FWWindow* window, std::int32_t itemId, FWView* view = nullptr);

// The Edit menu's commands on the window's focused edit text; false (and
// nothing done) when the focus is on no edit text.
bool FWFocusedEditTextCanCut(FWWindow* window);
bool FWFocusedEditTextCanCopy(FWWindow* window);
bool FWFocusedEditTextCanClear(FWWindow* window);
bool FWFocusedEditTextCanPaste(FWWindow* window);
bool FWFocusedEditTextCopy(FWWindow* window);
bool FWFocusedEditTextCut(FWWindow* window);
bool FWFocusedEditTextClear(FWWindow* window);
bool FWFocusedEditTextPaste(FWWindow* window);
