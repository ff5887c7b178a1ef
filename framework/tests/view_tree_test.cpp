// The view tree's building blocks: lists, tree links, a view's own state
// and geometry, the row interface and the factories.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files/serial_stream.h"
#include "framework/fw_list.h"
#include "framework/positioned_text.h"
#include "framework/tests/headless_fixture.h"
#include "framework/view.h"
#include "framework/view_containers.h"
#include "framework/view_factory.h"
#include "framework/viewable_node.h"

namespace {

// The node sits inside the item, so the list links items without owning them, and an item must
// outlive its place in a list.
struct Item {
  int value = 0;
  ListNode<Item> node;
};

// Follows the forward links only, so the tests check previous and Tail separately.
std::vector<int> Values(FWList<Item>& list) {
  std::vector<int> out;
  for (ListNode<Item>* n = list.Head(); n; n = n->next) out.push_back(n->item->value);
  return out;
}

TEST(FWListTest, RemoveUnlinksHeadTailAndMiddleAndLeavesStrangersAlone) {
  Item a{1}, b{2}, c{3}, d{4}, stranger{9};
  FWList<Item> list;
  for (Item* i : {&a, &b, &c, &d}) list.Append(&i->node, i);
  // Were it linked again, the order would become 2, 3, 4, 1.
  list.Append(&a.node, &a);  // already linked: stays where it is
  EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4}));

  // A node that was never linked has null neighbours, just as a lone entry would; removing it must
  // not change the count or the ends.
  list.Remove(&stranger.node);
  EXPECT_EQ(list.Count(), 4);
  list.Remove(&b.node);
  EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 4}));
  // Removing from the middle has to mend both directions; Values has shown only the forward one.
  EXPECT_EQ(c.node.previous, &a.node);
  // The head goes: the next node becomes the head and loses its back link.
  list.Remove(&a.node);
  EXPECT_EQ(list.Head(), &c.node);
  EXPECT_EQ(c.node.previous, nullptr);
  list.Remove(&d.node);
  EXPECT_EQ(list.Tail(), &c.node);
  EXPECT_EQ(c.node.next, nullptr);
  // A removed node keeps no old links, so it can be told from a linked one.
  EXPECT_FALSE(d.node.IsLinked());
  EXPECT_EQ(d.node.previous, nullptr);
  // The last entry is head and tail at once, so both ends must become null.
  list.Remove(&c.node);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
}

TEST(FWListTest, TraversalWrapsOnlyOnAWrappingList) {
  Item a{1}, b{2};
  for (bool wraps : {false, true}) {
    FWList<Item> list(wraps);
    list.Append(&a.node, &a);
    list.Append(&b.node, &b);
    // The position is kept in the list's own traversal, and First starts it again.
    ListTraversal<Item>& t = list.Traversal();
    EXPECT_EQ(t.First(), &a);
    EXPECT_EQ(t.Next(), &b);
    EXPECT_EQ(t.Next(), wraps ? &a : nullptr) << "wraps " << wraps;
    // Back to the first item, so that the step backwards leaves by the other end.
    t.First();
    EXPECT_EQ(t.Previous(), wraps ? &b : nullptr) << "wraps " << wraps;
  }
}

