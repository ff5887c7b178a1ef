// Evaluating aims: 1,000 elements each aiming at one of 100 targets, one
// frame per iteration, against the same number of plain look-at matrices
// with their Euler decompositions (the anchor).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/scene/bench/plain_effectors.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/scene_start.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace {

// Targets are shared by index modulo 100, so each one is aimed at by ten elements.
constexpr int kAimed = 1000, kTargets = 100;

// Sets up and tears down program-wide registries, so two of these must not be alive at once.
class AimScene {
 public:
  AimScene() {
    Element_ResetRegistry();
    Element_RegisterKind(kKindEffector);
    Element_SetKindRoutines(kKindEffector, &routines_);
    Scene_Start();
    Rigging::Install(&ConstraintRiggingServices());
    ConstraintInventoryClear();
    ConstraintKinds_Register();
    // The targets lie at radius 20 about the y axis and climb 0.3 a step, from 0 to 29.7.
    for (int i = 0; i < kTargets; ++i) targets_.push_back(Make(std::cos(i) * 20, i * 0.3, std::sin(i) * 20));
    for (int i = 0; i < kAimed; ++i) {
      // The three remainders together repeat only after 37 * 11 * 23 = 9361 steps, so all 1,000
      // positions differ.
      Element* e = Make(i % 37, i % 11, i % 23);
      ConstraintAddTargetOfKind(e, 2, targets_[std::size_t(i % kTargets)]);
      // Read after the target is added, since the benchmark loop needs the constraint node linked
      // to the element.
      nodes_.push_back(static_cast<ConstraintNode*>(Element_GetLinkedObject(e)));
    }
  }
  // Elements are deleted while the rigging services and kind routines are still installed. The
  // routines pointer is cleared here because routines_ is destroyed right after this body.
  ~AimScene() {
    ElementList_DeleteAll();
    ConstraintInventoryClear();
    Rigging::Install(nullptr);
    Element_SetKindRoutines(kKindEffector, nullptr);
    Scene_Stop();
    Element_ResetRegistry();
  }
  const std::vector<ConstraintNode*>& Nodes() const { return nodes_; }
  const std::vector<Element*>& Targets() const { return targets_; }

 private:
  // The channels have to be added before the position is stored, as the store looks channel 1010
  // up by its id.
  Element* Make(double x, double y, double z) {
    Element* e = Element_Create(kKindEffector);
    Element_AddToScene(e);
    Element_SetOptionBlock(e, 1u | 3u << 4);
    Add(e, 1010, ChannelThree);
    for (std::int32_t id : {1120, 1130, 1140}) Add(e, id, ChannelScalar);
    const double p[3] = {x, y, z};
    Channel_StoreValue(Channel_FindById(Element_GetChannels(e), 1010), KeyAll, ValueTypeThree, p);
    Channel_StoreCurrent(Channel_FindById(Element_GetChannels(e), 1010), ValueTypeThree, p);
    Element_Update(e);
    return e;
  }
  // The first channel becomes the list itself; later ones are appended, and the returned head is
  // set again on the element.
  static void Add(Element* e, std::int32_t id, std::int16_t kind) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.element = e;
    d.unit = 5;
    Channel* c = Channel_Create(d);
    Channel* head = Element_GetChannels(e);
    Element_SetChannels(e, head ? ChannelList_Append(head, c, Channel_InsertionPoint(head, nullptr, nullptr)) : c);
    Channel_ResetRefCounts(Element_GetChannels(e));
  }

  PlainEffectors routines_;
  std::vector<Element*> targets_;
  std::vector<ConstraintNode*> nodes_;
};

void BM_AimEvaluation(benchmark::State& state) {
  // Built outside the timed loop, so scene setup is not measured.
  AimScene scene;
  for (auto _ : state)
    for (ConstraintNode* node : scene.Nodes()) ConstraintCollectTargets(node);
  state.SetItemsProcessed(state.iterations() * kAimed);
}

// The anchor: a look-at matrix and an Euler decomposition per element.
void BM_LookAtAnchor(benchmark::State& state) {
  // Flat x, y, z triples from the same formulas as AimScene, so both benchmarks aim between the
  // same places.
  std::vector<double> points;
  for (int i = 0; i < kAimed; ++i) points.insert(points.end(), {double(i % 37), double(i % 11), double(i % 23)});
  std::vector<double> targets;
  for (int i = 0; i < kTargets; ++i) targets.insert(targets.end(), {std::cos(i) * 20, i * 0.3, std::sin(i) * 20});
  for (auto _ : state) {
    for (int i = 0; i < kAimed; ++i) {
      const double* p = &points[std::size_t(3 * i)];
      const double* t = &targets[std::size_t(3 * (i % kTargets))];
      Atlas::Matrix4 m;
      // The direction is target minus position, with y as the up vector.
      Atlas::MatrixLookAt(m, p[0], p[1], p[2], t[0] - p[0], t[1] - p[1], t[2] - p[2], 0, 1, 0);
      double x, y, z;
      Atlas::MatrixDecompose(m, Atlas::kRotateZXY, x, y, z);
      // Uses all three angles, so the optimiser cannot drop the decomposition.
      benchmark::DoNotOptimize(x + y + z);
    }
  }
  state.SetItemsProcessed(state.iterations() * kAimed);
}

BENCHMARK(BM_AimEvaluation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookAtAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace
