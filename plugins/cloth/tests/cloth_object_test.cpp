// The cloth object: masses and pins from its weight maps, its elements, its
// share of the implicit step, what the detector reads of it, and runs
// through the integrator against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "plugins/cloth/tests/cloth_fixtures.h"

namespace {

constexpr float kFrame = 1.0f / 24;

std::vector<Vec3> Triangle() { return {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}; }

// The grid rig of side x side vertices pinned at its two top corners.
void PinTopCorners(ClothRig& rig, int side) {
  std::vector<float> pins(std::size_t(side * side), 0.0f);
  pins[0] = pins[std::size_t(side - 1)] = 1;
  rig.SetMap(0, pins);
}

// Hangs the cloth for 48 frames: every frame solved, every position finite
// and each vertex kept within two edge lengths of its grid neighbours.
void ExpectHangsKeeping(ClothRig& rig, ClothObject& cloth, std::initializer_list<int> kept, int side, float edge) {
  OneObjectRun run(cloth, 0.1f);
  const Matrix34 identity;
  for (int frame = 0; frame < 48; ++frame) {
    cloth.ReadFrame(&rig.entry, &identity);
    ASSERT_EQ(run.integrator.StepFrame(kFrame), 0) << frame;
  }
  const auto& v = cloth.Vertices();
  for (const ClothVertex& p : v) ASSERT_TRUE(IsFinite(p.position));
  const auto near = [&](int i, int j) { return (v[std::size_t(i)].position - v[std::size_t(j)].position).Length(); };
  for (const int i : kept)
    for (const int j : {i - side, i + side, i - 1, i + 1}) EXPECT_LT(near(i, j), 2 * edge) << i << " " << j;
}

TEST(ClothObject, FallsAtGWhateverItsMassSetting) {
  // No elements (edge springs of stiffness 0), N = 10, h = 1/240.
  for (const float setting : {1.0f, 2.0f}) {
    SCOPED_TRACE(setting);
    ClothRig rig(Triangle(), {{0, 1, 2}});
    CVXItem item = BareClothSettings();
    item.Param1 = setting;
    item.Model = 1;
    item.Model1Stiffness = 0;
    item.Model1Damping = 0;
    ClothObject& cloth = rig.Load(item);
    OneObjectRun run(cloth, 0.001f);
    ASSERT_EQ(run.integrator.StepFrame(kFrame), 0);
    EXPECT_EQ(run.integrator.SubstepCount(), 10);
    for (std::size_t i = 0; i < 3; ++i) {
      const ClothVertex& v = cloth.Vertices()[i];
      // g h^2 N (N + 1) / 2 and g N h.
      EXPECT_NEAR(Triangle()[i].y - v.position.y, 0.47743f, 0.47743f * 1e-4f) << i;
      EXPECT_NEAR(v.velocity.y, -20.833f, 20.833f * 1e-4f) << i;
    }
  }
}

TEST(ClothObject, HangingSpringSettlesAtTheClosedFormLength) {
  // Top end pinned by the first weight map; k = 200,000, g = 500, L0 = 10.
  ClothRig rig({{0, 0, 0}, {0, -10, 0}}, {{0, 1}});
  rig.SetMap(0, {1, 0});
  CVXItem item = BareClothSettings();
  item.Model = 1;
  item.Model1Stiffness = 200;
  item.Model1Damping = 1;
  ClothObject& cloth = rig.Load(item);
  ASSERT_EQ(cloth.EdgeSprings().size(), 1u);
  OneObjectRun run(cloth, 0.001f);
  const Matrix34 identity;
  float lastY = 0;
  for (int frame = 0; frame < 96; ++frame) {
    lastY = cloth.Vertices()[1].position.y;
    cloth.ReadFrame(&rig.entry, &identity);
    ASSERT_EQ(run.integrator.StepFrame(kFrame), 0) << frame;
  }
  const auto& v = cloth.Vertices();
  EXPECT_EQ(v[0].position, (Vec3{0, 0, 0}));
  EXPECT_NEAR((v[1].position - v[0].position).Length(), 10 * (1 + 500.0f / 200000), 1e-3f);
  EXPECT_LT(std::fabs(v[1].position.y - lastY), 1e-4f);
}

TEST(ClothObject, WeightMapsSetMassesAndPins) {
  // Vertex 0 pinned, vertex 1 free, vertex 2 pinned but weighing nothing.
  ClothRig rig(Triangle(), {{0, 1, 2}});
  rig.SetMap(0, {1, 0, 1});
  rig.SetMap(1, {0, 0.5f, 1});
  VeltrixToTW record;
  record.timeInfo.framesPerSecond = 24.9;  // counts as 24
  CVXItem item = BareClothSettings();
  item.Param1 = 2;
  ClothObject& cloth = rig.Load(item, &record);
  auto& v = cloth.Vertices();
  EXPECT_EQ(v[0].inverseMass, 0.0f);
  EXPECT_EQ(v[0].baseInverseMass, 0.5f);
  EXPECT_EQ(v[1].inverseMass, 0.25f);
  EXPECT_EQ(v[2].baseInverseMass, 0.0f);
  // The host moves every vertex by d: the pinned one follows it linearly in
  // the frame, ending with 24 d; the weightless one stays where it loaded.
  const Vec3 d{1, 2, -3};
  for (std::int32_t i = 0; i < 3; ++i) {
    MeshVertex& h = rig.entry.mesh.vertices.At(i);
    h.x += d.x;
    h.y += d.y;
    h.z += d.z;
  }
  const Matrix34 identity;
  cloth.ReadFrame(&rig.entry, &identity);
  cloth.SetTime(0.5f);
  EXPECT_EQ(v[0].workPosition, d * 0.5f);
  EXPECT_EQ(v[0].workVelocity, d * 12);
  EXPECT_EQ(v[2].workPosition, Triangle()[2]);
  // The next frame starts with the velocity the last one ended with.
  for (std::int32_t i = 0; i < 3; ++i) rig.entry.mesh.vertices.At(i).x += d.x;
  cloth.ReadFrame(&rig.entry, &identity);
  cloth.SetTime(0);
  EXPECT_EQ(v[0].workPosition, d);
  EXPECT_EQ(v[0].workVelocity, d * 24);
  EXPECT_EQ(v[1].workPosition, Triangle()[1]);
  // Without maps every vertex is free with 1 / mass setting.
  ClothRig plain(Triangle(), {{0, 1, 2}});
  for (const ClothVertex& p : plain.Load(item).Vertices()) EXPECT_EQ(p.inverseMass, 0.5f);
}

TEST(ClothObject, APinMovesAtTheWholeFrameRateTheHostGives) {
  // The host's rate is any double: it is truncated, and one that is no
  // number, below 1 or past the integer range still gives a finite velocity.
  const struct {
    double rate;
    float fps;
  } cases[] = {{24.9, 24}, {29.97, 29}, {1, 1}, {0.5, 0}, {-24, 0}, {std::nan(""), 0}, {1e300, 9.2e18f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    ClothRig rig(Triangle(), {{0, 1, 2}});
    rig.SetMap(0, {1, 0, 0});
    VeltrixToTW record;
    record.timeInfo.framesPerSecond = c.rate;
    ClothObject& cloth = rig.Load(BareClothSettings(), &record);
    rig.entry.mesh.vertices.At(0).x += 1;
    const Matrix34 identity;
    cloth.ReadFrame(&rig.entry, &identity);
    cloth.SetTime(1);
    EXPECT_EQ(cloth.Vertices()[0].workVelocity, (Vec3{c.fps, 0, 0}));
  }
}

TEST(ClothObject, ItsStepStateIsSixFloatsPerVertex) {
  ClothRig rig(GridPositions(10, 5), GridFaces(10));
  CVXItem item = BareClothSettings();
  item.Model = 1;
  item.SecondModel = 3;
  ClothObject& cloth = rig.Load(item);
  EXPECT_EQ(cloth.StateSize(), 600);
  // At rest with no forces the residual is zero and a zero step moves
  // nothing.
  cloth.SetTime(0);
  cloth.ClearForces();
  cloth.AddInternalForces();
  std::vector<float> r(600, 1.0f);
  cloth.ComputeResidual(r.data(), 0.01f);
  for (float x : r) EXPECT_NEAR(x, 0.0f, 1e-6f);
  std::vector<float> d(600, 3.0f);
  const std::vector<ClothVertex> before = cloth.Vertices();
  cloth.ApplyStep(d.data(), 0);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(cloth.Vertices()[i].workPosition, before[i].workPosition);
    EXPECT_EQ(cloth.Vertices()[i].workVelocity, before[i].workVelocity);
  }
  // A step of 1 moves positions by d and velocities by 1024 d.
  cloth.ApplyStep(d.data(), 1);
  EXPECT_EQ(cloth.Vertices()[5].workPosition, (before[5].workPosition + Vec3{3, 3, 3}));
  EXPECT_EQ(cloth.Vertices()[5].workVelocity, (Vec3{3072, 3072, 3072}));
}

TEST(ClothObject, DrivenVerticesAreCarriedAlongTheirPath) {
  ClothRig rig(Triangle(), {{0, 1, 2}});
  rig.SetMap(0, {1, 0, 0});
  VeltrixToTW record;
  record.timeInfo.framesPerSecond = 24;
  ClothObject& cloth = rig.Load(BareClothSettings(), &record);
  rig.entry.mesh.vertices.At(0).x = 2;
  const Matrix34 identity;
  cloth.ReadFrame(&rig.entry, &identity);
  cloth.SetTime(0.5f);
  cloth.ClearForces();
  const Vec3 g{0, -500, 0}, push{0, 1, 0};
  cloth.AddGravity(&g);
  cloth.ApplyAtVertex(0, &push, &push, &push, &push);
  float r[18];
  cloth.ComputeResidual(r, 0.01f);
  // h v of its prescribed velocity (24 x 2 / 2 at mid-frame), nothing else.
  EXPECT_NEAR(r[0], 0.01f * 24, 1e-6f);
  for (int k : {1, 2, 3, 4, 5}) EXPECT_EQ(r[k], 0.0f) << k;
}

TEST(ClothObject, ElementsFollowTheModelsChosen) {
  // Vertices 0 and 3 coincide: their edge gets no spring, and neither does
  // the bend spring across edge 1-2, which would join them.
  ClothRig rig({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}}, {{0, 1, 2}, {2, 1, 3}, {0, 3, 2}});
  CVXItem item = BareClothSettings();
  item.Model = 1;
  item.SecondModel = 2;
  ClothObject& springs = rig.Load(item);
  EXPECT_EQ(springs.EdgeCount(), 6);
  EXPECT_EQ(springs.EdgeSprings().size(), 5u);
  EXPECT_EQ(springs.BendSprings().size(), 2u);
  for (const ClothSpring& s : springs.BendSprings()) EXPECT_NEAR(s.restLength, 10.0f, 1e-5f);
  const struct {
    std::int32_t stretch, bend;
    std::size_t springs, stretchShear, corotated, dihedral, planeFit;
  } cases[] = {
      {2, 3, 0, 2, 0, 1, 0}, {3, 4, 0, 0, 2, 0, 1}, {4, 0, 0, 0, 0, 0, 0}, {0, 5, 0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stretch * 10 + c.bend);
    ClothRig again({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 3}}, {{0, 1, 2}, {2, 1, 3}});
    item.Model = c.stretch;
    item.SecondModel = c.bend;
    ClothObject& o = again.Load(item);
    EXPECT_EQ(o.EdgeSprings().size(), c.springs);
    EXPECT_EQ(o.StretchShearTriangles().size(), c.stretchShear);
    EXPECT_EQ(o.CorotatedTriangles().size(), c.corotated);
    EXPECT_EQ(o.DihedralHinges().size(), c.dihedral);
    EXPECT_EQ(o.PlaneFitHinges().size(), c.planeFit);
  }
}

