/*
 * Changes a rectangle or a map record in place: scaling to a reference's width, dropping a
 * multiply level the type cannot have, and placing a map on its group again.
 */
#include "animator/materials/maps/map_record_updates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record.h"
#include "base/object_list.h"

namespace {

// Rounds first and then holds the edge within 16 bits, so 32767.6 gives 32767 instead of wrapping
// round.
int Edge(double v) { return int(std::clamp(std::lround(v), long(INT16_MIN), long(INT16_MAX))); }

}  // namespace

void FitRectToWidth(const FWRect& reference, FWRect& rect) {
  // A new map's rectangles are all 0 until it has an image: nothing to scale.
  if (rect.IsEmpty() || reference.Width() <= 0) return;
  // A 200 by 100 rectangle on a reference 400 wide and 300 high from 0 gets height 100 * 400 / 200
  // = 200, middle 150 and edges 50 and 250.
  const double height = double(rect.Height()) * reference.Width() / rect.Width();
  const double middle = (double(reference.top) + reference.bottom) / 2;
  rect = FWRect(reference.left, Edge(middle - height / 2), reference.right, Edge(middle + height / 2));
}

void MapClampSubType(MapRecord& map, std::int16_t mapType) {
  if ((mapType < 21 || mapType > 23) && map.multiplyLevel > 16) map.multiplyLevel = 0;
}

void MapFitPlacement(MapRecord& map) {
  const Element* owner = MapRecordGetOwner(&map);
  if (owner && Atlas::ObjectNodeKind(owner) == kKindGroup) MapRecordFit(map);
}
