// What every control shares: factories by class name, records in layouts
// (round trips through the compiler, the dump and the reader, unknown
// versions), control kinds and construction code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/controls/check_box.h"
#include "framework/controls/control_support.h"
#include "framework/controls/group.h"
#include "framework/controls/push_button.h"
#include "framework/controls/scroller.h"
#include "framework/controls/static_text.h"
#include "framework/controls/status_bar.h"
#include "framework/controls/tab_control.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/layout_test_support.h"
#include "framework/view_factory.h"

namespace {

// Turns layout source into bytes, reads those bytes as resource 300 through the window's view
// manager and compares the resulting views, or the bytes written back from them, with what the
// source said. Compile wraps the given views in one root view, and Load puts the bytes in a layout
// file held by the fixture, reads them and shows the tree. A test then finds its views by item id
// or by walking children and peers, so Load has to come before any look at the tree. The tests of
// factories and control kinds need no window and do without the fixture.
class ControlRecords : public ControlsTest {
 protected:
  // Loads a layout of the given views (one level under the root).
  void Load(const std::vector<std::uint8_t>& bytes) {
    // The file object belongs to the fixture rather than to this call, so it is still there while
    // the test works with the views that were read from it.
    file = std::make_unique<LayoutFile>(std::vector<std::pair<int, std::vector<std::uint8_t>>>{{300, bytes}});
    FWSetWindowFitting(false);
    const bool loaded = control->ViewMngr().LoadFromResource(300);
    // Fitting goes back on before the assertion, because ASSERT_TRUE returns from Load when the
    // read failed and would leave the setting off for whatever runs next.
    FWSetWindowFitting(true);
    ASSERT_TRUE(loaded);
    control->ViewMngr().ShowTree();
  }
  std::vector<std::uint8_t> Compile(const std::string& views) {
    return CompileLayout("ids 1100 view ParentWindow { frame 0 0 400 300\n" + views + "\n}");
  }
  std::unique_ptr<LayoutFile> file;
};

TEST(ControlFactories, ClassNamesAreExactAndRegisteredInTheFrameworkOrder) {
  // Lookup minds upper and lower case: "checkbox" finds nothing, while "CheckBox" in the table
  // below must be found.
  EXPECT_EQ(FindViewFactory(FWStr<31>("checkbox")), nullptr);
  const char* order[] = {"CheckBox", "Divider",      "ParentWindow", "BranchItem",  "FWView",     "Group",
                         "PictureBox", "PushButton", "OKButton",     "CancelButton", "StaticText", "TabControl"};
  std::vector<std::string> listed;
  for (ListNode<ObjectFactory<FWView>>* n = ObjectFactory<FWView>::List()->Head(); n; n = n->next)
    listed.emplace_back(n->item->GetClassName().CString());
  // The position moves forward through the whole table and never back, so the names must appear in
  // the list in this order, though other factories may stand between them. If Divider were listed
  // before CheckBox, the search for it would run to the end and the EXPECT_LT below would fail.
  std::size_t at = 0;
  for (const char* name : order) {
    SCOPED_TRACE(name);
    const ObjectFactory<FWView>* factory = FindViewFactory(FWStr<31>(name));
    ASSERT_NE(factory, nullptr);
    // Create hands over a new view that the test must delete. Its own class name has to match the
    // name the factory was found by, otherwise a record written under the view's name would be
    // read back as something else or not at all.
    std::unique_ptr<FWView> made(factory->Create());
    FWStr<255> className;
    made->GetClassName(className);
    EXPECT_STREQ(className.CString(), name);
    // Each comes after the one before it in the list.
    while (at < listed.size() && listed[at] != name) ++at;
    EXPECT_LT(at, listed.size());
  }
  // The meters have no factory: they are written as plain views.
  for (const char* none : {"StatusBar", "Process"}) EXPECT_EQ(FindViewFactory(FWStr<31>(none)), nullptr) << none;
}

// Takes two round trips from the same bytes: through the dump and the compiler again, and through
// live views and the writer. The first checks the text form, the second checks that the controls
// keep what they read.
TEST_F(ControlRecords, EveryClassCompiledReadAndWrittenBackGivesTheSameBytesAndTheDumpCompilesBack) {
  // A tab control measures its labels again when read: the source gives the
  // tabs where this machine's fonts put them.
  const int one = FWControlTextWidth(FWStr<31>("One")), two = FWControlTextWidth(FWStr<31>("Two"));
  // A tab has 6 pixels on either side of its label, and the next tab starts 4 further on. If "One"
  // is 20 wide and "Two" 22, the first tab runs from 20 to 52 with its text at 26, and the second
  // from 56 to 90 with its text at 62.
  const std::string tabs = "label \"One\" 20 160 " + std::to_string(32 + one) + " 177 26 174 " + std::to_string(one) +
                           " label \"Two\" " + std::to_string(36 + one) + " 160 " + std::to_string(48 + one + two) +
                           " 177 " + std::to_string(42 + one) + " 174 " + std::to_string(two);
  // Titles, pictures and boxes have their places spelled out here, because a place left out is
  // filled in on reading and would then be written back as different bytes.
  const std::vector<std::uint8_t> bytes = Compile(R"(
    view CheckBox { frame 10 10 80 26 id 1 title "Check" links 5 7 invert unchecked light }
    view PushButton { frame 10 30 80 54 id 2 title "Push" style 1 toggle 1 placement 2 align 3 picture 17
                      picturerect 1 2 17 18 pressed bold titleorigin 14 40 titlelimit 70 }
    view OKButton { frame 90 30 164 59 id 3 default title "OK" picture 131 bold picturerect 100 36 116 52
                    titleorigin 50 120 titlelimit 158 }
    view CancelButton { frame 170 30 236 54 id 4 cancel title "Cancel" picture 130 bold picturerect 176 34 192 50
                        titleorigin 46 196 titlelimit 230 }
    view Group { frame 10 60 200 120 id 5 title "Box" position 4 style 2 content 12 62 197 112
                 titlerect 80 106 120 116 box 10 60 200 115 titleorigin 83 116 layoutbranches }
    view PictureBox { frame 210 60 228 78 id 6 picture 131 picturerect 211 61 227 77 }
    view Divider { frame 10 130 200 132 id 7 horizontal }
    view StaticText { frame 10 140 60 153 id 8 text "Label" mode 2 textpoint 10 150 }
    view TabControl { frame 10 160 200 260 id 9 stored content 10 178 200 260 )" + tabs + R"(
                      view BranchItem p1 { frame 10 160 200 260 }
                      view BranchItem p2 { frame 10 160 200 260 hidden }
                      current p1 })");
  const std::optional<std::string> dump = DumpLayout(bytes);
  ASSERT_TRUE(dump.has_value()) << "a record has no text form";
  // The comparison is between bytes, not source texts, so the dump may lay out its text
  // differently from the source above as long as it compiles to the same record.
  EXPECT_EQ(CompileLayout(*dump), bytes) << *dump;
  Load(bytes);
  const std::vector<std::uint8_t> written = WriteLayout(control);
  EXPECT_EQ(written, bytes) << DumpLayout(written).value_or("(no text form)") << "\n---\n" << *dump;
}

// Layouts written by hand name frames and texts, not where a control puts
// its title, picture or box: a record without them is placed as a control
// made with that frame is, or its title, picture and box would not show.
TEST_F(ControlRecords, ARecordNamingOnlyFrameAndTitleIsPlacedAsAControlMadeWithThem) {
  // The records leave out where titles, pictures and boxes go. The same controls are then made in
  // code with the same frames, and serve as the measure for what the reader filled in.
  Load(Compile(R"(
    view OKButton { frame 90 30 164 59 id 1 default title "OK" picture 131 bold }
    view Group { frame 10 60 200 120 id 2 title "Box" position 1 style 2 }
    view PictureBox { frame 210 60 228 78 id 3 picture 131 }
    view StaticText { frame 10 140 60 153 id 4 text "Label" }
    view Scroller { frame 10 160 200 176 id 5 scroll 20 50 0 30 0 0 0 })"));
  auto* ok = dynamic_cast<OKButton*>(control->ViewMngr().FindViewById(1));
  auto* group = dynamic_cast<Group*>(control->ViewMngr().FindViewById(2));
  auto* picture = dynamic_cast<PictureBox*>(control->ViewMngr().FindViewById(3));
  auto* text = dynamic_cast<StaticText*>(control->ViewMngr().FindViewById(4));
  auto* scroller = dynamic_cast<Scroller*>(control->ViewMngr().FindViewById(5));
  ASSERT_TRUE(ok && group && picture && text && scroller);

  OKButton madeOK;
  const FWStr<31> okTitle("OK");
  madeOK.Create(control, FWRect(90, 30, 164, 59), &okTitle);
  EXPECT_EQ(ok->GetTitleOrigin(), madeOK.GetTitleOrigin());
  EXPECT_EQ(ok->GetTitleLimit(), madeOK.GetTitleLimit());
  // Equality alone would also hold if both limits were 0, so the value itself is checked too. The
  // title rectangle and the thumb length below get the same treatment.
  EXPECT_GT(ok->GetTitleLimit(), 0);
  Group madeGroup;
  const FWStr<31> box("Box");
  madeGroup.Create(control, FWRect(10, 60, 200, 120), &box, 1, 2);
  EXPECT_EQ(group->GetBoxRect(), madeGroup.GetBoxRect());
  EXPECT_EQ(group->GetTitleRect(), madeGroup.GetTitleRect());
  EXPECT_FALSE(group->GetTitleRect().IsEmpty());
  EXPECT_FALSE(picture->GetPictureRect().IsEmpty());
  // A point takes the vertical part first: this is 10 across and 150 down, ten below the top of
  // the frame at 140.
  EXPECT_EQ(text->GetTextPoint(), FWPoint(150, 10));
  Scroller madeScroller;
  const FWRect scrollerFrame(10, 160, 200, 176);
  madeScroller.Create(control, &scrollerFrame);  // a page of 20 in 50
  EXPECT_EQ(scroller->thumbLength, madeScroller.thumbLength);
  EXPECT_EQ(scroller->freeLength, madeScroller.freeLength);
  EXPECT_GT(scroller->thumbLength, 0);
}

TEST_F(ControlRecords, AStatusBarRecordIsSkippedAndAWrittenStatusBarComesBackAsAPlainView) {
  // A record named StatusBar finds no factory: the views around it still read.
  Load(Compile(R"(view StatusBar raw { 01 02 03 } view StaticText { frame 1 2 30 15 id 4 text "After" })"));
  FWView* first = Root()->FirstChild();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(dynamic_cast<StaticText*>(first), nullptr);
  // No peer follows, so the skipped record left no placeholder view behind in the tree.
  EXPECT_EQ(first->NextPeer(), nullptr);

  // A fresh tree makes the bar the first child of the root, which is where the views read back are
  // looked for.
  control->ViewMngr().NewViewTree();
  auto* bar = Add(new StatusBar(control, 0, 10));
  bar->SetFrame(FWRect(5, 5, 105, 19));
  bar->SetItemId(9);
  Load(WriteLayout(control));
  FWView* back = Root()->FirstChild();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(dynamic_cast<StatusBar*>(back), nullptr);
  EXPECT_EQ(back->GetItemId(), 9);
  EXPECT_EQ(back->GetFrame(), FWRect(5, 5, 105, 19));
}

TEST_F(ControlRecords, AnUnknownVersionKeepsTheConstructionDefaultsAndTheNextRecordStillReads) {
  std::vector<std::uint8_t> bytes =
      Compile(R"(view CheckBox { frame 10 10 80 26 id 1 title "Check" unchecked light }
                 view StaticText { frame 1 30 30 43 id 2 text "Next" })");
  // The check box's record begins after its class name's NUL and its length.
  const std::string name = "CheckBox";
  // The search stops at the first "CheckBox" in the bytes. That is the class name of the record,
  // as the title is just "Check".
  auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(at, bytes.end());
  // From the start of the name it is 8 letters, 1 NUL and 4 bytes of length, so the version lies
  // 13 bytes on. The assertion below proves the offset before the byte is overwritten.
  const std::size_t versionAt = std::size_t(at - bytes.begin()) + name.size() + 1 + 4;
  ASSERT_EQ(bytes[versionAt], kCheckBoxRecordVersion);
  bytes[versionAt] = 7;
  Load(bytes);
  auto* box = dynamic_cast<CheckBox*>(Root()->FirstChild());
  ASSERT_NE(box, nullptr);
  // The source asks for unchecked, a light title and the text "Check", so these three values can
  // only be the construction defaults and not fields read from the record.
  EXPECT_TRUE(box->GetValue());
  EXPECT_FALSE(box->GetLightTitle());
  EXPECT_TRUE(box->GetTitle().IsEmpty());
  EXPECT_EQ(box->GetItemId(), 1);  // the view's own record is read
  // The label is found because the reader steps over the unknown record by its length and needs no
  // knowledge of what is inside.
  auto* label = dynamic_cast<StaticText*>(box->NextPeer());
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->GetLabelText().CString(), "Next");
}

TEST(ControlKinds, FixedWideAndTallControlsAnswerByTheTable) {
  CheckBox box;
  Divider divider;
  divider.SetFrame(FWRect(0, 0, 1, 1));  // vertical
  StatusBar bar;
  // A row holds a control, the kind asked for and the kind it must answer with. The check box
  // gives 9 whatever is asked, while the answers of the divider and the bar depend on the
  // question: the vertical divider turns 2 into 7 and 4 into 8.
  const struct {
    FWView* view;
    std::int32_t asked, answer;
  } cases[] = {
      {&box, 1, 9},      {&box, 5, 9},      {&box, 42, 9},     {&divider, 6, 9},  {&divider, 2, 7},
      {&divider, 4, 8},  {&divider, 0, 0},  {&bar, 1, 5},      {&bar, 4, 6},      {&bar, 8, 9},
      {&bar, 10, 10},
  };
  for (const auto& c : cases) {
    FWStr<255> name;
    c.view->GetClassName(name);
    EXPECT_EQ(c.view->GetControlKind(c.asked), c.answer) << name.CString() << " asked for " << c.asked;
  }
  // Direction follows from the frame: 100 by 1 is horizontal, whereas the 1 by 1 divider above
  // counts as vertical.
  Divider horizontal;
  horizontal.SetFrame(FWRect(0, 0, 100, 1));
  EXPECT_EQ(horizontal.GetControlKind(3), 5);
}

TEST_F(ControlRecords, ACheckBoxPrintsItsThreeLinesOfConstructionCode) {
  auto* box = Add(new CheckBox);
  const FWStr<31> title("Show");
  box->Create(control, FWPoint(20, 10), &title);
  std::string code;
  box->PrintConstructionCode(code);
  // The control was made at FWPoint(20, 10), vertical first, and the printed code gives the
  // horizontal part first, hence 10, 20. The object number differs from run to run of the fixture,
  // so it is taken from the control.
  EXPECT_EQ(code, "\t\tpoint.Set(10, 20);\n\t\tstring.Set(\"Show\");\n\t\tviewArray[" +
                      std::to_string(box->GetObjectNumber()) + "] = new CheckBox(window, point, &string);\n");
}

}  // namespace
