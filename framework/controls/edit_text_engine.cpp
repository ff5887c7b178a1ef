/*
 * Turns key events and mouse presses into edits of one line of UTF-8 text and draws the result on
 * the owner view. Key builds a changed copy of the text, lets Accepts judge it, then stores and
 * redraws it, so a refused edit leaves text and selection alone. Positions are byte offsets,
 * stepped by whole characters. Caret and highlight are taken off the screen by drawing them a
 * second time, which works only while text, selection and caretShown_ still match what was drawn.
 */
#include "framework/controls/edit_text_engine.h"

#include <algorithm>
#include <cstdlib>

#include "base/platform_text.h"
#include "base/re_scanner.h"
#include "base/ticks.h"
#include "framework/char_byte_kind.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/mouse_track.h"
#include "framework/draw/fonts.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace {

// Word-break classes of the bytes 0-255 (bytes above 127 in Mac Roman).
constexpr std::uint8_t kClasses[256] = {
    10, 0,  0,  0,  0,  0,  0,  0,  0,  10, 0,  0,  0,  11, 0,  0,   // 0
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 16
    10, 0,  0,  0,  6,  7,  0,  5,  0,  0,  0,  0,  8,  4,  9,  0,   // 32
    3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  0,  0,  0,  0,  0,  0,   // 48
    0,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,   // 64
    2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  0,  0,  0,  0,  0,   // 80
    0,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,   // 96
    2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  0,  0,  0,  0,  0,   // 112
    2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,   // 128
    2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,   // 144
    0,  0,  7,  6,  0,  0,  0,  2,  0,  0,  0,  0,  0,  0,  2,  2,   // 160
    0,  0,  0,  0,  6,  0,  0,  0,  0,  0,  0,  0,  0,  0,  2,  2,   // 176
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  2,  2,  2,  2,  2,   // 192
    0,  0,  0,  0,  0,  5,  0,  0,  2,  2,  8,  6,  0,  0,  2,  2,   // 208
    0,  0,  0,  0,  7,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,   // 224
    0,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,   // 240
};

// Unicode characters of Mac Roman's bytes 128-255.
constexpr char16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Next state and break mark; 127 stops.
struct Step {
  std::uint8_t state;
  bool mark;
};
#define M(s) Step{s, true}
#define N(s) Step{s, false}
// Rows are states, columns the classes of kClasses; FindWord starts in state 0 and walks towards
// the front. In "hello world" from offset 8, the letters at 8, 7 and 6 each mark, then the space
// at 5 (class 10) stops without a mark, so the word starts at 6.
constexpr Step kBackward[10][12] = {
    {M(5), M(8), M(1), M(2), M(3), M(4), M(5), M(6), M(6), M(4), M(7), M(7)},
    {N(127), M(9), M(1), M(2), N(3), N(3), N(127), N(127), N(127), N(3), N(127), N(127)},
    {N(127), M(9), M(1), M(2), N(127), N(6), M(5), N(127), N(6), M(6), N(127), N(127)},
    {N(127), M(9), M(1), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127)},
    {N(127), M(9), M(1), M(2), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127)},
    {N(127), M(9), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127)},
    {N(127), M(9), N(127), M(2), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127)},
    {N(127), N(7), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127), M(7), M(127)},
    {M(5), M(8), M(1), M(2), M(3), M(4), M(5), M(6), M(6), M(4), M(7), N(127)},
    {M(5), M(9), M(1), M(2), M(3), M(4), M(5), M(6), M(6), M(4), N(127), N(127)},
};
// Read like kBackward but walking towards the end, where the last mark is the exclusive end of the
// word. In "don't" the apostrophe at 3 marks and enters state 6, and the t at 4 continues the
// word. Were a space there, N(127) would stop with the mark still at 3, leaving the apostrophe
// out.
constexpr Step kForward[11][12] = {
    {M(3), M(0), M(1), M(2), M(3), M(3), M(4), M(3), M(3), M(4), M(5), M(9)},
    {M(127), M(7), M(1), M(2), M(6), M(6), M(127), M(127), M(127), M(6), M(127), M(127)},
    {M(127), M(7), M(1), M(2), M(127), M(8), M(127), M(3), M(8), M(8), M(127), M(127)},
    {M(127), M(7), M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(127)},
    {M(127), M(7), M(127), M(2), M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(127)},
    {M(127), M(10), M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(5), M(9)},
    {N(127), N(127), M(1), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127)},
    {M(3), M(7), M(1), M(2), M(3), M(3), M(4), M(3), M(3), M(4), M(127), M(127)},
    {N(127), N(127), N(127), M(2), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127)},
    {M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(127), M(127)},
    {N(127), N(10), N(127), N(127), N(127), N(127), N(127), N(127), N(127), N(127), M(5), M(9)},
};
#undef M
#undef N

