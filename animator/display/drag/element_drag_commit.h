#pragma once
// The end of a one-element drag: what each drag kind writes into the
// element's channels from the drag's four result slots, through the channel
// editing layer (keys by the user's key mode, with undo), and which element
// a drag of a kind may move at all.
#include <cstdint>

#include "animator/scene/rigging_services.h"

struct Element;

// The four result slots a drag handler fills and the commit reads.
struct DragResult {
  double first[3] = {0, 0, 0};
  double second[3] = {0, 0, 0};
  double firstScalar = 0;
  double secondScalar = 0;
};

// The one-element commit; the selection drag's commit (element_drag.h) takes
// the drag entry array instead.  A kind without a row writes nothing.
bool Drag_Commit(Element* element, const DependencyList& list, std::int16_t kind, const DragResult& result);

// The picked element or the nearest ancestor whose joint lets the kind
// change it; null when none may move.
Element* Drag_FindMovableElement(std::int16_t kind, Element* element);
