// The Rotate, Position, Pole Vector and Scale constraint kinds on effectors
// placed by their world matrices, and an IK handle for the pole vector.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/rigging/orient_point_constraints.h"
#include "animator/rigging/pole_scale_constraints.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/strm_memory_stream.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace {

// Runs constraint engines directly on hand-placed elements and checks the channel values they
// leave behind. Each target is placed by writing its world matrix or scale arrays, never its
// channels, so an engine must read the transform to get the right answer. The flow is the same
// throughout: build the elements, create an engine for the driven one, set its options, call
// Evaluate with element and weight pairs, then read the driven channels. Expected numbers are
// mostly small binary fractions, which lets many checks compare exactly.
constexpr double kToRadians = 3.14159265358979323846 / 180.0;

// Installs the IK handle kind and the rigging services on top of the scene fixture, and takes
// things down the other way round.
class TransformConstraintTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    IKHandles_Install();
    Rigging::Install(&ConstraintRiggingServices());
    // The project time is a global, so it is set again for each test and no earlier value carries
    // over.
    gProjectTime.currentTime = 0.0;
  }
  void TearDown() override {
    // Elements go first, while the handle kind is still installed, because the pole vector test
    // leaves a handle in the scene.
    ElementList_DeleteAll();
    IKHandles_Uninstall();
    SceneTest::TearDown();
  }
  // A full element with Euler rotation channels (mode 3), a position vector
  // (mode 1) and separate scale channels (mode 2), placed at the point and
  // turned about Z.
  Element* NewElement(double x = 0, double y = 0, double z = 0, double degreesAboutZ = 0) {
    Element* e = Add(kKindEffector);
    // Each mode has its own group of bits: position 1 from bit 0, rotation 3 from bit 4, scale 2
    // from bit 12, together 0x2031.
    e->transformModes = 1u | 3u << 4 | 2u << 12;
    e->rotationOrder = Atlas::kRotateZXY;
    AddFolder(e, kConstraintTransformFolder);
    WithVector(AddChannel(e, 1010), 0, 0, 0);
    for (std::int32_t id : {1120, 1130, 1140}) WithValue(AddChannel(e, id), 0.0);
    for (std::int32_t id : {1200, 1210, 1220}) WithValue(AddChannel(e, id), 1.0);
    Atlas::Matrix4& world = e->transform.m[kWorldMatrixIndex];
    world.SetIdentity();
    Atlas::MatrixRotateZ(world, degreesAboutZ * kToRadians);
    // Row 3 holds the translation. It is written after the rotation, so the turn about Z cannot
    // move the point.
    world.m[3][0] = x, world.m[3][1] = y, world.m[3][2] = z;
    return e;
  }
  static Channel* ById(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
  static std::vector<double> Position(Element* e) {
    double v[3] = {};
    Channel_GetCurrentValue(ById(e, 1010), ValueTypeThree, v);
    return {v[0], v[1], v[2]};
  }
  template <class Engine>
  static std::unique_ptr<Engine> EngineOf(ConstraintEngineInventory& kind, Element* e) {
    // CreateEngine hands over a raw pointer; the unique_ptr makes the test its owner.
    return std::unique_ptr<Engine>(dynamic_cast<Engine*>(kind.CreateEngine(e)));
  }
  // The angle about Z (degrees) of the element's world rotation.
  static double TurnAboutZ(const Element* e) {
    Atlas::Matrix4 m;
    Element_GetWorldMatrix(e, &m);
    // Row 0 is the turned x axis, so a 90 degree turn gives (0, 1) and atan2(1, 0) = 90. Results
    // lie between -180 and 180.
    return std::atan2(m.m[0][1], m.m[0][0]) / kToRadians;
  }
};

