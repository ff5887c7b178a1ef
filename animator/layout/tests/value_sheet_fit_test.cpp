// Curve fit, deletion of the selected frame keys and the marks behind the
// selected cells, on sheet panes built row by row, with the real undo ring;
// and the Animation menu's key items that work on those cells.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/layout/layout_undo_step.h"
#include "animator/layout/tests/layout_test_support.h"
#include "animator/layout/value_sheet_fit.h"
#include "animator/scene/undo_ring.h"
#include "animator/files/project_state.h"
#include "animator/shell/animation_menu.h"
#include "animator/shell/value_sheet_fit_services.h"
#include "animator/shell/view_change_services.h"
#include "base/env_exception.h"

namespace layout_test {
namespace {

// Status texts and progress phases share one depth, raised by each push and lowered by each pop. A
// depth of 0 after an operation shows that its pushes and pops balance, also when a cancel or a
// failure cut it short.
class FeedbackDouble : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString&) override { return 1; }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  void StatusStackPush(const FWString&) override { ++depth; }
  void User_PopStatus() override { --depth; }
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t max, std::int32_t) override {
    ++depth;
    maximum = max;
  }
  // The value is recorded before the throw, so the step that fails still appears in the list. With
  // failAt left at 0, the walk's steps, which count from 1, pass without a throw.
  void User_SetProgress(std::int32_t value) override {
    progress.push_back(value);
    if (value == failAt) throw std::runtime_error("progress");
  }
  void User_PopProgressPhase() override { --depth; }
  int depth = 0;
  std::int32_t maximum = -1;
  std::vector<std::int32_t> progress;
  std::int32_t failAt = 0;  // the step of the walk that throws
};

// The cancel key comes down at the nth poll.
class CursorDouble : public BusyCursorServices {
 public:
  void User_PushCursorAnimated(std::int16_t, std::int32_t) override { ++depth; }
  void AnimateBusyCursor() override {}
  void User_PopCursor() override { --depth; }
  // polls is raised before the comparison and so counts from 1: with cancelAt 3 two polls pass,
  // the third throws, and a later one passes again. A cancelAt of 0 matches no poll.
  void User_CheckCancel() override {
    if (++polls == cancelAt) throw User_KeyCancelX();
  }
  int depth = 0, polls = 0, cancelAt = 0;
};

// Two full waves over 101 frames: the value crosses 0 on frames 1, 51 and 101 and reaches about
// 9.98 on frame 13, where the angle is 2 pi * 12 / 50. A tolerance of 1 is thus a tenth of the
// amplitude, and one of 100 exceeds the whole swing.
double Sine(std::int32_t frame) { return 10 * std::sin(2 * std::numbers::pi * (frame - 1) / 50.0); }

// Everything undo has to give back of a channel.
struct CurveState {
  std::vector<std::tuple<double, double, std::uint32_t>> keys;
  std::vector<std::pair<std::int32_t, double>> frames;
  std::int32_t count = 0;
  double constant = 0;
  bool operator==(const CurveState&) const = default;
};
struct ChannelState {
  CurveState value, speed;
  bool speedOn = false;
  std::uint32_t flags = 0;
  bool operator==(const ChannelState&) const = default;
};
// The count and the constant are kept beside the keys, because a curve with a count of 1 adds no
// key here and would otherwise look the same whatever constant it holds. The frame table may be
// null, which gives an empty list.
CurveState StateOf(const CurveBlock* c) {
  CurveState s;
  s.count = c->count;
  s.constant = c->constant;
  for (const CurveKey* k = c->count > 1 ? c->firstKey : nullptr; k; k = NextKey(k))
    s.keys.emplace_back(k->time, k->value, k->flags);
  if (c->frameTable)
    for (const FrameEntry& e : *c->frameTable) s.frames.emplace_back(e.frame, e.value);
  return s;
}
// Reads through both curve pointers without a test, so the channel needs a main and a speed block
// even while its speed is off. The whole flag word is compared, so a lock or mark bit that differs
// makes two states unequal.
ChannelState StateOf(Channel* c) {
  return {StateOf(Channel_GetMainCurve(c)), StateOf(Channel_GetSpeedCurve(c)), Channel_HasSpeedCurve(c), c->flags};
}

// Sheet codes of the rows: high byte the sheet, low byte the row kind.
constexpr std::int32_t kAChannel = 0x102, kAScalar = 0x202, kAElement = 0x10E, kCScalar = 0x602,
                       kCChannel = 0x502, kBScalar = 0x402, kBKeys = 0x409, kBElement = 0x40E, kAThree = 0x103,
                       kAColour = 0x101;

