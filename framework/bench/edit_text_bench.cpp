// Placing the caret at a click in a long text (a large paste): the cost
// follows the clicked column, not the length of the text.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/controls/edit_text_engine.h"

namespace {

void BM_IndexAtOffsetInLongText(benchmark::State& state) {
  EditTextEngine engine(nullptr, false);
  engine.SetText(std::string(std::size_t(state.range(0)), 'a'));
  for (auto _ : state) benchmark::DoNotOptimize(engine.IndexAtOffset(60));
  state.SetLabel(std::to_string(state.range(0)) + " bytes");
}
BENCHMARK(BM_IndexAtOffsetInLongText)->Arg(100)->Arg(100000);

}  // namespace
