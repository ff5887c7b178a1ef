#pragma once
// Thread services of the ray tracer.  Built so far: the shared counter.
#include <atomic>
#include <cstdint>

// Adds 1 to the counter and answers the value before the addition; unique
// for each caller among concurrent threads.
std::uint32_t AtomicIncC(std::atomic<std::uint32_t>* counter);
