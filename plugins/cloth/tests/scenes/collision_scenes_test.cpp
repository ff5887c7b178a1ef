// Whole runs of the collision scenes in tests/data through the engine and
// its collision detector, checked at every frame against plain geometry
// computed here: a cloth dropped on a sphere, a rigid box dropped on a
// plane and a cloth folded onto itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/cloth/tests/cloth_scene.h"
#include "plugins/cloth/veltrix_tag.h"

namespace {

using Point = std::array<double, 3>;

Point Sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point Cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// An object's vertices and triangles as the host holds them after a frame.
struct Mesh {
  std::vector<Point> v;
  std::vector<std::array<std::int32_t, 3>> f;
  std::vector<std::array<std::int32_t, 2>> edges;
};

Mesh Capture(const CMeshTW& entry) {
  Mesh m;
  for (std::int32_t i = 0; i < entry.mesh.vertices.Count(); ++i) {
    const MeshVertex& p = entry.mesh.vertices.At(i);
    m.v.push_back({p.x, p.y, p.z});
  }
  std::map<std::pair<std::int32_t, std::int32_t>, bool> seen;
  for (std::int32_t i = 0; i < entry.mesh.facets.Count(); ++i) {
    const MeshFacet& facet = entry.mesh.facets.At(i);
    if (facet.cornerCount != 3) continue;
    m.f.push_back({facet.corners[0], facet.corners[1], facet.corners[2]});
    for (int k = 0; k < 3; ++k) {
      const std::int32_t a = facet.corners[k], b = facet.corners[(k + 1) % 3];
      if (seen.emplace(std::minmax(a, b), true).second) m.edges.push_back({a, b});
    }
  }
  return m;
}

// Edges of `from` passing through triangles of `through`: the ends strictly
// on either side of the plane and the line through the closed triangle.
// Within one mesh, pairs that share a vertex are left out.
int CountCrossings(const Mesh& from, const Mesh& through, bool same) {
  int count = 0;
  for (const auto& t : through.f) {
    const Point &a = through.v[std::size_t(t[0])], &b = through.v[std::size_t(t[1])], &c = through.v[std::size_t(t[2])];
    const Point n = Cross(Sub(b, a), Sub(c, a));
    for (const auto& e : from.edges) {
      if (same && (e[0] == t[0] || e[0] == t[1] || e[0] == t[2] || e[1] == t[0] || e[1] == t[1] || e[1] == t[2]))
        continue;
      const Point &p = from.v[std::size_t(e[0])], &q = from.v[std::size_t(e[1])];
      const double sp = Dot(n, Sub(p, a)), sq = Dot(n, Sub(q, a));
      if (!((sp > 0 && sq < 0) || (sp < 0 && sq > 0))) continue;
      const Point d = Sub(q, p);
      const double u = Dot(d, Cross(Sub(a, p), Sub(b, p))), v = Dot(d, Cross(Sub(b, p), Sub(c, p))),
                   w = Dot(d, Cross(Sub(c, p), Sub(a, p)));
      if ((u >= 0 && v >= 0 && w >= 0) || (u <= 0 && v <= 0 && w <= 0)) ++count;
    }
  }
  return count;
}

ClothScene LoadScene(const char* name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ClothScene scene;
  std::string error;
  EXPECT_TRUE(ParseClothScene(text.str(), scene, error)) << name << ": " << error;
  return scene;
}

// Every frame of a run: the run states and each object's mesh.
struct Played {
  std::vector<std::int32_t> states;
  std::vector<std::vector<Mesh>> cloths, shapes;  // [object][frame]
};

Played Play(const ClothScene& scene) {
  Played run;
  run.cloths.resize(scene.cloths.size());
  run.shapes.resize(scene.shapes.size());
  RunClothScene(scene, [&](std::int32_t, CVeltrixTag& tag, std::int32_t state) {
    run.states.push_back(state);
    for (std::size_t i = 0; i < scene.cloths.size(); ++i) {
      const CMeshTW* entry = LookupClothObject(tag, SceneClothId(i));
      ASSERT_NE(entry, nullptr);
      run.cloths[i].push_back(Capture(*entry));
    }
    for (std::size_t i = 0; i < scene.shapes.size(); ++i) {
      const CMeshTW* entry = LookupClothObject(tag, SceneShapeId(i));
      ASSERT_NE(entry, nullptr);
      run.shapes[i].push_back(Capture(*entry));
    }
  });
  return run;
}

void ExpectEveryStepRan(const Played& run, std::size_t frames) {
  ASSERT_EQ(run.states.size(), frames + 1);
  for (std::size_t k = 0; k < run.states.size(); ++k) EXPECT_EQ(run.states[k], 1) << "frame " << k;
}

double LowestY(const Mesh& m) {
  double y = m.v.at(0)[1];
  for (const Point& p : m.v) y = std::min(y, p[1]);
  return y;
}

// The 50 x 50 cloth dropped from 20 above the sphere: at no frame is a cloth
// vertex inside the sphere's mesh or a cloth edge through one of its
// triangles; the sphere never moves, and the cloth ends draped over it.
TEST(CollisionScenes, ClothDroppedOnASphereNeverEntersOrCrossesIt) {
  const ClothScene scene = LoadScene("cloth_on_sphere.scene");
  ASSERT_EQ(scene.cloths.size(), 1u);
  ASSERT_EQ(scene.shapes.size(), 1u);
  const Played run = Play(scene);
  ExpectEveryStepRan(run, 72);
  const Mesh& sphere = run.shapes[0][0];
  ASSERT_EQ(sphere.v.size(), 2u + 15 * 32);
  ASSERT_EQ(sphere.f.size(), 2u * 15 * 32);
  Point centre{};
  for (const Point& p : sphere.v)
    for (int k = 0; k < 3; ++k) centre[std::size_t(k)] += p[std::size_t(k)] / double(sphere.v.size());
  // The nearest any face plane comes to the centre: a vertex closer than
  // that is inside the mesh whatever face it is under.
  double inscribed = 50;
  for (const auto& t : sphere.f) {
    const Point &a = sphere.v[std::size_t(t[0])];
    const Point n = Cross(Sub(sphere.v[std::size_t(t[1])], a), Sub(sphere.v[std::size_t(t[2])], a));
    inscribed = std::min(inscribed, std::fabs(Dot(n, Sub(a, centre))) / std::sqrt(Dot(n, n)));
  }
  ASSERT_GT(inscribed, 49.0);
  for (std::size_t k = 0; k < run.states.size(); ++k) {
    const Mesh& cloth = run.cloths[0][k];
    ASSERT_EQ(cloth.v.size(), 2500u);
    double nearest = 1e30;
    for (const Point& p : cloth.v) nearest = std::min(nearest, std::sqrt(Dot(Sub(p, centre), Sub(p, centre))));
    EXPECT_GE(nearest, inscribed) << "frame " << k;
    EXPECT_EQ(CountCrossings(cloth, run.shapes[0][k], false), 0) << "frame " << k;
    EXPECT_EQ(run.shapes[0][k].v, sphere.v) << "frame " << k;
  }
  // It came down 20 onto the sphere: its top rests within the collision
  // distance and a little over (the contacts act within the substep), and
  // its edges hang down past the equator.
  const Mesh& last = run.cloths[0].back();
  double highest = -1e30;
  for (const Point& p : last.v) highest = std::max(highest, p[1]);
  EXPECT_GT(highest, 50.0);
  EXPECT_LT(highest, 50.0 + 2 * scene.distance);
  EXPECT_LT(LowestY(last), 0.0);
}

// The rigid cube dropped 25 onto the plane comes to rest above it within
// the collision distance, its vertices moving as one rigid body throughout
// and the plane never moving.
TEST(CollisionScenes, RigidBoxDroppedOnAPlaneRestsAboveItAndStaysRigid) {
  const ClothScene scene = LoadScene("box_on_plane.scene");
  ASSERT_EQ(scene.shapes.size(), 2u);
  const Played run = Play(scene);
  ExpectEveryStepRan(run, 48);
  const std::vector<Mesh>& box = run.shapes[1];
  ASSERT_EQ(box[0].v.size(), 8u);
  ASSERT_EQ(box[0].f.size(), 12u);
  // R from the least-squares fit of the offsets from the centroid to those
  // at the start: (sum d q^T)(sum q q^T)^-1.
  const auto centroid = [](const Mesh& m) {
    Point c{};
    for (const Point& p : m.v)
      for (int k = 0; k < 3; ++k) c[std::size_t(k)] += p[std::size_t(k)] / double(m.v.size());
    return c;
  };
  const Point c0 = centroid(box[0]);
  double qq[3][3] = {};
  for (const Point& p : box[0].v)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) qq[i][j] += (p[std::size_t(i)] - c0[std::size_t(i)]) * (p[std::size_t(j)] - c0[std::size_t(j)]);
  // The cube starts axis-aligned about its centroid: sum q q^T is diagonal.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (i != j) {
        ASSERT_NEAR(qq[i][j], 0, 1e-9);
      }
    }
  for (std::size_t k = 0; k < box.size(); ++k) {
    const Point c = centroid(box[k]);
    double r[3][3] = {};
    for (std::size_t v = 0; v < box[k].v.size(); ++v)
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          r[i][j] += (box[k].v[v][std::size_t(i)] - c[std::size_t(i)]) * (box[0].v[v][std::size_t(j)] - c0[std::size_t(j)]) /
                     qq[j][j];
    double worst = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double rtr = 0;
        for (int m = 0; m < 3; ++m) rtr += r[m][i] * r[m][j];
        worst = std::max(worst, std::fabs(rtr - (i == j ? 1 : 0)));
      }
    EXPECT_LT(worst, 1e-5) << "frame " << k;
    EXPECT_EQ(run.shapes[0][k].v, run.shapes[0][0].v) << "frame " << k;
  }
  // Came down 25 and rests on the plane: above it, within the collision
  // distance, its height still over the last frames.  It may drift along
  // the plane: a contact's friction scales with the approach, and a body at
  // rest on the plane approaches no more.
  const double plane = run.shapes[0][0].v[0][1];
  EXPECT_EQ(LowestY(box[0]), plane + 25);
  EXPECT_GT(LowestY(box.back()), plane);
  EXPECT_LE(LowestY(box.back()), plane + scene.distance);
  for (std::size_t k = box.size() - 12; k < box.size(); ++k)
    for (std::size_t v = 0; v < 8; ++v) EXPECT_NEAR(box[k].v[v][1], box[k - 1].v[v][1], 0.05) << "frame " << k;
}

