/*
 * Runs a one-line text field around an EditTextEngine, which holds the text, selection, caret and
 * focused flag, while the field keeps the geometry, number grammar and notices. SetFrame derives
 * the box from the outer frame and Layout derives the frame from the box; both must follow a
 * change of label or font. Key events go through KeyCommon, where the engine edits under the
 * grammar or filter before the notices go out. Gaining the focus registers the field for idle
 * calls, which blink the caret. The free functions find a field by item id or by the window's
 * focus and then use the same methods.
 */
#include "framework/controls/edit_text.h"

#include <algorithm>
#include <cstdio>

#include "base/files/serial_stream.h"
#include "base/number_grammar.h"
#include "base/small_settings.h"
#include "base/ticks.h"
#include "framework/application.h"
#include "framework/clipboard.h"
#include "framework/controls/control_access.h"
#include "framework/controls/control_kinds.h"
#include "framework/controls/control_support.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/key_characters.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {
void Metrics(std::int32_t& ascent, std::int32_t& descent) {
  std::int32_t leading = 0;
  FWGetFontMetrics(FWControlFont(), ascent, descent, leading);
}

std::string Bytes(const FWString& s) { return std::string(s.Data(), s.Length()); }
}  // namespace

// SetFocused registers the field for idle calls, so one destroyed while focused must leave the
// idle list before its memory goes.
EditText::~EditText() {
  if (IsRegistered()) Unregister();
}

// An engine made when the first text comes (a field built in code, not
// from a layout) must still draw inside the field.
void EditText::MakeEngine() {
  engine_ = std::make_unique<EditTextEngine>(this, international_);
  engine_->SetTextRect(textRect_);
}

void EditText::DoIdle() {
  if (engine_ && IsShown()) engine_->BlinkCaret();
}

// The label and the engine come before SetFrame, which measures the label and hands the engine its
// text rectangle.
void EditText::Create(FWWindow* window, const FWRect& frame, const FWString* label) {
  SetWindow(window);
  TakeFocusSlot();
  if (label) label_ = *label;
  MakeEngine();
  SetFrame(frame);
}

// The bottom passed in is ignored. With ascent 9, descent 3, a frame at left 10, top 20 and a
// label 40 wide, the bottom becomes 38, the box starts at 52, the label's baseline lies at 32 and
// the text rectangle runs from 23 to 35, just ascent plus descent.
void EditText::SetFrame(const FWRect& rect) {
  std::int32_t ascent = 0, descent = 0;
  Metrics(ascent, descent);
  FWRect frame = rect;
  frame.bottom = std::int16_t(frame.top + ascent + descent + 6);
  labelOrigin_ = FWPoint(std::int16_t(frame.top + ascent + 3), frame.left);
  box_ = frame;
  if (label_.Length() > 0) box_.left = std::int16_t(frame.left + FWControlTextWidth(label_) + 2);
  // After the inset of 3 on both sides, 13 leaves 7 for the text. The frame's right edge moves
  // along so that the box stays inside the frame.
  if (box_.Width() < 13) box_.right = frame.right = std::int16_t(box_.left + 13);
  textRect_ = box_;
  textRect_.Inflate(-3);
  if (engine_) engine_->SetTextRect(textRect_);
  FWView::SetFrame(frame);
}

// The inverse of SetFrame: the box's left edge stays put and the label extends the frame to the
// left. A box at 52 with a label 40 wide gives a frame starting at 10.
void EditText::Layout(const FWRect& box) {
  std::int32_t ascent = 0, descent = 0;
  Metrics(ascent, descent);
  box_ = box;
  box_.bottom = std::int16_t(box_.top + ascent + descent + 6);
  if (box_.Width() < 13) box_.right = std::int16_t(box_.left + 13);
  FWRect frame = box_;
  if (label_.Length() > 0) frame.left = std::int16_t(box_.left - FWControlTextWidth(label_) - 2);
  textRect_ = box_;
  textRect_.Inflate(-3);
  labelOrigin_ = FWPoint(std::int16_t(frame.top + ascent + 3), frame.left);
  if (!engine_) MakeEngine();
  engine_->SetTextRect(textRect_);
  // The qualified call stores the frame as computed here; the override would derive the box from
  // it again.
  FWView::SetFrame(frame);
}

