// The rigid body: its weights, free fall through the integrator, spin, and
// the contacts' corrections.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "plugins/cloth/engine/rigid_object.h"
#include "plugins/cloth/engine/substep_integrator.h"
#include "plugins/cloth/tests/engine_doubles.h"

namespace {

// A loaded body made from plain coordinates and faces. The mesh entry is filled first, because the
// edge list and LoadGeometry both read it. ClearForces at the end leaves the body ready for a
// residual without further set-up.
struct Body {
  Triangles mesh;
  RigidObject object;
  Body(std::vector<Vec3> at, std::initializer_list<std::vector<std::int32_t>> faces, float massSetting = 1)
      : mesh(std::int32_t(at.size()), faces) {
    for (std::size_t i = 0; i < at.size(); ++i) {
      MeshVertex& v = mesh.entry.mesh.vertices.At(std::int32_t(i));
      v.x = at[i].x;
      v.y = at[i].y;
      v.z = at[i].z;
    }
    // The mass setting, the edges and the faces are all in place before LoadGeometry runs; a test
    // that changes the setting later has to load the geometry again.
    object.SetMassSetting(massSetting);
    BuildEdgeList(mesh.entry, object);
    for (const auto& f : faces) object.Faces().push_back(FaceRecord{{f[0], f[1], f[2]}});
    const Matrix34 identity;
    object.LoadGeometry(&mesh.entry, &identity);
    object.ClearForces();
  }
  // Twelve floats match the StateSize that the first test expects. Returning them as an array lets
  // tests compare two bodies' residuals with a plain ==.
  std::array<float, 12> Residual(float h) {
    std::array<float, 12> r{};
    object.ComputeResidual(r.data(), h);
    return r;
  }
};

// A box of edge 10 centred at (0, 100, 0): 8 vertices, 12 triangles.
Body Box() {
  std::vector<Vec3> at;
  // Bit 0 of i picks the side in x, bit 1 in y and bit 2 in z: i = 5 gives (5, 95, 5), and vertex
  // 0 is (-5, 95, -5).
  for (int i = 0; i < 8; ++i) at.push_back({i & 1 ? 5.f : -5.f, 100 + (i & 2 ? 5.f : -5.f), i & 4 ? 5.f : -5.f});
  return Body(at, {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                   {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}});
}

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(RigidObject, AnswersTheDetectorAsAMovableBody) {
  Body b({{0, 0, 0}, {30, 0, 0}, {0, 20, 0}}, {{0, 1, 2}}, 2);
  EXPECT_EQ(b.object.StateSize(), 12);
  for (std::int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(b.object.VertexFlags(i), 5);
    EXPECT_EQ(b.object.VertexResponse(i), 1.0f);
  }
  EXPECT_EQ(b.object.EdgeResponse(0, 0.3f), 1.0f);
  EXPECT_EQ(b.object.FaceResponse(0, 0.3f, 0.3f), 1.0f);
  // Area 300 with setting 2: each vertex weighs 300 / (3 x 2 x 1024).
  for (float w : b.object.Weights()) EXPECT_NEAR(w, 300.0f / (3 * 2 * 1024), 1e-7f);
  // The three equal vertex weights add up to the mass: 3 x 300 / 6144 = 300 / 2048, about 0.1465.
  EXPECT_NEAR(b.object.Mass(), 300.0f / 2048, 1e-6f);
  Vec3 out;
  const Vec3 corners[3] = {{0, 0, 0}, {30, 0, 0}, {0, 20, 0}};
  // The two numbers are the shares of corners 1 and 2, so 0, 0 lands on corner 0.
  EXPECT_NEAR(b.object.FacePoint(&out, 0, 0, 0)->x, corners[0].x, 1e-4f);
  EXPECT_NEAR(b.object.FacePoint(&out, 0, 1, 0)->x, corners[1].x, 1e-4f);
  EXPECT_NEAR(b.object.FacePoint(&out, 0, 0, 1)->y, corners[2].y, 1e-4f);
  EXPECT_NEAR(b.object.VertexPosition(&out, 1)->x, 30, 1e-4f);
}

TEST(RigidObject, FallsAtGWhateverItsMassSetting) {
  for (const float setting : {1.0f, 2.0f}) {
    SCOPED_TRACE(setting);
    Body box = Box();
    box.object.SetMassSetting(setting);
    const Matrix34 identity;
    box.object.LoadGeometry(&box.mesh.entry, &identity);
    EngineTestConnection owner;
    owner.objects = {&box.object};
    owner.settings.tolerance = 0.001f;
    owner.settings.collisionCheck = 0;
    SubstepIntegrator integrator;
    integrator.SetOwner(&owner);
    integrator.Build(std::make_unique<EngineTestDetector>());
    ASSERT_EQ(integrator.StepFrame(1.0f / 24), 0);
    // N = 10, h = 1/240: g h^2 N (N + 1) / 2 and g N h.
    EXPECT_NEAR(100 - box.object.Position().y, 0.47743f, 0.47743f * 1e-4f);
    // Both figures follow from g = 500: 500 x 55 / 57600 = 0.47743 fallen and 500 / 24 = 20.833.
    // The exact g t^2 / 2 would be 0.43403; the larger fall comes from moving each substep with
    // the velocity already updated.
    EXPECT_NEAR(box.object.Velocity().y, -20.833f, 20.833f * 1e-4f);
    integrator.Release();
  }
}

TEST(RigidObject, SpinningKeepsTheOrientationOrthonormal) {
  Body box = Box();
  box.object.SetMotion({}, {0.3f, 2.0f, -1.1f});
  const float h = 1.0f / 240;
  for (int step = 0; step < 10000; ++step) {
    // One substep by hand, without the integrator: the residual is applied whole (scale 1) as the
    // step, and EndSubstep commits it as the start of the next pass. Over 10000 passes, any
    // rounding error left in the rotation would add up.
    box.object.SetTime(0);
    box.object.ClearForces();
    auto r = box.Residual(h);
    box.object.ApplyStep(r.data(), 1);
    box.object.EndSubstep();
  }
  // Orthonormal rows give 1 against themselves and 0 against each other. A body that never turned
  // would pass this too, so row 0 is then checked to have left the x axis.
  const RigidObject::Orientation& o = box.object.Pose();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(o.row[i].Dot(o.row[j]), i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
  // It did turn.
  EXPECT_LT(o.row[0].x, 0.999f);
}

TEST(RigidObject, EdgeContactsAtTheirEndsEqualVertexContacts) {
  const Vec3 dPos{0, 0.2f, 0}, dVel{0.1f, 0, 0.3f}, dForce{0, -4, 1}, normal{0, 1, 0};
  Body a = Box(), b = Box();
  std::int32_t ends[2];
  // The order of the ends matters: t = 0 must act at ends[0] and t = 1 at ends[1].
  a.object.GetEdge(3, ends);
  for (const float t : {0.0f, 1.0f}) {
    a.object.ClearForces();
    b.object.ClearForces();
    a.object.ApplyAtEdge(3, t, &dPos, &dVel, &dForce, &normal);
    b.object.ApplyAtVertex(ends[t == 0 ? 0 : 1], &dPos, &dVel, &dForce, &normal);
    // The comparison is exact, so at one end of the edge the other end's share has to vanish
    // without leaving any rounding.
    EXPECT_EQ(a.Residual(0.01f), b.Residual(0.01f)) << t;
  }
  // A contact changes the body's motion terms at all.
  EXPECT_NE(a.Residual(0.01f), Box().Residual(0.01f));
}

TEST(RigidObject, DegenerateBodiesAndCentroidContactsStayFinite) {
  const Vec3 dPos{0, 1, 0}, dVel{0, 2, 0}, dForce{1, 1, 1}, normal{0, 1, 0};
  // Three collinear vertices: no area, so no mass; the contact is at the
  // middle vertex, which is the centroid.
  Body line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}});
  // An inverse mass of 0 marks a body without mass, where a plain 1 / 0 would give infinity and
  // spread into the step.
  EXPECT_EQ(line.object.InverseMass(), 0.0f);
  // A square fan around its centre vertex: a contact at the centre has no
  // offset from the centroid.
  Body fan({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}}, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
  EXPECT_GT(fan.object.InverseMass(), 0.0f);
  // A mass setting of 0.
  Body weightless({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}}, 0);
  // This triangle does have an area, 4.5; here it is the setting, a divisor in the vertex weights,
  // that is zero.
  EXPECT_EQ(weightless.object.InverseMass(), 0.0f);
  const struct {
    Body* body;
    std::int32_t vertex;
  } cases[] = {{&line, 1}, {&fan, 4}, {&weightless, 0}};
  for (const auto& c : cases) {
    RigidObject& o = c.body->object;
    const Vec3 g{0, -500, 0};
    o.SetTime(0);
    o.ClearForces();
    o.AddGravity(&g);
    o.ApplyAtVertex(c.vertex, &dPos, &dVel, &dForce, &normal);
    auto r = c.body->Residual(0.01f);
    for (float v : r) EXPECT_TRUE(std::isfinite(v)) << c.vertex;
    o.ApplyStep(r.data(), 1);
    o.EndSubstep();
    EXPECT_TRUE(Finite(o.Position()));
    EXPECT_TRUE(Finite(o.Velocity()));
    EXPECT_TRUE(Finite(o.Spin()));
    for (const Vec3& row : o.Pose().row) EXPECT_TRUE(Finite(row));
  }
}

TEST(RigidObject, WritesItsMovedVerticesBack) {
  Body box = Box();
  // At 24 per second, a step of 1/24 moves the box by 1 in x. No gravity is added, so y must stay
  // at 95.
  box.object.SetMotion({24, 0, 0}, {});
  box.object.SetTime(0);
  auto r = box.Residual(1.0f / 24);
  box.object.ApplyStep(r.data(), 1);
  box.object.EndSubstep();
  Matrix34 lift;
  lift.translation = {0, 0, 7};
  // The matrix is applied on top of the body's own motion: vertex 0 goes from (-5, 95, -5) to (-4,
  // 95, 2).
  box.object.WriteGeometry(&box.mesh.entry, &lift);
  const MeshVertex& v = box.mesh.entry.mesh.vertices.At(0);
  EXPECT_NEAR(v.x, -5 + 1, 1e-4f);
  EXPECT_NEAR(v.y, 95, 1e-4f);
  EXPECT_NEAR(v.z, -5 + 7, 1e-4f);
}

}  // namespace
