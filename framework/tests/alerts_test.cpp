// The standard alerts on the headless backend, their layouts compiled from
// source into a resource file that the test opens.
#include "framework/alerts.h"

#include <gtest/gtest.h>

#include <map>

#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/tests/resource_test_files.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/edit_text_engine.h"
#include "framework/controls/static_text.h"
#include "framework/controls/status_bar.h"
#include "framework/shell_hooks.h"
#include "framework/text_dialogs.h"
#include "framework/tests/headless_fixture.h"
#include "framework/tests/layout_test_support.h"

namespace {

// An alert layout: picture and message items, the default button (id 2),
// the cancel button (id 1) and the further items given.
std::vector<std::uint8_t> AlertLayout(int pictureItem, int messageItem, const std::string& more) {
  return CompileLayout(
      "ids 1030 view ParentWindow { frame 0 0 300 120"
      " view FWView { frame 10 10 42 42 id " + std::to_string(pictureItem) + " }"
      " view FWView { frame 50 10 290 60 id " + std::to_string(messageItem) + " }"
      " view FWView { frame 200 80 280 100 id 2 default }"
      " view FWView { frame 110 80 190 100 id 1 cancel } " + more + " }");
}

// The body of a 'STR#' resource: a big-endian 16-bit count, then each string behind one length
// byte. The single 34-character entry used below begins 00 01 22 in hex. An entry must stay within
// 255 bytes, since its length byte keeps just the low eight bits.
std::vector<std::uint8_t> StringList(const std::vector<std::string>& entries) {
  std::vector<std::uint8_t> bytes = {std::uint8_t(entries.size() >> 8), std::uint8_t(entries.size())};
  for (const std::string& e : entries) {
    bytes.push_back(std::uint8_t(e.size()));
    bytes.insert(bytes.end(), e.begin(), e.end());
  }
  return bytes;
}

// The alerts' resources in a file that is open while this lives.
class AlertResources {
 public:
  AlertResources() {
    const Atlas::FourCC wint = Atlas::MakeFourCC("WINT");
    // 3006 is the range alert's layout: its item 10 is a real EditText, which the tests look up by
    // that type, and items 6 to 8 are the buttons that fill it.
    std::vector<Atlas::ResourceBlock> blocks = {
        {wint, 3007, 0, AlertLayout(7, 8, "view FWView { frame 10 80 90 100 id 10 }")},
        {wint, 3012, 0, AlertLayout(3, 4, "view FWView { frame 10 80 50 100 id 11 } view FWView { frame 60 80 100 100 id 8 }")},
        {wint, 3006, 0, AlertLayout(4, 5, "view EditText { frame 10 64 290 78 id 10 box 10 64 290 78 focusable tab 1 }"
                             " view FWView { frame 10 100 40 110 id 6 } view FWView { frame 50 100 80 110 id 7 }"
                             " view FWView { frame 90 100 120 110 id 8 }")},
        {Atlas::MakeFourCC("STR#"), 14, 0, StringList({"The ^0 must lie between ^1 and ^2."})},
    };
    path_ = resource_test::WriteScratchFile("alerts.rsrc", Atlas::BuildResourceFile("alerts.rsrc", blocks));
    file_ = OpenResourceFileByName(path_.string());
    // ASSERT_NE cannot be used in a constructor, so a failed open is recorded here and the test
    // runs on without its layouts.
    EXPECT_NE(file_, 0);
  }
  // Tests declare this object before their alerts, so the alerts are destroyed while the file is
  // still open.
  ~AlertResources() {
    CloseResourceFile(file_);
    std::filesystem::remove(path_);
  }