void EditText::SetLabel(const FWString& label) {
  label_ = label;
  Layout(box_);
}

bool EditText::SetInternational(bool on) {
  if (on == international_) return international_;
  international_ = on;
  // The new engine takes the text and the selection: an in-place editor sets
  // its text first and the input mode after.
  std::unique_ptr<EditTextEngine> old = std::move(engine_);
  // The engine takes international_ in its constructor, so the flag is changed first and a new
  // engine is needed for it to count.
  MakeEngine();
  engine_->SetTextRect(textRect_);
  if (old) {
    // The text goes in before the selection, whose offsets refer to it.
    engine_->SetText(old->Text());
    engine_->SetUndoText(old->UndoText());
    engine_->SetSelection(old->SelectionStart(), old->SelectionEnd());
    engine_->SetFocusedFlag(old->IsFocused());
  }
  return international_;
}

// Must run after a change of numberMode_, numberKind_ or expression_, or keys are judged by the
// previous grammar. The scanner is borrowed, not owned; null means that no number grammar applies.
void EditText::TakeGrammar() { grammar_ = numberMode_ ? GetNumberGrammar(numberKind_, expression_) : nullptr; }

// Text already in the field is not checked against the new grammar; it applies from the next key
// or paste.
void EditText::SetNumberFilter(bool on, std::int32_t kind, bool expression) {
  numberMode_ = on;
  numberKind_ = kind;
  expression_ = expression;
  TakeGrammar();
  grammarTestMode_ = false;
  SetFrame(GetFrame());
}

// Neither grammar nor filter is consulted for text set by code. An engine is made on demand so
// that text set before Create or Layout is not lost.
void EditText::StoreText(std::string text) {
  if (!engine_) MakeEngine();
  engine_->SetText(std::move(text));
}

void EditText::GetText(FWString& out) const {
  const std::string t = TextBytes();
  out.Set(t.data(), std::uint32_t(t.size()));
}

void EditText::SetText(const FWString& text) { StoreText(Bytes(text)); }
void EditText::SetTextC(const char* text) { StoreText(text ? text : ""); }

std::int32_t EditText::GetLong() const {
  const std::string t = TextBytes();
  return FWDynamicString(t.c_str()).ToLong();
}

double EditText::GetFloat() const {
  const std::string t = TextBytes();
  return FWDynamicString(t.c_str()).ToDouble();
}

void EditText::SetLong(std::int32_t value) { StoreText(std::to_string(value)); }

void EditText::SetFloatDigits(double value, int decimals) {
  // Room for the longest result: a sign, 309 digits of the largest double, the point, 30 decimals
  // and the final zero make 342.
  char text[400];
  // At least 6 decimals are printed even if fewer are asked for: 2.5 with 2 decimals gives
  // "2.500000", then "2.5" once the zeros are dropped. 3 goes from "3.000000" over "3." to "3",
  // and -0.0000001 from "-0.000000" to "-0" and then "0".
  std::snprintf(text, sizeof text, "%.*f", std::clamp(std::max(6, decimals), 0, 30), value);
  std::string s = text;
  // Without a point there are no decimals to trim, as with infinity, and the text stays whole.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  StoreText(s);
}

void EditText::SetSelection(std::int32_t start, std::int32_t end) {
  if (engine_) engine_->SetSelection(start, end);
}

void EditText::SelectAll() { SetSelection(0, GetTextLength()); }

void EditText::DrawText(FWDrawContext* c) {
  if (!engine_) return;
  // The previous colour is put back below, because DrawText also runs on a context handed in by
  // callers outside Draw.
  const FWColor fore = c->SetForeColor(IsDisabled() ? FWGetStandardColor(10) : kFWBlack);
  engine_->Draw(c);
  c->SetForeColor(fore);
}