// 101 frames at 30 per second; a camera with scalar channels 1030, 1040,
// 1050, a folder 5000 of two scalars 5010 and 5020, a three-component 1010
// and a colour 2050, and a sheet pane whose rows the test lays down.
class ValueSheetFitTest : public LayoutDragTest {
 protected:
  // The end time is set before the frame count is asked for: 101 frames have 100 intervals of 1/30
  // second between them. The last call drops the changes that building the scene posted, so a test
  // finds only its own.
  void SetUp() override {
    LayoutDragTest::SetUp();
    gProjectTime.endTime = 100.0 / 30;
    gProjectTime.frameCount = Time_FrameCount();
    UserFeedback::Install(&feedback);
    BusyCursor::Install(&cursor);
    camera = Add(kKindCamera);
    for (std::int32_t id : {1030, 1040, 1050}) ChannelOf(camera, id);
    folder = MakeChannel(camera, 5000, ChannelFolder);
    MakeChannel(camera, 5010, ChannelScalar, folder);
    MakeChannel(camera, 5020, ChannelScalar, folder);
    ChannelOf(camera, 1010);
    MakeChannel(camera, 2050, ChannelColour);
    pane.frameMarks = FrameMarks_Create();
    pane.id = kPaneSheetA;
    Scene_DrainChanges();
  }
  // Both services are uninstalled here because the doubles are members of this fixture and end
  // with it: a pointer left installed would dangle in the next test.
  void TearDown() override {
    BusyCursor::Install(nullptr);
    UserFeedback::Install(nullptr);
    LayoutDragTest::TearDown();
  }
  static void Scene_DrainChanges() { scene_test::DrainChanges(); }

  Channel* Ch(std::int32_t id) { return Channel_FindById(Element_GetChannels(camera), id); }
  // One frame key per frame: the sine.
  static void Sample(Channel* c) {
    for (std::int32_t f = 1; f <= 101; ++f) {
      const double v = Sine(f);
      Channel_PutFrameValue(c, f, ValueTypeDouble, &v);
    }
  }
  static double At(Channel* c, std::int32_t f) {
    return Curve_Evaluate(Channel_GetMainCurve(c), Time_FrameToTime(f), 0);
  }
  // Lays down a row with one sheet cell. partId names the channel and is 0 for an element row;
  // columns is how many mark columns the cell gets, so a row can be shorter than the project.
  // Without e the row belongs to the camera.
  void Row(std::int32_t code, std::int32_t partId, std::int32_t columns = 101, Element* e = nullptr) {
    auto row = LayoutRow_Create(1, kRowDirty, 0, FWRect(0, 0, 100, 18), 0);
    Element* object = e ? e : camera;
    LayoutCell_Set(row->cells[0], kCellSheetValues, code, object, object->kind, partId, 0, FWRect(0, 0, 100, 18));
    LayoutCell_AttachFrameMarks(pane.frameMarks, row->cells[0], columns);
    pane.rows.push_back(std::move(row));
  }
  // The anchor goes first, as the second call stretches the selection from it. Rows and columns
  // count from 1 and the corners may come in any order; the 1 in the middle is the only cell of a
  // row.
  void Select(LayoutPane& p, std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
    LayoutPane_SetAnchor(&p, r1, 1, c1);
    LayoutGrid_SetSelection(&p, r2, 1, c2);
  }
  void Bit(std::int32_t row, std::int32_t column) {
    FrameMarks_Set(pane.frameMarks, &pane.rows[std::size_t(row - 1)]->cells[0], column, true);
  }
  static bool AnyCurveMark(Channel* c) {
    CurveBlock* curves[5];
    const int n = Channel_AllCurves(c, curves);
    for (int i = 0; i < n; ++i)
      if (curves[i]->flags & (kCurveHandledMark | kCurveRecordedMark)) return true;
    return false;
  }
  // Looks for marks at three levels: the channel's flag, its curves and their keys. A folder is
  // skipped only after its own flag was tested, before its curves would be asked for. The walk
  // covers the camera alone, so marks on a second element go unseen.
  bool AnyMarkLeft() {
    for (Channel* c = Element_GetChannels(camera); c; c = Channel_Next(c)) {
      if (c->flags & ChannelMarkedBit) return true;
      if (c->valueKind == ChannelFolder) continue;
      if (AnyCurveMark(c)) return true;
      CurveBlock* curves[5];
      const int n = Channel_AllCurves(c, curves);
      for (int i = 0; i < n; ++i)
        for (CurveKey* k = curves[i]->count > 1 ? curves[i]->firstKey : nullptr; k; k = NextKey(k))
          if (k->flags & KeyMarkedBit) return true;
    }
    return false;
  }
  // Keys on frames 10, 20, 30 and 40 (and 1, where the constant's own key
  // goes).
  static void Key(Channel* c) {
    // Each key's value is its frame number, and with the one on frame 1 the channel ends up with
    // five keys. ASSERT_TRUE leaves only this helper when an insertion fails; the calling test
    // goes on.
    for (std::int32_t f : {10, 20, 30, 40}) {
      const double v = f;
      ASSERT_TRUE(Channel_InsertKey(c, Time_FrameToTime(f), ValueTypeDouble, &v));
    }
  }

