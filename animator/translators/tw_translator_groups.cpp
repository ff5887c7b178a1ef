// The translator's work on its group table as a whole: pivots, insertion,
// renumbering and unique names.
#include <algorithm>
#include <limits>
#include <string>

#include "animator/translators/tw_translator.h"

using GroupSpace::Group;

namespace {

// One entry per group. The pointer is borrowed from groups_, so an entry must not outlive the
// table, and min and max are filled only for groups without polygons.
struct PivotEntry {
  Group* group;
  bool empty;  // no polygons
  TW_Point3<float> min, max;
};

}  // namespace

void TW_Translator::CenterEmptyGroupPivots() {
  const float big = std::numeric_limits<float>::max();
  std::map<int, PivotEntry> entries;
  int emptyCount = 0;
  for (const auto& [key, group] : groups_) {
    const bool empty = group->polygonStarts->items.empty();
    // Entries are keyed by the group's id, not its table key, because the walk below looks parents
    // up by id. The box starts inside out, so the first box merged into it replaces every bound.
    entries[group->id] = {group.get(), empty, {big, big, big}, {-big, -big, -big}};
    emptyCount += empty;
  }
  if (emptyCount == 0) return;
  for (auto& [id, entry] : entries) {
    if (entry.empty) continue;
    TW_Point3<float> min, max;
    entry.group->GetPointBounds(min, max);
    // Parent ids come from files: a walk longer than the table is a cycle.
    std::size_t steps = 0;
    // The walk goes on past ancestors that have polygons of their own, since an empty group may
    // sit above them.
    for (auto up = entries.find(entry.group->parentId); up != entries.end() && steps < entries.size();
         up = entries.find(up->second.group->parentId), ++steps) {
      PivotEntry& a = up->second;
      if (!a.empty) continue;
      a.min = {std::min(a.min.x, min.x), std::min(a.min.y, min.y), std::min(a.min.z, min.z)};
      a.max = {std::max(a.max.x, max.x), std::max(a.max.y, max.y), std::max(a.max.z, max.z)};
      // The pivot is set again at every merge, so the last one stands at the centre of the whole
      // union: x ranges 0..2 and then 6..10 give first 1, then 5. An empty group with nothing
      // drawn below it keeps its pivot.
      a.group->pivot = {(a.min.x + a.max.x) * 0.5f, (a.min.y + a.max.y) * 0.5f, (a.min.z + a.max.z) * 0.5f};
    }
  }
}

void TW_Translator::InsertGroup(int id, Group* group) {
  // A key already present leaves the table and the group untouched, and ownership stays with the
  // caller.
  if (groups_.count(id)) return;
  group->id = static_cast<int>(groups_.size());
  groups_.emplace(id, std::unique_ptr<Group>(group));
}

Group* TW_Translator::InsertGroupAt(unsigned n) {
  const unsigned count = static_cast<unsigned>(groups_.size());
  n = std::min(n, count);
  auto added = std::make_unique<Group>();
  added->id = static_cast<int>(n);
  Group* result = added.get();
  // Appending at a free key needs no renumbering.
  if (n == count && !groups_.count(static_cast<int>(n))) {
    groups_[static_cast<int>(n)] = std::move(added);
    return result;
  }
  // The groups are expected to carry the ids 0 .. count-1; taken by rank,
  // none is lost when they do not.
  GroupTable shifted;
  unsigned rank = 0;
  for (auto& [key, group] : groups_) {
    if (rank == n) shifted[static_cast<int>(n)] = std::move(added);
    const int newId = static_cast<int>(rank < n ? rank : rank + 1);
    group->id = newId;
    // Parents shift with the groups: inserting at 1 into ids 0, 1, 2 turns the old 1 and 2 into 2
    // and 3, and a parentId of 1 into 2, while 0 stays.
    if (group->parentId >= static_cast<int>(n)) group->parentId += 1;
    shifted[newId] = std::move(group);
    ++rank;
  }
  // Reached with a group still in hand only when n equals the count and key n was taken, so no
  // rank matched n.
  if (added) shifted[static_cast<int>(n)] = std::move(added);
  groups_.swap(shifted);
  ForgetWalk();
  return result;
}

void TW_Translator::ForgetGroups() {
  // Releasing first keeps clear() from deleting the groups; whoever else holds the pointers owns
  // them from here on.
  for (auto& [key, group] : groups_) group.release();
  groups_.clear();
  ForgetWalk();
}

void TW_Translator::RenumberGroups() {
  std::map<int, int> newIds;
  GroupTable renumbered;
  int i = 0;
  for (auto& [key, group] : groups_) {
    // Parents are remapped in a second loop, because a parent may come later in the table than its
    // child and have no new id yet.
    newIds[key] = i;
    group->id = i;
    if (group->polygonStarts->items.empty() || group->points->items.empty()) group->Clear();
    renumbered[i++] = std::move(group);
  }
  groups_.swap(renumbered);
  ForgetWalk();
  // A parent that is not in the table makes a top-level group.
  for (auto& [key, group] : groups_) {
    if (group->parentId < 0) continue;
    auto found = newIds.find(group->parentId);
    group->parentId = found == newIds.end() ? -1 : found->second;
  }
}

void TW_Translator::MakeGroupNamesUnique() {
  std::vector<Group*> byName;
  for (auto& [key, group] : groups_) byName.push_back(group.get());
  bool renamed = true;
  // A new suffix can collide with an existing name, so passes repeat until one changes nothing: a,
  // a, a_1 becomes a_1, a_2, a_1 and then a_1_1, a_1_2, a_2.
  while (renamed) {
    renamed = false;
    std::stable_sort(byName.begin(), byName.end(), [](const Group* a, const Group* b) { return a->name < b->name; });
    int counter = 0;
    const auto rename = [&](Group* group) {
      group->name += "_" + std::to_string(++counter);
      renamed = true;
    };
    for (std::size_t i = 0; i + 1 < byName.size(); ++i) {
      if (byName[i]->name == byName[i + 1]->name) {
        rename(byName[i]);
        // The last of a run has no equal successor to trigger its renaming. It is caught here at
        // the end of the list, and elsewhere by the nonzero counter.
        if (i + 2 == byName.size()) rename(byName[i + 1]);
      } else if (counter != 0) {
        rename(byName[i]);
        counter = 0;
      }
    }
  }
}
