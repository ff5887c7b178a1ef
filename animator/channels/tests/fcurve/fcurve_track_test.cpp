// What the pointer hits in the graph, snapping, and the drags of keys,
// handles, weights and selections over a scripted mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/fcurve_track.h"
#include "animator/channels/tests/fcurve/fcurve_test_support.h"

namespace fcurve_test {
namespace {

FWPoint At(int h, int v) {
  FWPoint p;
  p.Set(h, v);
  return p;
}

// The button is held along the path, then released.
class ScriptedPointer : public FCurvePointer {
 public:
  explicit ScriptedPointer(std::vector<FWPoint> path) : path_(std::move(path)) {}
  // Skips the leading points equal to the press and stops at the first one that differs without
  // consuming it, so Poll hands that point out next. A path that holds nothing but the press, such
  // as (120, 160) twice, ends here with false, which stands for a release without a move.
  bool WaitMoved(FWPoint press) override {
    while (at_ < path_.size() && path_[at_] == press) ++at_;
    return at_ < path_.size();
  }
  // Each call plays one point of the path. False means the button is up, and the caller's point is
  // then left as it was.
  bool Poll(FWPoint& point) override {
    if (at_ >= path_.size()) return false;
    point = path_[at_++];
    return true;
  }
  // Leaves the point alone, so the drags see exactly the scripted positions.
  void Constrain(FWPoint&, FWPoint) override {}
  bool CapsLockToggled() override { return caps; }
  void Redraw(FCurveView&) override { ++redraws; }
  // The times are copied out of the block during the call, so a test can compare them after the
  // loop has returned without relying on how long that block lives.
  void Commit(FCurveView&, const CurveBlock& before) override {
    ++commits;
    keysBefore.clear();
    for (const CurveKey* k = before.firstKey; k; k = static_cast<const CurveKey*>(k->next)) keysBefore.push_back(k->time);
  }
  // Counted apart from commits, so a test can tell an edit bracketed over the whole channel from
  // one that hands over a single curve.
  void BeginChannelEdit(FCurveView&) override { ++begins; }
  void EndChannelEdit(FCurveView&) override { ++ends; }
  bool caps = false;
  int redraws = 0, commits = 0, begins = 0, ends = 0;
  std::vector<double> keysBefore;

