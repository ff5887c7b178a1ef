/*
 * Builds an axis gizmo from nine primitives and draws, hit-tests and measures them through one
 * shared walk, ForEachPart. The callback's result steers the walk: false ends it at once.
 */
#include "animator/palettes/gnome.h"

namespace {
constexpr std::uint32_t kHeadKind = 7;
constexpr std::uint32_t kLineKind = 2003;
}  // namespace

const std::uint8_t Gnome::kAxisColours[3][4] = {
    {0xFF, 0x00, 0xFF, 0x00},
    {0xFF, 0x00, 0x00, 0xFF},
    {0xFF, 0xFF, 0x1F, 0x00},
};

Gnome::Gnome(double size) {
  for (int axis = 0; axis < 3; ++axis) {
    heads[axis] = std::make_unique<DisplayPPointer>(kHeadKind);
    heads[axis]->SetOffsetAndAxis(size, axis);
    lines[axis] = std::make_unique<DisplayPLine>(kLineKind);
    lines[axis]->SetLength(size, axis);
    stubs[axis] = std::make_unique<DisplayPLine>(kLineKind);
    // The negative length puts the stub on the other side of the origin: a size of 8 gives -2.
    stubs[axis]->SetLength(-size / 4, axis);
  }
}

template <typename F>
bool Gnome::ForEachPart(F f) {
  // All heads come before all lines, and lines before stubs; this order decides which axis wins
  // where parts overlap.
  for (int axis = 0; axis < 3; ++axis)
    if (!f(*heads[axis], axis)) return false;
  for (int axis = 0; axis < 3; ++axis)
    if (!f(*lines[axis], axis)) return false;
  for (int axis = 0; axis < 3; ++axis)
    if (!f(*stubs[axis], axis)) return false;
  return true;
}

bool Gnome::Draw(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform) {
  return ForEachPart([&](DisplayPrimitive& part, int axis) {
    return part.Draw(view, drawer, transform, kAxisColours[axis]);
  });
}

std::int32_t Gnome::HitTest(ViewRecord* view, GeometryDrawer* drawer, const Atlas::Matrix4* transform,
                            const FWPoint& point) {
  std::int32_t hit = 0;
  ForEachPart([&](DisplayPrimitive& part, int axis) {
    if (part.HitTestPoint(view, drawer, transform, point) <= 0) return true;
    hit = kHitX + axis;
    // False here means found: it stops the walk so that a later part cannot replace the hit.
    return false;
  });
  return hit;
}

void Gnome::AddToExtent(ViewRecord* view, void* unused, const Atlas::Matrix4* transform, RegionBox* extent) {
  ForEachPart([&](DisplayPrimitive& part, int) {
    part.AddToExtent(view, unused, transform, extent);
    // Always true, so every part adds to the extent.
    return true;
  });
}