void EditText::Draw(FWDrawContext* c) {
  FWColorSaver colours(c);
  if (label_.Length() > 0)
    c->DrawEmbossedString(labelOrigin_.h, labelOrigin_.v, std::string_view(label_.Data(), label_.Length()),
                          IsDisabled());
  FWRect r = box_;
  c->DrawSunkenFrame(r, false);
  r.Inflate(-1);
  c->SetForeColor(IsDisabled() ? FWGetStandardColor(10) : kFWBlack);
  c->FrameRect(r);
  r.Inflate(-1);
  FWStandardLine(c, 0, r.left, r.bottom - 1, r.left, r.top);
  FWStandardLine(c, 0, r.left, r.top, r.right - 1, r.top);
  FWStandardLine(c, 1, r.right - 1, r.top + 1, r.right - 1, r.bottom - 1);
  FWStandardLine(c, 1, r.left + 1, r.bottom - 1, r.right - 1, r.bottom - 1);
  // The third inset brings r to the same rectangle as textRect_, so the white fill clears the text
  // area and leaves the borders drawn above.
  r.Inflate(-1);
  c->EraseRectWithColor(&r, kFWWhite);
  DrawText(c);
}

// The window is checked for life before its view manager is touched, since the pointer kept here
// may outlast it.
void EditText::LoseFocusIfFocused() {
  FWWindow* w = GetWindow();
  if (w && FWIsLiveWindow(w) && w->ViewMngr().GetFocusView() == this) w->ViewMngr().SetFocusView(nullptr);
}

void EditText::SetVisible(bool visible) {
  if (!visible) {
    // The focus goes while the field is still visible, because SetFocused repaints only if
    // IsShown() holds.
    LoseFocusIfFocused();
    if (engine_) engine_->SetCaretShown(false);
  }
  FWView::SetVisible(visible);
}

void EditText::ParentVisibilityChanged() {
  // The base class handles the change first, so that IsShown() is asked about the new state.
  FWView::ParentVisibilityChanged();
  if (!IsShown()) LoseFocusIfFocused();
}

void EditText::SetDisabled(bool disabled) {
  // This must come before the disabling: SetFocused leaves early for a disabled field and would
  // not clear the engine's focused flag.
  if (disabled) LoseFocusIfFocused();
  FWView::SetDisabled(disabled);
}

bool EditText::SetFocused(bool gaining) {
  if (!engine_) return false;
  if (!gaining && notifyOnLeave_) NotifyControl(0);
  if (IsDisabled()) {
    FWDrawViewNow(this);
    Unregister();
    return true;
  }
  const bool shown = IsShown();
  // Selecting all here means that a shown field gains the focus with a bare caret only when its
  // text is empty; otherwise the highlight branch below is taken.
  if (gaining && shown) SelectAll();
  // The flag changes before any painting, so the engine draws in the new state. On leaving, a
  // selection is repainted without waiting for an update and a visible caret is toggled off; on
  // gaining, the blink is restarted so that the caret can appear at once.
  if (engine_->IsFocused() != gaining) {
    engine_->SetFocusedFlag(gaining);
    if (shown) {
      const bool selection = HasSelection();
      if (!gaining && selection) {
        FWDrawContext c(this);
        DrawText(&c);
      } else if (!gaining && engine_->IsCaretShown()) {
        engine_->ToggleCaret();
        engine_->SetCaretShown(false);
      } else if (gaining && !selection) {
        engine_->RestartBlink(0);
        engine_->SetCaretShown(false);
        engine_->BlinkCaret();
      } else if (gaining) {
        engine_->Highlight(GetSelectionStart(), GetSelectionEnd());
      }
    }
  }
  if (gaining) Register();
  else Unregister();
  return true;
}

// The click counts as handled even if the field is not editable.
bool EditText::DoMouseDown(FWEvent* event) {
  if (editable_ && engine_) engine_->Click(event->where, event->IsShiftDown());
  return true;
}

