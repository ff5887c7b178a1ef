#pragma once
// A light of the frame, as the light reader makes it.  Only the fields that
// the stages built so far use are here; the light reader adds its own.
#include <cstdint>

struct FlareRec;

// Bits of LightRec::flags.
constexpr std::uint32_t kLightFlarePending = 0x80;  // the lens flare still has to be tested for occlusion
// Bits of LightRec::state.
constexpr std::uint32_t kLightOccluded = 2;

struct LightRec {
  LightRec* next = nullptr;            // the frame's light list
  double position[3] = {0, 0, 0};      // eye space
  std::uint32_t flags = 0;
  std::int32_t index = 0;              // position in the frame's light list
  float radius = 0;                    // above 0: a light with a visible size
  std::uint32_t state = 0;
  LightRec* visibilityNext = nullptr;  // link of the flare visibility list
  FlareRec* flare = nullptr;           // flare sample record, for a light with a lens flare
};
