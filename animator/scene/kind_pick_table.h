#pragma once
// The per-kind pick, rectangle and draw entries of the interactive views: one
// table indexed by element kind, which each kind's subsystem fills at
// start-up.  A kind with no entry is served through its elements'
// primitives (element_primitive.h).
#include <cstdint>
#include <limits>

#include "animator/scene/element_registry.h"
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

// Entries made of a kind's three pick functions (window points as two
// floats); drawing draws every element of the kind with its paths.
class KindPickFunctions final : public KindPickRoutines {
 public:
  using PickAllFunction = int16_t (*)(ViewRecord*, DrawContext*, double x, double y, Element** hit);
  using PickOneFunction = int16_t (*)(ViewRecord*, DrawContext*, double x, double y, Element* element);
  using InRectFunction = bool (*)(ViewRecord*, const FWRect& rect, Element* element);
  KindPickFunctions(int32_t kind, PickAllFunction all, PickOneFunction one, InRectFunction inRect)
      : kind_(kind), all_(all), one_(one), inRect_(inRect) {}
  bool PickAll(ViewRecord* view, DrawContext* context, const FWPoint& point, Element** hit, int32_t* code) override;
  int32_t PickOne(ViewRecord* view, DrawContext* context, Element* element, const FWPoint& point) override;
  bool PickRect(ViewRecord* view, DrawContext* context, Element* element, const FWRect& rect) override;
  bool DrawAll(ViewRecord* view, DrawContext* context) override;

 private:
  int32_t kind_;
  PickAllFunction all_;
  PickOneFunction one_;
  InRectFunction inRect_;
};

// The window point of the views' two coordinates (x across, y down), floored.
FWPoint Kind_WindowPoint(double x, double y);
// The floored window point of a world point in the view; false when it does
// not project (behind the eye, or no projection installed).
bool Kind_ProjectToWindow(ViewRecord* view, const double point[3], FWPoint* out);
// The element's primitive's part code under the window point, drawn at the
// element's world matrix; 0 without a primitive.
int32_t Kind_PrimitiveHitAt(ViewRecord* view, DrawContext* context, Element* element, double x, double y);
// The last element of the kind that `take` accepts with a part code under
// the point, as `hitOne` answers it: later elements are drawn over earlier
// ones.  0 and null when none is hit.
template <class Take, class HitOne>
int32_t Kind_PickLast(int32_t kind, Take take, HitOne hitOne, Element** outHit) {
  int32_t result = 0;
  Element* hit = nullptr;
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) {
    if (!take(e)) continue;
    if (const int32_t code = hitOne(e)) result = code, hit = e;
  }
  if (outHit) *outHit = hit;
  return result;
}

// The element of the kind nearest the eye among those `hitOne` gives a part
// code under the window point (primitives' pick depths at their world
// matrices): the first of equal depths.  0 and null when none is hit.
template <class HitOne>
int32_t Kind_PickNearest(int32_t kind, ViewRecord* view, DrawContext* context, double x, double y, HitOne hitOne,
                         Element** outHit);

// Registers a kind's entries (null removes them).
void Kind_SetPickRoutines(int32_t kind, KindPickRoutines* routines);
KindPickRoutines* Kind_PickRoutines(int32_t kind);

// The table's entries, or the elements' primitives for a kind without any.
bool Kind_PickAll(int32_t kind, ViewRecord* view, DrawContext* context, const FWPoint& point, Element** hit,
                  int32_t* code);
int32_t Kind_PickOne(ViewRecord* view, DrawContext* context, Element* element, const FWPoint& point);
bool Kind_PickRect(ViewRecord* view, DrawContext* context, Element* element, const FWRect& rect);
bool Kind_DrawAll(int32_t kind, ViewRecord* view, DrawContext* context);

bool Kind_HasPrimitive(const Element* element);
// The pick depth of the element's primitive at the window point.
float Kind_PrimitivePickDepth(ViewRecord* view, DrawContext* context, Element* element, const FWPoint& point);

template <class HitOne>
int32_t Kind_PickNearest(int32_t kind, ViewRecord* view, DrawContext* context, double x, double y, HitOne hitOne,
                         Element** outHit) {
  if (outHit) *outHit = nullptr;
  const FWPoint point = Kind_WindowPoint(x, y);
  float nearest = std::numeric_limits<float>::infinity();
  int32_t code = 0;
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) {
    if (!Kind_HasPrimitive(e)) continue;
    const int32_t hit = hitOne(e);
    if (!hit) continue;
    const float depth = Kind_PrimitivePickDepth(view, context, e, point);
    if (depth < nearest) {
      nearest = depth;
      code = hit;
      if (outHit) *outHit = e;
    }
  }
  return code;
}
