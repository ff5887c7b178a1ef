/*
 * Checks the simulation world against numbers that can be worked out by hand: frame times,
 * sub-step lengths, velocities under a known force, contacts and the settings of rigid bodies. The
 * tests build small scenes through AddBox, step them with StepFrame and read the results straight
 * from Bullet's bodies. Shapes given to OwnShape are not freed here, while shapes on the stack are
 * declared ahead of the world that uses them. The contact callback is a Bullet global, so the test
 * that replaces it must put the earlier one back at its end.
 */
#include "animator/dynamics/simulation/simulation_world.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/elements/records/element_kind_records.h"

namespace {

btRigidBody* AddBox(btDiscreteDynamicsWorld& world, btCollisionShape* shape, float mass, btVector3 at) {
  btVector3 inertia(0, 0, 0);
  // Mass 0 makes a body static in Bullet, and its inertia then stays zero.
  if (mass > 0) shape->calculateLocalInertia(mass, inertia);
  auto* body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(
      mass, new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), at)), shape, inertia));
  // Bullet calls the global contact-added callback only for pairs in which a body carries this
  // flag, so without it no contact would reach either callback in these tests.
  body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  // Bullet's world stores the pointer without taking ownership, which is why the plain world
  // further down removes and deletes its bodies itself.
  world.addRigidBody(body);
  return body;
}

// A box falling onto a static box: contacts within a second.
void DropBoxes(SimulationWorld& sim) {
  auto* box = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
  sim.OwnShape(box);
  sim.OwnShape(box);
  AddBox(sim.World(), box, 0, btVector3(0, 0, 0));
  AddBox(sim.World(), box, 1, btVector3(0, 2, 0));
  // The upper box has 1 m to fall before the faces touch, which takes about 0.45 s at 9.81 m/s²,
  // well inside these 30 frames of 1/30 s.
  for (int f = 0; f < 30; ++f) sim.StepFrame(1, 10, 1.0 / 30, nullptr);
}

TEST(SimulationWorldTest, TheSceneTimeOfAFrameIgnoresTheSubSteps) {
  struct Case {
    int frame, stepsPerFrame;
    double fps;
    float seconds;
  } cases[] = {{30, 1, 30, 1.0f}, {30, 4, 30, 1.0f}, {15, 2, 30, 0.5f}, {0, 1, 30, 0.0f}, {48, 3, 24, 2.0f}};
  // The time step shrinks as the steps per frame grow: frame 30 with 4 steps at 30 fps is 120
  // steps of 1/120 s, still 1 s.
  for (const Case& c : cases)
    EXPECT_NEAR(SimulationTimeOfFrame(c.frame, 1.0 / (c.stepsPerFrame * c.fps), c.stepsPerFrame), c.seconds, 1e-6f)
        << c.frame << " " << c.stepsPerFrame;
}

struct Ticks {
  std::vector<float> steps;
};

// Bullet runs this after each internal sub-step, and the world's user info is the Ticks passed at
// registration.
void CountTick(btDynamicsWorld* world, btScalar step) {
  static_cast<Ticks*>(world->getWorldUserInfo())->steps.push_back(step);
}

TEST(SimulationWorldTest, AFrameIsStepsPerFrameCallsOfFixedSubSteps) {
  struct Case {
    int steps, subSteps;
    std::size_t ticks;
    // With 2 steps of 10 sub-steps a frame of 1/30 s gives 20 ticks of 1/600 s. With 0 sub-steps
    // each step is a single tick of its full length, 1/60 s.
    float tick;
  } cases[] = {{2, 10, 20, 1.0f / 600}, {1, 10, 10, 1.0f / 300}, {2, 0, 2, 1.0f / 60}};
  for (const Case& c : cases) {
    SimulationWorld sim(btVector3(0, -9.81f, 0));
    Ticks ticks;
    sim.World().setInternalTickCallback(CountTick, &ticks);
    const double timeStep = 1.0 / (c.steps * 30.0);
    sim.StepFrame(c.steps, c.subSteps, timeStep, nullptr);
    // Bullet's accumulator may carry one sub-step of rounding into the next frame.
    sim.StepFrame(c.steps, c.subSteps, timeStep, nullptr);
    ASSERT_NEAR(double(ticks.steps.size()), 2.0 * c.ticks, 1.0) << c.steps << "/" << c.subSteps;
    for (float t : ticks.steps) EXPECT_NEAR(t, c.tick, 1e-7f) << c.steps << "/" << c.subSteps;
  }
}

