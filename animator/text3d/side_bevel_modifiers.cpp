/*
 * Turns shapes, each an outer loop with its holes, into nested mesh lists for the extruded sides,
 * the front bevel and the back bevel. The constructors differ only in the mesh they make per loop;
 * one shared builder walks the shapes and keeps their order, which fixes the vertex and facet
 * numbering. Sides accept flat contours or bevel loops, bevels only bevel loops.
 */
#include <algorithm>

#include "animator/text3d/mod_part.h"

namespace Glyphar {

namespace {

// One list of loops per shape, the outer loop's first.
template <class Loop, class Shape, class Make>
void BuildShapes(Mod_MeshList<Mod_MeshList<Loop>>& out, const std::vector<Shape>& shapes, Make make) {
  for (const Shape& shape : shapes) {
    Mod_MeshList<Loop> loops;
    // Fnt_Shape refers to its contours through pointers while the other shape type holds its loops
    // by value, so the branch has to be settled at compile time.
    if constexpr (std::is_same_v<Shape, Fnt_Shape>) {
      loops.items.push_back(make(*shape.outer));
      for (const Fnt_FlatContour* hole : shape.holes) loops.items.push_back(make(*hole));
    } else {
      loops.items.push_back(make(shape.outer));
      for (const Bvl_Loop& hole : shape.holes) loops.items.push_back(make(hole));
    }
    out.items.push_back(std::move(loops));
  }
}

}  // namespace

std::uint16_t BevelStepCount(std::int32_t bevelSteps) {
  // Clamping comes before the narrowing cast, so -1 becomes 0 rather than 65535. A count of 0
  // still gives one span, as the strip adds 1.
  return std::uint16_t(std::clamp(bevelSteps, std::int32_t(0), kMaxBevelSteps));
}

Mod_Extrusion::Mod_Extrusion(const std::vector<Fnt_Shape>& shapes, float depthA, float depthB, bool smooth,
                             double smoothingAngle, const RGBColor& color)
    : Mod_LoopPart(color) {
  BuildShapes(shapes_, shapes, [&](const Fnt_FlatContour& c) {
    return Mod_LoopSide(c, depthA, depthB, smooth, smoothingAngle);
  });
}

Mod_Extrusion::Mod_Extrusion(const std::vector<Bvl_Shape>& shapes, float depthA, float depthB, bool smooth,
                             double smoothingAngle, const RGBColor& color)
    : Mod_LoopPart(color) {
  BuildShapes(shapes_, shapes,
              [&](const Bvl_Loop& l) { return Mod_LoopSide(l, depthA, depthB, smooth, smoothingAngle); });
}

Mod_FrontBevel::Mod_FrontBevel(const std::vector<Bvl_Shape>& shapes, float depthA, float depthB, bool smooth,
                               double smoothingAngle, std::int32_t bevelSteps, const RGBColor& color)
    : Mod_LoopPart(color) {
  const std::uint16_t steps = BevelStepCount(bevelSteps);
  BuildShapes(shapes_, shapes, [&](const Bvl_Loop& l) {
    return Bvl_ProfileStrip(l, depthA, depthB, smooth, smoothingAngle, steps);
  });
}

Mod_BackBevel::Mod_BackBevel(const std::vector<Bvl_Shape>& shapes, float depthA, float depthB, bool smooth,
                             double smoothingAngle, std::int32_t bevelSteps, bool profileFlag, const RGBColor& color)
    : Mod_LoopPart(color) {
  const std::uint16_t steps = BevelStepCount(bevelSteps);
  BuildShapes(shapes_, shapes, [&](const Bvl_Loop& l) {
    // Passing the flag, even when false, picks the constructor that can turn the faces over.
    return Bvl_ProfileStrip(l, depthA, depthB, smooth, smoothingAngle, steps, profileFlag);
  });
}

}  // namespace Glyphar
