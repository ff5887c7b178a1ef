// The 3-D windows reach the display's drags and bounds through the slot the
// program installs.
#include "animator/display/install/interactive_display_install.h"

#include <limits>
#include <utility>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/tests/curve_fixtures.h"
#include "animator/channels/motion_path.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/group_element.h"
#include "animator/scene/region_box.h"
#include "animator/scene/scene_display_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_display_prefs.h"
#include "animator/views/view_display_services.h"

namespace {

// Both the display slot and the TransRotator are shared by the whole process, so each test hands
// them back. A mode left at 3 would make a later SetMode(3) report no change and fail that test.
// The base class tears its scene down last, after the display has been uninstalled.
class InstallTest : public scene_test::SelectionTest {
 protected:
  void TearDown() override {
    InteractiveDisplay_Install(false);
    TransRotator::Instance()->SetMode(0);
    SelectionTest::TearDown();
  }
};

TEST_F(InstallTest, TheSlotAnswersWithTheDisplaysOwnRoutines) {
  ASSERT_EQ(ViewDisplay::Get(), nullptr);
  InteractiveDisplay_Install(true);
  ViewDisplayServices* display = ViewDisplay::Get();
  ASSERT_NE(display, nullptr);

  Element* g = Add(kKindGroup);
  // The reference points into the group's own record, so the writes below change the extent that
  // the bounds routines read.
  RegionBox& box = Group_Record(g)->source.extent;
  box.kind = 3;
  // Each corner index is read as three bits, one per axis: i = 5 (binary 101) gives (3, -3, 3).
  // The eight corners together form a box from -3 to 3.
  for (int i = 0; i < 8; ++i)
    for (int axis = 0; axis < 3; ++axis) box.corners[i][axis] = float(((i >> axis) & 1) ? 3 : -3);
  double min[3], max[3];
  display->Scene_GetBounds(2, -1, min, max);
  EXPECT_EQ(min[0], -100) << "nothing selected: the default box";
  Selection_Add(g);
  display->Scene_GetBounds(2, -1, min, max);
  EXPECT_EQ(min[0], -3);
  EXPECT_EQ(max[2], 3);
  // The call differs from the one before in its routine and in the 0x8000 bit. The group is still
  // selected, yet it adds nothing, so the result falls back to the default box at -100.
  display->Scene_GetPositionBounds(2 | 0x8000, -1, min, max);
  EXPECT_EQ(min[0], -100) << "points only leaves the group out";

  // The first call takes the mode from 0 to 3 and reports a change. The repeat leaves it at 3 and
  // reports none.
  EXPECT_TRUE(display->TransRotator_SetMode(3));
  EXPECT_EQ(TransRotator::Instance()->mode, 3);
  EXPECT_FALSE(display->TransRotator_SetMode(3)) << "no change, no redraw";

  EXPECT_FALSE(display->View_DragElement(nullptr, FWPoint(), nullptr, 1)) << "nothing to drag";
  EXPECT_FALSE(display->View_DragDeformerGizmo(nullptr, nullptr));

  // Uninstalling must empty the slot again, since the first assertion of this test depends on
  // finding it null.
  InteractiveDisplay_Install(false);
  EXPECT_EQ(ViewDisplay::Get(), nullptr);
}


TEST_F(InstallTest, TheScenesPathCurveAndListCopyAreTheDisplays) {
  InteractiveDisplay_Install(true);
  DisplayServices* display = Display::Get();
  ASSERT_NE(display, nullptr);
  Time_ResetDefaults();
  gProjectTime.frameCount = 30;
  gProjectTime.endTime = Time_FrameToTime(30);
  CurveBlock x;
  // x runs from -20 at frame 1 to 20 at frame 21, which is 2 units a frame. The project has 30
  // frames, so part of the path lies outside the keys.
  FillCurve(&x, CurveLinear, {{Time_FrameToTime(1), -20}, {Time_FrameToTime(21), 20}});
  // Holding both ends keeps the frames outside 1 to 21 at -20 or 20. The drawn line therefore ends
  // at those values, and its length can be counted below.
  for (int side : {1, 2}) Curve_SetExtrapolation(&x, side, ExtrapolateHold);
  ElementPathCurves curves;
  curves.x = &x;
  display->PathCurve_SetPath(curves, false, false);
  // The kinds name their colours by number; the display colours the
  // preferences set are what the path is drawn in.
  InitViewColors();
  // Red, green and blue differ strongly in both colours, so swapped components or a mix-up of the
  // two entries would leave no matching pixels.
  SetViewColor(ViewColorEntryOfPrefsColour(4), FWColor::RGB(250, 10, 20));
  SetViewColor(ViewColorEntryOfPrefsColour(5), FWColor::RGB(30, 40, 240));
  const PathColours colours;
  struct Row {
    const char* path;
    std::int32_t colour;
    std::uint8_t r, g, b;
  };
  // Each row draws on a new screen, so pixels from the position path can't be counted for the aim
  // path.
  for (const Row& row : {Row{"position", colours.position, 250, 10, 20}, Row{"aim", colours.aim, 30, 40, 240}}) {
    pixel_view::Screen s(80, 60);
    ViewRecord view = pixel_view::PixelView(80, 60);
    SetEngineCameraFromView(view, &s.engine);
    // The pixels are read after EndScene, once the scene opened here has been closed.
    s.engine.BeginSceneClear();
    EXPECT_TRUE(display->PathCurve_Draw(&view, reinterpret_cast<DrawContext*>(&s.drawer), Atlas::kIdentityMatrix4,
                                        row.colour, colours.shared[0], colours.shared[1]));
    s.engine.EndScene();
    // The path runs along y = 0 from x -20 to 20: row 30, columns 20 to 60.
    const std::uint8_t* line = s.image.GetPixels() + 30 * s.image.GetRowBytes();
    int lit = 0;
    for (int h = 0; h < 80; ++h) {
      const std::uint8_t* p = line + 4 * h;
      // A pixel counts when all three components match exactly. Blended or neighbouring colours
      // add nothing.
      lit += p[2] == row.r && p[1] == row.g && p[0] == row.b;  // B, G, R, A
    }
    // The path spans 40 units at one pixel a unit, so about 40 pixels light up. The range 39 to 42
    // leaves room for how the end pixels are rounded.
    EXPECT_GE(lit, 39) << row.path;
    EXPECT_LE(lit, 42) << row.path;
  }
  // Colours and project time are global, so both go back to their defaults, and the keys of the
  // local curve are freed by hand.
  InitViewColors();
  Curve_FreeKeys(&x);
  Time_ResetDefaults();

  // The two lists have different element types, so the copy has to convert item by item. The
  // second item, (1, 2, 3, 4), must arrive with its z of 3.
  CVertexListVec<Fxyzw> source(2);
  source.Items()[1] = {1, 2, 3, 4};
  CVertexListVec<Cxyz> copy;
  display->CopyVertexList(&source, &copy);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items()[1].z, 3.0);
}

