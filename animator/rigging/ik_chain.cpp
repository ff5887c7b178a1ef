/*
 * Turns the joints' angles into world frames and compares those frames with the goals, for an
 * iterative minimiser and for solvers that step through a Jacobian. Forward kinematics leaves
 * pivots, rotation axes, positions and frames in the joints; the derivatives, goal tests, length
 * and pre-bend read that stored state, so it has to run after angles change. Angles become solver
 * parameters through one shared walk over the free axes, whose numbering depends on the lock bits
 * and, for the Jacobian and step functions, on the limit hits. The last joint is the end effector
 * and contributes no parameters.
 */
#include "animator/rigging/ik_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animator/rigging/ik_matrices.h"
#include "base/math/rotation_order.h"

using Atlas::Matrix4;
using Atlas::Vector3;

void IKSolverMessage(int, const char*) {}

namespace {

constexpr double kPi = kIKPi;
constexpr double kOneDegree = 0.017453292519943295;
// Shorter than kOneDegree, so a limit of 180 degrees becomes about 3.14159256, just below pi.
constexpr double kRadiansPerDegree = 0.017453292;

// One elementary rotation: `axis` is the frame row turned about, `slot` the entry of `angles` that
// supplies the amount. The two differ where an order uses an axis twice: order 7 turns about x, y
// and x again, and the second x turn takes its amount from angles[2].
struct EulerStep {
  int axis;
  int slot;
};

// The rotation sequence of each order (index order - 1), first to last.
constexpr EulerStep kOrders[12][3] = {
    {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {2, 2}, {1, 1}}, {{1, 1}, {0, 0}, {2, 2}}, {{1, 1}, {2, 2}, {0, 0}},
    {{2, 2}, {0, 0}, {1, 1}}, {{2, 2}, {1, 1}, {0, 0}}, {{0, 0}, {1, 1}, {0, 2}}, {{0, 0}, {2, 2}, {0, 1}},
    {{1, 1}, {0, 0}, {1, 2}}, {{1, 1}, {2, 2}, {1, 0}}, {{2, 2}, {0, 0}, {2, 1}}, {{2, 2}, {1, 1}, {2, 0}},
};

Vector3 Row(const Matrix4& m, int r) { return Vector3(m.m[r][0], m.m[r][1], m.m[r][2]); }
Vector3 Origin(const Matrix4& m) { return Row(m, 3); }
Vector3 V(const double v[3]) { return Vector3(v[0], v[1], v[2]); }
void Store(const Vector3& v, double out[3]) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
  Vector3 out;
  return a.Cross(out, b);
}
Vector3 Minus(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }

void Apply(Matrix4& frame, const Matrix4& a) { Matrix4::Multiply(frame, a, frame); }

bool IsIdentity(const Matrix4& m) { return m.Equals(Atlas::kIdentityMatrix4); }

// Scene-frame rotation recomposed in the IK frame, in the given order.
Matrix4 MirroredRotation(const Matrix4& m, int order) {
  double x = 0, y = 0, z = 0;
  Atlas::MatrixDecompose(m, order, x, y, z);
  Matrix4 out;
  Atlas::MatrixRotateEuler(out, order, -x * kRadiansPerDegree, -y * kRadiansPerDegree, z * kRadiansPerDegree);
  return out;
}

// Walks every parameter (joint n, axis k) with lock bit clear; with
// `skipLimits` also those at a limit.
template <typename F>
void ForEachParameter(const IKChain& chain, bool skipLimits, F&& f) {
  int p = 0;
  for (int n = 0; n < chain.ParameterJoints(); ++n) {
    const IKJoint& joint = *chain.joints[std::size_t(n)];
    for (int k = 0; k < 3; ++k) {
      if (joint.Locked(k) || (skipLimits && joint.AtLimit(k))) continue;
      f(n, k, ++p);
    }
  }
}

// The floor keeps the division by reach squared finite when the reach is zero.
double ReachOf(const IKChain& chain) { return std::max(double(chain.reach), 1e-12); }

}  // namespace

