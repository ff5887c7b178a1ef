// Drawing the grid: a folder row whose 100 channels share their 300 key
// frames against one channel's row (the column buffer draws each column
// once), and a 1,000-row grid scrolled to row 900 against a 20-row grid in
// the same window (only the shown rows are placed and drawn).  Each pair is
// timed in one benchmark and its ratio reported as a counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_batch.h"
#include "animator/layout/layout_draw_grid.h"
#include "animator/layout/layout_rows.h"
#include "animator/layout/layout_time_bar.h"
#include "animator/layout/bench/layout_bench_scene.h"
#include "animator/scene/bench/plain_effectors.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_kind_routines.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/scene_start.h"
#include "base/files/resource_file.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"

namespace {

// Measures how far the cost of a folder's row depends on its number of channels. Both cells use
// the same rectangle and view, so the ratio reflects the channels behind them and not the area
// drawn.
void BM_FolderRowAgainstOneChannel(benchmark::State& state) {
  Scene scene;
  Element* effector = Element_Create(kKindEffector);
  Element_AddToScene(effector);
  Channel* folder = AddChannel(effector, 30000, ChannelFolder, nullptr, 0);
  // Ids run from 30010 to 31000. AddChannel derives key times from the key number alone, so the
  // keys of all 100 channels coincide.
  for (int c = 0; c < 100; ++c) AddChannel(effector, 30010 + 10 * c, ChannelScalar, folder, 300);
  Element* single = Element_Create(kKindEffector);
  Element_AddToScene(single);
  AddChannel(single, 2000, ChannelScalar, nullptr, 300);
  ImageBuffer image(FWRect(0, 0, 1100, 20));
  image.Allocate();
  FWDrawContext& context = *image.GetDrawContext();
  const FWRect rect(0, 0, 1100, 18);
  const TimeBarView view{0, 100};
  LayoutCell folderCell, channelCell;
  LayoutCell_Set(folderCell, kCellTimeBar, 1, effector, kKindEffector, 30000, 0, rect);
  LayoutCell_Set(channelCell, kCellTimeBar, 1, single, kKindEffector, 2000, 0, rect);
  double folderTime = 0, channelTime = 0;
  // Both cells are drawn in every iteration, so a change in machine load affects both sums and
  // largely cancels in the ratio.
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    LayoutDraw_TimeBarCell(context, folderCell, rect, rect, view);
    folderTime += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    LayoutDraw_TimeBarCell(context, channelCell, rect, rect, view);
    channelTime += Seconds(t0);
  }
  // The guard avoids a division by zero if the clock recorded no time.
  state.counters["folder_over_channel"] = channelTime > 0 ? folderTime / channelTime : 0;
}
BENCHMARK(BM_FolderRowAgainstOneChannel)->Unit(benchmark::kMicrosecond);

// Builds a model with the rows of that many new elements. It needs a live Scene, which deletes the
// elements; the caller frees the model.
LayoutModel* GridOf(int rows) {
  LayoutModel* model = LayoutModel_New();
  LayoutRowBatch batch;
  batch.Begin(model, rows, 1);
  for (int n = 0; n < rows; ++n) {
    Element* e = Element_Create(kKindEffector);
    Element_AddToScene(e);
    LayoutModel_BuildElementRows(batch, e);
  }
  batch.Commit();
  LayoutGrid& grid = model->grid;
  // The frame and panes are set by hand, as no window lays them out. Panes 1 to 3 stand side by
  // side with one unit between them (41 to 42, 175 to 176), and the last ends at the frame's right
  // edge.
  grid.frame = FWRect(1, 0, 548, 298);
  grid.panes[1].rect = FWRect(1, 18, 41, 298);
  grid.panes[2].rect = FWRect(42, 18, 175, 298);
  grid.panes[3].rect = FWRect(176, 18, 548, 298);
  return model;
}

void BM_ThousandRowsScrolledAgainstTwentyRows(benchmark::State& state) {
  // Declared before the models, so it is still alive when they are freed at the end.
  Scene scene;
  LayoutModel* small = GridOf(20);
  LayoutModel* large = GridOf(1000);
  // Leaves 100 rows from the top row on, more than the 20 of the small grid.
  large->grid.topRow = 900;
  ImageBuffer image(FWRect(0, 0, 550, 300));
  image.Allocate();
  FWDrawContext& context = *image.GetDrawContext();
  const FWRect all(0, 0, 550, 300);
  double largeTime = 0, smallTime = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    LayoutDraw_All(large, context, &all);
    largeTime += Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    LayoutDraw_All(small, context, &all);
    smallTime += Seconds(t0);
  }
  state.counters["large_over_small"] = smallTime > 0 ? largeTime / smallTime : 0;
  // Freed here, before the Scene's destructor deletes the elements the rows were built from.
  LayoutModel_Free(small);
  LayoutModel_Free(large);
}
BENCHMARK(BM_ThousandRowsScrolledAgainstTwentyRows)->Unit(benchmark::kMicrosecond);

}  // namespace