float VelocityAfterOneSecond(int stepsPerFrame) {
  SimulationWorld sim(btVector3(0, 0, 0));
  auto* shape = new btSphereShape(0.5f);
  sim.OwnShape(shape);
  btRigidBody* body = AddBox(sim.World(), shape, 2, btVector3(0, 0, 0));
  body->setActivationState(DISABLE_DEACTIVATION);
  // Bullet clears applied forces at the end of stepSimulation, so the force goes in through the
  // callback. Applied just once per frame, it would act for only a quarter of the time at 4 steps
  // per frame and reach about 0.5 m/s instead of 2.
  for (int f = 0; f < 30; ++f)
    sim.StepFrame(stepsPerFrame, 10, 1.0 / (stepsPerFrame * 30.0), [&] { body->applyCentralForce(btVector3(4, 0, 0)); });
  return body->getLinearVelocity().x();
}

TEST(SimulationWorldTest, AConstantForceActsThroughTheWholeFrame) {
  const float one = VelocityAfterOneSecond(1);
  EXPECT_NEAR(one, 2.0f, 0.02f);  // 4 N on 2 kg for 1 s
  EXPECT_NEAR(VelocityAfterOneSecond(4), one, 0.01f * one);
}

int gForeignContacts = 0;
bool CountForeignContact(btManifoldPoint&, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                         int) {
  ++gForeignContacts;
  return true;
}

TEST(SimulationWorldTest, AFinishedRunGivesBackTheContactCallback) {
  ContactAddedCallback before = gContactAddedCallback;
  gContactAddedCallback = CountForeignContact;
  // The second run shows that the first one really restored the callback, and that a new world
  // installs its own again.
  for (int run = 0; run < 2; ++run) {
    SimulationWorld sim(btVector3(0, -9.81f, 0));
    EXPECT_EQ(gContactAddedCallback, &BulletContactAdded);
    DropBoxes(sim);
  }
  EXPECT_EQ(gContactAddedCallback, &CountForeignContact);
  // Contacts counted so far are dropped, so only the plain Bullet world below can raise the
  // number.
  gForeignContacts = 0;
  {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btRigidBody* ground = AddBox(world, &box, 0, btVector3(0, 0, 0));
    btRigidBody* faller = AddBox(world, &box, 1, btVector3(0, 2, 0));
    int marker = 0;
    faller->setUserPointer(&marker);  // not a simulated body
    for (int f = 0; f < 30; ++f) world.stepSimulation(1.0f / 30, 10, 1.0f / 300);
    // Bodies leave the world before they are deleted, because the world still points at them. The
    // motion state goes first, as it is reached through the body.
    for (btRigidBody* b : {faller, ground}) {
      world.removeRigidBody(b);
      delete b->getMotionState();
      delete b;
    }
  }
  EXPECT_GT(gForeignContacts, 0);
  gContactAddedCallback = before;
}

