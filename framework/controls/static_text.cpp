/*
 * Measures, draws, edits and stores text labels, and lets callers set or read a label by window
 * and item id. In mode 0 the text decides the size of the frame, so Create and SetText both end in
 * SetFrame, which also places the baseline that Draw uses. The other modes keep the rectangle they
 * are given and leave the text to DrawStringInBox. SetText only erases and measures, so the
 * helpers that work by id draw the label afterwards when they get a context.
 */
#include "framework/controls/static_text.h"

#include "base/small_settings.h"
#include "framework/controls/control_access.h"
#include "framework/controls/control_support.h"
#include "framework/draw_context.h"

FWView* StaticText::Duplicate(FWPoint offset) {
  auto* copy = new StaticText;
  FWRect frame = GetFrame();
  frame.Offset(offset.h, offset.v);
  copy->Create(GetWindow(), frame, &text_, mode_);
  return copy;
}

void StaticText::SetFrame(const FWRect& rect) {
  FWRect frame = rect;
  // With the top at 20, the left at 8 and a text 40 wide, the frame becomes 8..48 by 20..33 and
  // the baseline lies at 30. The right and bottom passed in are ignored. FWPoint takes the
  // vertical coordinate first.
  if (mode_ == 0) {
    frame.bottom = std::int16_t(frame.top + 13);
    frame.right = std::int16_t(frame.left + FWControlTextWidth(text_));
    textPoint_ = FWPoint(std::int16_t(frame.top + 10), frame.left);
  }
  FWView::SetFrame(frame);
}

void StaticText::Draw(FWDrawContext* c) {
  FWFontSaver font(c);
  if (messageFont_ && IsJapaneseRegion()) c->SetFont(FWFontSpec{-1, 12, 0});
  const std::string_view text(text_.Data(), text_.Length());
  switch (mode_) {
    case 0: c->DrawEmbossedString(textPoint_.h, textPoint_.v, text, IsDisabled()); break;
    case 1:
      c->SetTextStyle(true);
      c->DrawStringInBox(GetFrame(), text);
      break;
    case 2: c->DrawStringInBox(GetFrame(), text); break;
    default: break;
  }
}

void StaticText::Create(FWWindow* window, const FWRect& rect, const FWString* text, std::int32_t mode) {
  SetWindow(window);
  // Mode and text must be in place before SetFrame, which measures the text in mode 0. A null text
  // keeps the one already held.
  mode_ = mode;
  if (text) text_ = *text;
  SetFrame(rect);
}

void StaticText::SetText(const FWString& text) {
  // The old frame must be erased before the text changes: in mode 0 a shorter text gets a narrower
  // frame, and the tail of the old one would stay on the screen.
  if (IsVisible() && IsShown()) {
    FWDrawContext context(GetWindow());
    const FWRect clip = GetClipRect();
    context.SetClipRect(&clip);
    FocusDrawing();
    const FWRect frame = GetFrame();
    context.EraseRectWithColor(&frame, FWGetStandardColor(0));
    UnfocusDrawing();
  }
  text_ = text;
  SetFrame(GetFrame());
}

void StaticText::PrintConstructionCode(std::string& out) {
  const FWRect f = GetFrame();
  out += FWFormatLine("\t\trect.Set(%d, %d, %d, %d);\n", f.left, f.top, f.right, f.bottom);
  out += FWFormatLine("\t\tstring.Set(\"%s\");\n", text_.CString());
  out += FWFormatLine("\t\tviewArray[%d] = new StaticText(window, rect, &string);\n", GetObjectNumber());
}

void StaticText::ReadFrom(SerialStream& stream) {
  const std::uint8_t version = stream.ReadUInt8();
  ReadViewRecord(stream);
  // The view's part is read before this test, so a record of another version still fills it in;
  // the label's own mode, place and text then stay as they were.
  if (version != kStaticTextRecordVersion) return;
  mode_ = std::int8_t(stream.ReadUInt8());
  stream.ReadPoint(textPoint_);
  stream.ReadString(text_);
  // A layout that names the frame alone leaves the text's place to the view.
  if (mode_ == 0 && textPoint_ == FWPoint()) SetFrame(GetFrame());
}

void StaticText::WriteTo(SerialStream& stream) {
  stream.WriteUInt8(kStaticTextRecordVersion);
  FWView::WriteTo(stream);
  stream.WriteUInt8(std::uint8_t(mode_));
  stream.WritePoint(textPoint_);
  stream.WriteString(text_);
}

const FWString& StaticText::GetText() {
  static const FWDynamicString text("StaticText");
  return text;
}

ImageBuffer* StaticText::GetIcon() { return icon_.Get(2012); }

void FWSetStaticTextString(FWWindow* window, std::int32_t itemId, const FWString& text, FWDrawContext* context) {
  auto* label = FWFindControl<StaticText>(window, itemId);
  // Equal text returns before the erase, so setting the same text again and again redraws nothing.
  if (!label || label->GetLabelText() == text) return;
  label->SetText(text);
  if (context && label->IsShown() && label->IsVisible()) label->DrawNow(context);
}

void FWSetStaticTextCString(FWWindow* window, std::int32_t itemId, const char* text, FWDrawContext* context) {
  FWSetStaticTextString(window, itemId, FWStr<255>(text ? text : ""), context);
}

void FWSetStaticTextFloat(FWWindow* window, std::int32_t itemId, double value, FWDrawContext* context) {
  FWStr<255> text;
  text.SetFloat(value, 0, 6, false);
  FWSetStaticTextString(window, itemId, text, context);
}

const FWString& FWGetStaticText(FWWindow* window, std::int32_t itemId) {
  static const FWDynamicString none;
  auto* label = FWFindControl<StaticText>(window, itemId);
  return label ? label->GetLabelText() : none;
}