// World (x, y) is window (x + 40, 30 - y) in the 80 x 60 pixel view.
class PathPickTest : public InstallTest {
 protected:
  // The display is fetched after the install, because the install is what fills the slot.
  void SetUp() override {
    InstallTest::SetUp();
    InteractiveDisplay_Install(true);
    display = Display::Get();
    Time_ResetDefaults();
    gProjectTime.frameCount = 30;
    gProjectTime.endTime = Time_FrameToTime(30);
  }
  // The curves are members whose keys are freed here, before the base class uninstalls the
  // display.
  void TearDown() override {
    for (CurveBlock* c : {&x, &y, &sx}) Curve_FreeKeys(c);
    Time_ResetDefaults();
    InstallTest::TearDown();
  }
  // Presses at a world point moved by dh, dv pixels. FWPoint takes v before h: world (20, 10) is h
  // 60, v 20, so it is passed as FWPoint(20, 60). A null key asks for no key index.
  std::int32_t Hit(double wx, double wy, int dh, int dv, std::int32_t* key) {
    const FWPoint p = pixel_view::WindowPoint(80, 60, wx, wy);
    return display->PathCurve_HitTest(&view, nullptr, Atlas::kIdentityMatrix4, FWPoint(p.v + dv, p.h + dh), key);
  }
  DisplayServices* display = nullptr;
  ViewRecord view = pixel_view::PixelView(80, 60);
  CurveBlock x, y, sx;
};

