// 100 frames of a pile of 500 boxes over a static floor through the frame
// hook with the keys written back, against the same world (its shapes and
// settings as the run built them) stepped directly with Bullet: the run's
// frames should stay within 1.3x of the plain steps.
#include <benchmark/benchmark.h>

#include <functional>

#include "animator/dynamics/simulation/simulation_world.h"
#include "animator/dynamics/tests/simulation_run_fixture.h"

namespace {

constexpr int kFrames = 100;

// The run tests' scene, set up outside a test: its boxes, session and
// playback.
class Pile : public dynamics_test::SimulationRunTest {
 public:
  Pile() {
    SetUp();
    Box(kRigidBodyStatic, 0, -0.5, 0, 40, 1, 40);
    for (int i = 0; i < 500; ++i) Box(kRigidBodyDynamic, (i % 10) * 1.1 - 5, 0.6 + (i / 100) * 1.1, (i / 10 % 10) * 1.1 - 5);
    session_->endFrame = kFrames;
  }
  ~Pile() override { TearDown(); }
  void TestBody() override {}

  // One run; `frames` plays its frames, the set-up and the teardown untimed.
  void Run(benchmark::State& state, const std::function<void()>& frames) {
    BulletSetPlayback([&](TWWindowView*, bool) {
      state.ResumeTiming();
      frames();
      state.PauseTiming();
    });
    BulletRunCommand(nullptr);
    Undo_PerformStep();
  }
  static void PlayFrames() {
    for (std::int32_t f = 1; f <= kFrames + 1; ++f) {
      gProjectTime.currentFrame = f;
      BulletSession::Get()->BulletStepFrame(f);
    }
  }
  static void StepWorld() {
    BulletSimulation* run = BulletRunningSimulation();
    if (!run) return;
    for (int f = 0; f < kFrames; ++f) run->world->StepFrame(run->session->stepsPerFrame, run->session->subSteps, run->timeStep, [] {});
  }
};

void BM_PileThroughTheFrameHook(benchmark::State& state) {
  Pile pile;
  for (auto _ : state) {
    state.PauseTiming();
    pile.Run(state, Pile::PlayFrames);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PileThroughTheFrameHook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PileSteppedWithBullet(benchmark::State& state) {
  Pile pile;
  for (auto _ : state) {
    state.PauseTiming();
    pile.Run(state, Pile::StepWorld);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PileSteppedWithBullet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
