#pragma once
// The function-curve view's range and whole-curve edits on plain curves:
// copying a time selection into a clip (the curve's extrapolation copied out
// as keys), removing it, pasting a clip, fitting, reversing, flipping and
// moving to time 0, and baking a curve frame by frame then dropping every
// key the curve does not need.  The path window applies them to the edited
// channel's curve inside its undo step.
#include <cstdint>
#include <functional>

struct CurveBlock;

// Keys within this of each other in time and value are one key.
constexpr double kCurveKeyJoin = 0.0001;

// The part of `source` in [from, to] into `clip` (emptied first, given the
// source's type); with `normalise` the clip starts at time 0.  False, the
// clip left empty, when `from` is not below `to`.  The source's equal key
// times are pulled apart first, as the copy needs them distinct.
bool FCurve_CopySelection(CurveBlock* source, double from, double to, bool normalise, CurveBlock* clip);
// Removes [from, to] from the curve's keys: mode 0 and 2 leave the gap, 1
// closes it.  False when `to` is not above `from`.
bool FCurve_DeleteSelection(CurveBlock* curve, double from, double to, std::int32_t mode);
// Pastes the clip into the target over [from, to], or at `from` when the
// two are equal.  False when the clip spans no time.
bool FCurve_Paste(CurveBlock* target, const CurveBlock& clip, double from, double to);

// False, changing nothing, for speed curves and where the span cannot be fitted
// (fewer than two keys, a span that is not positive).
bool FCurve_FitTime(CurveBlock* curve, double from, double to);
bool FCurve_FitValue(CurveBlock* curve, double from, double to);
// In time (values) within the curve's own range, then moved by the offset
// when one is given.
bool FCurve_Reverse(CurveBlock* curve, const double* offset);
bool FCurve_Flip(CurveBlock* curve, const double* offset);
// The first key to time 0; false without keys or for a speed curve.
bool FCurve_MoveToZero(CurveBlock* curve);

// Called once per frame baked and per key tried with the frame reached;
// false cancels the bake.
using FCurveBakeProgress = std::function<bool(std::int32_t frame)>;
// A key per frame first..last from `source` into `target`, then every key
// whose removal keeps the curve within `tolerance` of the source at each
// frame is dropped.  False, the target left without keys or frame table,
// for a speed curve, an empty range or one above 2147483646 frames, memory
// running out or a cancel.
bool FCurve_BakeAndReduce(CurveBlock* source, CurveBlock* target, std::int32_t first, std::int32_t last,
                          double tolerance, const FCurveBakeProgress& progress);

// A new key at `time` for what the pointer hit (the codes of
// fcurve_track.h): on a key (1) it takes that key's value, tangent angles
// and tangent flags; on the curve (6) or beyond its keys (7) the curve's
// value there.  Answers the new key's 1-based position, 0 (nothing changed)
// for a speed curve, another hit, a key that is not there or a time that is
// not finite.
std::int32_t FCurve_InsertKeyAt(CurveBlock* curve, std::int32_t hit, std::int32_t key, double time);
// Deletes the hit key (hits 1 to 3), or both keys of a hit segment (6).
// False, nothing changed, for a speed curve, another hit or a key that is
// not there.
bool FCurve_DeleteKey(CurveBlock* curve, std::int32_t hit, std::int32_t key);