TEST_F(TransformConstraintTest, OrientBlendsTheTargetsWorldOrientations) {
  // For weights 3 and 1 the shares are 0.75 and 0.25. A 90 degree turn has half angle 45, so the
  // sum is z = 0.177, w = 0.927, and twice the arctangent is about 21.6 degrees, where blending
  // the angles would give 22.5.
  const struct {
    double a, b;
    float wa, wb;
    double expected;
  } cases[] = {
      {0, 90, 0, 0, 45},      // equal weights
      // Weights 3 and 1: the normalised quaternion sum, a little short of
      // the angles' own three-quarter point.
      {0, 90, 3, 1, 2 * std::atan2(0.25 * std::sin(45 * kToRadians), 0.75 + 0.25 * std::cos(45 * kToRadians)) / kToRadians},
      {30, 30, 1, 0, 30},     // one target alone is copied
      {170, 190, 1, 1, 180},  // q and -q name one rotation: they must not cancel
  };
  for (const auto& c : cases) {
    Element* e = NewElement();
    Element* a = NewElement(1, 0, 0, c.a);
    Element* b = NewElement(0, 1, 0, c.b);
    auto orient = EngineOf<ConstraintEngineOrient>(ConstraintOrientKind(), e);
    ASSERT_TRUE(orient);
    orient->Evaluate({{a, c.wa}, {b, c.wb}});
    // The remainder folds whole turns away: if the 180 case is read as -180, the difference is
    // -360 and folds to 0.
    const double turn = std::remainder(TurnAboutZ(e) - c.expected, 360.0);
    EXPECT_NEAR(turn, 0.0, 1e-3) << c.a << " " << c.b << " weights " << c.wa << " " << c.wb;
    for (std::int32_t id : {1120, 1130, 1140}) EXPECT_TRUE(std::isfinite(ScalarOf(ById(e, id))));
  }
}

TEST_F(TransformConstraintTest, OrientWithEveryOptionBitWritesNothing) {
  Element* e = NewElement();
  // A value other than the initial 0 shows up any write, even one that stores a zero rotation.
  WithValue(ById(e, 1140), 12.0);
  Element* a = NewElement(1, 0, 0, 60);
  auto orient = EngineOf<ConstraintEngineOrient>(ConstraintOrientKind(), e);
  orient->options = 0x7f;
  orient->Evaluate({{a, 1}});
  EXPECT_EQ(ScalarOf(ById(e, 1140)), 12.0);
  EXPECT_FALSE(orient->DrivesChannel(1140));
  // NewElement adds no channel 1150, so this answer comes from the id and not from a channel being
  // there.
  EXPECT_TRUE(orient->DrivesChannel(1150));
}

TEST_F(TransformConstraintTest, PointPutsTheElementOnTheBlendedCentrePlusTheOffset) {
  Element* e = NewElement();
  Element* a = NewElement(2, 4, 0);
  Element* b = NewElement(6, 0, 2);
  auto point = EngineOf<ConstraintEnginePoint>(ConstraintPointKind(), e);
  ASSERT_TRUE(point);
  point->Evaluate({{a, 0}, {b, 0}});
  // Weights that are all 0 count as equal: ((2 + 6) / 2, (4 + 0) / 2, (0 + 2) / 2) = (4, 2, 1).
  EXPECT_EQ(Position(e), (std::vector<double>{4, 2, 1}));
  point->Evaluate({{a, 3}, {b, 1}});
  // Weights 3 and 1 give x = (3 · 2 + 6) / 4 = 3, y = 3 · 4 / 4 = 3 and z = 2 / 4 = 0.5.
  EXPECT_EQ(Position(e), (std::vector<double>{3, 3, 0.5}));
  point->factor = 2;
  point->offset[0] = 1;
  point->Evaluate({{a, 0}, {b, 0}});
  // The factor multiplies the offset and not the centre: x = 4 + 2 · 1 = 6, while y and z stay at
  // 2 and 1.
  EXPECT_EQ(Position(e), (std::vector<double>{6, 2, 1}));
  // Y unchecked keeps the channel's Y.
  const double kept[3] = {0, -7, 0};
  Channel_StoreCurrent(ById(e, 1010), ValueTypeThree, kept);
  // Bit 1 stands for Y. The factor and offset set above still apply, so x is 6 again.
  point->options = 2;
  point->Evaluate({{a, 0}, {b, 0}});
  EXPECT_EQ(Position(e), (std::vector<double>{6, -7, 1}));
}

