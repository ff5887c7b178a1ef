// The value operations of the sheets on a pane built row by row, with the
// real undo ring: the shared walk (order, marks, undo, locks, columns past a
// row), fill, set, invert, noise, interpolation, repetition, jolt and spring.
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/layout/tests/copy_values_fixture.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/layout/value_sheet_ops.h"
#include "animator/layout/value_sheet_walk.h"
#include "animator/scene/undo_ring.h"

namespace layout_test {
namespace {

constexpr std::int32_t kAScalar = 0x202, kAChannel = 0x102, kAElement = 0x10E, kAColour = 0x101, kBScalar = 0x402,
                       kBComponent = 0x404, kBTension = 0x406;
constexpr std::int32_t kFrames = 20;

// 20 frames at 30 per second; a camera with scalar channels 1030 (keys 0 at
// frame 1 and 19 at frame 20), 1040 (the constant 7), 1050 (a flag curve,
// 1) and a colour channel 2050 (red 200), and a sheet pane whose rows the
// test lays down.
class ValueSheetOpsTest : public LayoutDragTest {
 protected:
  // Time comes first: an end time of 19 intervals gives the 20 frames, and the timing curve, a
  // global, holds their sample times. That curve is cleared again in TearDown.
  void SetUp() override {
    LayoutDragTest::SetUp();
    gProjectTime.endTime = (kFrames - 1) / 30.0;
    gProjectTime.frameCount = Time_FrameCount();
    // The frames' sample times, as the shell keeps them.
    TimingCurve_Init(&gProjectFrameCurve, 0, 1.0 / 30, 1, kFrames);
    UserFeedback::Install(&feedback);
    BusyCursor::Install(&cursor);
    camera = Add(kKindCamera);
    Channel* keyed = ChannelOf(camera, 1030);
    // Linear between 0 on frame 1 and 19 on frame 20, the curve rises by 1 per frame, so frame f
    // reads f - 1. Many expected values below rest on this.
    Channel_SetInterpolation(keyed, CurveLinear);
    for (auto [frame, v] : {std::pair{1, 0.0}, std::pair{20, 19.0}})
      ASSERT_TRUE(Channel_InsertKey(keyed, Time_FrameToTime(frame), ValueTypeDouble, &v));
    Channel_GetMainCurve(ChannelOf(camera, 1040))->constant = 7;
    CurveBlock* flag = Channel_GetMainCurve(ChannelOf(camera, 1050));
    // The unit makes this constant count as a flag, which is why inversion turns its 1 into 0 and
    // not into -1.
    flag->unit = 7;
    flag->constant = 1;
    Channel_GetCurve(MakeChannel(camera, 2050, ChannelColour), 3)->constant = 200;
    pane.frameMarks = FrameMarks_Create();
    pane.id = kPaneSheetA;
    scene_test::DrainChanges();
  }
  // The rows go while the camera their cells point to is still there, and the doubles are
  // uninstalled before the fixture that owns them ends.
  void TearDown() override {
    pane.rows.clear();
    BusyCursor::Install(nullptr);
    UserFeedback::Install(nullptr);
    TimingCurve_Clear(&gProjectFrameCurve);
    LayoutDragTest::TearDown();
  }

