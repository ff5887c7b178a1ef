// The motion path primitive drawn headless: the polyline's frames, the key
// cubes and the handles of the current key, failures and its extent.
#include "animator/display/primitives/path_curve.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/tests/curve_fixtures.h"
#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/tests/pixel_view.h"

namespace {

// Both sizes are even, so the world origin falls on whole pixel (80, 60) and world x is simply the
// column less 80.
constexpr int kWidth = 160, kHeight = 120;

double T(int frame) { return Time_FrameToTime(frame); }

// Counts its draws, keeps their centres, and fails the draw it is told to.
template <class Shape>
class Counting : public Shape {
 public:
  using Shape::Shape;
  // The draw is counted and its centre kept before the failure test, so a draw told to fail still
  // shows up in both. The caller's result is the only thing a failure changes, apart from the
  // shape not being drawn.
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
            const std::uint8_t colour[4]) override {
    ++draws;
    // The base class depends on the template parameter, so its member is found only through
    // this->.
    centres.push_back(this->centre[0]);
    if (draws == failAt) return false;
    return Shape::Draw(view, drawer, transform, colour);
  }
  int draws = 0;
  // Compared with the count after it was raised, so 2 fails the second draw. The count starts from
  // 1 and never meets -1, which therefore means no failure.
  int failAt = -1;
  std::vector<float> centres;
};

class CountingSegment : public DisplayPSegment {
 public:
  using DisplayPSegment::DisplayPSegment;
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
            const std::uint8_t colour[4]) override {
    ++draws;
    return DisplayPSegment::Draw(view, drawer, transform, colour);
  }
  int draws = 0;
};

// Stops the first drawing that asks, then lets everything run.
class StopOnce : public DisplayDrawInterrupt {
 public:
  StopOnce() : DisplayDrawInterrupt(0) { deadline = INT_MIN; }
  // The count is read before it is raised, so the first question gets true and later ones false.
  // It also records how often drawing asked.
  bool ShouldInterrupt() override { return asked++ == 0; }
  int asked = 0;
};

