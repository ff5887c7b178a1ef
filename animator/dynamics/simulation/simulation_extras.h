#pragma once
// What a run asks of the force fields and the vehicles, in the order the
// run calls them.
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
// Before the vehicles enter the world: the ray-cast vehicle is made with
// the tuning and axes the preparation sets.
bool BulletPrepareVehicles(BulletSimulation& simulation);
void BulletDriveVehicles(BulletSimulation& simulation, std::int32_t frame);
// The vehicles into the world; a failure leaves that vehicle and the ones
// after it out.
bool BulletAddVehicles(BulletSimulation& simulation);
// The steering keys path driving writes belong to the run's undo step.
void BulletRecordVehicleUndo(BulletSimulation& simulation);
// Ghosts and vehicles out of the world, then the records: called while the
// world and the bodies still exist.
void BulletFreeExtras(BulletSimulation& simulation);