  FeedbackDouble feedback;
  CursorDouble cursor;
  Element* camera = nullptr;
  Channel* folder = nullptr;
  LayoutPane pane;
};

// Runs the same sine through four requests. The last, 101 to 1, has to meet the same checks as the
// first, so the sheet form accepts its two frames in either order, unlike the element form in the
// next test.
TEST_F(ValueSheetFitTest, ASampledSineFitsWithinTheToleranceOverTheSelectedFramesInEitherOrder) {
  struct Case {
    double tolerance;
    std::int32_t first, last;
  } cases[] = {{1, 1, 101}, {0, 1, 101}, {100, 1, 101}, {1, 101, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << " frames " << c.first << "-" << c.last);
    Channel* x = Ch(1030);
    Channel_DeleteKeys(x, KeyAll, 0);
    Sample(x);
    pane.rows.clear();
    Row(kAScalar, 1030);
    // Columns 1 to 5 only say which row is meant: the frames to fit come from the two arguments,
    // and the checks below expect a key on frame 101.
    Select(pane, 1, 1, 1, 5);
    EXPECT_TRUE(ValueSheet_CurveFit(&pane, c.first, c.last, c.tolerance));
    EXPECT_EQ(Channel_SampleCount(x), 0) << "the frame keys of the range give way to keys";
    const std::int32_t keys = Channel_MainKeyCount(x);
    // With tolerance 0 a key on every frame is an acceptable result, so fewer are demanded only
    // for a positive tolerance. Even at 100, which a straight line would satisfy, the two ends
    // must remain.
    if (c.tolerance > 0) {
      EXPECT_LT(keys, 101);
    }
    EXPECT_GE(keys, 2) << "the first and last frame keep theirs";
    EXPECT_EQ(Time_TimeToFrame(Channel_KeyTime(x, 1)), 1);
    EXPECT_EQ(Time_TimeToFrame(Channel_KeyTime(x, keys)), 101);
    for (std::int32_t f = 1; f <= 101; ++f) {
      // Exact but for the rounding of a segment's end.
      if (c.tolerance == 0) EXPECT_NEAR(At(x, f), Sine(f), 1e-12) << "frame " << f;
      else EXPECT_LE(std::fabs(At(x, f) - Sine(f)), c.tolerance) << "frame " << f;
    }
    EXPECT_FALSE(AnyMarkLeft());
  }
}

// Three scalars are sampled and one of them is locked. The range 60 to 50 leaves all 101 samples;
// 1 to 50 takes fifty of them, so 101 - 50 = 51 remain and the first is on frame 51.
TEST_F(ValueSheetFitTest, TheElementFormFitsEveryScalarChannelAndNothingForAFirstFrameAfterTheLast) {
  for (std::int32_t id : {1030, 5010, 5020}) Sample(Ch(id));
  Ch(5020)->flags |= ChannelLockedBit;
  Element_CurveFitChannels(camera, 60, 50, 1);
  EXPECT_EQ(Channel_SampleCount(Ch(1030)), 101);
  Element_CurveFitChannels(camera, 1, 50, 1);
  for (std::int32_t id : {1030, 5010}) {
    SCOPED_TRACE(id);
    // Frames outside the range keep their frame keys.
    EXPECT_EQ(Channel_SampleCount(Ch(id)), 51);
    EXPECT_EQ(Curve_FrameTableFirst(Channel_GetMainCurve(Ch(id))), 51);
    for (std::int32_t f = 1; f <= 50; ++f) EXPECT_LE(std::fabs(At(Ch(id), f) - Sine(f)), 1);
  }
  EXPECT_EQ(Channel_SampleCount(Ch(5020)), 101) << "locked: no keys";
  // Seven channels hold values: 1030, 1040, 1050, 1010, 2050, 5010 and 5020. The folder 5000 takes
  // no step, while the locked 5020 and the unsampled ones still do.
  EXPECT_EQ(feedback.maximum, 7) << "one step per value channel";
  EXPECT_EQ(feedback.depth, 0);
  EXPECT_EQ(cursor.depth, 0);
}

