// A value table of a large copied block, one double record at a time (the
// block grows by doubling, not by a fixed step that would copy it whole at
// each step), and its text.
#include <benchmark/benchmark.h>

#include "animator/channels/value_table.h"

namespace {

void BM_ValueTableAppend(benchmark::State& state) {
  const auto values = std::int32_t(state.range(0));
  for (auto _ : state) {
    ValueTable table;
    ValueTable_Start(table, 1, values);
    ValueTable_AppendInt(table, values);
    for (std::int32_t i = 0; i < values; ++i) {
      const double v = i;
      ValueTable_AppendValue(table, kTableDouble, 0, &v);
    }
    benchmark::DoNotOptimize(table.Bytes());
  }
  state.SetItemsProcessed(state.iterations() * values);
}
BENCHMARK(BM_ValueTableAppend)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ValueTableText(benchmark::State& state) {
  const auto values = std::int32_t(state.range(0));
  ValueTable table;
  ValueTable_Start(table, 1, values);
  ValueTable_AppendInt(table, values);
  for (std::int32_t i = 0; i < values; ++i) {
    const double v = i * 0.25;
    ValueTable_AppendValue(table, kTableDouble, 0, &v);
  }
  for (auto _ : state) benchmark::DoNotOptimize(ValueTable_ToText(ValueTable_BytesOf(table)));
  state.SetItemsProcessed(state.iterations() * values);
}
BENCHMARK(BM_ValueTableText)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
