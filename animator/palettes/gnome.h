#pragma once
// The axis gizmo: an element's three axes in the interactive views, each an
// arrow head and a line of the gizmo's size with a short stub on the
// negative side, in the axis's colour.
#include <array>
#include <cstdint>
#include <memory>

#include "animator/display/primitives/handle_shapes.h"
#include "animator/display/primitives/primitive_shapes.h"

class Gnome {
 public:
  // Hit results: which axis a point lies on.
  static constexpr std::int32_t kHitX = 2, kHitY = 3, kHitZ = 4;

  explicit Gnome(double size);
  virtual ~Gnome() = default;
  Gnome(const Gnome&) = delete;
  Gnome& operator=(const Gnome&) = delete;

  // False when the drawer's interrupt stopped the drawing.
  virtual bool Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform);
  // kHitX, kHitY or kHitZ for the first part under the point (arrow heads
  // before lines before stubs); 0 when none is.
  virtual std::int32_t HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                               const FWPoint& point);
  virtual void AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent);

  // The draw colour of each axis (x, y, z), in the primitives' byte order.
  static const std::uint8_t kAxisColours[3][4];

  // Per axis, in drawing and testing order.
  std::array<std::unique_ptr<DisplayPPointer>, 3> heads;
  std::array<std::unique_ptr<DisplayPLine>, 3> lines;
  std::array<std::unique_ptr<DisplayPLine>, 3> stubs;

 private:
  // The nine parts in order, each with its axis.
  template <typename F>
  bool ForEachPart(F f);
};
