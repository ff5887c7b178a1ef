#pragma once
// The scene and the Bullet world describe one placement in two
// conventions: scene matrices act on row vectors (translation in row 3),
// Bullet's transforms on column vectors, and Bullet's space is the scene's
// mirrored in Z.  These conversions, an element's body frame, and the
// write-back of simulated poses as keys, parents before children.
#include <LinearMath/btTransform.h>

#include <cstdint>
#include <map>

#include "base/math/matrix4.h"

struct Element;
struct Channel;
class btCollisionShape;
class btRigidBody;
class btRaycastVehicle;

Atlas::Matrix4 MatrixFromBtTransform(const btTransform& t);
btTransform MatrixToBtTransform(const Atlas::Matrix4& m);
// The rotations about X and Y change sign in the element's rotation order;
// the translation stays (as single precision).
void MirrorRotationZ(const Element* element, Atlas::Matrix4& m);
void MirrorRotationZ(std::int16_t rotationOrder, Atlas::Matrix4& m);

Atlas::Matrix4 ElementBodyFrame(const Element* element);
Atlas::Matrix4 ElementBodyMatrix(const Element* element);
// The scale factors of ElementBodyMatrix, and 0.
void ElementBodyScale(const Element* element, float out[4]);
btTransform ElementToBtTransform(const Element* element);
// Degrees in the element's rotation order, and 0.
void MatrixToEulerDegrees(std::int16_t rotationOrder, const Atlas::Matrix4& m, float out[4]);

// A capsule part along the direction from the element's origin to its pivot
// point (scene space), the centre of its lower cap at the origin; false
// for a shape that is no capsule.
bool CapsulePartTransform(const double pivot[3], const btCollisionShape* shape, btTransform& out);
// basis x C^-1 for the vehicle's right axis (0 and 2); other indices keep the basis.
btMatrix3x3 WheelBasisCorrection(std::int32_t rightAxis, const btMatrix3x3& basis);

// The element's position mode: 1 channel 1010, 2 channels 1030-1050.
std::int32_t ElementPositionMode(const Element* element);
// The keys of the element's position channels (the most of the three in
// mode 2); 0 in other modes.
std::int32_t ElementPositionKeyCount(Element* element);
// The element's position at its k-th position key (from 1; the timing's
// key mode), scene space, and 0.
void ElementPositionAtFrame(Element* element, std::int32_t key, float out[4]);

// Sets a key at frame + 1 (0-based frame), stores the value as current and
// queues the channel for re-evaluation.
void BulletKeyChannel(Channel* channels, std::int32_t id, std::int16_t valueType, std::int32_t frame,
                      const void* value);

// One write-back record of a dynamic body or a vehicle wheel.
struct BodyLink {
  explicit BodyLink(btRigidBody* rigidBody) : body(rigidBody) {}
  BodyLink() = default;
  void InitWheel(btRaycastVehicle* vehicle, std::int32_t wheel, const Element* wheelElement);
  btTransform GetWorldTransform() const;

  bool done = false;
  btRigidBody* body = nullptr;
  btRaycastVehicle* vehicle = nullptr;
  std::int32_t wheelIndex = -1;
  Atlas::Matrix4 restRotation;
};
using BodyLinks = std::map<Element*, BodyLink>;

// Keys the link's simulated pose into the element's channels at frame + 1,
// its parent's link first.
void BodyLinkWriteBack(BodyLinks& links, Element* element, std::int32_t frame);
// Every link of a frame.
void BulletWriteBack(BodyLinks& links, std::int32_t frame);
// After a run stopped at 0-based frame current before endFrame: every
// written channel keeps its value at current + 1 through endFrame + 1.
void BulletBakeRemainder(const BodyLinks& links, std::int32_t current, std::int32_t endFrame);

// The transform channels the simulation writes.
constexpr std::int32_t kBulletTransformChannelIds[] = {1010, 1030, 1040, 1050, 1120, 1130, 1140};
