// The deflector follows the host frame by frame and is never moved by contacts.
#include <gtest/gtest.h>

#include "plugins/cloth/engine/deflector_object.h"
#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/tests/engine_doubles.h"

namespace {

// Drives a deflector made of one triangle through loads, host frames and substep times, and checks
// what its accessors answer. Rig loads the triangle raised by 5 in y; HostMoves then edits the
// entry's vertices and has the object read them as its next frame. SetTime picks the moment
// between the last two frames, 0 to 1, that positions and velocities are blended for. Each test
// builds its own Rig, so the expected numbers start from that raised load.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct Rig {
  // Has to stay the first member: its HeapHooks install the allocation hooks before the record and
  // object are built, and remove them after both are destroyed.
  Triangles mesh{3, {{0, 1, 2}}};
  VeltrixToTW record;
  DeflectorObject object;
  explicit Rig(double fps = 24.0) {
    record.timeInfo.framesPerSecond = fps;
    const Vec3 at[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    for (int i = 0; i < 3; ++i) {
      MeshVertex& v = mesh.entry.mesh.vertices.At(i);
      v.x = at[i].x;
      v.y = at[i].y;
      v.z = at[i].z;
    }
    object.Attach(&record, 7);
    BuildEdgeList(mesh.entry, object);
    object.Faces().assign(1, FaceRecord{{0, 1, 2}});
    // Only the load gets this shift. Vertex 2, at (0, 10, 0) in the entry, therefore starts at (0,
    // 15, 0) in the object.
    Matrix34 shift;
    shift.translation = {0, 5, 0};
    object.LoadGeometry(&mesh.entry, &shift);
  }
  // The host moves every vertex by d.
  void HostMoves(const Vec3& d) {
    for (std::int32_t i = 0; i < 3; ++i) {
      // Moves add up in the entry: after (0, -5, 0) and (2, 0, 0), vertex 0 stands at (2, -5, 0).
      MeshVertex& v = mesh.entry.mesh.vertices.At(i);
      v.x += d.x;
      v.y += d.y;
      v.z += d.z;
    }
    // The read uses the object's own transform, not the load's shift, so the first read also takes
    // back the 5 units in y, even for a move of zero.
    object.ReadFrame(&mesh.entry, &object.Transform());
  }
};

TEST(DeflectorObject, IsAnImmovableColliderWithoutState) {
  Rig rig;
  DeflectorObject& d = rig.object;
  EXPECT_EQ(d.StateSize(), 0);
  // Starts nonzero so that the first acceleration call must write the zero itself; handing back an
  // untouched out would fail.
  Vec3 out{9, 9, 9};
  for (std::int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.VertexFlags(i), 13);
    EXPECT_EQ(d.VertexResponse(i), 0.0f);
    EXPECT_EQ(*d.VertexAcceleration(&out, i), Vec3{});
  }
  EXPECT_EQ(d.EdgeResponse(0, 0.5f), 0.0f);
  EXPECT_EQ(d.FaceResponse(0, 0.2f, 0.2f), 0.0f);
  EXPECT_EQ(*d.EdgeAcceleration(&out, 0, 0.5f), Vec3{});
  EXPECT_EQ(*d.FaceAcceleration(&out, 0, 0.2f, 0.2f), Vec3{});
  d.SetTime(0.5f);
  const Vec3 push{1, 2, 3};
  d.ApplyAtVertex(1, &push, &push, &push, &push);
  d.ApplyAtEdge(0, 0.5f, &push, &push, &push, &push);
  d.ApplyAtFace(0, 0.3f, 0.3f, &push, &push, &push, &push);
  // Still the loaded place, (10, 0, 0) plus the shift, after pushes at a vertex, an edge and a
  // face.
  ExpectNear(*d.VertexPosition(&out, 1), {10, 5, 0});
  EXPECT_EQ(*d.VertexVelocity(&out, 1), Vec3{});
}

TEST(DeflectorObject, LoadedPositionsHoldUntilTheFirstFrameIsRead) {
  Rig rig;
  Vec3 out;
  // With no frame read there is nothing to blend towards, so every time gives the same place and
  // no velocity.
  for (const float t : {0.0f, 0.7f, 1.0f}) {
    rig.object.SetTime(t);
    ExpectNear(*rig.object.VertexPosition(&out, 2), {0, 15, 0});
    ExpectNear(*rig.object.VertexPosition2(&out, 2), {0, 15, 0});
    EXPECT_EQ(*rig.object.VertexVelocity(&out, 2), Vec3{});
  }
}