// The two curves share their key times, so a key is one point: the first at (-20, 0), the second
// at (20, 10). The presses aim at the second.
TEST_F(PathPickTest, AKeyOfOneVectorChannelHitsWithinThreePixelsOnBothAxes) {
  FillCurve(&x, CurveLinear, {{0, -20}, {1, 20}});
  FillCurve(&y, CurveLinear, {{0, 0}, {1, 10}});
  ElementPathCurves curves;
  curves.x = &x;
  curves.y = &y;
  display->PathCurve_SetPath(curves, false, true);
  // Three pixels off on both axes still hits, and four on either axis misses. The case (-4, 3)
  // shows that one axis out of range is enough.
  struct Case {
    int dh, dv;
    std::int32_t raw;
  } cases[] = {{0, 0, 1}, {3, 3, 1}, {-3, -3, 1}, {4, 0, 0}, {0, 4, 0}, {-4, 3, 0}};
  for (const Case& c : cases) {
    // Starting at -1 proves that a miss writes 0 to the index instead of leaving it alone.
    std::int32_t key = -1;
    EXPECT_EQ(Hit(20, 10, c.dh, c.dv, &key), c.raw) << c.dh << ", " << c.dv;
    EXPECT_EQ(key, c.raw ? 2 : 0) << c.dh << ", " << c.dv;
  }
  EXPECT_EQ(Hit(20, 10, 0, 0, nullptr), 0) << "keys are tested only when the index is asked for";
  EXPECT_EQ(display->PathCurve_HitTest(nullptr, nullptr, Atlas::kIdentityMatrix4, FWPoint(20, 60), nullptr), 0);
}

TEST_F(PathPickTest, TheCurrentKeysHandlesAnswerOutgoingFiveAndIncomingSix) {
  FillCurve(&x, CurveHermite, {{0, -20}, {0.5, 0}, {1, 20}});
  FillCurve(&y, CurveHermite, {{0, 0}, {0.5, 10}, {1, 0}});
  // Handles 10 px beside their keys.
  for (CurveKey* k = x.firstKey; k; k = NextKey(k)) k->outTangent = k->inTangent = 30;
  ElementPathCurves curves;
  curves.x = &x;
  curves.y = &y;
  // The first key is tried with its outgoing handle and the last with its incoming one. The middle
  // key is tried with both, so the raw code must tell the two sides apart.
  struct Case {
    int keyNumber;  // from 1
    bool out;
    std::int32_t raw;
  } cases[] = {{1, true, 5}, {3, false, 6}, {2, true, 5}, {2, false, 6}};
  for (const Case& c : cases) {
    // Handles belong to the current key, so both curves must name the same key number before the
    // path is set and pressed.
    x.currentKey = KeyNumber(x, c.keyNumber);
    y.currentKey = KeyNumber(y, c.keyNumber);
    double point[3], handle[3];
    MotionPath_KeyPoint(x.currentKey, y.currentKey, nullptr, nullptr, nullptr, nullptr, point);
    ASSERT_TRUE(MotionPath_KeyHandle(x.currentKey, y.currentKey, nullptr, point, c.out, handle)) << c.keyNumber;
    // The gap must exceed the three-pixel reach of a key. Otherwise a press on the handle could be
    // answered by the key itself.
    ASSERT_GT(std::abs(handle[0] - point[0]), 4) << "the handle stands apart from its key";
    std::int32_t key = -1;
    display->PathCurve_SetPath(curves, true, true);
    EXPECT_EQ(Hit(handle[0], handle[1], 0, 0, &key), c.raw);
    EXPECT_EQ(key, c.keyNumber);
    EXPECT_EQ(Hit(handle[0], handle[1], 0, 0, nullptr), c.raw) << "handles need no key index";
    // The same press is repeated with the second argument false. It is too far from the key to hit
    // that instead, so 0 shows that the handle is gone.
    display->PathCurve_SetPath(curves, false, true);
    EXPECT_EQ(Hit(handle[0], handle[1], 0, 0, &key), 0) << "without a four-key channel no handle is shown";
  }
}

