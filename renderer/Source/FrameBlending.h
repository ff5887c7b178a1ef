#pragma once
// Blending the frames of a frames file into one image with ramped weights:
// the frames rendered at successive instants of an exposure.
#include <cstdint>

struct FramesLayout;
struct UFFileRec;

// The weight of frame i of `count` for a ramp: up over the first m frames,
// flat, and down over the last m, m = min(count / 2, ramp); a ramp below 0
// counts as 0.
std::int32_t BlendWeight(std::int32_t i, std::int32_t count, std::int32_t ramp);
// Blends the frames into the rows; the stream stands at frame 0's rows and
// the layout is frame 0's.  Stops at the abort flag.
void BlurFrames(UFFileRec* stream, unsigned char** rows, FramesLayout* layout, std::int32_t count,
                std::int32_t ramp);
