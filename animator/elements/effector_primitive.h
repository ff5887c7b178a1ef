#pragma once
// The effector gizmo of the interactive views: a region's box (with a sphere
// at its link point while selected), a cross, a joint's three-lobed marker
// and spike to its end, a bone's marker and spike (or volume) of its length
// with its falloff volumes.  The parts are made on first need, made again
// when the subtype changes, and shaped from the effector before every
// drawing, pick and bounds operation.
#include <cstdint>
#include <memory>

#include "animator/elements/records/icon_shape_services.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/region_box.h"

// The views' manipulation tool and the held keys (bit 0 Alt, 1 F1 or the
// right button, 2 Control, 3 Shift) turn a hit into the drag's part code.
std::int32_t EffectorPickCode(std::int32_t tool, std::uint32_t keySet, bool bone);
std::uint32_t EffectorHeldKeySet();

class EffectorPrimitive : public PathPrimitive {
 public:
  explicit EffectorPrimitive(Element* effector);

  bool Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, bool selected) override;
  int32_t HitRect(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWRect& rect) override;
  int32_t HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point) override;
  // Every subtype answers the depth of the part under the point, so that the
  // nearest effector wins a pick whatever its subtype.
  double PickDepth(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                   const FWPoint& point) override;
  int32_t AccumulateBounds(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                           Atlas::Extent* bounds) override;
  // A region's box under the matrix: negative when the matrix mirrors it.
  double Volume(const Atlas::Matrix4& matrix) override;

  // Drops the parts of another subtype, makes the missing ones and shapes
  // them; false while no shapes are installed.
  bool RefreshParts();

  std::int16_t cachedSubtype = 0;
  RegionBox lastRegion;
  std::unique_ptr<IconShape> first;  // region box, cross or marker
  std::unique_ptr<IconShape> globe;
  std::unique_ptr<IconShape> spike;
  std::unique_ptr<IconShape> boneVolume;
  std::unique_ptr<IconShape> marker;  // the region's link point
  std::unique_ptr<IconShape> centre;  // picked only: a cross's or joint's centre, drawn a pixel when zoomed out
  std::unique_ptr<IconShape> inner;
  std::unique_ptr<IconShape> outer;

 private:
  Atlas::Matrix4 BoneMatrix(const Atlas::Matrix4& matrix) const;
  void ShapeBone(double radius2040, double radius2050);
  IconShape* BoneBody() const;
};

// The effector entries of the views' pick tables: the nearest effector hit
// wins a pick; a rectangle takes a region by its box, a cross by its
// position and a joint or bone by its two ends (mode 0 either, 1 both).
std::int32_t Effector_HitTestAt(ViewRecord* view, DrawContext* context, double x, double y, Element* effector);
std::int32_t Effector_PickAt(ViewRecord* view, DrawContext* context, double x, double y, Element** outEffector);
bool Effector_InRect(ViewRecord* view, const FWRect& rect, std::int32_t mode, Element* effector);
KindPickRoutines& Effector_PickRoutines();
