#pragma once
// What one force keeps for one body it acts on during a run.
#include <cstdint>

struct Element;

struct ForceBodyRecord {
  Element* force = nullptr;
  Element* targetElement = nullptr;  // attract targets 2 and 3
  std::int32_t targetIndex = -1;     // the target's polygon or vertex
  float weight = 0;
  double velocityGiven[3] = {0, 0, 0};  // what the steering may take back
  double targetPoint[3] = {0, 0, 0};    // the body's start position
};

ForceBodyRecord& ForceBodyRecordInit(ForceBodyRecord& record, Element* force);
