// The force fields against a Bullet world without gravity: the direction,
// strength by mass or reference mass, speed limit, drag, falloff, the set
// attractor, noise, contact forces and the run's ghosts.
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <cmath>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/dynamics/forces/force_fields.h"
#include "animator/dynamics/forces/simplex_noise.h"
#include "animator/dynamics/tests/bullet_world_fixture.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"

namespace {

using dynamics_test::BulletWorldTest;

// Steps a Bullet world whose gravity is switched off, so that the velocities and forces it
// measures come from the fields. Force and Dynamic collect the force elements in members_ and the
// bodies in order_; SetUpRun hands both lists to run_, and Run then alternates ForceFieldsApply
// with a world step, frame by frame. Fields and body records come into being in SetUpRun, so
// elements, sets and start positions have to be ready before it. Some tests skip the stepping and
// call a single field directly, after placing run_->context by hand. Two derived fixtures add
// display squares for surface sampling and a hull for contact forces.
class ForceFieldsTest : public BulletWorldTest {
 protected:
  void SetUp() override {
    BulletWorldTest::SetUp();
    Forces_Install();
    world_->setGravity(btVector3(0, 0, 0));
    run_ = std::make_unique<ForceFields>();
    run_->context.world = world_.get();
    run_->context.framesPerSecond = 30;
  }
  // The run goes first: its context points into the world, and its ghosts have to be taken out of
  // that world while it still exists.
  void TearDown() override {
    run_.reset();
    BulletWorldTest::TearDown();
    Forces_Uninstall();
  }
  // A force acting on sets[0].
  ForceElement* Force(std::int32_t type) {
    Element* e = Element_Create(kKindForce);
    Element_AddToScene(e);
    ForceElement* f = Force_Record(e);
    f->forceType = type;
    f->affectedSet = sets[0];
    members_.push_back(f);
    return f;
  }
  // A dynamic unit box at the point, in sets[0] unless told otherwise.
  SimBody& Dynamic(btVector3 at, float mass = 1, SelectionSet* set = nullptr) {
    SimBody& b = Body(kRigidBodyDynamic);
    Realise(b, at);
    if (mass != 1) {
      btVector3 inertia;
      box_.calculateLocalInertia(mass, inertia);
      b.body->setMassProps(mass, inertia);
      // setMassProps changes the local inertia alone; the world-space tensor would keep the old
      // mass's value until the body's next update.
      b.body->updateInertiaTensor();
    }
    SelectionSet_AddElement(set ? set : sets[0], b.element);
    order_.push_back(&b);
    return b;
  }
  // The value is written for all keys and as the current value too, so a field finds v whichever
  // of the two it reads.
  static void SetScalar(Element* force, std::int32_t id, double v) {
    Channel* c = Channel_FindById(Element_GetChannels(force), id);
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &v);
    Channel_StoreCurrent(c, ValueTypeDouble, &v);
  }
  void SetUpRun() { ForceFieldsSetUp(*run_, members_, order_); }
  // Frames from 1, one world step each.
  void Run(int frames, float fps = 30) {
    // Frames count from 1 again on every call, while the bodies keep their positions and speeds.
    // At 30 frames per second a step of 1/30 s is cut into substeps of 1/300 s, at most ten.
    // Bullet clears the forces after the whole step, so one ForceFieldsApply acts through all its
    // substeps.
    for (int f = 1; f <= frames; ++f) {
      ForceFieldsApply(*run_, f, order_);
      world_->stepSimulation(1.0f / fps, 10, 1.0f / (fps * 10));
    }
  }
  // at() throws when the force got no field, so this is for use after SetUpRun.
  SimForceField& Field(ForceElement* f) { return *run_->fields.at(f); }
  // A new run over no bodies and no forces, the set emptied of its one member.
  void FreshRun() {
    run_ = std::make_unique<ForceFields>();
    run_->context.world = world_.get();
    run_->context.framesPerSecond = 30;
    for (auto& b : bodies_) {
      world_->removeRigidBody(b->body);
      delete b->body->getMotionState();
      delete b->body;
      b->body = nullptr;
    }
    bodies_.clear();
    order_.clear();
    members_.clear();
    SelectionSet_RemoveEntryAt(sets[0], 1);
  }