TEST_F(ValueSheetFitTest, TheSpeedCurveGoesWithChanges21And26EvenWithoutSamples) {
  Channel* x = Ch(1030);
  Key(x);
  Channel_SetSpeedOn(x, true);
  ASSERT_TRUE(Channel_HasSpeedCurve(x));
  Scene_DrainChanges();
  Row(kAScalar, 1030);
  Select(pane, 1, 1, 1, 101);
  EXPECT_TRUE(ValueSheet_CurveFit(&pane, 1, 101, 1));
  EXPECT_FALSE(Channel_HasSpeedCurve(x));
  EXPECT_EQ(Channel_MainKeyCount(x), 5) << "no samples: the keys stay";
  std::vector<std::pair<std::int32_t, std::intptr_t>> posted;
  // Keeps codes 21 and 26 in the order they were posted. Their object field carries a plain number
  // here, 0 or 1, so it is compared as an integer and not followed as a pointer.
  for (const ChangeMessage& m : scene_test::DrainChanges())
    if (m.code == 21 || m.code == 26) posted.emplace_back(m.code, reinterpret_cast<std::intptr_t>(m.object));
  EXPECT_EQ(posted, (std::vector<std::pair<std::int32_t, std::intptr_t>>{{21, 0}, {26, 1}}));
}

TEST_F(ValueSheetFitTest, AChannelReachedTwiceInOneFitIsFittedOnce) {
  // The fit of the sub-channel alone, on a second camera, is the reference.
  Element* other = Add(kKindCamera);
  Channel* folderB = MakeChannel(other, 5000, ChannelFolder);
  Channel* alone = MakeChannel(other, 5010, ChannelScalar, folderB);
  Sample(alone);
  Row(kAScalar, 5010, 101, other);
  Select(pane, 1, 1, 1, 1);
  // Only 60 of the 101 frames are fitted: the state then holds both new keys and the 41 frame keys
  // from 61 on, so a second pass that changed either would show in the comparison at the end.
  ASSERT_TRUE(ValueSheet_CurveFit(&pane, 1, 60, 1));
  pane.rows.clear();
  Sample(Ch(5010));
  Row(kAChannel, 5000);
  Row(kAScalar, 5010);
  Select(pane, 1, 1, 2, 1);
  ASSERT_TRUE(ValueSheet_CurveFit(&pane, 1, 60, 1));
  EXPECT_EQ(StateOf(Ch(5010)), StateOf(alone));
}

TEST_F(ValueSheetFitTest, UndoGivesBackTheKeysFrameKeysSpeedCurveAndFlags) {
  Channel* x = Ch(1030);
  Key(x);
  Sample(x);
  Channel_SetSpeedOn(x, true);
  x->flags |= 1u << 3;
  const ChannelState before = StateOf(x);
  Row(kAScalar, 1030);
  Select(pane, 1, 1, 1, 1);
  const std::int32_t depth = Undo_Depth();
  {
    LayoutUndoStep step;
    ASSERT_TRUE(ValueSheet_CurveFit(&pane, 1, 101, 1));
  }
  EXPECT_EQ(Undo_Depth(), depth + 1) << "one step";
  // Without a real change here, the comparison after the undo would prove nothing.
  ASSERT_NE(StateOf(x), before);
  Undo_PerformStep();
  EXPECT_EQ(StateOf(x), before);
}

TEST_F(ValueSheetFitTest, TheCancelKeyStopsAfterItsRowAndLeavesNoFeedbackOrMarkBehind) {
  const std::int32_t ids[4] = {1030, 1040, 1050, 5010};
  for (std::int32_t id : ids) {
    Sample(Ch(id));
    Row(kAScalar, id);
  }
  Select(pane, 1, 1, 4, 1);
  cursor.cancelAt = 3;  // pressed while the second row was fitted
  {
    LayoutUndoStep step;
    // Polls 1 and 2 pass and the third throws, with 1030 and 1040 done. The cancel does not leave
    // the call, which still returns true, and 1050 and 5010 keep all 101 samples.
    EXPECT_TRUE(ValueSheet_CurveFit(&pane, 1, 101, 1));
  }
  EXPECT_EQ(Channel_SampleCount(Ch(1030)), 0);
  EXPECT_EQ(Channel_SampleCount(Ch(1040)), 0);
  EXPECT_EQ(Channel_SampleCount(Ch(1050)), 101);
  EXPECT_EQ(Channel_SampleCount(Ch(5010)), 101);
  EXPECT_EQ(feedback.depth, 0);
  EXPECT_EQ(cursor.depth, 0);
  EXPECT_FALSE(AnyMarkLeft());
  Undo_PerformStep();
  EXPECT_EQ(Channel_SampleCount(Ch(1030)), 101) << "the rows done are in the step";
  EXPECT_EQ(Channel_SampleCount(Ch(1040)), 101);
}

