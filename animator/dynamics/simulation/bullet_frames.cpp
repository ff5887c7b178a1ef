/*
 * Converts poses between the animation's matrices and Bullet's transforms, and writes simulated
 * poses back as channel keys. The matrices here hold row vectors and the two sides have opposite Z
 * directions, so a full crossing transposes the basis, negates the Z translation and mirrors the
 * rotation through its Euler angles. BulletWriteBack keys the linked elements for one frame, a
 * linked parent before its child, because a child's keys are relative to the parent's updated
 * pose. BulletBakeRemainder then holds the last pose up to the end frame. Frame arguments count
 * from 0, while the keys written for them lie one higher.
 */
#include "animator/dynamics/simulation/bullet_frames.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <LinearMath/btDefaultMotionState.h>

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy_link.h"
#include "base/math/euler_angles.h"
#include "base/math/matrix.h"

namespace {

constexpr double kDegreesPerRadian = 57.29578;
constexpr std::int16_t kValueVector = 9, kValueDouble = 4;
constexpr std::int32_t kPositionChannel = 1010, kPositionX = 1030, kPositionY = 1040, kPositionZ = 1050;
constexpr std::int32_t kRotationChannels[3] = {1120, 1130, 1140};

Atlas::Matrix4 Product(const Atlas::Matrix4& a, const Atlas::Matrix4& b) {
  Atlas::Matrix4 out;
  Atlas::MatrixMultiply(a, b, out);
  return out;
}
// A matrix that cannot be inverted gives identity, so the product it enters keeps its other factor
// and no error is reported.
Atlas::Matrix4 Inverse(const Atlas::Matrix4& m) {
  Atlas::Matrix4 out;
  if (!Atlas::MatrixInvert(m, out)) out.SetIdentity();
  return out;
}
// Takes out scale and shear, which would spoil both the Euler angles and a Bullet basis.
Atlas::Matrix4 Orthonormal(const Atlas::Matrix4& m) {
  Atlas::Matrix4 out;
  Atlas::MatrixOrthonormalize(m, out);
  return out;
}

void UpdateMatrices(Element* e) {
  Element_Update(e);
  Element_UpdateMatrices(e);
}

// Frame 0 is keyed at 1. The value must fit the type: three doubles for kValueVector, one for
// kValueDouble. A missing channel is passed over.
void KeyValue(Channel* channel, std::int16_t valueType, std::int32_t frame, const void* value) {
  if (!channel) return;
  Channel_SetKeyAtFrame(channel, frame + 1, valueType, value);
  Channel_StoreCurrent(channel, valueType, value);
  DirtyChannels_AddObject(channel);
}

}  // namespace

// The indices are swapped because Bullet multiplies column vectors. Only the Z translation changes
// sign here; the rotation is still Bullet's until MirrorRotationZ has been applied.
Atlas::Matrix4 MatrixFromBtTransform(const btTransform& t) {
  Atlas::Matrix4 m;
  const btMatrix3x3& basis = t.getBasis();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = basis[c][r];
  const btVector3& o = t.getOrigin();
  m.m[3][0] = o.x();
  m.m[3][1] = o.y();
  m.m[3][2] = -o.z();
  return m;
}

// The matrix must already be free of scale and have its rotation mirrored, as ElementToBtTransform
// does.
btTransform MatrixToBtTransform(const Atlas::Matrix4& m) {
  btMatrix3x3 basis;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) basis[c][r] = btScalar(m.m[r][c]);
  return btTransform(basis, btVector3(btScalar(m.m[3][0]), btScalar(m.m[3][1]), btScalar(-m.m[3][2])));
}

// Mirroring along Z reverses turns about X and Y and keeps those about Z: angles of 30, 20 and 10
// degrees become -30, -20 and 10. Applying it twice gives the first rotation back. The translation
// stays, rounded to float.
void MirrorRotationZ(std::int16_t rotationOrder, Atlas::Matrix4& m) {
  const double kept[3] = {float(m.m[3][0]), float(m.m[3][1]), float(m.m[3][2])};
  Atlas::EulerAngles angles(0, 0, 0, rotationOrder);
  angles.SetFromMatrix(m);
  angles.x = -angles.x;
  angles.y = -angles.y;
  Atlas::Matrix4 rotation;
  angles.ToMatrix(rotation);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = rotation.m[r][c];
  for (int c = 0; c < 3; ++c) m.m[3][c] = kept[c];
}