 private:
  std::filesystem::path path_;
  int file_ = 0;
};

// The text of the range alert's field, item 10.
std::string FieldText(FWWindow* alert) {
  FWDynamicString text;
  FWGetEditTextString(alert, 10, text);
  return text.CString();
}

class Alerts : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ws->SetFocus(0);
  }
  // Replaces the focused field's text with what is typed.
  void TypeOver(const std::string& text) {
    // Clears both sides of the insertion point, wherever it stands, before the new text arrives.
    // This reaches 24 characters each way; a longer preset would leave a rest that mixes with what
    // is typed.
    for (int i = 0; i < 24; ++i) Type(FWKey::kBack);
    for (int i = 0; i < 24; ++i) Type(FWKey::kDelete);
    ws->InjectText(text);
  }
};

// A question that could not be shown answered "declined", so a close that
// asked it discarded the work; it answers "cancelled" now.
TEST_F(Alerts, CancelDecisionAnswersCancelledWhenItCannotBeShown) {
  // No AlertResources here, so the alert has no layout to open. 255 is the cancelled answer, and
  // the depth check shows that this early way out leaves no cursor pushed.
  EXPECT_EQ(FWAskCancelDecision(FWStr<63>("Save changes?")), 255);
  EXPECT_EQ(User_CursorDepth(), 0u);
}

TEST_F(Alerts, CancelDecisionAnswers) {
  AlertResources resources;
  // Keys are queued before the call, because the call returns only once its alert is answered.
  // Escape gives 255 and Return gives 1.
  Type(FWKey::kEscape);
  EXPECT_EQ(FWAskCancelDecision(FWStr<63>("Save changes?")), 255);
  Type(FWKey::kReturn);
  EXPECT_EQ(FWAskCancelDecision(FWStr<63>("Save changes?")), 1);
  EXPECT_EQ(User_CursorDepth(), 0u);

  // The third answer, declined, is reached without a modal loop: item 10 is handed to DoControl
  // directly, which must both record the answer and mark the alert done.
  FWModalCancelDecision alert(nullptr, FWStr<63>("Save changes?"));
  EXPECT_EQ(alert.GetMessage(), "Save changes?");
  EXPECT_TRUE(alert.DoControl(alert.ViewMngr().FindViewById(10)));
  EXPECT_TRUE(alert.IsDeclined());
  EXPECT_TRUE(alert.IsDone());
}

TEST_F(Alerts, WarningChoiceSetsTheGroupAndTheDefaultButton) {
  AlertResources resources;
  std::vector<std::string> calls;
  // The third hook notes its id and value as text, so the two alerts should leave "5=2" and "5=0":
  // item 5 is given the choice passed in.
  ShellHooks previous = User_SetShellHooks({nullptr, nullptr, [&](FWWindow*, std::int32_t id, std::int32_t v) {
                                              calls.push_back(std::to_string(id) + "=" + std::to_string(v));
                                            }});
  Type(FWKey::kReturn);
  EXPECT_EQ(FWAskWarningChoice(FWStr<63>("Replace?"), 2), 1);
  Type(FWKey::kEscape);
  EXPECT_EQ(FWAskWarningChoice(FWStr<63>("Replace?"), 0), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"5=2", "5=0"}));
  // The hook refers to the local `calls`, so the earlier hooks must be back in place before this
  // function returns.
  User_SetShellHooks(previous);
}

TEST_F(Alerts, RangeAlertShowsTheValueInANumberField) {
  AlertResources resources;
  const struct {
    std::int32_t kind, numberKind;
    const char *low, *high, *preset;
  } cases[] = {{5, 3, "0.5", "10", "2.25"}, {1, 1, "0", "10", "2"}, {2, 0, "0", "10", "2"}, {6, 2, "0.5", "10", "2.25"}};
  for (const auto& c : cases) {
    FWModalOutOfRange alert(nullptr, FWStr<63>("out"), 0, c.kind == 5 || c.kind == 6 ? 0.5 : 0.9, 10, 2.25, c.kind);
    auto* field = FWFindControl<EditText>(&alert, 10);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->IsNumberMode());
    EXPECT_EQ(field->GetNumberKind(), c.numberKind) << c.kind;
    // Lowest, highest and preset put their value in the field.
    const char* expected[] = {c.low, c.high, c.preset};
    for (int item = 6; item <= 8; ++item) {
      EXPECT_TRUE(alert.DoControl(alert.ViewMngr().FindViewById(item)));
      EXPECT_EQ(FieldText(&alert), expected[item - 6]) << c.kind << " item " << item;
    }
  }
}

