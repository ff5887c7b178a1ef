#pragma once
// Vehicles into the run's world: the chassis as a rigid body of the world,
// the ray-cast vehicle over it with its wheels and their write-back links.
#include <memory>
#include <vector>

#include "animator/dynamics/simulation/bullet_frames.h"
#include "animator/dynamics/vehicles/sim_vehicle.h"

class SimulationWorld;
struct BulletSessionRecord;

bool VehicleAddToWorld(SimulationWorld& simulation, const BulletSessionRecord& session, BodyLinks& links,
                       SimVehicle& record);
// Each vehicle in turn, stopping at the first that fails.
bool VehiclesAddToWorld(SimulationWorld& simulation, const BulletSessionRecord& session, BodyLinks& links,
                        std::vector<std::unique_ptr<SimVehicle>>& vehicles);