bool EditText::KeyCommon(FWEvent* event, bool autoKey) {
  if (!editable_ || !engine_) return false;
  const std::uint8_t key = event->GetKeyChar();
  // Control combinations are refused, leaving them to other handlers, except undo when it is
  // enabled. 26 is the ASCII control character for Control-Z.
  if (event->IsControlDown() && !(undo_ && (key == 'z' || key == 'Z' || key == 26))) return false;
  const bool handled = engine_->Key(*event, grammar_, grammarTestMode_, filter_.get());
  if (!handled) return false;
  // Taken before the action, which may close the window and this field with it. The local copy
  // lets the life check run without reading a member, and a dead window ends the method at once.
  FWWindow* window = GetWindow();
  PerformAction();
  if (window && !FWIsLiveWindow(window)) return true;
  // With notifyReturnOnly_ set, just the first press of a return character notifies; otherwise
  // each handled key does, repeats included.
  if (!notifyReturnOnly_ || (!autoKey && FWIsReturnCharacter(key))) NotifyControl(0);
  if (window && !FWIsLiveWindow(window)) return true;
  // Holding a letter down posts one change, from the first press; its repeats do not post, nor do
  // navigation keys, which leave the text alone.
  if (!autoKey && !IsNavigationKey(key) && postChange_ && window) window->PostControl(this);
  return true;
}

bool EditText::DoKeyDown(FWEvent* event) {
  const bool handled = KeyCommon(event, false);
  // The window sees every key too (Escape, its own shortcuts); a key the
  // edit text refuses reaches it along the handler chain.
  if (FWWindow* w = GetWindow(); handled && w && FWIsLiveWindow(w)) w->DoKeyDown(event);
  return handled;
}

bool EditText::DoAutoKey(FWEvent* event) { return KeyCommon(event, true); }

// Feeds a character straight to the engine, without the action, the notices or the window's turn.
// Gives 1 if the engine took it and 0 if not; a refused Control combination gives -256 for
// characters from 128 up.
std::int32_t EditText::TypeKey(std::uint8_t character, std::uint16_t modifiers) {
  FWEvent e(kKeyDownEvent, GetWindow(), modifiers);
  e.message = character;
  if (!engine_) return 0;
  if (e.IsControlDown() && !(undo_ && (character == 'z' || character == 'Z' || character == 26)))
    return character >= 128 ? -256 : 0;
  return engine_->Key(e, grammar_, grammarTestMode_, filter_.get()) ? 1 : 0;
}

bool EditText::DoMouseWithin() {
  FWWindow* w = GetWindow();
  FWPoint mouse;
  FWGetGlobalMouse(mouse);
  bool inText = false;
  if (w && FWIsLiveWindow(w) && w == FWGetFrontWindow()) {
    // Two conversions, from screen to window and from window to view, bring the mouse into the
    // coordinates of textRect_.
    w->GlobalToLocal(mouse);
    inText = textRect_.Contains(WindowToLocal(mouse));
  }
  FWSetCursor(inText ? 2 : 0);
  return true;
}

bool EditText::DoCopy() {
  if (!engine_) return true;
  const std::string& t = engine_->Text();
  // The end offset is exclusive: in "hello" a selection from 1 to 3 copies "el".
  const std::string selected = t.substr(std::size_t(GetSelectionStart()), std::size_t(GetSelectionEnd() - GetSelectionStart()));
  FWGetClipboard()->Clear();
  FWGetClipboard()->SetData(new FWClipboardText(FWDynamicString(std::uint32_t(selected.size()), selected.data())));
  return true;
}

bool EditText::DoCut() {
  // The copy must come first, since DoClear removes the selected text.
  DoCopy();
  DoClear();
  return true;
}

bool EditText::DoClear() {
  // With nothing selected the command still counts as handled, but no change is posted.
  if (!engine_ || !HasSelection()) return true;
  engine_->ReplaceSelection("", false);
  if (postChange_ && GetWindow()) GetWindow()->PostControl(this);
  return true;
}

namespace {
// An empty text item counts as none. The item belongs to the clipboard, so the pointer should not
// be kept across a change of its contents.
const FWClipboardText* ClipboardText() {
  const auto* text = FWGetClipboard()->Get<FWClipboardText>();
  return text && text->GetText().Length() > 0 ? text : nullptr;
}
}  // namespace

// Judges the whole text as it would stand after the paste, not the pasted piece alone: "12.5" with
// the "2" selected and "34" on the clipboard is tested as "134.5".
bool EditText::CanPaste() {
  const FWClipboardText* item = ClipboardText();
  if (!item || !engine_) return false;
  std::string candidate = engine_->Text();
  candidate.replace(std::size_t(GetSelectionStart()), std::size_t(GetSelectionEnd() - GetSelectionStart()),
                    Bytes(item->GetText()));
  return EditTextEngine::Accepts(candidate, grammar_, grammarTestMode_, filter_.get());
}