std::uint32_t TicksOfMs(std::uint32_t ms) { return ms * 60 / 1000; }

std::uint32_t DoubleClickTicks() {
  return FWHasWindowSystem() ? TicksOfMs(FWGetWindowSystem().DoubleClickMs()) : 30;
}

std::uint32_t BlinkTicks() { return FWHasWindowSystem() ? TicksOfMs(FWGetWindowSystem().CaretBlinkMs()) : 32; }

// Key characters (Macintosh codes).
constexpr std::uint8_t kHome = 1, kEnd = 4, kBackspace = 8, kTab = 9, kLineFeed = 10, kPageUp = 11, kPageDown = 12,
                       kReturn = 13, kEnter = 3, kLeft = 28, kRight = 29, kUp = 30, kDown = 31, kDelete = 127;

}  // namespace

int FWWordBreakClass(std::uint8_t byte) { return kClasses[byte]; }

int FWWordBreakClassAt(const std::string& text, std::int32_t p) {
  if (p >= std::int32_t(text.size())) return 10;
  const auto b = std::uint8_t(text[std::size_t(p)]);
  const std::uint32_t n = FWCharLength(text.data() + p, std::uint32_t(text.size() - std::size_t(p)));
  // A lone byte above 127 is damaged UTF-8 and counts as class 2, so it joins the letters around
  // it.
  if (n <= 1) return b < 0x80 ? kClasses[b] : 2;
  const auto* q = reinterpret_cast<const unsigned char*>(text.data() + p);
  // Puts the code point together from the payload bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9. The
  // bytes aren't checked here.
  const char32_t c = n == 2   ? ((q[0] & 0x1F) << 6) | (q[1] & 0x3F)
                     : n == 3 ? ((q[0] & 0x0F) << 12) | ((q[1] & 0x3F) << 6) | (q[2] & 0x3F)
                              : ((q[0] & 0x07) << 18) | ((q[1] & 0x3F) << 12) | ((q[2] & 0x3F) << 6) | (q[3] & 0x3F);
  // The table index plus 128 is the Mac Roman byte. The curly apostrophe U+2019 is entry 85, so it
  // takes kClasses[213], which is 5, the class of the straight apostrophe at 39.
  for (int i = 0; i < 128; ++i)
    if (kMacRoman[i] == c) return kClasses[128 + i];
  return 2;
}

EditTextEngine::EditTextEngine(FWView* owner, bool international) : owner_(owner) {
  font_ = international ? FWFontSpec{-1, 10, 0} : FWFontSpec{1, 9, 0};
  std::int32_t descent = 0, leading = 0;
  FWGetFontMetrics(font_, ascent_, descent, leading);
  lineHeight_ = ascent_ + descent;
}

// With 4..9 selected, a text of 6 bytes leaves 4..6 and one of 3 bytes collapses the selection to
// 3. Nothing is drawn and the undo text stays as it was.
void EditTextEngine::SetText(std::string text) {
  text_ = std::move(text);
  DropPendingInput();  // half a character typed into the old text is no part of the new one
  const std::int32_t n = Length();
  if (n < start_) start_ = end_ = anchor_ = n;
  else if (n < end_) end_ = n;
  anchor_ = std::min(anchor_, n);
}

void EditTextEngine::DropPendingInput() {
  pending_.clear();
  blink_ = true;
}

std::int32_t EditTextEngine::StepForward(std::int32_t p) const {
  if (p >= Length()) return Length();
  return p + std::int32_t(FWCharLength(text_.data() + p, std::uint32_t(Length() - p)));
}