TEST_F(ValueSheetFitTest, ASelectionFromTheWorldsRowFitsTheRowsBelowItInOneStep) {
  Element* world = Add(kKindWorld);
  Sample(MakeChannel(world, 1030, ChannelScalar));
  Channel* x = Ch(1030);
  Sample(x);
  Row(kAElement, 0, 101, world);
  Row(kAScalar, 1030);
  Select(pane, 1, 1, 2, 101);
  const std::int32_t depth = Undo_Depth();
  {
    LayoutUndoStep step;
    EXPECT_TRUE(ValueSheet_CurveFit(&pane, 1, 101, 1));
  }
  EXPECT_EQ(Channel_SampleCount(x), 0);
  EXPECT_EQ(Undo_Depth(), depth + 1);
}

TEST_F(ValueSheetFitTest, ARowThatFailsLeavesTheOtherRowsFittedAndTheFailureRaised) {
  for (std::int32_t id : {1030, 1040, 1050}) {
    Sample(Ch(id));
    Row(kAScalar, id);
  }
  Select(pane, 1, 1, 3, 1);
  // The progress call for the second row throws, and that row stays unchanged. The walk still goes
  // on to the third and the failure reaches the caller afterwards, which is why 1030 and 1050 lose
  // their samples and 1040 keeps its 101.
  feedback.failAt = 2;
  const std::int32_t depth = Undo_Depth();
  {
    LayoutUndoStep step;
    // The exception is caught inside the step's braces, so the step closes in the normal way and
    // the rows that were fitted can be undone together.
    EXPECT_THROW(ValueSheet_CurveFit(&pane, 1, 101, 1), std::runtime_error);
  }
  EXPECT_EQ(Channel_SampleCount(Ch(1030)), 0);
  EXPECT_EQ(Channel_SampleCount(Ch(1040)), 101) << "the failed row";
  EXPECT_EQ(Channel_SampleCount(Ch(1050)), 0) << "the row after the failure";
  EXPECT_EQ(feedback.depth, 0);
  EXPECT_EQ(cursor.depth, 0);
  EXPECT_FALSE(AnyMarkLeft());
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(Channel_SampleCount(Ch(1050)), 101);
}

TEST_F(ValueSheetFitTest, TheProgressAdvancesOncePerRowAndEndsAtItsEnd) {
  for (std::int32_t id : {1030, 1040, 1050}) Row(kAScalar, id);
  // Selected from the bottom up, and no channel has samples: the progress still goes 1, 2, 3, so
  // it counts rows and not channels that were fitted.
  Select(pane, 3, 1, 1, 1);
  ValueSheet_CurveFit(&pane, 1, 101, 1);
  EXPECT_EQ(feedback.maximum, 3);
  EXPECT_EQ(feedback.progress, (std::vector<std::int32_t>{1, 2, 3}));
}