  std::unique_ptr<ForceFields> run_;
  std::vector<Element*> members_;
  std::vector<SimBody*> order_;
};

TEST_F(ForceFieldsTest, ADirectionalForceGivesEveryMassTheSameAccelerationAndAReferenceMassTheSameForce) {
  Force(kForceDirectional);
  SimBody& light = Dynamic(btVector3(0, 0, 0), 1);
  SimBody& heavy = Dynamic(btVector3(0, 5, 0), 5);
  SetUpRun();
  Run(30);
  // Thirty frames at 30 per second make one second, so an acceleration of 1 ends at speed 1 for
  // mass 1 and mass 5 alike.
  EXPECT_NEAR(light.body->getLinearVelocity().x(), 1.0, 0.02);
  EXPECT_NEAR(heavy.body->getLinearVelocity().x(), 1.0, 0.02);
  EXPECT_NEAR(light.body->getLinearVelocity().y(), 0.0, 1e-6);

  // The second half needs records built with the reference mass, and bodies at rest so that the
  // speed again equals the acceleration. The bodies have moved by now, which does not matter to a
  // directional force without a region.
  ForceFieldsTearDown(*run_);
  for (SimBody* b : order_) b->body->setLinearVelocity(btVector3(0, 0, 0));
  ForceElement* f = Force_Record(members_[0]);
  f->useReferenceMass = 1;
  f->referenceMass = 1;
  SetUpRun();
  Run(30);
  EXPECT_NEAR(light.body->getLinearVelocity().x(), 1.0, 0.02);
  // With a reference mass of 1 both bodies get the same force of 1, so the heavy one accelerates
  // at 1 / 5 = 0.2.
  EXPECT_NEAR(heavy.body->getLinearVelocity().x(), 0.2, 0.004);
}

// A reference mass of 0 is not set: without that, the force vanished (a
// directional force) or turned NaN (an attractor's steering divides by it).
TEST_F(ForceFieldsTest, AReferenceMassOfZeroMovesBodiesAsWithoutAReferenceMass) {
  struct Case {
    std::int32_t type, target;
  };
  for (const Case& c : {Case{kForceDirectional, 0}, Case{kForceAttractor, 0}, Case{kForceDrag, 0}}) {
    btVector3 velocity[2];
    // Pass 0 runs without a reference mass and pass 1 with one of 0. Everything else is the same,
    // so the two velocities can be compared axis by axis.
    for (int useReference = 0; useReference < 2; ++useReference) {
      FreshRun();
      ForceElement* f = Force(c.type);
      f->attractTarget = c.target;
      f->useReferenceMass = std::uint8_t(useReference);
      f->referenceMass = 0;
      SetScalar(f, 2030, 0.5);  // the steering and overshoot damping
      // The body lies off the axes and moves across the pull, which gives steering and drag
      // something to work on. Its mass of 2 differs from 1, so a force that lost the mass would
      // show in the velocity.
      SimBody& b = Dynamic(btVector3(3, 1, 0), 2);
      b.body->setLinearVelocity(btVector3(0, 2, 0));
      SetUpRun();
      Run(20);
      velocity[useReference] = b.body->getLinearVelocity();
      ElementList_DeleteAll();
    }
    for (int i = 0; i < 3; ++i) {
      // The finite check comes first so that a failure says outright that the value was NaN or
      // infinite, where the comparison below would report just a difference.
      EXPECT_TRUE(std::isfinite(velocity[1][i])) << c.type;
      EXPECT_NEAR(velocity[1][i], velocity[0][i], 1e-5) << c.type << " axis " << i;
    }
  }
}

