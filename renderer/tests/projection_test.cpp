// Projection to the sub-sample grid, clipping at the near and oblique
// planes, and the rows a screen facet covers.
#include <array>
#include <cmath>
#include <vector>

#include "geometry_fixture.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Projection.h"

namespace {

class ProjectionTest : public GeometryTest {
 protected:
  // A screen facet of eye-space points, projected.
  static ScreenFacet Screen(std::initializer_list<std::array<double, 3>> eye, double projected[5][3]) {
    // The facet stores pointers into the caller's `projected` array and no copies, so that array
    // must outlive the facet. Its five rows leave space for the largest polygon used here.
    ScreenFacet s{};
    int k = 0;
    for (const auto& p : eye) {
      double* q = projected[k];
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      PointPerspective(&q[0], &q[1], &q[2]);
      s.point[k++] = q;
    }
    s.count = k;
    return s;
  }
  static std::array<double, 3> Eye(const double* screen) {
    // PointUnperspective works in place, so it gets a copy and the facet's own points stay
    // projected.
    std::array<double, 3> p{screen[0], screen[1], screen[2]};
    PointUnperspective(&p[0], &p[1], &p[2]);
    return p;
  }
};

TEST_F(ProjectionTest, PointsProjectToTheSubSampleGrid) {
  struct Case {
    double x, y, z;
    double wantX, wantY, wantZ;
  };
  // Depth is stored as w = -1/z and x and y are multiplied by the focal length over z. In the
  // third case 1/z is replaced by 1e10, which gives 1 * 100 * 1e10 = 1e12 for x and y.
  const Case cases[] = {
      {2, 4, 2, 100, 200, -0.5},          // focal 100 at depth 2: 50 x, 50 y
      {-1, 3, 2, -50, 150, -0.5},
      {1, 1, 1e-17, 1e12, 1e12, -1e10},  // 1 + z == 1: w = 1e10 instead of a division
      {0, 0, -4, 0, 0, 0.25},             // behind the camera: positive depth
  };
  for (const Case& c : cases) {
    double x = c.x, y = c.y, z = c.z;
    PointPerspective(&x, &y, &z);
    EXPECT_DOUBLE_EQ(x, c.wantX) << c.x << " " << c.y << " " << c.z;
    EXPECT_DOUBLE_EQ(y, c.wantY);
    EXPECT_DOUBLE_EQ(z, c.wantZ);
  }
}

TEST_F(ProjectionTest, OffsetsAndAspectAreUndoneByTheInverse) {
  CameraProjection& p = gRenderScene.camera.projection;
  p.aspect = 2;
  // The fields are set directly here, so the reciprocal has to be kept in step with the aspect by
  // hand.
  p.inverseAspect = 0.5;
  p.offsetX = 10;
  p.offsetY = -6;
  p.offsetOn = true;
  double x = 3, y = -1, z = 4;
  PointPerspective(&x, &y, &z);
  // At depth 4 the scale is 100 / 4 = 25. The aspect multiplies y only, and the offsets are added
  // last: x is 85 and y is -56.
  EXPECT_DOUBLE_EQ(x, 3 * 25.0 + 10);
  EXPECT_DOUBLE_EQ(y, -1 * 25.0 * 2 - 6);
  PointUnperspective(&x, &y, &z);
  EXPECT_NEAR(x, 3, 1e-12);
  EXPECT_NEAR(y, -1, 1e-12);
  EXPECT_NEAR(z, 4, 1e-12);

  SetFocal(50, false);  // parallel: depth stays z
  x = 3, y = -1, z = 4;
  PointPerspective(&x, &y, &z);
  // A parallel camera does not divide by depth, but the offset still applies: 3 * 50 + 10 = 160.
  EXPECT_DOUBLE_EQ(x, 160);
  EXPECT_DOUBLE_EQ(z, 4);
}

TEST_F(ProjectionTest, TheBlurCameraProjectsWithItsOwnConstants) {
  CameraProjection& b = gRenderScene.camera.blur;
  b.focal = 10;
  b.perspective = false;
  double x = 2, y = 3, z = 5;
  // The main camera is left as the fixture set it, so 2 * 10 = 20 can come only from the blur
  // camera's focal length.
  BlurPerspective(&x, &y, &z);
  EXPECT_DOUBLE_EQ(x, 20);
  EXPECT_DOUBLE_EQ(y, 30);
  EXPECT_DOUBLE_EQ(z, 5);
}

TEST_F(ProjectionTest, ClippingCutsThePolygonAtTheNearPlane) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> eye;
    int count;
    int onNearPlane;  // the two crossings when something is cut
  };
  // The vertices behind the plane are neighbours, so cutting them leaves count - behind + 2
  // corners: a quadrilateral with one behind gives 4 - 1 + 2 = 5, with three behind 4 - 3 + 2 = 3.
  const std::vector<Case> cases = {
      {"triangle, one vertex behind", {{0, 0, 2}, {1, 0, 2}, {0, 1, -1}}, 4, 2},
      {"triangle, two behind", {{0, 0, 2}, {1, 0, -2}, {0, 1, -1}}, 3, 2},
      {"quadrilateral, one behind", {{-1, -1, 2}, {1, -1, 2}, {1, 1, -3}, {-1, 1, 2}}, 5, 2},
      {"quadrilateral, two behind", {{-1, -1, 2}, {1, -1, 2}, {1, 1, -3}, {-1, 1, -3}}, 4, 2},
      {"quadrilateral, three behind", {{-1, -1, 2}, {1, -1, -2}, {1, 1, -3}, {-1, 1, -3}}, 3, 2},
      {"nothing behind", {{-1, -1, 2}, {1, -1, 2}, {1, 1, 3}}, 3, 0},
  };
  const double near = gRenderScene.camera.nearDistance;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double projected[5][3];
    ScreenFacet s{};
    for (std::size_t k = 0; k < c.eye.size(); ++k) {
      for (int i = 0; i < 3; ++i) projected[k][i] = c.eye[k][i];
      PointPerspective(&projected[k][0], &projected[k][1], &projected[k][2]);
      s.point[k] = projected[k];
    }
    s.count = static_cast<int>(c.eye.size());
    ASSERT_TRUE(ClipFacet(&s));
    ASSERT_EQ(s.count, c.count);
    int onPlane = 0;
    for (int k = 0; k < s.count; ++k) {
      // After clipping, the points refer to the facet's own clipPoint entries, even when nothing
      // was cut.
      EXPECT_EQ(s.point[k], s.clipPoint[k]);
      const auto p = Eye(s.point[k]);
      EXPECT_GE(p[2], near - 1e-9);
      // Counted in stored depth, where the plane lies at -1 / 0.1 = -10 for a near distance of
      // 0.1.
      if (std::abs(s.point[k][2] - (-1 / near)) < 1e-6) ++onPlane;
    }
    // The new edge lies at depth -1/near.
    EXPECT_EQ(onPlane, c.onNearPlane);
  }
}

