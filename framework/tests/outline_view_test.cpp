// Outline views on a headless window: geometry, the row cache, drawing,
// streaming, and the mouse and keyboard scripted through the pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/files/serial_stream.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/outline_view.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/outline_test_node.h"

namespace {

// Records the notification kinds of the outline views that notify it.
class OutlineWindow : public ControlWindow {
 public:
  using ControlWindow::ControlWindow;
  // Notes the kind during the call, in the order of the notices. Other controls leave no entry,
  // but get the same answer.
  bool DoControl(FWEventHandler* control) override {
    if (auto* outline = dynamic_cast<FWOutlineView*>(control)) kinds.push_back(outline->GetNotificationKind());
    return true;
  }
  std::vector<std::int32_t> kinds;
};

// Gives each test a fresh 200 x 200 outline at the origin of its window, so that points of the
// outline and of the window are the same. The helpers build node trees and play mouse and key
// events straight into the outline.
class OutlineTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    // The outline gets a window of its own that records the notice kinds.
    outlineWindow = new OutlineWindow(&log, {20, 20, 20 + 300, 20 + 300});
    outline = new FWOutlineView;
    outlineWindow->ViewMngr().GetViewTree()->AddLastChild(outline);
    outline->Init(outlineWindow, FWRect(0, 0, 200, 200), kOnlyExpanders);
  }
  void TearDown() override {
    // The outline holds pointers to the nodes, so the window with its view tree goes before they
    // do.
    delete outlineWindow;
    nodes.clear();
    // The editing test sets this variable for the whole process; later tests must not see it.
    unsetenv("LC_ALL");
    ControlsTest::TearDown();
  }

  static constexpr std::uint32_t kOnlyExpanders = 0x78;

  // A node of the test tree, kept alive by the test.
  TestNode* Node(const std::string& text, TestNode* parent = nullptr) {
    // The vector holds pointers, so a node keeps its address when the vector grows. A node made
    // without a parent has no links until a test moves it.
    nodes.push_back(std::make_unique<TestNode>(text));
    TestNode* n = nodes.back().get();
    if (parent) parent->AppendChild(n);
    return n;
  }
  // n top-level rows "r0" ... linked as siblings, shown from the first.
  std::vector<TestNode*> Flat(int n) {
    std::vector<TestNode*> rows;
    for (int i = 0; i < n; ++i) {
      rows.push_back(Node("r" + std::to_string(i)));
      if (i) rows[std::size_t(i)]->MoveAfter(rows[std::size_t(i - 1)]);
    }
    // Reads the first row without a check, so n has to be at least 1.
    outline->SetRoot(rows[0]);
    return rows;
  }
  void SetFlags(std::uint32_t flags) {
    outline->SetFlags(flags);
    outline->SetFrame(outline->GetFrame());
  }
  // The window lies at (20, 20), and scripted pointer states count from outside it: (50, 100) in
  // the window becomes (70, 120).
  FWPointerState Up(int h, int v) const { return FWPointerState{{h + 20, v + 20}, false}; }
  FWPointerState Down(int h, int v) const { return FWPointerState{{h + 20, v + 20}, true}; }
  // A press at (h, v) of the outline's window; the pointer then follows the
  // states.
  bool Press(int h, int v, std::uint16_t modifiers, std::vector<FWPointerState> then) {
    // The script has to be in place before the press, because the outline follows the pointer
    // within DoMouseDown and comes back when the tracking is over.
    ws->ScriptPointer(std::move(then));
    FWEvent e(kMouseDownEvent, outlineWindow, modifiers);
    // FWPoint takes v first, the other way round from the parameters here. The place of the press
    // is in window units and gets no offset of 20.
    e.where = FWPoint(std::int16_t(v), std::int16_t(h));
    const bool handled = outline->DoMouseDown(&e);
    ws->EndPointerScript();
    return handled;
  }
  bool Key(std::uint8_t c, std::uint16_t modifiers = 0) {
    FWEvent e(kKeyDownEvent, outlineWindow, modifiers);
    e.message = c;
    return outline->DoKeyDown(&e);
  }
  // The point in the middle of slot i's text.
  FWPoint TextOf(int slot) {
    // The slot counts from the first cached row, so it equals the row number just while the list
    // is not scrolled.
    const FWRect& r = outline->CachedRow(slot).text;
    return FWPoint(std::int16_t((r.top + r.bottom) / 2), std::int16_t(r.left + 3));
  }
  void Draw() {
    FWDrawContext context(outlineWindow);
    outline->Draw(&context);
  }
  std::vector<std::string> Order(TestNode* first) {
    std::vector<std::string> out;
    // Follows the siblings onward from the given node: children are left out, and so is a node
    // moved in front of it.
    for (FWViewableNode* n = first; n; n = n->GetNextSibling()) out.push_back(n->GetText().CString());
    return out;
  }

  OutlineWindow* outlineWindow = nullptr;
  FWOutlineView* outline = nullptr;
  // Owns the nodes of the test, also those cut out of the tree, until TearDown.
  std::vector<std::unique_ptr<TestNode>> nodes;
};

