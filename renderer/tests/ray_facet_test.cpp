/*
 * Tests the geometric decisions of the ray tracer one at a time: ray against box, point in facet,
 * facet against box and ray against facet. Scenes are built by hand and no tree is walked, so a
 * failure points at a single routine. The ray tests share one pattern: PrepareRay opens the
 * record's distance window, further fields are set on the record, and RayFacetIntersect then says
 * whether the facet became the hit. Since the record keeps the best hit so far, the order in which
 * facets are offered matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"

namespace {

using RayFacetTest = RayTracerTest;

TEST_F(RayFacetTest, BoxSlabs) {
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  struct Case {
    const char* name;
    double origin[3], direction[3];
    bool hit;
    double tmin, tmax;
  };
  // The limits are both input and output: the window 0 to 10 is narrowed to the part inside the
  // box. From x = -1 along +x the box is entered at 1 and left at 2. A zero direction inside
  // leaves the window as it was, and NaN must count as a miss.
  const Case cases[] = {
      {"through", {-1, 0.5, 0.5}, {1, 0, 0}, true, 1, 2},
      {"backwards", {2, 0.5, 0.5}, {-1, 0, 0}, true, 1, 2},
      {"parallel on the face", {-1, 1, 0.5}, {1, 0, 0}, true, 1, 2},
      {"parallel just outside", {-1, 1.0000001, 0.5}, {1, 0, 0}, false, 0, 0},
      {"pointing away", {-1, 0.5, 0.5}, {-1, 0, 0}, false, 0, 0},
      {"NaN direction", {0.5, 0.5, 0.5}, {NAN, 0, 1}, false, 0, 0},
      {"zero direction inside", {0.5, 0.5, 0.5}, {0, 0, 0}, true, 0, 10},
  };
  for (const Case& c : cases) {
    double tmin = 0, tmax = 10;
    EXPECT_EQ(RayBoxIntersect(c.origin, c.direction, lo, hi, &tmin, &tmax), c.hit) << c.name;
    if (c.hit) {
      EXPECT_DOUBLE_EQ(tmin, c.tmin) << c.name;
      EXPECT_DOUBLE_EQ(tmax, c.tmax) << c.name;
    }
  }
}

TEST_F(RayFacetTest, PointInFacetWeightsAndTriangles) {
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  Facet* quad = scene.AddFacet(g, {{0, 0, -1}, {1, 0, -1}, {1, 1, -1}, {0, 1, -1}});
  Facet* tri = scene.AddFacet(g, {{0, 0, -2}, {1, 0, -2}, {0, 1, -2}});
  struct Case {
    const char* name;
    Facet* facet;
    double point[3];
    bool inside;
    std::int32_t s;
  };
  // A quad is split from its first vertex into two triangles, and s names the last vertex of the
  // one that was hit: 2 for vertices 0, 1, 2 and 3 for vertices 0, 2, 3. A point on the diagonal
  // belongs to the first. Slightly negative weights are accepted so that rays do not slip through
  // seams; the limit lies between -2e-7 and -4e-7.
  const Case cases[] = {
      {"first triangle", quad, {0.75, 0.25, -1}, true, 2},
      {"on the diagonal", quad, {0.5, 0.5, -1}, true, 2},
      {"second triangle", quad, {0.25, 0.75, -1}, true, 3},
      {"outside", quad, {1.5, 0.5, -1}, false, 0},
      {"weight -2e-7", tri, {-2e-7, 0.5, -2}, true, 2},
      {"weight -4e-7", tri, {-4e-7, 0.5, -2}, false, 0},
      {"triangle has no second half", tri, {0.75, 0.75, -2}, false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t s = 0;
    double u = 0, v = 0;
    EXPECT_EQ(FacetContainsPoint(c.facet, c.point, &s, &u, &v), c.inside) << c.name;
    if (c.inside) {
      EXPECT_EQ(s, c.s) << c.name;
    }
  }
  // Weights of the hit triangle's vertices s - 1 and s.
  std::int32_t s = 0;
  double u = 0, v = 0;
  // In the second triangle the point is 0.25 * (1, 1) + 0.5 * (0, 1) = (0.25, 0.75), with the
  // remaining 0.25 on vertex 0 at the origin.
  const double p[3] = {0.25, 0.75, -1};
  ASSERT_TRUE(FacetContainsPoint(quad, p, &s, &u, &v));
  EXPECT_NEAR(u, 0.25, 1e-12);
  EXPECT_NEAR(v, 0.5, 1e-12);
}

TEST_F(RayFacetTest, FacetAgainstBox) {
  RayScene scene;
  GroupRec* g = scene.AddGroup();
  // A large facet through a small box, no vertex inside and no edge meeting it.
  Facet* large = scene.AddFacet(g, {{-100, -100, 0.5}, {100, -100, 0.5}, {0, 100, 0.5}});
  Facet* below = scene.AddFacet(g, {{-1, -1, -1}, {2, -1, -1}, {0, 2, -1}});
  // Meets the box only at its corner (0, 0, 1); touching counts as meeting, so a facet on a node's
  // face is not lost.
  Facet* onFace = scene.AddFacet(g, {{0, 0, 1}, {-1, 0, 1}, {0, -1, 1}});
  // All three vertices are outside, but the edge along y = z = 0.5 runs right through the box.
  Facet* edge = scene.AddFacet(g, {{-1, 0.5, 0.5}, {2, 0.5, 0.5}, {0.5, 5, 5}});
  Facet* beside = scene.AddFacet(g, {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}});
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  EXPECT_TRUE(FacetNodeIntersect(large, lo, hi));
  EXPECT_FALSE(FacetNodeIntersect(below, lo, hi));
  EXPECT_TRUE(FacetNodeIntersect(onFace, lo, hi));
  EXPECT_TRUE(FacetNodeIntersect(edge, lo, hi));
  EXPECT_FALSE(FacetNodeIntersect(beside, lo, hi));
}

// One ray against one facet (no leaf box) with the record's window at `maximum`.
struct Shot {
  double origin[3], direction[3];
  double maximum = 100;
};

bool Fire(RayRecord* ray, Facet* facet, const Shot& shot) {
  // One record serves many shots, so the window has to be opened afresh before each; otherwise an
  // earlier hit would limit the next one.
  PrepareRay(ray, shot.origin, shot.direction, shot.maximum);
  ray->volumesStale = 1;
  return RayFacetIntersect(ray, nullptr, facet);
}

TEST_F(RayFacetTest, DistanceGrazingAndSidedness) {
  RayScene scene;
  GroupRec* both = scene.AddGroup(0);
  GroupRec* front = scene.AddGroup(1);
  GroupRec* back = scene.AddGroup(2);
  // The plane normals face +z, towards the eye at the origin.
  const std::initializer_list<std::initializer_list<double>> corners = {
      {-1, -1, -5}, {1, -1, -5}, {1, 1, -5}, {-1, 1, -5}};
  Facet* fBoth = scene.AddFacet(both, corners);
  Facet* fFront = scene.AddFacet(front, corners);
  Facet* fBack = scene.AddFacet(back, corners);
  Facet* fFlippedFront = scene.AddFacet(front, corners);
  // The flag swaps the sides: a front-only facet is now hit from behind its stored plane normal.
  fFlippedFront->flags |= kFacetFlipped;
  RayRecord ray{};
  const Shot fromEye{{0, 0, 0}, {0, 0, -1}};
  const Shot fromBehind{{0, 0, -10}, {0, 0, 1}};
  struct Case {
    const char* name;
    Facet* facet;
    Shot shot;
    bool hit;
  };
  // The facet is 5 from the eye, so a maximum of 4.9 stops short of it. Hits at or below about
  // 1e-6 are dropped, which keeps a ray from meeting the surface it starts on: 5e-7 misses, 2e-6
  // hits.
  const Case cases[] = {
      {"both sides, front", fBoth, fromEye, true},
      {"both sides, back", fBoth, fromBehind, true},
      {"front only, front", fFront, fromEye, true},
      {"front only, back", fFront, fromBehind, false},
      {"back only, front", fBack, fromEye, false},
      {"back only, back", fBack, fromBehind, true},
      {"reversed front only, back", fFlippedFront, fromBehind, true},
      {"beyond the maximum", fBoth, Shot{{0, 0, 0}, {0, 0, -1}, 4.9}, false},
      {"at t = 5e-7", fBoth, Shot{{0, 0, -5 + 5e-7}, {0, 0, -1}}, false},
      {"just past 1e-6", fBoth, Shot{{0, 0, -5 + 2e-6}, {0, 0, -1}}, true},
      {"grazing", fBoth, Shot{{0, 0, -4}, {1, 0, -1e-10}}, false},
      {"zero direction", fBoth, Shot{{0, 0, 0}, {0, 0, 0}}, false},
      {"NaN direction", fBoth, Shot{{0, 0, 0}, {NAN, 0, -1}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Fire(&ray, c.facet, c.shot), c.hit) << c.name;
  ASSERT_TRUE(Fire(&ray, fBoth, fromEye));
  EXPECT_DOUBLE_EQ(ray.hitDistance, 5);
  // The window reaches one millionth of the distance to either side: 5 * 1e-6 = 5e-6.
  EXPECT_DOUBLE_EQ(ray.hitWindowLow, 5 - 5e-6);
  EXPECT_DOUBLE_EQ(ray.hitWindowHigh, 5 + 5e-6);
  EXPECT_EQ(ray.hitFacet, fBoth);
}

TEST_F(RayFacetTest, CoincidentFacetsAndSharedVertices) {
  RayScene scene;
  GroupRec* a = scene.AddGroup();
  GroupRec* b = scene.AddGroup();
  const std::initializer_list<std::initializer_list<double>> face = {{-1, -1, -5}, {1, -1, -5}, {1, 1, -5}, {-1, 1, -5}};
  Facet* a1 = scene.AddFacet(a, face);
  Facet* a2 = scene.AddFacet(a, face);
  Facet* b1 = scene.AddFacet(b, face);
  RayRecord ray{};
  const double o[3] = {0, 0, 0}, d[3] = {0, 0, -1};

  // One group's coincident facets count once.
  PrepareRay(&ray, o, d, 100);
  ray.volumesStale = 1;
  EXPECT_TRUE(RayFacetIntersect(&ray, nullptr, a1));
  EXPECT_FALSE(RayFacetIntersect(&ray, nullptr, a2));
  EXPECT_EQ(ray.hitFacet, a1);

  // Inside A, touching B: A's face is the hit whichever comes first.
  for (bool aFirst : {true, false}) {
    PrepareRay(&ray, o, d, 100);
    ray.shade.originVolumes.count = 1;
    // Volume entries are counted from 1, so with a count of 1 the single entry is entry[1], not
    // entry[0].
    ray.shade.originVolumes.entry[1] = VolumeEntry{a, 1.5f};
    ray.volumesStale = 1;
    Facet* first = aFirst ? a1 : b1;
    Facet* second = aFirst ? b1 : a1;
    EXPECT_TRUE(RayFacetIntersect(&ray, nullptr, first));
    const bool replaced = RayFacetIntersect(&ray, nullptr, second);
    // The second facet takes over only when B came first. Leaving the volume the ray is in has to
    // win over entering the one that touches it.
    EXPECT_EQ(replaced, !aFirst);
    EXPECT_EQ(ray.hitFacet, a1) << aFirst;
  }

  // Shared-vertex rejection: the neighbour sharing a vertex record is not
  // hit; one with the same position but another normal (a hard edge) is.
  RayScene strip;
  GroupRec* g = strip.AddGroup();
  Coord* c0 = strip.AddCoord(0, 0, -5);
  Coord* c1 = strip.AddCoord(1, 0, -5);
  Coord* c2 = strip.AddCoord(0, 1, -5);
  Coord* c3 = strip.AddCoord(1, 1, -4);
  Coord* c1hard = strip.AddCoord(1, 0, -5);
  Facet* origin = strip.AddFacetOn(g, {c0, c1, c2});
  // Uses the very records c1 and c2 of the origin facet, while the hard facet below has its own
  // records at those positions.
  Facet* smooth = strip.AddFacetOn(g, {c1, c3, c2});
  Facet* hard = strip.AddFacetOn(g, {c1hard, c3, strip.AddCoord(0, 1, -5)});
  // The ray meets the neighbour's plane at t = 0.6 / 0.55, about 1.09, near (0.8, 0.64, -4.56).
  // That is well inside the triangle, so a miss can only come from the shared-vertex test.
  const double from[3] = {0.2, 0.2, -5}, towards[3] = {0.55, 0.4, 0.4};
  for (bool test : {false, true}) {
    PrepareRay(&ray, from, towards, 100);
    // Set after PrepareRay; the shared-vertex test compares the candidate's vertices with those of
    // originFacet.
    ray.originFacet = ray.skipFacet = origin;
    ray.sharedVertexTest = test;
    ray.volumesStale = 1;
    EXPECT_EQ(RayFacetIntersect(&ray, nullptr, smooth), !test);
  }
  // Distinct records at one position are the same vertex only with equal
  // normals: across a hard edge the neighbour is still hit.
  PrepareRay(&ray, from, towards, 100);
  ray.originFacet = origin;
  ray.sharedVertexTest = 1;
  ray.volumesStale = 1;
  EXPECT_TRUE(RayFacetIntersect(&ray, nullptr, hard));
}

}  // namespace