  Channel* Ch(std::int32_t id) { return Channel_FindById(Element_GetChannels(camera), id); }
  void Row(std::int32_t code, std::int32_t partId, std::int32_t columns = kFrames) {
    auto row = LayoutRow_Create(1, kRowDirty, 0, FWRect(0, 0, 100, 18), 0);
    LayoutCell_Set(row->cells[0], kCellSheetValues, code, camera, camera->kind, partId, 0, FWRect(0, 0, 100, 18));
    LayoutCell_AttachFrameMarks(pane.frameMarks, row->cells[0], columns);
    pane.rows.push_back(std::move(row));
  }
  void Select(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
    LayoutPane_SetAnchor(&pane, r1, 1, c1);
    LayoutGrid_SetSelection(&pane, r2, 1, c2);
  }
  // The sheet's values of a curve, frames 1 to 20.
  static std::vector<double> Frames(CurveBlock* c) {
    // Entry f - 1 holds frame f. The read includes the curve's frame entries, so an edited frame
    // shows its new value and the others show what the keys or the constant give.
    std::vector<double> out;
    for (std::int32_t f = 1; f <= kFrames; ++f)
      out.push_back(Curve_ValueAtFrame(c, f, Time_FrameToTime(f), Time_FrameToTime(f), 0));
    return out;
  }
  std::vector<double> Frames(std::int32_t id) { return Frames(Channel_GetMainCurve(Ch(id))); }
  static void Put(Channel* c, const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) Curve_FrameTablePut(Channel_GetMainCurve(c), std::int32_t(i + 1), values[i]);
  }
  // The operation in one undo step, as the layout view runs it.
  void Step(const std::function<void()>& op) {
    LayoutUndoStep step;
    op();
  }
  // Checks the two curve marks only, not those of channels or keys. A mark left on a curve would
  // make a later operation take it as already handled and pass it over.
  bool AnyMarkLeft() {
    for (Channel* c = Element_GetChannels(camera); c; c = Channel_Next(c)) {
      CurveBlock* curves[5];
      const int n = Channel_AllCurves(c, curves);
      for (int i = 0; i < n; ++i)
        if (curves[i]->flags & (kCurveHandledMark | kCurveRecordedMark)) return true;
    }
    return false;
  }

  CopyFeedbackDouble feedback;
  CursorDouble cursor;
  Element* camera = nullptr;
  LayoutPane pane;
};

// from and to are frame numbers, both included and counted from 1. v is a copy, so the caller's
// list stays as it was.
std::vector<double> Plus(std::vector<double> v, std::size_t from, std::size_t to, double d) {
  for (std::size_t i = from; i <= to; ++i) v[i - 1] += d;
  return v;
}

TEST_F(ValueSheetOpsTest, ABottomUpRightToLeftSelectionEqualsTheOrderedOneAndOneUndoRestoresIt) {
  Row(kAScalar, 1030);
  Row(kAScalar, 1040);
  const std::vector<double> keyed = Frames(1030), flat = Frames(1040);
  Step([&] {
    Select(1, 2, 2, 4);
    ValueSheet_Transform(&pane, 3, 5);
  });
  const std::vector<double> ordered = Frames(1030);
  EXPECT_EQ(ordered, Plus(keyed, 2, 4, 5));
  EXPECT_EQ(Frames(1040), Plus(flat, 2, 4, 5));
  Undo_PerformStep();
  EXPECT_EQ(Frames(1030), keyed);
  EXPECT_EQ(Frames(1040), flat);
  // Equal values alone could come from entries written back with the old numbers. An empty table
  // shows that the entries themselves are gone, so the reversed selection starts from the same
  // state.
  EXPECT_EQ(Curve_FrameTableCount(Channel_GetMainCurve(Ch(1030))), 0) << "the frame entries went with the undo";
  Step([&] {
    Select(2, 4, 1, 2);
    ValueSheet_Transform(&pane, 3, 5);
  });
  EXPECT_EQ(Frames(1030), ordered);
  EXPECT_EQ(Frames(1040), Plus(flat, 2, 4, 5));
}

// The element row reaches 1040 along with the camera's other channels, and the second row names it
// again. Added once, 5 turns 7 into 12; a second visit would give 17.
TEST_F(ValueSheetOpsTest, AnElementRowWithOneOfItsChannelRowsChangesTheChannelOnce) {
  Row(kAElement, 0);
  Row(kAScalar, 1040);
  const std::int32_t depth = Undo_Depth();
  Step([&] {
    Select(1, 1, 2, kFrames);
    ValueSheet_Transform(&pane, 3, 5);
  });
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_EQ(Frames(1040), std::vector<double>(kFrames, 12.0)) << "5 added once, not twice";
  EXPECT_EQ(Frames(1030), Plus(std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                    18, 19},
                               1, kFrames, 5));
  EXPECT_FALSE(AnyMarkLeft());
  Undo_PerformStep();
  EXPECT_EQ(Frames(1040), std::vector<double>(kFrames, 7.0));
  EXPECT_EQ(Frames(1030)[19], 19);
}

