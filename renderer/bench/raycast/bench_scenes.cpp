// The ray-casting benchmarks' scenes.
#include "renderer/bench/raycast/bench_scenes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <utility>

#include "renderer/Source/Facets.h"
#include "renderer/Source/RayTracer/RayGeometry.h"

// Indexed by SceneKind, so the order must follow the enum.
const char* const kSceneNames[3] = {"bunny room", "refined bunny", "height field"};

namespace {

struct Mesh {
  std::vector<std::array<double, 3>> points;
  std::vector<std::array<std::uint32_t, 3>> triangles;
};

// Reads the two counts, then the points, then the corner indices. False means a missing or short
// file, and the mesh may then be partly filled.
bool LoadBunny(Mesh* mesh) {
  std::ifstream in(RAYCAST_BUNNY_PATH);
  std::size_t v = 0, f = 0;
  if (!(in >> v >> f)) return false;
  mesh->points.resize(v);
  mesh->triangles.resize(f);
  for (auto& p : mesh->points) in >> p[0] >> p[1] >> p[2];
  for (auto& t : mesh->triangles) in >> t[0] >> t[1] >> t[2];
  // A failed read leaves the stream failed, so this one test covers all the reads above.
  return bool(in);
}

// Each triangle into four by its edge midpoints (shared midpoints kept shared).
void Refine(Mesh* mesh) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mids;
  auto mid = [&](std::uint32_t a, std::uint32_t b) {
    // Neighbouring triangles can run along a shared edge in opposite directions; the sorted pair
    // gives both the same key and so the same midpoint.
    const auto key = std::minmax(a, b);
    auto it = mids.find(key);
    if (it != mids.end()) return it->second;
    const auto& p = mesh->points[a];
    const auto& q = mesh->points[b];
    // The new point is computed before push_back may move the array; p and q must not be read
    // after it.
    mesh->points.push_back({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
    const std::uint32_t index = static_cast<std::uint32_t>(mesh->points.size() - 1);
    mids.emplace(key, index);
    return index;
  };
  // Gathered apart because the loop is still reading the old triangles.
  std::vector<std::array<std::uint32_t, 3>> next;
  for (const auto& t : mesh->triangles) {
    const std::uint32_t ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
    // The three corner pieces and the middle one keep the parent's winding. Each pass makes four
    // times the triangles, so three passes make 64 times.
    next.push_back({t[0], ab, ca});
    next.push_back({ab, t[1], bc});
    next.push_back({ca, bc, t[2]});
    next.push_back({ab, bc, ca});
  }
  mesh->triangles.swap(next);
}

void AddMesh(RayScene* scene, const Mesh& mesh, double scale, const double offset[3]) {
  GroupRec* g = scene->AddGroup(0, 256);
  std::vector<Coord*> coords;
  for (const auto& p : mesh.points)
    coords.push_back(scene->AddCoord(p[0] * scale + offset[0], p[1] * scale + offset[1], p[2] * scale + offset[2]));
  for (const auto& t : mesh.triangles) scene->AddFacetOn(g, {coords[t[0]], coords[t[1]], coords[t[2]]});
}

void Room(RayScene* scene, double lo[3], double hi[3]) {
  GroupRec* g = scene->AddGroup();
  // Six walls of two quads each, split at the middle of their first axis.
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const double w = side ? hi[axis] : lo[axis];
      // For the walls across x, u is y: the bunny room's -3..9 splits at 3 into two quads.
      const double um = (lo[u] + hi[u]) / 2;
      for (int half = 0; half < 2; ++half) {
        const double u0 = half ? um : lo[u], u1 = half ? hi[u] : um;
        double c[4][3];
        const double uv[4][2] = {{u0, lo[v]}, {u1, lo[v]}, {u1, hi[v]}, {u0, hi[v]}};
        for (int k = 0; k < 4; ++k) {
          c[k][axis] = w;
          c[k][u] = uv[k][0];
          c[k][v] = uv[k][1];
        }
        scene->AddFacet(g, {{c[0][0], c[0][1], c[0][2]},
                            {c[1][0], c[1][1], c[1][2]},
                            {c[2][0], c[2][1], c[2][2]},
                            {c[3][0], c[3][1], c[3][2]}});
      }
    }
}

void HeightField(RayScene* scene) {
  GroupRec* g = scene->AddGroup();
  const int n = 500;
  // 501 x 501 points shared by 250000 quads. The heights run between -2.8 and -1.2, and a quad's
  // four corners need not lie in one plane.
  std::vector<Coord*> grid((n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double x = -10 + 20.0 * i / n, z = -30 + 20.0 * j / n;
      grid[j * (n + 1) + i] = scene->AddCoord(x, -2 + 0.8 * std::sin(x * 0.9) * std::cos(z * 0.7), z);
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      scene->AddFacetOn(g, {grid[j * (n + 1) + i], grid[j * (n + 1) + i + 1], grid[(j + 1) * (n + 1) + i + 1],
                            grid[(j + 1) * (n + 1) + i]});
}

}  // namespace

std::string MakeBenchScene(SceneKind kind, RayScene* scene) {
  // Handled before the bunny is loaded, so this scene needs no data file.
  if (kind == kHeightField) {
    HeightField(scene);
    return "";
  }
  Mesh bunny;
  if (!LoadBunny(&bunny))
    return "no bunny at " RAYCAST_BUNNY_PATH ": run renderer/bench/raycast/fetch_bunny.sh " RAYCAST_DATA_DIR;
  if (kind == kRefinedBunny)
    for (int i = 0; i < 3; ++i) Refine(&bunny);
  const double offset[3] = {0, -1.5, -20};
  AddMesh(scene, bunny, 1.0, offset);
  if (kind == kBunnyRoom) {
    double lo[3] = {-8, -3, -30}, hi[3] = {8, 9, -5};
    Room(scene, lo, hi);
  }
  return "";
}

void FlatCorner(const Facet* f, int k, double p[3]) {
  for (int c = 0; c < 3; ++c) p[c] = f->vertex[k]->eyePosition[c];
  const int drop = FacetDropAxis(f);
  const double* plane = f->plane;
  double rest = plane[3];
  for (int c = 0; c < 3; ++c)
    if (c != drop) rest += plane[c] * p[c];
  // Solves the plane equation for the dropped coordinate, so the plane's component there must not
  // be zero. With plane (0.6, 0.8, 0, -1), axis 1 dropped and x = 1, rest is -1 + 0.6 = -0.4 and y
  // becomes 0.5.
  p[drop] = -rest / plane[drop];
}

void AttachFacets(RTCDevice device, RTCScene scene, const std::vector<Facet*>& facets,
                  std::vector<Facet*> facetsOf[2]) {
  std::vector<Facet*> tris, quads;
  // Whatever does not have three corners is taken as a quad.
  for (Facet* f : facets) (FacetVertexCount(f) == 3 ? tris : quads).push_back(f);
  auto geometry = [&](const std::vector<Facet*>& list, int n) {
    if (list.empty()) return;
    RTCGeometry g = rtcNewGeometry(device, n == 3 ? RTC_GEOMETRY_TYPE_TRIANGLE : RTC_GEOMETRY_TYPE_QUAD);
    // Facets share no vertices here, since flattening can move a common corner differently for
    // each facet. Corner k of facet i is vertex i * n + k: corner 1 of quad 2 is vertex 9, at
    // floats 27 to 29.
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), list.size() * n));
    auto* idx = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
        g, RTC_BUFFER_TYPE_INDEX, 0, n == 3 ? RTC_FORMAT_UINT3 : RTC_FORMAT_UINT4, n * sizeof(unsigned),
        list.size()));
    for (std::size_t i = 0; i < list.size(); ++i)
      for (int k = 0; k < n; ++k) {
        double p[3];
        FlatCorner(list[i], k, p);
        for (int c = 0; c < 3; ++c) v[(i * n + k) * 3 + c] = static_cast<float>(p[c]);
        idx[i * n + k] = static_cast<unsigned>(i * n + k);
      }
    rtcCommitGeometry(g);
    const unsigned id = rtcAttachGeometry(scene, g);
    // The scene holds its own reference once the geometry is attached, so only the local one is
    // dropped.
    rtcReleaseGeometry(g);
    // Embree hands out ids from 0 in a new scene. The scene must therefore come in with nothing
    // attached, or the id could pass the two entries of facetsOf. Primitive i of the geometry is
    // list[i].
    facetsOf[id] = list;
  };
  geometry(tris, 3);
  geometry(quads, 4);
}