bool EditText::DoPaste() {
  // This check also guarantees that the engine and the clipboard text used below exist.
  if (!CanPaste()) return true;
  engine_->ReplaceSelection(Bytes(ClipboardText()->GetText()), true);
  if (postChange_ && GetWindow()) GetWindow()->PostControl(this);
  return true;
}

bool EditText::DoSelectAll() {
  SelectAll();
  return true;
}

bool EditText::DoSelectNone() {
  // An empty selection at the end leaves the insertion point behind the last character.
  SetSelection(GetTextLength(), GetTextLength());
  return true;
}

void EditText::CopyToSystem() {
  DoCopy();
  FWGetClipboard()->WriteSystemClipboard();
}

void EditText::PasteFromSystem() {
  FWGetClipboard()->ReadSystemClipboard();
  DoPaste();
}

// The copy takes the label and number settings but starts with empty text; the filter, which this
// field owns, is not shared.
FWView* EditText::Duplicate(FWPoint offset) {
  auto* copy = new EditText;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  copy->Create(GetWindow(), frame, &label_);
  copy->SetNumberFilter(numberMode_, numberKind_, expression_);
  return copy;
}

std::int32_t EditText::GetControlKind(std::int32_t n) const { return FWWideControlKind(n); }

const FWString& EditText::GetText() {
  static const FWDynamicString text("EditText");
  return text;
}

ImageBuffer* EditText::GetIcon() { return icon_.Get(2006); }

void EditText::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tstring.Set(\"%s\");\n", label_.CString());
  out += FWFormatLine("\t\tviewArray[%ld] = new EditText(window, rect, &string);\n", long(GetObjectNumber()));
}

// Reads must keep the order of the record, dropped values included, or later fields and records
// would be misread.
void EditText::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  if (version == 2) {
    FWRect box;
    stream.ReadRect(box);
    stream.ReadString(label_);
    grammarTestMode_ = FWFlagByte(stream.ReadUInt8());
    numberMode_ = FWFlagByte(stream.ReadUInt8());
    expression_ = FWFlagByte(stream.ReadUInt8());
    // The byte is signed: 0xFF reads back as -1, matching the mask in WriteTo.
    numberKind_ = std::int8_t(stream.ReadUInt8());
    storedValue_ = stream.ReadInt32();
    TakeGrammar();
    postChange_ = true;
    // Layout comes last because the frame and label position depend on the label read above.
    Layout(box);
  } else if (version == 1) {
    FWRect box, text, dropped;
    stream.ReadRect(box);
    stream.ReadRect(text);
    stream.ReadPoint(labelOrigin_);
    stream.ReadString(label_);
    grammarTestMode_ = FWFlagByte(stream.ReadUInt8());
    numberMode_ = FWFlagByte(stream.ReadUInt8());
    expression_ = FWFlagByte(stream.ReadUInt8());
    numberKind_ = std::int8_t(stream.ReadUInt8());
    stream.ReadUInt8();
    stream.ReadRect(dropped);
    stream.ReadRect(dropped);
    stream.ReadDouble();
    storedValue_ = stream.ReadInt32();
    TakeGrammar();
    postChange_ = true;
    MakeEngine();
    // Version 1 stored its derived rectangles too; they are read merely to advance the stream, and
    // the geometry is computed anew from the view's frame, replacing the label origin just read.
    SetFrame(GetFrame());
  }
}

// The current version is written whatever version was read. The box is stored, not the frame, and
// the typed text is not part of the record.
void EditText::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kEditTextRecordVersion);
  FWView::WriteTo(stream);
  stream.WriteRect(box_);
  stream.WriteString(label_);
  stream.WriteUInt8(grammarTestMode_ ? 1 : 0);
  stream.WriteUInt8(numberMode_ ? 1 : 0);
  stream.WriteUInt8(expression_ ? 1 : 0);
  stream.WriteUInt8(std::uint8_t(numberKind_ & 0xFF));
  stream.WriteInt32(storedValue_);
}

// --- By item id.