TEST_F(Alerts, RangeAlertReadsWhatTheFieldHolds) {
  AlertResources resources;
  FWModalOutOfRange decimals(nullptr, FWStr<63>("out"), 11, 0, 10, 5, 5);
  // This lies 0.0000005 above the high limit of 10 and is still accepted, so decimal kinds allow a
  // small excess. The check below passes whether the value is kept as typed or brought back to 10.
  FWSetEditTextString(&decimals, 10, FWStr<63>("10.0000005"), nullptr);
  EXPECT_EQ(decimals.GetOKResult(nullptr), 1);
  EXPECT_NEAR(decimals.GetValue(), 10.0, 0.000001);

  FWModalOutOfRange integers(nullptr, FWStr<63>("out"), 12, 1, 10, 5, 1);
  const int beeps = ws->BeepCount();
  FWSetEditTextString(&integers, 10, FWStr<63>("11"), nullptr);
  EXPECT_EQ(integers.GetOKResult(nullptr), 0);  // outside: beeps, the alert stays
  EXPECT_EQ(ws->BeepCount(), beeps + 1);
  // A refused text leaves the value at the 12 the alert was made with; the accepted 4 below
  // replaces it.
  EXPECT_EQ(integers.GetValue(), 12);
  FWSetEditTextString(&integers, 10, FWStr<63>("4"), nullptr);
  EXPECT_EQ(integers.GetOKResult(nullptr), 1);
  EXPECT_EQ(integers.GetValue(), 4);
}

TEST_F(Alerts, RangeCheck) {
  AlertResources resources;
  double value = 10;
  // Both limits belong to the range. No key is queued for this call, as no alert should come up to
  // need one.
  EXPECT_TRUE(FWCheckRange(FWStr<63>("width"), 0, 10, 5, 7, 5, value));  // at high: no alert
  EXPECT_EQ(value, 10);

  // The field offers the proposed value; accepting it takes it.
  value = 11;
  Type(FWKey::kReturn);
  // The numbers are low 1, high 10, then 5, the proposed 7 and kind 5. Return on the untouched
  // field yields 7, so the field starts with the proposed value and not with the 5 before it.
  EXPECT_TRUE(FWCheckRange(FWStr<63>("width"), 1, 10, 5, 7, 5, value));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(User_CursorDepth(), 0u);

  // What is typed over it is read back.
  value = 11;
  TypeOver("10.0000005");
  Type(FWKey::kReturn);
  EXPECT_TRUE(FWCheckRange(FWStr<63>("width"), 0, 10, 5, 7, 5, value));
  EXPECT_NEAR(value, 10.0, 0.000001);

  // Integers: a typed value outside beeps and the alert stays until cancelled.
  value = 12;
  const int beeps = ws->BeepCount();
  TypeOver("11");
  Type(FWKey::kReturn);
  // Return is refused because 11 is above 10, and the alert then needs this Escape to end. The
  // call answers false and `value` keeps its 12.
  Type(FWKey::kEscape);
  EXPECT_FALSE(FWCheckRange(FWStr<63>("count"), 1, 10, 5, 9.7, 1, value));
  EXPECT_EQ(value, 12);
  EXPECT_EQ(ws->BeepCount(), beeps + 1);
  EXPECT_EQ(User_CursorDepth(), 0u);

  // An integer proposed far outside is offered at the nearest end of the
  // field's range, not wrapped around it.
  const struct {
    // The field's whole numbers are 32-bit: 3e9 is offered as 2147483647 and -3e9 as -2147483648.
    // -7.5 becomes -8, so negative fractions go down, not toward zero.
    double proposed, written;
  } far[] = {{3e9, 2147483647.0}, {-3e9, -2147483648.0}, {1e300, 2147483647.0}, {-7.5, -8.0}};
  for (const auto& c : far) {
    // Set anew each round, since accepting overwrites it. 1e301 is above the high limit of 1e300,
    // which makes the alert come up, while the limits are wide enough to accept every value
    // offered.
    value = 1e301;
    Type(FWKey::kReturn);
    EXPECT_TRUE(FWCheckRange(FWStr<63>("count"), -1e300, 1e300, 5, c.proposed, 1, value));
    EXPECT_EQ(value, c.written) << c.proposed;
  }
}

