#pragma once
// A benchmark program's renderer job: the memory budget, the file layer's
// default folder and the buffer cache with its page file, all in a scratch
// folder of its own, undone when the object goes.
#include <cstdint>
#include <string>

struct BenchCacheJob {
  // The folder is /tmp/renderer-<name>-bench-<pid>/.
  explicit BenchCacheJob(const std::string& name, std::uint64_t memory = 2ull << 30);
  ~BenchCacheJob();
  BenchCacheJob(const BenchCacheJob&) = delete;
  BenchCacheJob& operator=(const BenchCacheJob&) = delete;

  std::string folder;
};
