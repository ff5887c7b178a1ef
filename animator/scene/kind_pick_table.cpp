/*
 * Sends picking, rectangle selection and drawing to the routines registered for an element's kind,
 * and falls back to the elements' own primitives when the kind has none. Every lookup goes through
 * one shared map, so registering or removing an entry takes effect from the next call. The
 * fallbacks place a primitive with its own draw matrix, whereas Kind_PrimitiveHitAt and
 * Kind_PrimitivePickDepth use the element's world matrix. KindPickFunctions adapts plain functions
 * to the same interface.
 */
#include "animator/scene/kind_pick_table.h"

#include "animator/channels/view_projection_services.h"

#include <cmath>
#include <map>

#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/element_registry.h"

namespace {

// The map is built on first use, so a kind can register during static initialisation in any order.
// It holds bare pointers and deletes none of them: routines must outlive their entry.
std::map<int32_t, KindPickRoutines*>& Table() {
  static std::map<int32_t, KindPickRoutines*> table;
  return table;
}

Atlas::Matrix4 DrawMatrix(const ElementPrimitive& primitive) {
  Atlas::Matrix4 m;
  primitive.GetDrawMatrix(&m);
  return m;
}

}  // namespace

// FWPoint takes the vertical coordinate first, hence y before x. Flooring differs from a plain
// cast below zero: x = 10.7, y = -0.2 gives h = 10, v = -1, not 0.
FWPoint Kind_WindowPoint(double x, double y) {
  return FWPoint(int16_t(std::floor(y)), int16_t(std::floor(x)));
}

bool Kind_ProjectToWindow(ViewRecord* view, const double point[3], FWPoint* out) {
  ViewProjectionServices* projection = ViewProjection::Get();
  double h = 0, v = 0;
  if (!projection || !projection->View_ProjectPoint(view, point, &h, &v)) return false;
  *out = Kind_WindowPoint(h, v);
  return true;
}

int32_t Kind_PrimitiveHitAt(ViewRecord* view, DrawContext* context, Element* element, double x, double y) {
  if (!element || !element->primitive) return 0;
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(element, &world);
  return element->primitive->HitTest(view, context, world, Kind_WindowPoint(x, y));
}

bool Kind_HasPrimitive(const Element* element) { return element && element->primitive; }

// Needs a non-null element with a primitive and tests neither, so call Kind_HasPrimitive first, as
// Kind_PickNearest does.
float Kind_PrimitivePickDepth(ViewRecord* view, DrawContext* context, Element* element, const FWPoint& point) {
  Atlas::Matrix4 world;
  Element_GetWorldMatrix(element, &world);
  return float(element->primitive->PickDepth(view, context, world, point));
}

void Kind_SetPickRoutines(int32_t kind, KindPickRoutines* routines) {
  if (routines)
    Table()[kind] = routines;
  else
    Table().erase(kind);
}

KindPickRoutines* Kind_PickRoutines(int32_t kind) {
  const auto found = Table().find(kind);
  return found == Table().end() ? nullptr : found->second;
}

int32_t Kind_PickOne(ViewRecord* view, DrawContext* context, Element* element, const FWPoint& point) {
  if (!element) return 0;
  if (KindPickRoutines* routines = Kind_PickRoutines(Atlas::ObjectNodeKind(element)))
    return routines->PickOne(view, context, element, point);
  ElementPrimitive* primitive = element->primitive;
  return primitive ? primitive->HitTest(view, context, DrawMatrix(*primitive), point) : 0;
}

bool Kind_PickAll(int32_t kind, ViewRecord* view, DrawContext* context, const FWPoint& point, Element** hit,
                  int32_t* code) {
  // Registered routines have the final word: a false from them does not lead on to the primitives.
  if (KindPickRoutines* routines = Kind_PickRoutines(kind)) return routines->PickAll(view, context, point, hit, code);
  // The first hit in registry order ends the search, unlike Kind_PickLast, which keeps going.
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) {
    if (const int32_t part = Kind_PickOne(view, context, e, point)) {
      if (hit) *hit = e;
      if (code) *code = part;
      return true;
    }
  }
  return false;
}

bool Kind_PickRect(ViewRecord* view, DrawContext* context, Element* element, const FWRect& rect) {
  if (!element) return false;
  if (KindPickRoutines* routines = Kind_PickRoutines(Atlas::ObjectNodeKind(element)))
    return routines->PickRect(view, context, element, rect);
  ElementPrimitive* primitive = element->primitive;
  // Only a result of exactly 1 counts as inside; other non-zero answers do not.
  return primitive && primitive->HitRect(view, context, DrawMatrix(*primitive), rect) == 1;
}

bool Kind_DrawAll(int32_t kind, ViewRecord* view, DrawContext* context) {
  if (KindPickRoutines* routines = Kind_PickRoutines(kind)) return routines->DrawAll(view, context);
  // Elements without a primitive are passed over; the first failed draw leaves the rest undrawn.
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e))
    if (ElementPrimitive* primitive = e->primitive)
      if (!primitive->Draw(view, context, DrawMatrix(*primitive), Element_IsSelected(e))) return false;
  return true;
}

bool KindPickFunctions::PickAll(ViewRecord* view, DrawContext* context, const FWPoint& point, Element** hit,
                                int32_t* code) {
  Element* found = nullptr;
  const int16_t part = all_(view, context, point.h, point.v, &found);
  // A miss returns before hit and code are written, so both keep the caller's values.
  if (!part) return false;
  if (hit) *hit = found;
  if (code) *code = part;
  return true;
}

int32_t KindPickFunctions::PickOne(ViewRecord* view, DrawContext* context, Element* element, const FWPoint& point) {
  return one_(view, context, point.h, point.v, element);
}

bool KindPickFunctions::PickRect(ViewRecord* view, DrawContext*, Element* element, const FWRect& rect) {
  return inRect_(view, rect, element);
}

bool KindPickFunctions::DrawAll(ViewRecord* view, DrawContext* context) {
  for (Element* e = Element_FirstOfKind(kind_); e; e = Element_NextOfKind(e))
    if (e->primitive && !e->primitive->DrawWithPaths(view, context, true)) return false;
  return true;
}
