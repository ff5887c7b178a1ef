#include "animator/dynamics/simulation/simulation_extras.h"

#include "animator/dynamics/simulation/bullet_simulation.h"

void BulletSetUpForces(BulletSimulation&) {}  // no forces in this build
void BulletApplyForces(BulletSimulation&, std::int32_t) {}  // no forces in this build
void BulletCollectContactForceElements(BulletSimulation&, std::set<Element*>&) {}  // no forces in this build
bool BulletReadVehicles(BulletSimulation&, std::set<Element*>&) { return true; }  // no vehicles in this build
bool BulletPrepareVehicles(BulletSimulation&) { return true; }  // no vehicles in this build
void BulletDriveVehicles(BulletSimulation&, std::int32_t) {}  // no vehicles in this build
bool BulletAddVehicles(BulletSimulation&) { return true; }  // no vehicles in this build
void BulletFreeExtras(BulletSimulation&) {}  // no forces or vehicles in this build