// The source column is limited to the selected columns 2 to 6: column 9 becomes 6, whose value is
// 5, and columns 1 and 0 become 2, whose value is 1. Frames 1 and 7 lie outside and keep 0 and 6.
TEST_F(ValueSheetOpsTest, FillTakesTheCurrentColumnHeldInsideTheSelectedColumns) {
  struct Case {
    std::int32_t current;
    double expected;  // 1030 is the frame number less one
  } cases[] = {{4, 3}, {9, 5}, {1, 1}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    pane.rows.clear();
    Curve_FreeFrameTable(Channel_GetMainCurve(Ch(1030)));
    Row(kAScalar, 1030);
    Select(1, 2, 1, 6);
    pane.selection.currentColumn = c.current;
    ValueSheet_SetValues(&pane, 1, 0);
    const std::vector<double> v = Frames(1030);
    for (std::int32_t f = 2; f <= 6; ++f) EXPECT_NEAR(v[f - 1], c.expected, 1e-9) << "frame " << f;
    EXPECT_NEAR(v[0], 0, 1e-9);
    EXPECT_NEAR(v[6], 6, 1e-9);
  }
}

// The inverse depends on the curve's unit: 255 - 200 = 55 and 255 - 255 = 0 for bytes, 1 - 1 = 0
// for the flag and -7 for the plain 7. Index 2 is frame 3, the one selected column.
TEST_F(ValueSheetOpsTest, InvertGivesTheComplementOfBytesAndFlagsAndTheNegativeOfNumbers) {
  Row(kAColour, 2050);
  Row(kAScalar, 1050);
  Row(kAScalar, 1040);
  Select(1, 3, 3, 3);
  ValueSheet_Transform(&pane, 1, 0);
  EXPECT_EQ(Frames(Channel_GetCurve(Ch(2050), 3))[2], 55) << "red 200";
  EXPECT_EQ(Frames(Channel_GetCurve(Ch(2050), 4))[2], 0) << "green 255";
  EXPECT_EQ(Frames(1050)[2], 0) << "a flag";
  EXPECT_EQ(Frames(1040)[2], -7);
  EXPECT_EQ(Frames(1040)[3], 7) << "outside the selection";
}

TEST_F(ValueSheetOpsTest, TheSameSeedGivesTheSameNoiseWithinTheAmount) {
  Row(kAScalar, 1030);
  Row(kAScalar, 1040);
  auto noise = [&](std::int32_t seed) {
    Step([&] {
      Select(1, 1, 2, kFrames);
      ValueSheet_Randomize(&pane, 1, 2, seed);
    });
    // The first 20 numbers are from 1030 and the next 20 from 1040. Undoing before the return
    // gives each run the same starting values, so only the seed can make two runs differ.
    std::vector<double> v = Frames(1030), w = Frames(1040);
    v.insert(v.end(), w.begin(), w.end());
    Undo_PerformStep();
    return v;
  };
  const std::vector<double> first = noise(3);
  EXPECT_EQ(noise(3), first);
  EXPECT_NE(noise(4), first);
  for (std::size_t i = 0; i < first.size(); ++i) {
    const double base = i < kFrames ? double(i) : 7.0;
    // The bound is a hair above the amount: 2 * 16384 / 16383 is about 2.00012. The base is the
    // rising line for the first channel and 7 for the second.
    EXPECT_LE(std::abs(first[i] - base), 2 * 16384.0 / 16383) << i;
  }
  // Frames 1 and 2 of the flat channel both start from 7, so different results mean different
  // random numbers.
  EXPECT_NE(first[kFrames], first[kFrames + 1]) << "each cell draws its own number";
}

