// CGAL stays in this file: its headers are heavy.
#include "animator/vectorart/triangulation.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>
#include <deque>
#include <exception>

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

// The input index of a vertex; -1 for one CGAL added.
struct VertexIndex {
  std::int32_t index = -1;
};
// Nesting level: 0 outside, rising by one across each constraint; -1 not reached yet.
struct FaceLevel {
  int level = -1;
};

using Vb = CGAL::Triangulation_vertex_base_with_info_2<VertexIndex, K, CGAL::Delaunay_mesh_vertex_base_2<K>>;
using CFb = CGAL::Constrained_triangulation_face_base_2<K>;
using IFb = CGAL::Triangulation_face_base_with_info_2<FaceLevel, K, CFb>;
using Fb = CGAL::Delaunay_mesh_face_base_2<K, IFb>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;
using Criteria = CGAL::Delaunay_mesh_size_criteria_2<CDT>;
using Mesher = CGAL::Delaunay_mesher_2<CDT, Criteria>;

constexpr int kMaxAddedPoints = 50000;
// sin^2 of the smallest angle allowed, 15 degrees.
constexpr double kShapeBound = 0.0669872981077807;

bool validLoop(const TriangulationInput& input, const std::vector<std::int32_t>& loop) {
  for (std::int32_t i : loop) {
    if (i < 0 || static_cast<std::size_t>(i) >= input.points.size()) return false;
    const TriangulationPoint& p = input.points[static_cast<std::size_t>(i)];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  }
  return true;
}

void insertLoop(CDT& cdt, const std::vector<CDT::Vertex_handle>& vertices, const std::vector<std::int32_t>& loop) {
  for (std::size_t k = 0; k < loop.size(); ++k) {
    const CDT::Vertex_handle a = vertices[static_cast<std::size_t>(loop[k])];
    const CDT::Vertex_handle b = vertices[static_cast<std::size_t>(loop[(k + 1) % loop.size()])];
    if (a != b) cdt.insert_constraint(a, b);
  }
}

// Marks the faces of odd nesting level as the domain: a flood from the
// infinite face, the level rising by one across each constrained edge.
void markDomain(CDT& cdt) {
  // Points all on one line make no face.
  if (cdt.dimension() != 2) return;
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info().level = -1;
  // Faces across a constraint, with the level they get unless reached before.
  std::deque<std::pair<CDT::Face_handle, int>> border{{cdt.infinite_face(), 0}};
  while (!border.empty()) {
    const auto [start, level] = border.front();
    border.pop_front();
    if (start->info().level != -1) continue;
    start->info().level = level;
    std::deque<CDT::Face_handle> region{start};
    while (!region.empty()) {
      const CDT::Face_handle f = region.front();
      region.pop_front();
      for (int i = 0; i < 3; ++i) {
        const CDT::Face_handle n = f->neighbor(i);
        if (n->info().level != -1) continue;
        if (cdt.is_constrained(CDT::Edge(f, i))) {
          border.emplace_back(n, level + 1);
        } else {
          n->info().level = level;
          region.push_back(n);
        }
      }
    }
  }
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
    f->set_in_domain(!cdt.is_infinite(f) && f->info().level % 2 == 1);
}

