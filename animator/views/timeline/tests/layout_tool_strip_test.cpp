// The layout strip's buttons 5 to 11: the rows menu with its kind
// sub-menus, the cell sizes, the range commands of the time pane's selected
// cells in one undo step, the render range and the label names.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/dialogs/layout_dialog_services.h"
#include "animator/dialogs/value_sheet_services.h"
#include "animator/handoff/render_range_services.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_hide.h"
#include "animator/scene/element_access.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/views/timeline/layout_tool_strip.h"
#include "animator/views/timeline/tests/timeline_test_support.h"

namespace timeline_test {
namespace {

// Records every operation as a line of text, with the pane it was given.
class SheetDouble : public ValueSheetServices {
 public:
  // Each override turns its arguments into one line with the mode first, so a test compares
  // strings such as "set 2 2.5" instead of separate fields.
  void ValueSheet_SetValues(LayoutPane* p, std::int32_t mode, double value) override {
    Note(p, "set " + std::to_string(mode) + " " + Num(value));
  }
  void ValueSheet_ApplyExpression(LayoutPane* p, const std::string& text) override { Note(p, "expression " + text); }
  void ValueSheet_Transform(LayoutPane* p, std::int32_t mode, double amount) override {
    Note(p, "transform " + std::to_string(mode) + " " + Num(amount));
  }
  void ValueSheet_Randomize(LayoutPane* p, std::int32_t mode, double amount, std::int32_t seed) override {
    Note(p, "random " + std::to_string(mode) + " " + Num(amount) + " " + std::to_string(seed));
  }
  void ValueSheet_Interpolate(LayoutPane* p, std::int32_t mode) override { Note(p, "interpolate " + std::to_string(mode)); }
  void ValueSheet_Repeat(LayoutPane* p, std::int32_t mode) override { Note(p, "repeat " + std::to_string(mode)); }
  // The letters mark the fields: a amplitude, c cycles, p phase, d decay, fi the fade-in exponent
  // and length, fo the fade-out length. "inv" is added only when the wave is inverted, so its
  // absence is checked as well.
  void ValueSheet_Oscillate(LayoutPane* p, std::int32_t mode, const ValueSheetOscillation& w) override {
    Note(p, "oscillate " + std::to_string(mode) + " a" + Num(w.amplitude) + " c" + Num(w.cycles) + " p" + Num(w.phase) +
                " d" + Num(w.decay) + " fi" + Num(w.fadeInExponent) + "/" + Num(w.fadeInLength) + " fo" +
                Num(w.fadeOutLength) + (w.invert ? " inv" : ""));
  }
  // "%g" drops trailing zeros, so 2.5 prints as "2.5" and 0 as "0", where std::to_string would
  // give "2.500000" and make the expected lines unreadable.
  static std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  // The throw comes before anything is stored, so a failed call leaves no trace in the lists.
  // inStep is sampled while the operation runs, since afterwards the undo step is closed again; it
  // describes the latest call only.
  void Note(LayoutPane* p, const std::string& what) {
    if (throwing) throw std::runtime_error("sheet failed");
    calls.push_back(what);
    panes.push_back(p);
    inStep = Undo_RecordStream() != nullptr;
  }
  std::vector<std::string> calls;
  std::vector<LayoutPane*> panes;
  bool inStep = false, throwing = false;
};

// The test sets the answers before the click, and they stay in force for later clicks until it
// changes them.
class DialogDouble : public LayoutDialogServices {
 public:
  // The starting value is saved before an answer can overwrite it. Value and text are each written
  // only for their own kind of answer, so a cancelled dialog leaves both as the caller passed
  // them.
  std::int32_t DFWModalSingleFloat(std::int16_t prompt, double minimum, double maximum, double& value,
                                   std::string& text) override {
    prompts.push_back(prompt);
    initial = value;
    // Both limits must be infinite and of the right sign; a single open end does not count as
    // unbounded.
    unbounded = std::isinf(minimum) && minimum < 0 && std::isinf(maximum) && maximum > 0;
    if (answer == kSingleFloatNumber) value = number;
    if (answer == kSingleFloatText) text = expression;
    return answer;
  }
  // seenRandom takes the options as the strip passed them in, before the answer replaces them.
  // That is how a test sees which settings the dialog opened with.
  bool DFWModalRandom(std::int16_t prompt, ValueSheetRandomOptions& o) override {
    prompts.push_back(prompt);
    seenRandom = o;
    if (ok) o = random;
    return ok;
  }
  bool DFWModalJolt(std::int16_t prompt, ValueSheetJoltOptions& o) override {
    prompts.push_back(prompt);
    if (ok) o = jolt;
    return ok;
  }
  bool DFWModalSpring(std::int16_t prompt, ValueSheetSpringOptions& o) override {
    prompts.push_back(prompt);
    if (ok) o = spring;
    return ok;
  }
  // The sizes offered are kept even when the dialog is cancelled; the caller's sizes change only
  // on OK.
  bool DFWModalCellSize(std::int32_t& rowHeight, std::int32_t& cellWidth) override {
    sizesShown = {rowHeight, cellWidth};
    if (ok) rowHeight = sizes.first, cellWidth = sizes.second;
    return ok;
  }
  bool AskForLabelNames() override {
    ++labelNames;
    return ok;
  }
  std::int32_t answer = kSingleFloatCancelled;
  // The initial value -1 matches none of the defaults the tests expect (0 and 1), so a dialog that
  // never ran cannot pass for one that did.
  double number = 0, initial = -1;
  bool unbounded = false;
  std::string expression;
  bool ok = true;
  ValueSheetRandomOptions random, seenRandom;
  ValueSheetJoltOptions jolt;
  ValueSheetSpringOptions spring;
  std::pair<std::int32_t, std::int32_t> sizes{0, 0}, sizesShown{0, 0};
  std::vector<std::int16_t> prompts;
  int labelNames = 0;
};

class RangeDouble : public RenderRangeServices {
 public:
  void SetRenderRangeMode(std::int32_t item) override { items.push_back(item); }
  std::vector<std::int32_t> items;
};

class ToolStripTest : public TimelineTest {
 protected:
  // The doubles go in after the base fixture is up. The sheet options outlive a single test, so
  // they are put back to their defaults here; otherwise the settings kept by one test would be the
  // starting point of the next.
  void SetUp() override {
    TimelineTest::SetUp();
    ValueSheets::Install(&sheets);
    LayoutDialogs::Install(&dialogs);
    RenderRanges::Install(&ranges);
    ValueSheet_Options() = ValueSheetOptions{};
  }
  // The installed pointers lead to members of this fixture, so they are withdrawn before the
  // members are destroyed.
  void TearDown() override {
    ValueSheets::Install(nullptr);
    LayoutDialogs::Install(nullptr);
    RenderRanges::Install(nullptr);
    TimelineTest::TearDown();
  }
  // Presses the button with the pop-up answering the choice.
  void Run(std::int32_t button, std::int32_t choice) {
    // A choice of 0 stands for a menu closed without a pick. An item of a sub-menu carries the
    // sub-menu's number in the upper 16 bits and the item below: (231 << 16) | 3 is 15138819.
    choices = {choice};
    LayoutToolStrip_Click(View(), button, FWPoint());
  }
  SheetDouble sheets;
  DialogDouble dialogs;
  RangeDouble ranges;
};

// Walks the menus of buttons 7, 8 and 9 through a table and checks for each item which operation
// runs, on which pane, and that an undo step is open during the call and closed after it.
TEST_F(ToolStripTest, RangeMenusRunTheirOperationOnTheTimePaneInOneStep) {
  struct Case {
    std::int32_t button, item;
    std::int32_t answer;  // of the single-number dialog
    const char* call;     // nullptr: nothing runs
  };
  // Both a number and an expression are ready, so the kind of answer alone decides which of them
  // reaches the sheet.
  dialogs.number = 2.5;
  dialogs.expression = "+3";
  // The item number is not the mode. Under button 9 items 1 to 3 give modes 1 to 3, item 4 runs
  // nothing, and items 5 to 7 give modes 4 to 6. Under button 7 items 2, 5 and 6 ask for a number
  // first, and only item 2 also takes an expression. The answer 0 is a filler in rows whose item
  // opens no number dialog.
  for (const Case& c : {Case{7, 1, 0, "set 1 0"}, {7, 2, kSingleFloatNumber, "set 2 2.5"},
                        {7, 2, kSingleFloatText, "expression +3"}, {7, 2, kSingleFloatCancelled, nullptr},
                        {7, 3, 0, nullptr}, {7, 4, 0, "transform 1 0"}, {7, 5, kSingleFloatNumber, "transform 2 2.5"},
                        {7, 5, kSingleFloatCancelled, nullptr}, {7, 6, kSingleFloatNumber, "transform 3 2.5"},
                        {8, 1, 0, "interpolate 1"}, {8, 2, 0, "interpolate 2"}, {8, 3, 0, nullptr},
                        {9, 1, 0, "repeat 1"}, {9, 2, 0, "repeat 2"}, {9, 3, 0, "repeat 3"}, {9, 4, 0, nullptr},
                        {9, 5, 0, "repeat 4"}, {9, 6, 0, "repeat 5"}, {9, 7, 0, "repeat 6"}, {9, 8, 0, nullptr}}) {
    // Emptied for each case, so that entry 0 below belongs to this case and not to an earlier one.
    sheets.calls.clear();
    sheets.panes.clear();
    dialogs.answer = c.answer;
    Run(c.button, c.item);
    // The menu numbers do not follow the button order: button 8 shows 533 and button 9 shows 532.
    const std::int32_t menu = c.button == 7 ? 531 : c.button == 8 ? 533 : 532;
    EXPECT_EQ(popups.back().menu, menu);
    const std::string label = std::to_string(menu) + " item " + std::to_string(c.item);
    if (!c.call) {
      EXPECT_TRUE(sheets.calls.empty()) << label;
      continue;
    }
    // Has to stop the test on failure, because the next checks read entry 0.
    ASSERT_EQ(sheets.calls.size(), 1u) << label;
    EXPECT_EQ(sheets.calls[0], c.call) << label;
    EXPECT_EQ(sheets.panes[0], &Grid()->grid.panes[3]) << label;
    EXPECT_TRUE(sheets.inStep) << label << ": inside the undo step";
    EXPECT_EQ(Undo_RecordStream(), nullptr) << label << ": the step is closed";
  }
}

// The dialog double answers "cancelled" by default, so this looks only at how the dialogs open.
// Item 5 starts at 1 and the other two at 0.
TEST_F(ToolStripTest, TheNumberDialogsStartAtTheirDefaultsWithoutBounds) {
  for (auto [item, prompt, initial] : {std::tuple{2, 16, 0.0}, {5, 17, 1.0}, {6, 18, 0.0}}) {
    dialogs.prompts.clear();
    Run(7, item);
    ASSERT_EQ(dialogs.prompts.size(), 1u) << item;
    EXPECT_EQ(dialogs.prompts[0], prompt) << item;
    EXPECT_EQ(dialogs.initial, initial) << item;
    EXPECT_TRUE(dialogs.unbounded) << item;
  }
}

TEST_F(ToolStripTest, ARangeCommandPostsTheSceneUpdateAndTheStepAndRepeatsAlsoARedraw) {
  // Codes left over from the set-up would otherwise count as posted by the command.
  Drain();
  auto has = [](const std::vector<std::int32_t>& codes, std::int32_t c) {
    return std::find(codes.begin(), codes.end(), c) != codes.end();
  };
  Run(7, 1);
  // Reading the codes also takes them out of the queue; the check for an empty list at the end
  // depends on that.
  std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_TRUE(has(codes, 36));
  EXPECT_TRUE(has(codes, 39));
  EXPECT_FALSE(has(codes, 1)) << "values redraw nothing more";
  Run(9, 1);
  codes = PostedCodes();
  for (std::int32_t c : {1, 36, 39}) EXPECT_TRUE(has(codes, c)) << c;
  // Closed without a choice: nothing at all.
  Run(9, 0);
  Run(7, 0);
  EXPECT_TRUE(PostedCodes().empty());
}

// The exception travels out through the click, and the step has to be closed on the way. A step
// left open would go on recording whatever came next.
TEST_F(ToolStripTest, AFailingOperationStillClosesItsUndoStep) {
  sheets.throwing = true;
  EXPECT_THROW(Run(8, 1), std::runtime_error);
  EXPECT_EQ(Undo_RecordStream(), nullptr);
  sheets.throwing = false;
  Run(8, 2);
  // The failed call was never noted, so the list holds the second command alone.
  EXPECT_EQ(sheets.calls, (std::vector<std::string>{"interpolate 2"})) << "the next command runs as usual";
}

// The percent flag picks the mode and divides the amount by 100: random 50 with percent runs as
// mode 2 with 0.5, and 0.25 without it as mode 1 with 0.25. Jolt uses oscillation modes 2 and 1 in
// the same way, with phase 0 and no fades; spring uses 4 with percent and 3 without.
TEST_F(ToolStripTest, NoiseJoltAndSpringTakeTheirDialogsSettingsAndKeepThemForTheNextUse) {
  dialogs.random = {50, 7, true};
  Run(7, 7);
  dialogs.random = {0.25, 3, false};
  Run(7, 7);
  EXPECT_EQ(dialogs.seenRandom.seed, 7) << "the last settings come back";
  dialogs.jolt = {20, 3, 2, true, true};
  Run(7, 8);
  dialogs.jolt = {0.5, 2, 1, false, false};
  Run(7, 8);
  dialogs.spring = {10, 2, 45, 2, 0.25, 3, 0.5, false, true};
  Run(7, 9);
  // Only the flag changes, so the two spring lines differ just in mode and amplitude: 10 becomes
  // 10 / 100 = 0.1.
  dialogs.spring.percent = true;
  Run(7, 9);
  EXPECT_EQ(sheets.calls, (std::vector<std::string>{
                              "random 2 0.5 7", "random 1 0.25 3",
                              "oscillate 2 a0.2 c3 p0 d2 fi1/0 fo0 inv", "oscillate 1 a0.5 c2 p0 d1 fi1/0 fo0",
                              "oscillate 3 a10 c2 p45 d3 fi2/0.25 fo0.5 inv", "oscillate 4 a0.1 c2 p45 d3 fi2/0.25 fo0.5 inv"}));
  EXPECT_EQ(dialogs.prompts, (std::vector<std::int16_t>{19, 19, 20, 20, 21, 21}));
  // Cancelled: nothing runs and the settings stay; a new scene resets them.
  dialogs.ok = false;
  sheets.calls.clear();
  Run(7, 7);
  EXPECT_TRUE(sheets.calls.empty());
  // Seed 3 comes from the second random dialog, the last one confirmed.
  EXPECT_EQ(ValueSheet_Options().random.seed, 3);
  Layout_ResetOptions();
  EXPECT_EQ(ValueSheet_Options().random.seed, 1);
  EXPECT_EQ(ValueSheet_Options().spring.fadeInLength, 0.33);
}

TEST_F(ToolStripTest, TheKindSubMenusHideAndShowTheRowsOfOneKind) {
  Element* camera = Add(kKindCamera);
  Element* group = Add(kKindGroup);
  Element* light = Add(kKindLight);
  Layout_RebuildAll();
  Drain();
  // Probes by trying to hide the element. Element_SetLayoutShown answers whether it changed
  // anything, so true means the row was shown, and it is shown again at once; false means it was
  // hidden already.
  auto hidden = [](Element* e) { return Element_SetLayoutShown(e, false) ? (Element_SetLayoutShown(e, true), false) : true; };
  // Sub-menu 231 item 3 is the groups.
  Run(5, (231 << 16) | 3);
  // The pop-up is the rows menu itself, even though the choice came from one of its sub-menus.
  EXPECT_EQ(popups.back().menu, 527);
  EXPECT_TRUE(hidden(group));
  EXPECT_FALSE(hidden(camera));
  EXPECT_FALSE(hidden(light));
  const std::vector<std::int32_t> codes = PostedCodes();
  EXPECT_EQ(codes, (std::vector<std::int32_t>{19, 25, 26, 39}));
  // Sub-menu 232 is the showing counterpart of 231, with the same item numbers for the kinds.
  Run(5, (232 << 16) | 3);
  EXPECT_FALSE(hidden(group));
  // Items 15 and 19 for the selection, 16 and 20 for the rest.
  Selection_Add(light);
  Run(5, 15);
  EXPECT_TRUE(hidden(light));
  EXPECT_FALSE(hidden(camera));
  // Only the light is selected, so the camera belongs to the rest.
  Run(5, 16);
  EXPECT_TRUE(hidden(camera));
  Run(5, 19);
  EXPECT_FALSE(hidden(light));
  Drain();
  // Nothing changed: nothing posted.
  Run(5, 19);
  Run(5, (231 << 16) | 13);
  EXPECT_TRUE(PostedCodes().empty());
}

// Item 1 opens the channel rows and item 10 closes them, so the row count has to return to exactly
// where it started.
TEST_F(ToolStripTest, TheRowsMenusViewCommandsOpenRowsAndPostTheRows) {
  Element* group = Add(kKindGroup);
  Layout_RebuildAll();
  const std::int32_t before = Grid()->grid.rowCount;
  Drain();
  Run(5, 1);
  EXPECT_GT(Grid()->grid.rowCount, before) << "the element's channel rows";
  const std::vector<std::int32_t> codes = PostedCodes();
  for (std::int32_t c : {19, 26}) EXPECT_NE(std::find(codes.begin(), codes.end(), c), codes.end()) << c;
  Run(5, 10);
  EXPECT_EQ(Grid()->grid.rowCount, before);
  (void)group;
}

TEST_F(ToolStripTest, TheCellSizeDialogGivesTheGridItsSizes) {
  // The double still answers 0 by 0 here, which the grid refuses; this run only shows which sizes
  // the dialog was offered.
  Run(6, 1);
  EXPECT_EQ(popups.back().menu, 528);
  EXPECT_EQ(dialogs.sizesShown.first, 18) << "the grid's row height";
  dialogs.sizes = {24, 80};
  Drain();
  Run(6, 1);
  EXPECT_EQ(Grid()->grid.rowHeight, 24);
  EXPECT_EQ(Grid()->grid.panes[3].sheetColumnWidth, 80);
  EXPECT_EQ(PostedCodes(), (std::vector<std::int32_t>{26, 26, 26, 39}));
  // Cancelled, closed without a choice, or sizes the grid cannot draw:
  // nothing changes.
  dialogs.sizes = {0, 80};
  Run(6, 1);
  dialogs.sizes = {30, -4};
  Run(6, 1);
  dialogs.ok = false;
  dialogs.sizes = {30, 90};
  Run(6, 1);
  Run(6, 0);
  EXPECT_EQ(Grid()->grid.rowHeight, 24);
  EXPECT_TRUE(PostedCodes().empty());
}

// The marked item reflects the current mode, 3, and not the pick. The pick goes to the setter
// unchanged, and a menu closed with 0 does not reach it.
TEST_F(ToolStripTest, TheRenderRangeChoiceGoesToTheRenderRangeSetter) {
  gProjectTime.rangeMode = 3;
  Run(10, 2);
  EXPECT_EQ(popups.back().menu, 235);
  EXPECT_EQ(popups.back().marked, 3) << "the range mode is marked";
  Run(10, 0);
  EXPECT_EQ(ranges.items, (std::vector<std::int32_t>{2}));
}

TEST_F(ToolStripTest, LabelItemOneOpensTheLabelNamesDialog) {
  Element* e = Add(kKindGroup);
  // A label other than 0 is set first, so a label applied or cleared by mistake would show.
  Element_SetLabel(e, 4);
  Selection_Add(e);
  Run(11, 1);
  EXPECT_EQ(dialogs.labelNames, 1);
  EXPECT_EQ(Element_GetLabel(e), 4) << "no label applied";
  Run(11, 2);
  EXPECT_EQ(dialogs.labelNames, 1) << "the separator does nothing";
}

// Each value is tried in all the dialogs that feed an operation. In jolt it sits in the cycles and
// in spring in the fade-in length, so fields other than the amount are covered as well. The
// dialogs are confirmed, so only the check on the values can hold the operations back.
TEST_F(ToolStripTest, NumbersThatAreNotFiniteReachNoOperation) {
  const double bad[3] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
  for (double v : bad) {
    dialogs.answer = kSingleFloatNumber;
    dialogs.number = v;
    for (std::int32_t item : {2, 5, 6}) Run(7, item);
    dialogs.random = {v, 1, false};
    Run(7, 7);
    dialogs.jolt = {1, v, 1, false, false};
    Run(7, 8);
    dialogs.spring = {1, 1, 0, 1, v, 1, 0.33, false, false};
    Run(7, 9);
  }
  EXPECT_TRUE(sheets.calls.empty()) << sheets.calls.size() << " operations ran";
  EXPECT_EQ(Undo_RecordStream(), nullptr);
}

}  // namespace
}  // namespace timeline_test