// A strength that is no number (a damaged file, a keyed NaN) must not
// reach Bullet: the body keeps the other fields' push and stays finite.
TEST_F(ForceFieldsTest, AFieldOfNoNumberLeavesTheBodyToTheOtherFields) {
  for (std::int32_t type : {kForceDirectional, kForcePoint, kForceAttractor, kForceDrag}) {
    FreshRun();
    ElementList_DeleteAll();
    ForceElement* bad = Force(type);
    for (std::int32_t id : {2010, 2030, 2050, 2060}) SetScalar(bad, id, std::nan(""));  // strength, keep, drags
    // The second force is a sound one along x. After one second it alone should account for a
    // speed of 1, so any share from the bad field would show in x or y.
    Force(kForceDirectional);
    SimBody& b = Dynamic(btVector3(3, 1, 0));
    SetUpRun();
    Run(30);
    const btVector3 v = b.body->getLinearVelocity();
    EXPECT_NEAR(v.x(), 1.0, 0.02) << type;
    EXPECT_NEAR(v.y(), 0.0, 1e-4) << type;
    // Drag works on the spin as well as on the speed, so a NaN could get into the body this way
    // while its linear velocity looks right.
    EXPECT_TRUE(std::isfinite(b.body->getAngularVelocity().length())) << type;
  }
}

