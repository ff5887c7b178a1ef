// NURBS surfaces and patches of a file as the program tessellates them:
// the surface's own points where its parameters say, quads over the grid,
// each sample's (u, v); patches of every kind as the spline they stand for.
#include "animator/interchange/fbx/import/fbx_surface_tessellation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/interchange/fbx/import/fbx_scene_import.h"
#include "animator/interchange/fbx/import/tests/fbx_import_test.h"
#include "animator/interchange/fbx/kit/tests/support/kit_scene_file.h"

namespace {

using Atlas::FbxSurface;
using Atlas::KFbxTessellation;
using namespace Atlas::FbxTest;

FbxSurface Grid(int nu, int nv, bool patch, int step) {
  FbxSurface s;
  s.patch = patch;
  s.countU = nu, s.countV = nv;
  s.stepU = s.stepV = step;
  for (int v = 0; v < nv; ++v)
    for (int u = 0; u < nu; ++u) s.points.insert(s.points.end(), {double(u), double(v), 0.0, 1.0});
  return s;
}

// The tessellated point nearest (x, y), and its distance.
double Nearest(const KFbxTessellation& t, double x, double y, double z) {
  double best = 1e300;
  for (const auto& p : t.points) best = std::min(best, std::hypot(p[0] - x, p[1] - y, p[2] - z));
  return best;
}

TEST(FbxSurfaceTessellation, ABilinearSurfaceIsItsQuadSampledAtTheStepWithItsParameters) {
  FbxSurface s = Grid(2, 2, false, 3);
  s.orderU = s.orderV = 2;
  s.knotsU = s.knotsV = {5, 5, 7, 7};  // any domain: sampled as [0, 1]
  KFbxTessellation t;
  ASSERT_TRUE(FBXTessellateSurface(s, t));
  // One span each way at three steps: four samples across, nine quads.
  ASSERT_EQ(t.points.size(), 16u);
  ASSERT_EQ(t.polygons.size(), 9u);
  ASSERT_EQ(t.uv.size(), 16u);
  for (std::size_t i = 0; i < t.points.size(); ++i) {
    // The point of a bilinear sheet is its parameters.
    EXPECT_NEAR(t.points[i][0], t.uv[i][0], 1e-6) << i;
    EXPECT_NEAR(t.points[i][1], t.uv[i][1], 1e-6) << i;
    EXPECT_NEAR(t.points[i][2], 0, 1e-6) << i;
  }
  for (const auto& q : t.polygons) EXPECT_EQ(q.size(), 4u);
  EXPECT_NEAR(Nearest(t, 1.0 / 3, 2.0 / 3, 0), 0, 1e-6);
}

TEST(FbxSurfaceTessellation, PatchesOfEveryKindPassThroughTheirCornersAndCardinalOnesThroughEveryPoint) {
  struct Case {
    int type, count;
    bool throughEveryPoint;
  };
  const Case cases[] = {{FbxSurface::kLinear, 3, true},
                        {FbxSurface::kBezier, 4, false},
                        {FbxSurface::kBezierQuadric, 5, false},
                        {FbxSurface::kCardinal, 3, true},
                        {FbxSurface::kBSpline, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FbxSurface s = Grid(c.count, c.count, true, 2);
    s.patchTypeU = s.patchTypeV = c.type;
    // A wave across the grid, so a patch that missed its points would show.
    for (std::size_t i = 0; i < s.points.size(); i += 4) s.points[i + 2] = std::sin(s.points[i] * 1.3 + s.points[i + 1]);
    KFbxTessellation t;
    ASSERT_TRUE(FBXTessellateSurface(s, t));
    EXPECT_FALSE(t.polygons.empty());
    const int last = c.count - 1;
    for (int v = 0; v < c.count; ++v)
      for (int u = 0; u < c.count; ++u) {
        const bool corner = (u == 0 || u == last) && (v == 0 || v == last);
        if (!corner && !c.throughEveryPoint) continue;
        if (c.type == FbxSurface::kBSpline) continue;  // a uniform B-spline approximates even its corners
        const double* p = &s.points[std::size_t(4 * (u + v * c.count))];
        EXPECT_NEAR(Nearest(t, p[0], p[1], p[2]), 0, 1e-5) << u << ", " << v;
      }
  }
}

TEST(FbxSurfaceTessellation, PatchesWhosePointsCannotMakeTheirKindMakeNothing) {
  const std::pair<int, int> cases[] = {
      {FbxSurface::kBezier, 5}, {FbxSurface::kBezierQuadric, 4}, {FbxSurface::kLinear, 1}, {FbxSurface::kBSpline, 3}};
  for (const auto& [type, count] : cases) {
    SCOPED_TRACE(type);
    FbxSurface s = Grid(count, 4, true, 2);
    s.patchTypeU = type;
    s.patchTypeV = FbxSurface::kBezier;
    KFbxTessellation t;
    EXPECT_FALSE(FBXTessellateSurface(s, t));
  }
}

TEST(FbxSurfaceTessellation, AStepPastWhatAGroupHoldsIsSampledAtTheLimit) {
  FbxSurface s = Grid(2, 2, true, 64);
  s.patchTypeU = s.patchTypeV = FbxSurface::kLinear;
  s.countU = 40;  // 39 spans of 64 steps: far past the samples across
  s.points.clear();
  for (int v = 0; v < 2; ++v)
    for (int u = 0; u < 40; ++u) s.points.insert(s.points.end(), {double(u), double(v), 0.0, 1.0});
  FbxSplinePatch p;
  ASSERT_TRUE(FBXSurfaceSplinePatch(s, p));
  EXPECT_EQ(p.samplesU, 1025);
  EXPECT_EQ(p.samplesV, 65);
}

class FbxSurfaceImport : public FbxImportTest {};

TEST_F(FbxSurfaceImport, TheGeometryConverterMakesMeshesOfTheSurfacesWhoseOptionIsOn) {
  for (const FileForm& f : {FileForm{6100, Form::kBinaryRaw}, FileForm{7300, Form::kAscii}}) {
    SCOPED_TRACE(FormName(f));
    Atlas::KFbxScene& scene = file_.Load(SurfaceScene(), f);
    state_.scene = &scene;
    state_.manager = Atlas::KFbxSdkManager::Create();
    state_.options.ResetForDialog();
    state_.options.patches = false;
    FBXCountScene(state_);
    EXPECT_EQ(state_.Count(kFbxNurbs), 1);
    EXPECT_EQ(state_.Count(kFbxPatch), 1);
    FBXTessellateScene(state_);
    Atlas::KFbxNode& sheet = KitSceneFile::Named(scene, "Sheet");
    Atlas::KFbxNode& bump = KitSceneFile::Named(scene, "Bump");
    EXPECT_EQ(sheet.GetAttributeType(), kFbxMesh);
    ASSERT_TRUE(sheet.GetMesh());
    EXPECT_EQ(sheet.GetMesh()->GetPolygonCount(), 9);
    EXPECT_EQ(sheet.GetMesh()->GetTextureUVMappingMode(), Atlas::kFbxMapByControlPoint);
    EXPECT_EQ(bump.GetAttributeType(), kFbxPatch);
    EXPECT_FALSE(bump.GetMesh());
  }
}

}  // namespace
