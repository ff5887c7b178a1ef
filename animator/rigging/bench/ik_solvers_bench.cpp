// IK solves of a 10-joint chain with the conjugate-gradient and the
// pseudo-inverse solvers, against one forward-kinematics pass with the
// Jacobian filled (the anchor); and the pseudo-inverse step's Gauss-Jordan
// solve of 6 x 6 Gram matrices against Eigen's partial-pivot LU.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <cmath>
#include <memory>

#include "animator/rigging/ik_chain.h"
#include "animator/rigging/ik_matrices.h"
#include "animator/rigging/ik_solvers.h"

namespace {

// The benchmarks' sizes rest on this count: the 30 columns of the 6 x 30 Jacobian are 3 for each
// of the ten bones.
constexpr int kBones = 10;

// Ten bones of 0.3 along +y with a slight bend at every joint.
std::unique_ptr<IKChain> TenJointChain() {
  auto chain = std::make_unique<IKChain>();
  // The bound is inclusive, because ten bones need eleven joints: joint 0 gets no offset and
  // joints 1 to 10 get 0.3 each, so the bones add up to 3.0.
  for (int i = 0; i <= kBones; ++i) {
    auto joint = std::make_unique<IKJoint>();
    joint->goalFlags = 0;
    if (i > 0) joint->position[1] = 0.3;
    joint->angles[0] = 0.05;
    IKChainAppendJoint(*chain, std::move(joint));
  }
  IKChainForwardKinematics(*chain, -1);
  chain->length = IKChainLength(*chain);
  chain->reach = float(chain->length);
  return chain;
}

void BM_ForwardKinematicsAndJacobian(benchmark::State& state) {
  auto chain = TenJointChain();
  IKEngine2B prepare;
  prepare.UpdateLimitFlags(chain.get());
  int rows = 0, columns = 0;
  IKChainJacobianSize(*chain, rows, columns);
  // Made once outside the timed loop, so the matrix's construction is not part of the measured
  // pass.
  IKMatf jacobian(rows, columns);
  for (auto _ : state) {
    IKChainForwardKinematics(*chain, -1);
    IKChainFillJacobian(*chain, jacobian);
    benchmark::DoNotOptimize(jacobian[1][1]);
  }
}
BENCHMARK(BM_ForwardKinematicsAndJacobian);

void Solve(benchmark::State& state, int kind) {
  auto chain = TenJointChain();
  auto engine = IKEngineCreate(kind);
  // The tick source answers 0 on each call, below the deadline of 1, so the machine's speed cannot
  // run the clock up to the deadline.
  engine->SetTickSource([] { return 0u; });
  engine->deadline = 1;
  // The goal lies sqrt(1.21 + 4 + 0.49), about 2.39, from the origin, less than the 3.0 the bones
  // add up to.
  const double goal[3] = {1.1, 2.0, 0.7};
  int reached = 0;
  for (auto _ : state) {
    engine->SetGoal(*chain, *chain->Last(), goal, nullptr);
    engine->UpdateLimitFlags(chain.get());
    reached += engine->Solve(chain.get()) == kIKReached;
  }
  // kAvgIterations divides the count by the iterations: 950 goals reached in 1000 solves show as
  // 0.95.
  state.counters["reached"] = benchmark::Counter(reached, benchmark::Counter::kAvgIterations);
}

void BM_SolveConjugateGradient(benchmark::State& state) { Solve(state, 1); }
void BM_SolvePseudoInverse(benchmark::State& state) { Solve(state, 0); }
BENCHMARK(BM_SolveConjugateGradient);
BENCHMARK(BM_SolvePseudoInverse);

// The Gram matrix of a 6 x 30 Jacobian of the chain.
void FillGram(IKMatf& gram) {
  auto chain = TenJointChain();
  chain->Last()->goalFlags |= kIKGoalOrientation;
  IKEngine2B prepare;
  prepare.UpdateLimitFlags(chain.get());
  int rows = 0, columns = 0;
  IKChainJacobianSize(*chain, rows, columns);
  IKMatf jacobian(rows, columns);
  IKChainFillJacobian(*chain, jacobian);
  jacobian.Gram(gram);
}

void BM_GaussJordanGram6(benchmark::State& state) {
  IKMatf gram;
  FillGram(gram);
  IKMatf a(6, 6);
  IKVecf b(6);
  for (auto _ : state) {
    for (int r = 1; r <= 6; ++r) {
      // Solve leaves its answer in b, so b is filled again in each round and the matrix with it;
      // the timing includes these 42 copies.
      for (int c = 1; c <= 6; ++c) a[r][c] = gram[r][c];
      b[r] = float(r);
    }
    benchmark::DoNotOptimize(a.Solve(b));
    benchmark::DoNotOptimize(b[1]);
  }
}
BENCHMARK(BM_GaussJordanGram6);

void BM_EigenPartialPivLUGram6(benchmark::State& state) {
  IKMatf gram;
  FillGram(gram);
  Eigen::Matrix<float, 6, 6> a;
  // IKMatf counts from 1 and Eigen from 0, so gram[1][1] lands in a(0, 0).
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) a(r, c) = gram[r + 1][c + 1];
  Eigen::Matrix<float, 6, 1> b;
  for (int r = 0; r < 6; ++r) b(r) = float(r + 1);
  for (auto _ : state) {
    // partialPivLu factors a copy and leaves a as it is, so nothing is refilled in this loop.
    Eigen::Matrix<float, 6, 1> x = a.partialPivLu().solve(b);
    benchmark::DoNotOptimize(x(0));
  }
}
BENCHMARK(BM_EigenPartialPivLUGram6);

}  // namespace