TEST_F(ProjectionTest, AFacetWhollyBehindTheNearPlaneLeavesNothing) {
  double projected[5][3];
  // The third vertex is in front of the camera but nearer than the near distance (0.05 against
  // 0.1), so it counts as clipped too.
  ScreenFacet s = Screen({{0, 0, -1}, {1, 0, -2}, {0, 1, 0.05}}, projected);
  EXPECT_FALSE(ClipFacet(&s));
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.clippedCount, 3);
}

TEST_F(ProjectionTest, ALineKeepsItsDirectionWhenOneEndIsCut) {
  for (int cutEnd : {0, 1}) {
    double projected[5][3];
    ScreenFacet s = cutEnd == 0 ? Screen({{1, 0, -1}, {1, 0, 3}}, projected) : Screen({{1, 0, 3}, {1, 0, -1}}, projected);
    ASSERT_TRUE(ClipFacet(&s));
    ASSERT_EQ(s.count, 2);
    // The cut end keeps its index and moves to the near plane, while the other end stays at depth
    // 3. Running both ends shows that the two are not exchanged.
    EXPECT_NEAR(Eye(s.point[cutEnd])[2], 0.1, 1e-9);
    EXPECT_NEAR(Eye(s.point[1 - cutEnd])[2], 3, 1e-9);
  }
}

TEST_F(ProjectionTest, TheObliquePlaneCutsVerticesInFrontOfTheNearPlane) {
  // Cut away where z > 0.5 x + 4.
  CameraRec& c = gRenderScene.camera;
  c.obliqueOn = true;
  c.obliqueA = 0.5;
  c.obliqueB = 0;
  c.obliqueC = 4;
  c.obliqueSide = true;
  double projected[5][3];
  // Only (0, 1, 6) lies beyond the plane: 6 > 0.5 * 0 + 4. The others have depth 2 against limits
  // of 4 and 4.5. One cut vertex of three gives two crossings, so four corners remain.
  ScreenFacet s = Screen({{0, 0, 2}, {1, 0, 2}, {0, 1, 6}}, projected);
  ASSERT_TRUE(ClipFacet(&s));
  EXPECT_EQ(s.clippedCount, 1);
  ASSERT_EQ(s.count, 4);
  int onPlane = 0;
  for (int k = 0; k < 4; ++k) {
    const auto p = Eye(s.point[k]);
    EXPECT_LE(p[2], 0.5 * p[0] + 4 + 1e-9);
    if (std::abs(p[2] - (0.5 * p[0] + 4)) < 1e-9) ++onPlane;
  }
  EXPECT_EQ(onPlane, 2);

  c.obliqueSide = false;  // the other side is cut: now the two near vertices go
  // The facet is built again because the first ClipFacet changed it. Now (0, 1, 6) alone survives
  // and two crossings join it, which makes three corners.
  s = Screen({{0, 0, 2}, {1, 0, 2}, {0, 1, 6}}, projected);
  ASSERT_TRUE(ClipFacet(&s));
  EXPECT_EQ(s.clippedCount, 2);
  EXPECT_EQ(s.count, 3);
}