TEST_F(TransformConstraintTest, PointAndScaleBodiesReadBack) {
  Element* e = NewElement();
  auto point = EngineOf<ConstraintEnginePoint>(ConstraintPointKind(), e);
  point->offset[1] = 2.5f;
  point->factor = 3.0f;
  point->options = 5;
  Atlas::Strm_MemoryStream s;
  point->Write(s);
  const std::int32_t length = std::int32_t(s.GetSize());
  // Writing leaves the position at the end of the body, so the stream is rewound before the second
  // engine reads those same bytes.
  s.SetPosition(0);
  auto back = EngineOf<ConstraintEnginePoint>(ConstraintPointKind(), e);
  back->Read(s, length);
  EXPECT_EQ(back->offset[1], 2.5f);
  EXPECT_EQ(back->factor, 3.0f);
  EXPECT_EQ(back->options, 5u);
}

TEST_F(TransformConstraintTest, PoleVectorPointsFromTheHandleToTheTargets) {
  Element* handle = Add(kKindIKHandle);
  // Starts at 1 so that the check after Evaluate can see the engine clear it.
  IKHandle_Record(handle)->poleRelative = 1;
  Element* a = NewElement(0, 5, 0);
  ASSERT_TRUE(ConstraintPoleVectorKind().IsApplicable(handle));
  EXPECT_FALSE(ConstraintPoleVectorKind().IsApplicable(a));
  auto pole = EngineOf<ConstraintEnginePoleVector>(ConstraintPoleVectorKind(), handle);
  pole->Evaluate({{a, 1}});
  EXPECT_EQ(ScalarOf(ById(handle, 2010)), 0.0);
  EXPECT_EQ(ScalarOf(ById(handle, 2020)), 5.0);
  EXPECT_EQ(ScalarOf(ById(handle, 2030)), 0.0);
  EXPECT_EQ(IKHandle_Record(handle)->poleRelative, 0);

  // A body of tag 1000 is not this kind's: the option word stays 0.
  Atlas::Strm_MemoryStream s;
  Atlas::Strm_Write32(s, 1000);
  Atlas::Strm_Write32(s, 7);
  // The stream holds eight bytes, the tag and a word of 7. The length passed to Read covers both,
  // so only the tag can make it ignore the 7.
  s.SetPosition(0);
  pole->Read(s, 8);
  EXPECT_EQ(pole->options, 0u);
}

TEST_F(TransformConstraintTest, ScaleTakesTheLocalOrTheAccumulatedScale) {
  Element* e = NewElement();
  // 9 is neither the target's own Y scale (3) nor its accumulated one (6), so a write to Y from
  // either source would show.
  WithValue(ById(e, 1210), 9.0);
  Element* a = NewElement();
  // The two sets differ on every axis, which tells the sources apart: x is 4 when accumulated and
  // 2 when local.
  const double own[3] = {2, 3, 4}, accumulated[3] = {4, 6, 8};
  std::copy(own, own + 3, a->transform.ownScale);
  std::copy(accumulated, accumulated + 3, a->transform.accumulatedScale);
  auto scale = EngineOf<ConstraintEngineScale>(ConstraintScaleKind(), e);
  ASSERT_TRUE(scale);
  scale->options = 2;  // Y left alone
  scale->Evaluate({{a, 1}});
  EXPECT_EQ(ScalarOf(ById(e, 1200)), 4.0);
  EXPECT_EQ(ScalarOf(ById(e, 1210)), 9.0);
  EXPECT_EQ(ScalarOf(ById(e, 1220)), 8.0);
  // The same engine is evaluated again, so the flag must be read at each Evaluate and not only
  // when the engine is created.
  scale->useLocalScale = true;
  scale->Evaluate({{a, 1}});
  EXPECT_EQ(ScalarOf(ById(e, 1200)), 2.0);
  EXPECT_EQ(ScalarOf(ById(e, 1220)), 4.0);
}

}  // namespace
