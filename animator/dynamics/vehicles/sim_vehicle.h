#pragma once
// A vehicle rigged by the vehicle plug-in, simulated as a Bullet ray-cast
// vehicle: the rig the plug-in reports, the chassis and wheels bound to
// the vehicle element's children, the driven and steering wheels, the
// control channels and the path it may follow.
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animator/dynamics/simulation/collision_shapes.h"
#include "animator/dynamics/simulation/sim_body.h"

struct Channel;
struct Element;
class btDiscreteDynamicsWorld;

// The rig's blocks as the plug-in sends them.
struct VehicleRigParameters {
  std::int32_t layout = 0;  // 1-2 forward x, 3-4 forward z; 2 and 3 the negative way
  std::int32_t chassisMode = 0;  // 2: the chassis from its geometry
  std::int32_t driveMode = 0;
  std::int32_t drivenCount = 0;
  float stiffness = 0, compression = 0, damping = 0, frictionSlip = 0;
};
struct VehicleRigBody {
  std::int32_t chassisIndex = -1;
  float box[6] = {};  // minimum x, y, z, maximum x, y, z
  float unused[3] = {};
};
struct VehicleRigWheel {
  float radius = 0, second = 0;
  std::int32_t axle = -1;  // -1: unusable
  float unused[3] = {};
};

// Kept with a wheel for whoever needs it; nothing fills it yet.
struct SimVehicleWheelData {
  virtual ~SimVehicleWheelData() = default;
};

struct SimVehicleWheel {
  Element* element = nullptr;
  float radius = 0, second = 0;
  std::int32_t axle = -1;
  bool driven = false, steering = false;
  std::unique_ptr<SimVehicleWheelData> data;
};

struct SimVehicle {
  SimVehicle() = default;
  // Out of the world first, when it is in one.
  ~SimVehicle();
  SimVehicle(const SimVehicle&) = delete;
  SimVehicle& operator=(const SimVehicle&) = delete;

  btRaycastVehicle::btVehicleTuning tuning;
  btDiscreteDynamicsWorld* world = nullptr;  // the one it was added to
  std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  Element* element = nullptr;
  std::vector<SimVehicleWheel> wheels;
  Element* chassisElement = nullptr;
  std::unique_ptr<SimBody> chassis;
  std::unique_ptr<RigidBodyShapeList> chassisParts;
  // The chassis' shapes until the world takes them.
  std::vector<std::unique_ptr<btCollisionShape>> chassisShapes;
  double chassisBox[6] = {};
  std::int32_t rightIndex = 2, upIndex = 1, forwardIndex = 0;
  bool reverse = false;
  std::vector<btVector3> path;  // simulation space
  std::int32_t segment = 0;
  float fraction = 0;
  float previousSteering = 0;  // degrees, before the ±45 clamp
  std::map<std::string, Channel*> controls;
  bool parametersRead = false;
  VehicleRigParameters parameters;
  VehicleRigBody body;
  std::vector<VehicleRigWheel> rigWheels;
};

inline constexpr std::int32_t kVehicleExchangeSize = 4096;
inline constexpr std::int32_t kVehicleRequestSize = 16;
// Codes of VehicleQueryRig.
inline constexpr int kVehicleRigOk = 0;
inline constexpr int kVehicleNotAVehicle = 1;
inline constexpr int kVehicleNoControls = -1;
inline constexpr int kVehicleExchangeFailed = -2;

inline const char* const kVehicleForce = "Control/Force";
inline const char* const kVehicleBrake = "Control/Brake";
inline const char* const kVehicleSpeedMax = "Control/Speed Max";
inline const char* const kVehicleSteering = "Control/Steering";

SimVehicle& VehicleRecordInit(SimVehicle& record, Element* vehicle);
void SimVehicleWheelInit(SimVehicleWheel& wheel, Element* element);
void SimVehicleWheelSetRig(SimVehicleWheel& wheel, const VehicleRigWheel& rig);

// The exchange with the plug-in: 1 not a vehicle, 0 the rig read, -1 no
// control channels, -2 the exchange failed.
int VehicleQueryRig(SimVehicle& record);
// The 16-byte request at the start of the block.
void VehicleWriteRigRequest(std::uint8_t* block);
// The reply from block + length up to the block's end: every block's size
// must be its own and lie within the reply; false for anything else, a
// reply without 'PARM', a layout outside 1-4 or a value that is no number
// or beyond 1e18 included.
bool VehicleReadRigReply(SimVehicle& record, const std::uint8_t* block, std::int32_t length);

// The four control channels under the element's folder 3010.
bool VehicleFindChannels(SimVehicle& record);
// A bound control channel's value at the timing; false when unbound.
bool VehicleChannelValue(const SimVehicle& record, const std::string& path, const struct ChannelTiming* timing,
                         float& out);

bool VehicleMatchWheels(SimVehicle& record, std::vector<Element*> children,
                        const std::function<bool(const Element*)>& eligible);
bool VehicleBuildChassis(SimVehicle& record);
btVector3 VehicleWheelConnectionPoint(const SimVehicle& record, std::size_t wheel);

void VehicleFixLayout(SimVehicle& record);
void VehicleAssignWheels(SimVehicle& record);
int VehiclePrepare(SimVehicle& record);