void MirrorRotationZ(const Element* element, Atlas::Matrix4& m) {
  MirrorRotationZ(std::int16_t(Element_GetRotationMode(element)), m);
}

Atlas::Matrix4 ElementBodyMatrix(const Element* element) {
  Atlas::Matrix4 first, world;
  const bool hasFirst = Element_GetCachedMatrix0(element, &first);
  Element_GetWorldMatrix(element, &world);
  return hasFirst ? Product(first, world) : world;
}

// With row vectors the left factor acts first, so the link offset is applied after the cached
// matrix and before the world matrix, which turns and scales it.
Atlas::Matrix4 ElementBodyFrame(const Element* element) {
  Atlas::Matrix4 first, world, offset;
  const bool hasFirst = Element_GetCachedMatrix0(element, &first);
  Element_GetWorldMatrix(element, &world);
  double v[3];
  LinkGetLinkOffset(&element->link, v);
  Atlas::MatrixTranslate(offset, v[0], v[1], v[2]);
  return Product(hasFirst ? Product(first, offset) : offset, world);
}

void ElementBodyScale(const Element* element, float out[4]) {
  double s[3];
  Atlas::MatrixGetScale(ElementBodyMatrix(element), s[0], s[1], s[2]);
  for (int i = 0; i < 3; ++i) out[i] = float(s[i]);
  out[3] = 0;
}

btTransform ElementToBtTransform(const Element* element) {
  // Scale has to go before the mirroring, which reads the matrix as pure Euler angles.
  Atlas::Matrix4 m = Orthonormal(ElementBodyFrame(element));
  MirrorRotationZ(element, m);
  return MatrixToBtTransform(m);
}

void MatrixToEulerDegrees(std::int16_t rotationOrder, const Atlas::Matrix4& m, float out[4]) {
  Atlas::EulerAngles angles(0, 0, 0, rotationOrder);
  angles.SetFromMatrix(m);
  out[0] = float(angles.x * kDegreesPerRadian);
  out[1] = float(angles.y * kDegreesPerRadian);
  out[2] = float(angles.z * kDegreesPerRadian);
  out[3] = 0;
}

// Turns the capsule's Y axis onto the pivot's direction and moves it by its half height, which
// leaves out the caps, so that the centre of one cap lies at the origin. For anything but a
// capsule the result is false and out is untouched.
bool CapsulePartTransform(const double pivot[3], const btCollisionShape* shape, btTransform& out) {
  const auto* capsule = dynamic_cast<const btCapsuleShape*>(shape);
  if (!capsule) return false;
  out.setIdentity();
  btVector3 v{btScalar(pivot[0]), btScalar(pivot[1]), btScalar(-pivot[2])};
  if (v.length() >= SIMD_EPSILON) v /= v.length();
  btQuaternion q;
  const btScalar d = v.y();
  // Close to straight down, s below would approach zero and the division would fail.
  if (d < btScalar(-1) + SIMD_EPSILON) {
    q = btQuaternion(-1, 0, 0, 0);  // half a turn about X
  } else {
    // Shortest turn from Y to v. For v = (1, 0, 0), d is 0 and s about 1.414, giving (0, 0,
    // -0.707, 0.707), a quarter turn about Z. A zero pivot gives (0, 0, 0, 0.707), which
    // setRotation scales to no turn at all.
    const btScalar s = std::sqrt(2 * (1 + d));
    q = btQuaternion(v.z() / s, 0, -v.x() / s, s / 2);
  }
  out.setRotation(q);
  out.setOrigin(out.getBasis() * btVector3(0, capsule->getHalfHeight(), 0));
  return true;
}

