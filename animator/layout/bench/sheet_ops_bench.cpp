// Randomising a block of 200 rows by 1,000 frames of the value sheet against
// writing the same frame values straight into the channels' curves, timed
// in one benchmark; their ratio is reported as a counter (goal: within 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "animator/channels/curves/timing.h"
#include "animator/channels/frame_marks.h"
#include "animator/channels/layout_grid.h"
#include "animator/layout/bench/layout_bench_scene.h"
#include "animator/layout/layout_model.h"
#include "animator/layout/value_sheet_ops.h"
#include "base/math/scalar.h"

namespace {

constexpr int kRows = 200, kFrames = 1000;

void BM_RandomizeAgainstTheChannelApi(benchmark::State& state) {
  Scene scene;
  gProjectTime.endTime = (kFrames - 1) / 30.0;
  gProjectTime.frameCount = Time_FrameCount();
  TimingCurve_Init(&gProjectFrameCurve, 0, 1.0 / 30, 1, kFrames);
  Element* effector = Element_Create(kKindEffector);
  Element_AddToScene(effector);
  // New elements come with their animation locked.
  Element_SetFlagBit2(effector, false);
  std::vector<Channel*> channels;
  LayoutPane pane;
  pane.frameMarks = FrameMarks_Create();
  for (int r = 0; r < kRows; ++r) {
    channels.push_back(AddChannel(effector, 30010 + 10 * r, ChannelScalar, nullptr, 0));
    // Channels are made locked; the frame sheets leave locked ones alone.
    channels.back()->flags &= ~ChannelLockedBit;
    auto row = LayoutRow_Create(1, kRowDirty, 0, FWRect(0, 0, 100, 18), 0);
    LayoutCell_Set(row->cells[0], kCellSheetValues, 0x202, effector, kKindEffector, 30010 + 10 * r, 0,
                   FWRect(0, 0, 100, 18));
    LayoutCell_AttachFrameMarks(pane.frameMarks, row->cells[0], kFrames);
    pane.rows.push_back(std::move(row));
  }
  LayoutPane_SetAnchor(&pane, 1, 1, 1);
  LayoutGrid_SetSelection(&pane, kRows, 1, kFrames);
  // A sheet that wrote nothing would time nothing.
  ValueSheet_Randomize(&pane, 1, 1, 7);
  if (Curve_FrameTableCount(Channel_GetMainCurve(channels.back())) != kFrames) {
    state.SkipWithError("the randomise wrote no frame values");
    return;
  }
  double sheet = 0, direct = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    ValueSheet_Randomize(&pane, 1, 1, 7);
    sheet += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    Atlas::SeedRandom(7);
    for (Channel* c : channels)
      for (int f = 1; f <= kFrames; ++f) {
        const double v = Atlas::RandomSigned();
        Channel_PutFrameValue(c, f, ValueTypeDouble, &v);
      }
    direct += Seconds(t0);
  }
  state.counters["sheet_over_direct"] = direct > 0 ? sheet / direct : 0;
  state.SetItemsProcessed(state.iterations() * kRows * kFrames);
  TimingCurve_Clear(&gProjectFrameCurve);
}
BENCHMARK(BM_RandomizeAgainstTheChannelApi)->Unit(benchmark::kMillisecond);

}  // namespace
