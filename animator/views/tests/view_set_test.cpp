// View sets: the records a new set holds, the selection by index, the
// lighting mode rule, grid snapping and the window bounds of regions.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/files/grid_snap_services.h"
#include "animator/scene/region_box.h"
#include "animator/views/display_settings.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/view_set.h"
#include "framework/window_system.h"

namespace {

// Stands in for the grid services with public fields, so a test can change the switch, origin or
// spacing between two snaps. It starts switched on, with lines at whole units from zero.
class GridDouble : public GridSnapServices {
 public:
  bool GridSnapEnabled() override { return enabled; }
  void GridSnapOrigin(double out[3]) override { out[0] = origin[0], out[1] = origin[1], out[2] = origin[2]; }
  void GridSnapSpacing(double out[3]) override { out[0] = spacing[0], out[1] = spacing[1], out[2] = spacing[2]; }
  bool enabled = true;
  double origin[3] = {0, 0, 0};
  double spacing[3] = {1, 1, 1};
};

// Record 3 current: the x-y plane at 10 pixels a unit in a 100 x 100 port.
void MakeFrontView(ViewSet& set) {
  // The port, scale and visible size have to agree: 100 pixels at 10 pixels a unit show 10 units.
  // World zero then lies at the bottom left, and y grows upwards while window rows grow downwards.
  ViewRecord& r = set.Record(3);
  r.viewport = FWRect(0, 0, 100, 100);
  r.SetScale(10);
  r.SetVisibleSize(10, 10);
  r.SetKind(3);
  set.SetCurrentIndex(3);
}

class ViewSetTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    GridSnap::Install(&grid);
  }
  void TearDown() override {
    // The double is a member of this fixture, so it is uninstalled before it is destroyed;
    // otherwise the next test could snap through a dangling pointer.
    GridSnap::Install(nullptr);
    ViewsTest::TearDown();
  }
  GridDouble grid;
};

TEST_F(ViewSetTest, ANewSetHoldsTheKindsOfItsWindowAndTheDisplayDefaults) {
  ViewSet ortho(false);
  // Index and kind are not interchangeable: record 5 holds kind 6 and record 6 holds kind 5.
  const std::int32_t kinds[7] = {1, 2, 3, 4, 6, 5, 7};
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(ortho.Record(n).kind, kinds[n - 1]) << "record " << n;
  ViewSet camera(true);
  EXPECT_EQ(camera.Record(1).kind, 7);
  EXPECT_EQ(camera.Record(2).kind, 3);  // cleared
  EXPECT_EQ(ortho.GetShadeMode(), 8);
  EXPECT_EQ(ortho.GetEngineKind(), 2);
  EXPECT_EQ(ortho.GetDisplayFlags(), 2);
  EXPECT_EQ(ortho.GetSpareA(), 1);
  EXPECT_EQ(ortho.GetCurrentIndex(), 1);
  // Changed defaults reach an existing set through Reset. The flags are set to 7 first, to show
  // that Reset puts them back to 2.
  GetDisplaySettings().defaultShadeMode = 3;
  GetDisplaySettings().defaultEngineKind = 1;
  ortho.SetDisplayFlags(7);
  ortho.Reset(3);
  EXPECT_EQ(ortho.GetShadeMode(), 3);
  EXPECT_EQ(ortho.GetEngineKind(), 1);
  EXPECT_EQ(ortho.GetDisplayFlags(), 2);
  EXPECT_EQ(ortho.GetCurrentIndex(), 3);
}

TEST_F(ViewSetTest, GetViewAndSetViewTakeTheCurrentRecordOrRecordsOneToSix) {
  ViewSet set(false);
  // Record 7 lies outside the numbers 1 to 6 and is reached here through n 0 while it is current.
  set.SetCurrentIndex(7);
  ViewRecord out;
  // A marker kind: if it survives the call, nothing was written to the output.
  out.kind = 99;
  set.GetView(7, &out);
  EXPECT_EQ(out.kind, 99) << "n 7 leaves the output alone";
  set.GetView(-1, &out);
  EXPECT_EQ(out.kind, 99);
  set.GetView(0, &out);
  EXPECT_EQ(out.kind, 7) << "n 0 with current 7 is record 7";
  set.GetView(5, &out);
  EXPECT_EQ(out.kind, 6);
  ViewRecord r;
  r.kind = 42;
  set.SetView(7, r);
  EXPECT_EQ(set.Record(7).kind, 7);
  set.SetView(0, r);
  EXPECT_EQ(set.Record(7).kind, 42);
  set.SetView(2, r);
  EXPECT_EQ(set.Record(2).kind, 42);
}

TEST_F(ViewSetTest, TheInverseMatrixIsRecordOnesPlacementWhicheverIsCurrent) {
  ViewSet set(false);
  Atlas::Matrix4 m;
  m.m[3][0] = 5, m.m[3][1] = -2;
  set.SetCameraPlacement(m);
  // Current moves off record 1 before the read, so an answer taken from the current record would
  // fail.
  set.SetCurrentIndex(4);
  Atlas::Matrix4 out;
  set.GetInverseMatrix(&out);
  EXPECT_TRUE(out.Equals(m));
  set.SetViewScale(0.25f, -0.5f);
  EXPECT_FLOAT_EQ(set.Record(1).shiftVertical, 0.25f);
  EXPECT_FLOAT_EQ(set.Record(1).shiftHorizontal, -0.5f);
}

