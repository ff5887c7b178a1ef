#pragma once
// Counters of the stage doubles in stage_doubles.cpp.
#include <cstdint>

struct StageDoubleCounts {
  std::int32_t convertCalls = 0;  // ConvertMap calls
  std::int32_t conversions = 0;   // angular and cross conversions run by ConvertMap
};

extern StageDoubleCounts gStageDoubles;