 private:
  std::vector<FWPoint> path_;
  // Shared by WaitMoved and Poll and never rewound: a second loop run on the same pointer sees
  // only what the first one left of the path.
  std::size_t at_ = 0;
};

// A 400 x 200 graph at (20, 10): 100 px a second, 10 px a value unit, time
// 0 at its left edge and value 0 at its bottom, no grid snapping.  Key
// (1, 5) sits at window point (120, 160).
class FCurveTrackTest : public FCurveTest {
 protected:
  // With this setup a time t lies at x = 20 + 100 t and a value v at y = 210 - 10 v, as y grows
  // downwards. The key (3, 0) is therefore at (320, 210). The expected numbers in the tests below
  // follow from these two formulas.
  void SetUp() override {
    FCurveTest::SetUp();
    view.curveRect = FWRect(20, 10, 420, 210);
    view.timeScale = 100, view.valueScale = 10;
    view.displayFlags &= ~kCurveSnapToGrid;
  }
  // Returns the curve the view will work on, which is not necessarily the main one: for a channel
  // with speedOn set it is the speed curve.
  CurveBlock* Edit(Channel* c) {
    view.active = c;
    return Channel_EditCurve(c);
  }
  // With linear keys the curve rises 5 units over the first second and then falls 2.5 units a
  // second, so it is at 2.5 both at 0.5 s and at 2 s.
  CurveBlock* Peak(int type = CurveLinear) { return Edit(Scalar(1, {{0, 0}, {1, 5}, {3, 0}}, type)); }
  static std::vector<double> Times(const CurveBlock* c) {
    std::vector<double> t;
    for (const CurveKey* k = c->firstKey; k; k = static_cast<const CurveKey*>(k->next)) t.push_back(k->time);
    return t;
  }
  FCurveView view;
};

TEST_F(FCurveTrackTest, HitTestFindsKeysHandlesSegmentsAndTheEnds) {
  Peak();
  // A segment is named by the key it starts from. At x = 70 the time is 0.5 s and the value 2.5,
  // drawn at 210 - 25 = 185, so (70, 185) is on segment 1. At x = 220 the curve is at 185 again,
  // now on segment 2; 187 still hits it and 188 does not.
  struct Case {
    int h, v;
    std::int32_t hit, key;
  } cases[] = {
      {124, 164, kCurveHitKey, 2},     // 4 px both ways still hits the key
      {116, 156, kCurveHitKey, 2},
      {125, 165, kCurveHitNone, 0},    // 5 px misses it, and the curve
      {120, 155, kCurveHitNone, 0},
      {70, 185, kCurveHitSegment, 1},  // on the curve at 0.5 s
      {220, 187, kCurveHitSegment, 2}, // 2 px below it at 2 s
      {220, 188, kCurveHitNone, 0},
      {370, 210, kCurveHitOutside, 0}, // held after the last key
      {-30, 209, kCurveHitOutside, 0}, // and before the first
  };
  for (const Case& c : cases) {
    // The key starts at -1, so the 0 expected for a miss shows that the hit test writes its
    // outputs even when it returns false.
    std::int32_t hit = -1, key = -1;
    EXPECT_EQ(FCurveView_HitTest(view, At(c.h, c.v), &hit, &key), c.hit != kCurveHitNone) << c.h << ", " << c.v;
    EXPECT_EQ(hit, c.hit) << c.h << ", " << c.v;
    EXPECT_EQ(key, c.key) << c.h << ", " << c.v;
  }
}

TEST_F(FCurveTrackTest, HitTestFindsBezierHandleEndsAndTheConstantsLine) {
  CurveBlock* curve = Peak(CurveBezier);
  CurveKey* middle = Curve_KeyAt(curve, 2);
  // Flat tangents put both handles level with the key, so their ends are looked for about 30 px to
  // its right and left.
  middle->outAngle = middle->inAngle = 0;
  std::int32_t hit = 0, key = 0;
  EXPECT_TRUE(FCurveView_HitTest(view, At(152, 161), &hit, &key));
  EXPECT_EQ(hit, kCurveHitOutHandle);
  EXPECT_EQ(key, 2);
  EXPECT_TRUE(FCurveView_HitTest(view, At(90, 160), &hit, &key));
  EXPECT_EQ(hit, kCurveHitInHandle);
  middle->tangentFlags |= TangentStraightInBit;  // not drawn, so not hit
  // The point may still hit something else, such as the curve itself, so the return value is
  // ignored and only the handle is ruled out.
  FCurveView_HitTest(view, At(90, 160), &hit, &key);
  EXPECT_NE(hit, kCurveHitInHandle);

  // A constant has no keys, so the hit comes back with key 0. Its line is at y = 160 across the
  // graph: 164 is 4 px off and hits, 165 misses.
  Edit(Scalar(2, {{0, 5}}));
  EXPECT_TRUE(FCurveView_HitTest(view, At(300, 164), &hit, &key));
  EXPECT_EQ(hit, kCurveHitSegment);
  EXPECT_EQ(key, 0);
  EXPECT_FALSE(FCurveView_HitTest(view, At(300, 165), &hit, &key));
  // Without an active channel there is nothing to hit, even at a point right on the former line.
  view.active = nullptr;
  EXPECT_FALSE(FCurveView_HitTest(view, At(300, 160), &hit, &key));
}

TEST_F(FCurveTrackTest, SnapTakesTheGridStepWithBitNineAndTheSnapStepWithCapsLockAlone) {
  view.timeSnapStep = 0.25, view.timeGridStep = 0.5;
  view.valueSnapStep = 2, view.valueGridStep = 5;
  // Worked from t = 1.3712 and v = 6.3049: a pixel is 0.01 s and 0.1 units, which gives 1.37 and
  // 6.3. The snap steps 0.25 and 2 give 1.25 and 6. The grid steps 0.5 and 5 give 1.5 and 5, and
  // with the grid bit set caps lock makes no difference.
  struct Case {
    bool bit9, caps;
    double gridStep, time, value;
  } cases[] = {
      {false, false, 0.5, 1.37, 6.3},  // a pixel's resolution only
      {false, true, 0.5, 1.25, 6},
      {true, false, 0.5, 1.5, 5},
      {true, true, 0.5, 1.5, 5},
      {true, false, 0, 1.37, 5},       // a step of 0 snaps nothing and stays finite
  };
  for (const Case& c : cases) {
    // The view is reused from case to case, so the bit has to be cleared as well as set.
    view.displayFlags = c.bit9 ? (view.displayFlags | kCurveSnapToGrid) : (view.displayFlags & ~kCurveSnapToGrid);
    view.timeGridStep = c.gridStep;
    // Snapping rewrites both numbers in place, so each case needs fresh ones.
    double t = 1.3712, v = 6.3049;
    FCurveView_Snap(view, &t, &v, c.caps);
    EXPECT_NEAR(t, c.time, 1e-9) << c.bit9 << c.caps << c.gridStep;
    EXPECT_NEAR(v, c.value, 1e-9) << c.bit9 << c.caps << c.gridStep;
  }
}

TEST_F(FCurveTrackTest, DraggingOneOfTheSelectedKeysMovesThemAllByTheSameDifference) {
  CurveBlock* curve = Edit(Scalar(1, {{0, 0}, {1, 5}, {2, 5}, {3, 0}}));
  // The box spans 0.5 to 2.5 s and values 4 to 6, which takes in keys 2 and 3 and leaves out the
  // two keys at value 0.
  FCurveView_SelectKeysInBox(view, false, 0.5, 2.5, 4, 6);
  ASSERT_TRUE(curve->flags & CurveSelectedBit);
  std::vector<std::pair<std::int32_t, double>> reports;
  // Pressed 2 px off the key's point: the offset stays.
  ScriptedPointer pointer({At(122, 161), At(150, 161), At(172, 161), At(172, 141)});
  // From the press to the last point is 50 px right and 20 px up, or 0.5 s and 2 units. Key 2 was
  // pressed, but key 3 is selected too and moves by the same amount: 1 and 2 become 1.5 and 2.5,
  // and both values go from 5 to 7.
  EXPECT_TRUE(FCurveView_TrackDrag(view, pointer, At(122, 161), kCurveHitKey, 2,
                                   [&](std::int32_t code, double x) { reports.emplace_back(code, x); }));
  EXPECT_EQ(Times(curve), (std::vector<double>{0, 1.5, 2.5, 3}));
  EXPECT_DOUBLE_EQ(Curve_KeyAt(curve, 2)->value, 7);
  EXPECT_DOUBLE_EQ(Curve_KeyAt(curve, 3)->value, 7);
  EXPECT_DOUBLE_EQ(Curve_KeyAt(curve, 1)->value, 0);
  EXPECT_EQ(pointer.commits, 1);
  // The block given to Commit still has the times from before the drag, although the curve itself
  // has already changed.
  EXPECT_EQ(pointer.keysBefore, (std::vector<double>{0, 1, 2, 3}));
  // The press point is skipped by WaitMoved, so three of the four points are steps, each with one
  // redraw.
  EXPECT_EQ(pointer.redraws, 3);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), (std::pair<std::int32_t, double>{kCurveStatusValue, 7}));
  // The first step is 28 px right of the press, so key 2 is reported at 1 + 0.28 = 1.28 s. Taking
  // the pointer's own position instead would give 1.30.
  EXPECT_EQ(reports.front(), (std::pair<std::int32_t, double>{kCurveStatusTime, 1.28}));
  for (const CurveKey* k = curve->firstKey; k; k = static_cast<const CurveKey*>(k->next))
    EXPECT_FALSE(k->flags & KeySelected2Bit) << "the drag mark is cleared at the end";
}

