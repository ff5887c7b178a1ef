/*
 * Builds small scenes for the ray tests and gives them a reference caster to compare with the
 * tree. Groups and corners are added first, facets are written into chunks chained from their
 * group, and Finish then publishes the groups and bounds through the global gRenderScene. Since
 * that state is global, one scene at a time can be in use, and Finish must follow the last
 * addition and precede the tree build. PrepareRay fills a record that BruteForceCast then tests
 * against every facet it is given.
 */
#include "ray_scene.h"

#include <cmath>
#include <cstring>

#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RenderScene.h"

RayScene::RayScene() {
  gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
}

// The groups die with the scene, so the global list must not keep pointing at them.
RayScene::~RayScene() {
  gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
}

// The group is held through a pointer, so its address stays valid when groups_ grows; index_ leads
// from that address back to its storage. Flags 0xF let the group pass the kindMask test for each
// of the four lowest bits.
GroupRec* RayScene::AddGroup(std::int32_t cullSide, std::uint32_t expected) {
  GroupStore& s = groups_.emplace_back();
  s.expected = expected;
  s.group = std::make_unique<GroupRec>();
  GroupRec* g = s.group.get();
  g->flags = 0xF;
  g->cullSide = cullSide;
  g->facetSize = kFacetRayTracedSize;
  g->attributes.word[37] = 1.5f;
  g->chainReflectionFactor = 1;
  index_[g] = groups_.size() - 1;
  return g;
}

Coord* RayScene::AddCoord(double x, double y, double z) {
  Coord& c = coords_.emplace_back();
  c = Coord{};
  c.eyePosition[0] = c.position[0] = x;
  c.eyePosition[1] = c.position[1] = y;
  c.eyePosition[2] = c.position[2] = z;
  return &c;
}

// Spans a to b in both x and y, and n to f in z. Each face makes its own four corners, 24 in all,
// while coordCount is set by hand to the 8 distinct ones.
void RayScene::AddBox(GroupRec* g, double a, double b, double n, double f) {
  AddFacet(g, {{a, a, n}, {a, b, n}, {b, b, n}, {b, a, n}});
  AddFacet(g, {{a, a, f}, {b, a, f}, {b, b, f}, {a, b, f}});
  AddFacet(g, {{a, a, n}, {b, a, n}, {b, a, f}, {a, a, f}});
  AddFacet(g, {{a, b, n}, {a, b, f}, {b, b, f}, {b, b, n}});
  AddFacet(g, {{a, a, n}, {a, a, f}, {a, b, f}, {a, b, n}});
  AddFacet(g, {{b, a, n}, {b, b, n}, {b, b, f}, {b, a, f}});
  g->coordCount = 8;
}

// Takes three or four corners and makes new ones on every call, so neighbouring facets share no
// Coord. Use AddFacetOn where they must.
Facet* RayScene::AddFacet(GroupRec* g, std::initializer_list<std::initializer_list<double>> corners) {
  std::vector<Coord*> cs;
  for (const auto& c : corners) {
    auto it = c.begin();
    const double x = *it++, y = *it++, z = *it;
    cs.push_back(AddCoord(x, y, z));
  }
  if (cs.size() == 3) return AddFacetOn(g, {cs[0], cs[1], cs[2]});
  return AddFacetOn(g, {cs[0], cs[1], cs[2], cs[3]});
}

Facet* RayScene::AddFacetOn(GroupRec* g, std::initializer_list<Coord*> corners) {
  GroupStore* store = &groups_[index_.at(g)];
  // A chunk is started whenever the count reaches a multiple of kChunkRecords, zero included. The
  // first holds only `expected` records if that is smaller, so a group made with expected 1 must
  // not receive a second facet: it would be written past the chunk's end.
  if (g->facetCount % kChunkRecords == 0) {
    const std::uint32_t records = g->facetCount ? kChunkRecords : std::min(kChunkRecords, store->expected);
    const std::size_t bytes = kChunkHeaderSize + std::size_t(records) * g->facetSize;
    store->chunks.emplace_back(new unsigned char[bytes]());
    auto* chunk = reinterpret_cast<FacetChunk*>(store->chunks.back().get());
    if (g->lastFacetChunk)
      g->lastFacetChunk->next = chunk;
    else
      g->firstFacetChunk = chunk;
    g->lastFacetChunk = chunk;
  }
  // Records are facetSize bytes apart, which is why the address is computed in bytes rather than
  // by indexing a Facet array.
  auto* f = reinterpret_cast<Facet*>(reinterpret_cast<unsigned char*>(g->lastFacetChunk) + kChunkHeaderSize +
                                     std::size_t(g->facetCount % kChunkRecords) * g->facetSize);
  ++g->facetCount;
  *f = Facet{};
  f->group = g;
  int n = 0;
  for (Coord* c : corners) f->vertex[n++] = c;
  // The low bits hold the corner count less one: 2 for a triangle, 3 for a quad.
  f->flags = static_cast<std::uint32_t>(n - 1);
  const double* p[4];
  for (int i = 0; i < n; ++i) p[i] = f->vertex[i]->eyePosition;
  double normal[3];
  PolygonNormal(p, n, normal);
  const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  // A facet without area has a zero normal; its plane becomes all zeros instead of a division by
  // zero.
  for (int k = 0; k < 3; ++k) f->plane[k] = length > 0 ? normal[k] / length : 0;
  // Makes the plane equation zero at the first corner: normal (0, 0, 1) through z = -5 gives 5.
  f->plane[3] = -(f->plane[0] * p[0][0] + f->plane[1] * p[0][1] + f->plane[2] * p[0][2]);
  const double ax = std::fabs(f->plane[0]), ay = std::fabs(f->plane[1]), az = std::fabs(f->plane[2]);
  // The axis of the largest normal component, 1 to 3 for x to z. Ties go to z, then y, so a zero
  // normal gives 3.
  const std::uint32_t axis = az >= ax && az >= ay ? 3 : ay >= ax ? 2 : 1;
  f->flags |= axis << kFacetAxisShift;
  facets_.push_back(f);
  return f;
}