TEST_F(ForceFieldsTest, TheZAxisIsTheNegatedThirdBasisColumn) {
  ForceElement* f = Force(kForceDirectional);
  Dynamic(btVector3(0, 0, 0));
  SetUpRun();
  // A turn about a slanted axis leaves no zero in the basis and makes its rows differ from its
  // columns, so reading a row or the wrong column cannot pass by chance.
  btTransform turned(btQuaternion(btVector3(1, 1, 0).normalized(), 0.7f));
  const btMatrix3x3& b = turned.getBasis();
  for (std::int32_t axis : {0, 1, 2}) {
    f->directionalAxis = axis;
    // The transform is put into the context before PrepareFrame, so that the frame's direction is
    // worked out from it.
    run_->context.transforms[f] = turned;
    Field(f).PrepareFrame(nullptr);
    const btVector3 d = Field(f).Direction();
    const float sign = axis == 2 ? -1.0f : 1.0f;
    // b[r][axis] with r running walks down one column. For axis 2 the sign is turned, so an
    // unturned force along Z pushes towards (0, 0, -1).
    for (int r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(d[r], sign * b[r][axis]) << axis;
  }
}

TEST_F(ForceFieldsTest, ALimitedForceStopsPushingABodyAtTheMaximumSpeed) {
  ForceElement* f = Force(kForceDirectional);
  f->limitSpeed = 1;
  SetScalar(f, 2010, 5.0);
  SimBody& fast = Dynamic(btVector3(0, 0, 0));
  SimBody& slow = Dynamic(btVector3(0, 5, 0));
  // The expected values put the speed limit at 10. One body starts exactly there and must get no
  // push at all; the other starts 2 below, where a strength of 5 would overshoot, since 5 + 8 =
  // 13.
  fast.body->setLinearVelocity(btVector3(10, 0, 0));
  slow.body->setLinearVelocity(btVector3(8, 0, 0));
  SetUpRun();
  Run(1);
  EXPECT_FLOAT_EQ(fast.body->getLinearVelocity().x(), 10.0f);
  // |F| + r is held at the maximum: F = 5 x 10 / 13, for a thirtieth of a second.
  EXPECT_NEAR(slow.body->getLinearVelocity().x(), 8 + 5.0 * 10 / 13 / 30, 1e-4);
}

TEST_F(ForceFieldsTest, DragKeepsItsShareOfTheSpeedPerSecondSpreadOverTheFrames) {
  ForceElement* f = Force(kForceDrag);
  SimBody& b = Dynamic(btVector3(0, 0, 0));
  b.body->setLinearVelocity(btVector3(4, 0, 0));
  b.body->setAngularVelocity(btVector3(0, 2, 0));
  // The context's rate has to match the rate given to Run, because drag turns a share per second
  // into a share per frame. It is set before SetUpRun.
  run_->context.framesPerSecond = 25;
  SetUpRun();
  Run(1, 25);
  // A kept share of 0.5 per second is 0.5 to the power 1/25 = 0.97265 per frame, so 4 becomes
  // about 3.8906. Twenty-five such frames would halve the speed.
  EXPECT_NEAR(b.body->getLinearVelocity().x(), 4 * std::pow(0.5, 1.0 / 25), 1e-5);
  EXPECT_NEAR(b.body->getAngularVelocity().y(), 2 * std::pow(0.5, 1.0 / 25), 1e-5);
  // A share of 1 keeps all of the speed, so the next frame has to leave it exactly as it was.
  SetScalar(f, 2050, 1.0);
  const float before = b.body->getLinearVelocity().x();
  Run(1, 25);
  EXPECT_FLOAT_EQ(b.body->getLinearVelocity().x(), before);
}

TEST_F(ForceFieldsTest, TheRegionFallsOffByTheExponentAndIsZeroOutside) {
  ForceElement* f = Force(kForceDirectional);
  f->useRegion = 1;
  SimBody& inside = Dynamic(btVector3(0.25f, 0, 0));
  SimBody& outside = Dynamic(btVector3(0, 3, 0));
  SetUpRun();
  Field(f).PrepareFrame(nullptr);  // the unit box: half extents 0.5
  struct Case {
    float x, expected;
  };
  // At x = 0.25 the point is halfway from the centre to the side at 0.5, which leaves 1 - 0.25 /
  // 0.5 = 0.5, and the expected falloff is its square root, 0.7071. On the side itself and beyond
  // it the result is 0.
  for (const Case& c : {Case{0, 1}, Case{0.25f, std::sqrt(0.5f)}, Case{0.5f, 0}, Case{0.75f, 0}}) {
    // Falloff measures from the context's current position, not from a body, so moving this point
    // is enough to sample the region.
    run_->context.position = btVector3(c.x, 0, 0);
    EXPECT_NEAR(Field(f).Falloff(Field(f).Transform()), c.expected, 1e-6) << c.x;
  }
  Run(1);
  EXPECT_NEAR(inside.body->getLinearVelocity().x(), std::sqrt(0.5f) / 30, 1e-4);
  // An exact zero: outside the region the body gets no push, not just a small one.
  EXPECT_EQ(outside.body->getLinearVelocity().x(), 0.0f);
  // The switch takes effect without another PrepareFrame, and with the region off the distance of
  // 100 no longer counts.
  f->useRegion = 0;
  run_->context.position = btVector3(100, 0, 0);
  EXPECT_EQ(Field(f).Falloff(Field(f).Transform()), 1.0f);
}

TEST_F(ForceFieldsTest, AnAttractorTowardsASetSumsOneDirectionPerMember) {
  ForceElement* f = Force(kForceAttractor);
  f->attractTarget = 1;
  f->targetSet = sets[1];
  SimBody& pulled = Dynamic(btVector3(0, 0, 0));
  SimBody& left = Dynamic(btVector3(-3, 0, 0), 1, sets[1]);
  SimBody& right = Dynamic(btVector3(3, 0, 0), 1, sets[1]);
  SetUpRun();
  Run(10);
  // The targets at -3 and 3 give two unit directions that cancel out. Distance has no part in it,
  // which is why the sum stays near zero.
  EXPECT_NEAR(pulled.body->getLinearVelocity().length(), 0, 1e-6);
  EXPECT_EQ(run_->records.count(&left), 0u) << "the targets are not in the affected set";
  // The member is removed in the middle of the run with no new SetUpRun, so the target set has to
  // be read again as the frames go by. With the left target alone, one second of pull gives a
  // speed of -1.
  SelectionSet_RemoveEntryAt(sets[1], SelectionSet_IndexOf(sets[1], right.element));
  Run(30);
  EXPECT_NEAR(pulled.body->getLinearVelocity().x(), -1.0, 0.02);
}

TEST_F(ForceFieldsTest, NoiseAddsToTheStrengthOrToTheDirection) {
  ForceElement* f = Force(kForceDirectional);
  Dynamic(btVector3(0, 0, 0));
  SetScalar(f, 2010, 2.0);
  SetUpRun();
  run_->context.position = btVector3(0.3f, 0.7f, 1.1f);
  Field(f).PrepareFrame(nullptr);
  btVector3 v(1, 0, 0);
  Field(f).ApplyStrengthAndNoise(v);
  // With no noise strength set yet, the unit vector is simply scaled by the strength of 2.
  EXPECT_TRUE(v == btVector3(2, 0, 0));
  SetScalar(f, 2080, 0.5);
  f->noiseKind = 1;
  // The changed noise strength is picked up by PrepareFrame; without this call the field could
  // still hold the earlier value.
  Field(f).PrepareFrame(nullptr);
  v = btVector3(1, 0, 0);
  Field(f).ApplyStrengthAndNoise(v);
  EXPECT_FLOAT_EQ(v.x(), 2 + 0.5f * SimplexNoise3f(0.3f, 0.7f, 1.1f));
  // Kind 1 put one noise value on the strength, so the vector kept its direction. Kind 0 adds a
  // noise vector, one component per axis, and so bends the direction: y and z are no longer 0.
  f->noiseKind = 0;
  v = btVector3(1, 0, 0);
  Field(f).ApplyStrengthAndNoise(v);
  const auto n = SimplexNoiseVector(0.3f, 0.7f, 1.1f);
  EXPECT_FLOAT_EQ(v.x(), 2 + 0.5f * n[0]);
  EXPECT_FLOAT_EQ(v.y(), 0.5f * n[1]);
  EXPECT_FLOAT_EQ(v.z(), 0.5f * n[2]);
}

// Values worked out from the algorithm step by step outside the program,
// with the corners' shares.
TEST(SimplexNoiseTest, TheNoiseAtFixedPointsMatchesTheWorkedValues) {
  // Simplex noise in three dimensions sums the shares of four corners, and w0 to w2 are the first
  // three. In the row for (-100.2, 50.6, 25.3) they are 0.0690 - 0.0341 - 0.0296 = 0.0053, so the
  // fourth brings -0.0292 to reach the noise of -0.0240.
  struct Point {
    double x, y, z, noise, w0, w1, w2;
  };
  const Point points[] = {
      {0.3, 0.7, 1.1, -0.32586579200000043, 1.1641532182693459e-18, -0.36169740800000044, 0.035831807999999993},
      {-2.5, 4.25, 0.125, 0.582243712234497, 9.1590881347655078e-07, -0.0093072528839111563, 0.59341149978637686},
      {10.1, -3.3, 7.7, -0.26727590373662691, -0.016777216000000102, 0.11249379792592522, -0.0012950776625514405},
      {0.01, 0.02, 0.03, 0.12325884193751195, 0.12325884193751195, 0, 0},
      {123.456, 78.9, -0.5, 0.66388473126656544, -0.0034652754762392849, -0.00074709431959541698, 0.60642679065027461},
      {-0.75, -0.25, -1.5, -0.1139751671810702, 0.0032222608024691101, 0.061509374999999797, 0.072305594135802481},
      {5, 5, 5.5, -0.5625674897119336, 0, -0.56416790123456739, 4.1152263374484524e-07},
      {1.9, 2.1, -3.05, 0.34341938346656359, 0.32685727166898126, 0.00391658068338479, 0},
      {-100.2, 50.6, 25.3, -0.023963776000003587, 0.068956234666664645, -0.034120874666663761, -0.029552672000002819},
      {0.5, 0.5, 0.5, 0, 0, 0, 0},
  };
  for (const Point& p : points) {
    EXPECT_NEAR(SimplexNoise3(p.x, p.y, p.z), p.noise, 1e-12) << p.x;
    EXPECT_EQ(SimplexNoise3(p.x, p.y, p.z), SimplexNoise3(p.x, p.y, p.z));
    // The vector form takes floats, so its shares are held to 2e-5, while the double form above
    // has to agree to 1e-12.
    const auto w = SimplexNoiseVector(float(p.x), float(p.y), float(p.z));
    const double shares[3] = {p.w0, p.w1, p.w2};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[std::size_t(i)], shares[i], 2e-5) << p.x << " corner " << i;
  }
  const auto& table = NoisePermutation();
  EXPECT_EQ(table[0], 151);
  EXPECT_EQ(table[256 + 5], 15);
  // A sorted copy of the first 256 entries must read 0 to 255, which proves that no value is
  // missing or doubled. Entry 256 + 5 above looks past that first block.
  std::vector<int> sorted(table.begin(), table.begin() + 256);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(sorted[std::size_t(i)], i);
}