TEST_F(FCurveTrackTest, AKeyDraggedPastItsNeighbourIsSortedIntoPlace) {
  CurveBlock* curve = Peak();
  // 250 px to the right is 2.5 s, which takes key 2 from 1 to 3.5 s, beyond its neighbour at 3 s.
  ScriptedPointer pointer({At(120, 160), At(370, 160)});
  EXPECT_TRUE(FCurveView_TrackDrag(view, pointer, At(120, 160), kCurveHitKey, 2, nullptr));
  // Times follows the key links, so this checks that the list itself was reordered. The dragged
  // key is now number 3, and the curve's end time has moved out with it.
  EXPECT_EQ(Times(curve), (std::vector<double>{0, 3, 3.5}));
  EXPECT_DOUBLE_EQ(curve->endTime, 3.5);
  EXPECT_DOUBLE_EQ(Curve_KeyAt(curve, 3)->value, 5);
}

TEST_F(FCurveTrackTest, ATangentDraggedStraightAboveTheKeyChangesNothing) {
  CurveBlock* curve = Peak(CurveBezier);
  CurveKey* middle = Curve_KeyAt(curve, 2);
  middle->outAngle = middle->inAngle = 0;
  middle->tangentFlags = 0;
  // Both moved points share the key's x of 120. With no time between key and pointer there is no
  // slope to take, so neither step may touch the angles.
  ScriptedPointer up({At(150, 160), At(120, 100), At(120, 220)});
  // The result is true because the pointer moved, even though no angle changed and nothing is
  // committed.
  EXPECT_TRUE(FCurveView_TrackDrag(view, up, At(150, 160), kCurveHitOutHandle, 2, nullptr));
  EXPECT_EQ(middle->outAngle, 0);
  EXPECT_EQ(middle->inAngle, 0);
  EXPECT_EQ(up.commits, 0);
  // 30 px right and 30 up: 3 units over 0.3 s; the in-angle follows.
  ScriptedPointer along({At(150, 160), At(150, 130)});
  EXPECT_TRUE(FCurveView_TrackDrag(view, along, At(150, 160), kCurveHitOutHandle, 2, nullptr));
  // 3 units over 0.3 s is a slope of 10, so the angle is atan(10), about 84.3 degrees. The
  // in-angle matches because the tangent is not marked broken.
  EXPECT_NEAR(middle->outAngle, std::atan(10.0) * DegreesPerRadian, 1e-9);
  EXPECT_EQ(middle->inAngle, middle->outAngle);
  EXPECT_TRUE(middle->tangentFlags & TangentByHandBit);
  EXPECT_EQ(along.commits, 1);
}

