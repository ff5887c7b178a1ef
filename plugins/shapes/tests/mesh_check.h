#pragma once
// Welding and measuring the meshes the plug-in sends to the recording host.
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "plugins/shapes/tests/recording_host.h"

struct WeldedMesh {
  int vertices = 0, edges = 0, faces = 0;
  bool directedEdgesOnce = true;  // each directed edge in at most one face
  int borderEdges = 0;            // undirected edges of one face only
  double volume = 0, area = 0;
  int Euler() const { return vertices - edges + faces; }
};

// Faces of 3 or 4 corners of one colour (all colours when colour is 0),
// their vertices welded on a grid of the tolerance; with nearest, a point
// within the tolerance of an earlier one (in every coordinate) becomes that
// point wherever the cell borders fall.
inline WeldedMesh Weld(const RecordingHost& host, std::uint32_t colour = 0, double tolerance = 1e-5,
                       bool nearest = false) {
  const long long reach = nearest ? 1 : 0;
  std::map<std::tuple<long long, long long, long long>, std::vector<int>> cells;
  std::vector<int> idOf(host.vertices.size() + 1, -1);
  std::vector<std::array<double, 3>> points;
  auto id = [&](int index) {
    if (idOf[index] >= 0) return idOf[index];
    const auto& p = host.vertices[index - 1].position;
    const long long cx = std::llround(p[0] / tolerance), cy = std::llround(p[1] / tolerance),
                    cz = std::llround(p[2] / tolerance);
    for (long long dx = -reach; dx <= reach; ++dx)
      for (long long dy = -reach; dy <= reach; ++dy)
        for (long long dz = -reach; dz <= reach; ++dz) {
          const auto it = cells.find({cx + dx, cy + dy, cz + dz});
          if (it == cells.end()) continue;
          for (int q : it->second)
            if (std::fabs(points[q][0] - p[0]) <= tolerance && std::fabs(points[q][1] - p[1]) <= tolerance &&
                std::fabs(points[q][2] - p[2]) <= tolerance)
              return idOf[index] = q;
        }
    cells[{cx, cy, cz}].push_back(int(points.size()));
    points.push_back({p[0], p[1], p[2]});
    return idOf[index] = int(points.size()) - 1;
  };
  WeldedMesh m;
  std::set<std::pair<int, int>> directed;
  std::map<std::pair<int, int>, int> undirected;
  std::set<int> used;
  for (const MeshFace& f : host.faces) {
    if (f.count < 3 || (colour && f.colour != colour)) continue;
    ++m.faces;
    int c[4];
    for (int i = 0; i < f.count; ++i) used.insert(c[i] = id(f.index[i]));
    for (int i = 0; i < f.count; ++i) {
      const int a = c[i], b = c[(i + 1) % f.count];
      if (!directed.insert({a, b}).second) m.directedEdgesOnce = false;
      ++undirected[{std::min(a, b), std::max(a, b)}];
    }
    for (int i = 1; i + 1 < f.count; ++i) {
      const auto &p = points[c[0]], &q = points[c[i]], &r = points[c[i + 1]];
      m.volume += (p[0] * (q[1] * r[2] - q[2] * r[1]) - p[1] * (q[0] * r[2] - q[2] * r[0]) +
                   p[2] * (q[0] * r[1] - q[1] * r[0])) / 6.0;
      const double u[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, v[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      m.area += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2.0;
    }
  }
  m.vertices = int(used.size());
  m.edges = int(undirected.size());
  for (const auto& [edge, count] : undirected)
    if (count == 1) ++m.borderEdges;
  return m;
}

inline int CountFaces(const RecordingHost& host, int corners, std::uint32_t colour = 0) {
  int n = 0;
  for (const MeshFace& f : host.faces)
    if (f.count == corners && (!colour || f.colour == colour)) ++n;
  return n;
}

// Distinct positions of the vertices of one colour, welded.
inline int DistinctPositions(const RecordingHost& host, std::uint32_t colour, double tolerance = 1e-5) {
  std::set<std::tuple<long long, long long, long long>> seen;
  for (const MeshVertex& v : host.vertices)
    if (v.colour == colour)
      seen.insert({std::llround(v.position[0] / tolerance), std::llround(v.position[1] / tolerance),
                   std::llround(v.position[2] / tolerance)});
  return int(seen.size());
}