// A view that records when it is deleted and when its parent's visibility changes.
class Probe : public FWView {
 public:
  // Without a log the probe records nothing, which lets a test listen to chosen views only. The
  // log is not owned and must outlive the probe.
  explicit Probe(std::string name, std::vector<std::string>* log = nullptr) : name_(std::move(name)), log_(log) {}
  // A derived destructor's body runs before the base destructor, so a view deleted directly is
  // logged before the sub views that FWView's destructor deletes.
  ~Probe() override {
    if (log_) log_->push_back("delete " + name_);
  }
  void ParentVisibilityChanged() override {
    // Logged before the base class passes the change on, so a parent's entry comes before its
    // children's.
    if (log_) log_->push_back("told " + name_);
    FWView::ParentVisibilityChanged();
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

std::vector<FWView*> Children(FWView* parent) {
  std::vector<FWView*> out;
  for (FWView* c = parent->FirstChild(); c; c = c->NextPeer()) out.push_back(c);
  return out;
}

TEST(ViewTree, ChildrenAreDeletedLastFirstEachAfterItsOwn) {
  // Declared before the root and so destroyed after it: the root's own destructor still writes
  // here.
  std::vector<std::string> log;
  Probe root("root", &log);
  auto* a = new Probe("a", &log);
  auto* b = new Probe("b", &log);
  auto* b1 = new Probe("b1", &log);
  root.AddLastChild(a);
  root.AddLastChild(b);
  b->AddFirstChild(b1);
  // Goes from the last child to the first and empties each before deleting it: b1 goes before b,
  // and a comes last. The root itself stays.
  root.DeleteChildren();
  EXPECT_EQ(log, (std::vector<std::string>{"delete b1", "delete b", "delete a"}));
  EXPECT_EQ(root.FirstChild(), nullptr);
}

// A view deleted on its own (as a grid deletes its icon button) leaves its
// parent and siblings: the next walk of the tree meets no freed memory.
TEST(ViewTree, AViewDeletedOnItsOwnLeavesTheTreeWithItsSubViews) {
  std::vector<std::string> log;
  Probe root("root");
  auto* a = new Probe("a");
  auto* b = new Probe("b", &log);
  auto* c = new Probe("c");
  for (FWView* v : {a, b, c}) root.AddLastChild(v);
  b->AddLastChild(new Probe("b1", &log));

  // The view's destructor unlinks it and then deletes its own children, so here the parent's entry
  // comes first, unlike with DeleteChildren.
  delete b;
  EXPECT_EQ(log, (std::vector<std::string>{"delete b", "delete b1"}));
  EXPECT_EQ(Children(&root), (std::vector<FWView*>{a, c}));
  // The siblings on both sides are joined again, in both directions.
  EXPECT_EQ(c->PrevPeer(), a);
  // Deleting the first child has to move the parent's first-child link as well, and leave the new
  // first child without a previous peer.
  delete a;
  EXPECT_EQ(root.FirstChild(), c);
  EXPECT_EQ(c->PrevPeer(), nullptr);
}

// Both comparisons are strict: h must lie between 10 and 30 and v between 20 and 40, edges
// excluded. So (11, 21) and (29, 39) are the outermost points that still count as inside.
TEST(ViewTree, APointOnTheFrameEdgeCornersIncludedIsOutside) {
  FWView view;
  view.SetFrame(FWRect(10, 20, 30, 40));  // left, top, right, bottom
  struct Case {
    int h, v;
    bool inside;
  };
  for (const Case& c : {Case{10, 20, false}, Case{30, 40, false}, Case{10, 40, false}, Case{30, 20, false},
                        Case{20, 20, false}, Case{10, 30, false}, Case{11, 21, true}, Case{29, 39, true}})
    EXPECT_EQ(view.ContainsPoint(FWPoint(std::int16_t(c.v), std::int16_t(c.h))), c.inside) << c.h << ", " << c.v;
}

// Gives tests a shown window with a tree, which IsShown, ids and command targets depend on.
class ViewInWindow : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window = new FWWindow(0);
    // Views of the window's tree go with it, after the test's own variables.
    ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(50, 50, 350, 250)));
    window->Show();
    root = window->ViewMngr().GetViewTree();
  }
  FWWindow* window = nullptr;
  FWView* root = nullptr;
  // A member and not a test's local variable, because probes in the window's tree are deleted
  // after the test body and still write to it.
  std::vector<std::string> probeLog;
};

// IsVisible answers a view's own flag, while IsShown also asks the views and the window around it.
// Only a real change is passed down the tree.
TEST_F(ViewInWindow, SettingTheSameVisibilityTellsNoChildAndHidingAParentHidesTheSubtree) {
  std::vector<std::string>& log = probeLog;
  auto* parent = new Probe("parent", &log);
  auto* child = new Probe("child", &log);
  auto* grandchild = new Probe("grandchild", &log);
  root->AddLastChild(parent);
  parent->AddLastChild(child);
  child->AddLastChild(grandchild);
  for (FWView* v : {static_cast<FWView*>(parent), static_cast<FWView*>(child), static_cast<FWView*>(grandchild)})
    v->SetWindow(window);

  // The parent is visible already, so this changes nothing and no child hears of it.
  parent->SetVisible(true);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(grandchild->IsShown());
  // The view being changed is not told itself; only those below it are.
  parent->SetVisible(false);
  // A shown child passes it on; a hidden one would not.
  EXPECT_EQ(log, (std::vector<std::string>{"told child", "told grandchild"}));
  // Hiding the parent leaves the flags below untouched, so showing it again would bring back just
  // the views that were visible before.
  EXPECT_TRUE(child->IsVisible());
  EXPECT_TRUE(grandchild->IsVisible());
  EXPECT_FALSE(child->IsShown());
  EXPECT_FALSE(grandchild->IsShown());
  EXPECT_TRUE(parent->IsShown());  // its own flag is not part of the test
  window->Hide();
  EXPECT_FALSE(parent->IsShown());
}