TEST_F(FCurveTrackTest, AWeightDraggedFarLeftStaysJustAboveZero) {
  CurveBlock* curve = Peak(CurveWeightedBezier);
  // The last point is far to the left of the key at x = 120, where a weight that simply followed
  // the pointer would turn negative. It stops at 1e-10 instead, and weight 2 is not affected.
  ScriptedPointer pointer({At(150, 160), At(100, 160), At(-2000, 160)});
  EXPECT_TRUE(FCurveView_TrackDrag(view, pointer, At(150, 160), kCurveHitWeight1, 2, nullptr));
  EXPECT_EQ(Key_GetWeight(Curve_KeyAt(curve, 2), 1), 1e-10);
  EXPECT_EQ(Key_GetWeight(Curve_KeyAt(curve, 2), 2), 1);
}

TEST_F(FCurveTrackTest, ASegmentDragMovesBothOfItsKeys) {
  CurveBlock* curve = Peak();
  // The move is 20 px right and 10 px up, so 0.2 s and 1 unit are added to both ends of segment 2:
  // (1, 5) becomes (1.2, 6) and (3, 0) becomes (3.2, 1).
  ScriptedPointer pointer({At(220, 185), At(240, 175)});
  EXPECT_TRUE(FCurveView_TrackDrag(view, pointer, At(220, 185), kCurveHitSegment, 2, nullptr));
  const std::vector<double> times = Times(curve);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_DOUBLE_EQ(times[1], 1.2);
  EXPECT_DOUBLE_EQ(times[2], 3.2) << "the next key by the same time";
  EXPECT_DOUBLE_EQ(Curve_KeyAt(curve, 2)->value, 6);
  EXPECT_DOUBLE_EQ(Curve_KeyAt(curve, 3)->value, 1);
}

TEST_F(FCurveTrackTest, ReleasingWithoutMovingChangesAndCommitsNothing) {
  CurveBlock* curve = Peak();
  for (std::int32_t hit : {kCurveHitKey, kCurveHitSegment}) {
    // Both points equal the press, so WaitMoved uses up the path and returns false. Both loops
    // have to stop there, before any redraw or commit.
    ScriptedPointer pointer({At(120, 160), At(120, 160)});
    EXPECT_FALSE(FCurveView_TrackDrag(view, pointer, At(120, 160), hit, 2, nullptr));
    EXPECT_FALSE(FCurveView_TrackParameter(view, pointer, At(120, 160), hit, 2, 1, nullptr));
    EXPECT_EQ(pointer.commits, 0);
    EXPECT_EQ(pointer.redraws, 0);
  }
  EXPECT_EQ(Times(curve), (std::vector<double>{0, 1, 3}));
  // A drag that never started must not leave its temporary mark on the key either.
  EXPECT_FALSE(Curve_KeyAt(curve, 2)->flags & KeySelected2Bit);
}

TEST_F(FCurveTrackTest, AConstantDragsItsValueAndTime) {
  CurveBlock* curve = Edit(Scalar(2, {{0, 5}}));
  // The first step is 10 px up and raises the constant from 5 to 6. The second ends at x = 170,
  // which is (170 - 20) / 100 = 1.5 s; the start and end times both take that value, as a constant
  // has no extent.
  ScriptedPointer pointer({At(120, 160), At(120, 150), At(170, 150)});
  EXPECT_TRUE(FCurveView_TrackDrag(view, pointer, At(120, 160), kCurveHitSegment, 0, nullptr));
  EXPECT_DOUBLE_EQ(curve->constant, 6);
  EXPECT_DOUBLE_EQ(curve->startTime, 1.5);
  EXPECT_DOUBLE_EQ(curve->endTime, 1.5);
  EXPECT_FALSE(curve->flags & CurveSelected2Bit);
  EXPECT_EQ(pointer.commits, 1);
}