TEST_F(OutlineTest, DefaultGeometry) {
  Flat(1);
  const std::int32_t xc = outline->ColumnsRight();
  const std::int32_t top = outline->RowTop(0);
  EXPECT_EQ(outline->RowPitch(), 19);
  EXPECT_EQ(outline->ExpanderRect(top).left, xc + 4);
  EXPECT_EQ(outline->ExpanderRect(top).right, xc + 16);
  // Each level moves icon and text 12 to the right, with the text 19 after the icon: at depth 3
  // they start at xc + 58 and xc + 77.
  for (int k : {0, 1, 3}) {
    EXPECT_EQ(outline->IconRect(top, k).left, xc + 22 + 12 * k) << k;
    EXPECT_EQ(outline->TextOrigin(top, k).h, xc + 41 + 12 * k) << k;
    EXPECT_EQ(outline->TextOrigin(top, k).v, top + 12) << k;
  }
  EXPECT_EQ(outline->GetVerticalScroller()->GetFrame().Width(), 11);
  EXPECT_EQ(outline->GetHorizontalScroller()->GetFrame().Height(), 11);
  outline->SetFlags(kOnlyExpanders | FWOutlineView::kCompact);
  EXPECT_EQ(outline->RowPitch(), 15);
}

TEST_F(OutlineTest, AnEmptyOutlineDrawsFrameScrollersAndBackground) {
  outline->SetRoot(nullptr);
  const Scroller* v = outline->GetVerticalScroller();
  EXPECT_EQ(v->page, outline->ContentRect().Height());
  // The total is 8 even without a row.
  EXPECT_EQ(v->total, 8);
  EXPECT_EQ(outline->GetRowCount(), 0);
  outlineWindow->SetOriginOff(true);
  Draw();
  // The content is painted in standard colour 0 and the frame is not white.
  const FWSurface s = ws->GetSurface(outlineWindow->GetNativeWindow());
  // rowBytes counts bytes, so the row offset is added before the cast to 32-bit pixels.
  const auto pixel = [&](int x, int y) { return reinterpret_cast<const std::uint32_t*>(s.pixels + y * s.rowBytes)[x]; };
  const FWColor bg = FWGetStandardColor(0);
  EXPECT_EQ(pixel(50, 50) & 0xFFFFFF, (std::uint32_t(bg.red) << 16) | (std::uint32_t(bg.green) << 8) | bg.blue);
  EXPECT_NE(pixel(0, 50) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(OutlineTest, CacheCapacityFollowsTheContentHeight) {
  Flat(3);
  struct Case {
    FWRect frame;
    std::int32_t capacity;
  };
  // Content = frame - 4 - 10 (horizontal scroller).
  const Case cases[] = {
      {FWRect(0, 0, 200, 10), 2},     // shorter than a row
      {FWRect(0, 100, 200, 57), 0},   // content -57: below -2 pitches
      {FWRect(0, 100, 200, 96), 2},   // content -18
      {FWRect(0, 0, 200, 109), 7},    // content 95 = 5 pitches
  };
  // The expected values fit the content height divided by the pitch of 19, cut toward zero, plus
  // 2, and never below 0: 95 gives 5 + 2 = 7, -18 gives 0 + 2 = 2, and -57 gives -3 + 2 = -1, so
  // 0.
  for (const Case& c : cases) {
    outline->SetFrame(c.frame);
    EXPECT_EQ(outline->GetCacheCapacity(), c.capacity) << c.frame.bottom;
  }
}

TEST_F(OutlineTest, RowsFollowTheTreeAndItsExpansion) {
  TestNode* a = Node("a");
  TestNode* b = Node("b");
  TestNode* c = Node("c");
  TestNode* a1 = Node("a1", a);
  Node("a1x", a1);
  Node("a2", a);
  b->MoveAfter(a);
  c->MoveAfter(b);
  TestNode* before = Node("before");
  before->MoveBefore(a);
  outline->SetRoot(a);
  // The root's following siblings are top-level rows; earlier ones are not.
  EXPECT_EQ(outline->GetRowCount(), 6);
  EXPECT_EQ(outline->CachedRow(1).node, a1);
  EXPECT_EQ(outline->CachedRow(1).depth, 1);
  EXPECT_STREQ(outline->CachedRow(1).pattern, "T");
  EXPECT_STREQ(outline->CachedRow(2).pattern, "IL");
  EXPECT_STREQ(outline->CachedRow(3).pattern, "L");
  EXPECT_EQ(outline->CachedRow(4).node, b);
  // Collapsed children are not counted.
  a->expanded = false;
  // The field was changed behind the outline's back, so the rows have to be worked out again
  // before they are counted.
  outline->Relayout();
  EXPECT_EQ(outline->GetRowCount(), 3);
  // Alt on the expander expands every descendant; Alt again collapses them.
  a1->expanded = false;
  FWRect redraw;
  // Both a and a1 are collapsed here, so getting back to 6 rows takes the opening of the nested
  // one too.
  outline->ToggleExpanded(0, redraw, kAltModifier);
  EXPECT_TRUE(a->expanded && a1->expanded);
  EXPECT_EQ(outline->GetRowCount(), 6);
  outline->ToggleExpanded(0, redraw, kAltModifier);
  EXPECT_FALSE(a->expanded || a1->expanded);
}

TEST_F(OutlineTest, RowNumbersKeepTheirFirstTwoDigits) {
  const std::pair<int, const char*> cases[] = {{1, "1"}, {99, "99"}, {100, "10"}, {1234, "12"}};
  // The number is cut and not rounded, so rows 10 and 100 show the same text.
  for (auto [row, text] : cases) EXPECT_EQ(FWOutlineView::RowNumberText(row), text);
}

TEST_F(OutlineTest, RowsDeeperThanThePatternDrawNoFurtherTreeLines) {
  TestNode* n = Node("d0");
  TestNode* root = n;
  // Each new node becomes the child of the one before, so "d" and its number also give the depth,
  // up to 101.
  for (int i = 1; i <= 101; ++i) n = Node("d" + std::to_string(i), n);
  outline->SetFrame(FWRect(0, 0, 200, 2000));
  outline->SetRoot(root);
  // CachedRow(101) needs that many slots: a frame of 2000 has a content of 1986, which gives 104 +
  // 2 = 106.
  ASSERT_GT(outline->GetCacheCapacity(), 101);
  EXPECT_EQ(outline->CachedRow(99).depth, 99);
  EXPECT_EQ(std::strlen(outline->CachedRow(99).pattern), 99u);
  EXPECT_EQ(outline->CachedRow(101).depth, 101);
  // strnlen bounds the read in case the pattern has no end mark. Two levels deeper than row 99,
  // the pattern is no longer than it was there.
  EXPECT_EQ(strnlen(outline->CachedRow(101).pattern, FWOutlineView::kMaxPatternDepth), 99u);
  Draw();  // must stay within the pattern
}

TEST_F(OutlineTest, ShrinkingAListScrolledToItsEndKeepsTheEndAtTheBottom) {
  std::vector<TestNode*> rows = Flat(40);
  outline->RevealItem(rows.back(), false);
  Scroller* v = outline->GetVerticalScroller();
  EXPECT_EQ(v->value, v->maximum);
  // Cutting this one link is enough, since rows are found by going forward. The nodes behind it
  // stay alive in the fixture.
  rows[19]->next = nullptr;  // the rows after row 19 go
  outline->Relayout();
  EXPECT_EQ(outline->GetRowCount(), 20);
  // The 20 rows left are still more than fit, so the scroll value has to come down to the new,
  // smaller maximum.
  EXPECT_EQ(v->value, v->maximum);
  const std::int32_t capacity = outline->GetCacheCapacity();
  bool lastShown = false;
  // Looks through the whole cache, because the slot of the last row depends on where the cache
  // starts.
  for (int i = 0; i < capacity; ++i) lastShown |= outline->CachedRow(i).node == rows[19];
  EXPECT_TRUE(lastShown);
}

TEST_F(OutlineTest, ACheckedNodeShowsItsMarkWithoutACheckCell) {
  SetFlags(kOnlyExpanders & ~FWOutlineView::kNoCheckColumn);
  TestNode* n = Flat(1)[0];
  n->checked = true;
  n->hasCheck = false;
  outlineWindow->SetOriginOff(true);
  Draw();
  const FWRect cell = outline->MarkCellRect(outline->ColumnsRight(false), outline->RowTop(0));
  const FWSurface s = ws->GetSurface(outlineWindow->GetNativeWindow());
  // Counts pixels whose lowest colour byte is below 80. A few of them show that a mark is drawn,
  // whatever its exact shape.
  int dark = 0;
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x)
      dark += (reinterpret_cast<const std::uint32_t*>(s.pixels + y * s.rowBytes)[x] & 0xFF) < 80;
  EXPECT_GT(dark, 3);
}

TEST_F(OutlineTest, AStoredOutlineComesBackWithFixedFlagsAndNoScrollers) {
  outline->SetFlags(0x1234);
  // Starts without a buffer; the bytes gather in the writer's own stream, which FinishWriting has
  // to complete before they are read.
  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  out.SetLayoutFormat(2);
  outline->WriteTo(out);
  out.FinishWriting();
  // Refers to the stream inside the writer, which therefore has to stay alive while the bytes are
  // in use.
  FWMemoryStream& bytes = out.Stream();
  GlobalSerialStream in(bytes.Data(), std::uint32_t(bytes.GetSize()), SerialStream::kReading);
  FWOutlineView read;
  read.ReadFrom(in);
  // Differs from the 0x1234 written above, so reading sets flags of its own and does not take over
  // the stored ones.
  EXPECT_EQ(read.GetFlags(), 0x68u);
  EXPECT_EQ(read.GetVerticalScroller(), nullptr);
  EXPECT_EQ(read.GetHorizontalScroller(), nullptr);
}

TEST_F(OutlineTest, AStoredIconSizeNoIconHasIsADamagedLayout) {
  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  out.SetLayoutFormat(2);
  outline->WriteTo(out);
  out.FinishWriting();
  const std::vector<std::uint8_t> good(out.Stream().Data(), out.Stream().Data() + out.Stream().GetSize());
  // The icon height and width are the record's last four bytes.
  for (auto [v, h] : {std::pair{-3, 16}, {0, 16}, {16, -1}, {0x7FFF, 16}, {16, 0x7FFF}}) {
    std::vector<std::uint8_t> bytes = good;
    const std::size_t at = bytes.size() - 4;
    // The high byte goes first: -3 is stored as FF FD and 0x7FFF as 7F FF.
    bytes[at] = std::uint8_t(v >> 8), bytes[at + 1] = std::uint8_t(v);
    bytes[at + 2] = std::uint8_t(h >> 8), bytes[at + 3] = std::uint8_t(h);
    GlobalSerialStream in(bytes.data(), std::uint32_t(bytes.size()), SerialStream::kReading);
    FWOutlineView read;
    EXPECT_THROW(read.ReadFrom(in), FWReadFailedException) << v << " x " << h;
  }
}

// --- Clicks.

TEST_F(OutlineTest, AClickSelectsAndASecondClickActivates) {
  std::vector<TestNode*> rows = Flat(3);
  Draw();
  const FWPoint p = TextOf(1);
  // The script holds nothing but the release at the same point, which makes this a plain click.
  EXPECT_TRUE(Press(p.h, p.v, 0, {Up(p.h, p.v)}));
  EXPECT_EQ(outlineWindow->kinds, (std::vector<std::int32_t>{3, 4, 4}));
  EXPECT_TRUE(rows[1]->selected);
  outlineWindow->kinds.clear();
  Press(p.h, p.v, 0, {Up(p.h, p.v)});
  // The row is already selected, so there is no new 3 or 4; the click reports 6 and reaches the
  // node's Activate.
  EXPECT_EQ(outlineWindow->kinds, (std::vector<std::int32_t>{6}));
  EXPECT_EQ(rows[1]->activations, 1);
}

TEST_F(OutlineTest, ShiftAndAltClicks) {
  TestNode* folder = Node("folder");
  TestNode* child = Node("child", folder);
  Node("grandchild", child);
  TestNode* other = Node("other");
  other->MoveAfter(folder);
  outline->SetRoot(folder);
  Draw();
  // The rows are folder, child, grandchild and other, so other is in slot 3.
  FWPoint p = TextOf(3);  // "other"
  Press(p.h, p.v, 0, {Up(p.h, p.v)});
  p = TextOf(1);
  Press(p.h, p.v, kShiftModifier, {Up(p.h, p.v)});
  EXPECT_TRUE(other->selected && child->selected);
  // A second Shift click takes this row out of the selection and leaves the other one in.
  Press(p.h, p.v, kShiftModifier, {Up(p.h, p.v)});
  EXPECT_FALSE(child->selected);
  EXPECT_TRUE(other->selected);
  // Alt on a collapsed folder: the folder and every descendant.
  folder->expanded = false;
  outline->Relayout();
  Draw();
  p = TextOf(0);
  Press(p.h, p.v, kAltModifier, {Up(p.h, p.v)});
  // The two lower nodes have no rows now, so the selection has to go through the tree and not
  // through the row cache.
  EXPECT_TRUE(folder->selected && child->selected && static_cast<TestNode*>(child->GetFirstChild())->selected);
  EXPECT_FALSE(other->selected);
}

TEST_F(OutlineTest, MarkColumns) {
  SetFlags(0x42);
  std::vector<TestNode*> rows = Flat(4);
  TestDocument document(&log);
  app->SetCurrentDocument(&document);
  Draw();
  const auto cellCentre = [&](int column, int slot) {
    // The mark columns are 14 apart: column 0 is the first mark, 1 the check mark and 2 the radio
    // mark.
    const FWRect r = outline->MarkCellRect(outline->ColumnsRight(false) + 14 * column, outline->RowTop(slot));
    return FWPoint(std::int16_t((r.top + r.bottom) / 2), std::int16_t((r.left + r.right) / 2));
  };
  // A check click on a node without a check mark changes nothing but marks
  // the document changed.
  rows[0]->hasCheck = false;
  FWPoint p = cellCentre(1, 0);
  Press(p.h, p.v, 0, {Up(p.h, p.v)});
  EXPECT_FALSE(rows[0]->checked);
  EXPECT_TRUE(outlineWindow->kinds.empty());
  EXPECT_TRUE(document.IsModified());

  // Down the first mark column from a marked row over unmarked rows, back
  // up and down again: the unmarked rows stay so, the marked one changes once.
  rows[0]->marked = true;
  rows[2]->marked = true;
  for (TestNode* n : rows) n->markChanges = 0;
  p = cellCentre(0, 0);
  const FWPoint r1 = cellCentre(0, 1), r2 = cellCentre(0, 2), r3 = cellCentre(0, 3);
  // The press on the marked row 0 decides that marks go off for the whole drag. Row 2 is passed
  // twice, but is already off the second time, so it counts one change; rows 1 and 3 had no mark
  // to lose.
  Press(p.h, p.v, 0, {Down(r1.h, r1.v), Down(r2.h, r2.v), Down(r1.h, r1.v), Down(r2.h, r2.v), Down(r3.h, r3.v),
                      Up(r3.h, r3.v)});
  for (TestNode* n : rows) {
    EXPECT_FALSE(n->marked) << n->GetText().CString();
    EXPECT_LE(n->markChanges, 1) << n->GetText().CString();
  }
  EXPECT_EQ(rows[1]->markChanges, 0);
  // The document is a local of this test, so the application has to let go of it before the end.
  app->SetCurrentDocument(nullptr);

  // The radio mark: on its holder nothing; on another row it moves.
  rows[1]->radio = true;
  outlineWindow->kinds.clear();
  p = cellCentre(2, 1);
  Press(p.h, p.v, 0, {Up(p.h, p.v)});
  EXPECT_TRUE(rows[1]->radio);
  p = cellCentre(2, 3);
  Press(p.h, p.v, 0, {Up(p.h, p.v)});
  EXPECT_FALSE(rows[1]->radio);
  EXPECT_TRUE(rows[3]->radio);
  // Neither of the two radio clicks sends a notice.
  EXPECT_TRUE(outlineWindow->kinds.empty());
}

TEST_F(OutlineTest, ARubberBandThatLeavesARowRestoresIt) {
  std::vector<TestNode*> rows = Flat(4);
  rows[2]->selected = true;
  Draw();
  const FWPoint start(std::int16_t(outline->RowTop(0) + 2), 180);
  const FWPoint over2 = TextOf(2), over0 = TextOf(0);
  // Shift keeps the selection while the band starts; the band reaches row 2
  // (toggling it off) and comes back.
  Press(start.h, start.v, kShiftModifier,
        {Down(over2.h, over2.v), Down(over0.h, over0.v), Up(over0.h, over0.v)});
  EXPECT_TRUE(rows[2]->selected);
  EXPECT_TRUE(rows[0]->selected);  // still inside the band at the end
  // The band covered this row on its way to row 2, so it has to be put back as well.
  EXPECT_FALSE(rows[1]->selected);
}

TEST_F(OutlineTest, RowDrops) {
  std::vector<TestNode*> rows = Flat(4);
  for (TestNode* n : rows) n->canDrag = true;
  Draw();
  // Row 3 dropped in the upper half of row 2 lands after row 1.
  rows[3]->selected = true;
  outline->Relayout();
  Draw();
  FWPoint from = TextOf(3);
  FWPoint to(std::int16_t(outline->RowTop(2) + 2), from.h);
  Press(from.h, from.v, 0, {Down(from.h, std::int16_t(from.v - 5)), Down(to.h, to.v), Up(to.h, to.v)});
  // The upper half of a row stands for the gap above it, so the target is the row before: r3 goes
  // behind r1.
  EXPECT_EQ(Order(rows[0]), (std::vector<std::string>{"r0", "r1", "r3", "r2"}));
  // The upper half of the first cached row has no target.
  Draw();
  // After the first drop slot 2 holds r3, so that is the row dragged here.
  from = TextOf(2);
  to = FWPoint(std::int16_t(outline->RowTop(0) + 2), from.h);
  Press(from.h, from.v, 0, {Down(from.h, std::int16_t(from.v - 5)), Down(to.h, to.v), Up(to.h, to.v)});
  EXPECT_EQ(Order(rows[0]), (std::vector<std::string>{"r0", "r1", "r3", "r2"}));
}

TEST_F(OutlineTest, ADropOntoADraggedNodeOrItsDescendantMovesNothing) {
  TestNode* a = Node("a");
  TestNode* a1 = Node("a1", a);
  TestNode* b = Node("b");
  b->MoveAfter(a);
  for (TestNode* n : {a, a1, b}) n->canDrag = true;
  outline->SetRoot(a);
  a->selected = true;
  outline->Relayout();
  Draw();
  const FWPoint from = TextOf(0);
  // Lower half of a1: the target would be a1 itself.
  const FWPoint to(std::int16_t(outline->RowTop(1) + 14), from.h);
  Press(from.h, from.v, 0, {Down(from.h, std::int16_t(from.v + 5)), Down(to.h, to.v), Up(to.h, to.v)});
  // Put behind its own child, a would get itself as its parent, and the links would form a loop.
  EXPECT_EQ(a->GetFirstChild(), a1);
  EXPECT_EQ(Order(a), (std::vector<std::string>{"a", "b"}));
}

TEST_F(OutlineTest, SpaceDragsTheContentWithTheClosedHandAndF1AsksForHelp) {
  std::vector<TestNode*> rows = Flat(40);
  ws->InjectKeyDown(FWKey::kSpace);
  // The pointer goes up from 100 to 62, so the content moves by 38, which is the scroll value
  // expected. That is two pitches of 19, yet the cache starts at row 1 and not at row 2.
  Press(50, 100, 0, {Down(50, 80), Down(50, 62), Up(50, 62)});
  EXPECT_EQ(outline->GetVerticalScroller()->value, 38);
  EXPECT_EQ(outline->GetFirstRow(), 1);
  EXPECT_EQ(outline->CachedRow(0).node, rows[1]);
  // The press is over but Space is still held, and the hand has to be showing still.
  const FWCursorImage* hand = ws->CursorImage(ws->CurrentImageCursor());
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->hotSpot, (FWPixelPoint{8, 8}));
  // A key stays down until it is let go here; otherwise the next press would come with Space and
  // F1 together.
  ws->InjectKeyUp(FWKey::kSpace);
  ws->InjectKeyDown(FWKey::kF1);
  outlineWindow->kinds.clear();
  EXPECT_TRUE(Press(50, 100, 0, {Up(50, 100)}));
  EXPECT_EQ(outlineWindow->kinds, (std::vector<std::int32_t>{0}));
  ws->InjectKeyUp(FWKey::kF1);
}