// Setting the window numbers a view: if the first gets id 5, the second gets tab index 5 and id 6.
// The views are on the stack and never join the tree.
TEST_F(ViewInWindow, ViewsMadeInCodeTakeIdsFromTheManagersCounter) {
  FWView first, second;
  first.SetWindow(window);
  second.SetWindow(window);
  EXPECT_EQ(second.GetTabIndex(), first.GetItemId());
  EXPECT_EQ(second.GetItemId(), first.GetItemId() + 1);
  EXPECT_EQ(first.GetCommandTarget(), window);
}

TEST_F(ViewInWindow, ContentOffsetsOfEnclosingViewsShiftTheViewAndClipIt) {
  auto* outer = new FWGroupControl;
  auto* inner = new FWGroupControl;
  auto* leaf = new FWView;
  root->AddLastChild(outer);
  outer->AddLastChild(inner);
  inner->AddLastChild(leaf);
  outer->SetFrame(FWRect(10, 10, 110, 60));
  outer->SetContentOffset(FWPoint(5, 20));   // v, h
  // The inner frame's top, 5, lies above the outer frame's top, 10, so the clip takes its top from
  // the outer view and its other sides from the inner one.
  inner->SetFrame(FWRect(0, 0, 50, 30));     // window 20..70, 5..35
  inner->SetContentOffset(FWPoint(1, 2));
  leaf->SetWindow(window);
  // The offsets of all enclosing views add up: v is 5 + 1 and h is 20 + 2.
  EXPECT_EQ(leaf->GetContentOrigin(), FWPoint(6, 22));
  EXPECT_EQ(leaf->LocalToWindow(FWPoint(0, 0)), FWPoint(6, 22));
  // The inverse of the conversion above: the content origin is subtracted again.
  EXPECT_EQ(leaf->WindowToLocal(FWPoint(6, 22)), FWPoint(0, 0));
  // Within the content, the outer frame (shifted by nothing) and the inner one (shifted by the outer offset).
  EXPECT_EQ(leaf->GetClipRect(), FWRect(20, 10, 70, 35));
}

TEST(ViewRows, ViewsAnswerTheRowInterfaceFromTheirTree) {
  ParentWindow root;
  auto* page = new BranchItem;
  auto* view = new FWView;
  root.AddLastChild(page);
  root.AddLastChild(view);
  // A container's row text is a short word, while a plain view shows its class name. GetClassName
  // below gives the containers' full names.
  EXPECT_STREQ(root.GetText().CString(), "Window");
  EXPECT_STREQ(page->GetText().CString(), "Branch");
  EXPECT_STREQ(view->GetText().CString(), "FWView");
  EXPECT_EQ(view->GetIcon(), nullptr);
  // From here the tree is read through the row interface, as an outline would read it.
  FWViewableNode& row = root;
  EXPECT_EQ(row.GetFirstChild(), page);
  EXPECT_EQ(page->GetNextSibling(), view);
  EXPECT_EQ(view->GetPrevSibling(), page);
  // The cast selects the row interface's GetParent instead of the view's own.
  EXPECT_EQ(static_cast<FWViewableNode*>(view)->GetParent(), &root);
  EXPECT_EQ(row.GetParent(), nullptr);
  EXPECT_FALSE(root.IsVisible());  // made hidden, shown with its window
  FWStr<255> name;
  root.GetClassName(name);
  EXPECT_STREQ(name.CString(), "ParentWindow");
  page->GetClassName(name);
  EXPECT_STREQ(name.CString(), "BranchItem");
}

// Rows that can be stopped and a walk that goes on to the next roots.
// A view whose links a test sets as it likes.
class LinkableView : public FWView {
 public:
  using FWView::SetTreeLinks;
};

