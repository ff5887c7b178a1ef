/*
 * Keeps one process-wide list of callbacks and calls them in registration order when an element
 * goes away; null holders and null elements are ignored.
 */
#include "animator/scene/element_deleted_notice.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<ElementDeletedHolder>& Holders() {
  // Built on first use, so a holder may register during static initialisation.
  static std::vector<ElementDeletedHolder> holders;
  return holders;
}

}  // namespace

void ElementDeleted_AddHolder(ElementDeletedHolder holder) {
  auto& holders = Holders();
  if (holder && std::find(holders.begin(), holders.end(), holder) == holders.end()) holders.push_back(holder);
}

void ElementDeleted_Tell(const Element* deleted) {
  if (!deleted) return;
  for (ElementDeletedHolder holder : Holders()) holder(deleted);
}
