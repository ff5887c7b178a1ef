// One notice pass after an import that made n elements: each element
// announced once, the queue merged and the elements described.  The pass
// grows with the count, not with its square: 16,000 elements should take
// about eight times as long as 2,000.
#include <benchmark/benchmark.h>

#include <vector>

#include "animator/plugin_host/plugin_notices.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/tests/scene_test_support.h"

namespace {

constexpr std::int32_t kCreated = 20001;

class ImportedScene : public scene_test::SceneTest {
 public:
  explicit ImportedScene(int count) {
    SetUp();
    // An open project past its first time pass: the notices queue.
    PlugInNotices_Reset();
    PlugInNotices_ProjectOpened();
    PlugInBeginTimePass();
    PlugInDeliverTimePass();
    for (int i = 0; i < count; ++i) made.push_back(Add(kKindGroup));
  }
  ~ImportedScene() override {
    PlugInNotices_Reset();
    TearDown();
  }
  void TestBody() override {}
  void Announce() {
    for (Element* e : made) PluginHost_NotifyElement(e, nullptr, kCreated);
    ChangeQueue_Clear();
  }
  std::vector<Element*> made;
};

void BM_NoticePassAfterImport(benchmark::State& state) {
  ImportedScene scene(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    scene.Announce();
    state.ResumeTiming();
    PlugInDeliverQueued();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NoticePassAfterImport)->RangeMultiplier(2)->Range(2000, 16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
