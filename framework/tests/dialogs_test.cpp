// Modal dialogs and the message box on the headless backend; keys are
// injected before the dialog runs and reach the frontmost window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/dependable.h"
#include "framework/dialogs.h"
#include "framework/modal_stack.h"
#include "framework/tests/dialog_answerer.h"
#include "framework/view_factory.h"
#include "framework/tests/headless_fixture.h"
#include "framework/user_msg.h"

namespace {

// A dialog with the buttons a test asks for; 'n' opens a nested dialog,
// 'c' records the modal count.
class ButtonDialog : public FWModalDialog {
 public:
  ButtonDialog(bool withCancel, bool defaultDisabled) : withCancel_(withCancel), defaultDisabled_(defaultDisabled) {}
  void PrepareModal() override {
    ASSERT_TRUE(CreateInRect(nullptr, FWRect(20, 20, 220, 120)));
    ok = MakeButton("OKButton");
    ok->SetDisabled(defaultDisabled_);
    ViewMngr().MarkOnly(ok, true);
    if (withCancel_) ViewMngr().MarkOnly(MakeButton("CancelButton"), false);
  }
  bool DoKeyDown(FWEvent* e) override {
    if (e->GetKeyChar() == 'n') {
      ButtonDialog nested(true, false);
      nested.counts = counts;
      nestedAnswer = nested.RunModal();
      return true;
    }
    if (e->GetKeyChar() == 'c') {
      counts->push_back(FWGetModalStack().count);
      return true;
    }
    keysSeen.push_back(e->GetKeyChar());
    return FWModalDialog::DoKeyDown(e);
  }
  FWView* MakeButton(const char* name) {
    FWView* view = FindViewFactory(FWStr<63>(name))->Create();
    view->SetWindow(this);
    ViewMngr().GetViewTree()->AddLastChild(view);
    view->SetFrame(FWRect(10, 10, 60, 30));
    return view;
  }
  FWView* ok = nullptr;
  std::vector<int>* counts = nullptr;
  std::vector<int> keysSeen;
  int nestedAnswer = -1;

 private:
  bool withCancel_, defaultDisabled_;
};

class Dialogs : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ws->SetFocus(0);
  }
  std::vector<int> counts;
};

TEST_F(Dialogs, EscapeAndReturnFollowTheCancelAndDefaultButtons) {
  const struct {
    bool withCancel, defaultDisabled;
    std::vector<std::uint16_t> keys;  // the last one ends the run
    int answer;
    bool escapeConsumed;
  } cases[] = {
      // Escape without a cancel button is consumed and the dialog stays.
      {false, false, {FWKey::kEscape, FWKey::kReturn}, 1, true},
      {true, false, {FWKey::kEscape}, 0, true},
      // Return with the default button disabled does nothing.
      {true, true, {FWKey::kReturn, FWKey::kEscape}, 0, true},
      // The keypad's Enter is Return to a dialog.
      {true, false, {FWKey::kEnter}, 1, true},
  };
  for (const auto& c : cases) {
    ButtonDialog dialog(c.withCancel, c.defaultDisabled);
    for (std::uint16_t k : c.keys) Type(k);
    EXPECT_EQ(dialog.RunModal(), c.answer);
    EXPECT_EQ(dialog.keysSeen.size(), c.keys.size());
    EXPECT_EQ(FWGetModalStack().count, 0);
    EXPECT_FALSE(dialog.IsVisible());
  }
}

TEST_F(Dialogs, NestedDialogsStackTheirCount) {
  auto* other = new TestWindow(&log, "other", {300, 300, 400, 400});
  ButtonDialog outer(true, false);
  outer.counts = &counts;
  Type('C', "c");
  Type('N', "n");
  Type('C', "c");        // in the nested dialog
  Type(FWKey::kReturn);  // ends the nested one
  Type('C', "c");
  Type(FWKey::kEscape);
  EXPECT_EQ(outer.RunModal(), 0);
  EXPECT_EQ(outer.nestedAnswer, 1);
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
  EXPECT_TRUE(other->events.empty());
  EXPECT_EQ(FWGetModalStack().count, 0);
  EXPECT_EQ(FWGetModalStack().topmost, nullptr);
}

// A modeless dialog with a default OK button and a cancel button; it counts
// its deletions in a counter that outlives it.
class CountedModeless : public FWModelessDialog {
 public:
  explicit CountedModeless(int* deletions) : deletions_(deletions) {
    EXPECT_TRUE(CreateInRect(nullptr, FWRect(20, 20, 220, 120)));
    for (const char* name : {"OKButton", "CancelButton"}) {
      FWView* view = FindViewFactory(FWStr<63>(name))->Create();
      view->SetWindow(this);
      ViewMngr().GetViewTree()->AddLastChild(view);
      view->SetFrame(FWRect(10, 10, 60, 30));
      ViewMngr().MarkOnly(view, std::strcmp(name, "OKButton") == 0);
    }
  }
  ~CountedModeless() override { ++*deletions_; }