// Tries the longest sequence first and takes it only when it ends exactly at p and opens with a
// lead byte. In the bytes 61 C3 A9, p = 3 tries 0 (ends at 1), then 1 (ends at 3) and returns 1.
// Without a match the last byte alone is one character.
std::int32_t EditTextEngine::StepBack(std::int32_t p) const {
  if (p <= 0) return 0;
  // The character that ends at p: a sequence of up to 4 bytes before it, else one byte.
  for (std::int32_t q = std::max(0, p - 4); q < p - 1; ++q)
    if (q + std::int32_t(FWCharLength(text_.data() + q, std::uint32_t(Length() - q))) == p &&
        FWCharByteKind(std::uint8_t(text_[std::size_t(q)])) == kFWLeadByte)
      return q;
  return p - 1;
}

std::int32_t EditTextEngine::PrefixWidth(std::int32_t position) const {
  position = std::clamp(position, 0, Length());
  return FWGetTextWidth(font_, text_.data(), position);
}

// Compares x with the text width at each character boundary and keeps the nearest. With widths 0,
// 6 and 12, x = 8 gives the second boundary; x = 9 is as far from 6 as from 12 and stays with the
// earlier one, because only a smaller distance replaces the best.
std::int32_t EditTextEngine::IndexAtOffset(std::int32_t x) const {
  std::int32_t best = 0, bestDistance = std::abs(x);
  for (std::int32_t p = StepForward(0); p <= Length();) {
    const std::int32_t width = PrefixWidth(p);
    const std::int32_t d = std::abs(x - width);
    if (d < bestDistance) best = p, bestDistance = d;
    // Widths only grow: past x nothing nearer follows, and measuring every
    // prefix of a long pasted text would take quadratic time.
    if (p == Length() || width >= x) break;
    p = StepForward(p);
  }
  return best;
}

FWRect EditTextEngine::SelectionRect(std::int32_t a, std::int32_t b) const {
  FWRect r = textRect_;
  // A range that reaches the end of the text is marked up to the right edge of the text rectangle,
  // not just to the last glyph.
  if (b != Length()) r.right = std::int16_t(textRect_.left + PrefixWidth(b));
  r.left = a == b ? r.right : std::int16_t(textRect_.left + PrefixWidth(a));
  r.bottom = std::int16_t(textRect_.top + lineHeight_);
  return r;
}

// Finds the word around s in two passes: kBackward gives a place to start, then kForward splits
// the text from there into pieces until one ends at or after s. In "a bcd" with s = 3 the pieces
// are 0..1, 1..2 and 2..5, and the last is returned.
void EditTextEngine::FindWord(std::int32_t s, std::int32_t& start, std::int32_t& end) const {
  s = std::clamp(s, 0, Length());
  if (s < Length()) s = std::int32_t(FWCharStart(text_.c_str(), std::uint32_t(s)));
  std::int32_t candidate = s;
  if (s <= 5) {
    candidate = 0;
  } else {
    int state = 0;
    for (std::int32_t i = s;;) {
      const Step e = kBackward[state][FWWordBreakClassAt(text_, i)];
      if (e.mark) candidate = i;
      state = e.state;
      if (state == 127 || i == 0) break;
      i = StepBack(i);
    }
  }
  std::int32_t wordStart = candidate, p = candidate;
  for (;;) {
    int state = 0;
    std::int32_t d = wordStart, stop = -1;
    // The end of the text is visited once as class 10, so a word that runs up to it is still
    // stopped there; Length() + 1 then ends the loop.
    for (std::int32_t q = p; q <= Length(); q = q == Length() ? Length() + 1 : StepForward(q)) {
      const Step e = kForward[state][FWWordBreakClassAt(text_, q)];
      if (e.mark) d = q;
      state = e.state;
      if (state == 127) {
        stop = q;
        break;
      }
    }
    // Happens for an empty text or for trailing spaces, where class 10 keeps state 5 going.
    if (stop < 0) {  // ran past the end
      start = wordStart;
      end = d >= s && d > wordStart ? d : Length();
      return;
    }
    if (d >= s) {
      start = wordStart;
      end = d;
      return;
    }
    // The piece ended before s, so the next one starts at its end. Moving p by at least one byte
    // makes sure that the loop ends.
    wordStart = d;
    p = std::max(stop, p + 1);
  }
}

bool EditTextEngine::CanDraw() const {
  FWWindow* w = owner_->GetWindow();
  return w && FWIsLiveWindow(w) && owner_->IsShown();
}