TEST(ViewRows, OutlineRowsRespectTheStopNodeAndContinueWithMoreRoots) {
  // They have no common parent that could link them, so the test sets their peer links by hand.
  LinkableView first, second;  // two top-level nodes, siblings
  // With null as the view to come after, the new view becomes the only child.
  first.AddAfterLastChild(new FWView, nullptr);
  FWView* a = first.FirstChild();
  auto* a1 = new FWView;
  a->AddLastChild(a1);
  auto* b = new FWView;
  first.AddLastChild(b);
  auto* s1 = new FWView;
  second.AddLastChild(s1);
  // The links are given as parent, first child, previous peer and next peer. The first child is
  // passed again so that it is not lost.
  first.SetTreeLinks(nullptr, a, nullptr, &second);
  second.SetTreeLinks(nullptr, s1, &first, nullptr);

  auto rows = [](FWOutlineIterator& it) {
    // The iterator already stands on its first row, so Current is taken before the first Next.
    std::vector<FWViewableNode*> out{it.Current()};
    while (FWViewableNode* n = it.Next()) out.push_back(n);
    return out;
  };
  // Without the second argument the walk ends with the first root's subtree, even though that root
  // has a next peer.
  FWOutlineIterator all(&first);
  EXPECT_EQ(rows(all), (std::vector<FWViewableNode*>{&first, a, a1, b}));
  FWOutlineIterator stopped(&first);
  // The stop node is still listed, but its children are not: a1 drops out and the walk goes on to
  // b.
  stopped.SetStopNode(a);
  EXPECT_EQ(rows(stopped), (std::vector<FWViewableNode*>{&first, a, b}));
  FWOutlineIterator more(&first, true);
  EXPECT_EQ(rows(more), (std::vector<FWViewableNode*>{&first, a, a1, b, &second, s1}));
  // The peer links come off before the two stack views are destroyed, so neither refers to the
  // other by then. Each keeps its children.
  first.SetTreeLinks(nullptr, a, nullptr, nullptr);
  second.SetTreeLinks(nullptr, s1, nullptr, nullptr);
}

TEST(ViewFactories, FactoriesAreFoundByExactNameInOrderOfConstruction) {
  FWStr<31> name("ProbeClass");
  EXPECT_EQ(FindViewFactory(name), nullptr);
  {
    // Constructing a factory enters it in the shared list, and its destructor takes it out, so the
    // scope bounds how long the name is known.
    SubClassFactory<FWView, FWView> first("ProbeClass");
    SubClassFactory<FWView, ParentWindow> second("ProbeClass");
    // The search starts at the head, so of two factories with the same name the older one wins.
    EXPECT_EQ(FindViewFactory(name), &first);
    EXPECT_EQ(ObjectFactory<FWView>::List()->Tail()->item, &second);
    FWView* made = FindViewFactory(name)->Create();
    // The first factory makes a plain FWView; a ParentWindow here would mean that the second had
    // been used.
    EXPECT_EQ(dynamic_cast<ParentWindow*>(made), nullptr);
    delete made;
  }
  EXPECT_EQ(FindViewFactory(name), nullptr);
  EXPECT_EQ(FindViewFactory(FWStr<31>("probeclass")), nullptr);
  for (const char* known : {"FWView", "ParentWindow", "BranchItem"})
    EXPECT_NE(FindViewFactory(FWStr<31>(known)), nullptr) << known;
  // The containers without a class name of their own have no factory.
  for (const char* none : {"FWGroupControl", "FWBranchingControl"})
    EXPECT_EQ(FindViewFactory(FWStr<31>(none)), nullptr) << none;
}

