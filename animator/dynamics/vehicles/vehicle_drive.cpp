/*
 * Turns a vehicle's channels, or the path of its position keys, into engine force, brake and
 * steering on a Bullet ray-cast vehicle. VehiclePathBuild lays out the path and puts the cursor at
 * its start. After that VehicleApplyControls runs once per frame: it reads the channels, lets
 * VehiclePathSteering move the cursor and choose an angle, then sets the wheels. The cursor
 * (segment and fraction) and previousSteering live in SimVehicle and carry over from one frame to
 * the next, so frames have to be applied in order.
 */
#include "animator/dynamics/vehicles/vehicle_drive.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/dynamics/simulation/bullet_frames.h"
#include "animator/dynamics/vehicles/sim_vehicle.h"
#include "animator/scene/element_access.h"
#include "animator/scene/undo_services.h"

namespace {

constexpr float kTiny = 0.00001f;
constexpr float kDegreesPerRadian = 57.2957763671875f;

// The body's own transform is the fallback. When there is a motion state, its pose replaces it.
btTransform ChassisTransform(const SimVehicle& record) {
  const btRigidBody* body = record.chassis->body;
  btTransform t = body->getWorldTransform();
  if (const btMotionState* state = body->getMotionState()) state->getWorldTransform(t);
  return t;
}

}  // namespace

std::vector<btVector3> VehiclePathPoints(Element* element) {
  std::vector<btVector3> path;
  const std::int32_t n = element ? ElementPositionKeyCount(element) : 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    float at[4];
    ElementPositionAtFrame(element, k, at);
    const btVector3 p(at[0], at[1], -at[2]);
    // The distance is measured from the last point kept, not the last key read, so a slow drift of
    // tiny steps still yields a point once it adds up to kTiny. This also keeps zero-length
    // segments out of the path.
    if (!path.empty() && (p - path.back()).length() < kTiny) continue;
    path.push_back(p);
  }
  if (path.size() <= 1) path.clear();
  return path;
}

void VehiclePathBuild(SimVehicle& record) {
  record.path = VehiclePathPoints(record.element);
  record.segment = 0;
  record.fraction = 0;
}

// Blends the two ends of the cursor's segment: segment 1 with fraction 0.25 gives 0.75 of path[1]
// plus 0.25 of path[2]. A cursor at or past the end gives the last point, and an empty path gives
// the origin.
btVector3 VehiclePathPoint(const SimVehicle& r) {
  const auto s = std::size_t(r.segment);
  if (r.path.empty()) return btVector3(0, 0, 0);
  if (s + 2 >= r.path.size() && r.fraction >= 1) return r.path.back();
  if (s + 1 >= r.path.size()) return r.path.back();
  return (1 - r.fraction) * r.path[s] + r.fraction * r.path[s + 1];
}

// Drops s along n onto the plane through q. n must have unit length: with q at the origin and n =
// (0, 1, 0), the point (3, 5, 4) lands on (3, 0, 4).
btVector3 ProjectOntoPlane(const btVector3& q, const btVector3& n, const btVector3& s) {
  const btVector3 d = s - q;
  return q + d - n.dot(d) * n;
}

// Expects segment to be at most count - 2, which the loops below preserve. Working forward from
// fraction 0.5 of a segment 10 long with 7 to go, 5 are used up there; a next segment 4 long
// brings sum to 9, so the cursor stops at 1 - (9 - 7) / 4 = 0.5 of it.
void VehiclePathAdvance(SimVehicle& r, const btVector3& p, const btVector3& up) {
  const std::int32_t count = std::int32_t(r.path.size());
  if (count < 2) return;
  auto projected = [&](std::int32_t i) { return ProjectOntoPlane(p, up, r.path[std::size_t(i)]); };
  const btVector3 c = ProjectOntoPlane(p, up, VehiclePathPoint(r));
  btVector3 a = projected(r.segment), b = projected(r.segment + 1);
  const btVector3 v = p - c;
  const float vl = v.length();
  const btVector3 ab = b - a;
  const float abl = ab.length();
  // At the cursor itself the chassis counts as moving forward.
  const float g = vl > kTiny && abl > kTiny ? (ab / abl).dot(v / vl) : 1.0f;
  // Just the part of the offset that runs along the segment moves the cursor; drifting sideways
  // off the path does not.
  const float o = vl * std::fabs(g);
  float sum = 0;
  if (g > 0) {
    while (r.segment < count - 1) {
      const float l = (b - a).length();
      // A segment with no length on the plane is passed over, not divided by.
      if (l > kTiny) {
        sum += l * (1 - r.fraction);
        if (o <= sum) {
          r.fraction = 1 - (sum - o) / l;
          return;
        }
      }
      // The cursor stops at the end of the last segment instead of running past it.
      // VehiclePathSteering recognises the finished path by this fraction of 1.
      if (r.segment >= count - 2) {
        r.fraction = 1;
        return;
      }
      ++r.segment;
      a = b;
      b = projected(r.segment + 1);
      r.fraction = 0;
    }
  } else {
    while (r.segment >= 0) {
      const float l = (b - a).length();
      if (l > kTiny) {
        sum += l * r.fraction;
        if (o <= sum) {
          r.fraction = (sum - o) / l;
          return;
        }
      }
      if (r.segment == 0) {
        r.fraction = 0;
        return;
      }
      // Going back, the earlier segment is entered at its far end, hence fraction 1.
      --r.segment;
      b = a;
      a = projected(r.segment);
      r.fraction = 1;
    }
  }
}

