#pragma once
// The per-kind pick, rectangle and draw entries of the interactive views: one
// table indexed by element kind, which each kind's subsystem fills at
// start-up.  A kind with no entry is served through its elements'
// primitives (element_primitive.h).
#include <cstdint>

#include "base/fw_rect.h"

struct DrawContext;
struct Element;
struct ViewRecord;

class KindPickRoutines {
 public:
  virtual ~KindPickRoutines() = default;
  // The pick over every element of the kind: the element hit and its part
  // code; false when none is.
  virtual bool PickAll(ViewRecord* view, DrawContext* context, const FWPoint& point, Element** hit,
                       int32_t* code) = 0;
  // One element: its part code under the point, 0 for none.
  virtual int32_t PickOne(ViewRecord* view, DrawContext* context, Element* element, const FWPoint& point) = 0;
  // Whether the element lies inside the selection rectangle.
  virtual bool PickRect(ViewRecord* view, DrawContext* context, Element* element, const FWRect& rect) = 0;
  // Draws every element of the kind; false stops drawing.
  virtual bool DrawAll(ViewRecord* view, DrawContext* context) = 0;
};

// Registers a kind's entries (null removes them).
void Kind_SetPickRoutines(int32_t kind, KindPickRoutines* routines);
KindPickRoutines* Kind_PickRoutines(int32_t kind);

// The table's entries, or the elements' primitives for a kind without any.
bool Kind_PickAll(int32_t kind, ViewRecord* view, DrawContext* context, const FWPoint& point, Element** hit,
                  int32_t* code);
int32_t Kind_PickOne(ViewRecord* view, DrawContext* context, Element* element, const FWPoint& point);
bool Kind_PickRect(ViewRecord* view, DrawContext* context, Element* element, const FWRect& rect);
bool Kind_DrawAll(int32_t kind, ViewRecord* view, DrawContext* context);
