#pragma once
// The frame's scene state around its records: reset to the defaults, the
// switches and sizes from the render options, the gamma tables, the set-up
// after all records and objects are read, and the release at the end.
#include <cstdint>

struct FrameOptions;
struct GroupRec;

void InitFrame();
// The render options as the record gives them; the real is the filter width.
void SetupScreen(std::uint32_t mode, std::uint32_t output, std::uint32_t renderFlags, std::int32_t width,
                 std::int32_t height, std::int32_t lowLevel, std::int32_t highLevel, float filter);
// Output kinds as the header asks for them; none for an effect-output or
// temporary frame.
void HeaderOutputKinds(FrameOptions& options);
void SetupGammaTables();
void SetupFrame();
void FinishFrame();

// The map-loading steps of a frame, as SetupFrame counts and ticks them.
struct MapProgressRecord {
  std::int32_t first = 1;
  std::int32_t count = 0;
  std::int32_t index = 1;
  bool started = false;
};

// Counts and orders the frame's shader lists; the largest layer and slot
// counts of any group and the number of loading steps.
void CountShaders(std::int32_t* maxLayers, std::int32_t* maxSlots, std::int32_t* steps);
// Loads the maps and sets up the shaders of one owner's list.
void SetupShadersList(GroupRec* owner, MapProgressRecord* progress);
// The loaders' progress callback; the abort flag.
bool MapStatusProc(double fraction, MapProgressRecord* progress);