void IKJoint::WrapAngles() {
  for (double& a : angles) {
    // fmod keeps the sign and leaves a value within one turn, so a single correction is enough:
    // 3.5 pi becomes 1.5 pi, then -0.5 pi.
    a = std::fmod(a, 2 * kPi);
    if (a > kPi) a -= 2 * kPi;
    if (a < -kPi) a += 2 * kPi;
  }
}

void IKJoint::SetAnglesLimited(const double values[3]) {
  for (int k = 0; k < 3; ++k) {
    if (Locked(k)) continue;
    double v = values[k];
    if (MinEnabled(k)) v = std::max(v, rotationMin[k]);
    if (MaxEnabled(k)) v = std::min(v, rotationMax[k]);
    angles[k] = v;
  }
}

// An angle that already lies outside a limit gets a step back to that limit, even against the
// requested direction. With angle 0.9, maximum 1.0 and step 0.3 the result is 0.1.
double IKJoint::LimitStep(int k, double step) const {
  if (MinEnabled(k) && angles[k] + step < rotationMin[k]) step = rotationMin[k] - angles[k];
  if (MaxEnabled(k) && angles[k] + step > rotationMax[k]) step = rotationMax[k] - angles[k];
  return step;
}

void IKJoint::ClampAngles() {
  for (int k = 0; k < 3; ++k) {
    if (MinEnabled(k)) angles[k] = std::max(angles[k], rotationMin[k]);
    if (MaxEnabled(k)) angles[k] = std::min(angles[k], rotationMax[k]);
  }
}

// The comparison is strict, so an angle exactly on its limit is not a hit. Run this before
// ClampAngles, because clamped angles no longer show which limits were passed.
void IKJoint::UpdateLimitHits() {
  limitHits = 0;
  for (int k = 0; k < 3; ++k) {
    if ((MinEnabled(k) && rotationMin[k] > angles[k]) || (MaxEnabled(k) && angles[k] > rotationMax[k]))
      limitHits |= 1u << k;
  }
}

// The limits arrive in either order and are sorted first, then negated and swapped for x and y. On
// x, -30 to 90 degrees becomes -90 to 30, stored as about -1.5708 to 0.5236 radians.
void IKJoint::SetRotationLimits(const double minimum[3], const double maximum[3]) {
  for (int k = 0; k < 3; ++k) {
    double lo = std::min(minimum[k], maximum[k]) * kRadiansPerDegree;
    double hi = std::max(minimum[k], maximum[k]) * kRadiansPerDegree;
    if (k < 2) {  // mirrored axes: [a, b] becomes [-b, -a]
      const double t = lo;
      lo = -hi;
      hi = -t;
    }
    rotationMin[k] = lo;
    rotationMax[k] = hi;
  }
}

// Decomposes with the joint's current rotationOrder, which must therefore be set first; the same
// holds for SetLinkMatrix.
void IKJoint::SetPreRotation(const Matrix4& m) { preRotation = MirroredRotation(m, rotationOrder); }

void IKJoint::SetLinkMatrix(const Matrix4& m) {
  linkMatrix = MirroredRotation(m, rotationOrder);
  linkMatrix.m[3][0] = m.m[3][0];
  linkMatrix.m[3][1] = m.m[3][1];
  linkMatrix.m[3][2] = -m.m[3][2];
}

void IKJoint::GetAngles(double out[3]) const { out[0] = -angles[0], out[1] = -angles[1], out[2] = angles[2]; }
void IKJoint::GetPosition(double out[3]) const { out[0] = position[0], out[1] = position[1], out[2] = -position[2]; }
void IKJoint::GetScale(double out[3]) const { std::copy(scale, scale + 3, out); }

// Types 0 to 9 come from the table. Other values count only when bit 15 is set, and then their two
// lowest groups of three bits trade places: 0x8008 gives 1, a locked x rotation, and 0x8001 gives
// 8, a locked x translation. Without bit 15 nothing is locked.
std::uint32_t IKJointTypeLockBits(std::int32_t jointType) {
  static constexpr std::uint32_t kPresets[10] = {0, 16, 17, 21, 56, 27, 57, 31, 59, 63};
  if (jointType >= 0 && jointType <= 9) return kPresets[jointType];
  const auto word = std::uint32_t(jointType);
  if (!(word & 0x8000u)) return 0;
  return ((word >> 3) & 7u) | ((word & 7u) << 3);
}

