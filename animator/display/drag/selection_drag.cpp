#include "animator/display/drag/selection_drag.h"

#include "animator/display/drag/element_drag.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_drag.h"
#include "animator/scene/element_registry.h"

namespace {

// The scene's collection marks the moving elements; the mark goes on every
// exit, a throw included, so later collections start clean.
class MarkedEntries {
 public:
  ~MarkedEntries() { Element_SetFlagBitAll(kFlagScratchMark, false); }
  DragEntries entries;
  DependencyList list;

  // The entries of the selection and the dependants from the first marked
  // element on.
  bool Collect(TWWindowView* view, FWPoint start) {
    if (!Drag_CollectSet(entries, view, start) || entries.empty()) return false;
    return Constraints_Collect(nullptr, &list) && ElementListForEach(list, Element_FlagBit16);
  }
};

}  // namespace

bool View_DragSelection(TWWindowView* view, FWPoint start, std::int32_t kind) {
  MarkedEntries marked;
  if (!marked.Collect(view, start)) return false;
  if (!Drag_WaitForMotion(view, start)) return false;
  return Drag_RunTool(marked.entries, view, start, marked.list, kind);
}

bool View_NudgeSelection(TWWindowView* view, std::int16_t keyCode) {
  if (keyCode < 28 || keyCode > 31) return false;
  MarkedEntries marked;
  if (!marked.Collect(view, FWPoint())) return false;
  return Drag_ArrowKey(marked.entries, view, keyCode, marked.list);
}
