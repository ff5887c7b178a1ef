// The vehicle rig on the host's side: the plug-in's reply checked block by
// block, the control channels, binding the children, the layout, the
// driven and steering wheels, and the path steering's limits.
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>

#include "animator/dynamics/tests/vehicle_test_support.h"
#include "animator/dynamics/vehicles/sim_vehicle.h"
#include "animator/dynamics/vehicles/vehicle_drive.h"
#include "base/byte_order.h"
#include "base/fourcc.h"

namespace {

using Atlas::MakeFourCC;

// A reply as the plug-in writes it from offset 16 of the exchange block.
class Reply {
 public:
  // The request fills the front of the block and the reply starts right behind it with a header of
  // four words. Every byte not written stays zero.
  Reply() : block_(kVehicleExchangeSize, 0), at_(kVehicleRequestSize) {
    VehicleWriteRigRequest(block_.data());
    Word(MakeFourCC("HOST")).Word(MakeFourCC("VEHC")).Word(0).Word(0);
  }
  // Words past the block are dropped, as the plug-in's would be.
  Reply& Word(std::uint32_t w) {
    // The position moves on even when the word is dropped, so Position can end up past the block,
    // but nothing is stored outside it.
    if (at_ + 4 <= block_.size()) Atlas::StoreBE32(&block_[at_], w);
    at_ += 4;
    return *this;
  }
  // The bits go in unchanged, so NaN and infinity reach the reader exactly as given.
  Reply& Float(float f) { return Word(std::bit_cast<std::uint32_t>(f)); }
  Reply& Parameters(std::int32_t layout = 1, std::int32_t drive = 1) {
    // The size counts only what follows the tag and the size word: four integers and four floats
    // are 8 words, 32 bytes.
    Word(MakeFourCC("PARM")).Word(32).Word(std::uint32_t(layout)).Word(0).Word(std::uint32_t(drive)).Word(2);
    return Float(20).Float(2.3f).Float(4.4f).Float(1000);
  }
  Reply& Body(std::int32_t chassis = 0, std::uint32_t size = 40) {
    // The chassis index and nine floats make 10 words, 40 bytes, so the whole block takes 48 with
    // its tag and size. The first six floats are the body box.
    Word(MakeFourCC("BODY")).Word(size).Word(std::uint32_t(chassis));
    for (float f : {-1.0f, -0.5f, -2.0f, 1.0f, 0.5f, 2.0f, 0.0f, 0.0f, 0.0f}) Float(f);
    return *this;
  }
  Reply& Wheel(float radius, std::int32_t axle, std::uint32_t size = 24) {
    // Six words follow at the full size of 24. At size 20 one float fewer is written, so the
    // declared size and the content still agree and only the length is wrong for a wheel.
    Word(MakeFourCC("WHEL")).Word(size).Float(radius).Float(0.3f).Word(std::uint32_t(axle));
    if (size == 24) Float(0).Float(0).Float(0);
    else Float(0).Float(0);  // four bytes short
    return *this;
  }
  // A zero word in the place of a tag ends the reply.
  Reply& End() { return Word(0); }
  // Moves the write position so that words already written can be overwritten.
  Reply& At(std::size_t offset) {
    at_ = offset;
    return *this;
  }
  std::size_t Position() const { return at_; }
  const std::uint8_t* Data() const { return block_.data(); }

