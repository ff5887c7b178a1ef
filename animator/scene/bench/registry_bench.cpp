// Position and index lookups in a row: the plug-in host and the layout window
// ask for many positions after each other, which must not cost a walk each.
#include <benchmark/benchmark.h>

#include <vector>

#include "animator/scene/element.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"

namespace {

class BenchRoutines : public ElementKindRoutines {
 public:
  Element* Create(const FWString*) override { return nullptr; }
  void Copy(const Element*, Element*) override {}
  void Free(Element* element) override { delete element; }
};

// A scene of n lights and n groups, removed again when it ends.
class Scene {
 public:
  explicit Scene(int n) {
    Element_ResetRegistry();
    for (int32_t kind : {kKindLight, kKindGroup}) {
      Element_RegisterKind(kind);
      Element_SetKindRoutines(kind, &routines_);
    }
    for (int i = 0; i < n; ++i) {
      for (int32_t kind : {kKindLight, kKindGroup}) {
        auto* e = new Element;
        Element_InitFull(e, kind);
        Element_AddToScene(e);
      }
    }
  }
  ~Scene() {
    ElementList_DeleteAll();
    Element_ResetRegistry();
  }

 private:
  BenchRoutines routines_;
};

void BM_NthOfKindInARow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(n);
  for (auto _ : state) {
    for (int i = 1; i <= n; ++i) benchmark::DoNotOptimize(Element_NthOfKind(kKindGroup, i));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NthOfKindInARow)->Arg(100)->Arg(1000)->Arg(10000);

void BM_IndexInGlobalListInARow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(n);
  std::vector<Element*> elements;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) elements.push_back(e);
  for (auto _ : state) {
    for (Element* e : elements) benchmark::DoNotOptimize(Element_IndexInGlobalList(e));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(elements.size()));
}
BENCHMARK(BM_IndexInGlobalListInARow)->Arg(100)->Arg(1000)->Arg(10000);

// A walk from the head between lookups drops the caches: the cost a caller
// pays when it interleaves walks and lookups.
void BM_NthOfKindAfterEachWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(n);
  for (auto _ : state) {
    Element_FirstOfKind(kKindGroup);
    benchmark::DoNotOptimize(Element_NthOfKind(kKindGroup, n));
  }
}
BENCHMARK(BM_NthOfKindAfterEachWalk)->Arg(100)->Arg(1000)->Arg(10000);

// Renumbering a scene whose groups hang in one chain, as an import of a deep
// parent chain leaves it: every element is numbered once, whatever its depth.
void BM_RenumberOneDeepChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene scene(n);
  Element* above = nullptr;
  for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e)) {
    Atlas::ObjectNodeSetParent(e, above);
    above = e;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Element_RenumberHierarchy());
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RenumberOneDeepChain)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