// Draws in XOR, so a second call at the same start_ removes the line. caretShown_ isn't touched;
// callers keep it in step, or a later call would leave a stray line.
void EditTextEngine::ToggleCaret() {
  if (!CanDraw()) return;
  FWDrawContext c(owner_);
  c.SetClipRect(&textRect_);
  c.SetFont(font_);
  c.SetForeColor(kFWBlack);
  c.SetPenMode(1);
  const int h = textRect_.left + PrefixWidth(start_);
  c.MoveTo(h, textRect_.top);
  c.LineTo(h, textRect_.top + lineHeight_ - 1);
  c.ResetPenMode();
}

void EditTextEngine::Highlight(std::int32_t a, std::int32_t b) {
  if (a == b || !CanDraw()) return;
  FWDrawContext c(owner_);
  c.SetClipRect(&textRect_);
  c.SwapColors(SelectionRect(a, b), FWGetWindowTextColor(), kFWWhite);
}

// Sets anchor_ to a for a caret or when nothing can be drawn, and leaves it untouched for a drawn
// range. Callers that need a particular fixed end for a shift selection or drag set anchor_
// themselves afterwards.
void EditTextEngine::SetSelection(std::int32_t a, std::int32_t b) {
  a = std::clamp(a, 0, Length());
  b = std::clamp(b, a, Length());
  if (a == start_ && b == end_) return;
  if (!focused_ || !CanDraw()) {
    start_ = a, end_ = b, anchor_ = a;
    return;
  }
  // Take the old marks away, then put the new ones.
  if (start_ == end_) {
    if (caretShown_) ToggleCaret();
  } else {
    Highlight(start_, end_);
  }
  start_ = a, end_ = b;
  if (a == b) {
    anchor_ = a;
    ToggleCaret();
    lastBlink_ = FWTickCount();
  } else {
    Highlight(a, b);
  }
  caretShown_ = true;
}

void EditTextEngine::BlinkCaret() {
  if (!focused_ || start_ != end_ || !blink_) return;
  const std::uint32_t now = FWTickCount();
  // Unsigned subtraction gives the right elapsed time even after the tick counter wraps.
  if (now - lastBlink_ < BlinkTicks()) return;
  ToggleCaret();
  caretShown_ = !caretShown_;
  lastBlink_ = now;
}

void EditTextEngine::Draw(FWDrawContext* c) {
  const FWRect clip = c->SetClipRect(&textRect_);
  const FWFontSpec font = c->GetFont();
  const bool xorMode = c->IsXorMode();
  c->SetPenMode(0);
  c->EraseRectWithColor(&textRect_, kFWWhite);
  c->SetFont(font_);
  c->MoveTo(textRect_.left + 1, textRect_.top + ascent_);
  c->DrawString(text_);
  if (focused_ && start_ != end_) c->SwapColors(SelectionRect(start_, end_), FWGetWindowTextColor(), kFWWhite);
  // Erasing the rectangle took the caret with it; Redraw or a later blink puts it back.
  if (start_ == end_) caretShown_ = false;
  c->SetFont(font);
  c->SetPenMode(xorMode ? 1 : 0);
  c->SetClipRect(&clip);
}

void EditTextEngine::Redraw() {
  if (!CanDraw()) return;
  auto* edit = dynamic_cast<EditText*>(owner_);
  FWDrawContext c(owner_);
  if (edit) edit->DrawText(&c);
  else Draw(&c);
  if (focused_ && start_ == end_) {
    ToggleCaret();
    caretShown_ = true;
    lastBlink_ = FWTickCount();
  }
}

std::int32_t EditTextEngine::PositionAt(FWPoint p) const {
  if (p.v < textRect_.top) return 0;
  if (p.v >= textRect_.bottom) return Length();
  return IndexAtOffset(p.h - textRect_.left);
}

namespace {
class EditTrack : public MouseTrack {
 public:
  explicit EditTrack(std::function<void(FWPoint)> moved) : moved_(std::move(moved)) {}
  void OnMove() override { moved_(GetCurrentPoint()); }

 private:
  std::function<void(FWPoint)> moved_;
};
}  // namespace

