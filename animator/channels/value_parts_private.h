#pragma once
// What the value kinds share; not for callers outside the value parts.
#include "animator/channels/value_parts.h"

// The cached time of frame n, or t where the cache has none.
double RetimeCache_Time(const RetimeCache& cache, std::int32_t n, double t);
void RetimeCache_Clear(RetimeCache& cache);
// One curve at a request's time, through the cache and the frame table.
double ValuePart_EvalCurve(const RetimeCache& cache, CurveBlock* curve, const ChannelTiming* request);
// True when one of the curve's keys (not a constant's implicit one) sits at t.
bool ValuePart_HasKeyAt(const CurveBlock* curve, double t);
