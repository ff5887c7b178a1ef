#pragma once
// The motion-path curve a primitive kind keeps for drawing its elements'
// paths: one per holder, made on first use.
#include <memory>

class DisplayPathCurve;

struct PathCurveHolder {
  PathCurveHolder();
  ~PathCurveHolder();
  std::unique_ptr<DisplayPathCurve> curve;
};

// The holder's curve, made with draw mode 2003 when it has none.
DisplayPathCurve* ElementPathCurve(PathCurveHolder* holder);