// In sheet A the lock keeps frame 2 at 1. In sheet B the columns are the two keys, and both take
// 50 although the channel is still locked.
TEST_F(ValueSheetOpsTest, ALockedChannelIsSkippedInTheFrameSheetsAndEditedInTheKeySheet) {
  Channel* keyed = Ch(1030);
  keyed->flags |= ChannelLockedBit;
  Row(kAScalar, 1030);
  Select(1, 1, 1, 3);
  ValueSheet_SetValues(&pane, 2, 50);
  EXPECT_EQ(Frames(1030)[1], 1);
  pane.rows.clear();
  pane.id = kPaneSheetB;
  Row(kBScalar, 1030, 2);
  Select(1, 1, 1, 2);
  ValueSheet_SetValues(&pane, 2, 50);
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(keyed), 1), 50);
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(keyed), 2), 50);
}

// Three columns are selected, yet the curve has no key for them, so the value goes to its one
// constant. The count stays 1: no key is made.
TEST_F(ValueSheetOpsTest, AKeySheetCurveWithoutKeysTakesTheValueAsItsConstant) {
  pane.id = kPaneSheetB;
  Row(kBComponent, 1040, 3);
  Select(1, 1, 1, 3);
  ValueSheet_SetValues(&pane, 2, 9);
  EXPECT_EQ(Channel_GetMainCurve(Ch(1040))->constant, 9);
  EXPECT_EQ(Channel_GetMainCurve(Ch(1040))->count, 1);
}

TEST_F(ValueSheetOpsTest, ColumnsPastTheRowLeaveItAlone) {
  Row(kAScalar, 1040);
  const std::vector<double> before = Frames(1040);
  // A selection of 18 to 25 is not cut to the 20 columns: the row is left out whole, frames 18 to
  // 20 included. Column 0 alone holds no frame and changes nothing either.
  for (auto [c1, c2] : {std::pair{18, 25}, std::pair{0, 0}}) {
    SCOPED_TRACE(c2);
    Select(1, c1, 1, c2);
    ValueSheet_Transform(&pane, 3, 1);
    EXPECT_EQ(Frames(1040), before);
    EXPECT_EQ(Curve_FrameTableCount(Channel_GetMainCurve(Ch(1040))), 0);
  }
  // From column 0 the operation starts at column 1.
  Select(1, 0, 1, 2);
  ValueSheet_Transform(&pane, 3, 1);
  EXPECT_EQ(Frames(1040)[0], 8);
  EXPECT_EQ(Frames(1040)[1], 8);
  EXPECT_EQ(Frames(1040)[2], 7);
}

TEST_F(ValueSheetOpsTest, NoCurveKeepsAMarkAfterAnyOperationSoTheNextEditsAgain) {
  const std::vector<std::pair<std::string, std::function<void()>>> ops = {
      {"set", [&] { ValueSheet_SetValues(&pane, 2, 1); }},
      {"fill", [&] { ValueSheet_SetValues(&pane, 1, 0); }},
      {"expression", [&] { ValueSheet_ApplyExpression(&pane, "+1"); }},
      {"transform", [&] { ValueSheet_Transform(&pane, 2, 2); }},
      {"randomise", [&] { ValueSheet_Randomize(&pane, 1, 1, 1); }},
      {"interpolate", [&] { ValueSheet_Interpolate(&pane, 2); }},
      {"repeat", [&] { ValueSheet_Repeat(&pane, 1); }},
      {"jolt", [&] { ValueSheet_Oscillate(&pane, 1, ValueSheetOscillation{1, 1, 0, 1}); }},
  };
  Row(kAElement, 0);
  Row(kAChannel, 1030);
  Select(1, 2, 2, 5);
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    op();
    EXPECT_FALSE(AnyMarkLeft());
  }
  // The next operation edits every curve again.
  const std::vector<double> before = Frames(1040);
  ValueSheet_Transform(&pane, 3, 1);
  EXPECT_EQ(Frames(1040), Plus(before, 2, 5, 1));
}