// Links the groups in the order they were added and computes the bounds from all corners,
// including those no facet uses. Without corners the bounds stay inverted, minimum above maximum.
void RayScene::Finish() {
  GroupRec* previous = nullptr;
  for (GroupStore& s : groups_) {
    GroupRec* g = s.group.get();
    g->previous = previous;
    g->next = nullptr;
    if (previous)
      previous->next = g;
    else
      gRenderScene.firstGroup = g;
    previous = g;
  }
  gRenderScene.lastGroup = previous;
  for (int k = 0; k < 3; ++k) {
    gRenderScene.sceneBoundsMin[k] = RenderScene::kInfinity;
    gRenderScene.sceneBoundsMax[k] = -RenderScene::kInfinity;
  }
  for (const Coord& c : coords_)
    for (int k = 0; k < 3; ++k) {
      gRenderScene.sceneBoundsMin[k] = std::min(gRenderScene.sceneBoundsMin[k], c.eyePosition[k]);
      gRenderScene.sceneBoundsMax[k] = std::max(gRenderScene.sceneBoundsMax[k], c.eyePosition[k]);
    }
}

// Centres lie within 5 of zero in x and y and between -25 and -15 in z, with each corner up to
// `size` away per axis. Braced lists are evaluated left to right, so the random draws keep a fixed
// order and a seed repeats its scene.
void RayScene::RandomTriangles(std::uint32_t count, double size, std::uint32_t seed, bool ownGroups) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1), offset(-size, size);
  GroupRec* g = ownGroups ? nullptr : AddGroup();
  for (std::uint32_t i = 0; i < count; ++i) {
    const double c[3] = {unit(rng) * 10 - 5, unit(rng) * 10 - 5, unit(rng) * 10 - 25};
    if (ownGroups) g = AddGroup(0, 1);
    AddFacet(g, {{c[0] + offset(rng), c[1] + offset(rng), c[2] + offset(rng)},
                 {c[0] + offset(rng), c[1] + offset(rng), c[2] + offset(rng)},
                 {c[0] + offset(rng), c[1] + offset(rng), c[2] + offset(rng)}});
  }
}

// Neighbouring quads share corners: n = 2 makes 9 Coords and 4 quads. n must be at least 1,
// because the positions divide by it.
void RayScene::QuadGrid(std::uint32_t n) {
  GroupRec* g = AddGroup();
  std::vector<Coord*> row((n + 1) * (n + 1));
  for (std::uint32_t j = 0; j <= n; ++j)
    for (std::uint32_t i = 0; i <= n; ++i) {
      const double x = -5 + 10.0 * i / n, y = -5 + 10.0 * j / n;
      // The ripple stays within 0.5 of z = -20 and leaves the quads slightly bent, so their stored
      // plane only approximates them.
      row[j * (n + 1) + i] = AddCoord(x, y, -20 + 0.5 * std::sin(x) * std::cos(y));
    }
  for (std::uint32_t j = 0; j < n; ++j)
    for (std::uint32_t i = 0; i < n; ++i) {
      Coord* a = row[j * (n + 1) + i];
      Coord* b = row[j * (n + 1) + i + 1];
      Coord* c = row[(j + 1) * (n + 1) + i + 1];
      Coord* d = row[(j + 1) * (n + 1) + i];
      AddFacetOn(g, {a, b, c, d});
    }
}