TEST_F(ForceFieldsTest, VertexTargetsWithoutAWeightMapGiveNoTarget) {
  ForceElement* f = Force(kForceAttractor);
  f->attractTarget = 3;
  f->targetSet = sets[1];
  SimBody& b = Dynamic(btVector3(0, 0, 0));
  Dynamic(btVector3(3, 0, 0), 1, sets[1]);
  SetUpRun();
  // The body still gets its record, but with target index -1 for no target. The attractor then has
  // to leave it alone, hence the exact zero speed after five frames.
  ASSERT_EQ(run_->records.at(&b).size(), 1u);
  EXPECT_EQ(run_->records.at(&b)[0].targetIndex, -1);
  Run(5);
  EXPECT_EQ(b.body->getLinearVelocity().length(), 0.0f);
}

// A unit square in the x-z plane of the body's group, facing up or down.
class SurfaceForceTest : public ForceFieldsTest {
 protected:
  // The groups merely borrow the lists and meshes, which points_ and meshes_ own. The pointers are
  // cleared before the elements are torn down, so nothing frees or reads them through a group.
  void TearDown() override {
    for (GroupElement* g : groups_) {
      g->vertexCache.list = nullptr;
      g->mesh = nullptr;
    }
    ForceFieldsTest::TearDown();
  }
  SimBody& Square(bool facingUp) {
    SimBody& b = Dynamic(btVector3(0, 0, 0));
    auto* g = static_cast<GroupElement*>(b.element);
    points_.push_back(VertexList_New(12, 4));
    const double corners[4][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 4; ++i) points_.back()->Set(i, corners[i]);
    meshes_.push_back(std::make_unique<GroupDisplayMesh>());
    meshes_.back()->faceSet = std::make_unique<PolygonSet>();
    // The order of the corners decides which way the face looks. Simulation space has z turned
    // over, so 0, 1, 2 runs along (1, 0, 0) and then (0, 0, -1), whose cross product is (0, 1, 0):
    // up. The reversed order faces down.
    const std::vector<std::int32_t> up = {0, 1, 2, 3}, down = {0, 3, 2, 1};
    meshes_.back()->faceSet->Add(facingUp ? up : down, {255, 255, 255, 255}, 0, Fxyz{});
    g->vertexCache.list = points_.back().get();
    g->mesh = meshes_.back().get();
    groups_.push_back(g);
    return b;
  }
  std::vector<std::unique_ptr<VertexList>> points_;
  std::vector<std::unique_ptr<GroupDisplayMesh>> meshes_;
  std::vector<GroupElement*> groups_;
};