// With 10 as the previous angle, a request for 30 gives 12. The stored value is the one before the
// ±45 clamp, so from 50 a request for 60 stores 52 and returns 45.
float VehicleSteeringLimit(SimVehicle& r, float angle) {
  angle = r.previousSteering + std::clamp(angle - r.previousSteering, -2.0f, 2.0f);
  r.previousSteering = angle;
  return std::clamp(angle, -45.0f, 45.0f);
}

// Steers from the direction of travel towards the end of the cursor's segment. True with apply
// false means the path is in charge but gives no angle this frame: it is finished, the chassis is
// hardly moving, or it sits on the target. The caller then leaves the wheels as they were.
bool VehiclePathSteering(SimVehicle& r, float& angle, bool& apply) {
  if (r.path.size() < 2) return false;
  apply = false;
  const std::int32_t count = std::int32_t(r.path.size());
  if (r.segment >= count - 2 && r.fraction >= 1) return true;
  const btTransform t = ChassisTransform(r);
  const btVector3 u = t.getBasis().getColumn(1);
  const btVector3 p = t.getOrigin();
  // Velocity times frame duration is the distance covered in one frame, so the standstill test
  // below compares a length with kTiny. The part along the chassis' up axis is removed first.
  btVector3 d = r.chassis->body->getLinearVelocity() * btScalar(Time_FrameDuration());
  d -= u * u.dot(d);
  if (d.length() < kTiny) return true;
  const btVector3 w = d.normalized();
  VehiclePathAdvance(r, p, u);
  btVector3 e = r.path[std::size_t(std::min(r.segment + 1, count - 1))] - p;
  if (e.length() < kTiny) return true;
  e.normalize();
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives no number.
  float a = std::acos(std::clamp(float(e.dot(w)), -1.0f, 1.0f)) * kDegreesPerRadian;
  if (e.cross(w).dot(u) < 0) a = -a;
  angle = VehicleSteeringLimit(r, a);
  apply = true;
  return true;
}

// Speed is measured in the chassis' own plane, so falling does not count towards the limit.
// Exactly at the limit the answer is false.
bool VehicleBelowSpeedLimit(const SimVehicle& r, float force, float speedLimit) {
  const btTransform t = ChassisTransform(r);
  const btVector3 u = t.getBasis().getColumn(1), x = t.getBasis().getColumn(0);
  const btVector3 v = r.chassis->body->getLinearVelocity();
  const btVector3 h = v - v.dot(u) * u;
  // Against the motion the force always acts.
  if (h.dot(x) * force < 0) return true;
  return speedLimit > h.length();
}

// If a channel cannot be read, the function returns before touching the vehicle, whose wheels then
// keep their last settings.
std::int32_t VehicleApplyControls(SimVehicle& r, std::int32_t frame) {
  const std::int32_t wheels = std::int32_t(r.wheels.size());
  if (!r.vehicle || !r.chassis) return wheels;
  ChannelTiming timing;
  ChannelTiming_Init(&timing, 3, 1, frame, Time_FrameToTime(frame), Time_FrameDuration());
  float force = 0, limit = 0, brake = 0;
  if (!VehicleChannelValue(r, kVehicleForce, &timing, force) || !VehicleChannelValue(r, kVehicleSpeedMax, &timing, limit) ||
      !VehicleChannelValue(r, kVehicleBrake, &timing, brake))
    return wheels;
  // Force and brake are given per unit of mass, so a value of 5 on a chassis of mass 200 becomes
  // 1000 and cars of different weight respond alike.
  force *= r.chassis->mass;
  brake *= r.chassis->mass;
  float steer = 0;
  bool apply = false;
  if (VehiclePathSteering(r, steer, apply)) {
    if (force < 0) steer = -steer;
    if (apply) {
      const double value = steer;
      // The angle found is written back as a key, so the steering channel ends up holding what the
      // path produced.
      Channel_SetKeyAtFrame(r.controls.at(kVehicleSteering), frame, ValueTypeDouble, &value);
    }
  } else {
    if (!VehicleChannelValue(r, kVehicleSteering, &timing, steer)) steer = 0;
    apply = true;
  }
  // This comes after the steering test above, which goes by the channel's own sign, and before the
  // speed check, which compares the force with a chassis axis.
  if (r.reverse) force = -force;
  if (!VehicleBelowSpeedLimit(r, force, limit)) force = 0;
  for (std::int32_t i = 0; i < wheels; ++i) {
    const SimVehicleWheel& w = r.wheels[std::size_t(i)];
    if (w.driven) {
      // Every driven wheel gets the full force: two driven wheels at 1000 push with 2000 together.
      r.vehicle->applyEngineForce(force, i);
      r.vehicle->setBrake(brake, i);
    }
    // Degrees become radians with the sign turned: 10 degrees are set as about -0.1745.
    if (w.steering && apply) r.vehicle->setSteeringValue(-steer * 0.01745329238474369f, i);
  }
  return wheels;
}

void VehicleRecordSteeringUndo(const SimVehicle& r) {
  auto found = r.controls.find(kVehicleSteering);
  UndoServices* undo = Undo::Get();
  if (!undo || found == r.controls.end() || !found->second) return;
  undo->Undo_RecordChannel(r.element, found->second->id);
}