TEST(ClothObject, SettingsScaleIntoStiffnessAndDamping) {
  ClothRig rig({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, {{0, 1, 2}, {2, 1, 3}});
  CVXItem item = BareClothSettings();
  item.Model = 2;
  item.Model2Stretch = 3;
  item.Model2Shear = 4;
  item.Model2Damping = 5;
  item.SecondModel = 4;
  item.SecondModelValues[2][0] = 0.5f;
  item.SecondModelValues[2][1] = 0.25f;
  item.Param3 = 20;
  ClothObject& o = rig.Load(item);
  EXPECT_EQ(o.Drag(), 2.0f);
  ASSERT_EQ(o.StretchShearTriangles().size(), 2u);
  const StretchShearTriangle& t = o.StretchShearTriangles()[0];
  EXPECT_EQ(t.stretchU, 3000.0f);
  EXPECT_EQ(t.stretchV, 3000.0f);
  EXPECT_EQ(t.shear, 4000.0f);
  EXPECT_EQ(t.damping, 5000.0f);
  EXPECT_NEAR(t.restArea, 100.0f, 1e-3f);
  ASSERT_EQ(o.PlaneFitHinges().size(), 1u);
  EXPECT_EQ(o.PlaneFitHinges()[0].stiffness, 500000.0f);
  EXPECT_EQ(o.PlaneFitHinges()[0].damping, 250.0f);
}

TEST(ClothObject, EdgesWithoutASecondFaceGetNoHinge) {
  // Facets that repeat a corner give edges (0, 0) and (1, 1) two sides, the
  // second without a face; a third, proper triangle joins them.
  ClothRig rig({{0, 0, 0}, {10, 0, 0}, {5, 8, 0}}, {{0, 0, 1}, {1, 1, 0}, {0, 1, 2}});
  CVXItem item = BareClothSettings();
  item.SecondModel = 3;
  ClothObject& cloth = rig.Load(item);
  int secondSides = 0;
  for (const EdgeRecord& e : cloth.Edges()) secondSides += e.faceCount == 2 && e.faceB < 0;
  EXPECT_EQ(secondSides, 2);
  for (const DihedralHinge& h : cloth.DihedralHinges()) {
    EXPECT_GE(h.faceA, 0);
    EXPECT_GE(h.faceB, 0);
  }
  for (const Vec3& f : rig.Forces()) EXPECT_TRUE(IsFinite(f));
}

TEST(ClothObject, AClothWithoutMassStaysWhereItIs) {
  // A mass setting of 0 would give infinite inverse masses, whose residual
  // is never a number: the vertices are immovable instead.
  ClothRig rig(Triangle(), {{0, 1, 2}});
  CVXItem item = BareClothSettings();
  item.Param1 = 0;
  ClothObject& cloth = rig.Load(item);
  OneObjectRun run(cloth, 0.1f);
  EXPECT_EQ(run.integrator.StepFrame(kFrame), 0);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(cloth.Vertices()[i].position, Triangle()[i]);
  EXPECT_EQ(cloth.VertexFlags(0), 13);
}

TEST(ClothObject, AClothTooLightToSolveEndsTheFrameWhereItStood) {
  // A mass setting of 1e-30 makes every spring's velocity change overflow
  // the residual's squares: no solve is accepted, and the frame ends with
  // the failed-solve status, the cloth where it loaded.
  constexpr int side = 5;
  ClothRig rig(GridPositions(side, 5), GridFaces(side));
  PinTopCorners(rig, side);
  CVXItem item = BareClothSettings();
  item.Param1 = 1e-30f;
  item.Model = 1;
  item.Model1Stiffness = 200;
  item.Model1Damping = 1;
  ClothObject& cloth = rig.Load(item);
  OneObjectRun run(cloth, 0.1f);
  const Matrix34 identity;
  cloth.ReadFrame(&rig.entry, &identity);
  EXPECT_EQ(run.integrator.StepFrame(kFrame), -1);
  const std::vector<Vec3> rest = GridPositions(side, 5);
  for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(cloth.Vertices()[i].position, rest[i]) << i;
}

TEST(ClothObject, ATriangleFacingYTakesTheXAxisForItsRestFrame) {
  ClothRig rig({{0, 0, 0}, {0, 0, 10}, {10, 0, 0}}, {{0, 1, 2}});
  CVXItem item = BareClothSettings();
  item.Model = 2;
  item.Model2Stretch = item.Model2Shear = 1;
  ClothObject& o = rig.Load(item);
  ASSERT_EQ(o.StretchShearTriangles().size(), 1u);
  const StretchShearTriangle& t = o.StretchShearTriangles()[0];
  EXPECT_NEAR(t.restArea, 100.0f, 1e-3f);
  for (float x : {t.i00, t.i01, t.i10, t.i11}) EXPECT_TRUE(std::isfinite(x));
  // The rest shape has no force but the rest data's rounding (a 1% strain
  // would give 1000).
  for (const Vec3& f : rig.Forces()) EXPECT_LT(f.Length(), 0.05f);
}

TEST(ClothObject, ACollapsedTriangleKeepsItsVerticesInTheCloth) {
  // A 10 x 10 stretch/shear cloth hanging from its two top corners; vertex
  // 33 sits on the diagonal of its lower right square, so the triangle
  // (33, 43, 34) has no area.
  constexpr int side = 10;
  constexpr float edge = 5;
  std::vector<Vec3> at = GridPositions(side, edge);
  at[33] = (at[43] + at[34]) * 0.5f;
  ClothRig rig(at, GridFaces(side));
  PinTopCorners(rig, side);
  CVXItem item = BareClothSettings();
  item.Model = 2;
  ClothObject& cloth = rig.Load(item);
  EXPECT_EQ(cloth.StretchShearTriangles().size(), GridFaces(side).size() - 1);
  ExpectHangsKeeping(rig, cloth, {33, 43, 34}, side, edge);
}

TEST(ClothObject, ADuplicatedTriangleKeepsItsVerticesInTheCloth) {
  // A 10 x 10 cloth of edge springs hanging from its two top corners, with
  // triangle (36, 46, 37) listed twice: the hinge between the two copies has
  // both opposite vertices at 37.  Every bend model keeps the three in place.
  constexpr int side = 10;
  constexpr float edge = 5;
  std::vector<std::vector<std::int32_t>> faces = GridFaces(side);
  faces.push_back(faces[66]);
  ASSERT_EQ(faces.back(), (std::vector<std::int32_t>{36, 46, 37}));
  for (const std::int32_t bend : {2, 3, 4}) {
    SCOPED_TRACE(bend);
    ClothRig rig(GridPositions(side, edge), faces);
    PinTopCorners(rig, side);
    CVXItem item = BareClothSettings();
    item.Model = 1;
    item.Model1Stiffness = 200;
    item.Model1Damping = 1;
    item.SecondModel = bend;
    ExpectHangsKeeping(rig, rig.Load(item), {36, 46, 37}, side, edge);
  }
}

TEST(ClothObject, EveryModelHangsAHorizontalClothStably) {
  // A 10 x 10 cloth lying flat, pinned at the two corners of one side, with
  // the settings' default values of each model: it swings down about that
  // side like a pendulum, every frame solved and finite.
  constexpr int side = 10;
  std::vector<Vec3> flat = GridPositions(side, 5);
  for (Vec3& p : flat) p = {p.x, 0, p.y};
  const struct {
    std::int32_t stretch, bend;
  } cases[] = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {1, 3}, {1, 4}, {3, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stretch * 10 + c.bend);
    ClothRig rig(flat, GridFaces(side));
    PinTopCorners(rig, side);
    CVXItem item;  // the defaults, drag included
    item.Model = c.stretch;
    item.SecondModel = c.bend;
    ClothObject& cloth = rig.Load(item);
    OneObjectRun run(cloth, 0.1f);
    const Matrix34 identity;
    float lowest = 0;
    for (int frame = 0; frame < 24; ++frame) {
      cloth.ReadFrame(&rig.entry, &identity);
      ASSERT_EQ(run.integrator.StepFrame(kFrame), 0) << frame;
      for (const ClothVertex& v : cloth.Vertices()) ASSERT_TRUE(IsFinite(v.position)) << frame;
      lowest = std::fmin(lowest, cloth.Vertices()[side * side - 1].position.y);
    }
    // The far side swings down to nearly the cloth's width (45) below the
    // pinned one, and no further than a stretch beyond it.
    EXPECT_LT(lowest, -35.0f);
    EXPECT_GT(lowest, -60.0f);
  }
}