// Takes ownership and keeps `count` equal to the vector's size, which the index checks and loops
// rely on. freeCount is left as it was.
void IKChainAppendJoint(IKChain& chain, std::unique_ptr<IKJoint> joint) {
  chain.joints.push_back(std::move(joint));
  chain.count = std::int32_t(chain.joints.size());
}

// Destroys the joints, so raw pointers obtained from Joint() or the neighbour lookups dangle
// afterwards.
void IKChainClearJoints(IKChain& chain) {
  chain.joints.clear();
  chain.count = 0;
  chain.freeCount = 0;
}

void IKChainDestroy(IKChain* chain) { delete chain; }

int IKChainIndexOf(const IKChain& chain, const IKJoint* joint) {
  for (int i = 0; i < chain.count; ++i)
    if (chain.joints[std::size_t(i)].get() == joint) return i;
  return -1;
}

IKJoint* IKChainNextJoint(IKChain& chain, const IKJoint* joint) {
  const int i = IKChainIndexOf(chain, joint);
  // The test for a joint that is not in the chain is needed because -1 + 1 would return the root.
  // After the last joint, Joint() gives null.
  return i < 0 ? nullptr : chain.Joint(i + 1);
}

IKJoint* IKChainPreviousJoint(IKChain& chain, const IKJoint* joint) {
  const int i = IKChainIndexOf(chain, joint);
  return i <= 0 ? nullptr : chain.Joint(i - 1);
}

// Mixes two rows and leaves row 3 alone, so the frame turns about its own origin. The pairs are
// cyclic, which gives the three axes the same sense of rotation. From the identity, 90 degrees
// about axis 2 makes row 0 (0, 1, 0) and row 1 (-1, 0, 0).
void IKEulerRotate(Matrix4& frame, int axis, double angle) {
  static constexpr int kPairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  const int a = kPairs[axis][0], b = kPairs[axis][1];
  const double c = std::cos(angle), s = std::sin(angle);
  for (int col = 0; col < 4; ++col) {
    const double ra = frame.m[a][col], rb = frame.m[b][col];
    frame.m[a][col] = c * ra + s * rb;
    frame.m[b][col] = c * rb - s * ra;
  }
}

// On a bad order the frame is left unrotated and the joint keeps its previous axes. The check must
// precede the table lookup, which subtracts 1 from the order.
bool IKEulerApplyOrder(IKJoint& joint, Matrix4& frame, int index) {
  if (!Atlas::IsRotationOrder(joint.rotationOrder)) {
    char text[64];
    std::snprintf(text, sizeof text, "joint %d: bad rotation order %ld\r", index, long(joint.rotationOrder));
    IKSolverMessage(7, text);
    return false;
  }
  const EulerStep(&steps)[3] = kOrders[joint.rotationOrder - 1];
  // Each turn is multiplied in on the left, so the sequence is applied from its last step to its
  // first. The axis is recorded just before its own turn, when the row holds the world direction
  // about which that angle swings the rest of the chain; the derivatives depend on this.
  for (int s = 2; s >= 0; --s) {
    const EulerStep& step = steps[s];
    for (int c = 0; c < 3; ++c) joint.axes[step.slot][c] = frame.m[step.axis][c];
    IKEulerRotate(frame, step.axis, joint.angles[step.slot]);
  }
  return true;
}

void IKChainSetBaseMatrix(IKChain& chain, const Matrix4& sceneMatrix, int rotationOrder) {
  chain.baseMatrix = MirroredRotation(sceneMatrix, rotationOrder);
  chain.baseMatrix.m[3][0] = sceneMatrix.m[3][0];
  chain.baseMatrix.m[3][1] = sceneMatrix.m[3][1];
  chain.baseMatrix.m[3][2] = -sceneMatrix.m[3][2];
}

void IKChainBaseToWorld(const IKChain& chain, double v[3]) {
  Vector3 out = V(v);
  out.TransformDirection(chain.baseMatrix);
  Store(out, v);
}