// The curve owns the three counting markers, while the fixture keeps plain pointers to read their
// counts. Tests that loop over cases call SetUp and TearDown themselves for each case, on top of
// the calls the test framework makes, so both must bear being repeated.
class PathCurveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time_ResetDefaults();
    // With 30 frames in the project a path that goes on outside its keys is drawn for frames 1 to
    // 30, which the repeated case relies on.
    gProjectTime.frameCount = 30;
    gProjectTime.endTime = T(30);
    auto cube = std::make_unique<Counting<DisplayPCube>>(7);
    auto sphere = std::make_unique<Counting<DisplayPSphere>>(7);
    auto segment = std::make_unique<CountingSegment>(2003);
    // The plain pointers must be taken before the moves below, which leave the local owners null.
    cubes = cube.get(), spheres = sphere.get(), segments = segment.get();
    // Assigning here destroys the markers of an earlier SetUp. Their counts go with them, so each
    // case starts from zero draws, and old pointers must not be used after this.
    curve.keyMarker = std::move(cube);
    curve.handleEnd = std::move(sphere);
    curve.handleLine = std::move(segment);
  }
  void TearDown() override {
    // After a looping test the framework runs this once more on curves whose keys are already
    // freed.
    for (CurveBlock* c : {&x, &y, &z, &offset}) Curve_FreeKeys(c);
    Time_ResetDefaults();
  }
  void Load(bool handles, bool keys, CurveBlock* offsetX = nullptr) {
    PathCurveSet set;
    // The fourth curve is added to x, as the extent test shows; null leaves the path where x, y
    // and z put it. No test gives z a key, so the paths lie in the plane z = 0.
    set.curves[0] = &x, set.curves[1] = &y, set.curves[2] = &z, set.curves[3] = offsetX;
    curve.SetPath(set, handles, keys);
  }
  // Draws into a cleared picture; answers DrawCurve's result.
  bool Render(pixel_view::Screen& s, bool oneColour = false) {
    ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
    // The camera has to be in the engine before the scene begins, so that the drawing lands at one
    // pixel per unit.
    SetEngineCameraFromView(view, &s.engine);
    s.engine.BeginSceneClear();
    // The result is held back rather than returned at once, so that the scene is ended after a
    // failed drawing too.
    const bool ok = oneColour ? curve.Draw(&view, &s.drawer, &Atlas::kIdentityMatrix4, kPath)
                              : curve.DrawCurve(&view, &s.drawer, &Atlas::kIdentityMatrix4, kPath, kKey, kHandle);
    s.engine.EndScene();
    return ok;
  }
  // The lowest and highest world x of a lit pixel on the row of world y.
  static bool LitSpan(pixel_view::Screen& s, double worldY, int* low, int* high) {
    // The corner pixel serves as the background colour, so nothing a test draws may reach the top
    // left corner.
    const std::uint8_t* base = s.image.GetPixels();
    // A height between two rows is cut to the upper one: world y 7.5 gives 52.5 and so row 52,
    // while y 5 gives row 55.
    const int row = int(kHeight / 2.0 - worldY);
    *low = INT_MAX, *high = INT_MIN;
    for (int h = 0; h < kWidth; ++h) {
      const std::uint8_t* at = base + row * s.image.GetRowBytes() + h * 4;
      bool lit = false;
      for (int k = 0; k < 4; ++k) lit |= at[k] != base[k];
      if (!lit) continue;
      *low = std::min(*low, h - kWidth / 2);
      *high = std::max(*high, h - kWidth / 2);
    }
    // With no lit pixel low is still INT_MAX and high INT_MIN, so the comparison is false. Callers
    // must check it before they use the span.
    return *low <= *high;
  }

  static constexpr std::uint8_t kPath[4] = {0, 255, 255, 255};
  static constexpr std::uint8_t kKey[4] = {0, 255, 0, 0};
  static constexpr std::uint8_t kHandle[4] = {0, 0, 0, 255};
  CurveBlock x, y, z, offset;
  // Declared after the curve blocks, so it is destroyed before the blocks that its path was set
  // from.
  DisplayPathCurve curve{2003};
  Counting<DisplayPCube>* cubes = nullptr;
  Counting<DisplayPSphere>* spheres = nullptr;
  CountingSegment* segments = nullptr;
};