// A force along -y (the Y axis turned over) meets the square facing up.
TEST_F(SurfaceForceTest, TheSamplesShrinkWithTheFacingAreaButNotBelowTenAndMissAFaceTurnedAway) {
  ForceElement* f = Force(kForceDirectional);
  f->directionalAxis = 1;
  f->sampleSurface = 1;
  SimBody& up = Square(true);
  SimBody& down = Square(false);
  SetUpRun();
  // Half a turn about x takes the Y axis to -Y, so the force runs down onto the face that looks up
  // and reaches the other one from behind.
  run_->context.transforms[f] = btTransform(btQuaternion(btVector3(1, 0, 0), SIMD_PI));
  Field(f).PrepareFrame(nullptr);
  struct Case {
    float referenceArea;
    std::int32_t samples;
  };
  // Area 0 (a file can hold it) scales nothing: every sample is taken.
  for (const Case& c : {Case{1, 100}, Case{4, 33}, Case{1000, 11}, Case{0, 100}}) {
    f->referenceArea = c.referenceArea;
    // SurfaceForce takes no body: it samples whichever one was last made current in the context,
    // and returns how many samples counted.
    run_->context.SetCurrentBody(&up);
    EXPECT_EQ(Field(f).SurfaceForce(), c.samples) << c.referenceArea;
    run_->context.SetCurrentBody(&down);
    EXPECT_EQ(Field(f).SurfaceForce(), 0) << "facing away, " << c.referenceArea;
  }
  f->referenceArea = 0;
  run_->context.SetCurrentBody(&up);
  // The calls in the loop have already added to this body's total force. It is cleared so that the
  // signs below speak for the area of 0 alone.
  up.body->clearForces();
  Field(f).SurfaceForce();
  EXPECT_TRUE(std::isfinite(up.body->getTotalForce().y()));
  EXPECT_LT(up.body->getTotalForce().y(), 0.0f);
}

