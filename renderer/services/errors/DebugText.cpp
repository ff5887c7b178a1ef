// Debug texts go to standard error unless a test takes them.
#include "renderer/services/errors/DebugText.h"

#include <atomic>
#include <cstdio>

namespace {

void StandardErrorSink(std::string_view text) {
  // One write per line so lines of concurrent threads do not interleave.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

std::atomic<DebugTextSink> gSink{StandardErrorSink};

}  // namespace

void DebugText(std::string_view text) { gSink.load(std::memory_order_acquire)(text); }

DebugTextSink SetDebugTextSink(DebugTextSink sink) {
  return gSink.exchange(sink ? sink : StandardErrorSink, std::memory_order_acq_rel);
}