TEST_F(PathCurveTest, FramesKeysAndHandlesDrawnWherePartsAllowThem) {
  struct Case {
    const char* name;
    int before, after;  // extrapolation of x
    int keys;           // 1: a single key at frame 10 (y rises 0 to 10); 2: frames 10, 20; 3: 10, 15, 20
    int current;        // 1-based current key of x
    bool showHandles, showKeys;
    // x is 2 * (frame - 10), so held ends give 0 to 20, and frames 1 to 30 give -18 to 40. The
    // spans are read only where no cube can widen them.
    int wantLow, wantHigh;  // the polyline's x span on the row checked, when nothing else is shown
    // Cubes count the keys and spheres the handles. An end key has a handle only towards its
    // neighbour, so it gives one sphere and an inner key two.
    int wantCubes, wantSpheres;
  };
  // x runs 0 at frame 10 to 20 at frame 20, two units a frame beyond.
  const Case cases[] = {
      {"one key: polyline only", ExtrapolateHold, ExtrapolateHold, 1, 1, true, true, 5, 5, 0, 0},
      {"held: frames 10 to 20", ExtrapolateHold, ExtrapolateHold, 2, 1, false, false, 0, 20, 0, 0},
      {"repeated both sides: frames 1 to 30", ExtrapolateRepeat, ExtrapolateRepeat, 2, 1, false, false, -18, 40, 0, 0},
      {"a cube per key", ExtrapolateHold, ExtrapolateHold, 2, 1, false, true, 0, 0, 2, 0},
      {"current first: outgoing handle only", ExtrapolateHold, ExtrapolateHold, 3, 1, true, true, 0, 0, 3, 1},
      {"current last: incoming handle only", ExtrapolateHold, ExtrapolateHold, 3, 3, true, true, 0, 0, 3, 1},
      {"current inside: both handles", ExtrapolateHold, ExtrapolateHold, 3, 2, true, true, 0, 0, 3, 2},
      {"handles without keys: none", ExtrapolateHold, ExtrapolateHold, 3, 2, true, false, 0, 20, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.keys == 1) {
      // x stays at 5 while y climbs, so the path is an upright line that crosses the row y = 5 at
      // the single pixel x = 5.
      Curve_Init(&x, 5, CurveLinear, 0);
      FillCurve(&y, CurveLinear, {{T(10), 0}, {T(20), 10}});
      for (int side : {1, 2}) Curve_SetExtrapolation(&y, side, ExtrapolateHold);
    }
    if (c.keys == 2) FillCurve(&x, CurveLinear, {{T(10), 0}, {T(20), 20}});
    if (c.keys == 3) FillCurve(&x, CurveLinear, {{T(10), 0}, {T(15), 10}, {T(20), 20}});
    for (int side : {1, 2}) {
      Curve_SetExtrapolation(&x, side, side == 1 ? c.before : c.after);
      // Without the cycle offset each repeat would fall back to 0 and the span would stay 0 to 20.
      // Testing c.before for both sides is enough because both sides agree in every row.
      Curve_SetCycleOffset(&x, side, c.before == ExtrapolateRepeat);  // a repeat continues the rise
    }
    // The key is named by its 1-based position, so the curve must be filled first.
    Curve_SelectCurrentKey(&x, c.current);
    Load(c.showHandles, c.showKeys);
    pixel_view::Screen s(kWidth, kHeight);
    EXPECT_TRUE(Render(s));
    int low = 0, high = 0;
    if (c.keys == 1) {
      ASSERT_TRUE(LitSpan(s, 5, &low, &high));
      EXPECT_EQ(low, c.wantLow);
      EXPECT_EQ(high, c.wantHigh);
    } else if (!c.showKeys) {
      ASSERT_TRUE(LitSpan(s, 0, &low, &high));
      EXPECT_EQ(low, c.wantLow);
      EXPECT_EQ(high, c.wantHigh);
    }
    EXPECT_EQ(cubes->draws, c.wantCubes);
    EXPECT_EQ(spheres->draws, c.wantSpheres);
    // Each handle is one line with one ball at its end, so the two counts must agree.
    EXPECT_EQ(segments->draws, c.wantSpheres);
    TearDown();
  }
}

TEST_F(PathCurveTest, HandlesSitAThirdOfTheTangentFromTheKey) {
  FillCurve(&x, CurveLinear, {{T(10), 0}, {T(15), 10}, {T(20), 20}});
  Curve_SelectCurrentKey(&x, 2);
  CurveKey* middle = Curve_KeyAt(&x, 2);
  // The two tangents differ, so a swap of the incoming and outgoing sides would change the
  // centres.
  middle->outTangent = 30, middle->inTangent = 15;
  Load(true, true);
  pixel_view::Screen s(kWidth, kHeight);
  EXPECT_TRUE(Render(s));
  // An assertion rather than an expectation, because the lines below index the vector. Entry 0 is
  // the outgoing handle, which is drawn first.
  ASSERT_EQ(spheres->centres.size(), 2u);
  EXPECT_FLOAT_EQ(spheres->centres[0], 20.0f);  // 10 + 30 / 3
  EXPECT_FLOAT_EQ(spheres->centres[1], 5.0f);   // 10 - 15 / 3
}

