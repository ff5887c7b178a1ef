// The frame advance's substep rules, driven by an object whose solves take a
// scripted number of secant steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "plugins/cloth/engine/substep_integrator.h"
#include "plugins/cloth/tests/engine_doubles.h"

namespace {

constexpr float kFrame = 1.0f / 24;

// One float of state.  Its residual makes the solve take iterationsFor(N)
// secant steps (-1: a NaN residual): 1 at the top of every iteration but the
// last, 0 there, and 0.5 at every trial point so each secant step is valid.
class ScriptedObject : public TopologyOnly {
 public:
  std::function<int(std::int32_t n)> iterationsFor;
  float committed = 0, working = 0;
  int commits = 0;
  std::int32_t substeps = 10;

  std::int32_t StateSize() override { return 1; }
  void SetTime(float) override {
    working = committed;
    evaluations_ = 0;
  }
  void ComputeResidual(float* out, float h) override {
    const int want = iterationsFor(std::int32_t(std::lround(kFrame / h)));
    const int e = evaluations_++;
    if (want < 0) {
      *out = std::numeric_limits<float>::quiet_NaN();
    } else if (e == 0) {
      *out = 1;
    } else if (e % 2 == 1) {
      *out = (e - 1) / 2 == want ? 0.0f : 1.0f;
    } else {
      *out = 0.5f;
    }
  }
  void ApplyStep(const float* d, float s) override { working += s * *d; }
  void EndSubstep() override {
    committed = working;
    ++commits;
  }

