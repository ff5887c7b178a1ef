#pragma once
// The motion path the views show for an element: the polyline its position
// follows over the project's frames, a cube at every key and the two
// tangent handles of the current key.  It has no mesh of its own; the point
// and rectangle picks of the base find nothing (paths are picked by key).
#include <cstdint>
#include <memory>

#include "animator/display/drawing/path_curve_set.h"
#include "animator/display/primitives/display_primitive.h"
#include "animator/display/primitives/handle_shapes.h"
#include "animator/display/primitives/primitive_shapes.h"

class DisplayPathCurve : public DisplayPrimitive {
 public:
  explicit DisplayPathCurve(std::uint32_t drawMode);
  // The curves are not owned; the first word is kept 0.
  void SetPath(const PathCurveSet& path, bool showHandles, bool showKeys);
  // DrawCurve with the one colour for path, keys and handles.
  bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
            const std::uint8_t colour[4]) override;
  // The sampled path's box, and the current key with its handles when shown.
  void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent) override;
  // False when a key cube or handle could not be drawn; an interrupted
  // polyline still answers true.  The transform is required.
  virtual bool DrawCurve(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                         const std::uint8_t pathColour[4], const std::uint8_t keyColour[4],
                         const std::uint8_t handleColour[4]);

  bool showKeys = false;
  bool showHandles = false;
  // The parts are the path's own, held by pointer so a shape of the same
  // kind can stand in for one.
  std::unique_ptr<DisplayPCube> keyMarker = std::make_unique<DisplayPCube>(7);
  std::unique_ptr<DisplayPSphere> handleEnd = std::make_unique<DisplayPSphere>(7);
  std::unique_ptr<DisplayPSegment> handleLine = std::make_unique<DisplayPSegment>(2003);
  PathCurveSet path;
};
