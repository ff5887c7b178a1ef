#pragma once
// The IK solvers' model of a chain of linked elements: one joint per element,
// root first, end effector last, in the IK frame (the scene frame with z
// reversed; angles in radians with x and y negated).  Forward kinematics,
// derivatives, the objective of the conjugate-gradient solver and the small
// chain utilities the solvers share.  Filling a chain from the scene is
// ik_chain_scene.h.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/math/matrix4.h"
#include "base/math/vector3.h"

struct Element;

// The solver side's diagnostics (code, text); they are not shown.
void IKSolverMessage(int code, const char* text);

// Goal flags of a joint.
constexpr std::uint32_t kIKGoalPosition = 1u << 0;
constexpr std::uint32_t kIKGoalOrientation = 1u << 1;
constexpr std::uint32_t kIKGoalStiffness = 1u << 8;
constexpr std::uint32_t kIKGoalDamping = 1u << 9;

// Compose flags of a joint.
constexpr std::uint32_t kIKInheritTranslation = 1u << 0;
constexpr std::uint32_t kIKInheritRotation = 1u << 1;
constexpr std::uint32_t kIKInheritScale = 1u << 2;
constexpr std::uint32_t kIKPreRotationPresent = 1u << 29;
constexpr std::uint32_t kIKLinkMatrixPresent = 1u << 30;
constexpr std::uint32_t kIKPreRotationFirst = 1u << 31;

constexpr double kIKPi = 3.14159265358979323846;

struct IKJoint {
  Element* element = nullptr;
  double angles[3] = {};
  double position[3] = {};
  double scale[3] = {1, 1, 1};
  double secondPoint[3] = {};
  double linkOffset[3] = {};
  double rotationMin[3] = {-kIKPi, -kIKPi, -kIKPi};
  double rotationMax[3] = {kIKPi, kIKPi, kIKPi};
  Atlas::Matrix4 linkMatrix;
  Atlas::Matrix4 preRotation;
  std::uint32_t linkType2 = 0;
  std::uint32_t goalFlags = kIKGoalOrientation;
  std::uint32_t lockBits = 0;
  std::uint32_t limitMask = 0;  // bits 0-2 minimum x, y, z enabled; 3-5 maximum
  std::uint32_t composeFlags = kIKInheritTranslation | kIKInheritRotation;
  std::uint32_t limitHits = 0;
  std::int16_t rotationOrder = 1;
  double restAngles[3] = {};
  double stiffness[3] = {1, 1, 1};
  double viscosity[3] = {1, 1, 1};
  double goalPosition[3] = {};
  double savedAngles[3] = {};
  double snapshot[3] = {};
  double worldPosition[3] = {};
  double pivotWorld[3] = {};
  double axes[3][3] = {};
  double startAngles[6] = {};
  Atlas::Matrix4 worldFrame;
  Atlas::Matrix4 goalFrame;

  void Defaults() { *this = IKJoint(); }
  bool MinEnabled(int k) const { return (limitMask >> k) & 1u; }
  bool MaxEnabled(int k) const { return (limitMask >> (k + 3)) & 1u; }
  bool Locked(int k) const { return (lockBits >> k) & 1u; }
  bool AtLimit(int k) const { return (limitHits >> k) & 1u; }
  // Each angle into [-pi, pi] (pi itself is kept).
  void WrapAngles();
  // Unlocked axes take the values, raised to an enabled minimum and lowered
  // to an enabled maximum.
  void SetAnglesLimited(const double values[3]);
  void SetAnglesFromEuler(const double values[3]) { SetAnglesLimited(values); }
  // The step on axis k cut so that angle + step stays inside its limits.
  double LimitStep(int k, double step) const;
  void ClampAngles();
  void UpdateLimitHits();
  // Scene-frame limits in degrees; each axis ordered min <= max.
  void SetRotationLimits(const double minimum[3], const double maximum[3]);
  // Scene-frame matrices: rotation recomposed in the IK frame (and for the
  // link matrix its translation with z negated).
  void SetPreRotation(const Atlas::Matrix4& m);
  void SetLinkMatrix(const Atlas::Matrix4& m);
  // Scene-frame values: angles with x and y negated (radians), position
  // with z negated.
  void GetAngles(double out[3]) const;
  void GetPosition(double out[3]) const;
  void GetScale(double out[3]) const;
};

struct IKChain {
  double baseScale[3] = {1, 1, 1};
  Atlas::Matrix4 baseMatrix;
  float reach = 1.0f;
  double length = 0.0;
  float positionWeight = 1.0f;
  float orientationWeight = 1.0f;
  float stiffnessWeight = 0.1f;
  float dampingWeight = 0.1f;
  double twist = 0.0;
  double pole[3] = {};
  double nullSpaceWeight = 1.0;
  std::vector<std::unique_ptr<IKJoint>> joints;
  std::int32_t count = 0;
  std::int32_t freeCount = 0;
  std::uint8_t anyLimits = 0;
  std::int32_t recoverCount = 0;

