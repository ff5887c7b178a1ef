#pragma once
// What the value kinds share; not for callers outside the value parts.
#include "animator/channels/curves/value_parts.h"

// The cached time of frame n, or t where the cache has none.
double RetimeCache_Time(const RetimeCache& cache, std::int32_t n, double t);
void RetimeCache_Clear(RetimeCache& cache);
// One curve at a request's time, through the cache and the frame table.
double ValuePart_EvalCurve(const RetimeCache& cache, CurveBlock* curve, const ChannelTiming* request);
// The key a mode 0 (the current key) or mode 1 (key number `frame`) request
// reads.  A keyed curve without a current key (a snap that found no key near
// clears it) answers its value at the request's time: its constant is left
// over from before it had keys.
double ValuePart_KeyValue(CurveBlock* curve, const ChannelTiming* request);
// True when one of the curve's keys (not a constant's implicit one) sits at t.
bool ValuePart_HasKeyAt(const CurveBlock* curve, double t);