// The rows show different ways in which a cell maps to data. In the frame sheets a column is a
// frame, and its entry goes from every component curve; in the key-parameter row a column is a key
// number, and the key stays while a bit in the speed curve's key is cleared.
TEST_F(ValueSheetFitTest, DeletionTakesExactlyTheSelectedFrameKeysOfEveryKindOfRow) {
  for (std::int32_t id : {1030, 1040}) Sample(Ch(id));
  const double v3[3] = {1, 2, 3};
  for (std::int32_t f = 1; f <= 5; ++f) Channel_PutFrameValue(Ch(1010), f, ValueTypeThree, v3);
  const std::uint8_t argb[4] = {255, 10, 20, 30};
  for (std::int32_t f = 1; f <= 5; ++f) Channel_PutFrameValue(Ch(2050), f, ValueTypeColour, argb);
  Channel* keyed = Ch(1050);
  Key(keyed);
  Channel_SetSpeedOn(keyed, true);
  for (int n = 1; n <= 4; ++n) Curve_KeyAt(Channel_GetSpeedCurve(keyed), n)->flags |= 1u;
  Row(kAScalar, 1030);    // 1: inside the rectangle
  Row(kCScalar, 1040);    // 2: outside, cells picked one by one
  Row(kAThree, 1010, 5);  // 3
  Row(kAColour, 2050, 5); // 4
  Row(kBKeys, 1051, 4);   // 5: the first key-parameter row of sheet B
  Row(kAScalar, 5010);    // 6: nothing selected
  Select(pane, 1, 2, 1, 3);
  // The rectangle's cells get their marks by a call of their own. Deletion goes by the marks, as
  // the last check shows, where clearing them all is enough to leave nothing to delete.
  LayoutPane_MarkRange(&pane, 0, 1, 1, 2, 3, true);
  Bit(2, 7);
  Bit(2, 9);
  Bit(3, 4);
  Bit(4, 1);
  Bit(5, 2);
  Bit(5, 4);
  Bit(5, 9);  // past the row: nothing
  {
    LayoutUndoStep step;
    ASSERT_TRUE(ValueSheet_DeleteSelectedKeys(&pane));
  }
  auto frames = [](CurveBlock* c) {
    std::vector<std::int32_t> out;
    if (c->frameTable)
      for (const FrameEntry& e : *c->frameTable) out.push_back(e.frame);
    return out;
  };
  std::vector<std::int32_t> all;
  for (std::int32_t f = 1; f <= 101; ++f) all.push_back(f);
  auto without = [&](std::vector<std::int32_t> gone) {
    std::vector<std::int32_t> out;
    for (std::int32_t f : all)
      if (std::find(gone.begin(), gone.end(), f) == gone.end()) out.push_back(f);
    return out;
  };
  EXPECT_EQ(frames(Channel_GetMainCurve(Ch(1030))), without({2, 3}));
  EXPECT_EQ(frames(Channel_GetMainCurve(Ch(1040))), without({7, 9}));
  for (int c : {2, 3, 4}) EXPECT_EQ(frames(Channel_GetCurve(Ch(1010), c)), (std::vector<std::int32_t>{1, 2, 3, 5}));
  for (int c : {2, 3, 4, 5}) EXPECT_EQ(frames(Channel_GetCurve(Ch(2050), c)), (std::vector<std::int32_t>{2, 3, 4, 5}));
  // Cells 2 and 4 clear the bit of the second and fourth speed key, which leaves 1, 0, 1, 0. Cell
  // 9 lies past the row's four columns and has no effect.
  std::vector<std::uint32_t> speedBits;
  for (int n = 1; n <= 4; ++n) speedBits.push_back(Curve_KeyAt(Channel_GetSpeedCurve(keyed), n)->flags & 1u);
  EXPECT_EQ(speedBits, (std::vector<std::uint32_t>{1, 0, 1, 0}));
  EXPECT_EQ(Channel_SampleCount(Ch(5010)), 0);
  EXPECT_FALSE(AnyMarkLeft());
  Undo_PerformStep();
  EXPECT_EQ(frames(Channel_GetMainCurve(Ch(1040))), all);
  EXPECT_EQ(Curve_KeyAt(Channel_GetSpeedCurve(keyed), 2)->flags & 1u, 1u);

  // No selected cell anywhere: nothing to delete.
  LayoutPane_SetAllMarks(&pane, 0, false);
  EXPECT_FALSE(ValueSheet_DeleteSelectedKeys(&pane));
}

// The marks of the layout window's third pane, as element commands take them.
class MarkSelectionTest : public ValueSheetFitTest {
 protected:
  void SetUp() override {
    ValueSheetFitTest::SetUp();
    Key(Ch(1030));
    Key(Ch(5010));
    Key(Ch(5020));
  }
  LayoutPane& Third() { return Model()->grid.panes[3]; }
  // Replaces what the pane showed, so cases can follow each other on one pane. Sheet B gets five
  // columns, one for each key set up above, and the others one for each of the 101 frames. The
  // mark store is made only once.
  void Lay(std::int32_t paneId, std::int32_t code, std::int32_t partId) {
    LayoutPane& p = Third();
    p.id = paneId;
    p.rows.clear();
    if (!p.frameMarks) p.frameMarks = FrameMarks_Create();
    auto row = LayoutRow_Create(1, kRowDirty, 0, FWRect(0, 0, 100, 18), 0);
    LayoutCell_Set(row->cells[0], kCellSheetValues, code, camera, camera->kind, partId, 0, FWRect(0, 0, 100, 18));
    LayoutCell_AttachFrameMarks(p.frameMarks, row->cells[0], paneId == kPaneSheetB ? 5 : 101);
    p.rows.push_back(std::move(row));
  }
  // Which keys of the channel carry the mark, in key order.
  static std::vector<bool> Marked(Channel* c) {
    std::vector<bool> out;
    for (std::int32_t n = 1; n <= Channel_MainKeyCount(c); ++n) out.push_back(Channel_KeyFlags(c, n) & KeyMarkedBit);
    return out;
  }
};

