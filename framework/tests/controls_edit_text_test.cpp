// The edit text: keys, UTF-8, words, selection, geometry, focus, notices,
// the caret and the clipboard commands.
#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <functional>
#include <string>

#include "framework/clipboard.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_support.h"
#include "framework/controls/edit_text.h"
#include "framework/draw/fonts.h"
#include "framework/event.h"
#include "framework/system_clipboard.h"
#include "framework/tests/controls_test_support.h"

namespace {

// Sends key events, clicks and clipboard commands to edit texts and compares the bytes of the text
// and the selection afterwards. Key delivers one byte as a key-down event, and Text and Sel read
// back the outcome, with selections counted in bytes and not in characters. The clipboard is
// replaced by one in memory, so a test can publish data as another program would and look at what
// was offered. Tests of the caret and the clipboard commands give the edit text the focus first,
// and tests that depend on time move the clock by hand.
class EditTexts : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    auto memory = std::make_unique<FWMemorySystemClipboard>();
    // The raw pointer has to be taken before the move below, which empties the unique_ptr. The
    // framework owns the clipboard from then on, and system merely looks at it.
    system = memory.get();
    FWSetSystemClipboard(std::move(memory));
    FWGetClipboard()->Clear();
  }
  void TearDown() override {
    // Cleared while the fixture still stands, so nothing copied in one test is there for the next
    // one to paste.
    FWGetClipboard()->Clear();
    ControlsTest::TearDown();
  }
  // An id of 0 leaves the item id as it was. All edit texts made here share one frame and overlap,
  // which does no harm because keys and clicks are handed to a particular control and not found by
  // position.
  EditText* NewEdit(const char* text = "", std::int32_t id = 0) {
    auto* edit = Add(new EditText);
    edit->Create(control, FWRect(20, 20, 200, 40), nullptr);
    if (id) edit->SetItemId(id);
    edit->SetTextC(text);
    return edit;
  }
  static FWEvent KeyEvent(std::uint8_t c, std::uint16_t modifiers = 0) {
    FWEvent e(kKeyDownEvent, nullptr, modifiers);
    e.message = c;
    return e;
  }
  // One call carries one byte, so é takes two calls, 0xC3 and then 0xA9. The result tells whether
  // the control took the key.
  static bool Key(EditText* edit, std::uint8_t c, std::uint16_t modifiers = 0) {
    FWEvent e = KeyEvent(c, modifiers);
    e.window = edit->GetWindow();
    return edit->DoKeyDown(&e);
  }
  static std::string Text(EditText* e) { return e->TextBytes(); }
  // Offsets are in bytes: with the caret after "aé" this gives 3 and 3, as é takes two.
  static std::pair<int, int> Sel(EditText* e) { return {e->GetSelectionStart(), e->GetSelectionEnd()}; }
  FWMemorySystemClipboard* system = nullptr;
};

constexpr std::uint8_t kLeft = 28, kRight = 29, kBack = 8, kDel = 127;
constexpr std::uint16_t kShift = kShiftModifier, kCtrl = kControlModifier;