void RayScene::Generated() {
  // A floor of quads.
  GroupRec* floor = AddGroup();
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) {
      const double x0 = -10 + 2 * i, z0 = -30 + 2 * j;
      AddFacet(floor, {{x0, -3, z0}, {x0 + 2, -3, z0}, {x0 + 2, -3, z0 + 2}, {x0, -3, z0 + 2}});
    }
  // Boxes of six quads each.
  const double boxes[3][6] = {{-6, -3, -22, -3, 1, -19}, {1, -3, -26, 4, 3, -23}, {4, -3, -16, 6, -1, -14}};
  for (const auto& b : boxes) {
    GroupRec* g = AddGroup();
    const double x0 = b[0], y0 = b[1], z0 = b[2], x1 = b[3], y1 = b[4], z1 = b[5];
    AddFacet(g, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}});
    AddFacet(g, {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}});
    AddFacet(g, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}});
    AddFacet(g, {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}});
    AddFacet(g, {{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}});
    AddFacet(g, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}});
  }
  // Spheres: quads between latitude rings, triangles at the poles.
  const double spheres[2][4] = {{-1, 0, -18, 2}, {-4, 2.5, -27, 2.5}};
  for (const auto& s : spheres) {
    GroupRec* g = AddGroup();
    const int rings = 16, segments = 24;
    // One row more than there are rings. The first and last rows each hold 24 Coords at
    // practically one point, the pole.
    std::vector<Coord*> grid((rings + 1) * segments);
    for (int r = 0; r <= rings; ++r)
      for (int k = 0; k < segments; ++k) {
        const double th = M_PI * r / rings, ph = 2 * M_PI * k / segments;
        grid[r * segments + k] = AddCoord(s[0] + s[3] * std::sin(th) * std::cos(ph), s[1] + s[3] * std::cos(th),
                                          s[2] + s[3] * std::sin(th) * std::sin(ph));
      }
    AddRingFacets(g, grid, rings, segments);
  }
}

// The maximum goes into hitDistance, where BruteForceCast reads its limit, so prepare the record
// again before casting it a second time. The direction is stored as given, without normalising.
void PrepareRay(RayRecord* ray, const double origin[3], const double direction[3], double maximum,
                std::uint32_t kind, std::uint32_t thread) {
  for (int k = 0; k < 3; ++k) {
    ray->origin[k] = origin[k];
    ray->direction[k] = direction[k];
    ray->hitPoint[k] = 0;
  }
  ray->hitDistance = ray->hitWindowLow = ray->hitWindowHigh = maximum;
  ray->hitU = ray->hitV = 0;
  ray->hitFacet = nullptr;
  ray->originFacet = ray->skipFacet = nullptr;
  ray->kindMask = kind;
  ray->sharedVertexTest = 0;
  ray->hitTriangle = 0;
  ray->shade.threadIndex = thread;
  ray->shade.originVolumes.count = 0;
  // Entry 0 is the medium outside all groups and is not counted.
  ray->shade.originVolumes.entry[0] = VolumeEntry{nullptr, 1.0003f};
}

// Tests every facet without stopping at the first hit, since a later one may be nearer. The
// skipped facet and groups whose flags share no bit with kindMask are passed over.
bool BruteForceCast(RayRecord* ray, const std::vector<Facet*>& facets) {
  const double maximum = ray->hitDistance;
  ray->hitFacet = nullptr;
  ray->hitDistance = ray->hitWindowLow = ray->hitWindowHigh = maximum;
  ray->volumesStale = 1;
  bool hit = false;
  for (Facet* f : facets) {
    if (f == ray->skipFacet || (f->group->flags & ray->kindMask) == 0) continue;
    if (RayFacetIntersect(ray, nullptr, f)) hit = true;
  }
  // If the flag is still set after a hit, the volumes beyond the surface are derived here: copy
  // those at the origin, then toggle the hit group, which enters it if absent and leaves it if
  // listed. The copy must come first, or it would overwrite the toggle.
  if (hit && ray->volumesStale) {
    CopyVolume(&ray->shade.surfaceVolumes, &ray->shade.originVolumes);
    AddVolume(&ray->shade.surfaceVolumes, ray->hitFacet->group);
  }
  return hit;
}

// Expects rings + 1 rows of `segments` corners. With 16 rings and 24 segments it adds 48 triangles
// and 336 quads.
void RayScene::AddRingFacets(GroupRec* g, const std::vector<Coord*>& grid, int rings, int segments) {
  for (int r = 0; r < rings; ++r)
    for (int k = 0; k < segments; ++k) {
      // Wraps the last segment to the first, closing the ring without duplicate corners.
      const int k1 = (k + 1) % segments;
      Coord* a = grid[r * segments + k];
      Coord* b = grid[r * segments + k1];
      Coord* c = grid[(r + 1) * segments + k1];
      Coord* d = grid[(r + 1) * segments + k];
      // At the first ring a and b coincide, at the last c and d do; dropping one of the pair
      // avoids quads with a zero-length edge.
      if (r == 0)
        AddFacetOn(g, {a, c, d});
      else if (r == rings - 1)
        AddFacetOn(g, {a, b, c});
      else
        AddFacetOn(g, {a, b, c, d});
    }
}