 private:
  int* deletions_;
};

// Keys that arrive together reach the dialog before its deferred deletion
// runs: the second answer must not schedule the dialog's deletion again.
TEST_F(Dialogs, AModelessDialogAnsweredTwiceIsDeletedOnce) {
  for (const std::uint16_t second : {FWKey::kReturn, FWKey::kEscape}) {
    int deletions = 0;
    auto* dialog = new CountedModeless(&deletions);
    dialog->Show();
    dialog->Select();
    Type(FWKey::kReturn);
    Type(second);
    DispatchAll();
    FWFlushDeferredDeletes();
    EXPECT_EQ(deletions, 1) << second;
  }
}

// Another window's paint is dispatched while the dialog runs: its drawing
// ends the dialog here.
class PaintingWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  void Draw(FWEvent*, FWDrawContext*) override {
    ++draws;
    static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem()).InjectKeyDown(FWKey::kEscape);
  }
};

TEST_F(Dialogs, PaintsOfOtherWindowsGoOnWhileADialogRuns) {
  auto* other = new PaintingWindow(&log, "other", {300, 300, 400, 400});
  ButtonDialog dialog(true, false);
  ws->Invalidate(Native(other));
  EXPECT_EQ(dialog.RunModal(), 0);
  EXPECT_EQ(other->draws, 1);
  EXPECT_EQ(ws->StarvedWaits(), 0);
}

TEST_F(Dialogs, UserMessageCountsLinesAndLaysOutItsButtons) {
  const struct {
    const char* text;
    std::int32_t width;
    std::int32_t lines;
  } cases[] = {
      {"one line", 100, 2},
      {"a\rb", 100, 3},
      {"a\r  \nb", 100, 3},  // breaks separated by spaces are one run
      {"a\r\rb\nc", 650, 6},
      {"end\n", 0, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(FWUserMsg::CountLines(c.text, c.width), c.lines) << c.text;

  FWUserMsg ok("%s", "short");
  ok.SetPicture(0);
  const FWUserMsg::Layout l = ok.ComputeLayout();
  EXPECT_EQ(l.ok.Width(), 65 + 6);  // 65 wide, grown by 3 on each side
  EXPECT_EQ(l.text.left, 20);
  EXPECT_EQ(l.ok.right, l.text.right - 3 + 3);
  EXPECT_EQ(l.width, l.ok.right + 10);
  EXPECT_TRUE(l.cancel.IsEmpty());

  FWUserMsg three("%s", "x");
  three.SetPicture(0);
  three.SetCancelText("Cancel");
  three.SetOtherText("Don't Save");
  three.SetErrorNumber(-43);
  const FWUserMsg::Layout t = three.ComputeLayout();
  EXPECT_EQ(t.cancel.right, t.ok.left - 10);
  EXPECT_EQ(t.other.left, 10);
  EXPECT_EQ(t.error.left, t.other.right + 10);
  EXPECT_EQ(t.error.right, t.cancel.left - 10);
}

// The text was formatted into its 1024 bytes without a bound.
TEST(UserMessageText, LongTextsAreCutAtACharacterBoundary) {
  std::string name(1030, 'n');
  name.replace(1006, 2, "\xC3\xA9");  // é on the last byte that fits
  FWUserMsg message("Could not open \"%s\".", name.c_str());
  const std::size_t length = std::strlen(message.GetText());
  EXPECT_LT(length, FWUserMsg::kTextSize);
  EXPECT_EQ(std::string(message.GetText()).substr(0, 15), "Could not open ");
  // The cut never leaves the first byte of a character without the rest.
  const unsigned char last = static_cast<unsigned char>(message.GetText()[length - 1]);
  EXPECT_TRUE(last < 0x80 || (last & 0xC0) == 0x80) << int(last);

  char small[8];
  auto format = [&small](const char* f, ...) {
    va_list a;
    va_start(a, f);
    FWFormatBounded(small, sizeof small, f, a);
    va_end(a);
  };
  format("%s", "abcdef\xC3\xA9");  // 8 bytes: the é does not fit
  EXPECT_STREQ(small, "abcdef");
  format("%d", 42);
  EXPECT_STREQ(small, "42");
}

TEST_F(Dialogs, AlertRunsAMessageWithTheFormattedText) {
  auto* answerer = new DialogAnswerer(&log);
  answerer->Answer(FWKey::kReturn);
  EXPECT_EQ(FWAlert("%d files", 3), 1);
  ASSERT_EQ(answerer->seen.size(), 1u);
  EXPECT_EQ(answerer->seen[0], (std::vector<std::string>{"StaticText:3 files", "OKButton:OK"}));
}

}  // namespace
