// The command view: entry offsets and heights, keeping the newest entry in
// view, replacing the last entry's lines, edit fields and keys.
#include "farm/manager/window/tests/window_test_support.h"

#include "farm/manager/window/fw_cmd_view.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/scroller.h"
#include "framework/event.h"
#include "framework/view_factory.h"

namespace {

using namespace window_test;

// The fixture puts one command view in a fresh window for each test. The tests call the view
// directly instead of sending events through the window, so they check the view's own answers. It
// holds plain pointers and deletes neither object itself.
class CmdViewTest : public HeadlessWindowTest {
 protected:
  void SetUp() override {
    HeadlessWindowTest::SetUp();
    window = new FWWindow(0);
    ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(20, 20, 420, 320)));
    view = new FWCmdView;
    window->ViewMngr().GetViewTree()->AddLastChild(view);
    view->Create(window, FWRect(10, 10, 300, 110));  // 96 high inside
  }
  // Only the character in the event's message is filled in. The result says whether the view took
  // the key: true for scrolling and for typing into a field, false when the key is left to others.
  bool Key(std::uint8_t c) {
    FWEvent e(kKeyDownEvent, window, 0);
    e.message = c;
    return view->DoKeyDown(&e);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    view->CollectTexts(t);
    return t;
  }
  FWWindow* window = nullptr;
  FWCmdView* view = nullptr;
};

TEST(CmdViewLines, LineCountsAndHeights) {
  struct Case {
    const char* text;
    std::int32_t lines, height;
  };
  // A run of line breaks counts as one, so "a\n\n\nb" has two lines, and a trailing break still
  // opens a second line. The heights fit 12 per line plus 1, with 16 as the least: 12 + 1 gives
  // 16, 24 + 1 gives 25, 36 + 1 gives 37.
  const Case cases[] = {{"", 1, 16},           {"one", 1, 16},          {"a\nb", 2, 25},     {"a\r\nb", 2, 25},
                        {"a\n\n\nb", 2, 25},   {"a\nb\nc", 3, 37},      {"a\n", 2, 25},      {"a\tb", 1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FWCmdView::LineCount(c.text), c.lines);
    EXPECT_EQ(FWCmdView::EntryHeight(c.text), c.height);
  }
}

TEST_F(CmdViewTest, EntriesFollowEachOtherAndTheContentGrows) {
  EXPECT_EQ(view->ContentHeight(), 0);
  view->AppendEntry(0, "a\nb\nc", nullptr, nullptr);
  view->AppendEntry(0, "next", nullptr, nullptr);
  view->AppendEntry(0, "last", "second line", nullptr);
  ASSERT_EQ(view->Entries().size(), 3u);
  EXPECT_EQ(view->Entries()[0].offset, 1);
  // Entries lie one unit apart, starting at 1. The first has three lines and is 37 high, so the
  // second starts at 39; that one is 16 high, so the third starts at 56. The content ends 3 below
  // the last entry, at 84.
  EXPECT_EQ(view->Entries()[1].offset, 1 + 37 + 1);
  EXPECT_EQ(view->Entries()[2].offset, 39 + 16 + 1);
  EXPECT_EQ(view->Entries()[2].text, "last\nsecond line");
  EXPECT_EQ(view->ContentHeight(), 56 + 25 + 3);
  // Only a second text: a line of the last entry.
  view->AppendEntry(0, nullptr, "more", nullptr);
  EXPECT_EQ(Texts().back(), "last\nsecond line\nmore");
  // The content rectangle leaves room for the scroller.
  EXPECT_EQ(view->ContentRect().left, 10 + 2 + 10);
  EXPECT_EQ(view->GetScroller()->GetFrame().Width(), 9);
}

