/*
 * Wraps a dependency graph, and the record lists solved from it, in free functions that tolerate
 * null. A solve leaves its records in the graph's ordered array; DependencyListFromGraph copies
 * them into the caller's list, which can then be trimmed, searched or read by index. Both
 * functions that change a list build the replacement first and swap it in, so a failed allocation
 * returns false with the list as it was.
 */
#include <new>

#include "animator/scene/rigging_services.h"

namespace {

DependencyListAllocationHook gAllocationHook = nullptr;

// A new array of the records [first, last): the old one stays untouched
// until it is swapped out.
DependencyList NewRecords(DependencyList::const_iterator first, DependencyList::const_iterator last) {
  // Runs before the allocation and inside the callers' try blocks, so a hook that throws
  // std::bad_alloc is handled like a real shortage.
  if (gAllocationHook) gAllocationHook(std::size_t(last - first));
  return DependencyList(first, last);
}

}  // namespace

void DependencyListSetAllocationHook(DependencyListAllocationHook hook) { gAllocationHook = hook; }

bool DependencyGraphSolve(DependencyGraph* graph, Atlas::ObjectNode* object) {
  return graph && graph->Solve(object);
}

int32_t DependencyGraphOrderCount(const DependencyGraph* graph) {
  return graph ? int32_t(graph->ordered.size()) : 0;
}

void DependencyGraphOrderEntry(const DependencyGraph* graph, int32_t index, DependencyRecord* out) {
  if (!graph || !out || index < 0 || index >= DependencyGraphOrderCount(graph)) return;
  *out = graph->ordered[std::size_t(index)];
}

void DependencyGraphMarkDownstream(DependencyGraph* graph, int32_t index) {
  if (graph && index > 0) graph->MarkDownstream(index);
}

void DependencyGraphResetMarks(DependencyGraph* graph) {
  if (graph) graph->ResetMarks();
}

bool DependencyListFromGraph(DependencyList* list, Atlas::ObjectNode* object, DependencyGraph* graph) {
  if (!list || !graph) return false;
  try {
    if (!DependencyGraphSolve(graph, object)) return false;
    DependencyList fresh = NewRecords(graph->ordered.begin(), graph->ordered.end());
    list->swap(fresh);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DependencyListDropLeading(DependencyList* list, bool (*test)(Atlas::ObjectNode* object)) {
  if (!list || list->empty() || !test) return false;
  auto first = list->begin();
  while (first != list->end() && !test(first->node)) ++first;
  // Without a passing record the list stays whole. With records a, b, c and b the first to pass, b
  // and c remain.
  if (first == list->end()) return false;
  try {
    DependencyList kept = NewRecords(first, list->end());
    list->swap(kept);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DependencyListContains(const DependencyList* list, const Atlas::ObjectNode* object) {
  if (!list) return false;
  for (const DependencyRecord& r : *list)
    if (r.node == object) return true;
  return false;
}

const DependencyRecord* DependencyListEntryAt(const DependencyList* list, int32_t index) {
  if (!list || index < 0 || std::size_t(index) >= list->size()) return nullptr;
  // Points into the list's own storage, so it holds only until the list is changed.
  return &(*list)[std::size_t(index)];
}
