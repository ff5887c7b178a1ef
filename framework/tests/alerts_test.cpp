// The standard alerts on the headless backend, their layouts compiled from
// source into a resource file that the test opens.
#include "framework/alerts.h"

#include <gtest/gtest.h>

#include <map>

#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/tests/resource_test_files.h"
#include "framework/controls/static_text.h"
#include "framework/controls/status_bar.h"
#include "framework/edit_text_access.h"
#include "framework/shell_hooks.h"
#include "framework/text_dialogs.h"
#include "framework/tests/edit_text_double.h"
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
    std::vector<Atlas::ResourceBlock> blocks = {
        {wint, 3007, 0, AlertLayout(7, 8, "view FWView { frame 10 80 90 100 id 10 }")},
        {wint, 3012, 0, AlertLayout(3, 4, "view FWView { frame 10 80 50 100 id 11 } view FWView { frame 60 80 100 100 id 8 }")},
        {wint, 3006, 0, AlertLayout(4, 5, "view FWView { frame 10 64 290 78 id 10 }")},
        {Atlas::MakeFourCC("STR#"), 14, 0, StringList({"The ^0 must lie between ^1 and ^2."})},
    };
    path_ = resource_test::WriteScratchFile("alerts.rsrc", Atlas::BuildResourceFile("alerts.rsrc", blocks));
    file_ = OpenResourceFileByName(path_.string());
    EXPECT_NE(file_, 0);
  }
  ~AlertResources() {
    CloseResourceFile(file_);
    std::filesystem::remove(path_);
  }

 private:
  std::filesystem::path path_;
  int file_ = 0;
};

// The edit field of the range check: what was typed, what the alert wrote.
class EditFields : public EditTextServices {
 public:
  std::int32_t GetEditTextLong(FWWindow*, std::int32_t id) override { return std::int32_t(typed[id]); }
  float GetEditTextFloat(FWWindow*, std::int32_t id) override {
    cursorDepth = int(User_CursorDepth());
    return float(typed[id]);
  }
  void SetEditTextLong(FWWindow*, std::int32_t id, std::int32_t v, bool) override { written[id] = v; }
  void SetEditTextFloat(FWWindow*, std::int32_t id, float v, bool) override { written[id] = v; }
  void SetEditTextNumberFormat(FWWindow* window, std::int32_t id, std::int32_t format) override {
    formats[id] = format;
    message = static_cast<FWStandardAlert*>(window)->GetMessage().CString();
  }
  // What the user typed over the text once the dialog runs, when given.
  void GetEditText(FWWindow*, std::int32_t, FWString& out) override {
    out = (typedText.empty() ? text : typedText).c_str();
  }
  void SetEditText(FWWindow*, std::int32_t, const FWString& t) override { text = t.CString(); }
  void SelectAllEditText(FWWindow*, std::int32_t) override { ++selections; }
  std::string text, typedText;
  int selections = 0;
  std::map<int, double> typed, written;
  std::map<int, int> formats;
  std::string message;
  int cursorDepth = -1;
};

class Alerts : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ws->SetFocus(0);
    EditTexts::Install(&fields);
  }
  void TearDown() override {
    EditTexts::Install(nullptr);
    HeadlessTest::TearDown();
  }
  EditFields fields;
};

// A question that could not be shown answered "declined", so a close that
// asked it discarded the work; it answers "cancelled" now.
TEST_F(Alerts, CancelDecisionAnswersCancelledWhenItCannotBeShown) {
  EXPECT_EQ(FWAskCancelDecision(FWStr<63>("Save changes?")), 255);
  EXPECT_EQ(User_CursorDepth(), 0u);
}

TEST_F(Alerts, CancelDecisionAnswers) {
  AlertResources resources;
  Type(FWKey::kEscape);
  EXPECT_EQ(FWAskCancelDecision(FWStr<63>("Save changes?")), 255);
  Type(FWKey::kReturn);
  EXPECT_EQ(FWAskCancelDecision(FWStr<63>("Save changes?")), 1);
  EXPECT_EQ(User_CursorDepth(), 0u);

  FWModalCancelDecision alert(nullptr, FWStr<63>("Save changes?"));
  EXPECT_EQ(alert.GetMessage(), "Save changes?");
  EXPECT_TRUE(alert.DoControl(alert.ViewMngr().FindViewById(10)));
  EXPECT_TRUE(alert.IsDeclined());
  EXPECT_TRUE(alert.IsDone());
}

TEST_F(Alerts, WarningChoiceSetsTheGroupAndTheDefaultButton) {
  AlertResources resources;
  std::vector<std::string> calls;
  ShellHooks previous = User_SetShellHooks({nullptr, nullptr, [&](FWWindow*, std::int32_t id, std::int32_t v) {
                                              calls.push_back(std::to_string(id) + "=" + std::to_string(v));
                                            }});
  Type(FWKey::kReturn);
  EXPECT_EQ(FWAskWarningChoice(FWStr<63>("Replace?"), 2), 1);
  Type(FWKey::kEscape);
  EXPECT_EQ(FWAskWarningChoice(FWStr<63>("Replace?"), 0), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"5=2", "5=0"}));
  User_SetShellHooks(previous);
}