TEST_F(SurfaceForceTest, PolygonTargetsAreSharedOutOverTheBodiesAndPulledTowards) {
  ForceElement* f = Force(kForceAttractor);
  f->attractTarget = 2;
  f->targetSet = sets[1];
  SimBody& first = Dynamic(btVector3(-3, 0, 0));
  SimBody& second = Dynamic(btVector3(3, 0, 0));
  SimBody& model = Square(true);
  SelectionSet_AddElement(sets[1], model.element);
  // Square adds its body to sets[0] by way of Dynamic. The model is to be a target and not pulled
  // itself, so it leaves that set before SetUpRun.
  SelectionSet_RemoveEntryAt(sets[0], SelectionSet_IndexOf(sets[0], model.element));
  SetUpRun();
  for (SimBody* b : {&first, &second}) {
    const ForceBodyRecord& r = run_->records.at(b)[0];
    EXPECT_EQ(r.targetElement, model.element);
    // The mesh has a single polygon, so both bodies have to share polygon 0, each with the full
    // weight.
    EXPECT_EQ(r.targetIndex, 0);
    EXPECT_EQ(r.weight, 1.0f);
  }
  model.body->setMassProps(0, btVector3(0, 0, 0));  // the model stays put
  Run(5);
  // The square's centre is (0.5, 0, -0.5) in simulation space.
  EXPECT_GT(first.body->getLinearVelocity().x(), 0.0f);
  // The bodies start on either side of the centre at x = 0.5, so a pull towards it gives them
  // speeds of opposite sign.
  EXPECT_LT(second.body->getLinearVelocity().x(), 0.0f);
}

TEST_F(ForceFieldsTest, ABodyPulledTowardsItsStartComesBack) {
  ForceElement* f = Force(kForceAttractor);
  f->attractTarget = 1;
  f->targetSet = sets[0];
  SimBody& b = Dynamic(btVector3(0, 0, 0));
  SetUpRun();
  // The target set is the body's own set. SetUpRun writes down where the body stands at that
  // moment, so the target does not wander off with it later.
  EXPECT_EQ(run_->records.at(&b)[0].targetPoint[0], 0.0);
  btTransform moved(btQuaternion::getIdentity(), btVector3(4, 0, 0));
  b.body->setWorldTransform(moved);
  // The motion state is moved along with the body; otherwise it would still report the start, and
  // the two would disagree about where the body is.
  b.body->getMotionState()->setWorldTransform(moved);
  Run(10);
  EXPECT_LT(b.body->getLinearVelocity().x(), 0.0f);
}

TEST_F(ForceFieldsTest, OnlyContactAttractorsNameTheElementsTheyTouch) {
  ForceElement* contact = Force(kForceAttractor);
  contact->attractTarget = 1;
  contact->contactMode = 1;
  contact->targetSet = sets[1];
  ForceElement* plain = Force(kForceAttractor);
  plain->affectedSet = sets[2];
  SimBody& touched = Dynamic(btVector3(0, 0, 0));
  SimBody& other = Dynamic(btVector3(3, 0, 0), 1, sets[2]);
  std::set<Element*> out;
  // This needs no SetUpRun: it works from the list of forces and the context. The element named is
  // the member of the contact force's affected set, and the plain attractor adds nothing.
  ForceCollectContactElements(members_, run_->context, out);
  EXPECT_EQ(out, std::set<Element*>{touched.element});
  EXPECT_EQ(out.count(other.element), 0u);
}