TEST_F(ValueSheetOpsTest, TheExpressionStepsApplyInOrderToEachCell) {
  Row(kAScalar, 1040);
  Select(1, 1, 1, 2);
  // (7 + 3) / 2 gives 5; in the other order the steps would give 7 / 2 + 3 = 6.5.
  ValueSheet_ApplyExpression(&pane, "@+3;@/2");
  EXPECT_EQ(Frames(1040)[0], 5);
  EXPECT_EQ(Frames(1040)[2], 7);
}

// A text that is neither an expression nor a number, or one longer than a
// field holds (cut, it would be another expression), changes no cell.
TEST_F(ValueSheetOpsTest, AnExpressionThatCannotBeReadChangesNothing) {
  std::string steps;
  for (int i = 0; i < 70; ++i) steps += "@+1;";
  Row(kAScalar, 1040);
  Select(1, 1, 1, 2);
  for (const std::string& text : {std::string("abc"), std::string(), std::string("@+"), steps}) {
    SCOPED_TRACE(text.substr(0, 12));
    Curve_FreeFrameTable(Channel_GetMainCurve(Ch(1040)));
    ValueSheet_ApplyExpression(&pane, text);
    EXPECT_EQ(Frames(1040), std::vector<double>(kFrames, 7.0));
  }
  Curve_FreeFrameTable(Channel_GetMainCurve(Ch(1040)));
  // Each step is four characters, so 40 hold ten whole steps: 7 + 10 = 17. The full text of 70
  // steps has 280 and is refused as a whole.
  ValueSheet_ApplyExpression(&pane, steps.substr(0, 40));
  EXPECT_EQ(Frames(1040)[0], 17) << "ten steps that fit";
}

// Frame 3 starts at 100 between the edges 0 and 6. Mode 1 gives the midpoint 3. Mode 2 agrees with
// a cubic that has slopes g and h at the edges: 3 + (2 - 1) / 8 = 3.125. With a single column
// nothing lies between the edges and 100 stays.
TEST_F(ValueSheetOpsTest, InterpolationBlendsBetweenTheEdgesThatKeepTheirValues) {
  struct Case {
    std::int32_t mode, c1, c2;
    double at3;
  } cases[] = {{1, 2, 4, 3}, {2, 2, 4, 3.125}, {1, 3, 3, 100}, {2, 3, 3, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " columns " << c.c1 << "-" << c.c2);
    pane.rows.clear();
    // p = -6 before the block, a = 0, b = 6 and q = 6 after: g = 2, h = 1.
    Put(Ch(1040), {-6, 0, 100, 6, 6});
    Row(kAScalar, 1040);
    Select(1, c.c1, 1, c.c2);
    ValueSheet_Interpolate(&pane, c.mode);
    const std::vector<double> v = Frames(1040);
    EXPECT_DOUBLE_EQ(v[2], c.at3);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[3], 6);
  }
}