// Taking dot products with the rows multiplies by the transpose, which undoes the base rotation
// because its rows are orthonormal. The result is collected in `out` since `v` is still read for
// the later rows.
void IKChainWorldToBase(const IKChain& chain, double v[3]) {
  const auto& m = chain.baseMatrix.m;
  double out[3];
  for (int r = 0; r < 3; ++r) out[r] = v[0] * m[r][0] + v[1] * m[r][1] + v[2] * m[r][2];
  std::copy(out, out + 3, v);
}

// `frame` travels down the chain while `s` carries the accumulated scale beside it. Writes
// pivotWorld, axes, worldPosition and worldFrame of the joints from `start` on; earlier joints
// keep their values, so a partial pass is valid only if they are up to date.
void IKChainForwardKinematics(IKChain& chain, int start) {
  Matrix4 frame;
  if (start < 0) frame = chain.baseMatrix;
  else if (start > 0 && chain.Joint(start - 1)) frame = chain.Joint(start - 1)->worldFrame;
  double s[3] = {chain.baseScale[0], chain.baseScale[1], chain.baseScale[2]};
  for (int i = std::max(start, 0); i < chain.count; ++i) {
    IKJoint& joint = *chain.joints[std::size_t(i)];
    const std::uint32_t flags = joint.composeFlags;
    if (!(flags & kIKInheritRotation)) {
      // The origin is saved because SetIdentity would clear it: dropping the inherited rotation
      // must not move the joint.
      const Vector3 origin = Origin(frame);
      frame.SetIdentity();
      frame.m[3][0] = origin.x, frame.m[3][1] = origin.y, frame.m[3][2] = origin.z;
    }
    if (!(flags & kIKInheritTranslation)) frame.m[3][0] = frame.m[3][1] = frame.m[3][2] = 0.0;
    if (!(i == 0 && start == 0)) {
      frame.Translate(joint.linkOffset[0], joint.linkOffset[1], joint.linkOffset[2]);
      if (flags & kIKLinkMatrixPresent) {
        // The link matrix is undone on the way in and applied again after the rotation, so the
        // joint turns in the space without it. A matrix that cannot be inverted skips just the
        // undoing.
        Matrix4 inverse = joint.linkMatrix;
        if (inverse.Invert()) Apply(frame, inverse);
      }
      if ((flags & kIKPreRotationPresent) && (flags & kIKPreRotationFirst)) Apply(frame, joint.preRotation);
    }
    frame.Translate(joint.secondPoint[0] + joint.position[0], joint.secondPoint[1] + joint.position[1],
                    joint.secondPoint[2] + joint.position[2]);
    // Taken between the two secondPoint translations, this is the point that the joint's own
    // rotation leaves fixed, and so the centre used by IKChainPositionDerivative. worldPosition is
    // read after the translation back and can differ from it.
    Store(Origin(frame), joint.pivotWorld);
    IKEulerApplyOrder(joint, frame, i);
    frame.Translate(-joint.secondPoint[0], -joint.secondPoint[1], -joint.secondPoint[2]);
    if ((flags & kIKPreRotationPresent) && !(flags & kIKPreRotationFirst)) Apply(frame, joint.preRotation);
    Store(Origin(frame), joint.worldPosition);
    if (!joint.linkType2) {
      // Here the scale goes into worldFrame but not into the travelling frame, so offsets further
      // down are not stretched by it. Without the inherit flag the accumulated scale starts again
      // from this joint's own.
      for (int k = 0; k < 3; ++k) s[k] = (flags & kIKInheritScale) ? joint.scale[k] * s[k] : joint.scale[k];
      joint.worldFrame = frame;
      joint.worldFrame.Scale(s[0], s[1], s[2]);
      if (flags & kIKLinkMatrixPresent) {
        Apply(joint.worldFrame, joint.linkMatrix);
        Apply(frame, joint.linkMatrix);
      }
    } else {
      // Here the scale enters the travelling frame itself, and therefore later offsets too; `s`
      // returns to 1 so that it is not applied twice.
      frame.Scale(joint.scale[0] * s[0], joint.scale[1] * s[1], joint.scale[2] * s[2]);
      s[0] = s[1] = s[2] = 1.0;
      if (flags & kIKLinkMatrixPresent) Apply(frame, joint.linkMatrix);
      joint.worldFrame = frame;
    }
  }
}

