#pragma once
// The curves a motion path is drawn from: three position components, then
// three optional offset components, all of one channel.  Its frame range and
// bounds are MotionPath_FrameRange and MotionPath_SampledBounds over these
// six curves.
#include <cstdint>

struct CurveBlock;

struct PathCurveSet {
  std::int32_t word = 0;  // always 0
  CurveBlock* curves[6] = {};
};

void PathCurveSetInit(PathCurveSet* set, CurveBlock* x, CurveBlock* y, CurveBlock* z, CurveBlock* offsetX,
                      CurveBlock* offsetY, CurveBlock* offsetZ);
// Position curves only; the offsets stay null.
void PathCurveSetInitThree(PathCurveSet* set, CurveBlock* x, CurveBlock* y, CurveBlock* z);
