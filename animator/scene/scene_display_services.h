#pragma once
// What the scene asks of the interactive display: deformation through light
// ancestors, the manipulators' part tests, the shared display path curve and
// vertex-list copies.
#include <cstdint>

#include "base/fw_rect.h"
#include "base/service_slot.h"

struct Element;
struct ElementPathCurves;
struct VertexList;
struct ViewRecord;
struct DrawContext;
namespace Atlas {
struct Matrix4;
}

class DisplayServices {
 public:
  virtual ~DisplayServices() = default;
  // True when the element, with hierarchy bit 7 set, has an ancestor of kind 4
  // whose linked record is active.
  virtual bool HasFlaggedKind4Ancestor(const Element* element) = 0;

  // The manipulator the views show: 0 translate, 1 rotate, 2 scale.
  virtual std::int32_t Manipulator_ActiveMode() = 0;
  // The manipulators (mode 0 translate, 1 rotate, 2 scale): the part 1-5
  // under the point for an element at a world position, or 0.
  virtual std::int32_t Manipulator_PartAt(std::int32_t mode, ViewRecord* view, const FWPoint& point,
                                          const double worldPosition[3]) = 0;

  // The shared display path curve: loads a path and draws it in a colour
  // (false stops drawing), or answers the raw hit code 1-6 of a key or handle
  // under the point with the key's index.  The colours are numbers 1-15 of
  // the preferences' display colours (PathColours).
  virtual void PathCurve_SetPath(const ElementPathCurves& curves, bool keyedVector, bool singleVector) = 0;
  virtual bool PathCurve_Draw(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                              std::int32_t colour, std::int32_t sharedColour1, std::int32_t sharedColour2) = 0;
  virtual std::int32_t PathCurve_HitTest(ViewRecord* view, DrawContext* context, const Atlas::Matrix4& matrix,
                                         const FWPoint& point, std::int32_t* keyIndex) = 0;

  // Resizes the destination to the source's size and copies every vertex.
  virtual void CopyVertexList(const VertexList* source, VertexList* destination) = 0;
};

using Display = ServiceSlot<DisplayServices>;