TEST_F(EditTexts, KeysEditTextAndSelection) {
  struct KeyPress {
    std::uint8_t c;
    std::uint16_t modifiers;
  };
  // A row gives the starting text and selection, the filter and undo settings, the keys, and the
  // text and selection that must result. In the row "Shift+Right then Shift+Left shrinks" the
  // anchor stays at 1 while the other end goes to 2, 3 and back to 2. In the undo rows two
  // Backspaces form one run, so a single Control+Z brings back "ab", and a second one empties the
  // text again.
  const struct {
    const char* name;
    const char* start;
    std::pair<int, int> selection;
    int kind;  // number grammar, -1 none
    bool undo;
    std::vector<KeyPress> keys;
    std::string text;
    std::pair<int, int> after;
  } cases[] = {
      {"kind 1 refuses a letter", "12", {1, 2}, 1, false, {{'x', 0}}, "12", {1, 2}},
      {"kind 1 takes a digit", "12", {1, 2}, 1, false, {{'7', 0}}, "17", {2, 2}},
      {"undo takes back the deletion run", "", {0, 0}, -1, true,
       {{'a', 0}, {'b', 0}, {kBack, 0}, {kBack, 0}, {'z', kCtrl}}, "ab", {2, 2}},
      {"a second undo redoes", "", {0, 0}, -1, true,
       {{'a', 0}, {'b', 0}, {kBack, 0}, {kBack, 0}, {'z', kCtrl}, {'z', kCtrl}}, "", {0, 0}},
      {"Control+Z without the undo flag is refused", "ab", {2, 2}, -1, false, {{kBack, 0}, {'z', kCtrl}}, "a", {1, 1}},
      {"Shift+Left at 0", "abc", {0, 0}, -1, false, {{kLeft, kShift}}, "abc", {0, 0}},
      {"Left collapses to the start", "abcd", {1, 3}, -1, false, {{kLeft, 0}}, "abcd", {1, 1}},
      {"Right collapses to the end", "abcd", {1, 3}, -1, false, {{kRight, 0}}, "abcd", {3, 3}},
      {"Shift+Left grows back", "abcd", {2, 2}, -1, false, {{kLeft, kShift}, {kLeft, kShift}}, "abcd", {0, 2}},
      {"Shift+Right then Shift+Left shrinks", "abcd", {1, 1}, -1, false,
       {{kRight, kShift}, {kRight, kShift}, {kLeft, kShift}}, "abcd", {1, 2}},
      {"Delete takes the next character", "abc", {1, 1}, -1, false, {{kDel, 0}}, "ac", {1, 1}},
      {"typing replaces the selection", "abcd", {1, 3}, -1, false, {{'X', 0}}, "aXd", {2, 2}},
      // UTF-8: é typed as composed bytes is one character.
      {"composed é", "ab", {1, 1}, -1, false, {{0xC3, 0}, {0xA9, 0}}, "a\xC3\xA9" "b", {3, 3}},
      {"Backspace takes é whole", "a\xC3\xA9", {3, 3}, -1, false, {{kBack, 0}}, "a", {1, 1}},
      {"Left steps over é", "a\xC3\xA9", {3, 3}, -1, false, {{kLeft, 0}}, "a\xC3\xA9", {1, 1}},
      {"Delete takes € whole", "\xE2\x82\xAC!", {0, 0}, -1, false, {{kDel, 0}}, "!", {0, 0}},
      {"a stray byte is one character", "a\xFF" "b", {3, 3}, -1, false, {{kLeft, 0}, {kLeft, 0}}, "a\xFF" "b", {1, 1}},
      {"Backspace takes a stray byte", "a\xFF", {2, 2}, -1, false, {{kBack, 0}}, "a", {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditText* edit = NewEdit(c.start);
    if (c.kind >= 0) edit->SetNumberFilter(true, c.kind, false);
    edit->SetUndo(c.undo);
    // The selection is set after the text and the filter, directly before the keys, so that no
    // setter can move it in between.
    edit->SetSelection(c.selection.first, c.selection.second);
    for (const KeyPress& k : c.keys) Key(edit, k.c, k.modifiers);
    EXPECT_EQ(Text(edit), c.text);
    EXPECT_EQ(Sel(edit), c.after);
  }
}

TEST_F(EditTexts, ComposedInputWaitsForTheWholeCharacter) {
  EditText* edit = NewEdit("");
  control->ViewMngr().SetFocusView(edit);
  Key(edit, 0xE2);
  Key(edit, 0x82);
  // The first two bytes of € are held back: the text stays empty and the caret stops blinking
  // until the third byte completes the character.
  EXPECT_EQ(Text(edit), "");
  EXPECT_FALSE(edit->Engine()->IsBlinking());
  Key(edit, 0xAC);
  EXPECT_EQ(Text(edit), "\xE2\x82\xAC");
  EXPECT_TRUE(edit->Engine()->IsBlinking());
  // A lead byte followed by plain text goes in as it came.
  Key(edit, 0xC3);
  // The letter cannot continue the character begun by 0xC3, so the waiting byte goes into the text
  // first and the letter after it.
  Key(edit, 'a');
  EXPECT_EQ(Text(edit), "\xE2\x82\xAC\xC3" "a");
}

// A lead byte left waiting must not join a character typed after the text was
// replaced or after a key that types nothing: the name field of a dialog
// would keep an invisible stray byte, and the caret would stop blinking.
TEST_F(EditTexts, AnUnfinishedCharacterEndsWithNewTextOrAKeyThatTypesNothing) {
  // In each row 0xC3 is waiting after "ab" when the action comes, and an x is typed afterwards.
  // Backspace removes b as well as the waiting byte, which leaves "ax". Delete has nothing to
  // remove at the end of the text, yet it must still drop the waiting byte, giving "abx".
  const struct {
    const char* name;
    std::function<void(EditText*)> between;
    std::string text;
  } cases[] = {
      {"text set", [](EditText* e) { e->SetTextC("abc"); e->SetSelection(3, 3); }, "abcx"},
      {"Backspace", [](EditText* e) { Key(e, kBack); }, "ax"},
      {"Left", [](EditText* e) { Key(e, kLeft); }, "axb"},
      {"End", [](EditText* e) { Key(e, 4); }, "abx"},
      {"Delete", [](EditText* e) { Key(e, kDel); }, "abx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditText* edit = NewEdit("ab");
    control->ViewMngr().SetFocusView(edit);
    edit->SetSelection(2, 2);
    Key(edit, 0xC3);
    // Makes sure that a byte really is waiting, since the checks after the action would pass
    // without one.
    ASSERT_FALSE(edit->Engine()->IsBlinking());
    c.between(edit);
    EXPECT_TRUE(edit->Engine()->PendingInput().empty());
    EXPECT_TRUE(edit->Engine()->IsBlinking());
    Key(edit, 'x');
    EXPECT_EQ(Text(edit), c.text);
  }
}

TEST_F(EditTexts, WordsFollowTheBreakTables) {
  // Positions are byte offsets. The curly apostrophe takes three bytes, so "don’t" ends at 7 where
  // the plain one ends at 5. A pound sign takes two and belongs to the number it leads, so "£12"
  // runs from 0 to 4, but after a number it is left out and "12" ends at 2.
  const struct {
    const char* text;
    int at;
    int start, end;
  } cases[] = {
      {"12.5 cm", 1, 0, 4},
      {"don't stop", 1, 0, 5},
      {"a-b", 1, 0, 3},
      {"don\xE2\x80\x99t stop", 1, 0, 7},   // ’ is Mac Roman 213, class 5
      {"hello world", 8, 6, 11},
      {"\xC2\xA3" "12 x", 1, 0, 4},          // a currency sign leads a number
      {"12\xC2\xA3" " x", 1, 0, 2},           // but does not follow one
  };
  for (const auto& c : cases) {
    EditText* edit = NewEdit(c.text);
    // Both start at -1, a position no word can have, so a call that set neither would fail the
    // comparison.
    std::int32_t s = -1, e = -1;
    edit->Engine()->FindWord(c.at, s, e);
    EXPECT_EQ(std::make_pair(int(s), int(e)), std::make_pair(c.start, c.end)) << c.text;
  }
}

TEST(WordBreaks, CharactersAbove127TakeTheirMacRomanClass) {
  // Characters that Mac Roman lacks and stray bytes fall into class 2, the same as é, so they join
  // the letters around them. Asking at the end of a text gives 10.
  const struct {
    const char* character;
    int wordClass;
  } cases[] = {
      {"\xC2\xA0", 1},  {"\xE2\x80\x99", 5}, {"\xC2\xA3", 6}, {"\xC2\xA5", 6}, {"\xE2\x82\xAC", 6},
      {"\xC2\xA2", 7},  {"\xE2\x80\xB0", 7}, {"\xC3\xA9", 2}, {"\xE2\x88\x9E", 0},
      {"\xD0\x96", 2},  // not in Mac Roman
      {"\xFF", 2},       // a stray byte
      {"-", 4},          {"", 10},
  };
  for (const auto& c : cases) EXPECT_EQ(FWWordBreakClassAt(c.character, 0), c.wordClass) << c.character;
}

TEST_F(EditTexts, DoubleClickSelectsTheWord) {
  EditText* edit = NewEdit("12.5 cm");
  control->ViewMngr().SetFocusView(edit);
  const FWRect t = edit->GetTextRect();
  // One pixel past the end of the first character, which puts the caret at offset 1, inside
  // "12.5".
  const int h = t.left + edit->Engine()->PrefixWidth(1) + 1, v = t.top + 3;
  Click(edit, h, v, {At(h, v, false)});
  EXPECT_EQ(Sel(edit), std::make_pair(1, 1));
  // The second click comes 100 ms later at the same point and selects the word. The pair further
  // down is 600 ms apart and counts as two single clicks. The wait of 2000 ms before it keeps that
  // pair from joining this double click.
  ws->AdvanceMs(100);
  Click(edit, h, v, {At(h, v, false)});
  EXPECT_EQ(Sel(edit), std::make_pair(0, 4));
  // Too late for a double click: the caret goes to the point.
  ws->AdvanceMs(2000);
  Click(edit, h, v, {At(h, v, false)});
  ws->AdvanceMs(600);
  Click(edit, h, v, {At(h, v, false)});
  EXPECT_EQ(Sel(edit), std::make_pair(1, 1));
}

TEST_F(EditTexts, SettersKeepTheSelectionInside) {
  EditText* edit = NewEdit("abcdefghij");
  edit->SetSelection(5, 8);
  edit->SetTextC("abc");
  // Both ends lay beyond the new length of 3, so both are pulled back to it. In the next case just
  // the end is too far, and 2 to 8 becomes 2 to 5.
  EXPECT_EQ(Sel(edit), std::make_pair(3, 3));
  edit->SetTextC("abcdefghij");
  edit->SetSelection(2, 8);
  edit->SetTextC("abcde");
  EXPECT_EQ(Sel(edit), std::make_pair(2, 5));
  edit->SetSelection(0, 1);
  edit->DoSelectNone();
  // Selecting nothing puts the caret at the end of the text, at 5, and not at either end of the
  // old selection from 0 to 1.
  EXPECT_EQ(Sel(edit), std::make_pair(5, 5));
}

TEST_F(EditTexts, GeometryFollowsTheFont) {
  std::int32_t ascent = 0, descent = 0, leading = 0;
  FWGetFontMetrics(FWControlFont(), ascent, descent, leading);
  auto* narrow = Add(new EditText);
  narrow->Create(control, FWRect(10, 10, 15, 15), nullptr);
  // A frame of 5 by 5 is too small and grows to 13 wide and one line plus 6 high. The text lies 3
  // inside on each side. With an ascent of 9 and a descent of 2 the frame goes from 10 to 27 down,
  // and the text from 13 to 24.
  EXPECT_EQ(narrow->GetFrame(), FWRect(10, 10, 23, 10 + ascent + descent + 6));
  EXPECT_EQ(narrow->GetTextRect(), FWRect(13, 13, 20, 7 + ascent + descent + 6));
  const FWStr<31> label("Name");
  auto* labelled = Add(new EditText);
  labelled->Create(control, FWRect(10, 50, 200, 60), &label);
  EXPECT_EQ(labelled->GetBoxRect().left, 10 + FWControlTextWidth(label) + 2);
  // The label's origin is on the baseline of the text: the top of the frame, 3 for the inset, then
  // the ascent.
  EXPECT_EQ(labelled->GetLabelOrigin(), FWPoint(std::int16_t(50 + ascent + 3), 10));
  // Laying out around a box puts the label to its left.
  labelled->Layout(FWRect(100, 100, 150, 110));
  // Layout takes the rectangle of the box and not of the whole control. A label 30 wide moves the
  // left edge of the frame from 100 to 68, with a gap of 2 before the box.
  EXPECT_EQ(labelled->GetFrame().left, 100 - FWControlTextWidth(label) - 2);
  EXPECT_EQ(labelled->GetBoxRect(), FWRect(100, 100, 150, 100 + ascent + descent + 6));
}

TEST_F(EditTexts, GetAndSetByItemId) {
  EditText* edit = NewEdit("", 7);
  auto* box = Add(new CheckBox);
  box->Create(control, FWPoint(100, 10), nullptr);
  box->SetItemId(8);
  // The number texts carry no padding and no exponent: 0.5 with two digits stays "0.5", and 1e11
  // is written out in full.
  const struct {
    std::function<bool()> set;
    const char* text;
  } cases[] = {
      {[&] { return FWSetEditTextFloat(control, 7, 0.5f, nullptr); }, "0.5"},
      {[&] { return FWSetEditTextFloatDigits(control, 7, 0.5, 2, nullptr); }, "0.5"},
      {[&] { return FWSetEditTextFloatDigits(control, 7, 1.0 / 3, 8, nullptr); }, "0.33333333"},
      {[&] { return FWSetEditTextFloat(control, 7, 2.0f, nullptr); }, "2"},
      // A stored double shows as it is, not rounded through a float.
      {[&] { return FWSetEditTextFloat(control, 7, 100000.01, nullptr); }, "100000.01"},
      {[&] { return FWSetEditTextFloat(control, 7, 1e11, nullptr); }, "100000000000"},
      {[&] { return FWSetEditTextLong(control, 7, -42, nullptr); }, "-42"},
  };
  for (const auto& c : cases) {
    c.set();
    EXPECT_EQ(Text(edit), c.text);
  }
  // The last row of the table left -42 in the field, so it has to remain last. Item 8 is a check
  // box, which is why asking it for a number gives 0 and setting one is refused.
  EXPECT_EQ(FWGetEditTextLong(control, 7), -42);
  EXPECT_EQ(FWGetEditTextLong(control, 8), 0);
  EXPECT_FALSE(FWSetEditTextLong(control, 8, 3, nullptr));
  FWSetEditTextString(control, 7, FWDynamicString("2.25"), nullptr);
  EXPECT_DOUBLE_EQ(FWGetEditTextFloat(control, 7), 2.25);
  EXPECT_EQ(FWGetEditTextFloat(control, 8), 0);
}

TEST_F(EditTexts, FocusAndNotices) {
  EditText* edit = NewEdit("hello", 3);
  EditText* other = NewEdit("", 4);
  control->ViewMngr().SetFocusView(edit);
  EXPECT_TRUE(edit->IsFocused());
  // Taking the focus selects the whole text, so the first key typed would replace it. Other tests
  // rely on this when they copy or paste right after setting the focus.
  EXPECT_EQ(Sel(edit), std::make_pair(0, 5));
  EXPECT_TRUE(edit->IsRegistered());

  edit->SetNotifyOnLeave(true);
  control->notices.clear();
  control->ViewMngr().SetFocusView(other);
  EXPECT_EQ(control->notices, std::vector<std::int32_t>({3}));
  EXPECT_FALSE(edit->IsFocused());
  EXPECT_FALSE(edit->IsRegistered());

  // A typed key notifies and posts one notice; an arrow key posts none.
  control->notices.clear();
  // The notice list and the pending control are separate records, so both are emptied before a key
  // whose effect is to be seen on its own.
  control->FlushPendingControl();
  Key(other, 'a');
  EXPECT_EQ(control->GetPendingControl(), other);
  control->FlushPendingControl();
  control->notices.clear();
  Key(other, kLeft);
  // Moving the caret changes no text: the window is notified directly, but no control is left
  // pending.
  EXPECT_EQ(control->GetPendingControl(), nullptr);
  EXPECT_EQ(control->notices, std::vector<std::int32_t>({4}));

  // Only Return notifies with the Return-only flag.
  other->SetNotifyReturnOnly(true);
  control->notices.clear();
  Key(other, 'b');
  EXPECT_TRUE(control->notices.empty());
  Key(other, 13);
  EXPECT_EQ(control->notices, std::vector<std::int32_t>({4}));
  // The keypad's Enter (3) confirms as Return does and types nothing.
  control->notices.clear();
  const std::string before = other->TextBytes();
  Key(other, 3);
  EXPECT_EQ(control->notices, std::vector<std::int32_t>({4}));
  EXPECT_EQ(other->TextBytes(), before);
  // A disabled edit text gives the focus away.
  other->SetDisabled(true);
  EXPECT_EQ(control->ViewMngr().GetFocusView(), nullptr);
}

TEST_F(EditTexts, CaretBlinksInXor) {
  EditText* edit = NewEdit("ab");
  FWDrawContext context(control);
  edit->Draw(&context);
  control->ViewMngr().SetFocusView(edit);
  edit->SetSelection(1, 1);
  const FWRect t = edit->GetTextRect();
  // A point on the caret itself, after the first letter and two pixels below the top of the text.
  const int x = t.left + edit->Engine()->PrefixWidth(1), y = t.top + 2;
  ASSERT_TRUE(edit->Engine()->IsCaretShown());
  const std::uint32_t withCaret = Pixel(x, y);
  edit->DoIdle();  // too early
  EXPECT_EQ(Pixel(x, y), withCaret);
  ws->AdvanceMs(600);
  edit->DoIdle();
  EXPECT_FALSE(edit->Engine()->IsCaretShown());
  const std::uint32_t without = Pixel(x, y);
  EXPECT_NE(without, withCaret);
  ws->AdvanceMs(600);
  edit->DoIdle();
  // The caret is drawn by inverting pixels, so drawing it a second time must give back exactly the
  // earlier values. Any difference after a full cycle would mean that blinking leaves marks in the
  // text.
  EXPECT_EQ(Pixel(x, y), withCaret);
  ws->AdvanceMs(600);
  edit->DoIdle();
  EXPECT_EQ(Pixel(x, y), without);
}

TEST_F(EditTexts, InternationalModeKeepsTextAndSelection) {
  EditText* edit = NewEdit("Gr\xC3\xBC\xC3\x9F" "e");
  // Offsets 2 to 4 are the two bytes of ü, so the selection would visibly shift if the switch
  // counted characters instead of bytes.
  edit->SetSelection(2, 4);
  EXPECT_TRUE(edit->SetInternational(true));
  EXPECT_EQ(Text(edit), "Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(Sel(edit), std::make_pair(2, 4));
  EXPECT_EQ(edit->Engine()->Font(), (FWFontSpec{-1, 10, 0}));
  EXPECT_EQ(edit->Engine()->TextRect(), edit->GetTextRect());
}

TEST_F(EditTexts, ClipboardCommands) {
  EditText* edit = NewEdit("Gr\xC3\xBC\xC3\x9F" "e");
  control->ViewMngr().SetFocusView(edit);
  EXPECT_TRUE(FWFocusedEditTextCopy(control));
  ASSERT_FALSE(system->Offers().empty());
  // Copy takes all seven bytes, because setting the focus selected the whole text.
  EXPECT_EQ(system->Offers()[0].bytes, std::vector<std::uint8_t>({'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 'e'}));

  // Pasting into number fields passes the grammar or changes nothing.
  const struct {
    int kind;
    const char* pasted;
    const char* text;
  } cases[] = {{3, "12.5", "12.5"}, {1, "abc", "7"}, {-1, "abc", "abc"}};
  for (const auto& c : cases) {
    EditText* field = NewEdit("7");
    if (c.kind >= 0) field->SetNumberFilter(true, c.kind, false);
    control->ViewMngr().SetFocusView(field);
    system->Publish({{"UTF8_STRING", std::vector<std::uint8_t>(c.pasted, c.pasted + std::strlen(c.pasted))}});
    EXPECT_EQ(FWFocusedEditTextCanPaste(control), std::string(c.text) != "7");
    // The command counts as carried out even when the grammar refuses the text, so its result is
    // true in all three rows. Whether the text would be accepted is the question for CanPaste
    // above.
    EXPECT_TRUE(FWFocusedEditTextPaste(control));
    EXPECT_EQ(Text(field), c.text);
  }
  // Cut takes the selection out; with the focus elsewhere the commands do nothing.
  EditText* cut = NewEdit("abcdef");
  control->ViewMngr().SetFocusView(cut);
  cut->SetSelection(1, 3);
  EXPECT_TRUE(FWFocusedEditTextCut(control));
  EXPECT_EQ(Text(cut), "adef");
  EXPECT_EQ(Sel(cut), std::make_pair(1, 1));
  EXPECT_EQ(system->Offers()[0].bytes, std::vector<std::uint8_t>({'b', 'c'}));
  control->ViewMngr().SetFocusView(nullptr);
  EXPECT_FALSE(FWFocusedEditTextPaste(control));
  EXPECT_FALSE(FWFocusedEditTextCanCopy(control));
}

// Another program's text need not be UTF-8: a sequence cut at the end, a
// stray lead byte and lone continuation bytes paste, and the caret steps over
// them and deletes them within the text.
TEST_F(EditTexts, DamagedTextFromAnotherProgramPastesAndEditsWithinItsBytes) {
  const std::string damaged = "a\xE2\x82" "b\xFF\x80\x80" "c\xF0\x9F";
  EditText* edit = NewEdit("");
  control->ViewMngr().SetFocusView(edit);
  system->Publish({{"UTF8_STRING", std::vector<std::uint8_t>(damaged.begin(), damaged.end())}});
  ASSERT_TRUE(FWFocusedEditTextPaste(control));
  // The length is measured after the paste and not taken from the source, as pasting is not
  // required here to keep the damaged bytes unchanged.
  const int size = int(Text(edit).size());
  EXPECT_EQ(Text(edit).substr(0, 1), "a");
  edit->SetSelection(0, 0);
  // A step covers at least one byte, so as many steps as there are bytes must reach the end. The
  // two extra ones check that the caret stops there.
  for (int i = 0; i < size + 2; ++i) {
    Key(edit, kRight);
    EXPECT_LE(Sel(edit).second, size);
  }
  EXPECT_EQ(Sel(edit), std::make_pair(size, size));
  for (int i = 0; i < size + 2; ++i) {
    // Going back with Shift held selects from the end to the start, so the single Delete that
    // follows has to empty the text.
    Key(edit, kLeft, kShift);
    EXPECT_GE(Sel(edit).first, 0);
  }
  Key(edit, kDel);
  EXPECT_EQ(Text(edit), "");
  system->Publish({{"UTF8_STRING", std::vector<std::uint8_t>(damaged.begin(), damaged.end())}});
  ASSERT_TRUE(FWFocusedEditTextPaste(control));
  // The same text is now removed step by step. The extra presses fall on an empty text and must do
  // nothing.
  for (int i = 0; i < size + 2; ++i) Key(edit, kBack);
  EXPECT_EQ(Text(edit), "");
}

}  // namespace
