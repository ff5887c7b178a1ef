/*
 * Turns the joints of a chain so that its last joint meets a goal, by a pseudo-inverse, a
 * conjugate-gradient or a closed two-bone method. The engines share the aiming of the root, the
 * final swivel and the fallback for goals out of reach. Goals and limit flags are set before
 * Solve; the conjugate-gradient engine also builds its minimiser in UpdateLimitFlags. The helpers
 * read world frames and positions, so forward kinematics has to run after angles change and before
 * the next measurement. Its second argument is -1 for world poses and 0 for poses without the
 * chain's base.
 */
#include "animator/rigging/ik_solvers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/math/euler_angles.h"
#include "base/ticks.h"

using Atlas::EulerAngles;
using Atlas::Matrix4;
using Atlas::QuaternionD;
using Atlas::Vector3;

namespace {

Vector3 V(const double v[3]) { return Vector3(v[0], v[1], v[2]); }
Vector3 Minus(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
double Component(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// A half turn about an axis perpendicular to w.
Vector3 Perpendicular(const Vector3& w) {
  // Starting from the largest component keeps the axis from vanishing for any non-zero w. For w =
  // (0, 0, 2) m is 2 and the axis is (2, 0, 0).
  const double c[3] = {w.x, w.y, w.z};
  int m = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(c[i]) > std::fabs(c[m])) m = i;
  double axis[3] = {};
  axis[m] = -c[(m + 1) % 3];
  axis[(m + 1) % 3] = c[m];
  return V(axis);
}

// Opposite directions count as parallel too. The arguments are copies, so normalising them leaves
// the caller's vectors alone.
bool Parallel(Vector3 a, Vector3 b) {
  a.Normalize();
  b.Normalize();
  return std::fabs(std::fabs(a.Dot(b)) - 1.0) <= 1e-10;
}

// Measures position only, not orientation, and is valid only after a forward pass that includes
// the base, since the goal is in the world.
double GoalMiss(const IKChain& chain) {
  const IKJoint& last = *chain.joints.back();
  return Minus(V(last.goalPosition), V(last.worldPosition)).Length();
}

}  // namespace

IKEngine::IKEngine() : ticks_([] { return FWTickCount(); }) {}
IKEngine::~IKEngine() = default;

// A null position or orientation leaves that part of the goal and its flag as they were. The
// current angles and positions are also recorded as the start: entries 0 to 2 of startAngles hold
// the angles, 3 to 5 the position.
void IKEngine::SetGoal(IKChain& chain, IKJoint& last, const double* position, const double* orientation) {
  if (position) {
    std::copy(position, position + 3, last.goalPosition);
    last.goalFlags |= kIKGoalPosition;
  }
  if (orientation) {
    last.goalFrame.SetIdentity();
    Atlas::MatrixRotateEuler(last.goalFrame, Atlas::kRotateXYZ, orientation[0], orientation[1], orientation[2]);
    last.goalFlags |= kIKGoalOrientation;
  }
  for (int n = 0; n < chain.ParameterJoints(); ++n) {
    IKJoint& joint = *chain.joints[std::size_t(n)];
    std::copy(joint.angles, joint.angles + 3, joint.startAngles);
    std::copy(joint.position, joint.position + 3, joint.startAngles + 3);
  }
}

int IKEngine::UpdateLimitFlags(IKChain* chain) {
  if (!chain) return 0;
  chain->freeCount = 0;
  chain->anyLimits = 0;
  for (int n = 0; n < chain->ParameterJoints(); ++n) {
    IKJoint& joint = *chain->joints[std::size_t(n)];
    if (joint.limitMask) chain->anyLimits = 1;
    for (int k = 0; k < 3; ++k) {
      // Limits that leave no range, such as 0.5 and 0.5, turn into a lock before the free axes are
      // counted. This function only adds lock bits; it does not take them away.
      if (joint.MinEnabled(k) && joint.MaxEnabled(k) && joint.rotationMin[k] >= joint.rotationMax[k])
        joint.lockBits |= 1u << k;
      if (!joint.Locked(k)) ++chain->freeCount;
    }
  }
  IKChainResetLimitHits(*chain);
  return 0;
}

// Needs an up-to-date worldFrame. If the frame cannot be inverted, the point comes back unchanged
// in world coordinates.
Vector3 IKEngine::LocalPoint(const IKJoint& joint, const double p[3]) {
  Matrix4 inverse = joint.worldFrame;
  Vector3 v = V(p);
  if (inverse.Invert()) v.TransformPoint(inverse);
  return v;
}

Vector3 IKEngine::LocalDirection(const IKJoint& joint, const Vector3& d) {
  Matrix4 inverse = joint.worldFrame;
  Vector3 v = d;
  if (inverse.Invert()) v.TransformDirection(inverse);
  return v;
}

// Changes only the angles; the caller reruns forward kinematics. With closest set, the equivalent
// Euler triple nearest the current angles is taken, so that a small turn does not show up as a
// large jump in the channels.
void IKEngine::TurnJoint(IKJoint& joint, const QuaternionD& q, bool closest) {
  EulerAngles turn(0, 0, 0, joint.rotationOrder);
  turn.FromQuaternion(q);
  const EulerAngles current(joint.angles[0], joint.angles[1], joint.angles[2], joint.rotationOrder);
  // The turn is expressed in the joint's own frame, so it acts before the
  // joint's current rotation.
  turn.Compose(current);
  if (closest) turn.SetClosestTo(current);
  const double values[3] = {turn.x, turn.y, turn.z};
  joint.SetAnglesFromEuler(values);
  joint.WrapAngles();
}

// The turn about p0 that swings the direction to p1 onto the direction to p2.
void IKEngine::RotationTo(const Vector3& p0, const Vector3& p1, const Vector3& p2, QuaternionD& out) {
  const Vector3 u = Minus(p1, p0), w = Minus(p2, p0);
  const double lengths = u.Length() * w.Length();
  const double c = lengths <= 1e-5 ? 0.0 : u.Dot(w) / lengths;
  // For opposite directions the shortest turn has no unique axis, so a half turn about some
  // perpendicular is used. Lengths too short to measure give c = 0 and skip this case.
  if (std::fabs(c + 1.0) < 1e-5) {
    out = QuaternionD::FromAxisAngle(kIKPi, Perpendicular(w));
    return;
  }
  out.SetRotationBetween(u, w);
}

// The turn about axis that brings w into the half-plane of v. Only the parts across the axis
// count: about z, v = (1, 0, 5) acts as (1, 0, 0). On false, out is untouched, because a vector
// along the axis has no direction around it.
bool IKEngine::RotationAbout(const Vector3& v, const Vector3& w, const Vector3& axis, QuaternionD& out) {
  if (axis.LengthSquared() <= 1e-5 || Parallel(v, axis) || Parallel(w, axis)) return false;
  Vector3 n = axis;
  n.Normalize();
  const Vector3 pv = Minus(v, Vector3(n).Scale(v.Dot(n)));
  const Vector3 pw = Minus(w, Vector3(n).Scale(w.Dot(n)));
  const double lengths = pv.Length() * pw.Length();
  const double c = lengths <= 1e-5 ? 0.0 : pv.Dot(pw) / lengths;
  if (std::fabs(c + 1.0) < 1e-5) {
    out = QuaternionD::FromAxisAngle(kIKPi, n);
    return true;
  }
  out.SetRotationBetween(pw, pv);
  return true;
}

int IKEngine::AimRoot(IKChain* chain) {
  if (!chain || !chain->First() || !chain->Last() || chain->count < 2) return kIKNoChain;
  IKJoint& first = *chain->First();
  // With all three axes locked the root cannot turn; this reports reached without measuring the
  // miss.
  if ((first.lockBits & 7u) == 7u) return kIKReached;
  // Starting again from the saved angles keeps turns from earlier solves from piling up on the
  // root. The other joints keep their present angles, so the chain is swung as one rigid piece.
  std::copy(first.savedAngles, first.savedAngles + 3, first.angles);
  first.ClampAngles();
  IKChainForwardKinematics(*chain, -1);
  const IKJoint& last = *chain->Last();
  QuaternionD q;
  RotationTo(LocalPoint(first, first.worldPosition), LocalPoint(first, last.worldPosition),
             LocalPoint(first, last.goalPosition), q);
  TurnJoint(first, q, true);
  IKChainForwardKinematics(*chain, -1);
  return GoalMiss(*chain) < 1e-5 ? kIKReached : kIKMissed;
}

// Straightens the chain toward the goal from the root outward. The forward pass inside the loop is
// needed because each turn moves the frames of the joints after it. The result is kept in snapshot
// for Stretch to reuse.
void IKEngine::PointJoints(IKChain& chain) {
  for (int n = 0; n + 1 < chain.count; ++n) {
    IKJoint& joint = *chain.joints[std::size_t(n)];
    const IKJoint& child = *chain.joints[std::size_t(n + 1)];
    QuaternionD q;
    RotationTo(LocalPoint(joint, joint.worldPosition), LocalPoint(joint, child.worldPosition),
               LocalPoint(joint, chain.Last()->goalPosition), q);
    TurnJoint(joint, q, true);
    std::copy(joint.angles, joint.angles + 3, joint.snapshot);
    IKChainForwardKinematics(chain, -1);
  }
}

bool IKEngine::ApplySwivel(IKChain& chain) {
  if (chain.count < 2) return false;
  IKJoint& first = *chain.First();
  const IKJoint& second = *chain.Joint(1);
  const IKJoint& last = *chain.Last();
  // Turning the first joint about the line from root to tip moves the joints between them but
  // leaves the tip in place, so the swivel can be applied after the goal has been met.
  const Vector3 line = LocalDirection(first, Minus(V(last.worldPosition), V(first.worldPosition)));
  QuaternionD q;
  bool ran = false;
  if (V(chain.pole).Length() > 1e-5) {
    // The pole is stored in the base frame, so it goes to the world first and then into the first
    // joint's frame, where the bone and line are also expressed. A copy is converted; chain.pole
    // keeps its value.
    double pole[3] = {chain.pole[0], chain.pole[1], chain.pole[2]};
    IKChainBaseToWorld(chain, pole);
    const Vector3 localPole = LocalDirection(first, V(pole));
    const Vector3 bone = LocalDirection(first, Minus(V(second.worldPosition), V(first.worldPosition)));
    RotationAbout(localPole, bone, line, q);
    ran = true;
  }
  // The twist comes on top of the pole turn, about the same line. Values within 1e-5 of zero are
  // skipped, and if the pole is also absent the caller is told that nothing moved.
  if (std::fabs(chain.twist) > 1e-5) {
    q.MultiplyBy(QuaternionD::FromAxisAngle(-chain.twist, line));
    ran = true;
  }
  if (ran) TurnJoint(first, q, true);
  return ran;
}

int IKEngine::Stretch(IKChain* chain) {
  if (!chain || chain->count < 2) return kIKNoChain;
  // Only the first miss in a row straightens the chain; later ones restore that snapshot and aim
  // the root again, so the stretched shape stays steady while the goal moves about out of range.
  // The engines zero recoverCount once a goal is back in reach.
  if (chain->recoverCount == 0) {
    IKChainRestoreSavedAngles(*chain);
    IKChainClampAll(*chain);
    IKChainForwardKinematics(*chain, -1);
    PointJoints(*chain);
  }
  ++chain->recoverCount;
  IKChainRestoreSnapshot(*chain);
  IKChainClampAll(*chain);
  AimRoot(chain);
  if (ApplySwivel(*chain)) IKChainForwardKinematics(*chain, -1);
  return kIKMissed;
}

// Solves the triangle by the law of cosines. The angle between the bone directions is measured
// from straight: with both bones 1 long, a goal at distance 2 gives x = 1 and angle 0, and a
// squared distance of 2 gives x = 0 and 90 degrees. False means that a bone has no length and the
// turns were not set.
bool IKEngine2B::TwoBone(const Vector3& root, const Vector3& elbow, const Vector3& tip, const Vector3& goal,
                         QuaternionD& rootTurn, QuaternionD& elbowTurn) {
  const Vector3 a = Minus(elbow, root), b = Minus(tip, elbow), d = Minus(goal, root);
  const double la = a.Length(), lb = b.Length();
  if (la <= 1e-12 || lb <= 1e-12) return false;
  Vector3 n;
  a.Cross(n, b);
  const double current = a.Angle(b);
  // The clamp keeps acos defined when the distance is slightly too long or too short for the
  // bones.
  const double x = std::clamp((d.LengthSquared() - la * la - lb * lb) / (2.0 * la * lb), -1.0, 1.0);
  const double required = std::acos(x);
  // The second bone is bent by the difference between required and current angle; the root then
  // turns the resulting reach onto the goal direction. elbowTurn, by contrast, holds the whole
  // angle from straight.
  Vector3 bent = b;
  QuaternionD::FromAxisAngle(required - current, n).RotateVector(bent);
  Vector3 reach;
  Vector3::Sum(reach, a, bent);
  rootTurn.SetRotationBetween(reach, d);
  elbowTurn = QuaternionD::FromAxisAngle(required, n);
  return true;
}

void IKEngine2B::AimElbow(IKChain& chain) {
  if (chain.count < 2) return;
  IKJoint& joint = *chain.Joint(chain.count - 2);
  const IKJoint& last = *chain.Last();
  QuaternionD q;
  RotationTo(LocalPoint(joint, joint.worldPosition), LocalPoint(joint, last.worldPosition),
             LocalPoint(joint, last.goalPosition), q);
  TurnJoint(joint, q, false);
}

int IKEngine2B::Solve(IKChain* chain) {
  if (!chain || chain->count < 2) return kIKNoChain;
  // A single bone has no elbow to bend, so aiming the root is the whole solution.
  if (chain->count == 2) return AimRoot(chain);
  IKJoint* root = chain->First();
  IKJoint* elbow = chain->Joint(1);
  IKJoint* last = chain->Last();
  if (!root || !elbow || !last) return kIKNoChain;
  if (IKChainGoalAtRoot(*chain)) return kIKReached;
  if (IKChainGoalOutOfReach(*chain)) return Stretch(chain);
  chain->recoverCount = 0;
  // Each solve starts from the saved pose, so the result depends on that pose and the goal and not
  // on the previous solution.
  IKChainRestoreSavedAngles(*chain);
  IKChainForwardKinematics(*chain, -1);
  if (IKChainPreBend(*chain)) IKChainForwardKinematics(*chain, -1);
  AimRoot(chain);
  IKChainForwardKinematics(*chain, -1);
  QuaternionD rootTurn, elbowTurn;
  // All four points are taken in the root's frame, and both turns are computed before either is
  // applied.
  if (!TwoBone(LocalPoint(*root, root->worldPosition), LocalPoint(*root, elbow->worldPosition),
               LocalPoint(*root, last->worldPosition), LocalPoint(*root, last->goalPosition), rootTurn, elbowTurn))
    return kIKNoChain;  // a zero-length bone: the pose stays as aimed
  TurnJoint(*root, rootTurn, false);
  // The elbow's angles are replaced, not composed as in TurnJoint, because elbowTurn is measured
  // from the straight pose. The joint's preRotation is divided out so that it is not counted
  // twice.
  EulerAngles bend(0, 0, 0, elbow->rotationOrder);
  bend.FromQuaternion(elbowTurn);
  Matrix4 rotation;
  bend.ToMatrix(rotation);
  Matrix4 inversePre = elbow->preRotation;
  if (inversePre.Invert()) rotation.PostMultiply(inversePre);
  bend.SetFromMatrix(rotation);
  const double values[3] = {bend.x, bend.y, bend.z};
  elbow->SetAnglesFromEuler(values);
  elbow->WrapAngles();
  IKChainForwardKinematics(*chain, -1);
  // What is still missed after the closed solution gets one correction at the joint before the
  // tip.
  if (GoalMiss(*chain) > 1e-5) {
    AimElbow(*chain);
    IKChainForwardKinematics(*chain, -1);
  }
  if (ApplySwivel(*chain)) IKChainForwardKinematics(*chain, -1);
  return GoalMiss(*chain) < 1e-5 ? kIKReached : kIKMissed;
}

int IKEngineCG::UpdateLimitFlags(IKChain* chain) {
  if (!chain) return 0;
  IKEngine::UpdateLimitFlags(chain);
  // A minimiser keeps its chain, so a rebuilt chain gets a new one too.
  if (!minimiser_ || minimiser_->n() != chain->freeCount || minimiserChain_ != chain) {
    minimiser_.reset(new (std::nothrow) CGMinimizer(chain->freeCount, chain, IKChainObjective, IKChainObjectiveGradient));
    minimiserChain_ = minimiser_ ? chain : nullptr;
    if (!minimiser_) return kIKNoMemory;
  }
  // The minimiser starts from the saved pose, clamped and with the root aimed; Solve itself does
  // not go back to it.
  IKChainRestoreSavedAngles(*chain);
  IKChainClampAll(*chain);
  IKChainForwardKinematics(*chain, -1);
  if (IKChainPreBend(*chain)) IKChainForwardKinematics(*chain, -1);
  AimRoot(chain);
  IKChainForwardKinematics(*chain, -1);
  // Parameters are packed joint by joint, skipping locked axes, and the objective must read them
  // in the same order. If joint 0 has only y locked, parameters 0 and 1 are its x and z, and 2 is
  // the first free axis of joint 1.
  int i = 0;
  for (int n = 0; n < chain->ParameterJoints(); ++n) {
    const IKJoint& joint = *chain->joints[std::size_t(n)];
    for (int k = 0; k < 3; ++k) {
      if (joint.Locked(k)) continue;
      minimiser_->p()[i] = float(joint.angles[k]);
      std::uint8_t flags = 0;
      if (joint.MinEnabled(k)) flags |= CGMinimizer::kHasLower, minimiser_->lower()[i] = float(joint.rotationMin[k]);
      if (joint.MaxEnabled(k)) flags |= CGMinimizer::kHasUpper, minimiser_->upper()[i] = float(joint.rotationMax[k]);
      // Overwriting the flags also clears old at-bound marks; CheckBounds sets them anew once the
      // values are in place.
      minimiser_->flags()[i] = flags;
      ++i;
    }
  }
  minimiser_->CheckBounds();
  return 0;
}

int IKEngineCG::Solve(IKChain* chain) {
  // A chain that UpdateLimitFlags has not prepared is refused, since the minimiser holds the
  // pointer to the chain it was built for.
  if (!chain || !minimiser_ || minimiserChain_ != chain || chain->count < 2) return kIKNoChain;
  if (IKChainGoalAtRoot(*chain)) return kIKReached;
  if (IKChainGoalOutOfReach(*chain)) return Stretch(chain);
  chain->recoverCount = 0;
  int converged = minimiser_->step(1e-6f);
  // Called for its effect on the chain, not its value: the line search ends on trial points, and
  // this puts the chain back on the accepted parameters. The first step runs even when the
  // deadline has passed.
  IKChainObjective(chain, minimiser_->p());
  while (!converged && Now() < deadline) {
    converged = minimiser_->step(1e-6f);
    IKChainObjective(chain, minimiser_->p());
    IKChainWrapAll(*chain);
  }
  IKChainForwardKinematics(*chain, -1);
  if (ApplySwivel(*chain)) IKChainForwardKinematics(*chain, -1);
  return GoalMiss(*chain) < 1e-5 ? kIKReached : kIKMissed;
}

void IKEnginePI::PenaltyGradient(const IKChain& chain, IKVecf& g) {
  int c = 0;
  for (int n = 0; n < chain.ParameterJoints(); ++n) {
    const IKJoint& joint = *chain.joints[std::size_t(n)];
    for (int k = 0; k < 3; ++k) {
      // Skips locked axes and those at a limit, so that entry c belongs to the same axis as column
      // c of the Jacobian.
      if (joint.Locked(k) || joint.AtLimit(k)) continue;
      if (++c <= g.size()) g[c] = float(IKChainPenaltyGradient(chain, n, k));
    }
  }
}

int IKEnginePI::Step(double weight, const IKMatf& J, const IKVecf& e, const IKVecf& g, IKVecf& dq) {
  const int m = J.rows(), n = J.columns();
  if (J.Gram(gram_) != 0) return kIKNoMemory;
  if (dq.Resize(n) != 0) return kIKNoMemory;
  // With fewer free axes than goal rows this is least squares, (J^T J) dq = J^T e, and the penalty
  // has no part in it.
  if (n < m) {
    for (int i = 1; i <= n; ++i) dq[i] = e.dot(J, i);
    return gram_.Solve(dq);
  }
  if (work_.Resize(m) != 0) return kIKNoMemory;
  // Moves down the penalty without disturbing the goal: J dq is still e. For J = [1 1], e = 2, g =
  // (1, 0) and weight 0.5, the Gram matrix is 2, work 2.5 / 2 = 1.25, and dq = (0.75, 1.25), which
  // sums to 2.
  for (int i = 1; i <= m; ++i) work_[i] = float(weight) * g.DotRow(J[i]) + e[i];
  if (const int code = gram_.Solve(work_)) return code;
  for (int i = 1; i <= n; ++i) dq[i] = work_.dot(J, i) - float(weight) * g[i];
  return 0;
}

// Walks the tip to the target in linear steps, halving the distance when a step misses. The stack
// holds the final target at the bottom and nearer points above it, so an empty stack after a pop
// means that the final target is the one being tried. On running out of time the pose reached so
// far stays.
int IKEnginePI::SolveSubgoals(IKChain& chain, double tolerance, const Vector3& target, IKMatf& J, IKVecf& e,
                              IKVecf& g, IKVecf& dq) {
  struct Subgoal {
    double tolerance;
    Vector3 target;
  };
  std::vector<Subgoal> stack;
  stack.reserve(kStackCapacity);
  stack.push_back({tolerance, target});
  deepest_ = 1;
  int splits = 0;
  int result = kIKReached;
  while (!stack.empty()) {
    if (Now() > deadline) {
      result = kIKOutOfTime;
      break;
    }
    const Subgoal goal = stack.back();
    stack.pop_back();
    const Vector3 tip = V(chain.Last()->worldPosition);
    const Vector3 err = Minus(goal.target, tip);
    int rows = 0;
    // Counted anew each round, because axes that reach a limit change the width of the Jacobian.
    const int free = IKChainCountFree(chain, rows);
    if (rows == 0 || free == 0) {
      result = kIKMissed;
      break;
    }
    if (J.Resize(rows, free) || e.Resize(rows) || g.Resize(free) || dq.Resize(free)) {
      result = kIKNoMemory;
      break;
    }
    J.Zero();
    IKChainFillJacobian(chain, J);
    e.Zero();
    // Only the three position rows carry an error; further rows, if there are any, ask for no
    // change.
    e[1] = float(err.x), e[2] = float(err.y), e[3] = float(err.z);
    PenaltyGradient(chain, g);
    if (const int code = Step(chain.nullSpaceWeight, J, e, g, dq)) {
      // A failed intermediate point is dropped and the next one is tried from the present pose;
      // only failure on the final target becomes the result.
      if (stack.empty()) result = code;
      continue;
    }
    IKChainApplyStep(chain, dq);
    IKChainWrapAll(chain);
    IKChainForwardKinematics(chain, 0);
    // The linear step was too long to hold, so it is undone and the midpoint goes on top of the
    // same goal. With the tip at 0 and a goal at 8, the stack gets 8 and then 4; if 4 misses too,
    // 4 and then 2. Each midpoint gets three times its parent's tolerance, since it is only a
    // waypoint.
    if (Minus(goal.target, V(chain.Last()->worldPosition)).Length() > goal.tolerance) {
      IKChainUndoStep(chain, dq);
      IKChainForwardKinematics(chain, 0);
      if (int(stack.size()) + 2 > kStackCapacity || splits >= kSplitBudget) {
        if (stack.empty()) result = kIKMissed;
        continue;
      }
      ++splits;
      stack.push_back(goal);
      stack.push_back({3.0 * goal.tolerance, Vector3(tip.x + err.x / 2, tip.y + err.y / 2, tip.z + err.z / 2)});
      deepest_ = std::max(deepest_, int(stack.size()));
    }
    // Refreshes the limit marks before the next round chooses its free axes.
    if (chain.anyLimits) IKChainUpdateLimitHits(chain);
  }
  return result;
}

int IKEnginePI::Solve(IKChain* chain) {
  if (!chain || chain->count < 2) return kIKNoChain;
  if (IKChainGoalReachedB(*chain)) {
    AimRoot(chain);
    if (ApplySwivel(*chain)) IKChainForwardKinematics(*chain, -1);
    return kIKReached;
  }
  if (IKChainGoalAtRoot(*chain)) return kIKReached;
  if (IKChainGoalOutOfReach(*chain)) return Stretch(chain);
  chain->recoverCount = 0;
  IKChainRestoreSavedAngles(*chain);
  IKChainClampAll(*chain);
  IKChainForwardKinematics(*chain, -1);
  if (IKChainPreBend(*chain)) IKChainForwardKinematics(*chain, -1);
  const int aimed = AimRoot(chain);
  if (chain->count == 2) return aimed;
  double relative[3];
  // The offset from root to goal is a direction, so converting it to the base frame needs no
  // origin.
  for (int c = 0; c < 3; ++c) relative[c] = chain->Last()->goalPosition[c] - chain->First()->worldPosition[c];
  IKChainWorldToBase(*chain, relative);
  int rows = 0, columns = 0;
  IKChainJacobianSize(*chain, rows, columns);
  IKMatf J(rows, columns);
  IKVecf e(rows), g(columns), dq(columns);
  IKChainForwardKinematics(*chain, 0);
  // Without the base the root sits at its own position; the target is
  // measured from there so that both live in the same space.
  const IKJoint& root = *chain->First();
  const Vector3 target(relative[0] + root.worldPosition[0], relative[1] + root.worldPosition[1],
                       relative[2] + root.worldPosition[2]);
  // The tolerance scales with the chain: a length of 50 gives 5e-4.
  const int result = SolveSubgoals(*chain, 1e-5 * chain->length, target, J, e, g, dq);
  // Back to world poses with the base, which the swivel works from.
  IKChainForwardKinematics(*chain, -1);
  if (ApplySwivel(*chain)) IKChainForwardKinematics(*chain, -1);
  return result;
}

// An unknown kind, such as 3, gives null, which the caller has to handle.
std::unique_ptr<IKEngine> IKEngineCreate(std::int32_t kind) {
  switch (kind) {
    case 0: return std::make_unique<IKEnginePI>();
    case 1: return std::make_unique<IKEngineCG>();
    case 2: return std::make_unique<IKEngine2B>();
    default: return nullptr;
  }
}