TEST_F(Alerts, DefaultCursorStackShowsTheTopOrTheArrow) {
  User_PushCursor(1);
  User_PushCursor(2);
  EXPECT_EQ(User_CursorDepth(), 2u);
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kArrow);  // no 'crsr' of these ids
  // Moves the shown cursor away from the arrow, so that the next check proves that popping sets
  // the cursor again and doesn't merely leave it alone.
  ws->SetCursor(FWSystemCursor::kWait);
  User_PopCursor();
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kArrow);
  User_PopCursor();
  User_PopCursor();  // an empty stack stays empty
  EXPECT_EQ(User_CursorDepth(), 0u);
}

// Accepts texts that start with a capital letter.
struct CapitalValidator : FWTextValidator {
  // Counts refused texts too, which lets the test see how often the dialog asked. The empty check
  // comes first so that text[0] is read only when there is a first character.
  bool IsValid(const FWString& text) override {
    ++calls;
    return !text.IsEmpty() && text[0] >= 'A' && text[0] <= 'Z';
  }
  int calls = 0;
};

TEST_F(Alerts, TextDialogKeepsARefusedTextSelectedAndTakesAnAcceptedOne) {
  CapitalValidator validator;
  FWStr<63> target("name");
  {
    FWGetTextDlog dialog("Name of the copy:", target, &validator);
    Type(FWKey::kReturn);  // "name" is refused: the dialog stays
    Type(FWKey::kEscape);
    EXPECT_EQ(dialog.RunModal(), 0);
    // One call for two keys: Return asked the validator, Escape closed the dialog without asking
    // it.
    EXPECT_EQ(validator.calls, 1);
    EXPECT_EQ(target, "name");
    // The field started with the target's text, selected again after the refusal.
    auto* field = dynamic_cast<EditText*>(dialog.GetEditText());
    ASSERT_NE(field, nullptr);
    FWDynamicString text;
    field->GetText(text);
    EXPECT_STREQ(text.CString(), "name");
    EXPECT_EQ(field->GetSelectionStart(), 0);
    EXPECT_EQ(field->GetSelectionEnd(), 4);
    ASSERT_NE(field->Engine(), nullptr);
    EXPECT_FALSE(field->GetTextRect().IsEmpty());
    EXPECT_EQ(field->Engine()->TextRect(), field->GetTextRect()) << "the text is drawn inside the field";
    const FWGetTextDlog::Layout l = dialog.ComputeLayout();
    EXPECT_EQ(l.ok.right, l.edit.right);  // right - 3, grown by 3
    // `ok` includes a margin of 3 on each side, hence the 6 in the widths below. With ok.left at
    // 200, cancel.right is 187.
    EXPECT_EQ(l.cancel.right, l.ok.left - 10 - 3);
    EXPECT_EQ(l.cancel.Width(), l.ok.Width() - 6);
  }
  // The cancelled dialog left "name" in the target, so this one starts from it as well. The null
  // prompt is what makes the prompt's rectangle empty at the end.
  FWGetTextDlog accepted(nullptr, target, &validator);
  ws->SetFocus(0);
  ws->InjectText("Name");  // over the selected text
  Type(FWKey::kReturn);
  EXPECT_EQ(accepted.RunModal(), 1);
  EXPECT_EQ(target, "Name");
  EXPECT_TRUE(accepted.ComputeLayout().prompt.IsEmpty());
}