// Change of joint i's world position per radian of angle k of joint j: the world axis crossed with
// the arm from the pivot. With axis (0, 0, 1), the pivot at the origin and the position at (2, 0,
// 0) it is (0, 2, 0). Needs axes and positions from a current forward pass.
Vector3 IKChainPositionDerivative(const IKChain& chain, int j, int k, int i) {
  int a = -1, b = -1;
  for (int n = j + 1; n <= i; ++n) {
    const std::uint32_t flags = chain.joints[std::size_t(n)]->composeFlags;
    // `a` ends as the last joint that drops translation and `b` as the first that drops rotation.
    // Past `a` positions are measured from the world origin, so the arm starts at zero; past `b`
    // the turn no longer spreads, so the arm ends there.
    if (!(flags & kIKInheritTranslation)) a = n;
    if (!(flags & kIKInheritRotation) && b < 0) b = n;
  }
  // With rotation already dropped when the origin is reset, nothing of joint j's turn is left.
  if (a >= 0 && b >= 0 && a >= b) return Vector3();
  const IKJoint& joint = *chain.joints[std::size_t(j)];
  const Vector3 from = a >= 0 ? Vector3() : V(joint.pivotWorld);
  const Vector3 to = V(chain.joints[std::size_t(b >= 0 ? b : i)]->worldPosition);
  return Cross(V(joint.axes[k]), Minus(to, from));
}

// Change of a direction `v` fixed to joint i's frame. Directions ignore translation, so just a
// dropped rotation between the two joints makes it zero.
Vector3 IKChainFrameDerivative(const IKChain& chain, int j, int k, int i, const Vector3& v) {
  for (int n = j + 1; n <= i; ++n)
    if (!(chain.joints[std::size_t(n)]->composeFlags & kIKInheritRotation)) return Vector3();
  return Cross(V(chain.joints[std::size_t(j)]->axes[k]), v);
}

// Weighted squared distance from the rest angle and from the start angle, each counted only when
// its goal flag is set. With weight 0.1, stiffness 1 and an angle 0.5 from rest the term is 0.025,
// and IKChainPenaltyGradient gives 0.1. Change the two functions together.
double IKChainPenalty(const IKChain& chain, int n, int k) {
  const IKJoint& joint = *chain.joints[std::size_t(n)];
  double f = 0.0;
  if (joint.goalFlags & kIKGoalStiffness) {
    const float d = float(joint.angles[k]) - float(joint.restAngles[k]);
    f += double(chain.stiffnessWeight) * joint.stiffness[k] * double(d * d);
  }
  if (joint.goalFlags & kIKGoalDamping) {
    const float d = float(joint.angles[k]) - float(joint.startAngles[k]);
    f += double(chain.dampingWeight) * joint.viscosity[k] * double(d * d);
  }
  return f;
}

double IKChainPenaltyGradient(const IKChain& chain, int n, int k) {
  const IKJoint& joint = *chain.joints[std::size_t(n)];
  double g = 0.0;
  if (joint.goalFlags & kIKGoalStiffness)
    g += 2.0 * double(chain.stiffnessWeight) * joint.stiffness[k] * (joint.angles[k] - joint.restAngles[k]);
  if (joint.goalFlags & kIKGoalDamping)
    g += 2.0 * double(chain.dampingWeight) * joint.viscosity[k] * (joint.angles[k] - joint.startAngles[k]);
  return g;
}

namespace {

double SquaredRowError(const Matrix4& a, const Matrix4& b, int r) { return Minus(Row(a, r), Row(b, r)).LengthSquared(); }

}  // namespace

