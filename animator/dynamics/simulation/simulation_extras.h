#pragma once
// What a run asks of the force fields and the vehicles.  This build has
// neither: the defaults find no force element and no vehicle.
#include <cstdint>
#include <set>

class BulletSimulation;
struct Element;

// The force fields' records of the run, and the vehicles'.
struct SimulationExtras;

// The force elements among the members, with the bodies each acts on.
void BulletSetUpForces(BulletSimulation& simulation);
// The forces of the 1-based frame on the dynamic bodies; called before
// every world step of the frame, as Bullet clears forces after each.
void BulletApplyForces(BulletSimulation& simulation, std::int32_t frame);
// The elements contact-mode attractors act on: never merged into scenery.
void BulletCollectContactForceElements(BulletSimulation& simulation, std::set<Element*>& out);
// The vehicles among the members; every element under one goes into the
// parts set.  False ends the reading (the message was shown).
bool BulletReadVehicles(BulletSimulation& simulation, std::set<Element*>& parts);
bool BulletPrepareVehicles(BulletSimulation& simulation);
void BulletDriveVehicles(BulletSimulation& simulation, std::int32_t frame);
// The vehicles into the world; a failure leaves that vehicle out.
bool BulletAddVehicles(BulletSimulation& simulation);
// The records go with the run's tables.
void BulletFreeExtras(BulletSimulation& simulation);