 private:
  std::vector<std::uint8_t> block_;
  std::size_t at_;
};

// The well-formed reply the reading and binding tests start from: layout 1, chassis index 0 and
// four equal wheels with axle code 0.
Reply FourWheels() {
  Reply r;
  r.Parameters().Body();
  for (int i = 0; i < 4; ++i) r.Wheel(0.4f, 0);
  return r.End();
}

class VehicleRigTest : public vehicle_test::VehicleSceneTest {
 protected:
  // GoogleTest makes a new fixture for each test, so the record starts out fresh every time.
  SimVehicle record_;
};

TEST_F(VehicleRigTest, AReplyOfParametersABodyAndFourWheelsIsRead) {
  Element* vehicle = GroupAt(0, 0, 0);
  VehicleRecordInit(record_, vehicle);
  ASSERT_TRUE(VehicleReadRigReply(record_, FourWheels().Data(), kVehicleRequestSize));
  EXPECT_EQ(record_.parameters.layout, 1);
  EXPECT_EQ(record_.parameters.drivenCount, 2);
  EXPECT_FLOAT_EQ(record_.parameters.frictionSlip, 1000);
  EXPECT_EQ(record_.body.chassisIndex, 0);
  // The last of the six box values, the upper z bound.
  EXPECT_FLOAT_EQ(record_.body.box[5], 2.0f);
  ASSERT_EQ(record_.rigWheels.size(), 4u);
  EXPECT_FLOAT_EQ(record_.rigWheels[3].radius, 0.4f);
  EXPECT_EQ(record_.rigWheels[3].axle, 0);
}

// A block is taken only at its own size and within the block: a short
// wheel read at its full size ran into the end tag and made a wheel of it.
TEST_F(VehicleRigTest, ABadReplyIsRefused) {
  struct Case {
    const char* what;
    Reply reply;
  };
  Reply shortWheel;
  shortWheel.Parameters().Body().Wheel(0.4f, 0).Wheel(0.4f, 0, 20).End();
  Reply unknown;
  // The block's size of 8 matches its two words, so the tag alone is at fault.
  unknown.Parameters().Body().Word(MakeFourCC("WHAT")).Word(8).Word(0).Word(0).End();
  Reply pastEnd;
  // Wheels of 32 bytes are added while 48 or more are free, which leaves at least 16 and fewer
  // than 48. The body's tag and size need 8 and fit, but its full 48 bytes run over the end.
  pastEnd.Parameters();
  while (std::size_t(kVehicleExchangeSize) - pastEnd.Position() >= 48) pastEnd.Wheel(0.4f, 0);
  pastEnd.Body();  // its tag and size fit, its body does not
  Reply noParameters;
  noParameters.Body().Wheel(0.4f, 0).End();
  Reply badLayout;
  badLayout.Parameters(5).Body().End();
  Reply badHeader;
  // Goes back to the header and replaces its second word, so the reply names a different plug-in.
  badHeader.At(kVehicleRequestSize).Word(MakeFourCC("HOST")).Word(MakeFourCC("SHAP"));
  Reply nanRadius;
  nanRadius.Parameters().Body().Wheel(std::nanf(""), 2).End();
  Reply hugeRadius;
  // 1e30 is finite, so a test for NaN and infinity alone would let it through; the radius needs an
  // upper bound as well.
  hugeRadius.Parameters().Body().Wheel(1e30f, 2).End();
  Reply infiniteStiffness;
  // Written word by word because Parameters has a fixed stiffness. The infinity takes the place of
  // the 20.
  infiniteStiffness.Word(MakeFourCC("PARM")).Word(32).Word(1).Word(0).Word(1).Word(2);
  infiniteStiffness.Float(INFINITY).Float(2.3f).Float(4.4f).Float(1000).Body().End();
  for (const Case& c : {Case{"a wheel four bytes short", shortWheel}, Case{"an unknown tag", unknown},
                        Case{"a radius that is no number", nanRadius}, Case{"a radius of 1e30", hugeRadius},
                        Case{"an infinite stiffness", infiniteStiffness},
                        Case{"a body past the block", pastEnd}, Case{"no parameters", noParameters},
                        Case{"layout 5", badLayout}, Case{"another plug-in's header", badHeader}}) {
    // A new record for each reply, so nothing read from one case can affect the next.
    SimVehicle r;
    EXPECT_FALSE(VehicleReadRigReply(r, c.reply.Data(), kVehicleRequestSize)) << c.what;
  }
}

TEST_F(VehicleRigTest, AnElementWithoutAVehiclePlugInIsNoVehicle) {
  for (Element* e : {GroupAt(0, 0, 0), static_cast<Element*>(Make<EffectorElement>(kKindEffector))}) {
    SimVehicle r;
    VehicleRecordInit(r, e);
    EXPECT_EQ(VehicleQueryRig(r), kVehicleNotAVehicle);
  }
}

TEST_F(VehicleRigTest, TheBrakeMayBeSpelledBreakButNamesAreMatchedExactly) {
  struct Case {
    std::initializer_list<const char*> names;
    bool found;
  };
  // Both spellings of the brake are found, while a lower-case "force" or a missing "Speed Max"
  // makes the whole lookup fail.
  for (const Case& c : {Case{{"Force", "Brake", "Speed Max", "Steering"}, true},
                        Case{{"Force", "Break", "Speed Max", "Steering"}, true},
                        Case{{"force", "Brake", "Speed Max", "Steering"}, false},
                        Case{{"Force", "Brake", "Steering"}, false}}) {
    Element* vehicle = GroupAt(0, 0, 0);
    Controls(vehicle, c.names);
    SimVehicle r;
    VehicleRecordInit(r, vehicle);
    EXPECT_EQ(VehicleFindChannels(r), c.found) << *c.names.begin() << " " << *(c.names.begin() + 1);
    // Whichever spelling is used, the channel is filed under the brake's key. It has id 3040 as
    // the second name in the list.
    if (c.found) EXPECT_EQ(r.controls.at(kVehicleBrake)->id, 3040);
  }
}

TEST_F(VehicleRigTest, FiveChildrenBindTheChassisAndFourWheels) {
  Element* vehicle = GroupAt(0, 0, 0);
  std::vector<Element*> children = {GroupAt(0, 0, 0), GroupAt(-2, 0, 1), GroupAt(-2, 0, -1), GroupAt(2, 0, 1),
                                    GroupAt(2, 0, -1)};
  VehicleRecordInit(record_, vehicle);
  ASSERT_TRUE(VehicleReadRigReply(record_, FourWheels().Data(), kVehicleRequestSize));
  ASSERT_TRUE(VehicleMatchWheels(record_, children, nullptr));
  EXPECT_EQ(record_.chassisElement, children[0]);
  ASSERT_EQ(record_.wheels.size(), 4u);
  // Wheels are bound by order and not by position: with the chassis at index 0, rig wheel i
  // belongs to child i + 1.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(record_.wheels[i].element, children[i + 1]);

  EXPECT_FALSE(VehicleMatchWheels(record_, {children[0], children[1]}, nullptr)) << "too few children";
  // Rig wheel 2 pairs with children[3], and a negative axle code makes it unusable.
  record_.rigWheels[2].axle = -1;
  EXPECT_FALSE(VehicleMatchWheels(record_, children, nullptr)) << "an unusable rig wheel on a usable child";
  // The filter turns down children[3], the partner of the bad rig wheel. The pair is skipped
  // together, so the match succeeds with three wheels.
  EXPECT_TRUE(VehicleMatchWheels(record_, children, [&](const Element* e) { return e != children[3]; }))
      << "a child that is not simulated takes its rig wheel with it";
  EXPECT_EQ(record_.wheels.size(), 3u);
  children[0] = GroupAt(0, 1, 0);
  EXPECT_FALSE(VehicleMatchWheels(record_, children, nullptr)) << "a chassis away from the vehicle's pivot";
}

TEST_F(VehicleRigTest, TheAxleCodesCorrectTheLayoutFamily) {
  struct Case {
    std::int32_t layout, axle, expected;
  };
  // Axle code 0 belongs to layouts 3 and 4 and code 1 to layouts 1 and 2. A layout from the wrong
  // pair moves by two, as 1 to 3 or 4 to 2, and one that already fits stays.
  for (const Case& c : {Case{1, 0, 3}, Case{2, 0, 4}, Case{3, 1, 1}, Case{4, 1, 2}, Case{3, 0, 3}, Case{1, 1, 1}}) {
    record_.wheels.clear();
    record_.wheels.resize(4);
    for (SimVehicleWheel& w : record_.wheels) w.axle = c.axle;
    record_.parameters.layout = c.layout;
    VehicleFixLayout(record_);
    EXPECT_EQ(record_.parameters.layout, c.expected) << c.layout << " with axle codes " << c.axle;
  }
}

TEST_F(VehicleRigTest, TheDriveModeChoosesTheDrivenWheelsAndTheFrontPairSteers) {
  Element* vehicle = GroupAt(0, 0, 0);
  VehicleRecordInit(record_, vehicle);
  // Wheels 0 and 1 stand at x = -2, wheels 2 and 3 at x = 2. With forward index 0 and no reverse
  // the front is +x, so the last two steer.
  for (double x : {-2.0, -2.0, 2.0, 2.0}) {
    SimVehicleWheel& w = record_.wheels.emplace_back();
    w.element = GroupAt(x, 0, 0);
  }
  record_.forwardIndex = 0;
  struct Case {
    std::int32_t mode, count;
    std::vector<bool> driven;
  };
  // Mode 1 drives the rear pair, 2 the front pair and 3 all four. Mode 4 goes by the count, where
  // 2 gives the first two wheels and -1 all of them. The unknown mode 7 drives none.
  for (const Case& c : {Case{1, 0, {true, true, false, false}}, Case{2, 0, {false, false, true, true}},
                        Case{3, 0, {true, true, true, true}}, Case{4, 2, {true, true, false, false}},
                        Case{4, -1, {true, true, true, true}}, Case{7, 0, {false, false, false, false}}}) {
    record_.parameters.driveMode = c.mode;
    record_.parameters.drivenCount = c.count;
    VehicleAssignWheels(record_);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(record_.wheels[i].driven, c.driven[i]) << "mode " << c.mode << " wheel " << i;
      EXPECT_EQ(record_.wheels[i].steering, i >= 2) << "mode " << c.mode << " wheel " << i;
    }
  }
  // Reversed, the front lies towards -x, so wheels 0 and 1 become the steering pair.
  record_.reverse = true;
  VehicleAssignWheels(record_);
  EXPECT_TRUE(record_.wheels[0].steering && record_.wheels[1].steering);
}

