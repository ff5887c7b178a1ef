// Bringing a scene to a time: 1,000 keyed elements in a ten-deep hierarchy,
// evaluated frame after frame, with and without the force flag.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/bench/plain_effectors.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/scene_evaluation.h"
#include "animator/scene/scene_start.h"

namespace {

// Orders every element after its parent: the records of a plain hierarchy.
class DepthGraph : public DependencyGraph {
 public:
  // Marks play no part here, since Solve puts out every stored edge each time.
  void ResetMarks() override {}
  void MarkDownstream(int32_t) override {}
  void AddEdge(Atlas::ObjectNode* from, Atlas::ObjectNode* to, int32_t type) override {
    // The record is keyed by the dependent node: an edge from P to C becomes {C, P, type}. Without
    // a target, P gets a record of its own, {P, null, 0}, so that an element without a parent is
    // still listed.
    edges_.push_back({to ? to : from, to ? from : nullptr, to ? type : 0});
  }
  // One pass per depth puts parents before children and keeps the order of insertion within a
  // depth. The edges are kept and the output is cleared, so solving again gives the same list.
  bool Solve(Atlas::ObjectNode*) override {
    DependencyList* out = &ordered;
    out->clear();
    // Chains have ten levels, which fit whether depths count from 0 or 1. A node deeper than 10
    // would be left out of the list, so longer chains need a higher limit.
    for (int32_t depth = 0; depth <= 10; ++depth)
      for (const DependencyRecord& e : edges_)
        if (Atlas::ObjectNodeDepth(e.node) == depth) out->push_back(e);
    return true;
  }

 private:
  std::vector<DependencyRecord> edges_;
};

// Only the graph factory does any work. The other methods report no constraints and no active IK,
// which keeps those costs out of the measurement.
class DepthRigging : public RiggingServices {
 public:
  std::unique_ptr<DependencyGraph> NewDependencyGraph(DependencyGraph::IndexGetter,
                                                      DependencyGraph::IndexSetter) override {
    return std::make_unique<DepthGraph>();
  }
  Atlas::ObjectNode* ConstraintListFree(Atlas::ObjectNode*) override { return nullptr; }
  Atlas::ObjectNode* ConstraintListFromTargets(Atlas::ObjectNode*, Element*) override { return nullptr; }
  ConstraintEngine* GetConstraintEngineOf(Atlas::ObjectNode*) override { return nullptr; }
  void ConstraintVectorAssign(Atlas::ObjectNode*, std::vector<Element*>*) override {}
  std::vector<int32_t> ConstraintChannelIds(Atlas::ObjectNode*) override { return {}; }
  int32_t ConstraintEngine_DependencyType(ConstraintEngine*) override { return 0; }
  void ConstraintCollectTargets(Atlas::ObjectNode*) override {}
  void ForceRecordApply(Element*) override {}
  void IKHandleUpdate(Element*) override {}
  bool IKHandleIsActive(Element*) override { return false; }
  void IKHandleToggleFollow(Element*) override {}
  bool IKHandleSolve(Element*) override { return false; }
  void IKHandleClearSolvedFlag(Element*) override {}
  void IKHandleWriteTargetPosition(Element*) override {}
  void IKHandleKeyTargetPosition(Element*) override {}
  Element* IKHandleGetEndEffector(Element*) override { return nullptr; }
  Element* IKHandleGetChainRoot(Element*) override { return nullptr; }
  void IKHandleDropChainsWith(Element*) override {}
};

// A keyed position and rotation on each of n effectors, hung ten deep.
class KeyedScene {
 public:
  // The kind and its routines must be in place before the first Element_Create, which relies on
  // them.
  explicit KeyedScene(int n) {
    Element_ResetRegistry();
    Time_ResetDefaults();
    Element_RegisterKind(kKindEffector);
    Element_SetKindRoutines(kKindEffector, &routines_);
    Scene_Start();
    Rigging::Install(&rigging_);
    for (int i = 0; i < n; ++i) {
      Element* e = Element_Create(kKindEffector);
      Element_AddToScene(e);
      Element_SetOptionBlock(e, 1u | 3u << 4);
      AddKeyed(e, 1010, ChannelThree, i);
      for (int32_t id : {1120, 1130, 1140}) AddKeyed(e, id, ChannelScalar, i);
      // Elements 0, 10, 20 and so on are roots, and each of the others hangs from the one before
      // it. With 1000 elements that makes 100 chains.
      if (i % 10 != 0) Atlas::ObjectNodeSetParent(e, Element_Prev(e));  // chains ten deep
    }
    // Runs after the last parent is set, so that the numbering covers the finished chains.
    Element_RenumberHierarchy();
    // The only call that touches list_ before List() hands it to the benchmark, so the evaluated
    // elements come from here.
    Hierarchy_Contains(list_, nullptr);
  }
  // The elements are deleted while routines_ is still installed, since its Free releases them. The
  // tables are then cleared because they point at members of this object, which are about to be
  // destroyed.
  ~KeyedScene() {
    IntStack_Reset(list_);
    ElementList_DeleteAll();
    Rigging::Install(nullptr);
    Element_SetKindRoutines(kKindEffector, nullptr);
    Scene_Stop();
    Element_ResetRegistry();
  }
  const ElementStack& List() const { return list_; }

 private:
  static void AddKeyed(Element* e, int32_t id, int16_t kind, int i) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.element = e;
    d.unit = 5;
    d.interpolation = CurveSpline;
    Channel* c = Channel_Create(d);
    Channel* head = Element_GetChannels(e);
    Element_SetChannels(e, ChannelList_Append(head, c, Channel_InsertionPoint(head, nullptr, nullptr)));
    for (int k = 0; k < 4; ++k) {
      // A scalar key uses only the first number. For i = 5 and k = 3, the key at time 6 holds (8,
      // 3, -3) on the position channel and 8 on a rotation channel.
      const double v[3] = {double(i + k), double(k), double(-k)};
      Channel_InsertKey(c, k * 2.0, kind == ChannelThree ? ValueTypeThree : ValueTypeDouble, v);
    }
    Channel_ResetRefCounts(Element_GetChannels(e));
  }

  PlainEffectors routines_;
  DepthRigging rigging_;
  ElementStack list_;
};

void EvaluateFrames(benchmark::State& state, int force) {
  // Built once, outside the timed loop, so creating and keying the elements is not measured.
  KeyedScene scene(1000);
  int32_t frame = 1;
  for (auto _ : state) {
    ChannelTiming t;
    ChannelTiming_Init(&t, 3, 0, frame, Time_FrameToTime(frame), Time_FrameDuration());
    ChannelTiming_SetFlags(&t, force, 0);
    Scene_EvaluateListAtTime(scene.List(), &t);
    // Runs through 1 to 180 and wraps from 180 back to 1. Successive iterations never ask for the
    // same frame, so no result for an unchanged time can be reused.
    frame = frame % 180 + 1;
  }
  // The factor has to match the element count given to KeyedScene above, or the reported rate per
  // element is wrong.
  state.SetItemsProcessed(state.iterations() * 1000);
}

// Both benchmarks share the same scene and frames, so the difference between their times is the
// effect of the force flag.
void BM_EvaluateListAtTime(benchmark::State& state) { EvaluateFrames(state, 0); }
void BM_EvaluateListAtTimeForced(benchmark::State& state) { EvaluateFrames(state, 1); }
BENCHMARK(BM_EvaluateListAtTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvaluateListAtTimeForced)->Unit(benchmark::kMicrosecond);

}  // namespace
