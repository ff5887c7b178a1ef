// The reference area of the force dialog's pick: the largest per-axis
// silhouette, each axis scaled by its own factor, front and back halved.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/dynamics/simulation/collision_shapes.h"
#include "animator/program/force_reference_pick.h"

namespace {

// Two triangles (front and back) of area `a` facing along `axis`, as the
// mesh of a flat card.
RigidBodyMesh Card(int axis, float a) {
  RigidBodyMesh record;
  const float s = std::sqrt(2 * a);
  float p[3][3] = {};
  p[1][(axis + 1) % 3] = s;
  p[2][(axis + 2) % 3] = s;
  for (auto& q : p) record.mesh.vertices.push_back({0, q[0], q[1], q[2]});
  MeshFacet front, back;
  front.count = back.count = 3;
  front.v[0] = 0, front.v[1] = 1, front.v[2] = 2;
  back.v[0] = 0, back.v[1] = 2, back.v[2] = 1;
  record.mesh.facets = {front, back};
  return record;
}

TEST(ForceReferenceArea, IsTheLargestScaledSilhouetteOfFrontAndBackTogether) {
  struct Case {
    int axis;
    float scale[3];
    float expected;
  };
  const Case cases[] = {
      {2, {1, 1, 1}, 0.5f},  // front and back count once
      {2, {1, 1, 4}, 2.0f},  // the facing axis' own factor
      {2, {4, 4, 1}, 0.5f},  // the other axes' factors do not enter
      {0, {3, 1, 1}, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    EXPECT_NEAR(ForceReferenceArea(Card(c.axis, 0.5f), c.scale), c.expected, 1e-5);
  }
}

TEST(ForceReferenceArea, FacetsNamingMissingVerticesAreLeftOut) {
  RigidBodyMesh record = Card(1, 0.5f);
  MeshFacet bad;
  bad.count = 3;
  bad.v[0] = 0, bad.v[1] = 1, bad.v[2] = 7;
  record.mesh.facets.push_back(bad);
  const float one[3] = {1, 1, 1};
  EXPECT_NEAR(ForceReferenceArea(record, one), 0.5f, 1e-5);
  EXPECT_EQ(ForceReferenceArea(RigidBodyMesh{}, one), 0.0f);
}

}  // namespace
