/*
 * Turns the file-wide coordinate lists into small lists per group, then removes groups that are
 * not needed. DistributeObjLists has Compact rewrite each group's corner indices in place and copy
 * the entries they name, one kind of list after another. It can run only once per import, since
 * the corners are local afterwards and the global lists are empty. PruneObjGroups comes after it,
 * as it judges a group by the points handed out there.
 */
#include "animator/translators/obj/obj_groups.h"

#include <algorithm>

#include "animator/translators/bab_import_target.h"
#include "animator/translators/group.h"

namespace BabelLib {

namespace {

using GroupSpace::Group;
using GroupSpace::PointList;

// Renumbers the corner indices to the entries they use, in ascending order,
// and hands those entries to the group's list.
template <class Index>
void Compact(std::vector<Index>& corners, const std::vector<float>& global, PointList& out) {
  out.items.clear();
  if (corners.empty()) return;
  const auto [lo, hi] = std::minmax_element(corners.begin(), corners.end());
  const Index first = *lo;
  const std::size_t span = std::size_t(*hi - first) + 1;
  // Corners 7, 5, 7, 9 give first 5 and span 5, become 2, 0, 2, 4 and end as 1, 0, 1, 2 for
  // entries 5, 7 and 9. Callers must pass corners that are valid zero-based entries of `global`.
  std::vector<unsigned char> used(span, 0);
  for (Index& c : corners) {
    c -= first;
    used[c] = 1;
  }
  std::vector<Index> renumbered(span);
  Index count = 0;
  for (std::size_t k = 0; k < span; ++k) {
    renumbered[k] = count;
    count += used[k];
  }
  // Without gaps, the subtraction above already gave the final numbers.
  if (std::size_t(count) != span)
    for (Index& c : corners) c = renumbered[c];
  out.items.reserve(count);
  for (std::size_t k = 0; k < span; ++k) {
    if (!used[k]) continue;
    const float* v = &global[(std::size_t(first) + k) * 3];
    out.items.push_back({v[0], v[1], v[2]});
  }
}

}  // namespace

void DistributeObjLists(Bab_ImportTarget& target, ObjLists& lists, const std::function<void(int)>& step) {
  const int count = target.GetGroupCount();
  for (int id = 0; id < count; ++id)
    if (Group* g = target.GetGroup(id)) Compact(g->polygonPoints->items, lists.points, *g->points);
  // The swap frees the memory, which clear() would keep, before the next list is copied.
  std::vector<float>().swap(lists.points);
  step(1);
  for (int id = 0; id < count; ++id) {
    Group* g = target.GetGroup(id);
    if (g && g->GetCornerIndices()) Compact(g->GetCornerIndices()->normalCorners, lists.normals, *g->normals);
  }
  std::vector<float>().swap(lists.normals);
  step(2);
  for (int id = 0; id < count; ++id) {
    Group* g = target.GetGroup(id);
    if (g && g->GetCornerIndices()) Compact(g->GetCornerIndices()->texCoordCorners, lists.texCoords, *g->texCoords);
  }
  std::vector<float>().swap(lists.texCoords);
  step(3);
}

void PruneObjGroups(Bab_ImportTarget& target) {
  const int count = target.GetGroupCount();
  std::vector<int> kept;
  for (int id = 0; id < count; ++id) {
    Group* g = target.GetGroup(id);
    if (!g) continue;
    if (g->points->items.empty() && target.CountChildGroups(id, false) == 0) {
      target.RemoveGroup(id);
    } else {
      kept.push_back(id);
    }
  }
  // A container of exactly one group gives way to it; a child without a
  // name of its own takes the container's.
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
    Group* g = target.GetGroup(kept[i]);
    if (!g || !g->points->items.empty() || target.CountChildGroups(kept[i], false) != 1) continue;
    // Copied first, since `g` must not be used once its group is removed.
    const std::string name = g->name;
    target.RemoveGroup(kept[i]);
    // The next kept id is taken for the only child, which relies on a child following its
    // container in id order.
    Group* next = target.GetGroup(kept[i + 1]);
    if (next && (next->name == "Default" || next->name == "default" || next->name == "<unnamed>")) next->name = name;
  }
}

}  // namespace BabelLib