// Writes the parameters into the joints and reruns forward kinematics from the base, so the chain
// is left posed at the point evaluated. Axes at a limit still count as parameters here, unlike in
// the Jacobian functions.
float IKChainObjective(void* user, const float* parameters) {
  IKChain& chain = *static_cast<IKChain*>(user);
  ForEachParameter(chain, false, [&](int n, int k, int p) {
    IKJoint& joint = *chain.joints[std::size_t(n)];
    // Angles are doubles and parameters floats; an angle whose float value already matches is left
    // alone so that it keeps its extra digits.
    if (float(joint.angles[k]) != parameters[p - 1]) joint.angles[k] = parameters[p - 1];
  });
  IKChainForwardKinematics(chain, -1);
  const double reach = ReachOf(chain);
  double f = 0.0;
  // Goals on the root are skipped, since no joint above it in the chain could move it.
  for (int i = 1; i < chain.count; ++i) {
    const IKJoint& joint = *chain.joints[std::size_t(i)];
    if (joint.goalFlags & kIKGoalPosition) {
      const Vector3 e = Minus(V(joint.worldPosition), V(joint.goalPosition));
      // Dividing by the squared reach makes the term independent of scene size: an error of 0.5
      // with reach 2 contributes 0.0625 at weight 1.
      f += double(chain.positionWeight) * e.LengthSquared() / (reach * reach);
    }
    if (joint.goalFlags & kIKGoalOrientation) {
      // Two rows are enough: in a rotation the third follows from them.
      f += double(chain.orientationWeight) *
           (SquaredRowError(joint.worldFrame, joint.goalFrame, 0) + SquaredRowError(joint.worldFrame, joint.goalFrame, 1));
    }
  }
  ForEachParameter(chain, false, [&](int n, int k, int) { f += IKChainPenalty(chain, n, k); });
  return float(f);
}

// Ignores the parameter argument and reads the pose stored in the chain, so IKChainObjective must
// have been evaluated last at the same point.
void IKChainObjectiveGradient(void* user, const float*, float* gradient) {
  const IKChain& chain = *static_cast<IKChain*>(user);
  // Assigns where the later passes add, which is what initialises the gradient; it has to come
  // first.
  ForEachParameter(chain, false, [&](int n, int k, int p) { gradient[p - 1] = float(IKChainPenaltyGradient(chain, n, k)); });
  const double reach = ReachOf(chain);
  for (int i = 1; i < chain.count; ++i) {
    const IKJoint& joint = *chain.joints[std::size_t(i)];
    if (joint.goalFlags & kIKGoalPosition) {
      Vector3 e = Minus(V(joint.worldPosition), V(joint.goalPosition));
      e.Scale(2.0 * double(chain.positionWeight) / (reach * reach));
      ForEachParameter(chain, false, [&](int n, int k, int p) {
        // Only angles of joints before i enter its goal terms.
        if (n < i) gradient[p - 1] += float(e.Dot(IKChainPositionDerivative(chain, n, k, i)));
      });
    }
    if (joint.goalFlags & kIKGoalOrientation) {
      const Vector3 row0 = Row(joint.worldFrame, 0), row1 = Row(joint.worldFrame, 1);
      Vector3 e0 = Minus(row0, Row(joint.goalFrame, 0)), e1 = Minus(row1, Row(joint.goalFrame, 1));
      e0.Scale(2.0 * double(chain.orientationWeight));
      e1.Scale(2.0 * double(chain.orientationWeight));
      ForEachParameter(chain, false, [&](int n, int k, int p) {
        if (n < i)
          gradient[p - 1] += float(e0.Dot(IKChainFrameDerivative(chain, n, k, i, row0)) +
                                   e1.Dot(IKChainFrameDerivative(chain, n, k, i, row1)));
      });
    }
  }
}

void IKChainSaveAngles(IKChain& chain) {
  for (int n = 0; n < chain.ParameterJoints(); ++n) {
    IKJoint& j = *chain.joints[std::size_t(n)];
    std::copy(j.angles, j.angles + 3, j.savedAngles);
  }
}

void IKChainRestoreSavedAngles(IKChain& chain) {
  for (int n = 0; n < chain.ParameterJoints(); ++n) {
    IKJoint& j = *chain.joints[std::size_t(n)];
    std::copy(j.savedAngles, j.savedAngles + 3, j.angles);
  }
}

void IKChainClampAll(IKChain& chain) {
  for (int n = 0; n < chain.ParameterJoints(); ++n) chain.joints[std::size_t(n)]->ClampAngles();
}

// Unlike IKChainRestoreSavedAngles this leaves the root's angles as they are.
void IKChainRestoreSnapshot(IKChain& chain) {
  for (int n = 1; n < chain.count - 1; ++n) {
    IKJoint& j = *chain.joints[std::size_t(n)];
    std::copy(j.snapshot, j.snapshot + 3, j.angles);
  }
}

