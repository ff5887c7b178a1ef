/*
 * Overwrites a whole set with the given curve pointers, the curves themselves uncopied; a null set
 * is ignored, and the three-curve form goes through the six-curve one.
 */
#include "animator/display/drawing/path_curve_set.h"

void PathCurveSetInit(PathCurveSet* set, CurveBlock* x, CurveBlock* y, CurveBlock* z, CurveBlock* offsetX,
                      CurveBlock* offsetY, CurveBlock* offsetZ) {
  if (!set) return;
  *set = PathCurveSet{0, {x, y, z, offsetX, offsetY, offsetZ}};
}

void PathCurveSetInitThree(PathCurveSet* set, CurveBlock* x, CurveBlock* y, CurveBlock* z) {
  PathCurveSetInit(set, x, y, z, nullptr, nullptr, nullptr);
}
