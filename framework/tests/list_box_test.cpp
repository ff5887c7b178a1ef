// List boxes, their items and list operations, and views shown as rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files/serial_stream.h"
#include "framework/controls/check_box.h"
#include "framework/controls/list_box.h"
#include "framework/controls/slider.h"
#include "framework/drop_areas.h"
#include "framework/fw_list.h"
#include "framework/controls/popup.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/layout_test_support.h"

namespace {

// A list item that is its own node, which is why the calls below pass the same pointer twice. Its
// destructor counts through deaths_, so the int it points at must outlive the item.
struct Counted : ListNode<Counted> {
  explicit Counted(int v, int* deaths) : value(v), deaths_(deaths) {}
  ~Counted() { ++*deaths_; }
  int value;
  int* deaths_;
};

// Follows the next links only, so a wrong previous link or tail would not show here; the test
// checks those on their own.
std::vector<int> Values(FWList<Counted>& list) {
  std::vector<int> out;
  for (ListNode<Counted>* n = list.Head(); n; n = n->next) out.push_back(n->item->value);
  return out;
}

// The values grow as 2, then 1 2, then 1 2 4, then 1 2 3 4, then 1 2 3 5 4. The last Append must
// change neither the order nor the count.
TEST(FWListTest, InsertionsAtEveryPlaceAndRemoveAll) {
  int deaths = 0;
  FWList<Counted> list;
  auto* a = new Counted(1, &deaths);
  auto* b = new Counted(2, &deaths);
  auto* c = new Counted(3, &deaths);
  auto* d = new Counted(4, &deaths);
  auto* e = new Counted(5, &deaths);
  list.InsertBefore(list.Head(), b, b);  // into an empty list
  list.InsertBefore(b, a, a);            // before the head
  list.InsertAfter(b, d, d);             // after the tail: an append
  list.InsertAfter(b, c, c);             // in the middle
  list.InsertBefore(d, e, e);            // before an inner node
  list.Append(c, c);                     // already linked: stays
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 5, 4}));
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Tail(), d);
  EXPECT_EQ(d->previous, e);
  // RemoveAll deletes the items as well as unlinking them, so a to e dangle from here on and every
  // check that reads them comes earlier. Five deaths mean one for each item.
  list.RemoveAll();
  EXPECT_EQ(deaths, 5);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Head(), nullptr);
}

// A drop handler that records what reaches it.
class RecordingDrop : public ListBoxDrop {
 public:
  // None of the three overrides looks at its arguments, so a test can pass a null bundle.
  bool CanAccept(FWDragBundle*) override { return accepts; }
  void Drop(FWDragBundle*, ListBox*) override { ++drops; }
  // The comma expression counts the drag, then reports it as started.
  bool StartDrag(FWEvent*, ListBox*) override { return ++drags, true; }
  bool accepts = true;
  int drops = 0, drags = 0;
};

class ListBoxTest : public ControlsTest {
 protected:
  // The base SetUp runs first because Add and Init rely on what the base fixture provides, control
  // among it.
  void SetUp() override {
    ControlsTest::SetUp();
    list = Add(new ListBox);
    list->Init(control, FWRect(20, 20, 220, 220));
  }
  // Reads the items and not the drawn rows, so no Draw is needed first. The texts are copied and
  // stay valid after their items are deleted.
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next) out.push_back(n->item->GetText().CString());
    return out;
  }
  FWViewableNode* ListRoot() { return list->GetRoot(); }
  ListBox* list = nullptr;
};

TEST_F(ListBoxTest, InitFlagsAndCheckedItems) {
  EXPECT_EQ(list->GetFlags(), 0x426Eu);
  ListBoxItem* item = list->AddItem(FWStr<31>("one"), 7, nullptr);
  EXPECT_TRUE(item->IsChecked());
  EXPECT_FALSE(item->IsMarked());
  EXPECT_EQ(ListRoot(), item);
}

TEST_F(ListBoxTest, TheFirstItemIsAlwaysTheRoot) {
  // Index 0 of an empty list. The next insertion at 0 pushes "b" down, and the root has to move to
  // the new first item.
  ListBoxItem* b = list->InsertItem(0, 2, FWStr<31>("b"), nullptr);
  EXPECT_EQ(ListRoot(), b);
  ListBoxItem* a = list->InsertItem(0, 1, FWStr<31>("a"), nullptr);
  EXPECT_EQ(ListRoot(), a);
  list->InsertItem(2, 4, FWStr<31>("d"), nullptr);   // at the count: appended
  list->InsertItem(99, 5, FWStr<31>("e"), nullptr);  // past it: appended
  // The list is a b d e here, so index 2 puts "c" in front of "d".
  list->InsertItem(2, 3, FWStr<31>("c"), nullptr);   // after item 1
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(list->GetRowCount(), 5);
  // With the first item gone the root passes to "b", which now leads the list.
  list->RemoveItem(0);
  EXPECT_EQ(ListRoot(), b);
  list->RemoveItem(17);  // no such item
  EXPECT_EQ(Texts().size(), 4u);
  while (!Texts().empty()) list->RemoveItem(0);
  EXPECT_EQ(ListRoot(), nullptr);
  // The loop above left the list empty; this item gives RemoveAllItems a root to clear.
  list->AddItem(FWStr<31>("x"), 9, nullptr);
  list->RemoveAllItems();
  EXPECT_EQ(ListRoot(), nullptr);
  EXPECT_EQ(list->Items().Count(), 0);
}

