#pragma once
// The group's drawing and picking object in the interactive views: the
// group stands there as its bounding box with a cross at its link point;
// the mesh itself is the shaded views' business.  Hidden and locked groups
// are never picked, but their boxes still count in bounds and volumes.
//
// The views hand element primitives their geometry drawer under the
// scene's opaque DrawContext name; a null context draws and picks nothing.
#include <cstdint>
#include <memory>

#include "animator/scene/region_box.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/kind_pick_table.h"

class DisplayPCross;
class DisplayPExtent;
class GeometryDrawer;

class GroupPrimitive : public PathPrimitive {
 public:
  explicit GroupPrimitive(Element* group);
  ~GroupPrimitive() override;
  GroupPrimitive(const GroupPrimitive&) = delete;
  GroupPrimitive& operator=(const GroupPrimitive&) = delete;

  // With the flag false nothing is drawn and the answer is true.
  bool Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, bool drawFlag) override;
  int32_t HitRect(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWRect& rect) override;
  // The drag handler code of a hit on the box (group_pick_codes.h), 0 for
  // a miss.
  int32_t HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point) override;
  double PickDepth(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point) override;
  int32_t AccumulateBounds(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                           Atlas::Extent* bounds) override;
  double Volume(const Atlas::Matrix4& matrix) override;

  // The bounds from the deformed box cache when the group deforms, else its
  // bounds record; the box is rewritten only when they changed.  The cross
  // is placed at the group's link point.
  void UpdateExtent();

  const RegionBox& CachedBounds() const { return cachedBounds_; }
  DisplayPExtent& ExtentPrimitive() { return *extent_; }

 private:
  RegionBox cachedBounds_;
  std::unique_ptr<DisplayPExtent> extent_;
};

// The cross shared by every group's primitive.
DisplayPCross& GroupCrossMarker();

// The bounds the group is drawn and picked by: the deformed box cache's
// corners when the group deforms and the cache holds them, else its bounds
// record.
void GroupPickBounds(Element* group, RegionBox* out);

// The group entries of the views' pick tables.  The hit code of the group
// at the window point (x, y), 0 for none.
std::int32_t GroupPickAtPoint(ViewRecord* view, DrawContext* context, double x, double y, Element* group);
// The hit group nearest the eye (the first in list order among equals) and
// its hit code; 0 and null when none is hit.
std::int32_t GroupPickNearest(ViewRecord* view, DrawContext* context, double x, double y, Element** outGroup);
// Mode 0: the group's projected box meets the rectangle; mode 1: the
// rectangle contains it; other modes, hidden and locked groups: false.
bool GroupRectTest(ViewRecord* view, const FWRect& rect, std::int32_t mode, Element* group);
KindPickRoutines& Group_PickRoutines();
