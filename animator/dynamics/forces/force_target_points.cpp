/*
 * Chooses targets for attractors and finds where those targets are. At setup,
 * ForceAssignTargetPoints stores an element, an index and a weight in each record, and during the
 * run ForceTargetPointOf turns the element and index into a position from the group's current
 * vertices and matrix. ForceTargetsFromStart stores fixed coordinates instead, which do not change
 * afterwards.
 */
#include "animator/dynamics/forces/force_target_points.h"

#include <algorithm>
#include <memory>
#include <string>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/dynamics/simulation/bullet_frames.h"
#include "animator/dynamics/simulation/collision_shapes.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/group_element.h"
#include "animator/scene/selection_set.h"

namespace {

std::int32_t PolygonCount(const Element* element) {
  const PolygonSet* p = ForceGroupPolygons(element);
  return p ? p->PolygonCount() : 0;
}

// One member's share of the targets: [start, end) of the running count.
struct Range {
  std::int64_t start, end;
  const Element* member;
  std::unique_ptr<RigidBodyWeights> weights;
};

}  // namespace

const PolygonSet* ForceGroupPolygons(const Element* element) {
  const GroupElement* g = element && Atlas::ObjectNodeKind(element) == kKindGroup ? Group_Record(element) : nullptr;
  return g && g->mesh ? g->mesh->faceSet.get() : nullptr;
}

bool ForceTargetPointOf(const Element* group, bool polygon, std::int32_t index, btVector3& out) {
  if (!group || Atlas::ObjectNodeKind(group) != kKindGroup || index < 0) return false;
  const VertexList* points = Group_GetVertexList(group);
  if (!points) return false;
  double sum[3] = {0, 0, 0};
  if (polygon) {
    const PolygonSet* polygons = ForceGroupPolygons(group);
    if (!polygons || index >= polygons->PolygonCount()) return false;
    const std::int32_t n = polygons->VertexCountOf(index);
    const std::int32_t* corners = polygons->IndicesOf(index);
    if (n <= 0) return false;
    for (std::int32_t k = 0; k < n; ++k) {
      // One corner outside the vertex list rejects the whole polygon, since a centre from the
      // remaining corners would be misplaced.
      if (corners[k] < 0 || corners[k] >= points->Count()) return false;
      double p[4];
      points->Get(corners[k], p);
      // Dividing as it adds gives the mean: corners at x = 0, 3 and 6 add 0, 1 and 2, so the
      // centre is at 3.
      for (int i = 0; i < 3; ++i) sum[i] += p[i] / n;
    }
  } else {
    if (index >= points->Count()) return false;
    double p[4];
    points->Get(index, p);
    for (int i = 0; i < 3; ++i) sum[i] = p[i];
  }
  float q[3] = {float(sum[0]), float(sum[1]), float(sum[2])};
  TransformFloatPointByMatrix(ElementBodyMatrix(group), q);
  // Simulation space mirrors Z, so a point at (1, 2, 3) after the matrix becomes (1, 2, -3).
  out = btVector3(q[0], q[1], -q[2]);
  return true;
}

void ForceTargetsFromStart(const std::vector<ForceBodyEntry>& bodies) {
  for (const ForceBodyEntry& e : bodies) {
    const btVector3 o = ElementToBtTransform(e.body->element).getOrigin();
    for (int i = 0; i < 3; ++i) e.record->targetPoint[i] = o[i];
  }
}

void ForceAssignTargetPoints(const ForceElement& force, const std::vector<ForceBodyEntry>& bodies, bool polygonMode,
                             const std::function<bool(const Element*)>& eligible) {
  std::vector<Range> ranges;
  std::int64_t total = 0;
  const SelectionSet* set = force.targetSet;
  FWDynamicString name = Element_NameString(&force);
  const std::string pattern = name.CString();
  for (std::int32_t n = 1; set && n <= SelectionSet_Count(set); ++n) {
    const Element* m = SelectionSet_At(set, n);
    if (!m || (eligible && !eligible(m))) continue;
    std::unique_ptr<RigidBodyWeights> weights;
    if (force.useWeightMap)
      weights = polygonMode ? RigidBodyPolygonWeights(m, pattern.c_str()) : RigidBodyVertexWeights(m, pattern.c_str());
    std::int64_t count = 0;
    // Each weight entry names its own polygon or vertex, so the count covers the weighted ones
    // only. An empty map is treated like none, and the null pointer left below tells the
    // assignment loop to use plain indices.
    if (weights && !weights->empty()) count = std::int64_t(weights->size());
    else {
      weights.reset();
      // Vertex mode without a weight map gives no targets.
      if (polygonMode) count = PolygonCount(m);
    }
    if (count <= 0) continue;
    ranges.push_back({total, total + count, m, std::move(weights)});
    total += count;
  }
  if (total == 0) return;
  const std::size_t n = bodies.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Spreads the bodies evenly over the running count: 4 bodies on 10 targets take 0, 2, 5 and 7,
    // while 10 bodies on 4 targets share them. As i stays below n, j stays below total.
    const auto j = std::int64_t(double(i) * double(total) / double(n));
    // Finds the first range whose end lies beyond j. With ranges [0, 3) and [3, 8), j = 3 falls in
    // the second, at local position 0.
    auto r = std::upper_bound(ranges.begin(), ranges.end(), j, [](std::int64_t v, const Range& x) { return v < x.end; });
    if (r == ranges.end()) continue;
    const std::int64_t l = j - r->start;
    ForceBodyRecord& record = *bodies[i].record;
    record.targetElement = const_cast<Element*>(r->member);
    if (r->weights) {
      record.targetIndex = (*r->weights)[std::size_t(l)].index;
      record.weight = (*r->weights)[std::size_t(l)].weight;
    } else {
      record.targetIndex = std::int32_t(l);
      record.weight = 1.0f;
    }
  }
}
