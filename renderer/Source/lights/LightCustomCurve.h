#pragma once
// A light's customisation curve ('CSTD' direct, 'CSTB' bounced): straight
// from (0, 0) to (x1, y1), a Hermite segment to (x2, y2) tabulated in 401
// steps, and straight on to (1, 1).  Values of 1 and above pass unchanged.

struct LightCustomCurve {
  LightCustomCurve* next = nullptr;  // the frame's curve list
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float table[401] = {};
};

// Clamps the four read values into the ranges a curve needs (x1 below x2 by
// at least 0.0001), in place: x1, y1, x2, y2.
void ClampCustomCurvePoints(double points[4]);
// Fills the curve's points and its table from clamped points.
void InitCustomCurve(LightCustomCurve* curve, const double points[4]);
float ModulateCustomCurve(const LightCustomCurve& curve, float v);
// The factor the curve applies to v: Modulate(v) / max(v, 1e-5).
float CustomCurveGain(const LightCustomCurve& curve, float v);
// A light's direct colour through its curve, at the light's own scale: the
// channels are divided by the scale (when given and not 1), mapped, and
// multiplied back; a channel equal to red takes red's result.
void CustomizeDirectColour(const LightCustomCurve& curve, const float* scale, float* red, float* green, float* blue);

// The frame's curves, shared by every light and both record kinds: the curve
// of these clamped points, made and put at the front of the list when no
// curve has them yet (null when memory is missing).
LightCustomCurve* FindOrMakeCustomCurve(const double points[4]);
// Frees every curve of the frame's list; the list is empty afterwards.
void ReleaseCustomCurves();