class ContactForceTest : public ForceFieldsTest {
 protected:
  // The target's hull: the unit box's corners.
  SimBody& Target(btVector3 at) {
    SimBody& t = Dynamic(at, 1, sets[1]);
    for (float x : {-0.5f, 0.5f})
      for (float y : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f}) hull_.addPoint(btVector3(x, y, z));
    t.shape = &hull_;
    return t;
  }
  ForceElement* Contact() {
    ForceElement* f = Force(kForceAttractor);
    f->attractTarget = 1;
    f->contactMode = 1;
    f->targetSet = sets[1];
    return f;
  }
  btConvexHullShape hull_;
};

TEST_F(ContactForceTest, ContactsPushOnlyWhileTheyPenetrate) {
  Contact();
  // Two unit boxes 0.8 apart overlap by 0.2, while the one 4 away touches nothing.
  SimBody& touching = Dynamic(btVector3(0.8f, 0, 0));
  SimBody& apart = Dynamic(btVector3(0, 4, 0));
  Target(btVector3(0, 0, 0));
  SetUpRun();
  ASSERT_EQ(run_->ghosts.size(), 1u);
  ForceFieldsApply(*run_, 1, order_);  // moves the ghost onto its body
  // Contacts are found for the ghost's present place, so this has to follow the first apply. The
  // forces of that apply are then cleared, and the second one works from the contacts just found.
  world_->performDiscreteCollisionDetection();
  touching.body->clearForces();
  ForceFieldsApply(*run_, 1, order_);
  EXPECT_GT(touching.body->getTotalForce().length(), 0.0f);
  EXPECT_EQ(apart.body->getTotalForce().length(), 0.0f);
}

// Run after run under the leak checker: the ghosts, their shapes and the
// pair callback go with the run, and the world is left as it was.
TEST_F(ContactForceTest, TwoRunsInARowLeaveNoGhostBehind) {
  Contact();
  Dynamic(btVector3(0.8f, 0, 0));
  SimBody& target = Target(btVector3(0, 0, 0));
  // Counted with both bodies in the world but before any ghost, so that the count has to rise by
  // one with each run and fall back when it ends.
  const int objects = world_->getNumCollisionObjects();
  for (int i = 0; i < 2; ++i) {
    run_ = std::make_unique<ForceFields>();
    run_->context.world = world_.get();
    SetUpRun();
    EXPECT_EQ(world_->getNumCollisionObjects(), objects + 1);
    Run(3);
    run_.reset();
    EXPECT_EQ(world_->getNumCollisionObjects(), objects);
    // The target's own lists must let go of the ghost too, or they would point to a deleted object
    // when the next run begins.
    EXPECT_TRUE(target.ghosts.empty());
    EXPECT_TRUE(target.ghostsByForce.empty());
  }
}

TEST_F(ForceFieldsTest, OnlyForcesThatCanActOnTheirDynamicMembersGetRecords) {
  ForceElement* idle = Force(kForceDirectional);
  idle->affectedSet = nullptr;
  Force(kForceDirectional);
  SimBody& moving = Dynamic(btVector3(0, 0, 0));
  SimBody& still = Body(kRigidBodyStatic);
  Realise(still, btVector3(0, -3, 0));
  SelectionSet_AddElement(sets[0], still.element);
  // The static body is in both the set and the run's order, so it is its kind that keeps it from
  // getting a record, not its absence.
  order_.push_back(&still);
  SetUpRun();
  EXPECT_EQ(run_->fields.size(), 1u);
  EXPECT_EQ(run_->records.at(&moving).size(), 1u);
  EXPECT_EQ(run_->records.count(&still), 0u);
  EXPECT_EQ(run_->context.masses.count(still.element), 0u);
  // It is still entered among the context's bodies, but without a mass.
  EXPECT_EQ(run_->context.bodies.count(still.element), 1u);
}

}  // namespace
