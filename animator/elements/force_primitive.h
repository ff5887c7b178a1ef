#pragma once
// The force in the interactive views: a cross at its position shared by
// every force, its region box while it uses one, and for the directional
// and point forces a pointer and a line along the axis in use, as long as
// its strength.  The parts are made when needed and shaped from the force
// before every drawing, pick and bounds operation.
#include <cstdint>
#include <memory>

#include "animator/elements/records/icon_shape_services.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/kind_pick_table.h"

// Part codes of a force pick.
constexpr std::int32_t kForcePartCross = 1;
constexpr std::int32_t kForcePartLine = 2;
constexpr std::int32_t kForcePartPointer = 4;

// The cross every element of a kind shares, made on first use.
IconShape* ElementCrossMarker(std::unique_ptr<IconShape>& holder);

class ForcePrimitive : public PathPrimitive {
 public:
  explicit ForcePrimitive(Element* force) : PathPrimitive(force, false) {}

  // Makes the missing parts, drops those not needed and shapes them; false
  // while no shapes are installed.
  bool Update();

  bool Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, bool selected) override;
  int32_t HitRect(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWRect& rect) override;
  int32_t HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point) override;
  double PickDepth(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                   const FWPoint& point) override;
  int32_t AccumulateBounds(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                           Atlas::Extent* bounds) override;
  double Volume(const Atlas::Matrix4& matrix) override;

  std::unique_ptr<IconShape> box;
  std::unique_ptr<IconShape> pointer;
  std::unique_ptr<IconShape> line;
  double length = 0;  // the pointer's, as last shaped
  std::int32_t axis = 0;

 private:
  // The pointer's matrix: its z along the axis in use, no scale.
  Atlas::Matrix4 PointerMatrix(const Atlas::Matrix4& matrix) const;
};

// The force's entries of the views' pick tables: the nearest force hit wins
// a pick; a rectangle takes a force by its region box (mode 0 touching, 1
// inside).
std::int32_t ForcePickInViewB(ViewRecord* view, DrawContext* context, double x, double y, Element* force);
std::int32_t ForcePickInView(ViewRecord* view, DrawContext* context, double x, double y, Element** outForce);
bool ForceRectTest(ViewRecord* view, const FWRect& rect, std::int32_t mode, Element* force);
KindPickRoutines& Force_PickRoutines();
// The force kind's primitive and pick entries into their slots.
void ForcePrimitives_Install();
void ForcePrimitives_Uninstall();
