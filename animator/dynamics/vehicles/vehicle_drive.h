#pragma once
// Driving a vehicle each frame: its control channels, or steering along the
// path of its position keys with a limited turn per frame.
#include <LinearMath/btVector3.h>

#include <cstdint>
#include <vector>

struct Element;
struct SimVehicle;

// The element's position keys in simulation space, points closer than
// 0.00001 to the previous one left out; fewer than two give no path.
std::vector<btVector3> VehiclePathPoints(Element* element);
void VehiclePathBuild(SimVehicle& record);
btVector3 VehiclePathPoint(const SimVehicle& record);
btVector3 ProjectOntoPlane(const btVector3& q, const btVector3& n, const btVector3& s);
// Moves the cursor along the path (projected onto the plane through the
// chassis) by the chassis' distance from it.
void VehiclePathAdvance(SimVehicle& record, const btVector3& p, const btVector3& up);
// The new angle after the limiter: at most 2 degrees from the previous
// (which keeps it), then within ±45.
float VehicleSteeringLimit(SimVehicle& record, float angle);
// False without a path; apply tells whether an angle was computed.
bool VehiclePathSteering(SimVehicle& record, float& angle, bool& apply);
bool VehicleBelowSpeedLimit(const SimVehicle& record, float force, float speedLimit);
// The frame's engine force, brakes and steering; the wheel count.
std::int32_t VehicleApplyControls(SimVehicle& record, std::int32_t frame);
// Records the steering channel's keys in the open undo step: the run keys it.
void VehicleRecordSteeringUndo(const SimVehicle& record);
