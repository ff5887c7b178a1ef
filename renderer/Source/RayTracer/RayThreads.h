#pragma once
// Thread services of the ray tracer: the shared counter and the per-thread
// switches that the shading code reads.
#include <atomic>
#include <cstdint>

// Adds 1 to the counter and answers the value before the addition; unique
// for each caller among concurrent threads.
std::uint32_t AtomicIncC(std::atomic<std::uint32_t>* counter);

// One byte per render thread, set while the thread casts the rays of a GI
// point; the ray, light and shading code take their GI forms then.  Null
// (all clear) until a frame's GI set-up makes it.
extern std::uint8_t* GIRayActive;
// One byte per render thread, set while the thread traces rays that the
// scene's lights do not light.  Null (all clear) until the ray tracer's frame
// set-up makes it.
extern std::uint8_t* NoLightsActive;

inline bool ThreadFlag(const std::uint8_t* flags, std::uint32_t thread) { return flags && flags[thread] != 0; }