// The upper half of the folded cloth, held only along the fold, sags onto
// the lower half: with self-collision on no edge of the cloth passes
// through another of its triangles, and the halves end stacked, the upper
// one fallen from its start to within a little over the collision distance
// of the lower.
TEST(CollisionScenes, ClothFoldedOntoItselfNeverCrossesItself) {
  const ClothScene scene = LoadScene("folded_cloth.scene");
  ASSERT_EQ(scene.cloths.size(), 1u);
  ASSERT_TRUE(scene.cloths[0].self);
  const Played run = Play(scene);
  ExpectEveryStepRan(run, 48);
  for (std::size_t k = 0; k < run.states.size(); ++k) {
    const Mesh& cloth = run.cloths[0][k];
    EXPECT_EQ(CountCrossings(cloth, cloth, true), 0) << "frame " << k;
    EXPECT_EQ(CountCrossings(cloth, run.shapes[0][k], false), 0) << "frame " << k;
  }
  // The far end of the upper half started 8 above the lower half's far
  // end; both now lie on the plane, one over the other.
  const Mesh &first = run.cloths[0].front(), &last = run.cloths[0].back();
  double lowestStart = 1e30, highestStart = -1e30;
  for (const Point& p : first.v) lowestStart = std::min(lowestStart, p[1]), highestStart = std::max(highestStart, p[1]);
  ASSERT_EQ(highestStart - lowestStart, 8.0);
  std::vector<double> heights;
  for (const Point& p : last.v) heights.push_back(p[1]);
  std::sort(heights.begin(), heights.end());
  const double plane = run.shapes[0][0].v[0][1];
  EXPECT_GT(heights.front(), plane);
  EXPECT_LT(heights[heights.size() / 4], plane + 2 * scene.distance);
  // The upper half's middle has sagged well below where it started.
  EXPECT_LT(heights[heights.size() * 3 / 4], highestStart - 2);
}

}  // namespace
