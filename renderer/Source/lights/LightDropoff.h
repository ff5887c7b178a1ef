#pragma once
// A light's dropoff record ('QDRP'): the distance D up to which its table
// gives the falloff, and the inverse-square law beyond it.
#include "renderer/Source/LaterStage.h"

struct LightRec;

constexpr int kDropoffTableSize = 401;

struct DropoffRec {
  float distance;                   // D
  float table[kDropoffTableSize];   // the factor at x = D i / 400
  double valueAtLight = 1;          // the table's first entry
  double shape = 0;                 // the curve's start slope, 0 .. 1
  double farValue = -1;             // soft-shadow lights: 1 / the share of the light seen at D
};

// Fills the record's table from its curve.
void InitDropoffTable(DropoffRec* record);
// The far value and the cut-off distance of a light with soft-shadow data and a dropoff record.
void SetupDropoff(LightRec* light);
// The table read at d < D, (D / d)^2 beyond.
double DropoffLookup(const DropoffRec& record, double d);
// The table blended towards the far value, which holds from D on.
double DropoffBlend(const DropoffRec& record, double d);
// The blend against the far value (1 from D on).
double DropoffRatio(const DropoffRec& record, double d);
