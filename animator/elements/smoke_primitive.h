#pragma once
// The smoke in the interactive views: its box region drawn as a box, and
// while it is selected the cross every smoke shares, at its link point.
// The box is shaped again whenever the region changed since the last
// operation.
#include <cstdint>
#include <memory>

#include "animator/elements/records/icon_shape_services.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/region_box.h"

class SmokePrimitive : public PathPrimitive {
 public:
  explicit SmokePrimitive(Element* smoke);

  // Makes the box when missing and shapes it from a changed region; false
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
  RegionBox seen;  // the region the box was last shaped from

 private:
  // The cross's matrix: the element's without scale, moved to the link
  // offset.
  Atlas::Matrix4 CrossMatrix(const Atlas::Matrix4& matrix) const;
};

// The smoke kind's entries of the views' pick tables: the nearest smoke
// hit wins (the first in kind order of equal depths); a rectangle takes a
// smoke by its projected box (mode 0 overlapping, 1 strictly inside).
std::int32_t SmokePickInViewB(ViewRecord* view, DrawContext* context, double x, double y, Element* smoke);
std::int32_t SmokePickInView(ViewRecord* view, DrawContext* context, double x, double y, Element** outSmoke);
bool SmokeRectTest(ViewRecord* view, const FWRect& rect, std::int32_t mode, Element* smoke);
KindPickRoutines& Smoke_PickRoutines();
void SmokePrimitives_Install();
void SmokePrimitives_Uninstall();
