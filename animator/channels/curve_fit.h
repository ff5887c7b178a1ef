#pragma once
// Thinning sampled motion into keys: a curve's value at every frame of a
// range becomes a key, then the keys the others reproduce within a
// tolerance go.
#include <cstdint>

struct CurveBlock;

// Fills target (a copy of source) with one key per frame of
// firstFrame..lastFrame, the source's value at each frame (its frame key
// first), and removes every key whose frames the remaining keys reproduce
// within the tolerance; the first and last frames keep theirs, and the
// source's keys outside the range stay.  The range is cut to the project's
// frames first, so no more keys are made than the project has frames.
// False, with target untouched, for a curve of type 1000 or a range left
// empty.  With showProgress the busy cursor moves and the cancel key is
// taken while keys are thinned (User_KeyCancelX; target is then the
// caller's to drop).  Throws Atlas::AllocException when memory runs out.
bool Curve_FitKeys(CurveBlock* source, CurveBlock* target, std::int32_t firstFrame, std::int32_t lastFrame,
                   double tolerance, bool showProgress);