// Mode 1 starts over after the last frame; mode 2 turns back without doubling the end, so 5 is
// followed by 4 and 1 by 2; mode 3 carries the rise on, with 3, 4, 5 after 0, 1, 2. Each expected
// list has 20 entries less the length of its source.
TEST_F(ValueSheetOpsTest, RepetitionRepeatsMirrorsOrContinuesTheSelectedFrames) {
  struct Case {
    std::int32_t mode;
    std::vector<double> source;
    std::vector<double> expected;  // from the frame after the source
  } cases[] = {
      {1, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},
      {2, {1, 2, 3, 4, 5}, {4, 3, 2, 1, 2, 3, 4, 5, 4, 3, 2, 1, 2, 3, 4}},
      {3, {0, 1, 2}, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {4, {1, 2}, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}},
      {1, {8}, std::vector<double>(19, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " over " << c.source.size());
    pane.rows.clear();
    Curve_FreeFrameTable(Channel_GetMainCurve(Ch(1040)));
    Put(Ch(1040), c.source);
    Row(kAScalar, 1040);
    Select(1, 1, 1, std::int32_t(c.source.size()));
    ValueSheet_Repeat(&pane, c.mode);
    const std::vector<double> v = Frames(1040);
    EXPECT_EQ(std::vector<double>(v.begin() + std::ptrdiff_t(c.source.size()), v.end()), c.expected);
  }
}

// On the constant 7, modes 4 to 6 write no frame entry at all. Modes 1 to 3 write 20 - 3 = 17
// entries, one for each frame after the source, and each is 7 again.
TEST_F(ValueSheetOpsTest, TheChangingModesLeaveAFlatChannelWhileThePlainOnesRewriteIt) {
  Row(kAScalar, 1040);
  Select(1, 1, 1, 3);
  for (std::int32_t mode : {4, 5, 6}) {
    ValueSheet_Repeat(&pane, mode);
    EXPECT_EQ(Curve_FrameTableCount(Channel_GetMainCurve(Ch(1040))), 0) << "mode " << mode;
  }
  for (std::int32_t mode : {1, 2, 3}) {
    Curve_FreeFrameTable(Channel_GetMainCurve(Ch(1040)));
    ValueSheet_Repeat(&pane, mode);
    EXPECT_EQ(Curve_FrameTableCount(Channel_GetMainCurve(Ch(1040))), kFrames - 3) << "mode " << mode;
    EXPECT_EQ(Frames(1040), std::vector<double>(kFrames, 7.0));
  }
}

TEST_F(ValueSheetOpsTest, AJoltStartsAtItsPeakAndDiesAwayOverTheSelection) {
  const ValueSheetOscillation jolt{1, 10, 0, 1};
  // With t = (x - 1) / 4 the values follow 10 * cos(2 pi t) * (1 - t): 10 at the start, -5 at t =
  // 0.5, where the cosine is -1 and the fade one half, and 0 at the end.
  const double expected[] = {10, 0, -5, 0, 0};
  for (std::int32_t x = 1; x <= 5; ++x) EXPECT_NEAR(ValueSheet_OscillationAt(1, jolt, 1, 5, x), expected[x - 1], 1e-6);
  ValueSheetOscillation inverted = jolt;
  inverted.invert = true;
  for (std::int32_t x = 1; x <= 5; ++x)
    EXPECT_EQ(ValueSheet_OscillationAt(1, inverted, 1, 5, x), -ValueSheet_OscillationAt(1, jolt, 1, 5, x));
  // A spring fading in over half the range has half its amplitude at t = 0.25.
  ValueSheetOscillation spring{1, 4, 0, 1, 1, 0, 0.5};
  // At column 2, t is 0.25: the full swing is 4 and the fade has come 0.25 / 0.5 of its way, which
  // gives 2.
  EXPECT_NEAR(ValueSheet_OscillationAt(3, spring, 1, 5, 2), 2, 1e-6);
  spring.fadeOutLength = 0.5;
  EXPECT_NEAR(ValueSheet_OscillationAt(3, spring, 1, 5, 4), -2, 1e-6) << "and fading out alike at t = 0.75";

  // Through the sheet: a relative jolt of 10 percent on 50 adds 5 at its first column.
  Put(Ch(1040), std::vector<double>(5, 50));
  Row(kAScalar, 1040);
  Select(1, 1, 1, 5);
  // Mode 2 takes the amplitude as a share of the cell's value: 0.1 * 50 = 5, so frame 1 gets 55.
  // Frame 3, half faded and on the opposite side of the swing, gets 50 - 2.5 = 47.5.
  ValueSheet_Oscillate(&pane, 2, ValueSheetOscillation{1, 0.1, 0, 1});
  EXPECT_NEAR(Frames(1040)[0], 55, 1e-9);
  EXPECT_NEAR(Frames(1040)[2], 47.5, 1e-6);
  // A single column changes nothing.
  Select(1, 3, 1, 3);
  ValueSheet_Oscillate(&pane, 1, ValueSheetOscillation{1, 10, 0, 1});
  EXPECT_NEAR(Frames(1040)[2], 47.5, 1e-6);
}

// A cell whose new value is no finite number keeps the one it had, as a
// typed cell does: the rest of the block still changes.
TEST_F(ValueSheetOpsTest, AResultThatIsNoFiniteNumberLeavesItsCell) {
  // The scale leaves 0, turns 1 into 1e308 and on 2 passes the largest double, about 1.8e308, so
  // frame 3 keeps 2. A decay of -3000 leaves the peak at t = 0 finite, 7 + 10 = 17, while the
  // later columns grow past any double and keep 7.
  struct Case {
    const char* what;
    std::int32_t partId, c1, c2;
    std::function<void()> op;
    std::vector<double> expected;  // frames 1 to 5
  } cases[] = {
      {"a scale past the largest number", 1030, 1, 3, [&] { ValueSheet_Transform(&pane, 2, 1e308); },
       {0, 1e308, 2, 3, 4}},
      {"a number text out of range", 1040, 1, 2, [&] { ValueSheet_ApplyExpression(&pane, "1e999"); },
       {7, 7, 7, 7, 7}},
      {"a jolt whose decay grows without bound", 1040, 1, 5,
       [&] { ValueSheet_Oscillate(&pane, 1, ValueSheetOscillation{1, 10, 0, -3000}); }, {17, 7, 7, 7, 7}},
      {"a jolt from column 0 over one column", 1040, 0, 1,
       [&] { ValueSheet_Oscillate(&pane, 1, ValueSheetOscillation{1, 10, 0, 1}); }, {7, 7, 7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pane.rows.clear();
    for (std::int32_t id : {1030, 1040}) Curve_FreeFrameTable(Channel_GetMainCurve(Ch(id)));
    Row(kAScalar, c.partId);
    Select(1, c.c1, 1, c.c2);
    c.op();
    const std::vector<double> v = Frames(c.partId);
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_DOUBLE_EQ(v[i], c.expected[i]) << "frame " << i + 1;
  }
}

// Tension belongs to the key on every part: the key sheet sets it on all of
// them and one undo takes it back from all of them.  A number no key
// parameter can hold changes nothing.
TEST_F(ValueSheetOpsTest, ATensionRowIsSetAndUndoneOnEveryPartOfItsChannel) {
  Channel* place = MakeChannel(camera, 2060, ChannelThree);
  Channel_SetInterpolation(place, CurveTCB);
  for (std::int32_t f : {1, 10, 20}) {
    const double v[3] = {double(f), 2.0 * f, 3.0 * f};
    ASSERT_TRUE(Channel_InsertKey(place, Time_FrameToTime(f), ValueTypeThree, v));
  }
  const auto tensions = [&] {
    std::vector<float> out;
    for (int component : {2, 3, 4})
      for (std::int32_t n = 1; n <= 3; ++n) out.push_back(Curve_KeyTCB(Channel_GetCurve(place, component), 1, n));
    return out;
  };
  const std::vector<float> before = tensions();
  ASSERT_EQ(before, std::vector<float>(9, 0.0f));
  pane.id = kPaneSheetB;
  Row(kBTension, 2062, 3);  // the row the layout makes: the channel's X part
  Select(1, 1, 1, 2);
  Step([&] { ValueSheet_SetValues(&pane, 2, 0.5); });
  // The row names one part, yet the value must reach all three. Columns 1 and 2 are the first two
  // keys, so each part reads 0.5, 0.5, 0.
  EXPECT_EQ(tensions(), (std::vector<float>{0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, 0.5f, 0}));
  Undo_PerformStep();
  EXPECT_EQ(tensions(), before);
  // Tension is read as a float, whose largest value is about 3.4e38, so 1e300 cannot be held and
  // the edit is dropped.
  ValueSheet_SetValues(&pane, 2, 1e300);
  EXPECT_EQ(tensions(), before);
}

}  // namespace
}  // namespace layout_test