// --- Keys.

TEST_F(OutlineTest, UpMovesTheSelectionAndRevealsAtTheTop) {
  std::vector<TestNode*> rows = Flat(30);
  rows[1]->selected = true;
  outline->Relayout();
  outlineWindow->kinds.clear();
  // The answer is false although the key moves the selection, so it does not tell whether anything
  // happened.
  EXPECT_FALSE(Key(30));
  EXPECT_TRUE(rows[0]->selected);
  EXPECT_FALSE(rows[1]->selected);
  EXPECT_EQ(outlineWindow->kinds, (std::vector<std::int32_t>{3}));
  outlineWindow->kinds.clear();
  // On the first row there is nothing above to go to: the selection stays and no notice is sent.
  Key(30);
  EXPECT_TRUE(rows[0]->selected);
  EXPECT_TRUE(outlineWindow->kinds.empty());
}

TEST_F(OutlineTest, DeleteBackspaceAndClearDeleteNothing) {
  std::vector<TestNode*> rows = Flat(3);
  // Every row is selected and allows deletion, so it is not the nodes that stop the keys below.
  for (TestNode* n : rows) n->selected = n->canDelete = true;
  EXPECT_FALSE(Key(127));
  EXPECT_FALSE(Key(8));
  EXPECT_TRUE(outline->CanClear());
  // Answers true all the same, and the rows are still there afterwards.
  EXPECT_TRUE(outline->DoClear());
  EXPECT_EQ(Order(rows[0]).size(), 3u);
  EXPECT_EQ(outline->GetRowCount(), 3);
}