TEST_F(ViewSetTest, NormaliseLightModeFollowsTheOverrideAndTheLightSet) {
  struct Case {
    bool override;
    std::int32_t mode;
    bool withSet;
    std::int32_t expected;
  };
  auto* someSet = reinterpret_cast<SelectionSet*>(&grid);  // only compared with null
  // With the override on, mode 1 depends on the light set: 2 with one, 0 without. Modes 0 and 2
  // stay as they are, even 2 without a set. With the override off the result is 1.
  for (const Case& c : {Case{true, 0, false, 0}, Case{true, 1, false, 0}, Case{true, 1, true, 2}, Case{true, 2, false, 2},
                        Case{false, 0, false, 1}, Case{false, 2, true, 1}}) {
    GetDisplaySettings().lightingModeOverride = c.override;
    ViewSet set(false);
    set.SetLightSet(c.withSet ? someSet : nullptr);
    set.SetMode(c.mode);
    set.NormaliseLightMode();
    EXPECT_EQ(set.GetMode(), c.expected) << "override " << c.override << " mode " << c.mode << " set " << c.withSet;
  }
}

TEST_F(ViewSetTest, SnappingRunsWhenSwitchedOnOrCapsLockIsToggledAndSnapsHalvesUp) {
  ViewSet set(false);
  set.SetCurrentIndex(3);  // kind 3: x and y
  double p[3] = {1.4, 2.5, 7.3};
  grid.enabled = false;
  set.SnapToGrid(p);
  EXPECT_EQ(p[0], 1.4) << "both off: unchanged";
  ws->InjectKeyDown(FWKey::kCapsLock);
  ws->InjectKeyUp(FWKey::kCapsLock);
  Pump();
  // Stops here if the key did not toggle, so that the checks below speak about snapping alone.
  ASSERT_TRUE(ws->IsKeyToggled(FWKey::kCapsLock));
  set.SnapToGrid(p);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[1], 3.0) << "halfway snaps to the upper line";
  EXPECT_EQ(p[2], 7.3) << "the hidden axis stays";
}

TEST_F(ViewSetTest, AZeroSpacingLeavesItsAxisUnsnapped) {
  ViewSet set(false);
  set.SetCurrentIndex(3);
  // Only x loses its spacing; y still snaps, from 2.4 to 2.
  grid.spacing[0] = 0;
  double p[3] = {1.4, 2.4, 0};
  set.SnapToGrid(p);
  EXPECT_EQ(p[0], 1.4);
  EXPECT_FALSE(std::isnan(p[0]));
  EXPECT_EQ(p[1], 2.0);
}

TEST_F(ViewSetTest, WindowPointsAreRoundedAndClampedToSixteenBits) {
  ViewSet set(false);
  MakeFrontView(set);
  struct Case {
    double x, y;
    FWPoint expected;
  };
  // The expected points give the vertical first: x 2.04 is 20.4 pixels, rounded to 20, and y 7 is
  // 100 - 70 = 30. At 10 pixels a unit, 1e9 exceeds even 32 bits, so the limit of 32760 must apply
  // before any narrowing to an integer.
  for (const Case& c : {Case{2.04, 7.0, FWPoint(30, 20)}, Case{1e9, -1e9, FWPoint(32760, 32760)},
                        Case{-1e9, 1e9, FWPoint(-32760, -32760)}}) {
    const double p[3] = {c.x, c.y, 0};
    FWPoint out;
    set.WorldToWindowPoint(p, &out);
    EXPECT_EQ(out, c.expected) << c.x << ", " << c.y;
  }
}

TEST_F(ViewSetTest, ARegionThroughTheEyePlaneGivesAClampedRectangle) {
  ViewSet set(true);
  ViewRecord& r = set.Record(1);
  r.viewport = FWRect(0, 0, 320, 240);
  r.SetScale(200);
  r.originHorizontal = 160, r.originVertical = 120;
  r.SetKind(7);
  RegionBox box;
  box.kind = 3;
  const float lo[3] = {-1, -1, 0}, hi[3] = {1, 1, 4};  // z 0 lies on the eye plane
  // Bit a of the corner number picks the high or low bound on axis a: corner 5 is (1, -1, 4).
  for (int c = 0; c < 8; ++c)
    for (int a = 0; a < 3; ++a) box.corners[c][a] = (c >> a) & 1 ? hi[a] : lo[a];
  FWRect out;
  set.WindowBoundsOfRegion(box, &out);
  // The corners on the eye plane project nowhere: the corners at z = 4
  // alone give the rectangle, a quarter of the focal length either side.
  EXPECT_EQ(out, FWRect(110, 70, 210, 170));
  RegionBox empty;
  // The rectangle still holds the previous result, so the zeros show that a default box overwrites
  // it.
  set.WindowBoundsOfRegion(empty, &out);
  EXPECT_EQ(out, FWRect(0, 0, 0, 0));
}

TEST_F(ViewSetTest, OrthographicBoundsCoverTheBoxCorners) {
  ViewSet set(false);
  MakeFrontView(set);
  // Two points as x, y, z triples. The view ignores z, so 0 and 9 have no effect; y 5 gives the
  // top, 100 - 50 = 50, and y 2 the bottom, 80.
  const float xyz[6] = {1, 2, 0, 3, 5, 9};
  FWRect out;
  set.WindowBoundsOfVertexList(xyz, 2, Atlas::Matrix4{}, &out);
  EXPECT_EQ(out, FWRect(10, 50, 30, 80));
}

}  // namespace