  IKJoint* Joint(int i) { return i >= 0 && i < count ? joints[std::size_t(i)].get() : nullptr; }
  const IKJoint* Joint(int i) const { return i >= 0 && i < count ? joints[std::size_t(i)].get() : nullptr; }
  IKJoint* First() { return Joint(0); }
  IKJoint* Last() { return Joint(count - 1); }
  int ParameterJoints() const { return count > 0 ? count - 1 : 0; }
};

// The locked rotations (bits 0-2) and translations (3-5) of a joint type.
std::uint32_t IKJointTypeLockBits(std::int32_t jointType);

void IKChainAppendJoint(IKChain& chain, std::unique_ptr<IKJoint> joint);
void IKChainClearJoints(IKChain& chain);
void IKChainDestroy(IKChain* chain);
int IKChainIndexOf(const IKChain& chain, const IKJoint* joint);
IKJoint* IKChainNextJoint(IKChain& chain, const IKJoint* joint);
IKJoint* IKChainPreviousJoint(IKChain& chain, const IKJoint* joint);

// F := R_axis(angle)·F, axis 0, 1, 2.
void IKEulerRotate(Atlas::Matrix4& frame, int axis, double angle);
// Rotates the frame by the joint's angles in its order, recording the world
// axes; false (after a message) for an order outside 1-12.
bool IKEulerApplyOrder(IKJoint& joint, Atlas::Matrix4& frame, int index);
// Scene-frame matrix of the root's parent.
void IKChainSetBaseMatrix(IKChain& chain, const Atlas::Matrix4& sceneMatrix, int rotationOrder);
// Directions in place between the base space and the IK frame.
void IKChainBaseToWorld(const IKChain& chain, double v[3]);
void IKChainWorldToBase(const IKChain& chain, double v[3]);
// start -1 from the base, 0 from the first joint without base or its
// offsets, k > 0 from joint k on joint k-1's world frame.
void IKChainForwardKinematics(IKChain& chain, int start);

Atlas::Vector3 IKChainPositionDerivative(const IKChain& chain, int j, int k, int i);
Atlas::Vector3 IKChainFrameDerivative(const IKChain& chain, int j, int k, int i, const Atlas::Vector3& v);
double IKChainPenalty(const IKChain& chain, int joint, int axis);
double IKChainPenaltyGradient(const IKChain& chain, int joint, int axis);
// The minimiser's callbacks; `user` is the chain.  The value is the sum of
// the squared goal errors (position over L) and the penalties, the gradient
// is exactly its derivative, so the line search and the descent direction
// minimise the same function.
float IKChainObjective(void* user, const float* parameters);
void IKChainObjectiveGradient(void* user, const float* parameters, float* gradient);

void IKChainSaveAngles(IKChain& chain);
void IKChainRestoreSavedAngles(IKChain& chain);
void IKChainClampAll(IKChain& chain);
void IKChainRestoreSnapshot(IKChain& chain);
void IKChainWrapAll(IKChain& chain);
void IKChainResetLimitHits(IKChain& chain);
void IKChainUpdateLimitHits(IKChain& chain);
// Sum of the bone lengths between consecutive joints' world positions.
double IKChainLength(const IKChain& chain);
// Rows (6 with an orientation goal on the last joint, else 3) and the
// number of axes neither locked nor at a limit.
void IKChainJacobianSize(const IKChain& chain, int& rows, int& columns);
int IKChainCountFree(const IKChain& chain, int& rows);
class IKMatf;
class IKVecf;
void IKChainFillJacobian(const IKChain& chain, IKMatf& jacobian);
// Adds each free axis's step cut by its limits; the vector keeps the steps
// taken, so that undoing them restores the angles exactly.
void IKChainApplyStep(IKChain& chain, IKVecf& step);
void IKChainUndoStep(IKChain& chain, const IKVecf& step);
bool IKChainGoalReachedB(const IKChain& chain);
bool IKChainGoalAtRoot(const IKChain& chain);
bool IKChainGoalOutOfReach(const IKChain& chain);
// Bends each joint between two parallel bones by one degree about x (the
// other way when the limits forbid, not at all when x is locked), so the
// solvers have a bend plane; whether any joint was bent.
bool IKChainPreBend(IKChain& chain);
void IKChainInitPole(IKChain& chain);
// Copy saved angles from or to a handle's array of `count` entries.
int IKChainLoadSavedPose(IKChain& chain, int count, const double (*pose)[3]);
int IKChainStoreSavedPose(const IKChain& chain, int count, double (*pose)[3]);