void FWSetEditTextString(FWWindow* window, std::int32_t itemId, const FWString& text, FWDrawContext* context) {
  auto* edit = FWFindControl<EditText>(window, itemId);
  if (!edit) return;
  edit->SetText(text);
  if (context && edit->IsShown() && edit->IsVisible()) edit->DrawText(context);
}

namespace {
// Tells whether the field is shown, even without a context to draw on. A false from the setters
// below can thus mean a missing field or a hidden one whose text was still changed.
bool Redrawn(EditText* edit, FWDrawContext* context) {
  const bool shown = edit->IsShown() && edit->IsVisible();
  if (context && shown) edit->DrawText(context);
  return shown;
}
}  // namespace

bool FWSetEditTextLong(FWWindow* window, std::int32_t itemId, std::int32_t value, FWDrawContext* context) {
  auto* edit = FWFindControl<EditText>(window, itemId);
  if (!edit) return false;
  edit->SetLong(value);
  return Redrawn(edit, context);
}

bool FWSetEditTextFloat(FWWindow* window, std::int32_t itemId, double value, FWDrawContext* context) {
  return FWSetEditTextFloatDigits(window, itemId, value, 6, context);
}

bool FWSetEditTextFloatDigits(FWWindow* window, std::int32_t itemId, double value, int decimals,
                              FWDrawContext* context) {
  auto* edit = FWFindControl<EditText>(window, itemId);
  if (!edit) return false;
  edit->SetFloatDigits(value, decimals);
  return Redrawn(edit, context);
}

void FWGetEditTextString(FWWindow* window, std::int32_t itemId, FWString& out, FWView* view) {
  if (auto* edit = FWFindControl<EditText>(window, itemId, view)) edit->GetText(out);
}

std::int32_t FWGetEditTextLong(FWWindow* window, std::int32_t itemId, FWView* view) {
  auto* edit = FWFindControl<EditText>(window, itemId, view);
  // A missing field gives 0, the same as a field holding 0.
  return edit ? edit->GetLong() : 0;
}

double FWGetEditTextFloat(FWWindow* window, std::int32_t itemId, FWView* view) {
  auto* edit = FWFindControl<EditText>(window, itemId, view);
  return edit ? edit->GetFloat() : 0;
}

// --- The Edit menu on the focused edit text.

namespace {
EditText* Focused(FWWindow* window) {
  if (!window || !FWIsLiveWindow(window)) return nullptr;
  // The cast gives null both for no focus and for a focused view of another class.
  return dynamic_cast<EditText*>(window->ViewMngr().GetFocusView());
}
}  // namespace

bool FWFocusedEditTextCanCut(FWWindow* w) { auto* e = Focused(w); return e && e->CanCut(); }
bool FWFocusedEditTextCanCopy(FWWindow* w) { auto* e = Focused(w); return e && e->CanCopy(); }
bool FWFocusedEditTextCanClear(FWWindow* w) { auto* e = Focused(w); return e && e->CanClear(); }

bool FWFocusedEditTextCanPaste(FWWindow* w) {
  auto* e = Focused(w);
  if (!e) return false;
  // The system clipboard is read in first, so text copied in another program can enable the
  // command.
  FWGetClipboard()->ReadSystemClipboard();
  return e->CanPaste();
}

bool FWFocusedEditTextCopy(FWWindow* w) {
  auto* e = Focused(w);
  if (!e) return false;
  e->DoCopy();
  FWGetClipboard()->WriteSystemClipboard();
  return true;
}

bool FWFocusedEditTextCut(FWWindow* w) {
  auto* e = Focused(w);
  if (!e) return false;
  e->DoCut();
  // Must follow DoCut, which puts the text on the framework clipboard that is passed on here.
  FWGetClipboard()->WriteSystemClipboard();
  return true;
}

bool FWFocusedEditTextClear(FWWindow* w) {
  auto* e = Focused(w);
  if (!e) return false;
  e->DoClear();
  FWGetClipboard()->WriteSystemClipboard();
  return true;
}

bool FWFocusedEditTextPaste(FWWindow* w) {
  auto* e = Focused(w);
  if (!e) return false;
  e->PasteFromSystem();
  return true;
}
