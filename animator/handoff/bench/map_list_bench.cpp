// Refreshing a texture list and applying its check marks, with one row for
// each of n maps of a camera.  Each row's map is looked up by its id: the
// work should grow in proportion to n (the complexity fit should report
// O(N)), not with n squared as a walk of the map list for every row does.
#include <benchmark/benchmark.h>

#include <memory>

#include "animator/handoff/map_list_provider.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record.h"
#include "base/fw_string.h"
#include "base/object_list.h"
#include "framework/application.h"
#include "framework/controls/list_box.h"
#include "framework/controls/list_box_item.h"
#include "framework/dialogs.h"
#include "framework/headless/headless_window_system.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kList = 1100;

struct CameraList {
  explicit CameraList(std::int64_t count) {
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 800)));
    app = new FWApp;
    Element_InitFull(&camera, kKindCamera);
    host = new FWModalDialog;
    host->CreateInRect(nullptr, FWRect(0, 0, 400, 300));
    list = new ListBox;
    list->Init(host, FWRect(10, 10, 300, 250));
    list->SetItemId(kList);
    host->ViewMngr().GetViewTree()->AddLastChild(list);
    Atlas::ObjectNode* tail = nullptr;
    for (std::int64_t i = 0; i < count; ++i) {
      auto* map = new MapRecord;
      Atlas::ObjectNodeInit(map, kObjectTextureMap, 1);
      Atlas::ObjectNodeNewID(map);
      map->owner = &camera;
      map->projection = 1;
      if (tail) Atlas::ObjectNodeInsertAfter(tail, map);
      else Element_SetTextureMaps(&camera, map);
      tail = map;
      list->AddItem(FWDynamicString(), Atlas::ObjectNodeID(map), nullptr);
    }
  }
  ~CameraList() {
    delete host;
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(&camera); n;) {
      Atlas::ObjectNode* next = Atlas::ObjectNodeNext(n);
      delete static_cast<MapRecord*>(n);
      n = next;
    }
    Element_SetTextureMaps(&camera, nullptr);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
  }
  FWApp* app = nullptr;
  Element camera;
  FWModalDialog* host = nullptr;
  ListBox* list = nullptr;
};

void BM_RefreshTextureList(benchmark::State& state) {
  CameraList scene(state.range(0));
  for (auto _ : state) MapListProvider().TextureListRefreshItems(&scene.camera, scene.host, kList);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RefreshTextureList)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

// Every row already shows its map's state: the walk finds nothing to change.
void BM_ApplyUnchangedChecks(benchmark::State& state) {
  CameraList scene(state.range(0));
  MapListProvider().TextureListRefreshItems(&scene.camera, scene.host, kList);
  for (auto _ : state) MapListProvider().TextureListApplyOnChecks(&scene.camera, scene.host, kList);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ApplyUnchangedChecks)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

}  // namespace
