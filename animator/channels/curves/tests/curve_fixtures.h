#pragma once
// Curves built from (time, value) lists for the channel tests.
#include <initializer_list>
#include <utility>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"

// A curve of the type with keys appended in the order given, its range
// updated and its segments rebuilt.
inline void FillCurve(CurveBlock* curve, int type, std::initializer_list<std::pair<double, double>> keys) {
  Curve_InitType(curve, type);
  for (auto [t, v] : keys) Curve_AppendKey(curve, Key_Create(v, t, type));
  Curve_UpdateTimeRange(curve);
  Curve_RebuildSegments(curve);
}

inline CurveKey* KeyNumber(const CurveBlock& curve, int n) { return Curve_KeyAt(&curve, n); }

// Key times and values in list order.
inline std::vector<double> Times(const CurveBlock& c) {
  std::vector<double> out;
  for (CurveKey* k = c.firstKey; k; k = NextKey(k)) out.push_back(k->time);
  return out;
}

inline std::vector<double> Values(const CurveBlock& c) {
  std::vector<double> out;
  for (CurveKey* k = c.firstKey; k; k = NextKey(k)) out.push_back(k->value);
  return out;
}
