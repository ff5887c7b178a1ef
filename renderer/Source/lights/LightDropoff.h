#pragma once
// A light's dropoff record ('QDRP'): the distance D up to which its table
// gives the falloff, and the inverse-square law beyond it.
#include "renderer/Source/LaterStage.h"

struct LightRec;

constexpr int kDropoffTableSize = 401;

struct DropoffRec {
  float distance;                   // D
  float table[kDropoffTableSize];   // the factor at x = D i / 400
};

// Fills the record's table from its curve.
LATER_STAGE void InitDropoffTable(DropoffRec* record);
// The cut-off distance of a light with soft-shadow data and a dropoff record.
LATER_STAGE void SetupDropoff(LightRec* light);
