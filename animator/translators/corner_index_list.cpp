/*
 * Keeps the normal indices of all polygons end to end in one array, and in a second array the
 * offset where each polygon's run begins. No run length is stored, since a run ends where the next
 * one starts.
 */
#include "animator/translators/corner_index_list.h"

namespace GroupSpace {

void CornerIndexList::AppendPolygon(int count, const unsigned* indices) {
  // Taken before the insert; a polygon with count 0 gets a start too, so later polygon numbers
  // stay right.
  normalStarts.push_back(static_cast<unsigned>(normalCorners.size()));
  if (count > 0) normalCorners.insert(normalCorners.end(), indices, indices + count);
}

const unsigned* CornerIndexList::GetPolygonCorners(unsigned polygon, unsigned* count) const {
  if (polygon >= normalStarts.size()) return nullptr;
  const unsigned start = normalStarts[polygon];
  // Runs of 3 and 4 give starts 0 and 3 and 7 corners in all: polygon 0 has 3 - 0 = 3, polygon 1
  // has 7 - 3 = 4.
  const unsigned end =
      polygon + 1 < normalStarts.size() ? normalStarts[polygon + 1] : static_cast<unsigned>(normalCorners.size());
  *count = end - start;
  return normalCorners.data() + start;
}

const unsigned* CornerIndexList::GetCorners(unsigned* count) const {
  *count = static_cast<unsigned>(normalCorners.size());
  return normalCorners.empty() ? nullptr : normalCorners.data();
}

void CornerIndexList::ClearNormalSet() {
  normalCorners.clear();
  normalStarts.clear();
}

void CornerIndexList::Release() {
  // Swapping with an empty temporary gives the memory back, which clear() would keep reserved.
  std::vector<unsigned>().swap(normalCorners);
  std::vector<unsigned>().swap(normalStarts);
  std::vector<unsigned>().swap(texCoordCorners);
  std::vector<unsigned>().swap(texCoordStarts);
}

}  // namespace GroupSpace