void IKChainWrapAll(IKChain& chain) {
  for (auto& j : chain.joints) j->WrapAngles();
}

// Makes axes that were held at a limit count as free again, which changes the column numbering of
// the Jacobian.
void IKChainResetLimitHits(IKChain& chain) {
  for (auto& j : chain.joints) j->limitHits = 0;
}

void IKChainUpdateLimitHits(IKChain& chain) {
  for (int n = 0; n < chain.ParameterJoints(); ++n) chain.joints[std::size_t(n)]->UpdateLimitHits();
}

// Returns the sum without storing it in chain.length, and measures whatever pose the last forward
// pass left.
double IKChainLength(const IKChain& chain) {
  double length = 0.0;
  for (int i = 1; i < chain.count; ++i)
    length += Minus(V(chain.joints[std::size_t(i)]->worldPosition), V(chain.joints[std::size_t(i - 1)]->worldPosition)).Length();
  return length;
}

namespace {

int RowsOf(const IKChain& chain) {
  const IKJoint* last = chain.Joint(chain.count - 1);
  return last && (last->goalFlags & kIKGoalOrientation) ? 6 : 3;
}

}  // namespace

// Reports the stored freeCount, whereas IKChainCountFree counts afresh and does not store its
// result; the caller has to keep the two in step.
void IKChainJacobianSize(const IKChain& chain, int& rows, int& columns) {
  rows = RowsOf(chain);
  columns = chain.freeCount;
}

int IKChainCountFree(const IKChain& chain, int& rows) {
  rows = RowsOf(chain);
  int free = 0;
  ForEachParameter(chain, true, [&](int, int, int) { ++free; });
  return free;
}

// Each free axis gets one column: the end effector's velocity in rows 1 to 3 and, with six rows,
// the world axis as angular velocity in rows 4 to 6. Indices start at 1.
void IKChainFillJacobian(const IKChain& chain, IKMatf& jacobian) {
  const int last = chain.count - 1;
  const bool orientation = jacobian.rows() >= 6;
  int c = 0;
  ForEachParameter(chain, true, [&](int n, int k, int) {
    // Returns from the callback, not from the walk; axes beyond the matrix width are passed over.
    if (++c > jacobian.columns()) return;
    const Vector3 d = IKChainPositionDerivative(chain, n, k, last);
    jacobian[1][c] = float(d.x), jacobian[2][c] = float(d.y), jacobian[3][c] = float(d.z);
    if (orientation) {
      const double* axis = chain.joints[std::size_t(n)]->axes[k];
      jacobian[4][c] = float(axis[0]), jacobian[5][c] = float(axis[1]), jacobian[6][c] = float(axis[2]);
    }
  });
}

void IKChainApplyStep(IKChain& chain, IKVecf& step) {
  int c = 0;
  ForEachParameter(chain, true, [&](int n, int k, int) {
    if (++c > step.size()) return;
    IKJoint& joint = *chain.joints[std::size_t(n)];
    // The step actually taken is kept so that undoing it restores the angle.
    step[c] = float(joint.LimitStep(k, step[c]));
    joint.angles[k] += step[c];
  });
}

// Matches steps to axes by position, so the limit hits must not be updated between applying and
// undoing. If the first free axis became a hit, the second would take back the first one's step.
void IKChainUndoStep(IKChain& chain, const IKVecf& step) {
  int c = 0;
  ForEachParameter(chain, true, [&](int n, int k, int) {
    if (++c > step.size()) return;
    chain.joints[std::size_t(n)]->angles[k] -= step[c];
  });
}

namespace {

// Reads front and back of the vector, so callers must rule out an empty chain first.
double GoalDistanceFromRoot(const IKChain& chain) {
  return Minus(V(chain.joints.back()->goalPosition), V(chain.joints.front()->worldPosition)).Length();
}

}  // namespace

bool IKChainGoalReachedB(const IKChain& chain) {
  if (chain.count == 0) return false;
  const IKJoint& last = *chain.joints.back();
  // The tolerance scales with the chain: for length 100 the end must be nearer than 0.001. A chain
  // of length zero never passes.
  return Minus(V(last.goalPosition), V(last.worldPosition)).Length() < 1e-5 * chain.length;
}

