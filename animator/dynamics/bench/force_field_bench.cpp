// One directional field with a falloff region and noise over 1,000 dynamic
// bodies for 100 frames: the force pass should stay within 1.5x of the same
// run whose bodies each get a plain constant central force instead.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/dynamics/forces/force_fields.h"
#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/simulation/sim_body.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element.h"
#include "animator/scene/selection_set.h"

namespace {

constexpr int kBodies = 1000;
constexpr int kFrames = 100;

struct Scene {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  btSphereShape sphere{0.2f};
  RigidBodyProperties properties;
  std::vector<std::unique_ptr<Element>> elements;
  std::vector<std::unique_ptr<SimBody>> bodies;
  std::vector<SimBody*> order;
  ForceElement force;
  SelectionSet set;

  Scene() {
    world.setGravity(btVector3(0, 0, 0));
    properties.kind = kRigidBodyDynamic;
    Element_InitFull(&force, 30);
    ForceDeclareChannels(&force);
    force.useRegion = 1;
    force.affectedSet = &set;
    // A region over the whole grid, and noise on the strength.
    for (int i = 0; i < 3; ++i) force.transform.m[kWorldMatrixIndex].m[i][i] = 200;
    double amplitude = 0.5;
    Channel_StoreCurrent(Channel_FindById(force.channels, 2080), 4, &amplitude);
    force.noiseKind = 1;
    for (int i = 0; i < kBodies; ++i) {
      elements.push_back(std::make_unique<Element>());
      SelectionSet_AppendEntry(&set, elements.back().get(), 5, 1);
      auto b = std::make_unique<SimBody>();
      b->element = elements.back().get();
      b->properties = &properties;
      btVector3 inertia;
      sphere.calculateLocalInertia(1, inertia);
      const btVector3 at(float(i % 32) - 16, float(i / 32 % 32) - 16, float(i / 1024) * 2);
      b->body = new btRigidBody(1, new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), at)), &sphere,
                                inertia);
      world.addRigidBody(b->body);
      order.push_back(b.get());
      bodies.push_back(std::move(b));
    }
  }
};

// Kept to the end: freeing the force's channels needs the scene, which is
// gone by then.
Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_DirectionalFieldWithFalloffAndNoise(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    ForceFields run;
    run.context.world = &s.world;
    ForceFieldsSetUp(run, {&s.force}, s.order);
    for (int f = 1; f <= kFrames; ++f) {
      ForceFieldsApply(run, f, s.order);
      s.world.stepSimulation(1.0f / 30, 1, 1.0f / 30);
    }
  }
}
BENCHMARK(BM_DirectionalFieldWithFalloffAndNoise)->Unit(benchmark::kMillisecond);

void BM_PlainCentralForce(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    for (int f = 1; f <= kFrames; ++f) {
      for (SimBody* b : s.order) b->body->applyCentralForce(btVector3(1, 0, 0));
      s.world.stepSimulation(1.0f / 30, 1, 1.0f / 30);
    }
  }
}
BENCHMARK(BM_PlainCentralForce)->Unit(benchmark::kMillisecond);

}  // namespace