// Raw 2 stands for a key of x and raw 3 for a key of y, and the index counts within that channel's
// own curve. At time 0.5 x is 0, so with the offset of 5 y's first key is found at (5, 10).
TEST_F(PathPickTest, SeparateChannelsAreTestedAtTheirOwnKeyTimesWithTheOffsetAdded) {
  FillCurve(&x, CurveLinear, {{0, -20}, {1, 20}});
  FillCurve(&y, CurveLinear, {{0.5, 10}, {1, 10}});
  // y has no key before 0.5. Holding its first value gives 10 at time 0, which places x's first
  // key at (-20 + 5, 10).
  for (int side : {1, 2}) Curve_SetExtrapolation(&y, side, ExtrapolateHold);
  FillCurve(&sx, CurveLinear, {{0, 5}, {1, 5}});
  ElementPathCurves curves;
  curves.x = &x;
  curves.y = &y;
  curves.sx = &sx;
  display->PathCurve_SetPath(curves, false, false);
  struct Case {
    double wx, wy;
    std::int32_t raw, key;
  } cases[] = {
      {-15, 10, 2, 1},  // x's first key: x -20, y held at 10, offset 5
      {5, 10, 3, 1},    // y's first key, at half time: x 0
      {25, 10, 2, 2},   // x's second key comes before y's
      {-20, 10, 0, 0},  // the key without its offset
  };
  for (const Case& c : cases) {
    std::int32_t key = -1;
    EXPECT_EQ(Hit(c.wx, c.wy, 0, 0, &key), c.raw) << c.wx;
    EXPECT_EQ(key, c.key) << c.wx;
  }
  EXPECT_EQ(Hit(5, 10, 0, 0, nullptr), 0) << "keys are tested only when the index is asked for";
}

// Paths a damaged or odd project may hold: no keys, one key (no path is
// shown), keys of no number, keys at one time.  A press hits only where a key
// is, and reports a key the curve has.
TEST_F(PathPickTest, OddKeysHitOnlyWhereAKeyIsShown) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr std::int32_t kEither = -1;  // a damaged key: hit or not, nothing else
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> xs, ys;
    double wx, wy;
    std::int32_t vectorKey, separateKey;  // 0: no hit
  } cases[] = {
      {"no keys", {}, {}, 0, 0, 0, 0},
      {"one key", {{0.5, 10}}, {{0.5, 5}}, 10, 5, 0, 0},
      {"a value of no number", {{0, nan}, {1, 20}}, {{0, 0}, {1, 10}}, 20, 10, 2, 2},
      {"a time of no number", {{nan, -20}, {1, 20}}, {{nan, 0}, {1, 10}}, -20, 0, kEither, kEither},
      // Separate channels show both keys where the path is at that time.
      {"two keys at one time", {{0.5, -10}, {0.5, 10}}, {{0.5, 0}, {0.5, 0}}, 10, 0, 2, kEither},
  };
  // Every case runs once as a vector channel and once as separate channels, because the two can
  // answer differently for the same keys.
  for (const bool vector : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (vector ? ", one vector channel" : ", separate channels"));
      // The curves are reused from case to case, so the old keys are freed before the type is set
      // up again.
      for (CurveBlock* curve : {&x, &y}) Curve_FreeKeys(curve);
      Curve_InitType(&x, CurveLinear);
      Curve_InitType(&y, CurveLinear);
      // The pairs hold time, then value, while Key_Create takes the value first.
      for (auto [t, v] : c.xs) Curve_AppendKey(&x, Key_Create(v, t, CurveLinear));
      for (auto [t, v] : c.ys) Curve_AppendKey(&y, Key_Create(v, t, CurveLinear));
      // The keys were appended directly, so the time range and segments are brought up to date
      // before the path is used. The comma keeps both calls inside the loop.
      for (CurveBlock* curve : {&x, &y}) Curve_UpdateTimeRange(curve), Curve_RebuildSegments(curve);
      ElementPathCurves curves;
      curves.x = &x;
      curves.y = &y;
      display->PathCurve_SetPath(curves, vector, vector);
      const std::int32_t expected = vector ? c.vectorKey : c.separateKey;
      std::int32_t key = -1;
      const std::int32_t raw = Hit(c.wx, c.wy, 0, 0, &key);
      if (expected != kEither) {
        EXPECT_EQ(raw != 0, expected != 0) << "raw " << raw;
        EXPECT_EQ(key, expected);
      }
      // These bounds hold for the damaged keys too: a hit reports at least 1, and no result goes
      // beyond the number of keys in the curve.
      EXPECT_GE(key, raw ? 1 : 0);
      EXPECT_LE(key, std::int32_t(c.xs.size()));
      // A press far from every key hits nothing.
      EXPECT_EQ(Hit(35, -25, 0, 0, &key), 0);
      // The previous press may have left a key number here, so the miss has to overwrite it with
      // 0.
      EXPECT_EQ(key, 0);
    }
  }
}

}  // namespace