TEST_F(CmdViewTest, AnAppendWhileScrolledUpScrollsBackToTheNewest) {
  // Twenty entries of one line put the last at 1 + 19 * 17 = 324 and make the content 343 high,
  // far more than the view shows, so there is something to scroll.
  for (int i = 0; i < 20; ++i) view->AppendEntry(0, ("line " + std::to_string(i)).c_str(), nullptr, nullptr);
  Scroller* s = view->GetScroller();
  ASSERT_GT(s->maximum, 0);
  EXPECT_EQ(s->value, s->maximum);
  EXPECT_EQ(s->total, view->ContentHeight());
  EXPECT_EQ(s->page, view->ContentRect().Height());
  // Page Up scrolls by the visible height less 12.
  const std::int32_t bottom = s->value;
  EXPECT_TRUE(Key(11));
  EXPECT_EQ(s->value, bottom - (view->ContentRect().Height() - 12));
  view->AppendEntry(0, "new", nullptr, nullptr);
  EXPECT_EQ(s->value, s->maximum);
  EXPECT_GT(s->maximum, bottom);
  // Page Down stops at the end.
  EXPECT_TRUE(Key(12));
  EXPECT_EQ(s->value, s->maximum);
  view->Clear();
  EXPECT_TRUE(view->Entries().empty());
  EXPECT_EQ(s->value, 0);
}

TEST_F(CmdViewTest, ReplacingTheLastEntry) {
  view->ReplaceLastEntry(0, "first", nullptr, nullptr);  // on an empty list: appended
  ASSERT_EQ(Texts(), (std::vector<std::string>{"first"}));
  // A null first text keeps the entry's first line and replaces what follows it, so a progress
  // line can be renewed in place. AppendEntry with the same arguments would add a line each time.
  view->ReplaceLastEntry(0, nullptr, "progress 10", nullptr);
  EXPECT_EQ(Texts().back(), "first\nprogress 10");
  view->ReplaceLastEntry(0, nullptr, "progress 20", nullptr);
  EXPECT_EQ(Texts().back(), "first\nprogress 20");
  view->ReplaceLastEntry(0, "whole", nullptr, nullptr);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"whole"}));
}

TEST_F(CmdViewTest, EditFieldsTakeKeysAndAreCommittedToTheLastEntry) {
  view->AppendEntry(0, "Name:", nullptr, nullptr);
  // Without a field Backspace is not the view's.
  EXPECT_FALSE(Key(8));
  EXPECT_FALSE(Key('x'));
  view->AppendEntry(0, "Port:", nullptr, "1616");
  EditText* field = view->ActiveField(0);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetParent(), view);
  const FWRect content = view->ContentRect();
  EXPECT_EQ(field->GetFrame().right, content.right - 4);
  // The field's bottom is that of a one-line entry, 16 below the entry's offset, moved up by the
  // scroll position.
  EXPECT_EQ(field->GetFrame().bottom,
            content.top + view->Entries().back().offset + 16 - view->ScrollPosition());
  EXPECT_TRUE(Key(8));
  view->CommitEditFields();
  EXPECT_EQ(view->ActiveField(0), nullptr);
  // The field is still read after the commit, so committing has to detach it without destroying it
  // at once. Its text, shortened from 1616 to 161 by the Backspace, now follows "Port:".
  EXPECT_EQ(field->GetParent(), nullptr);
  EXPECT_EQ(Texts().back(), "Port:161");
  EXPECT_FALSE(Key(8));
  // An append without an edit text commits the fields into the new entry.
  view->SetEditText("x", 1);
  ASSERT_NE(view->ActiveField(1), nullptr);
  view->AppendEntry(0, "done", nullptr, nullptr);
  EXPECT_EQ(view->ActiveField(1), nullptr);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Name:", "Port:161", "donex"}));
}

TEST_F(CmdViewTest, LayoutsCreateTheViewByItsClassName) {
  FWRegisterCmdView();
  const ObjectFactory<FWView>* factory = FindViewFactory(FWStr<31>("FWCmdView"));
  ASSERT_NE(factory, nullptr);
  FWView* made = factory->Create();
  EXPECT_NE(dynamic_cast<FWCmdView*>(made), nullptr);
  // The factory hands over a view that belongs to no window, so the caller deletes it.
  delete made;
}

}  // namespace