TEST_F(ListBoxTest, ArrowsSelectNothingAndDraggingReordersTheItems) {
  for (const char* t : {"a", "b", "c"}) list->AddItem(FWStr<31>(t), 0, nullptr);
  list->SelectItem(1);
  FWEvent key(kKeyDownEvent, control, 0);
  key.message = 31;  // down
  list->DoKeyDown(&key);
  EXPECT_EQ(list->GetFirstSelectedIndex(), 1);
  EXPECT_TRUE(list->HasSingleSelection());
  {
    FWDrawContext context(control);
    // Drawing comes before CachedRow, whose rectangles the drag below is aimed with.
    list->Draw(&context);
  }
  // Drag "b" below "c".
  const FWRect b = list->CachedRow(1).text, c = list->CachedRow(2).text;
  const int h = b.left + 3;
  // The press is at mid-height of "b"; the moves with the button held go just below "b" and then
  // to 2 pixels above the bottom of "c", where the release drops it after "c".
  Click(list, h, (b.top + b.bottom) / 2, {At(h, b.bottom + 2, true), At(h, c.bottom - 2, true), At(h, c.bottom - 2, false)});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_TRUE(FWGetListBoxHasSelection(control, list->GetItemId()));
  auto* box = Add(new CheckBox);
  // With a view passed in, that view is asked; a check box is no list box, so the answer is false.
  EXPECT_FALSE(FWGetListBoxHasSelection(control, 0, box));
}

// Removing items under an open editor or a remembered click leaves nothing
// that points at them: Return afterwards stores into no deleted item.
TEST_F(ListBoxTest, RemovingTheEditedItemClosesTheEditor) {
  for (bool all : {false, true}) {
    list->RemoveAllItems();
    for (const char* t : {"a", "b", "c"}) list->AddItem(FWStr<31>(t), 0, nullptr);
    list->SelectItem(1);
    {
      FWDrawContext context(control);
      list->Draw(&context);
    }
    // Drops the notices of the set-up steps, so the last check sees only what the removal and
    // Return send.
    control->notices.clear();
    ASSERT_TRUE(list->BeginEdit()) << all;
    if (all) list->RemoveAllItems();
    else list->RemoveItem(1);
    EXPECT_EQ(list->GetEditor(), nullptr) << all;
    FWEvent key(kKeyDownEvent, control, 0);
    key.message = 13;
    list->DoKeyDown(&key);
    EXPECT_EQ(Texts(), all ? std::vector<std::string>{} : (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(control->notices.empty()) << all;
  }
}

// A receiver that empties the list when told of a click: the click stops
// touching the row it started on.
TEST_F(ListBoxTest, EmptyingTheListFromAClicksNoticeEndsTheClick) {
  // The list is emptied inside notice number at. The final count must still equal at, which shows
  // that the click sent nothing more once its row was gone.
  for (std::size_t at : {std::size_t(1), std::size_t(2)}) {  // the changing notice; the deselection's
    list->RemoveAllItems();
    for (const char* t : {"a", "b", "c"}) list->AddItem(FWStr<31>(t), 0, nullptr);
    {
      FWDrawContext context(control);
      list->Draw(&context);
    }
    control->notices.clear();
    control->onNotice = [&] {
      if (control->notices.size() == at) list->RemoveAllItems();
    };
    // A click on the icon of the unselected row "b": the change is noticed,
    // then the old selection's end, then the new one.
    const FWRect icon = list->CachedRow(1).icon;
    const int h = (icon.left + icon.right) / 2, v = (icon.top + icon.bottom) / 2;
    Click(list, h, v, {At(h, v, false)});
    // The lambda refers to this pass's at, so it is taken off before the next pass changes the
    // list again.
    control->onNotice = nullptr;
    EXPECT_EQ(list->Items().Count(), 0) << at;
    EXPECT_EQ(control->notices.size(), at) << at;
  }
}

TEST_F(ListBoxTest, AStoredListBoxHasNoScrollersAndNoItems) {
  list->AddItem(FWStr<31>("a"), 0, nullptr);
  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  // The format is set before WriteTo, and FinishWriting comes before the bytes are read.
  out.SetLayoutFormat(2);
  list->WriteTo(out);
  out.FinishWriting();
  FWMemoryStream& bytes = out.Stream();
  GlobalSerialStream in(bytes.Data(), std::uint32_t(bytes.GetSize()), SerialStream::kReading);
  ListBox read;
  read.ReadFrom(in);
  // Of the 0x426E that Init gives, the bits 0x4206 are absent after reading.
  EXPECT_EQ(read.GetFlags(), 0x68u);
  EXPECT_EQ(read.GetVerticalScroller(), nullptr);
  EXPECT_EQ(read.GetRoot(), nullptr);
  EXPECT_EQ(read.Items().Count(), 0);
}

TEST_F(ListBoxTest, DropFeedbackAndAltClicks) {
  RecordingDrop drop;
  list->SetDropHandler(&drop);
  FWWindow* area = nullptr;
  FWRect rect;
  EXPECT_TRUE(FWGetDropArea(list, &area, &rect));
  EXPECT_EQ(rect, list->GetFrame());
  {
    FWDrawContext context(control);
    control->ViewMngr().Draw(&context);
  }
  const FWSurface s = Surface();
  // A copy, since s.pixels is the live surface: DragEnter must change it and DragLeave must bring
  // back each byte.
  const std::vector<std::uint8_t> before(s.pixels, s.pixels + s.rowBytes * s.height);
  list->DragEnter(FWPoint(30, 30), nullptr);
  EXPECT_FALSE(std::equal(before.begin(), before.end(), s.pixels));
  list->DragLeave(FWPoint(30, 30), nullptr);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), s.pixels));
  list->Drop(nullptr);
  EXPECT_EQ(drop.drops, 1);
  FWEvent e(kMouseDownEvent, control, kAltModifier);
  e.where = FWPoint(50, 50);
  EXPECT_TRUE(list->DoMouseDown(&e));
  EXPECT_EQ(drop.drags, 1);
  // The handler is a local of this test while the list belongs to the fixture, so it is detached
  // before it goes out of scope.
  list->SetDropHandler(nullptr);
  EXPECT_FALSE(FWGetDropArea(list, &area, &rect));
}

