// A model of 100,000 triangles into a static body's BVH shape: the mesh's
// preparation and parts should stay within 1.5x of Bullet's own shape built
// over the same triangles.
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/dynamics/simulation/collision_shapes.h"

namespace {

constexpr int kSide = 224;  // 224 x 224 quads: 100,352 triangles

// The same surface held twice: `points` and `polygons` feed the prepared path, `flat` and
// `indices` go straight to Bullet.
struct Grid {
  std::unique_ptr<VertexList> points;
  PolygonSet polygons;
  std::vector<float> flat;
  std::vector<int> indices;
};

// Built on the first call and kept, so both benchmarks, which fetch it ahead of their timed loops,
// measure the same geometry without its construction.
const Grid& TheGrid() {
  static const Grid grid = [] {
    Grid g;
    const int n = kSide + 1;
    g.points = VertexList_New(12, n * n);
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x) {
        const double p[4] = {double(x), std::sin(x * 0.1) * std::cos(z * 0.1), double(z), 1};
        g.points->Set(z * n + x, p);
        // Bullet's copy has z negated, so a list point at z = 3 lies at -3 here.
        g.flat.insert(g.flat.end(), {float(p[0]), float(p[1]), float(-p[2])});
      }
    for (int z = 0; z < kSide; ++z)
      for (int x = 0; x < kSide; ++x) {
        // With n = 225 the first quad is 0, 1, 226, 225, split below along its a-c diagonal into
        // 0, 1, 226 and 226, 225, 0.
        const int a = z * n + x, b = a + 1, c = a + n + 1, d = a + n;
        g.polygons.Add({a, b, c, d}, {255, 255, 255, 255}, 0, Fxyz{});
        g.indices.insert(g.indices.end(), {a, b, c, c, d, a});
      }
    return g;
  }();
  return grid;
}

void BM_PreparedBvhShape(benchmark::State& state) {
  const Grid& g = TheGrid();
  const double none[3] = {0, 0, 0};
  const float unit[3] = {1, 1, 1};
  for (auto _ : state) {
    // Record and part list start afresh on each pass, so copying, cleaning and part building are
    // all timed along with the shape.
    RigidBodyMesh record;
    RigidBodyMeshCopyVertices(record, g.points.get());
    RigidBodyMeshCopyFacets(record, &g.polygons);
    RigidBodyMeshClean(record);
    RigidBodyShapeList list;
    RigidBodyBuildParts(record, false, none, list);
    list.parts[0]->BuildShape(unit, 0.02f);
    benchmark::DoNotOptimize(list.parts[0]->shape);
    delete list.parts[0]->shape;
  }
}
BENCHMARK(BM_PreparedBvhShape)->Unit(benchmark::kMillisecond);

void BM_BulletsOwnBvhShape(benchmark::State& state) {
  Grid& g = const_cast<Grid&>(TheGrid());
  for (auto _ : state) {
    // The array keeps pointers into `flat` and `indices` instead of copying them, hence the
    // non-const grid; both strides are 12 bytes.
    btTriangleIndexVertexArray mesh(int(g.indices.size() / 3), g.indices.data(), 3 * sizeof(int),
                                    int(g.flat.size() / 3), g.flat.data(), 3 * sizeof(float));
    // The last argument builds the tree inside the constructor, which puts that cost in the timed
    // loop.
    btBvhTriangleMeshShape shape(&mesh, true, true);
    benchmark::DoNotOptimize(&shape);
  }
}
BENCHMARK(BM_BulletsOwnBvhShape)->Unit(benchmark::kMillisecond);

}  // namespace
