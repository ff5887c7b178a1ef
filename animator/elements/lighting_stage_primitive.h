#pragma once
// The lighting stage in the interactive views: a dome, a sphere or the
// ceiling panel of a box that carries the lights, and a ring on the floor
// round the lit area (a disc there, never drawn, takes picks).  The parts
// are made on first use, re-shaped from the stage before every drawing,
// pick and bounds operation, and made anew when the stage type changes.
// Beside the primitive: the stages' pick and rectangle entries, the colour
// edit of the linked light and the new-stage tool.
#include <cstdint>
#include <memory>

#include "animator/elements/light_view_tools.h"
#include "animator/elements/records/icon_shape_services.h"
#include "animator/scene/element_primitive.h"

class KindPickRoutines;
class TWWindowView;
struct PolygonSet;
struct VertexList;

class LightingStagePrimitive : public PathPrimitive {
 public:
  explicit LightingStagePrimitive(Element* stage);

  bool Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, bool selected) override;
  int32_t HitRect(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWRect& rect) override;
  int32_t HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix, const FWPoint& point) override;
  int32_t AccumulateBounds(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                           Atlas::Extent* bounds) override;

  // Drops the parts of another type, makes the missing ones and shapes
  // them; false for a type outside 1-3.
  bool RefreshParts();
  // The stage's shape as lists the caller owns: a dome's or a sphere's mesh
  // as its top part has it after the refresh, a box's panel quad.  False,
  // with both lists left as they were, for another type, without a top part
  // or after a failure.  (The base's colour-list form has no polygons.)
  using ElementPrimitive::BuildVertexLists;
  bool BuildVertexLists(std::unique_ptr<VertexList>& vertices, std::unique_ptr<PolygonSet>& polygons);

  std::int16_t builtType;
  std::unique_ptr<IconShape> top;   // dome or sphere (a dome part), or the box's panel
  std::unique_ptr<IconShape> ring;  // the lit area's circle
  std::unique_ptr<IconShape> disc;  // the lit area, for picks only
};

// The colour the stage is drawn in (A, R, G, B): its group-3 light's
// channel 2050 at time 0, else its own channel 2000; white without either.
void LightingStageDrawColour(Element* stage, std::uint8_t out[4]);

std::int16_t LightingStage_HitTestAt(ViewRecord* view, DrawContext* context, double x, double y, Element* stage);
// The last stage in list order under the point.
std::int16_t LightingStage_PickAt(ViewRecord* view, DrawContext* context, double x, double y, Element** outStage);
// The stage's projected position lies strictly inside; never for a hidden
// or locked stage or one behind the eye.
bool LightingStage_InRect(ViewRecord* view, const FWRect& rect, Element* stage);
KindPickRoutines& LightingStage_PickRoutines();

// The colour picker on the colour of the light the stage takes its colour
// from; nothing without one.
ColourEdit LightingStage_EditLinkedColor(Element* stage);

// The new-stage tool: a stage centred where the button went down, its
// radii from the length of the drag until the button comes up (an inverted
// circle follows the pointer meanwhile).  Null without a view, or after a
// failure, which takes the stage back out and alerts.
Element* LightingStage_CreateByDrag(TWWindowView* view, const FWPoint& down);
// What the drag gives, given its world length: stage radius r, dome radius
// 2r and a box of r each way.
void LightingStageSizeFromDrag(Element* stage, double length);

// A box stage's ceiling as one quad where its lights are: at the light
// height, x and z within the half width and half depth, facing up.  False,
// with both lists left as they were, for any other type.
bool LightingStageBuildPanelQuad(const Element* stage, std::unique_ptr<VertexList>& vertices,
                                 std::unique_ptr<PolygonSet>& polygons);