TEST_F(ListBoxTest, ViewsShowAsRowsWithTheirClassNamesAndIcons) {
  auto* slider = Add(new Slider);
  auto* outline = Add(new FWOutlineView);
  struct Case {
    FWView* view;
    const char* text;
    bool icon;
  };
  const Case cases[] = {{list, "ListBox", true}, {slider, "FWView", false}, {outline, "FWView", false}};
  for (const Case& c : cases) {
    EXPECT_STREQ(c.view->GetText().CString(), c.text);
    EXPECT_EQ(c.view->GetIcon() != nullptr, c.icon) << c.text;
  }
  // An outline over the window's view tree lists them under the root.
  auto* tree = new FWOutlineView;
  tree->Init(control, FWRect(0, 0, 100, 400), 0);
  tree->SetRoot(Root());
  // Four rows are the root, the list, the slider and the outline. The tree itself was not given to
  // Add, so it is not among them and is deleted here.
  EXPECT_EQ(tree->GetRowCount(), 4);
  delete tree;
}

class ListRecords : public ControlsTest {
 protected:
  // Held by the fixture and not by the test body, so the resource file is still open during
  // TearDown.
  std::unique_ptr<LayoutFile> file;
};

TEST_F(ListRecords, OutlineListBoxAndPopupRecordsComeBackByteForByte) {
  const std::vector<std::uint8_t> bytes = CompileLayout(R"(ids 1100 view ParentWindow { frame 0 0 400 300
      view FWOutlineView { frame 10 10 200 120 id 1 flags 104 }
      view ListBox { frame 210 10 390 120 id 2 flags 104 iconsize 12 20 }
      view Popup { frame 10 130 200 146 id 3 selected 1 labelwidth 0 entry "One" entry "Two" }
      view Popup { frame 10 150 200 166 id 4 notitle notifyall entry "Only" }
  })");
  const std::optional<std::string> dump = DumpLayout(bytes);
  ASSERT_TRUE(dump.has_value());
  // Text to bytes to text to bytes must end where it began; the dump may be worded differently
  // from the source above.
  EXPECT_EQ(CompileLayout(*dump), bytes) << *dump;
  file = std::make_unique<LayoutFile>(std::vector<std::pair<int, std::vector<std::uint8_t>>>{{300, bytes}});
  // The written layout is compared byte for byte with the record, so the load must not refit the
  // window and its frames.
  FWSetWindowFitting(false);
  ASSERT_TRUE(control->ViewMngr().LoadFromResource(300));
  FWSetWindowFitting(true);
  control->ViewMngr().ShowTree();
  auto* popup = dynamic_cast<Popup*>(control->ViewMngr().FindViewById(3));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetItemCount(), 2);
  // Entries count from 0, so "selected 1" is "Two", and the popup's value is 1 as well.
  EXPECT_STREQ(popup->GetTitle().CString(), "Two");
  EXPECT_EQ(FWGetPopupValue(control, 3), 1);
  const std::vector<std::uint8_t> written = WriteLayout(control);
  EXPECT_EQ(written, bytes) << DumpLayout(written).value_or("(no text form)") << "\n---\n" << *dump;
}

}  // namespace