// Moves one end of the selection with the pointer. By characters, anchor_ is the fixed end. By
// words, firstStart..firstEnd stays selected and the far side snaps to a word: with 6..11 held in
// "hello world again", offset 13 gives 6..17 and offset 2 gives 0..11.
void EditTextEngine::TrackMouse(FWPoint press, bool words, std::int32_t firstStart, std::int32_t firstEnd) {
  std::int32_t last = -1;
  EditTrack track([&](FWPoint windowPoint) {
    const std::int32_t v = PositionAt(owner_->WindowToLocal(windowPoint));
    if (v == last) return;
    last = v;
    if (!words) {
      SetSelection(std::min(v, anchor_), std::max(v, anchor_));
      return;
    }
    std::int32_t ws = 0, we = 0;
    FindWord(v, ws, we);
    const std::int32_t keep = anchor_;
    if (ws >= firstEnd) SetSelection(firstStart, we);
    else SetSelection(ws, firstEnd);
    anchor_ = keep;
  });
  track.Start(owner_->GetWindow(), press);
  track.Track();
}

void EditTextEngine::Click(FWPoint windowPoint, bool extend) {
  if (!focused_) return;
  const FWPoint point = owner_->WindowToLocal(windowPoint);
  const std::uint32_t now = FWTickCount();
  const std::int32_t p = PositionAt(point);
  std::int32_t ws = 0, we = 0;
  FindWord(p, ws, we);
  if (lastClick_ != 0 && now < lastClick_ + DoubleClickTicks() && ws == lastWordStart_ && we == lastWordEnd_) {
    SetSelection(ws, we);
    lastClick_ = 0;
    anchor_ = p;
    TrackMouse(windowPoint, true, ws, we);
    return;
  }
  // Zero stands for no earlier click, as set after a double click, so a click at tick 0 is stored
  // as 1.
  lastClick_ = now == 0 ? 1 : now;
  lastWordStart_ = ws, lastWordEnd_ = we;
  if (!extend) {
    SetSelection(p, p);
    anchor_ = p;
  } else {
    const std::int32_t s = start_, e = end_;
    // The nearer end moves and the other becomes the anchor. With 2..10 selected, p = 4 gives
    // 4..10 anchored at 10 and p = 8 gives 2..8 anchored at 2; a tie moves the start.
    if (p < s || (p <= e && p - s <= e - p)) {
      SetSelection(p, e);
      anchor_ = e;
    } else {
      SetSelection(s, p);
      anchor_ = s;
    }
  }
  TrackMouse(windowPoint, false, 0, 0);
}

// The grammar outranks the filter, which isn't asked when a grammar is given. With neither, the
// text passes.
bool EditTextEngine::Accepts(const std::string& text, const REScanner* grammar, bool testMode,
                             EditTextFilter* filter) {
  if (grammar) return testMode ? grammar->MatchesOnly(text.c_str()) : grammar->Matches(text.c_str());
  if (filter) return filter->Accept(FWDynamicString(std::uint32_t(text.size()), text.data()));
  return true;
}

void EditTextEngine::SwapUndo() { std::swap(text_, undo_); }

void EditTextEngine::ReplaceSelection(const std::string& with, bool keepUndo) {
  if (keepUndo) undo_ = text_;
  deleting_ = typing_ = false;
  const bool shown = focused_ && CanDraw();
  if (shown && start_ != end_) Highlight(start_, end_);
  else if (shown && caretShown_) ToggleCaret();
  text_.replace(std::size_t(start_), std::size_t(end_ - start_), with);
  start_ = end_ = anchor_ = start_ + std::int32_t(with.size());
  caretShown_ = false;
  Redraw();
}