bool IKChainGoalAtRoot(const IKChain& chain) {
  return chain.count > 0 && chain.count <= 3 && GoalDistanceFromRoot(chain) < 1e-5 * chain.length;
}

bool IKChainGoalOutOfReach(const IKChain& chain) {
  // A goal slightly inside full stretch already counts as out of reach: for length 100 the
  // threshold is 99.998.
  return chain.count > 0 && GoalDistanceFromRoot(chain) > chain.length - 2e-5 * chain.length;
}

// Changes angles but not world positions, so the tests further down still see the pose from before
// the bends, and forward kinematics must run again afterwards.
bool IKChainPreBend(IKChain& chain) {
  if (chain.count < 3) return false;
  bool bent = false;
  for (int i = 2; i < chain.count; ++i) {
    Vector3 bone = Minus(V(chain.joints[std::size_t(i)]->worldPosition), V(chain.joints[std::size_t(i - 1)]->worldPosition));
    Vector3 previous =
        Minus(V(chain.joints[std::size_t(i - 1)]->worldPosition), V(chain.joints[std::size_t(i - 2)]->worldPosition));
    bone.Normalize();
    previous.Normalize();
    // The outer absolute value accepts bones that fold straight back as well as ones that
    // continue. The margin corresponds to about 1.4e-5 radians off parallel.
    if (std::fabs(std::fabs(bone.Dot(previous)) - 1.0) > 1e-10) continue;
    // One degree about x, the other way when that leaves the joint's
    // limits; a locked or pinned x axis is not bent.
    IKJoint& joint = *chain.joints[std::size_t(i - 1)];
    if (joint.Locked(0)) continue;
    for (double bend : {kOneDegree, -kOneDegree}) {
      const double x = joint.angles[0] + bend;
      // With the angle at 0 and an enabled maximum of 0, plus one degree is refused and minus one
      // is taken. If both are refused the joint stays straight.
      if ((joint.MinEnabled(0) && x < joint.rotationMin[0]) || (joint.MaxEnabled(0) && x > joint.rotationMax[0])) continue;
      joint.angles[0] = x;
      bent = true;
      break;
    }
  }
  return bent;
}

void IKChainInitPole(IKChain& chain) {
  chain.pole[0] = chain.pole[1] = chain.pole[2] = 0.0;
  if (chain.count < 3) return;
  IKChainForwardKinematics(chain, -1);
  const Vector3 first = V(chain.joints[0]->worldPosition);
  const Vector3 b = Minus(V(chain.joints[1]->worldPosition), first);
  const Vector3 r = Minus(V(chain.joints.back()->worldPosition), first);
  // The double cross product keeps the part of the first bone perpendicular to the line from root
  // to end. For b = (1, 1, 0) and r = (2, 0, 0) it gives (0, 4, 0), which normalises to (0, 1, 0).
  // On a straight chain it is zero.
  Vector3 pole = Cross(r, Cross(b, r));
  pole.Normalize();
  Store(pole, chain.pole);
  // Stored relative to the base, so the bend direction turns with the root's parent.
  IKChainWorldToBase(chain, chain.pole);
  Vector3 p = V(chain.pole);
  p.Normalize();
  Store(p, chain.pole);
}

// `count` must equal the number of joints without the end effector, otherwise nothing is copied
// and 0 is returned. The pose goes into savedAngles; the joints do not move until
// IKChainRestoreSavedAngles.
int IKChainLoadSavedPose(IKChain& chain, int count, const double (*pose)[3]) {
  if (!pose || count != chain.count - 1) return 0;
  for (int n = 0; n < count; ++n) std::copy(pose[n], pose[n] + 3, chain.joints[std::size_t(n)]->savedAngles);
  return count;
}

int IKChainStoreSavedPose(const IKChain& chain, int count, double (*pose)[3]) {
  if (!pose || count != chain.count - 1) return 0;
  for (int n = 0; n < count; ++n) std::copy(chain.joints[std::size_t(n)]->savedAngles, chain.joints[std::size_t(n)]->savedAngles + 3, pose[n]);
  return count;
}
