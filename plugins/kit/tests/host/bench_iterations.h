#pragma once
// A fixed number of iterations when BENCH_ITERATIONS is set, so that a
// benchmark and its yardstick do the same count of work and whole-process
// timings of the two compare; the harness's own timing otherwise.
#include <benchmark/benchmark.h>

#include <cstdlib>

inline void BenchIterationsFromEnvironment(benchmark::internal::Benchmark* b) {
  if (const char* n = std::getenv("BENCH_ITERATIONS"); n && std::atoll(n) > 0) b->Iterations(std::atoll(n));
}
