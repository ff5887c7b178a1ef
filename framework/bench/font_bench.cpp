// Cost of measuring and drawing text at ordinary and at absurd sizes: every
// size beyond a thousand pixels is held there, so neither time nor memory
// grows with the size asked for.  The rss_mb counter is the process's
// resident memory after the run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>

#include "framework/draw/fonts.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace {

double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_MeasureWg(benchmark::State& state) {
  const FWFontSpec font{1, std::int16_t(state.range(0)), 0};
  for (auto _ : state) benchmark::DoNotOptimize(FWGetTextWidth(font, "Wg", 2));
  state.counters["rss_mb"] = ResidentMegabytes();
}
BENCHMARK(BM_MeasureWg)->Arg(12)->Arg(1000)->Arg(32767)->Arg(-32768);

void BM_DrawWg(benchmark::State& state) {
  ImageBuffer image(FWRect(0, 0, 200, 100));
  FWDrawContext* c = image.GetDrawContext();
  c->SetFont(FWFontSpec{1, std::int16_t(state.range(0)), 0});
  for (auto _ : state) {
    c->MoveTo(0, 90);
    c->DrawString("Wg");
    benchmark::ClobberMemory();
  }
  state.counters["rss_mb"] = ResidentMegabytes();
}
BENCHMARK(BM_DrawWg)->Arg(12)->Arg(1000)->Arg(32767)->Arg(-32768);

}  // namespace