TEST_F(MarkSelectionTest, TheMarksFollowTheSheetTheLevelAndTheRowAndGoWithTheCommand) {
  using Marks = std::vector<bool>;
  // Positions stand for the keys on frames 1, 10, 20, 30 and 40. Frames 15 to 30 therefore mark
  // the third and fourth, while column 3 of sheet B means the third key itself, on frame 20.
  const Marks none{false, false, false, false, false};
  struct Case {
    const char* what;
    std::int32_t paneId, code, partId;
    std::int32_t c1, c2;
    bool channels;
    Marks x, sub;          // key marks of 1030 and 5010
    bool xMarked, subMarked;  // channel marks
  } cases[] = {
      {"sheet A keys on frames 15-30", kPaneSheetA, kAScalar, 1030, 15, 30, false, {false, false, true, true, false}, none, false, false},
      {"sheet B key number 3", kPaneSheetB, kBScalar, 1030, 3, 3, false, {false, false, true, false, false}, none, false, false},
      {"sheet A folder: its sub-channels", kPaneSheetA, kAChannel, 5000, 2, 10, false, none, {false, true, false, false, false}, false, false},
      {"channel level", kPaneSheetA, kAScalar, 1030, 1, 1, true, none, none, true, false},
      {"element row: every channel", kPaneSheetB, kBElement, 0, 4, 4, false, {false, false, false, true, false}, {false, false, false, true, false}, false, false},
      {"element row, channel level", kPaneSheetA, kAElement, 0, 1, 1, true, none, none, true, true},
      {"sheet C: nothing", kPaneSheetC, kCChannel, 1030, 1, 101, false, none, none, false, false},
      {"the time bar third: nothing", kPaneTimeBar, kAScalar, 1030, 1, 101, true, none, none, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lay(c.paneId, c.code, c.partId);
    Select(Third(), 1, c.c1, 1, c.c2);
    {
      // The marks last only as long as this scope object, so the flags are read inside the braces
      // and their absence is checked right after.
      SelectedCellMarksScope marks(c.channels);
      EXPECT_EQ(Marked(Ch(1030)), c.x);
      EXPECT_EQ(Marked(Ch(5010)), c.sub);
      EXPECT_EQ(Marked(Ch(5020)), c.code == kBElement || c.code == kAChannel ? c.sub : none);
      EXPECT_EQ((Ch(1030)->flags & ChannelMarkedBit) != 0, c.xMarked);
      EXPECT_EQ((Ch(5010)->flags & ChannelMarkedBit) != 0, c.subMarked);
    }
    EXPECT_FALSE(AnyMarkLeft());
  }
}

TEST_F(MarkSelectionTest, ACommandThatThrowsLeavesNoMark) {
  Lay(kPaneSheetA, kAScalar, 1030);
  Select(Third(), 1, 1, 1, 101);
  for (bool channels : {false, true}) {
    try {
      SelectedCellMarksScope marks(channels);
      // Makes sure the scope did set a mark; otherwise the check after the catch would prove
      // nothing. The throw then leaves the block, and the scope's destructor has to remove the
      // mark.
      ASSERT_TRUE(AnyMarkLeft());
      throw User_KeyCancelX();
    } catch (const User_KeyCancelX&) {
    }
    EXPECT_FALSE(AnyMarkLeft());
  }
}


// The Animation menu's key items with the layout window in front editing
// frames (time-editing mode 4) and cells of its third pane selected.
class SheetKeyCommandsTest : public MarkSelectionTest {
 protected:
  struct LayoutInFront : ViewChangeServices {
    void Views_UpdateAll() override {}
    void Views_InvalidateAllFull() override {}
    void Views_InvalidateAllOverlay() override {}
    void View_Redraw(std::int32_t, bool) override {}
    void Windows_UpdateTitles(std::int32_t) override {}
    std::int32_t Windows_FrontKind() override { return 101; }
  };
  void SetUp() override {
    MarkSelectionTest::SetUp();
    ViewChanges::Install(&front);
    Project_State().open = true;
    gProjectTime.timeMode = 4;
  }
  void TearDown() override {
    Project_State().open = false;
    ViewChanges::Install(nullptr);
    MarkSelectionTest::TearDown();
  }
  static std::vector<double> KeyTimes(Channel* c) {
    std::vector<double> out;
    for (std::int32_t n = 1; n <= Channel_MainKeyCount(c); ++n) out.push_back(Channel_KeyTime(c, n));
    return out;
  }
  static std::vector<std::int32_t> Frames(Channel* c) {
    std::vector<std::int32_t> out;
    if (CurveBlock* curve = Channel_GetMainCurve(c); curve && curve->frameTable)
      for (const FrameEntry& e : *curve->frameTable) out.push_back(e.frame);
    return out;
  }
  LayoutInFront front;
};

// Delete Keys takes the frame keys of the selected cells and the keys on
// their frames, nothing else, in one undo step; Undo brings both back.
TEST_F(SheetKeyCommandsTest, DeleteKeysTakesTheFrameKeysAndKeysOfTheSelectedCellsInOneStep) {
  Channel* x = Ch(1030);
  for (std::int32_t f = 1; f <= 50; ++f) {
    const double v = f;
    Channel_PutFrameValue(x, f, ValueTypeDouble, &v);
  }
  // Keys and frames are copied before the command, and the expected lists are filtered from these
  // copies: the keys on 1, 10 and 40 remain, and 50 - 16 - 1 = 33 frame keys.
  const std::vector<double> keysBefore = KeyTimes(x);
  const std::vector<std::int32_t> framesBefore = Frames(x);
  Lay(kPaneSheetA, kAScalar, 1030);
  Select(Third(), 1, 15, 1, 30);
  LayoutPane_MarkRange(&Third(), 0, 1, 1, 15, 30, true);
  // Picked outside the rectangle: its frame key goes, no key lies there.
  FrameMarks_Set(Third().frameMarks, &Third().rows[0]->cells[0], 45, true);
  const std::int32_t steps = Undo_RingIndex();
  AnimationMenu_Command(kMenuAnimation, 10);
  EXPECT_EQ(Undo_RingIndex(), steps + 1) << "one undo step";
  std::vector<double> keysLeft;
  for (double t : keysBefore)
    if (Time_TimeToFrame(t) < 15 || Time_TimeToFrame(t) > 30) keysLeft.push_back(t);
  EXPECT_EQ(KeyTimes(x), keysLeft) << "the keys on frames 20 and 30 went";
  std::vector<std::int32_t> framesLeft;
  for (std::int32_t f : framesBefore)
    if ((f < 15 || f > 30) && f != 45) framesLeft.push_back(f);
  EXPECT_EQ(Frames(x), framesLeft);
  EXPECT_EQ(KeyTimes(Ch(5010)), KeyTimes(Ch(5020))) << "a channel of no selected cell keeps its keys";
  // Comparing 5010 with 5020 alone would also pass if both had lost the same keys, so the count is
  // checked as well.
  EXPECT_EQ(Channel_MainKeyCount(Ch(5010)), std::int32_t(keysBefore.size()));
  EXPECT_FALSE(AnyMarkLeft());
  Undo_PerformStep();
  EXPECT_EQ(KeyTimes(x), keysBefore);
  EXPECT_EQ(Frames(x), framesBefore);
}

// Add Keys keys the channels behind the selected cells only, and the item
// follows the cells: none selected and no time-bar key chosen, it is off.
TEST_F(SheetKeyCommandsTest, AddKeysKeysTheChannelsBehindTheSelectedCellsOnly) {
  // Time and frame are set together so that they name the same moment. Frame 25 lies between the
  // keys on 20 and 30, so a key found there must be new.
  gProjectTime.currentTime = Time_FrameToTime(25);
  gProjectTime.currentFrame = 25;
  const std::int32_t before5010 = Channel_MainKeyCount(Ch(5010));
  Lay(kPaneSheetA, kAScalar, 1030);
  // The row is there but none of its cells is marked, so the command must add no key. The undo
  // index is read only after this, to count the second command alone.
  AnimationMenu_Command(kMenuAnimation, 9);
  EXPECT_EQ(KeyTimes(Ch(1030)).size(), 5u) << "no cell selected: no key";
  Select(Third(), 1, 3, 1, 3);
  LayoutPane_MarkRange(&Third(), 0, 1, 1, 3, 3, true);
  const std::int32_t steps = Undo_RingIndex();
  AnimationMenu_Command(kMenuAnimation, 9);
  EXPECT_EQ(Undo_RingIndex(), steps + 1) << "one undo step";
  const std::vector<double> keys = KeyTimes(Ch(1030));
  EXPECT_NE(std::find(keys.begin(), keys.end(), Time_FrameToTime(25)), keys.end());
  EXPECT_EQ(Channel_MainKeyCount(Ch(5010)), before5010) << "a channel of no selected cell takes no key";
  EXPECT_FALSE(AnyMarkLeft());
}

}  // namespace
}  // namespace layout_test