TEST_F(Alerts, StatusDialogStacksItsEntries) {
  FWStatusDialog status(FWStr<63>("Rendering"), 7);
  Process a(&status, "Frames", 0, 10, "frames");
  Process b(&status, "Bytes", 0, 4096, "Bytes");
  status.AddProcess(&a);
  status.AddProcess(&b);
  status.AddProcess(&a);  // once
  EXPECT_EQ(status.Processes().Count(), 2);
  status.Layout(true);
  EXPECT_TRUE(status.IsVisible());
  EXPECT_EQ(status.GetLayer(), 1);
  // Entries are 44 high with a gap of 2: the first ends at 48, the second starts at 50 and ends at
  // 94. The client height below reckons 48 for each entry instead of this step of 46.
  EXPECT_EQ(a.GetArea(), FWRect(4, 4, 191, 48));
  EXPECT_EQ(b.GetArea(), FWRect(4, 50, 191, 94));
  EXPECT_EQ(status.UpdateClientRect().Height(), 2 * 48 + status.GetOriginV() + 5);
  EXPECT_EQ(status.UpdateClientRect().Width(), 195 + 2 * status.GetOriginH());
  status.RemoveProcess(&a);
  // ASSERT rather than EXPECT, because the next line follows Head(), which needs an entry to be
  // there.
  ASSERT_EQ(status.Processes().Count(), 1);
  EXPECT_EQ(status.Processes().Head()->item, &b);
}

// The layouts the framework's resource file holds.
TEST_F(Alerts, TheFrameworksOwnLayoutsAnswer) {
  const int file = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(file, 0);
  const FWStr<63> message("A question");
  // One key is queued for each alert that follows. An alert that took more or fewer than its own
  // key would shift the answers of those after it.
  Type(FWKey::kReturn);
  EXPECT_EQ(FWAskCancelDecision(message), 1);
  Type(FWKey::kEscape);
  EXPECT_EQ(FWAskCancelDecision(message), 255);
  Type(FWKey::kReturn);
  EXPECT_TRUE(FWAskDecision(message));
  Type(FWKey::kEscape);
  EXPECT_FALSE(FWAskDecision(message));
  Type(FWKey::kReturn);
  EXPECT_TRUE(FWShowError(message));
  Type(FWKey::kReturn);
  FWShowWarning(message);
  Type(FWKey::kReturn);
  EXPECT_EQ(FWAskWarningChoice(message, 1), 1);
  Type(FWKey::kEscape);
  EXPECT_EQ(FWAskWarningChoice(message, 0), 0);
  Type(FWKey::kReturn);
  EXPECT_EQ(FWAskOkCancelAll(message), 1);
  Type(FWKey::kEscape);
  EXPECT_EQ(FWAskOkCancelAll(message), 2);
  {
    // Return and Escape gave 1 and 2 above; the remaining answer, 3, is taken from item 3
    // directly, without a loop. Item 5 must hold the message.
    FWModalOkCancelAll all(nullptr, message);
    EXPECT_TRUE(all.DoControl(all.ViewMngr().FindViewById(3)));
    EXPECT_EQ(all.GetChoice(), 3);
    auto* text = dynamic_cast<StaticText*>(all.ViewMngr().FindViewById(5));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabelText(), "A question");
  }
  double value = 20;
  Type(FWKey::kReturn);
  EXPECT_TRUE(FWCheckRange(FWStr<63>("width"), 0, 10, 5, 7, 5, value));
  EXPECT_EQ(value, 7);  // the proposed value, read from the layout's field
  EXPECT_EQ(ws->StarvedWaits(), 0);
  CloseResourceFile(file);
}

}  // namespace
