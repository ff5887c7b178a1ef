/*
 * Creates effectors from a click, a drag or an existing element. Each entry hands
 * Light_CreateGuarded a function that sets up the new element: it works out a position, gives the
 * effector its subtype and a box around its own origin, and finishes with
 * Element_FinishToolCreation. The box never holds the position, which is passed on separately.
 */
#include "animator/elements/effector_tools.h"

#include <algorithm>
#include <cmath>

#include "animator/display/drawing/region.h"
#include "animator/elements/effector_element.h"
#include "animator/elements/light_view_tools.h"
#include "animator/elements/tool_placement.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/views_services.h"
#include "base/math/matrix.h"

namespace {

// The corner is half the size below zero, so a size of 4 spans -2 to 2. The region is set last
// because it is made from the two fields filled here.
void SetBox(Element* e, std::int16_t subtype, const double size[3]) {
  Element_ConvertSubtype(e, subtype);
  for (int k = 0; k < 3; ++k) {
    e->kindData.boxSize[k] = size[k];
    e->kindData.boxCorner[k] = -size[k] / 2;
  }
  EffectorSetRegionFromBox(e);
}

void MakeCross(Element* e) {
  static constexpr double kUnit[3] = {1, 1, 1};
  SetBox(e, kEffectorSubtypeCross, kUnit);
}

}  // namespace

Element* EffectorToolClick(TWWindowView* view, const FWPoint& point) {
  ViewsServices* views = Views::Get();
  if (!views) return nullptr;
  return Light_CreateGuarded(kKindEffector, nullptr, [&](Element* e) {
    double p[3];
    ToolPlacementPoint(view, views, point, p);
    MakeCross(e);
    Element_FinishToolCreation(e, p, false);
  });
}

Element* EffectorToolDrag(TWWindowView* view, const FWRect& rect) {
  ViewsServices* views = Views::Get();
  if (!views) return nullptr;
  return Light_CreateGuarded(kKindEffector, nullptr, [&](Element* e) {
    double a[3], b[3];
    ToolPlacementPoint(view, views, FWPoint(std::int16_t(rect.top), std::int16_t(rect.left)), a);
    ToolPlacementPoint(view, views, FWPoint(std::int16_t(rect.bottom), std::int16_t(rect.right)), b);
    double size[3], centre[3];
    // The absolute value lets the drag run in any direction: 5 and 1 give the same size 4 and
    // centre 3 as 1 and 5.
    for (int k = 0; k < 3; ++k) size[k] = std::fabs(a[k] - b[k]), centre[k] = (a[k] + b[k]) / 2;
    // The depth the view does not show takes the smaller of the two it does.
    switch (views->View_ProjectionKind(view)) {
      // Here axis 1 is the hidden one: a drag of 6 along axis 0 and 4 along axis 2 gives a box of
      // 6, 4, 4.
      case 1: case 4: size[1] = std::min(size[0], size[2]); break;
      case 2: case 5: size[0] = std::min(size[1], size[2]); break;
      default: size[2] = std::min(size[0], size[1]); break;
    }
    SetBox(e, kEffectorSubtypeRegion, size);
    Element_FinishToolCreation(e, centre, false);
  });
}

Element* EffectorCreateFor(Element* element) {
  return Light_CreateGuarded(kKindEffector, nullptr, [&](Element* e) {
    double p[3] = {0, 0, 0};
    // No element counts as kind 0, which never reads the world matrix, so it may stay unfilled
    // then.
    const std::int32_t kind = element ? Atlas::ObjectNodeKind(element) : 0;
    Atlas::Matrix4 world;
    if (element) Element_GetWorldMatrix(element, &world);
    switch (kind) {
      case 0: case kKindSound: case kKindMaterial: case kKindForce: MakeCross(e); break;
      case kKindCamera: case kKindLight: case kKindIKHandle: case kKindLightingStage:
        // The point starts at the origin, so this gives the element's own position in the world.
        Atlas::TransformPointInPlace(p[0], p[1], p[2], world);
        MakeCross(e);
        break;
      case kKindGroup: {
        RegionBox bounds;
        Group_GetBoundsRecord(element, &bounds);
        double centre[3];
        RegionGetCenter(bounds, centre);
        // The centre is taken before the region is turned below and goes through the full world
        // matrix, while the size is only rotated.
        Atlas::TransformPointInPlace(centre[0], centre[1], centre[2], world);
        std::copy(centre, centre + 3, p);
        Atlas::Matrix4 rotation;
        Atlas::MatrixRotationPart(world, rotation);
        RegionTransform(&bounds, rotation);
        double size[3];
        RegionGetExtentVector(bounds, size);
        // Turning the box can leave negative extents, and SetBox needs positive sizes to centre
        // the box on the origin.
        for (double& v : size) v = std::fabs(v);
        SetBox(e, kEffectorSubtypeRegion, size);
        break;
      }
      default: break;
    }
    Element_FinishToolCreation(e, p, false);
  });
}