TEST_F(ProjectionTest, ASpanCoversTheIntegersAboveItsLowEndUpToItsHighEnd) {
  struct Case {
    double lo, hi;
    FrameWindow window;
    bool covers;
  };
  // The window's second and fourth numbers bound x, the fourth exclusively: 5 and 6 admit column 5
  // alone. A span from 3.0 to 5.0 covers columns 4 and 5, and one from 3.2 to 3.9 holds no integer
  // at all.
  const Case cases[] = {
      {3.0, 5.0, {-10, 5, 10, 6}, true},   // column 5
      {3.0, 5.0, {-10, 4, 10, 5}, true},   // column 4
      {3.0, 5.0, {-10, 6, 10, 9}, false},  // nothing from 6 on
      {3.0, 5.0, {-10, 0, 10, 4}, false},  // nothing below 4 (3.0 itself is not covered)
      {3.2, 3.9, {-10, -50, 10, 50}, false},
  };
  for (const Case& c : cases) {
    gRenderScene.frameWindow = c.window;
    // The triangle's y runs from 0.5 to 1.5, so row 1 is the only one it can cover.
    const double a[3] = {c.lo, 0.5, -1}, b[3] = {c.hi, 0.5, -1}, d[3] = {c.lo, 1.5, -1};
    ScreenFacet s{};
    s.point[0] = const_cast<double*>(a);
    s.point[1] = const_cast<double*>(b);
    s.point[2] = const_cast<double*>(d);
    s.count = 3;
    Facet f{};
    std::int32_t first = 0, last = 0;
    EXPECT_EQ(CalcFacetExtents(&f, &s, &first, &last), c.covers) << c.lo << ".." << c.hi;
    // A facet that covers nothing still writes both results: the zeros set above are replaced by
    // the two markers for an empty range.
    EXPECT_EQ(first, c.covers ? 1 : kNoRow);
    EXPECT_EQ(last, c.covers ? 1 : kNoLastRow);
  }
}

TEST_F(ProjectionTest, AShortLineIsABlobOfTheMeanHalfWidth) {
  // The ends are only 0.005 apart, too close to give the line a usable direction.
  const double a[3] = {10.2, 10.2, -1}, b[3] = {10.205, 10.2, -1};
  ScreenFacet s{};
  s.point[0] = const_cast<double*>(a);
  s.point[1] = const_cast<double*>(b);
  s.count = 2;
  s.halfWidth0 = 1;
  s.halfWidth1 = 3;  // mean 2: y from 8.2 to 12.2
  Facet f{};
  std::int32_t first, last;
  ASSERT_TRUE(CalcFacetExtents(&f, &s, &first, &last));
  // The same rule as for spans: 9 is the first integer above 8.2 and 12 the last one not above
  // 12.2.
  EXPECT_EQ(first, 9);
  EXPECT_EQ(last, 12);
}

TEST_F(ProjectionTest, CoordinatesKeepTheirEyePositionWhenTheFrameRayTraces) {
  gRenderScene.RayTracingActive = true;
  GroupRec* g = MakeGroup();
  AddCoord(g, 1, 2, 4);
  AddCoord(g, -3, 0, 8);
  CalcPerspective(g);
  Coord* c = GetCoordIndex(g, 0);
  // Projected position and eye position are held side by side: x becomes 1 * 100 / 4 = 25 and
  // depth -1 / 4, while eyePosition keeps 1 and 4. The scene bounds are taken in eye space over
  // both points.
  EXPECT_DOUBLE_EQ(c->position[0], 25);
  EXPECT_DOUBLE_EQ(c->position[2], -0.25);
  EXPECT_EQ(c->eyePosition[0], 1);
  EXPECT_EQ(c->eyePosition[2], 4);
  EXPECT_EQ(gRenderScene.sceneBoundsMin[0], -3);
  EXPECT_EQ(gRenderScene.sceneBoundsMax[1], 2);
  EXPECT_EQ(gRenderScene.sceneBoundsMax[2], 8);
}

TEST_F(ProjectionTest, WorldUnitWidthsGrowNearerTheCamera) {
  GroupRec* g = MakeGroup();
  g->flags |= kGroupWorldWidths;
  AddCoord(g, 0, 0, 2);
  AddCoord(g, 1, 0, 10);
  Facet* line = AddFacet(g, {0, 1});
  // For a line of two points, slots 2 and 3 hold the half widths of the first and the second end.
  SetFacetHalfWidth(line, 2, 0.5f);
  SetFacetHalfWidth(line, 3, 0.25f);
  CalcPerspective(g);
  ScreenFacet s{};
  BuildScreenFacet(line, &s, nullptr);
  // A world width is scaled like a length at the depth of its own end: 0.5 * 100 / 2 = 25 at depth
  // 2, but 0.25 * 100 / 10 = 2.5 at depth 10.
  EXPECT_FLOAT_EQ(s.halfWidth0, 0.5f * 100 / 2);
  EXPECT_FLOAT_EQ(s.halfWidth1, 0.25f * 100 / 10);
}

}  // namespace