TEST_F(PathCurveTest, DrawGivesTheSamePictureAsDrawCurveInOneColour) {
  FillCurve(&x, CurveLinear, {{T(10), 0}, {T(15), 10}, {T(20), 20}});
  FillCurve(&y, CurveLinear, {{T(10), 0}, {T(20), 15}});
  Curve_SelectCurrentKey(&x, 2);
  Load(true, true);
  pixel_view::Screen a(kWidth, kHeight), b(kWidth, kHeight);
  ASSERT_TRUE(Render(a, true));
  // DrawCurve with the path colour for all three.
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  SetEngineCameraFromView(view, &b.engine);
  b.engine.BeginSceneClear();
  // Render hands DrawCurve three different colours, so the scene is set up by hand here to pass
  // the path colour for keys and handles as well.
  ASSERT_TRUE(curve.DrawCurve(&view, &b.drawer, &Atlas::kIdentityMatrix4, kPath, kPath, kPath));
  b.engine.EndScene();
  const std::size_t bytes = std::size_t(a.image.GetRowBytes()) * kHeight;
  EXPECT_EQ(std::memcmp(a.image.GetPixels(), b.image.GetPixels(), bytes), 0);
  int low = 0, high = 0;
  // Two empty pictures would also compare equal, so this makes sure that something was drawn.
  EXPECT_TRUE(LitSpan(a, 7.5, &low, &high)) << "the path was drawn";
}

TEST_F(PathCurveTest, AFailedCubeStopsButAnInterruptedPolylineDoesNot) {
  FillCurve(&x, CurveLinear, {{T(10), 0}, {T(15), 10}, {T(20), 20}});
  Curve_SelectCurrentKey(&x, 2);
  Load(true, true);
  // The second of three cubes fails, which leaves one cube to prove that the loop stops and the
  // handles to prove that the whole drawing does.
  cubes->failAt = 2;
  pixel_view::Screen s(kWidth, kHeight);
  EXPECT_FALSE(Render(s));
  EXPECT_EQ(cubes->draws, 2) << "no cube after the failed one";
  EXPECT_EQ(spheres->draws, 0) << "no handle after a failed cube";

  cubes->failAt = -1, cubes->draws = 0;
  pixel_view::Screen t(kWidth, kHeight);
  StopOnce stop;
  // The scope is declared after both the screen and the interrupt, so it ends before either of
  // them is destroyed.
  DrawInterruptScope scope(&t.drawer, &stop);
  EXPECT_TRUE(Render(t));
  // Without this check the rest could pass although drawing never asked and nothing was
  // interrupted.
  EXPECT_GT(stop.asked, 0);
  EXPECT_EQ(cubes->draws, 3) << "the keys are drawn after an interrupted polyline";
  int low = 0, high = 0;
  EXPECT_FALSE(LitSpan(t, 10, &low, &high)) << "nothing of the polyline away from the keys";
}

TEST_F(PathCurveTest, ExtentHoldsTheOffsetPathAndTheCurrentKeysHandles) {
  FillCurve(&x, CurveLinear, {{T(1), 0}, {T(11), 10}});
  FillCurve(&y, CurveLinear, {{T(1), 0}, {T(11), 5}});
  // A constant curve of 100 moves x from 0 to 10 up to 100 to 110 without changing its shape.
  Curve_Init(&offset, 100, CurveLinear, 0);
  // Holding both ends keeps frames 12 to 30 at the last key, so the path's box is no larger than
  // the box of its two keys.
  for (CurveBlock* c : {&x, &y}) Curve_SetExtrapolation(c, 1, ExtrapolateHold), Curve_SetExtrapolation(c, 2, ExtrapolateHold);
  // The last key's in tangents play no part in a linear path: its incoming
  // handle reaches outside the path's box, to x 10 - 60 / 3 and y 5 + 30 / 3.
  Curve_SelectCurrentKey(&x, 2);
  Curve_SelectCurrentKey(&y, 2);
  Curve_KeyAt(&x, 2)->inTangent = 60;
  Curve_KeyAt(&y, 2)->inTangent = -30;
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  struct Case {
    bool handles, keys;
    // The lowest corner comes first, then the highest. With the offset the handle ends at x 110 -
    // 20 = 90 and y 5 + 10 = 15, so it lowers the first minimum and raises the second maximum. Key
    // cubes alone leave the box as it was.
    double want[6];
  } cases[] = {
      {false, false, {100, 0, 0, 110, 5, 0}},
      {false, true, {100, 0, 0, 110, 5, 0}},
      {true, true, {90, 0, 0, 110, 15, 0}},
  };
  for (const Case& c : cases) {
    Load(c.handles, c.keys, &offset);
    RegionBox extent;
    RegionInit(&extent, 0);
    curve.AddToExtent(&view, nullptr, &Atlas::kIdentityMatrix4, &extent);
    double box[6];
    RegionGetBoxDoubles(extent, box);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], c.want[k], 1e-9) << c.handles << " " << k << " = " << box[k];
  }
}

}  // namespace

