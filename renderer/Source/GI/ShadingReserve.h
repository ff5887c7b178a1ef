#pragma once
// What the ray tracer's frame set-up and tear-down need of the GI quads:
// the memory the shading pass keeps for its buffers, and the end of the
// frame's GI pass state.
#include <cstdint>

// Bytes reserved for the shading pass's buffers: oversampling x
// min(64, pixel rows) x the slab row size + 256 KB.
std::uint64_t ShadingReserve();
// Clears the GI pre-pass flag (and ends an active GI buffer once it exists).
void EndBufferGI();
