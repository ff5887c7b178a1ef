/*
 * Makes a holder's curve on first request; constructor and destructor stand here, where
 * DisplayPathCurve is complete for the unique_ptr.
 */
#include "animator/rigging/element_path_curve.h"

#include "animator/display/primitives/path_curve.h"

PathCurveHolder::PathCurveHolder() = default;
PathCurveHolder::~PathCurveHolder() = default;

DisplayPathCurve* ElementPathCurve(PathCurveHolder* holder) {
  if (!holder->curve) holder->curve = std::make_unique<DisplayPathCurve>(2003);
  return holder->curve.get();
}