namespace {

// Paths a user can make that are no ordinary curve: no keys, keys at one
// time, a long path, and handles of no or no finite length.  Each draws its
// keys and finite handles, and the extent holds no infinity or NaN.
TEST_F(PathCurveTest, UnusualPathsDrawAndMeasureSafely) {
  struct Case {
    const char* name;
    void (*fill)(CurveBlock* x);
    // 1e300 is finite as a double but far beyond a float's largest value, about 3.4e38, so it must
    // be treated like infinity and NaN. A tangent of 0 is an ordinary number and keeps its ball,
    // which then sits at the key's own value.
    double tangent;  // the current (first) key's outgoing tangent
    int wantCubes, wantSpheres;
  };
  const Case cases[] = {
      {"no keys", [](CurveBlock* x) { Curve_Init(x, 5, CurveLinear, 0); }, 0, 0, 0},
      {"two keys at one time", [](CurveBlock* x) { FillCurve(x, CurveLinear, {{T(10), 0}, {T(10), 10}}); }, 3, 2, 1},
      {"a zero tangent", [](CurveBlock* x) { FillCurve(x, CurveLinear, {{T(10), 0}, {T(20), 10}}); }, 0, 2, 1},
      {"a huge tangent", [](CurveBlock* x) { FillCurve(x, CurveLinear, {{T(10), 0}, {T(20), 10}}); }, 1e300, 2, 0},
      {"an infinite tangent", [](CurveBlock* x) { FillCurve(x, CurveLinear, {{T(10), 0}, {T(20), 10}}); }, HUGE_VAL, 2, 0},
      {"a tangent that is no number", [](CurveBlock* x) { FillCurve(x, CurveLinear, {{T(10), 0}, {T(20), 10}}); },
       std::nan(""), 2, 0},
      {"100000 keys",
       [](CurveBlock* x) {
         Curve_InitType(x, CurveLinear);
         // The values cycle through 0 to 6 and the times rise by 1e-4, so all the keys fit within
         // 10 units of time.
         for (int k = 0; k < 100000; ++k) Curve_AppendKey(x, Key_Create(k % 7, T(1) + k * 1e-4, CurveLinear));
         // The time range and the segments are brought up to date once, after the last key,
         // instead of for each of the 100000 keys.
         Curve_UpdateTimeRange(x);
         Curve_RebuildSegments(x);
       },
       3, 100000, 1},
  };
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.fill(&x);
    // The row without keys has no key to select or to give a tangent, so it goes straight to
    // drawing.
    if (x.count >= 2) {
      Curve_SelectCurrentKey(&x, 1);
      Curve_KeyAt(&x, 1)->outTangent = c.tangent;
    }
    Load(true, true);
    pixel_view::Screen s(kWidth, kHeight);
    EXPECT_TRUE(Render(s));
    EXPECT_EQ(cubes->draws, c.wantCubes);
    EXPECT_EQ(spheres->draws, c.wantSpheres) << "a handle beyond a float's range is not drawn";
    RegionBox extent;
    RegionInit(&extent, 0);
    curve.AddToExtent(&view, nullptr, &Atlas::kIdentityMatrix4, &extent);
    double box[6];
    RegionGetBoxDoubles(extent, box);
    // One infinite or NaN handle end taken into the extent would spoil its box, so such a handle
    // has to be left out of the measuring as well as the drawing.
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(std::isfinite(box[k])) << k << " = " << box[k];
    TearDown();
  }
}

}  // namespace
