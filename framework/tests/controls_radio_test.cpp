// Radio button sets: layout, presses, values, rows, copies and records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/fw_exception.h"
#include "framework/controls/control_support.h"
#include "framework/controls/radio_button_set.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/layout_test_support.h"
#include "framework/tests/tracking_recorder.h"

namespace {

// Checks radio button sets from creation to loading: geometry, selection by press and by value,
// row alignment, duplicates, and records with a wrong button count. Make builds a set from plain
// strings and adds it to the window's tree, where presses and lookups by id find it. Selection is
// checked in three ways: by the value, by the pixel in the middle of a mark, and by the notices
// sent to the recorder and the attached action.
class RadioSets : public ControlsTest {
 protected:
  // The point is given as row, then column. The labels are all stored before their addresses are
  // taken, since a growing vector would move them. Strings and pointers last only until Make
  // returns.
  RadioButtonSet* Make(FWPoint at, const std::vector<std::string>& texts) {
    std::vector<FWDynamicString> labels;
    for (const std::string& t : texts) labels.emplace_back(t.c_str());
    std::vector<const FWString*> pointers;
    for (const FWDynamicString& l : labels) pointers.push_back(&l);
    auto* set = Add(new RadioButtonSet);
    set->Create(control, at, std::int32_t(texts.size()), pointers.data());
    return set;
  }
};

// Counts the runs of its action.
class CountingAction : public FWViewAttachment {
 public:
  // The action is a local of the test, so releasing it must not delete it.
  void Release() override {}
  void Perform(FWView*) override { ++runs; }
  int runs = 0;
};

TEST_F(RadioSets, LayoutFollowsTheWidestLabel) {
  RadioButtonSet* set = Make(FWPoint(10, 20), {"One", "Second one", "Third"});
  const int w = std::max({FWControlTextWidth(FWDynamicString("One")), FWControlTextWidth(FWDynamicString("Second one")),
                          FWControlTextWidth(FWDynamicString("Third"))});
  EXPECT_EQ(set->GetLabelWidth(), w);
  // Each button takes 14 rows, so three reach from 10 to 52. The 16 columns before the text hold
  // the mark.
  EXPECT_EQ(set->GetFrame(), FWRect(20, 10, 20 + w + 16, 52));
  EXPECT_EQ(set->GetButton(1).mark, FWRect(21, 25, 33, 37));
  // The hit rectangle is 15 rows high, one more than the distance between buttons, so it shares a
  // row with the next one. It also reaches one column past the frame.
  EXPECT_EQ(set->GetButton(1).hit, FWRect(20, 24, 20 + w + 17, 39));
  EXPECT_EQ(set->GetLabel(1).origin, FWPoint(35, 36));
  // Without labels: marks only, 16 wide.
  auto* bare = Add(new RadioButtonSet);
  bare->Create(control, FWPoint(100, 100), 2, nullptr);
  EXPECT_EQ(bare->GetFrame(), FWRect(100, 100, 116, 128));
  EXPECT_FALSE(bare->HasLabels());
}

TEST_F(RadioSets, PressesSelectOnlyWhenReleasedOnTheButton) {
  RadioButtonSet* set = Make(FWPoint(10, 20), {"A", "B", "C"});
  TrackingRecorder recorder;
  set->SetCommandTarget(&recorder);
  CountingAction action;
  set->SetAttachment(&action);
  FWDrawContext context(control);
  set->Draw(&context);
  const FWRect second = set->GetButton(1).mark;
  // The marks are 12 by 12, so 6 in from the corner is the middle, where a selected mark differs
  // from an unselected one. Button 0 is selected at first, which makes this the colour of an
  // unselected mark.
  const std::uint32_t offPixel = Pixel(second.left + 6, second.top + 6);
  // Off the button at release: nothing changes, nobody is told.
  Click(set, 25, 30, {At(25, 31, true), At(200, 200, true), At(200, 200, false)});
  EXPECT_EQ(set->GetValue(), 0);
  EXPECT_EQ(recorder.log, "");
  EXPECT_EQ(action.runs, 0);
  EXPECT_EQ(Pixel(second.left + 6, second.top + 6), offPixel);
  // Released on it: selected, the old one drawn off, the action and one notice.
  const FWRect first = set->GetButton(0).mark;
  // This has to be read before the click, while button 0 is still the selected one.
  const std::uint32_t selectedPixel = Pixel(first.left + 6, first.top + 6);
  Click(set, 25, 30, {At(25, 31, true), At(25, 31, false)});
  EXPECT_EQ(set->GetValue(), 1);
  EXPECT_EQ(recorder.log, "C");
  EXPECT_EQ(action.runs, 1);
  // Nothing calls Draw after the click, so the press itself has to have redrawn both marks.
  EXPECT_EQ(Pixel(second.left + 6, second.top + 6), selectedPixel);
  EXPECT_EQ(Pixel(first.left + 6, first.top + 6), offPixel);
  // The selected button again: nothing, unless the set always notifies.
  Click(set, 25, 30, {At(25, 30, false)});
  EXPECT_EQ(recorder.log, "C");
  set->SetAlwaysNotify(true);
  Click(set, 25, 30, {At(25, 30, false)});
  EXPECT_EQ(recorder.log, "CC");
  // The set stays in the window's tree after the action goes out of scope, so the action is taken
  // off first.
  set->SetAttachment(nullptr);
}

TEST_F(RadioSets, ValuesOutsideTheButtonsShowNone) {
  RadioButtonSet* set = Make(FWPoint(10, 20), {"A", "B", "C"});
  set->SetItemId(5);
  FWDrawContext context(control);
  set->SetValue(1);
  set->Draw(&context);
  const FWRect second = set->GetButton(1).mark;
  const std::uint32_t selected = Pixel(second.left + 6, second.top + 6);
  // The values are one below the first button and well past the last, 8 for a set of three.
  for (std::int32_t v : {-1, 3 + 5}) {
    set->SetValue(v);
    set->Draw(&context);
    EXPECT_NE(Pixel(second.left + 6, second.top + 6), selected) << v;
    for (int i = 0; i < 3; ++i) {
      const FWRect m = set->GetButton(i).mark;
      EXPECT_NE(Pixel(m.left + 6, m.top + 6), selected) << v << " button " << i;
    }
  }
  // The 8 set last was limited to the count, 3, which is one past the last button.
  EXPECT_EQ(set->GetValue(), 3);
  EXPECT_TRUE(FWSetRadioButtonSetValue(control, 5, 2, nullptr));
  EXPECT_EQ(FWGetRadioButtonSetValue(control, 5), 2);
  // An unknown id reads as 0, the same as a set with its first button selected; only the setter's
  // false tells them apart.
  EXPECT_EQ(FWGetRadioButtonSetValue(control, 99), 0);
  EXPECT_FALSE(FWSetRadioButtonSetValue(control, 99, 1, nullptr));
}

TEST_F(RadioSets, AlignedToRowsEveryButtonTakesPresses) {
  RadioButtonSet* set = Make(FWPoint(0, 20), {"A", "B", "C"});
  set->AlignToRows(FWRect(100, 30, 200, 50), FWRect(100, 54, 200, 74));
  // The rows start 24 apart and buttons normally 14, which leaves a spacing of 10. A mark 12 high
  // is centred in a row 20 high, so the first starts at 30 + 4 = 34.
  EXPECT_EQ(set->GetSpacing(), 10);
  EXPECT_EQ(set->GetButton(0).mark.top, 34);
  EXPECT_EQ(set->GetButton(1).mark.top - set->GetButton(0).mark.top, 24);
  const FWRect third = set->GetButton(2).hit;
  EXPECT_GE(set->GetFrame().bottom, set->GetButton(2).mark.bottom);
  // The third button now lies below the original frame, which ended at row 42. A press there finds
  // the set only if the frame has grown with the spacing.
  const FWPoint at(std::int16_t(third.bottom - 2), std::int16_t(third.left + 3));
  EXPECT_EQ(control->ViewMngr().FindViewAt(at, false), set);
}

TEST_F(RadioSets, ADuplicateHasEveryLabel) {
  std::vector<std::string> texts;
  for (int i = 0; i < 20; ++i) texts.push_back("Choice " + std::to_string(i));
  RadioButtonSet* set = Make(FWPoint(0, 0), texts);
  // The test owns the copy, which is never added to the window's tree.
  std::unique_ptr<FWView> copy(set->Duplicate(FWPoint(5, 7)));
  auto* dup = dynamic_cast<RadioButtonSet*>(copy.get());
  ASSERT_NE(dup, nullptr);
  ASSERT_EQ(dup->GetCount(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(dup->GetLabel(i).text, FWDynamicString(texts[std::size_t(i)].c_str()));
  EXPECT_EQ(dup->GetFrame().left, 7);
  EXPECT_EQ(dup->GetFrame().top, 5);
}

TEST_F(RadioSets, ACountTheRecordCannotHoldIsADamagedLayout) {
  std::vector<std::uint8_t> bytes = CompileLayout(R"(view ParentWindow { frame 0 0 300 200
      view RadioButtonSet { frame 10 10 60 52 id 3 button "One" button "Two" value 1 } })");
  {
    // The undamaged bytes must load first, so that the failures below come from the changed count
    // alone.
    LayoutFile file({{300, bytes}});
    ASSERT_TRUE(control->ViewMngr().LoadFromResource(300));
    auto* set = dynamic_cast<RadioButtonSet*>(control->ViewMngr().FindViewById(3));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetCount(), 2);
    EXPECT_EQ(set->GetValue(), 1);
    EXPECT_EQ(set->GetLabel(1).text, FWDynamicString("Two"));
  }
  // The count 2, the first button's rectangles, reserved word and origin
  // (all zero), then its label.
  std::vector<std::uint8_t> count{0, 0, 0, 2};
  count.resize(4 + 24, 0);
  count.insert(count.end(), {'O', 'n', 'e', 0});
  // The four count bytes alone could turn up elsewhere in the layout; with the zeros and the first
  // label behind them the match is the button list.
  auto at = std::search(bytes.begin(), bytes.end(), count.begin(), count.end());
  ASSERT_NE(at, bytes.end());
  // The counts tried are a huge one, one button more than the record holds, and a negative one.
  for (std::int32_t damaged : {0x7FFFFFFF, 3, -1}) {
    SCOPED_TRACE(damaged);
    std::vector<std::uint8_t> patched = bytes;
    const std::size_t i = std::size_t(at - bytes.begin());
    for (int b = 0; b < 4; ++b) patched[i + std::size_t(b)] = std::uint8_t(std::uint32_t(damaged) >> (24 - 8 * b));
    LayoutFile file({{301, patched}});
    EXPECT_THROW(control->ViewMngr().LoadFromResource(301), FWReadFailedException);
    // A damaged record may give no text at all or text without buttons. The && keeps find from
    // running on an empty result.
    EXPECT_FALSE(DumpLayout(patched).has_value() && DumpLayout(patched)->find("button") != std::string::npos);
  }
}

}  // namespace
