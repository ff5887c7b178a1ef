#pragma once
// A map result (amount, red, green, blue) applied to a sample: the target
// its channel drives (mode word bits 0-4), the blend mode (bits 8-11 with
// bit 15), grey (bit 12), coverage (bit 7), and reactive maps steered by the
// results of earlier source maps (the reactive word, bits 2-3 the mode).
#include <cstdint>

struct ShaderVarsRec;

// Applies the result to the sample; for channel 1 (no target) the amount
// after the reactive factor comes back in result[0].
void ApplyShader(ShaderVarsRec* sample, float result[4], std::uint32_t mode, std::uint32_t reactive);
// The result's colour blended into the three floats by the mode word.
void ApplyShaderColor(float target[3], const float result[4], std::uint32_t mode);
// The result's luminance blended into one float by the mode word.
void ApplyShaderValue(float* target, const float result[4], std::uint32_t mode);
// The colour brought to the luminance, clipping at 1 by spreading what is
// left over the other channels.
void SetLuminosity(float* red, float* green, float* blue, float luminance);
// The reactive factor (0 to 1) of a map of the mode word for the sample.
float CalcReactiveFactor(const ShaderVarsRec* sample, std::uint32_t mode, std::uint32_t reactive);
// The same measure taken of the given amount and colour.
float CalcReactiveChannel(std::uint32_t reactive, float amount, float red, float green, float blue);