// Multiplying on the right re-labels the wheel's own axes. For right axis 0 the new X, Y and Z
// columns are the old Y, Z and X; for 2 they are the old -X, Z and Y.
btMatrix3x3 WheelBasisCorrection(std::int32_t rightAxis, const btMatrix3x3& basis) {
  btMatrix3x3 c;
  if (rightAxis == 0) c.setValue(0, 1, 0, 0, 0, 1, 1, 0, 0);
  else if (rightAxis == 2) c.setValue(-1, 0, 0, 0, 0, 1, 0, 1, 0);
  else return basis;
  return basis * c.inverse();
}

void BulletKeyChannel(Channel* channels, std::int32_t id, std::int16_t valueType, std::int32_t frame,
                      const void* value) {
  KeyValue(Channel_FindById(channels, id), valueType, frame, value);
}

// Takes the elements' pose at the time of the call as the rest pose, so call it before the
// simulation moves them. Clearing body makes GetWorldTransform use the vehicle.
void BodyLink::InitWheel(btRaycastVehicle* v, std::int32_t wheel, const Element* wheelElement) {
  done = false;
  body = nullptr;
  vehicle = v;
  wheelIndex = wheel;
  Atlas::Matrix4 parentInverse;
  if (const Element* parent = Element_GetParent(wheelElement))
    parentInverse = Inverse(Orthonormal(ElementBodyFrame(parent)));
  restRotation = Product(Orthonormal(ElementBodyFrame(wheelElement)), parentInverse);
  // Only the turn is kept; the position comes from the simulated wheel.
  for (int c = 0; c < 3; ++c) restRotation.m[3][c] = 0;
}

btTransform BodyLink::GetWorldTransform() const {
  btTransform t;
  t.setIdentity();
  if (body) {
    // The motion state comes first because Bullet stores the interpolated pose there; the body's
    // own transform serves when it has none.
    if (const btMotionState* state = body->getMotionState()) state->getWorldTransform(t);
    else t = body->getWorldTransform();
  } else if (vehicle) {
    // Recomputes the wheel from the interpolated chassis pose, so that both fit the same moment.
    vehicle->updateWheelTransform(wheelIndex, true);
    t = vehicle->getWheelTransformWS(wheelIndex);
    t.setBasis(WheelBasisCorrection(vehicle->getRightAxis(), t.getBasis()));
  }
  return t;
}

void BodyLinkWriteBack(BodyLinks& links, Element* e, std::int32_t frame) {
  auto found = links.find(e);
  if (found == links.end() || found->second.done) return;
  BodyLink& link = found->second;
  Element* parent = Element_GetParent(e);
  // The parent's new keys must be in place before this element's pose is made relative to it.
  if (parent && links.count(parent)) BodyLinkWriteBack(links, parent, frame);
  link.done = true;
  // A body switched off in Bullet gets no keys, yet counts as done.
  if (link.body && link.body->getActivationState() == DISABLE_SIMULATION) return;
  Atlas::Matrix4 s = MatrixFromBtTransform(link.GetWorldTransform());
  MirrorRotationZ(e, s);
  Atlas::Matrix4 d = s;
  if (parent) {
    // Refreshes the cached matrices, which may still hold the parent's pose from before its keys
    // were written.
    UpdateMatrices(e);
    Atlas::Matrix4 third;
    Element_GetCachedMatrix2(e, &third);
    // S x (L3^-1 x F)^-1: the pose relative to the parent's current one.
    d = Orthonormal(Product(s, Inverse(Product(Inverse(third), ElementBodyFrame(e)))));
  }
  // Wheels have no body. The rest rotation acts first and has no translation, so it turns the
  // wheel without moving it.
  if (!link.body) d = Product(link.restRotation, d);
  const double position[3] = {d.m[3][0], d.m[3][1], d.m[3][2]};
  float angles[4];
  MatrixToEulerDegrees(std::int16_t(Element_GetRotationMode(e)), d, angles);
  Channel* channels = Element_GetChannels(e);
  switch (ElementPositionMode(e)) {
    case 1: BulletKeyChannel(channels, kPositionChannel, kValueVector, frame, position); break;
    case 2:
      BulletKeyChannel(channels, kPositionX, kValueDouble, frame, &position[0]);
      BulletKeyChannel(channels, kPositionY, kValueDouble, frame, &position[1]);
      BulletKeyChannel(channels, kPositionZ, kValueDouble, frame, &position[2]);
      break;
    default: break;
  }
  for (int i = 0; i < 3; ++i) {
    // The channel reads a double, so the float angle cannot be passed by address.
    const double angle = angles[i];
    BulletKeyChannel(channels, kRotationChannels[i], kValueDouble, frame, &angle);
  }
  // Lets children handled later see the pose just keyed.
  UpdateMatrices(e);
}

