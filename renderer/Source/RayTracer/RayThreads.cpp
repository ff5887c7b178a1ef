// Thread services of the ray tracer.
#include "renderer/Source/RayTracer/RayThreads.h"

std::uint8_t* GIRayActive = nullptr;
std::uint8_t* NoLightsActive = nullptr;

std::uint32_t AtomicIncC(std::atomic<std::uint32_t>* counter) {
  // Only uniqueness is asked of the counter; it orders nothing else.
  return counter->fetch_add(1, std::memory_order_relaxed);
}