TEST_F(FCurveTrackTest, TensionFollowsAHundredthPerPixel) {
  CurveBlock* curve = Peak(CurveTCB);
  // 25 px to the right gives 25 * 0.01 = 0.25. The 10 px of vertical movement in the same step
  // adds nothing.
  ScriptedPointer pointer({At(120, 160), At(145, 170)});
  std::vector<std::pair<std::int32_t, double>> reports;
  EXPECT_TRUE(FCurveView_TrackParameter(view, pointer, At(120, 160), kCurveHitKey, 2, 1,
                                        [&](std::int32_t code, double x) { reports.emplace_back(code, x); }));
  EXPECT_FLOAT_EQ(Key_GetTCB(Curve_KeyAt(curve, 2), 1), 0.25f);
  // One point differs from the press, so there is one step and one report.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, kCurveStatusTension);
  EXPECT_FLOAT_EQ(float(reports[0].second), 0.25f);
}

TEST_F(FCurveTrackTest, SelectionsSpanTheAnchorAndThePointerEitherWay) {
  Peak();
  // The anchor is at 1 s. The pointer first goes right to 2.8 s and then back across the anchor to
  // 0.5 s, so the range must be put in order again and must not keep the 2.8.
  ScriptedPointer times({At(120, 100), At(300, 100), At(70, 100)});
  EXPECT_TRUE(FCurveView_TrackTimeSelection(view, times, At(120, 100)));
  EXPECT_DOUBLE_EQ(view.timeFrom, 0.5);
  EXPECT_DOUBLE_EQ(view.timeTo, 1);
  // Moving down lowers the value: y = 160 is 5 and y = 190 is 2, so the pointer's end becomes
  // valueFrom.
  ScriptedPointer values({At(120, 160), At(120, 190)});
  EXPECT_TRUE(FCurveView_TrackValueSelection(view, values, At(120, 160)));
  EXPECT_DOUBLE_EQ(view.valueFrom, 2);
  EXPECT_DOUBLE_EQ(view.valueTo, 5);
  ScriptedPointer still({At(120, 160)});
  // A marker value that no drag here would produce, showing that a release without a move leaves
  // the earlier selection alone.
  view.timeFrom = 7;
  EXPECT_FALSE(FCurveView_TrackTimeSelection(view, still, At(120, 160)));
  EXPECT_EQ(view.timeFrom, 7);
}

TEST_F(FCurveTrackTest, ToggleAndBoxSelectionKeepTheCurvesSelectedBit) {
  CurveBlock* curve = Peak();
  // A segment stands for the keys at both its ends, so toggling segment 1 selects keys 1 and 2.
  EXPECT_TRUE(FCurveView_ToggleKeySelection(view, kCurveHitSegment, 1));
  EXPECT_TRUE(Key_TestFlag(Curve_KeyAt(curve, 1), 4));
  EXPECT_TRUE(Key_TestFlag(Curve_KeyAt(curve, 2), 4));
  EXPECT_TRUE(curve->flags & CurveSelectedBit);
  // Key 2 was selected and goes off, while key 3 goes on. Key 3 lies exactly on the box's edge at
  // 3 s, so the edge counts as inside.
  FCurveView_SelectKeysInBox(view, true, 0.5, 3, -1, 6);  // toggles keys 2 and 3
  EXPECT_EQ(Key_TestFlag(Curve_KeyAt(curve, 2), 4), false);
  EXPECT_EQ(Key_TestFlag(Curve_KeyAt(curve, 3), 4), true);
  FCurveView_DeselectAll(view);
  EXPECT_FALSE(curve->flags & CurveSelectedBit);
  EXPECT_FALSE(Key_TestFlag(Curve_KeyAt(curve, 3), 4));
  // A null key is accepted and reads as having no flags.
  EXPECT_FALSE(Key_TestFlag(nullptr, 4));
}