void BulletWriteBack(BodyLinks& links, std::int32_t frame) {
  // A pass of its own, because the recursion can reach a parent before the loop does; clearing
  // flags on the way would key it twice.
  for (auto& [element, link] : links) link.done = false;
  for (auto& [element, link] : links) BodyLinkWriteBack(links, element, frame);
}

// With current 10 and endFrame 13 the channels are evaluated at key frame 11 and that value is
// keyed at 12, 13 and 14.
void BulletBakeRemainder(const BodyLinks& links, std::int32_t current, std::int32_t endFrame) {
  if (current >= endFrame) return;
  ChannelTiming timing;
  ChannelTiming_Init(&timing, 3, 1, current + 1, Time_FrameToTime(current + 1), Time_FrameDuration());
  for (const auto& [element, link] : links) {
    Channel* channels = Element_GetChannels(element);
    for (std::int32_t id : kBulletTransformChannelIds) {
      Channel* channel = Channel_FindById(channels, id);
      if (!channel) continue;
      const std::int16_t type = id == kPositionChannel ? kValueVector : kValueDouble;
      // Room for the vector; a scalar channel uses the first element only.
      double value[3] = {};
      Channel_Evaluate(channel, &timing, type, value);  // answers whether the value changed, not success
      for (std::int32_t f = current + 2; f <= endFrame + 1; ++f) Channel_SetKeyAtFrame(channel, f, type, value);
    }
  }
}

// The mode is the low four bits: option bits 0x32 give 2, three separate channels, and 0x31 gives
// 1, one vector channel.
std::int32_t ElementPositionMode(const Element* element) {
  return std::int32_t(Element_GetOptionBits(element) & 0xf);
}

// For separate channels the fullest one counts: 5, 0 and 2 keys give 5.
std::int32_t ElementPositionKeyCount(Element* element) {
  Channel* channels = Element_GetChannels(element);
  switch (ElementPositionMode(element)) {
    case 1: return Channel_MainKeyCount(Channel_FindById(channels, 1010));
    case 2: {
      std::int32_t most = 0;
      for (std::int32_t id : {1030, 1040, 1050}) most = std::max(most, Channel_MainKeyCount(Channel_FindById(channels, id)));
      return most;
    }
    default: return 0;
  }
}

// The key number is used as it stands, without the step of one that KeyValue adds. A missing
// channel leaves its coordinate at 0.
void ElementPositionAtFrame(Element* element, std::int32_t key, float out[4]) {
  ChannelTiming timing;
  ChannelTiming_Init(&timing, 1, 1, key, 0, 0);
  double p[3] = {0, 0, 0};
  Channel* channels = Element_GetChannels(element);
  if (ElementPositionMode(element) == 1) {
    if (Channel* vector = Channel_FindById(channels, 1010)) Channel_Evaluate(vector, &timing, ValueTypeThree, p);
  } else if (ElementPositionMode(element) == 2) {
    for (int i = 0; i < 3; ++i)
      if (Channel* c = Channel_FindById(channels, 1030 + 10 * i)) Channel_Evaluate(c, &timing, ValueTypeDouble, &p[i]);
  }
  for (int i = 0; i < 3; ++i) out[i] = float(p[i]);
  out[3] = 0;
}