TEST_F(VehicleRigTest, PathSteeringTurnsTwoDegreesAFrameAndIsHeldAtFortyFive) {
  // The angle grows from the previous one kept in the record: 2, 4, 6 and so on up to 30 at frame
  // 15. Each call counts as one frame.
  for (int frame = 1; frame <= 15; ++frame) EXPECT_FLOAT_EQ(VehicleSteeringLimit(record_, 30), std::min(2.0f * frame, 30.0f));
  SimVehicle other;
  float shown = 0;
  for (int frame = 1; frame <= 30; ++frame) shown = VehicleSteeringLimit(other, 60);
  EXPECT_FLOAT_EQ(shown, 45);
  // The cap of 45 applies to the returned angle only. The stored one keeps growing by 2 a frame
  // and reaches 60 after 30 frames.
  EXPECT_FLOAT_EQ(other.previousSteering, 60);
}

TEST_F(VehicleRigTest, OneKeyGivesNoPathAndAKeyRepeatedAcrossTheChassisPlaneIsPassedOver) {
  Element* vehicle = GroupAt(0, 0, 0);
  AddChannel(vehicle, 1010);
  Element_DeriveTransformModes(vehicle);
  VehicleRecordInit(record_, vehicle);
  VehiclePathBuild(record_);
  EXPECT_TRUE(record_.path.empty());
  // Straight up and then on: the first segment has no length on the plane.
  record_.path = {btVector3(0, 0, 0), btVector3(0, 3, 0), btVector3(4, 3, 0)};
  record_.segment = 0;
  record_.fraction = 0;
  // Distances are measured across the up axis. The first segment shrinks to a point there, so the
  // cursor moves on to the second, which runs from x = 0 to 4, and x = 2 is half of it.
  VehiclePathAdvance(record_, btVector3(2, 0, 0), btVector3(0, 1, 0));
  EXPECT_EQ(record_.segment, 1);
  EXPECT_FLOAT_EQ(record_.fraction, 0.5f);
  EXPECT_TRUE(std::isfinite(VehiclePathPoint(record_).x()));
  // Standing on the cursor: the empty segment was divided by.
  record_.segment = 0;
  record_.fraction = 0;
  VehiclePathAdvance(record_, btVector3(0, 0, 0), btVector3(0, 1, 0));
  EXPECT_TRUE(std::isfinite(record_.fraction));
  EXPECT_TRUE(std::isfinite(VehiclePathPoint(record_).x()));
}

TEST_F(VehicleRigTest, AForceAgainstTheMotionIsKeptPastTheSpeedLimit) {
  btBoxShape box(btVector3(1, 0.5f, 2));
  btDefaultMotionState state;
  // The body never enters a world. Its velocity is set directly, and with the identity transform
  // its local x axis is the world's.
  btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1, &state, &box));
  record_.chassis = std::make_unique<SimBody>();
  record_.chassis->body = &body;
  body.setLinearVelocity(btVector3(-20, 0, 0));  // backwards along the local x axis
  EXPECT_TRUE(VehicleBelowSpeedLimit(record_, 100, 10));
  // At 20 backwards with a limit of 10, a force of -100 would speed the body up and is refused,
  // while +100 slows it and passes. With a limit of 30 the same -100 is allowed.
  EXPECT_FALSE(VehicleBelowSpeedLimit(record_, -100, 10));
  EXPECT_TRUE(VehicleBelowSpeedLimit(record_, -100, 30));
  // The body lives on this test's stack and the record in the fixture, which is destroyed later,
  // so the pointer is cleared before the body goes.
  record_.chassis->body = nullptr;
}

}  // namespace