TEST_F(FCurveTrackTest, AStretchWarpsTheSelectionsFromTheKeysOldPlaceEveryStep) {
  CurveBlock* curve = Peak();
  // The time selection ends at 2 s, so key 2 at 1 s is inside it and key 3 at 3 s is beyond it.
  // The value selection from 0 to 10 covers all three keys.
  view.timeFrom = 0, view.timeTo = 2, view.valueFrom = 0, view.valueTo = 10;
  std::vector<std::pair<std::int32_t, double>> reports;
  // The last point is 50 px right and 10 px up of the press. Key 2 goes from 1 to 1.5 s, key 1
  // stays at the selection's start, and key 3 is moved on by the same 0.5 s to 3.5.
  ScriptedPointer pointer({At(120, 160), At(145, 160), At(170, 160), At(170, 150)});
  EXPECT_TRUE(FCurveView_TrackStretch(view, pointer, At(120, 160), kCurveHitKey, 2,
                                      [&](std::int32_t code, double x) { reports.emplace_back(code, x); }));
  // Inside the time selection scaled from its start, beyond it shifted.
  EXPECT_EQ(Times(curve), (std::vector<double>{0, 1.5, 3.5}));
  // Value 5 is raised by the 1 unit dragged, a scaling by 1.2 from the selection's lower end at 0.
  // Key 1 has the value 0 and so stays put.
  EXPECT_DOUBLE_EQ(Curve_KeyAt(curve, 2)->value, 6);
  EXPECT_DOUBLE_EQ(Curve_KeyAt(curve, 1)->value, 0);
  EXPECT_EQ(pointer.commits, 1);
  EXPECT_EQ(pointer.keysBefore, (std::vector<double>{0, 1, 3}));
  EXPECT_EQ(reports.back(), (std::pair<std::int32_t, double>{kCurveStatusValue, 6}));
  ScriptedPointer segment({At(120, 160), At(170, 160)});
  EXPECT_FALSE(FCurveView_TrackStretch(view, segment, At(120, 160), kCurveHitSegment, 2, nullptr)) << "keys only";
  EXPECT_EQ(segment.commits, 0);
}

TEST_F(FCurveTrackTest, BrokenAndStraightTangentsToggleByWhatWasHit) {
  CurveBlock* curve = Peak(CurveBezier);
  CurveKey* first = Curve_KeyAt(curve, 1);
  CurveKey* middle = Curve_KeyAt(curve, 2);
  struct Case {
    bool handles;
    std::int32_t hit;
    std::uint32_t first, middle;  // the bits set afterwards
  } cases[] = {
      {false, kCurveHitKey, 0, TangentBrokenBit},
      {false, kCurveHitInHandle, 0, TangentBrokenBit},
      {false, kCurveHitSegment, TangentBrokenBit, TangentBrokenBit},  // from key 1
      {true, kCurveHitKey, 0, TangentStraightOutBit | TangentStraightInBit},
      {true, kCurveHitOutHandle, 0, TangentStraightOutBit},
      {true, kCurveHitInHandle, 0, TangentStraightInBit},
      {true, kCurveHitSegment, TangentStraightOutBit, TangentStraightInBit},
  };
  for (const Case& c : cases) {
    // Cleared for every case, so a toggle always switches its bits on and the cases do not depend
    // on their order.
    first->tangentFlags = middle->tangentFlags = 0;
    // A segment is given by its starting key 1. Its two handles are the out-handle of key 1 and
    // the in-handle of key 2, which is why the last case expects one bit on each key.
    const std::int32_t key = c.hit == kCurveHitSegment ? 1 : 2;
    EXPECT_TRUE(c.handles ? FCurveView_ToggleHandles(view, c.hit, key) : FCurveView_ToggleBroken(view, c.hit, key));
    EXPECT_EQ(first->tangentFlags, c.first) << c.handles << " " << c.hit;
    EXPECT_EQ(middle->tangentFlags, c.middle) << c.handles << " " << c.hit;
  }
  EXPECT_FALSE(FCurveView_ToggleHandles(view, kCurveHitSegment, 3)) << "the last key starts no segment";
  EXPECT_FALSE(FCurveView_ToggleBroken(view, kCurveHitOutside, 2));
}