TEST(ClothObject, DetectorReadsTheWorkingState) {
  ClothRig rig(Triangle(), {{0, 1, 2}});
  rig.SetMap(0, {1, 0, 0});
  rig.SetMap(1, {0, 0.5f, 0});
  CVXItem item = BareClothSettings();
  ClothObject& cloth = rig.Load(item);
  auto& v = cloth.Vertices();
  for (std::size_t i = 0; i < 3; ++i) {
    v[i].workPosition = Triangle()[i] + Vec3{0, 0, 1};
    v[i].workVelocity = Vec3{float(i), 0, 0};
    v[i].force = Vec3{0, float(i), 0};
  }
  Vec3 out{};
  std::int32_t ends[2];
  cloth.GetEdge(0, ends);
  EXPECT_EQ(*cloth.EdgePoint(&out, 0, 0), v[std::size_t(ends[0])].workPosition);
  EXPECT_EQ(*cloth.EdgePoint(&out, 0, 1), v[std::size_t(ends[1])].workPosition);
  EXPECT_EQ(*cloth.EdgeVelocity(&out, 0, 1), v[std::size_t(ends[1])].workVelocity);
  const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(*cloth.FacePoint(&out, 0, uv[k][0], uv[k][1]), v[std::size_t(k)].workPosition) << k;
    EXPECT_EQ(*cloth.FaceAcceleration(&out, 0, uv[k][0], uv[k][1]), v[std::size_t(k)].force) << k;
  }
  EXPECT_EQ(*cloth.VertexPosition2(&out, 1), v[1].workPosition);
  // Flags: pinned 13, free 5; 15 and 7 with self-collision.
  EXPECT_EQ(cloth.VertexFlags(0), 13);
  EXPECT_EQ(cloth.VertexFlags(1), 5);
  item.Flags |= kOptionFlag;
  ClothRig self(Triangle(), {{0, 1, 2}});
  self.SetMap(0, {1, 0, 0});
  ClothObject& selfCloth = self.Load(item);
  EXPECT_EQ(selfCloth.VertexFlags(0), 15);
  EXPECT_EQ(selfCloth.VertexFlags(1), 7);
  EXPECT_EQ(cloth.FaceResponse(0, 0.2f, 0.2f), 1.0f);
}