TEST(DeflectorObject, FramesBlendPositionsAndFiniteDifferenceVelocities) {
  // 29.97 frames per second count as 29, as the frame duration does.
  Rig rig(29.97);
  Vec3 out;
  rig.HostMoves({0, -5, 0});  // the host positions have no offset: a read moves (0, -5 - 5, 0)
  rig.HostMoves({2, 0, 0});
  // Previous frame: the velocity (0, -10) x 29; next frame (2, 0) x 29.
  const Vec3 before{0, -10 * 29.0f, 0}, after{2 * 29.0f, 0, 0};
  rig.object.SetTime(0);
  ExpectNear(*rig.object.VertexVelocity(&out, 0), before, 1e-3f);
  ExpectNear(*rig.object.VertexPosition(&out, 0), {0, -5, 0});
  rig.object.SetTime(1);
  ExpectNear(*rig.object.VertexVelocity(&out, 0), after, 1e-3f);
  ExpectNear(*rig.object.VertexPosition(&out, 0), {2, -5, 0});
  // A quarter of the way: velocity (0.25 x 58, 0.75 x -290, 0) = (14.5, -217.5, 0), and x = 0.25 x
  // 2 = 0.5.
  rig.object.SetTime(0.25f);
  ExpectNear(*rig.object.VertexVelocity(&out, 0), before * 0.75f + after * 0.25f, 1e-3f);
  ExpectNear(*rig.object.VertexPosition(&out, 0), {0.5f, -5, 0});
  // A host that stands still gives a zero next velocity.
  rig.HostMoves({0, 0, 0});
  rig.object.SetTime(1);
  // The earlier velocity has weight 0 at time 1, so the result can be compared exactly.
  EXPECT_EQ(*rig.object.VertexVelocity(&out, 0), Vec3{});
}

TEST(DeflectorObject, EdgeAndFacePointsBlendTheirVertices) {
  Rig rig;
  // A read without movement drops the load's shift, which puts the triangle on the plain corners
  // below.
  rig.HostMoves({0, 0, 0});
  rig.object.SetTime(1);
  Vec3 out;
  const Vec3 corners[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  std::int32_t ends[2];
  // The ends are asked for, not assumed, so the checks hold whichever way the edge runs.
  rig.object.GetEdge(0, ends);
  ExpectNear(*rig.object.EdgePoint(&out, 0, 0), corners[ends[0]]);
  ExpectNear(*rig.object.EdgePoint(&out, 0, 1), corners[ends[1]]);
  ExpectNear(*rig.object.FacePoint(&out, 0, 0, 0), corners[0]);
  ExpectNear(*rig.object.FacePoint(&out, 0, 1, 0), corners[1]);
  ExpectNear(*rig.object.FacePoint(&out, 0, 0, 1), corners[2]);
  // The two parameters weigh corners 1 and 2, and corner 0 takes the rest, here 0.25: x = 0.25 x
  // 10, y = 0.5 x 10.
  ExpectNear(*rig.object.FacePoint(&out, 0, 0.25f, 0.5f), {2.5f, 5, 0});
  rig.HostMoves({0, 24, 0});  // one unit per second per frame at 24 fps: velocity 24 x 24
  rig.object.SetTime(1);
  ExpectNear(*rig.object.EdgeVelocity(&out, 0, 0.5f), {0, 576, 0}, 1e-2f);
  ExpectNear(*rig.object.FaceVelocity(&out, 0, 0.2f, 0.3f), {0, 576, 0}, 1e-2f);
}

TEST(DeflectorObject, WritesThePositionsOfTheLastSubstepStart) {
  Rig rig;
  rig.HostMoves({0, -5, 0});
  rig.HostMoves({10, 0, 0});
  const int n = 10;
  // The last time set is 0.9, never 1, as in a frame of ten substeps that are each set at their
  // start.
  for (int i = 0; i < n; ++i) rig.object.SetTime(float(i) / n);
  Matrix34 lift;
  lift.translation = {0, 0, 100};
  // The entry holds the host's (20, -5, 0) for vertex 1 until this write, so reading 19 below
  // shows that it was replaced.
  rig.object.WriteGeometry(&rig.mesh.entry, &lift);
  const MeshVertex& v = rig.mesh.entry.mesh.vertices.At(1);
  EXPECT_NEAR(v.x, 10 + 10 * 0.9f, 1e-4f);  // not the next position, 20
  EXPECT_NEAR(v.y, -5, 1e-4f);
  EXPECT_NEAR(v.z, 100, 1e-4f);
}

}  // namespace