TEST_F(FCurveTrackTest, SpeedDragsKeepTheSpeedAtZeroOrAboveAndTakeTheSlopeAsAcceleration) {
  Channel* c = Scalar(1, {{0, 0}, {1, 5}, {3, 0}});
  // Switched on before the speed curve is asked for; with it set, Edit further down returns that
  // curve instead of the main one.
  Channel_ScalarPart(c)->speedOn = 1;
  CurveBlock* curve = Channel_GetSpeedCurve(c);
  ASSERT_NE(curve, nullptr);
  FillCurve(curve, CurveSpeed, {{0, 0}, {1, 1}, {3, 2}});
  // With speed 5 the keys' speed points lie at y = 210 - 50 = 160, wherever their own values are.
  for (CurveKey* k = curve->firstKey; k; k = static_cast<CurveKey*>(k->next)) k->speed = 5, k->acceleration = 0, k->flags |= KeySpeedSetBit;
  ASSERT_EQ(Edit(c), curve);
  Curve_KeyAt(curve, 2)->flags &= ~KeySpeedSetBit;  // the drag sets it
  // Key 2's speed point is (120, 160); 80 px down asks for speed -3.
  ScriptedPointer down({At(120, 160), At(120, 240)});
  std::vector<std::pair<std::int32_t, double>> reports;
  // The speed is held at 0 instead of going to 5 - 8 = -3, and the number reported is the held
  // one. Key 1 keeps its 5 because the drag moves only the pressed key here.
  EXPECT_TRUE(FCurveView_TrackSpeed(view, down, At(120, 160), kCurveHitKey, 2,
                                    [&](std::int32_t code, double x) { reports.emplace_back(code, x); }));
  EXPECT_EQ(Curve_KeyAt(curve, 2)->speed, 0);
  EXPECT_TRUE(Curve_KeyAt(curve, 2)->flags & KeySpeedSetBit);
  EXPECT_EQ(Curve_KeyAt(curve, 1)->speed, 5) << "not selected";
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), (std::pair<std::int32_t, double>{kCurveStatusSpeed, 0}));
  EXPECT_EQ(down.commits, 1);
  // The handle's later end dragged to 1 unit per 0.1 s: slope 10 over the
  // 2 s to the next key.
  Curve_KeyAt(curve, 2)->speed = 5;
  // Here the slope is measured from the key's speed point at (120, 160), not from the press: (130,
  // 150) is 10 px right and 10 px up of it.
  ScriptedPointer handle({At(150, 160), At(130, 150)});
  EXPECT_TRUE(FCurveView_TrackSpeed(view, handle, At(150, 160), kCurveHitInHandle, 2, nullptr));
  EXPECT_FLOAT_EQ(Curve_KeyAt(curve, 2)->acceleration, 20);
  ScriptedPointer still({At(120, 160)});
  EXPECT_FALSE(FCurveView_TrackSpeed(view, still, At(120, 160), kCurveHitKey, 2, nullptr));
  EXPECT_EQ(still.commits, 0);
}

TEST_F(FCurveTrackTest, ASpeedKeySlidWarpsTheSelectionAndTheValueKeysTakeTheSpeedKeysTimes) {
  Channel* c = Scalar(1, {{0, 0}, {1, 5}, {3, 0}});
  Channel_ScalarPart(c)->speedOn = 1;
  CurveBlock* speed = Channel_GetSpeedCurve(c);
  FillCurve(speed, CurveSpeed, {{0, 0}, {1, 1}, {3, 2}});
  // Equal speeds put the speed points on one level at y = 160, so the presses below can be read
  // off from the key times alone.
  for (CurveKey* k = speed->firstKey; k; k = static_cast<CurveKey*>(k->next)) k->speed = 5;
  ASSERT_EQ(Edit(c), speed);
  view.timeFrom = 0, view.timeTo = 2;
  // Key 2's speed point is (120, 160); 25 then 50 px right asks for 1.5 s.
  ScriptedPointer pointer({At(120, 160), At(145, 160), At(170, 160), At(170, 150)});
  std::vector<std::pair<std::int32_t, double>> reports;
  EXPECT_TRUE(FCurveView_TrackSpeedSlide(view, pointer, At(120, 160), kCurveHitKey, 2,
                                         [&](std::int32_t code, double x) { reports.emplace_back(code, x); }));
  // Warped from the press every step: inside the selection scaled from its
  // start, beyond it shifted.
  EXPECT_EQ(Times(speed), (std::vector<double>{0, 1.5, 3.5}));
  // The value curve's keys must get the same times as the speed keys, and its end time must
  // follow, or the two curves would no longer line up.
  EXPECT_EQ(Times(Channel_GetMainCurve(c)), (std::vector<double>{0, 1.5, 3.5}));
  EXPECT_DOUBLE_EQ(Channel_GetMainCurve(c)->endTime, 3.5);
  EXPECT_EQ(Curve_KeyAt(speed, 3)->segmentNumber, 3);
  // A slide changes two curves of the channel, so it is bracketed by BeginChannelEdit and
  // EndChannelEdit. Commit, which carries one curve's block, is not called.
  EXPECT_EQ(pointer.begins, 1) << "one undo record of the whole channel";
  EXPECT_EQ(pointer.ends, 1);
  EXPECT_EQ(pointer.commits, 0);
  // The final point only moves up, which means nothing to a slide, so the last report is still the
  // time 1.5.
  EXPECT_EQ(reports.back(), (std::pair<std::int32_t, double>{kCurveStatusTime, 1.5}));

  // Key 2 is now at 1.5 s, which is x = 170, so these presses start there. The vertical move does
  // leave the press point, yet it asks for no new time and must be refused like the other two,
  // without opening a channel edit.
  struct Case {
    const char* what;
    std::int32_t hit;
    std::vector<FWPoint> path;
  } refused[] = {
      {"a vertical move", kCurveHitKey, {At(170, 160), At(170, 120)}},
      {"a release without a move", kCurveHitKey, {At(170, 160)}},
      {"a segment", kCurveHitSegment, {At(170, 160), At(190, 160)}},
  };
  for (const Case& r : refused) {
    ScriptedPointer still(r.path);
    EXPECT_FALSE(FCurveView_TrackSpeedSlide(view, still, At(170, 160), r.hit, 2, nullptr)) << r.what;
    EXPECT_EQ(still.begins + still.ends, 0) << r.what;
    EXPECT_EQ(Times(Channel_GetMainCurve(c)), (std::vector<double>{0, 1.5, 3.5})) << r.what;
  }
  // This channel never has speedOn set, so the curve being edited is its value curve and a key
  // drag to the right is refused.
  view.active = Scalar(2, {{0, 0}, {1, 5}});
  ScriptedPointer value({At(120, 160), At(170, 160)});
  EXPECT_FALSE(FCurveView_TrackSpeedSlide(view, value, At(120, 160), kCurveHitKey, 2, nullptr)) << "speed curves only";
}