TEST(SimulationWorldTest, OcclusionFromInsideABodyIsTrueUnlessSomethingLiesBetween) {
  SimulationWorld sim(btVector3(0, 0, 0));
  auto* box = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
  sim.OwnShape(box);
  btRigidBody* target = AddBox(sim.World(), box, 0, btVector3(0, 0, 0));
  AddBox(sim.World(), box, 0, btVector3(0, 6, 0));  // away from the ray
  // Bullet refreshes bounding boxes while stepping, and no step runs here, so they are updated by
  // hand before the query.
  sim.World().updateAabbs();
  const float inside[3] = {0.1f, 0, 0};
  const float alongX[3] = {2, 0, 0};
  EXPECT_TRUE(sim.OcclusionTest(inside, alongX, target));
  // The blocker stands at x = -3, against the sign of alongX, so what counts is the side the
  // vector comes from.
  btRigidBody* blocker = AddBox(sim.World(), box, 0, btVector3(-3, 0, 0));
  sim.World().updateAabbs();
  EXPECT_FALSE(sim.OcclusionTest(inside, alongX, target));
  EXPECT_TRUE(sim.OcclusionTest(inside, alongX, blocker));
}

}  // namespace

namespace {

class AddRigidBodyTest : public dynamics_test::DynamicsTest {};

TEST_F(AddRigidBodyTest, MassKindsAndSettingsReachTheRigidBody) {
  btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));  // outlives the world
  SimulationWorld sim(btVector3(0, -9.81f, 0));
  BulletSessionRecord session;
  session.massScale = 0.5;
  session.angularSleep = 90;
  BodyLinks links;
  std::vector<std::unique_ptr<RigidBodyProperties>> properties;
  // Sized once up front, because each rigid body keeps the address of its SimBody as user pointer
  // and a reallocation would leave it dangling.
  std::vector<SimBody> bodies(3);
  const std::int32_t kinds[] = {kRigidBodyDynamic, kRigidBodyKinematic, kRigidBodyStatic};
  const float masses[] = {2, -1, 0};
  for (int i = 0; i < 3; ++i) {
    properties.push_back(std::make_unique<RigidBodyProperties>());
    properties.back()->kind = kinds[i];
    properties.back()->damping = 0.25;
    properties.back()->friction = 0.75;
    bodies[i].element = Make<GroupElement>(kKindGroup);
    bodies[i].properties = properties.back().get();
    bodies[i].shape = &box;
    // A negative mass marks the kinematic body and must not be scaled. The dynamic one becomes 2 *
    // 0.5 = 1, hence the inverse mass of 1 below.
    const float mass = masses[i] < 0 ? masses[i] : float(masses[i] * session.massScale);
    sim.AddRigidBody(mass, bodies[i], session, links);
  }
  btRigidBody* dynamic = bodies[0].body;
  btRigidBody* kinematic = bodies[1].body;
  btRigidBody* fixed = bodies[2].body;
  EXPECT_FLOAT_EQ(1.0f / dynamic->getInvMass(), 1.0f);
  EXPECT_FLOAT_EQ(dynamic->getLinearDamping(), 0.25f);
  EXPECT_FLOAT_EQ(dynamic->getFriction(), 0.75f);
  // The session holds the sleep threshold in degrees and Bullet in radians: 90 becomes pi / 2.
  EXPECT_NEAR(dynamic->getAngularSleepingThreshold(), 1.5707963f, 1e-5f);
  EXPECT_TRUE(dynamic->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  EXPECT_EQ(dynamic->getUserPointer(), &bodies[0]);

  EXPECT_EQ(kinematic->getInvMass(), 0.0f);
  EXPECT_TRUE(kinematic->isKinematicObject());
  // Bullet flags a body without mass as static, so that flag has to be taken off for a kinematic
  // one.
  EXPECT_FALSE(kinematic->getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT);
  EXPECT_EQ(kinematic->getActivationState(), DISABLE_DEACTIVATION);
  EXPECT_TRUE(fixed->isStaticObject());
  EXPECT_FALSE(fixed->isKinematicObject());
  // Only the dynamic body is entered in the links.
  EXPECT_EQ(links.size(), 1u);
  EXPECT_EQ(links.count(bodies[0].element), 1u);
  EXPECT_EQ(sim.World().getNumCollisionObjects(), 3);
}

}  // namespace