namespace {

// The preferences' groups 1 to 4 reach the manipulators through their
// setters: the shared handles take the new sizes at once.
TEST(ManipulatorPrefsSizes, GroupsOneToFourAreTheCommonSetAndEachHandlesOwn) {
  // Each set holds screen size, cube size, axis length or radius, and line width. The first and
  // third numbers differ between all four sets, so a group sent to the wrong handle shows up.
  const float common[4] = {5, 2, 4, 1}, move[4] = {10, 2, 5, 2}, rotate[4] = {9, 1, 7, 3}, scale[4] = {6, 4, 8, 1};
  ASSERT_TRUE(Manipulators_SetPrefsSizes(1, common));
  ASSERT_TRUE(Manipulators_SetPrefsSizes(2, move));
  ASSERT_TRUE(Manipulators_SetPrefsSizes(3, rotate));
  ASSERT_TRUE(Manipulators_SetPrefsSizes(4, scale));
  EXPECT_EQ(ManipulatorSizes().axisLength, 4);
  EXPECT_EQ(Translator::Instance()->screenSize, 10) << "the shared move handle is resized";
  EXPECT_EQ(Translator::Instance()->coneX.start, 5) << "its cones start at the new axis length";
  // The trackball is 2.25 times radius 7 times screen size 9, which is 141.75.
  EXPECT_EQ(TransRotator::Instance()->GetTrackballSize(), 2.25f * 7 * 9);
  EXPECT_EQ(TransScalar::Instance()->ballX.centre[0], 8);
  const float* sets[] = {common, move, rotate, scale};
  for (int group = 1; group <= 4; ++group) {
    // The buffer is cleared for each group, so values read for the group before can't make this
    // one pass.
    float got[4] = {};
    ASSERT_TRUE(Manipulators_GetPrefsSizes(group, got)) << group;
    EXPECT_EQ(std::vector<float>(got, got + 4), std::vector<float>(sets[group - 1], sets[group - 1] + 4)) << group;
  }
  float unused[4];
  EXPECT_FALSE(Manipulators_GetPrefsSizes(5, unused)) << "the icons own groups 5 and 6";
  EXPECT_FALSE(Manipulators_SetPrefsSizes(0, move));

  const float initial[4] = {8, 3, 6, 1};
  // The sizes outlive the test. Going through the setter restores the shared handles as well as
  // the stored numbers, and the common set has its own reset.
  for (int group = 2; group <= 4; ++group) Manipulators_SetPrefsSizes(group, initial);
  ResetManipulatorSizes();
  EXPECT_EQ(Translator::GetAxisLength(), 6);
  EXPECT_EQ(ManipulatorSizes().axisLength, 6);
}

}  // namespace