TEST_F(Alerts, RangeCheck) {
  AlertResources resources;
  double value = 10;
  EXPECT_TRUE(FWCheckRange(FWStr<63>("width"), 0, 10, 5, 7, 5, value));  // at high: no alert
  EXPECT_TRUE(fields.message.empty());

  value = 11;
  fields.typed[10] = 10.0000005;
  Type(FWKey::kReturn);
  EXPECT_TRUE(FWCheckRange(FWStr<63>("width"), 0, 10, 5, 7, 5, value));
  EXPECT_NEAR(value, 10.0, 0.000001);
  EXPECT_EQ(fields.message, "The width must lie between 0.000 and 10.000.");
  EXPECT_EQ(fields.formats[10], 3);
  EXPECT_EQ(fields.written[10], 7);  // the proposed value
  EXPECT_EQ(fields.cursorDepth, 1);

  // Integers: a typed value outside beeps and the alert stays until cancelled.
  value = 12;
  fields.typed[10] = 11;
  const int beeps = ws->BeepCount();
  Type(FWKey::kReturn);
  Type(FWKey::kEscape);
  EXPECT_FALSE(FWCheckRange(FWStr<63>("count"), 1, 10, 5, 9.7, 1, value));
  EXPECT_EQ(value, 12);
  EXPECT_EQ(ws->BeepCount(), beeps + 1);
  EXPECT_EQ(fields.message, "The count must lie between 1 and 10.");
  EXPECT_EQ(fields.formats[10], 1);
  EXPECT_EQ(fields.written[10], 9);
  EXPECT_EQ(User_CursorDepth(), 0u);

  // An integer typed far outside is offered at the nearest end of the
  // field's range, not wrapped around it.
  const struct {
    double proposed, written;
  } far[] = {{3e9, 2147483647.0}, {-3e9, -2147483648.0}, {1e300, 2147483647.0}, {-7.5, -8.0}};
  for (const auto& c : far) {
    value = c.proposed;
    Type(FWKey::kEscape);
    EXPECT_FALSE(FWCheckRange(FWStr<63>("count"), 1, 10, 5, c.proposed, 1, value));
    EXPECT_EQ(fields.written[10], c.written) << c.proposed;
  }
}

TEST_F(Alerts, DefaultCursorStackShowsTheTopOrTheArrow) {
  User_PushCursor(1);
  User_PushCursor(2);
  EXPECT_EQ(User_CursorDepth(), 2u);
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kArrow);  // no 'crsr' of these ids
  ws->SetCursor(FWSystemCursor::kWait);
  User_PopCursor();
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kArrow);
  User_PopCursor();
  User_PopCursor();  // an empty stack stays empty
  EXPECT_EQ(User_CursorDepth(), 0u);
}

// Accepts texts that start with a capital letter.
struct CapitalValidator : FWTextValidator {
  bool IsValid(const FWString& text) override {
    ++calls;
    return !text.IsEmpty() && text[0] >= 'A' && text[0] <= 'Z';
  }
  int calls = 0;
};

TEST_F(Alerts, TextDialogKeepsARefusedTextSelectedAndTakesAnAcceptedOne) {
  EditTextDoubleFactory editText;
  CapitalValidator validator;
  FWStr<63> target("name");
  {
    FWGetTextDlog dialog("Name of the copy:", target, &validator);
    Type(FWKey::kReturn);  // "name" is refused: the dialog stays
    Type(FWKey::kEscape);
    EXPECT_EQ(dialog.RunModal(), 0);
    EXPECT_EQ(validator.calls, 1);
    EXPECT_EQ(fields.selections, 2);  // at the start and after the refusal
    EXPECT_EQ(target, "name");
    const FWGetTextDlog::Layout l = dialog.ComputeLayout();
    EXPECT_EQ(l.ok.right, l.edit.right);  // right - 3, grown by 3
    EXPECT_EQ(l.cancel.right, l.ok.left - 10 - 3);
    EXPECT_EQ(l.cancel.Width(), l.ok.Width() - 6);
  }
  EXPECT_EQ(fields.text, "name");  // the field started with the target's text
  fields.typedText = "Name";
  FWGetTextDlog accepted(nullptr, target, &validator);
  ws->SetFocus(0);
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
  EXPECT_EQ(a.GetArea(), FWRect(4, 4, 191, 48));
  EXPECT_EQ(b.GetArea(), FWRect(4, 50, 191, 94));
  EXPECT_EQ(status.UpdateClientRect().Height(), 2 * 48 + status.GetOriginV() + 5);
  EXPECT_EQ(status.UpdateClientRect().Width(), 195 + 2 * status.GetOriginH());
  status.RemoveProcess(&a);
  ASSERT_EQ(status.Processes().Count(), 1);
  EXPECT_EQ(status.Processes().Head()->item, &b);
}

// The layouts the framework's resource file holds.
TEST_F(Alerts, TheFrameworksOwnLayoutsAnswer) {
  const int file = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(file, 0);
  const FWStr<63> message("A question");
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
    FWModalOkCancelAll all(nullptr, message);
    EXPECT_TRUE(all.DoControl(all.ViewMngr().FindViewById(3)));
    EXPECT_EQ(all.GetChoice(), 3);
    auto* text = dynamic_cast<StaticText*>(all.ViewMngr().FindViewById(5));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabelText(), "A question");
  }
  double value = 20;
  fields.typed[10] = 5;
  Type(FWKey::kReturn);
  EXPECT_TRUE(FWCheckRange(FWStr<63>("width"), 0, 10, 5, 7, 5, value));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(fields.message, "The value of width must lie between 0.000 and 10.000.");
  EXPECT_EQ(ws->StarvedWaits(), 0);
  CloseResourceFile(file);
}

}  // namespace