// Triangulates the loops; false when CGAL refused the input.
bool triangulate(const TriangulationInput& input, const std::vector<const std::vector<std::int32_t>*>& loops,
                 bool quality, TriangulationOutput& result) {
  CDT cdt;
  std::vector<CDT::Vertex_handle> vertices(input.points.size());
  std::vector<bool> used(input.points.size(), false);
  for (const auto* loop : loops)
    for (std::int32_t i : *loop) used[static_cast<std::size_t>(i)] = true;
  CDT::Face_handle near;  // loops run point by point: the last point's face is a short walk away
  for (std::size_t i = 0; i < input.points.size(); ++i) {
    if (!used[i]) continue;
    vertices[i] = cdt.insert(K::Point_2(input.points[i].x, input.points[i].y), near);
    near = vertices[i]->face();
    if (vertices[i]->info().index < 0) vertices[i]->info().index = static_cast<std::int32_t>(i);
  }
  for (const auto* loop : loops) insertLoop(cdt, vertices, *loop);
  markDomain(cdt);
  // CGAL's mesher fails inside (a null face) on constraints split at
  // inexactly constructed crossings: loops that cross get the plain result.
  std::size_t used_points = 0;
  for (std::size_t i = 0; i < input.points.size(); ++i)
    if (used[i] && vertices[i]->info().index == static_cast<std::int32_t>(i)) ++used_points;
  const bool crossed = cdt.number_of_vertices() != used_points;
  if (quality && !crossed && cdt.dimension() == 2) {
    Mesher mesher(cdt, Criteria(kShapeBound));
    mesher.init(true);
    const std::size_t limit = cdt.number_of_vertices() + kMaxAddedPoints;
    // A step that cannot place its point still ends: the steps are bounded too.
    for (std::size_t steps = 0; !mesher.is_refinement_done() && cdt.number_of_vertices() < limit &&
                                steps < 4 * static_cast<std::size_t>(kMaxAddedPoints);
         ++steps)
      mesher.step_by_step_refine_mesh();
  }
  result.points.assign(input.points.begin(), input.points.end());
  for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
    if (v->info().index >= 0) continue;
    v->info().index = static_cast<std::int32_t>(result.points.size());
    result.points.push_back({v->point().x(), v->point().y()});
  }
  for (auto f = cdt.finite_faces_begin(); cdt.dimension() == 2 && f != cdt.finite_faces_end(); ++f) {
    if (!f->is_in_domain()) continue;
    result.triangles.push_back({f->vertex(0)->info().index, f->vertex(1)->info().index, f->vertex(2)->info().index});
  }
  return true;
}

bool triangulateSafely(const TriangulationInput& input, const std::vector<const std::vector<std::int32_t>*>& loops,
                       bool quality, TriangulationOutput& result) {
  try {
    return triangulate(input, loops, quality, result);
  } catch (const std::exception&) {
    // CGAL's precondition failures and exhausted memory: the call fails.
    return false;
  }
}

}  // namespace

void TriangulatePolygon(const TriangulationInput& input, TriangulationOutput& output, bool quality) {
  if (input.points.size() < 3) return;
  std::vector<const std::vector<std::int32_t>*> loops{&input.outer};
  for (const auto& hole : input.holes) loops.push_back(&hole);
  for (const auto* loop : loops)
    if (!validLoop(input, *loop)) return;
  TriangulationOutput result;
  if (!triangulateSafely(input, loops, quality, result)) return;
  output.points.insert(output.points.end(), result.points.begin(), result.points.end());
  output.triangles.insert(output.triangles.end(), result.triangles.begin(), result.triangles.end());
}

std::optional<TriangulationPoint> FindHolePoint(const TriangulationInput& input, const std::vector<std::int32_t>& loop) {
  if (!validLoop(input, loop) || loop.size() < 3) return std::nullopt;
  TriangulationInput alone;
  for (std::int32_t i : loop) {
    alone.outer.push_back(static_cast<std::int32_t>(alone.points.size()));
    alone.points.push_back(input.points[static_cast<std::size_t>(i)]);
  }
  TriangulationOutput mesh;
  if (!triangulateSafely(alone, {&alone.outer}, true, mesh)) return std::nullopt;
  double best = 0;
  std::optional<TriangulationPoint> centroid;
  for (const auto& t : mesh.triangles) {
    const TriangulationPoint& a = mesh.points[static_cast<std::size_t>(t[0])];
    const TriangulationPoint& b = mesh.points[static_cast<std::size_t>(t[1])];
    const TriangulationPoint& c = mesh.points[static_cast<std::size_t>(t[2])];
    const double area = a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y);
    if (area > best) {
      best = area;
      centroid = TriangulationPoint{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
    }
  }
  return centroid;
}