// Movement keys act at once through SetSelection; editing keys change candidate and the new caret
// a, and the shared tail stores both.
bool EditTextEngine::Key(const FWEvent& event, const REScanner* grammar, bool testMode, EditTextFilter* filter) {
  const std::uint8_t key = event.GetKeyChar();
  const bool shift = event.IsShiftDown();
  // A key that types no byte ends a character left unfinished: its bytes
  // would otherwise join the next typed character wherever the caret is then.
  if (!pending_.empty() && (key < 32 || key == kDelete || event.IsControlDown())) DropPendingInput();
  std::string candidate = text_;
  std::int32_t a = start_, b = end_;
  bool changed = false;
  switch (key) {
    case kHome: case kPageUp: case kUp:
      SetSelection(0, 0);
      return true;
    case kEnd: case kPageDown: case kDown:
      SetSelection(Length(), Length());
      return true;
    // Without Shift a range collapses to its left edge. With Shift the end opposite anchor_ moves:
    // anchored at 1, 1..3 becomes 1..2 and then 1..1, and one more press gives 0..1, still
    // anchored at 1.
    case kLeft:
      if (start_ == end_) {
        if (start_ == 0) return true;
        const std::int32_t back = StepBack(start_);
        if (shift) {
          const std::int32_t keep = start_;
          SetSelection(back, start_);
          anchor_ = keep;
        } else {
          SetSelection(back, back);
        }
      } else if (!shift) {
        SetSelection(start_, start_);
      } else if (start_ == anchor_) {
        const std::int32_t keep = anchor_;
        SetSelection(start_, StepBack(end_));
        anchor_ = keep;
      } else if (start_ > 0) {
        const std::int32_t keep = anchor_;
        SetSelection(StepBack(start_), end_);
        anchor_ = keep;
      }
      return true;
    case kRight:
      if (start_ == end_) {
        if (end_ >= Length()) return true;
        const std::int32_t next = StepForward(end_);
        if (shift) {
          const std::int32_t keep = end_;
          SetSelection(end_, next);
          anchor_ = keep;
        } else {
          SetSelection(next, next);
        }
      } else if (!shift) {
        SetSelection(end_, end_);
      } else if (end_ == anchor_) {
        const std::int32_t keep = anchor_;
        SetSelection(StepForward(start_), end_);
        anchor_ = keep;
      } else if (end_ < Length()) {
        const std::int32_t keep = anchor_;
        SetSelection(start_, StepForward(end_));
        anchor_ = keep;
      }
      return true;
    case kTab: case kLineFeed: case kReturn: case kEnter:
      return true;
    case kBackspace: case kDelete: {
      if (a != b) {
        candidate.erase(std::size_t(a), std::size_t(b - a));
        b = a;
      } else if (key == kBackspace && a > 0) {
        a = StepBack(a);
        candidate.erase(std::size_t(a), std::size_t(b - a));
        b = a;
      } else if (key == kDelete && a < Length()) {
        candidate.erase(std::size_t(a), std::size_t(StepForward(a) - a));
      } else {
        return true;
      }
      if (!Accepts(candidate, grammar, testMode, filter)) return true;
      if (!deleting_) undo_ = text_;
      deleting_ = true, typing_ = false;
      changed = true;
      break;
    }
    default:
      // Undo is itself an edit: the current text becomes the undo text, so a second press brings
      // it back. The old text has to pass Accepts like typed input, and the caret goes to its end.
      if (event.IsControlDown() && (key == 'z' || key == 'Z' || key == 26)) {
        if (!Accepts(undo_, grammar, testMode, filter)) return true;
        std::swap(candidate, undo_);
        undo_ = text_;
        a = b = std::int32_t(candidate.size());
        deleting_ = typing_ = false;
        changed = true;
        break;
      }
      if (key < 32) return true;
      pending_ += char(key);
      {
        const auto lead = std::uint8_t(pending_[0]);
        // A key event carries one byte, so a longer character is gathered over several events. For
        // C3 A9 the first byte stops the blinking and returns; the second completes the pair, and
        // both go in together.
        const int want = FWSequenceLength(lead);
        bool complete = int(pending_.size()) >= want;
        // A byte that cannot go on the sequence ends it: what was gathered goes in as it is.
        if (!complete && pending_.size() > 1 && FWCharByteKind(std::uint8_t(pending_.back())) != kFWContinuationByte)
          complete = true;
        if (!complete) {
          blink_ = false;
          return true;
        }
      }
      candidate.replace(std::size_t(a), std::size_t(b - a), pending_);
      a = b = a + std::int32_t(pending_.size());
      pending_.clear();
      blink_ = true;
      if (!Accepts(candidate, grammar, testMode, filter)) return true;
      // Saved once for a run of typing. Moving the caret doesn't clear typing_, so letters typed
      // before and after an arrow key share one undo text.
      if (!typing_) undo_ = text_;
      typing_ = true, deleting_ = false;
      changed = true;
      break;
  }
  if (changed) {
    const bool shown = focused_ && CanDraw();
    if (shown && start_ != end_) Highlight(start_, end_);
    text_ = std::move(candidate);
    start_ = end_ = anchor_ = a;
    caretShown_ = false;
    Redraw();
  }
  return true;
}