 private:
  int evaluations_ = 0;
};

using Detector = EngineTestDetector;
using Connection = EngineTestConnection;

struct Rig {
  HeapHooks heap;
  ScriptedObject object;
  Connection owner;
  Detector* detector = nullptr;
  SubstepIntegrator integrator;
  explicit Rig(std::function<int(std::int32_t)> script, bool collisionCheck = false) {
    object.iterationsFor = std::move(script);
    owner.objects = {&object};
    owner.settings.collisionCheck = collisionCheck ? 1 : 0;
    integrator.SetOwner(&owner);
    auto d = std::make_unique<Detector>();
    detector = d.get();
    integrator.Build(std::move(d));
  }
  ~Rig() { integrator.Release(); }
};

TEST(SubstepIntegrator, IterationCountsChooseTheResolution) {
  const struct {
    const char* name;
    std::function<int(std::int32_t)> script;
    std::int32_t substepsAfter;
  } cases[] = {
      {"easy solves never go below the base count", [](std::int32_t) { return 5; }, 10},
      {"20 at level 0 refines", [](std::int32_t n) { return n == 10 ? 20 : 5; }, 20},
      {"40 at level 0 retries", [](std::int32_t n) { return n == 10 ? 40 : 5; }, 20},
      {"40 past the maximum level is accepted", [](std::int32_t) { return 40; }, 320},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(c.script);
    EXPECT_EQ(rig.integrator.StepFrame(kFrame), 0);
    EXPECT_EQ(rig.integrator.SubstepCount(), c.substepsAfter);
    EXPECT_TRUE(std::isfinite(rig.object.committed));
  }
}

TEST(SubstepIntegrator, ALevelLimitPastTheSubstepLimitSplitsNoFurtherThanIt) {
  // Max refinement 1000: hard solves would double N past the integer range.
  // Past 8192 substeps they are accepted as past the maximum level.
  const struct {
    const char* name;
    int iterations;
  } cases[] = {{"retries", 40}, {"refinements", 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig([&](std::int32_t) { return c.iterations; });
    rig.owner.settings.maxRefinement = 1000;
    rig.integrator.Build(std::make_unique<Detector>());
    EXPECT_EQ(rig.integrator.StepFrame(kFrame), 0);
    EXPECT_EQ(rig.integrator.SubstepCount(), 10240);
    EXPECT_TRUE(std::isfinite(rig.object.committed));
  }
}

TEST(SubstepIntegrator, RefinedSubstepsRetryFromTheSameMoment) {
  // A retry commits nothing: ten substeps at N = 20 after the failed one.
  Rig retried([](std::int32_t n) { return n == 10 ? 40 : 5; });
  retried.integrator.StepFrame(kFrame);
  EXPECT_EQ(retried.object.commits, 20);
  // An accepted refinement commits its substep and goes on at 2 (i + 1).
  Rig refined([](std::int32_t n) { return n == 10 ? 20 : 5; });
  refined.integrator.StepFrame(kFrame);
  EXPECT_EQ(refined.object.commits, 1 + 18);
}

TEST(SubstepIntegrator, FailedSolveIsRetriedPastTheMaximumLevelAndNeverCommitted) {
  // NaN from level 5 on, max refinement 4: the frame ends once N passed 8192
  // and the committed state is the last good one.
  Rig rig([](std::int32_t n) { return n >= 320 ? -1 : n == 10 ? 20 : 5; });
  EXPECT_EQ(rig.integrator.StepFrame(kFrame), 0);
  const float good = rig.object.committed;
  ASSERT_TRUE(std::isfinite(good));
  rig.object.iterationsFor = [](std::int32_t n) { return n >= 320 ? -1 : 40; };
  EXPECT_EQ(rig.integrator.StepFrame(kFrame), -1);
  EXPECT_GT(rig.integrator.SubstepCount(), 8192);
  EXPECT_TRUE(std::isfinite(rig.object.committed));
  EXPECT_EQ(rig.object.committed, good);
}

TEST(SubstepIntegrator, EasyFramesCoarsenBackToTheBaseCount) {
  Rig rig([](std::int32_t n) { return n == 10 ? 20 : 5; });
  ASSERT_EQ(rig.integrator.StepFrame(kFrame), 0);
  ASSERT_EQ(rig.integrator.SubstepCount(), 20);
  rig.object.iterationsFor = [](std::int32_t) { return 5; };
  for (int frame = 0; frame < 4 && rig.integrator.SubstepCount() > 10; ++frame)
    EXPECT_EQ(rig.integrator.StepFrame(kFrame), 0);
  EXPECT_EQ(rig.integrator.SubstepCount(), 10);
  EXPECT_EQ(rig.integrator.RefinementLevel(), 0);
  for (std::int32_t n : rig.owner.ranges) EXPECT_GE(n, 10);
}

TEST(SubstepIntegrator, CoarseningWaitsOutItsCooldown) {
  // Refined twice in the first frame; the next frame's easy solves halve N
  // at the first qualifying (odd) index, then only at the fifth qualifying
  // substep after it, and never below the base count.
  Rig rig([](std::int32_t n) { return n < 40 ? 20 : 5; });
  ASSERT_EQ(rig.integrator.StepFrame(kFrame), 0);
  ASSERT_EQ(rig.integrator.SubstepCount(), 40);
  rig.object.iterationsFor = [](std::int32_t) { return 5; };
  rig.owner.ranges.clear();
  ASSERT_EQ(rig.integrator.StepFrame(kFrame), 0);
  std::vector<std::size_t> halvings;
  for (std::size_t k = 1; k < rig.owner.ranges.size(); ++k)
    if (rig.owner.ranges[k] < rig.owner.ranges[k - 1]) halvings.push_back(k);
  // Substep 1 halves 40 to 20 and resumes at index 1; indices 1, 3, 5, 7
  // count the cooldown down and index 9 halves again.
  EXPECT_EQ(halvings, (std::vector<std::size_t>{1, 10}));
  EXPECT_EQ(rig.integrator.SubstepCount(), 10);
}

TEST(SubstepIntegrator, IntersectionsRetryUntilTheStepIsTooSmall) {
  Rig rig([](std::int32_t) { return 5; }, true);
  rig.detector->intersects = true;
  EXPECT_EQ(rig.integrator.StepFrame(kFrame), -3);
  EXPECT_LT(kFrame / float(rig.integrator.SubstepCount()), 1e-5f);
  EXPECT_EQ(rig.object.commits, 0);
  Rig clear([](std::int32_t) { return 5; }, true);
  EXPECT_EQ(clear.integrator.StepFrame(kFrame), 0);
  EXPECT_EQ(clear.integrator.SubstepCount(), 10);
}

TEST(SubstepIntegrator, WithoutTheCheckTheDetectorRebuildsOnlyAtTheFirstSubstep) {
  Rig rig([](std::int32_t) { return 5; });
  rig.integrator.StepFrame(kFrame);
  ASSERT_EQ(rig.detector->updates.size(), 10u);
  EXPECT_EQ(rig.detector->updates[0], 1);
  for (std::size_t k = 1; k < 10; ++k) EXPECT_EQ(rig.detector->updates[k], 0);
}

TEST(SubstepIntegrator, StopKeepsTheLastCommittedSubstep) {
  Rig rig([](std::int32_t) { return 5; });
  rig.owner.stopAfterPolls = 3;
  EXPECT_EQ(rig.integrator.StepFrame(kFrame), -2);
  EXPECT_EQ(rig.object.commits, 3);
}

TEST(SubstepIntegrator, ObjectsAreRegisteredInReverseOrderAndSlicedInThatOrder) {
  HeapHooks heap;
  ScriptedObject first, second;
  first.iterationsFor = second.iterationsFor = [](std::int32_t) { return 0; };
  Connection owner;
  owner.objects = {&first, &second};
  SubstepIntegrator integrator;
  integrator.SetOwner(&owner);
  auto d = std::make_unique<Detector>();
  Detector* detector = d.get();
  integrator.Build(std::move(d));
  EXPECT_EQ(integrator.TotalStateSize(), 2);
  EXPECT_EQ(detector->meshes,
            (std::vector<VUtils::CollisionMesh*>{second.AsCollisionMesh(), first.AsCollisionMesh()}));
  EXPECT_EQ(integrator.StepFrame(kFrame), 0);
  EXPECT_EQ(first.commits, 10);
  EXPECT_EQ(second.commits, 10);
  integrator.Release();
}

TEST(SubstepIntegrator, ReleaseReturnsToTheUnbuiltState) {
  Rig rig([](std::int32_t) { return 5; });
  EXPECT_EQ(rig.integrator.TotalStateSize(), 1);
  rig.integrator.Release();
  EXPECT_FALSE(rig.integrator.IsBuilt());
  EXPECT_EQ(rig.integrator.TotalStateSize(), 0);
  rig.integrator.Release();
}

}  // namespace