// --- In-place editing.

TEST_F(OutlineTest, ReturnOpensTheEditorAndReturnStoresTheText) {
  for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
    // Has to be set before the editor opens, since the editor's international state is expected to
    // follow it.
    setenv("LC_ALL", locale, 1);
    outlineWindow->kinds.clear();
    std::vector<TestNode*> rows = Flat(2);
    rows[1]->selected = true;
    rows[1]->renamable = true;
    outline->Relayout();
    Draw();
    TestDocument document(&log);
    app->SetCurrentDocument(&document);
    ASSERT_TRUE(Key(13)) << locale;
    ASSERT_NE(outline->GetEditor(), nullptr) << locale;
    EXPECT_EQ(outline->GetEditor()->TextBytes(), "r1");
    EXPECT_EQ(outline->GetEditor()->IsInternational(), std::string(locale) == "de_DE.UTF-8");
    // The editor opens with its whole text selected, so x replaces "r1" and does not follow it.
    EXPECT_TRUE(Key('x'));
    EXPECT_TRUE(Key(13));
    EXPECT_EQ(outline->GetEditor(), nullptr);
    EXPECT_STREQ(rows[1]->GetText().CString(), "x");
    EXPECT_EQ(outlineWindow->kinds, (std::vector<std::int32_t>{8}));
    EXPECT_TRUE(document.IsModified());
    // The document ends with this pass of the loop, so it is taken from the application first.
    app->SetCurrentDocument(nullptr);
  }
}

TEST_F(OutlineTest, EscapeAndAnEmptyTextStoreNothing) {
  std::vector<TestNode*> rows = Flat(1);
  rows[0]->selected = rows[0]->renamable = true;
  outline->Relayout();
  Draw();
  ASSERT_TRUE(Key(13));
  Key('y');
  // Escape closes the editor and drops the y typed before it.
  EXPECT_TRUE(Key(27));
  EXPECT_EQ(outline->GetEditor(), nullptr);
  EXPECT_STREQ(rows[0]->GetText().CString(), "r0");
  ASSERT_TRUE(Key(13));
  Key(8);  // the selected text goes
  // Return finds an empty text here: the node keeps its old one, and no notice is sent.
  Key(13);
  EXPECT_STREQ(rows[0]->GetText().CString(), "r0");
  EXPECT_TRUE(outlineWindow->kinds.empty());
}

}  // namespace
