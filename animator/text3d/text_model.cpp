/*
 * Turns text outlines into the model's parts, building flat shapes first and adding bevel offsets
 * only when the bevel size is not 0.
 */
#include "animator/text3d/text_model.h"

namespace Glyphar {

TextParts BuildTextModel(const Fnt_TextOutline& outlines, const TextToolSettings& settings) {
  // The angle is passed as its supplement: a curveAngle of 10 becomes 170.
  const TextShapes shapes =
      BuildTextShapes(outlines, settings.maxSegmentLength, 180.0 - double(settings.curveAngle));
  if (settings.bevelSize == 0) return BuildTextParts(shapes.shapes, nullptr, nullptr, settings);
  const float inset = BevelInset(settings);
  const BevelShapeLists front = BuildFrontOffsets(shapes.shapes, inset);
  // A continued back bevel starts from the front's offsets, so those must exist first. Otherwise
  // both sides use the front's.
  if (settings.backBevel && settings.backBevelContinues) {
    const BevelShapeLists back = BuildBackOffsets(front, inset);
    return BuildTextParts(shapes.shapes, &front, &back, settings);
  }
  return BuildTextParts(shapes.shapes, &front, &front, settings);
}

}  // namespace Glyphar