TEST(ClothObject, ResponsesAreSharedByInverseMass) {
  ClothRig rig(Triangle(), {{0, 1, 2}});
  rig.SetMap(0, {1, 0, 0});
  rig.SetMap(1, {0, 0.5f, 0});
  ClothObject& cloth = rig.Load(BareClothSettings());
  auto& v = cloth.Vertices();
  const Vec3 dPos{2, 0, 0}, dVel{0, 4, 0}, dForce{0, 0, 8}, n{0, 0, 1};
  cloth.ClearForces();
  cloth.ApplyAtVertex(0, &dPos, &dVel, &dForce, &n);  // pinned: nothing
  EXPECT_EQ(v[0].positionFix, Vec3{});
  EXPECT_EQ(v[0].force, Vec3{});
  cloth.ApplyAtVertex(1, &dPos, &dVel, &dForce, &n);  // inverse mass 0.5
  EXPECT_EQ(v[1].positionFix, (Vec3{1, 0, 0}));
  EXPECT_EQ(v[1].velocityFix, (Vec3{0, 2, 0}));
  EXPECT_EQ(v[1].force, (Vec3{0, 0, 4}));
  // An edge point at t = 0.25: three quarters to a, one quarter to b, each
  // times its own inverse mass.
  std::int32_t e = 0, ends[2];
  for (; e < cloth.EdgeCount(); ++e) {
    cloth.GetEdge(e, ends);
    if (ends[0] != 0 && ends[1] != 0) break;
  }
  ASSERT_LT(e, cloth.EdgeCount());
  cloth.ClearForces();
  cloth.ApplyAtEdge(e, 0.25f, &dPos, &dVel, &dForce, &n);
  const auto share = [&](std::int32_t i) { return v[std::size_t(i)].positionFix.x / (2 * v[std::size_t(i)].inverseMass); };
  EXPECT_FLOAT_EQ(share(ends[0]), 0.75f);
  EXPECT_FLOAT_EQ(share(ends[1]), 0.25f);
  // A face point reaches the free corners only.
  cloth.ClearForces();
  cloth.ApplyAtFace(0, 0.3f, 0.3f, &dPos, &dVel, &dForce, &n);
  EXPECT_EQ(v[0].positionFix, Vec3{});
  EXPECT_FLOAT_EQ(v[1].positionFix.x, 0.3f * 2 * 0.5f);
  EXPECT_FLOAT_EQ(v[2].positionFix.x, 0.3f * 2 * 1.0f);
}

}  // namespace
