#pragma once
// The three IK solvers an IK handle owns one of: pseudo-inverse with the
// joint penalties in the null space and goal bisection (kind 0), conjugate
// gradients on the chain objective with the limits as bounds (1), and the
// closed-form two-bone solution (2).  Results: 0 reached, 1 out of time,
// 2 missed, 4-6 a failed last step, 13 no (or an incomplete) chain.
#include <cstdint>
#include <functional>
#include <memory>

#include "animator/rigging/ik_chain.h"
#include "animator/rigging/ik_matrices.h"
#include "animator/rigging/ik_minimiser.h"
#include "base/math/quaternion.h"
#include "base/math/vector3.h"

enum IKSolveResult : int {
  kIKReached = 0,
  kIKOutOfTime = 1,
  kIKMissed = 2,
  kIKNoMemory = 4,
  kIKSizeMismatch = 5,
  kIKSingular = 6,
  kIKNoChain = 13,
};

class IKEngine {
 public:
  // The clock the deadline is measured on; FWTickCount unless a test gives
  // another.
  using TickSource = std::function<std::uint32_t()>;

  IKEngine();
  virtual ~IKEngine();
  virtual int Solve(IKChain* chain) = 0;
  // Locks axes whose limits leave no room and counts the free ones; 0.
  virtual int UpdateLimitFlags(IKChain* chain);
  virtual void* Reserved() { return nullptr; }

  // Position goal (bit 0) and orientation goal (bit 1, angles in order 1)
  // of the last joint; every parameter joint's angles become its start
  // angles.
  void SetGoal(IKChain& chain, IKJoint& last, const double* position, const double* orientation);

  int AimRoot(IKChain* chain);
  void PointJoints(IKChain& chain);
  bool ApplySwivel(IKChain& chain);
  int Stretch(IKChain* chain);
  static void RotationTo(const Atlas::Vector3& p0, const Atlas::Vector3& p1, const Atlas::Vector3& p2,
                         Atlas::QuaternionD& out);
  static bool RotationAbout(const Atlas::Vector3& v, const Atlas::Vector3& w, const Atlas::Vector3& axis,
                            Atlas::QuaternionD& out);

  std::uint32_t deadline = 0;
  void SetTickSource(TickSource source) { ticks_ = std::move(source); }

 protected:
  std::uint32_t Now() const { return ticks_(); }
  // Turns joint j by q in its local frame; `closest` picks the equivalent
  // angles nearest the current ones.
  static void TurnJoint(IKJoint& joint, const Atlas::QuaternionD& q, bool closest);
  // Points and directions into the joint's local frame.
  static Atlas::Vector3 LocalPoint(const IKJoint& joint, const double p[3]);
  static Atlas::Vector3 LocalDirection(const IKJoint& joint, const Atlas::Vector3& v);

 private:
  TickSource ticks_;
};

class IKEngine2B final : public IKEngine {
 public:
  int Solve(IKChain* chain) override;
  // Root and elbow rotations (root's local frame) that put the tip on the
  // goal; false for a zero-length bone, which leaves both untouched.
  static bool TwoBone(const Atlas::Vector3& root, const Atlas::Vector3& elbow, const Atlas::Vector3& tip,
                      const Atlas::Vector3& goal, Atlas::QuaternionD& rootTurn, Atlas::QuaternionD& elbowTurn);
  void AimElbow(IKChain& chain);
};

class IKEngineCG final : public IKEngine {
 public:
  int Solve(IKChain* chain) override;
  int UpdateLimitFlags(IKChain* chain) override;
  const CGMinimizer* minimiser() const { return minimiser_.get(); }

 private:
  std::unique_ptr<CGMinimizer> minimiser_;
  IKChain* minimiserChain_ = nullptr;
};

class IKEnginePI final : public IKEngine {
 public:
  // Entries each subgoal stack holds at most, and failed subgoals a solve
  // splits at most: past either a failing subgoal is dropped, so a goal the
  // chain cannot move towards ends the loop without waiting for the
  // deadline.
  static constexpr int kStackCapacity = 100;
  static constexpr int kSplitBudget = 1000;

  int Solve(IKChain* chain) override;
  int SolveSubgoals(IKChain& chain, double tolerance, const Atlas::Vector3& target, IKMatf& J, IKVecf& e,
                    IKVecf& g, IKVecf& dq);
  int Step(double weight, const IKMatf& J, const IKVecf& e, const IKVecf& g, IKVecf& dq);
  void PenaltyGradient(const IKChain& chain, IKVecf& g);
  // The deepest either stack went in the last solve.
  int deepestStack() const { return deepest_; }

 private:
  IKMatf gram_;
  IKVecf work_;
  int deepest_ = 0;
};

// A solver of the kind (0 PI, 1 CG, 2 two-bone); null for another kind.
std::unique_ptr<IKEngine> IKEngineCreate(std::int32_t kind);