// Each loop that edits refuses a locked channel whoever calls it: nothing
// changes and nothing is committed.
TEST_F(FCurveTrackTest, TheEditingLoopsLeaveALockedChannelAsItWas) {
  using Loop = bool (*)(FCurveView&, FCurvePointer&);
  const FWPoint key = At(120, 160);
  // The lambdas capture nothing, which lets them convert to the plain function pointer type Loop.
  // The speed field says which curve a loop needs.
  struct Case {
    const char* name;
    bool speed;
    Loop loop;
  } cases[] = {
      {"drag", false, [](FCurveView& v, FCurvePointer& p) {
         return FCurveView_TrackDrag(v, p, At(120, 160), kCurveHitKey, 2, nullptr); }},
      {"parameter", false, [](FCurveView& v, FCurvePointer& p) {
         return FCurveView_TrackParameter(v, p, At(120, 160), kCurveHitKey, 2, 1, nullptr); }},
      {"stretch", false, [](FCurveView& v, FCurvePointer& p) {
         return FCurveView_TrackStretch(v, p, At(120, 160), kCurveHitKey, 2, nullptr); }},
      {"speed", true, [](FCurveView& v, FCurvePointer& p) {
         return FCurveView_TrackSpeed(v, p, At(120, 160), kCurveHitKey, 2, nullptr); }},
      {"speed slide", true, [](FCurveView& v, FCurvePointer& p) {
         return FCurveView_TrackSpeedSlide(v, p, At(120, 160), kCurveHitKey, 2, nullptr); }},
  };
  std::int32_t id = 1;
  for (const Case& c : cases) {
    // Each loop gets its own channel, so the edit made at the end of one case cannot reach the
    // next. The TCB type gives the parameter loop a tension to change.
    Channel* channel = Scalar(id++, {{0, 0}, {1, 5}, {3, 0}}, CurveTCB);
    if (c.speed) {
      Channel_ScalarPart(channel)->speedOn = 1;
      FillCurve(Channel_GetSpeedCurve(channel), CurveSpeed, {{0, 0}, {1, 1}, {3, 2}});
      for (CurveKey* k = Channel_GetSpeedCurve(channel)->firstKey; k; k = static_cast<CurveKey*>(k->next)) k->speed = 5;
    }
    CurveBlock* curve = Edit(channel);
    view.timeFrom = 0, view.timeTo = 2;
    // The lock is set after the curve has been prepared and made active, so the lock is what the
    // loop runs into and not a lack of something to edit.
    channel->flags |= ChannelLockedBit;
    const CurveKey* second = Curve_KeyAt(curve, 2);
    ScriptedPointer pointer({key, At(150, 140), At(170, 120)});
    EXPECT_FALSE(c.loop(view, pointer)) << c.name;
    EXPECT_EQ(Times(curve), (std::vector<double>{0, 1, 3})) << c.name;
    // Key 2 holds 1 in the speed curve and 5 in the value curve, as filled in above.
    EXPECT_EQ(second->value, c.speed ? 1 : 5) << c.name;
    EXPECT_EQ(second->tension, 0) << c.name;
    EXPECT_EQ(second->speed, c.speed ? 5 : second->speed) << c.name;
    EXPECT_EQ(pointer.commits + pointer.begins, 0) << c.name;
    channel->flags &= ~ChannelLockedBit;
    // A new pointer is needed because the first may have moved along its path. The same drag now
    // succeeds, which shows that the lock alone caused the refusal.
    ScriptedPointer again({key, At(150, 140), At(170, 120)});
    EXPECT_TRUE(c.loop(view, again)) << c.name << ": unlocked, the same drag edits";
  }
}

}  // namespace
}  // namespace fcurve_test
