// Exporting 1000 maps with animated placements and opacities (ten maps on
// each of a hundred groups) at one time, against the anchor of evaluating
// the same channels as often with Channel_Evaluate alone.  The export is
// that evaluation plus a few matrix products: it should stay within three
// times the anchor.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/materials/maps/map_fact_records.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"

namespace {

// 100 groups of 10 maps make the 1000 maps; with three channels to a map the anchor evaluates 3000
// channels in a pass.
constexpr int kGroups = 100;
constexpr int kMapsPerGroup = 10;

// A channel of the owner keyed at times 0 and 10.
Channel* AddChannel(Element* owner, std::int32_t id, std::int16_t kind) {
  const double at0[3] = {0, 0, 0}, at1[3] = {2, 4, 6};
  Channel* c = channel_test::AppendChannel(owner, kind, id, nullptr, at0);
  const std::int16_t type = kind == ChannelThree ? ValueTypeThree : ValueTypeDouble;
  Channel_InsertKey(c, 0.0, type, at0);
  Channel_InsertKey(c, 10.0, type, at1);
  return c;
}

// Built once and shared by both benchmarks. The maps and channels are raw pointers beside the
// groups that own the elements, so they are valid only while the groups live.
struct Scene {
  Scene() {
    Scene_Start();
    for (int g = 0; g < kGroups; ++g) {
      auto group = std::make_unique<GroupElement>();
      Element_InitFull(group.get(), kKindGroup);
      for (int m = 0; m < kMapsPerGroup; ++m) {
        MapRecord* map = MapRecordCreate(group.get(), 1, 1, 5, 3, nullptr);
        // Within a group the ids run from 1000101 to 1001003, and the step of 100 keeps one map's
        // three channels apart from the next map's. Every group repeats the same ids in its own
        // channel list.
        const std::int32_t base = 1000000 + 100 * (m + 1);
        map->placementChannels[MapChannels::kOffset] = base + 1;
        map->placementChannels[MapChannels::kRotationY] = base + 2;
        map->parameterChannels[MapChannels::kOpacity] = base + 3;
        // The value type stored with a channel must suit its kind, because the anchor passes it on
        // unchanged.
        channels.push_back({AddChannel(group.get(), base + 1, ChannelThree), ValueTypeThree});
        channels.push_back({AddChannel(group.get(), base + 2, ChannelScalar), ValueTypeDouble});
        channels.push_back({AddChannel(group.get(), base + 3, ChannelScalar), ValueTypeDouble});
        maps.push_back(map);
      }
      groups.push_back(std::move(group));
    }
  }
  ~Scene() {
    // The destructor body runs before the members are destroyed, so the groups still exist while
    // their maps and channels are freed.
    for (MapRecord* map : maps) MapRecordFree(map);
    for (auto& g : groups) ChannelList_FreeAll(Element_GetChannels(g.get()));
  }
  std::vector<std::unique_ptr<GroupElement>> groups;
  std::vector<MapRecord*> maps;
  std::vector<std::pair<Channel*, std::int16_t>> channels;
};

// The first call builds the scene. Both benchmarks call it ahead of their timed loop, which keeps
// the building out of the figures.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_ChannelEvaluateAnchor(benchmark::State& state) {
  Scene& scene = TheScene();
  ChannelTiming request;
  // Time 5.0 lies between the keys at 0 and 10, and is the time the export below uses too.
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, 5.0, 0);
  // Three doubles, as the largest value asked for has three parts.
  double out[3];
  for (auto _ : state) {
    for (auto& [channel, type] : scene.channels) Channel_Evaluate(channel, &request, type, out);
    benchmark::DoNotOptimize(out);
  }
  // Items are maps here, not channels, so the rate compares directly with that of the export.
  state.SetItemsProcessed(state.iterations() * std::int64_t(scene.maps.size()));
}
BENCHMARK(BM_ChannelEvaluateAnchor);

void BM_MapRecordToFACT(benchmark::State& state) {
  Scene& scene = TheScene();
  MapRecordBody attributes;
  MapExtraRecord extension;
  for (auto _ : state) {
    for (MapRecord* map : scene.maps)
      MapRecordToFACT(nullptr, map, nullptr, nullptr, &attributes, &extension, nullptr, 5.0);
    benchmark::DoNotOptimize(attributes);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(scene.maps.size()));
}
BENCHMARK(BM_MapRecordToFACT);

}  // namespace