// A view written twice in one pass carries its dependents block once; read
// back, the dependents and links come back as views.
TEST(ViewRecord, WrittenTwiceInAPassTheDependentsComeOnlyOnceAndReadBack) {
  ParentWindow root;
  auto* a = new FWView;
  auto* b = new FWView;
  root.AddLastChild(a);
  root.AddLastChild(b);
  a->AddDependent(b);
  a->SetFrame(FWRect(1, 2, 3, 4));
  a->SetLabel(FWStr<31>("label"));

  // A null buffer of size 0: the stream grows its own memory while writing.
  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  out.SetLayoutFormat(2);
  // Sizes are measured from here, so anything the stream already holds does not count.
  const std::int64_t start = out.Stream().GetPosition();
  a->WriteTo(out);
  const std::int64_t once = out.Stream().GetPosition() - start;
  // The stream remembers that this view's dependents were written in this pass, so the second
  // record is shorter by that block, 13 bytes.
  a->WriteTo(out);
  const std::int64_t twice = out.Stream().GetPosition() - start - once;
  // The block: version, number, count and one reference.
  EXPECT_EQ(once - twice, 1 + 4 + 4 + 4);
  // The first view refers to its parent and its peer, so both must be in the stream for those
  // references to be resolved later.
  root.WriteTo(out);
  b->WriteTo(out);
  out.FinishWriting();

  FWMemoryStream& bytes = out.Stream();
  GlobalSerialStream in(bytes.Data(), std::uint32_t(bytes.GetSize()), SerialStream::kReading);
  FWView ra;
  ParentWindow rroot;
  FWView rb;
  // Records carry no search key here: the reads must follow the order of the writes, which was a,
  // a, root, b.
  ra.ReadFrom(in);
  ra.ReadFrom(in);  // the same view again in this pass: no block is read
  rroot.ReadFrom(in);
  rb.ReadFrom(in);
  // Links are resolved only after every view has been read, as the first view refers to two that
  // come after it in the stream.
  for (FWView* v : {static_cast<FWView*>(&ra), static_cast<FWView*>(&rroot), &rb}) v->ResolveReferences(in);
  EXPECT_EQ(ra.GetParent(), &rroot);
  EXPECT_EQ(ra.NextPeer(), &rb);
  EXPECT_EQ(rroot.FirstChild(), &ra);
  EXPECT_EQ(ra.GetFrame(), FWRect(1, 2, 3, 4));
  EXPECT_STREQ(ra.GetLabel().CString(), "label");
  EXPECT_EQ(ra.DependentCount(), 1u);
  EXPECT_TRUE(rroot.IsVisible());  // a view read is shown
  // The views are on the stack but now linked as parent and children. Left linked, the parent's
  // destructor would delete children that were never allocated with new.
  for (FWView* v : {static_cast<FWView*>(&ra), static_cast<FWView*>(&rroot), &rb}) v->DropTreeLinks();
}

// The point is two big-endian 16-bit numbers, v first: 3 gives 00 03 and -4 gives FF FC. The text
// follows with its closing zero, 9 bytes in all.
TEST(ViewRecord, APositionedTextIsItsPointThenItsString) {
  FWPositionedText written{FWPoint(3, -4), FWDynamicString("Size")};
  SerialStream out(nullptr, 0, SerialStream::kWriting);
  written.WriteTo(out);
  FWMemoryStream& bytes = out.Stream();
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.Data(), bytes.Data() + bytes.GetSize()),
            (std::vector<std::uint8_t>{0, 3, 0xFF, 0xFC, 'S', 'i', 'z', 'e', 0}));
  SerialStream in(bytes.Data(), std::uint32_t(bytes.GetSize()), SerialStream::kReading);
  FWPositionedText read;
  read.ReadFrom(in);
  EXPECT_EQ(read.point, written.point);
  EXPECT_STREQ(read.text.CString(), "Size");
}

TEST(ViewRecord, ContainersWriteTheCodeThatFindsThemAgain) {
  // The index normally comes from serializing; these local types set it directly, so the expected
  // code has known numbers.
  struct Numbered : ParentWindow {
    explicit Numbered(std::int32_t n) { serialIndex = n; }
  };
  struct Page : BranchItem {
    explicit Page(std::int32_t n) { serialIndex = n; }
  };
  Numbered root(1);
  auto* first = new Page(2);
  auto* second = new Page(3);
  root.AddLastChild(first);
  root.AddLastChild(second);
  std::string code;
  root.PrintConstructionCode(code);
  second->PrintConstructionCode(code);
  // The root is fetched from the window. Any other view starts at its parent's first child and
  // takes one NextPeer step per sibling before it, reusing its own slot: the second page has index
  // 3 and needs one step, and index 2 is never used.
  EXPECT_EQ(code,
            "\t\tviewArray[1] = window->ViewMngr().GetViewTree();\n"
            "\t\tviewArray[3] = viewArray[1]->FirstChild();\n"
            "\t\tviewArray[3] = viewArray[3]->NextPeer();\n");
}

}  // namespace
