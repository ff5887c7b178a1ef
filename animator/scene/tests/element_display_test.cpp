/*
 * Exercises what an element shows and where it stands: subtype conversion between joint and bone,
 * the orientation matrix, display hues, the current transform read from channels, the local matrix
 * and the box and colour fields. Most tests write kindData or channels directly, call one Element
 * function and compare the fields or matrix it leaves. Matrices are judged by where they take
 * points, not by their cells. The hue sequence is state shared between calls, so the fixture
 * resets it before each test.
 */
#include <cmath>
#include <vector>

#include "animator/scene/tests/scene_test_support.h"
#include "base/color.h"
#include "base/math/matrix.h"

using namespace scene_test;
using ::testing::_;
using ::testing::DoubleEq;
using ::testing::Return;

namespace {

class DisplayTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The hue test expects its first colour to be pure red, which holds only if hues handed out by
    // earlier tests are forgotten here.
    Element_ResetDisplayHue();
  }
  static bool HasBoneBit(const Element* e) { return (Element_GetHierarchyFlags(e) >> kHierBone) & 1u; }
  static bool DirectionMode(const Element* e) { return (e->kindData.optionWord >> kDirectionModeBit) & 1u; }
};

// Where the matrix takes a point.
std::vector<double> Apply(const Atlas::Matrix4& m, double x, double y, double z) {
  Atlas::TransformPointInPlace(x, y, z, m);
  // A quarter turn built from sine and cosine leaves residues of about 1e-17 where 0 is meant.
  // Flushing them lets callers compare whole vectors with EXPECT_EQ.
  auto clean = [](double v) { return std::abs(v) < 1e-9 ? 0.0 : v; };
  return {clean(x), clean(y), clean(z)};
}

TEST_F(DisplayTest, AJointBecomesABoneWithTheLengthOfItsVector) {
  Element* effector = Add(kKindEffector);
  Channel* length = AddChannel(effector, 2010);
  for (double t : {0.0, 1.0}) {
    // The keys hold 1 and 2, both different from the 5 that the conversion must write over them.
    const double v = t + 1;
    Channel_InsertKey(length, t, ValueTypeDouble, &v);
  }
  Element_ConvertSubtype(effector, 3);
  EXPECT_FALSE(HasBoneBit(effector));
  effector->kindData.directionVector[0] = 3.0;
  effector->kindData.directionVector[1] = 4.0;

  // The vector (3, 4, 0) has length 5, which becomes the stored length as well as the channel's
  // value.
  Element_ConvertSubtype(effector, 4);
  EXPECT_EQ(Element_GetSubtype(effector), 4);
  EXPECT_EQ(effector->kindData.storedLength, 5.0);
  // Every key takes the length, and the current value is read again.
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(length), 1), 5.0);
  EXPECT_EQ(Curve_KeyValue(Channel_GetMainCurve(length), 2), 5.0);
  EXPECT_EQ(ScalarOf(length), 5.0);
  EXPECT_TRUE(DirectionMode(effector));
  EXPECT_TRUE(HasBoneBit(effector));

  // Back to a joint with the direction mode on: the vector stays.
  Element_ConvertSubtype(effector, 3);
  EXPECT_EQ(effector->kindData.directionVector[0], 3.0);
  EXPECT_FALSE(HasBoneBit(effector));

  // A bone without the direction mode points its joint along z by its length.
  effector->kindData.subtype = 4;
  effector->kindData.optionWord = 0;
  WithValue(length, 7.0);
  Element_ConvertSubtype(effector, 3);
  EXPECT_EQ(effector->kindData.directionVector[0], 0.0);
  EXPECT_EQ(effector->kindData.directionVector[2], 7.0);

  Element_ConvertSubtype(effector, 2);
  EXPECT_EQ(Element_GetSubtype(effector), 2);
  EXPECT_FALSE(HasBoneBit(effector));
  // A null element is accepted: the conversion does nothing and the subtype reads as 0.
  Element_ConvertSubtype(nullptr, 4);
  EXPECT_EQ(Element_GetSubtype(nullptr), 0);
}

TEST_F(DisplayTest, TheOrientationTurnsZOntoTheDirection) {
  Element* e = Add(kKindEffector);
  e->kindData.optionWord = 1u << kDirectionModeBit;
  Atlas::Matrix4 m;
  struct Case {
    double direction[3];
    std::vector<double> z, y;  // where +Z and +Y go
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 0, 5}, {0, 0, 1}, {0, 1, 0}},
      {{2, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {{0, -3, 0}, {0, -1, 0}, {0, 0, 1}},
      // Opposite to z: half a turn about x, a rotation and no reflection.
      {{0, 0, -1}, {0, 0, -1}, {0, -1, 0}},
  };
  // One axis alone would leave the turn about the direction open; the images of +Z and +Y together
  // fix the whole rotation. Length must not matter: (0, 0, 5) gives the same matrix effect as no
  // direction at all.
  for (const Case& c : cases) {
    std::copy(c.direction, c.direction + 3, e->kindData.directionVector);
    Element_GetOrientationMatrix(e, &m);
    EXPECT_EQ(Apply(m, 0, 0, 1), c.z) << c.direction[0] << " " << c.direction[1] << " " << c.direction[2];
    EXPECT_EQ(Apply(m, 0, 1, 0), c.y) << c.direction[0] << " " << c.direction[1] << " " << c.direction[2];
    Atlas::Matrix4 inverse;
    EXPECT_TRUE(Atlas::MatrixInvert(m, inverse));
  }

  // Without the direction mode: the angles in rotation order 5 (z, x, y).
  e->kindData.optionWord = 0;
  // The vector still holds (0, 0, -1) from the last case, whose matrix leaves x in place. Taking x
  // to y therefore shows that the 90 degrees about z are used and the vector is ignored.
  e->kindData.orientationAngles[2] = 90.0;
  Element_GetOrientationMatrix(e, &m);
  const auto x = Apply(m, 1, 0, 0);
  EXPECT_NEAR(x[1], 1.0, 1e-6);
}

TEST_F(DisplayTest, HuesStepBy60DegreesAndTakeTheBrightness) {
  std::vector<Atlas::ColorARGB> colors(7);
  for (auto& c : colors) Element_AssignNextHue(c);
  // Colour n has hue n * 60 degrees, so number 0 is red and number 2, at 120 degrees, is green.
  EXPECT_EQ(colors[0].red, 255);
  EXPECT_EQ(colors[0].green, 0);
  EXPECT_GT(colors[2].green, 250);
  EXPECT_LT(colors[2].red, 5);
  EXPECT_EQ(colors[6].red, colors[0].red) << "the seventh hue is 0 again";
  EXPECT_EQ(colors[6].green, colors[0].green);

  ON_CALL(views_, DisplayBrightness()).WillByDefault(Return(0.5));
  Element_ResetDisplayHue();
  Atlas::ColorARGB dim;
  Element_AssignNextHue(dim);
  // Half of 255 is 127.5, cut down to 127. Alpha is not dimmed, and a negative brightness below
  // gives black instead of wrapping round.
  EXPECT_EQ(dim.red, 127);
  EXPECT_EQ(dim.alpha, 255);
  ON_CALL(views_, DisplayBrightness()).WillByDefault(Return(-1.0));
  Element_AssignNextHue(dim);
  EXPECT_EQ(dim.red + dim.green + dim.blue, 0);
}

TEST_F(DisplayTest, TheCurrentTransformReadsEveryPartByItsModeWithItsDefaults) {
  Element* e = Add(kKindEffector);
  WithVector(AddChannel(e, 1010), 1.0, 0, 0);
  WithValue(AddChannel(e, 1040), 2.0);
  WithValue(AddChannel(e, 1120), 30.0);
  WithVector(AddChannel(e, 1020), 0, 0, 9.0);
  WithValue(AddChannel(e, 1210), 4.0);
  using V = std::vector<double>;
  // The start values are none of the defaults, so an output that the call leaves unwritten shows
  // up.
  double position[3] = {-1, -1, -1}, rotation[3] = {-1, -1, -1}, scale[3] = {-1, -1, -1}, second[3] = {5, 5, 5};
  auto read = [&](uint32_t modes) {
    // Each hex digit of the word is the mode of one part, from the lowest: position, rotation,
    // second point, scale.
    Element_SetOptionBlock(e, modes);
    Element_GetCurrentTransform(e, position, rotation, scale, second);
  };

  read(0x0000);  // no modes: every part is its default
  EXPECT_EQ(V(position, position + 3), (V{0, 0, 0}));
  EXPECT_EQ(V(rotation, rotation + 3), (V{0, 0, 0})) << "angles only in rotation mode 3";
  EXPECT_EQ(V(scale, scale + 3), (V{1, 1, 1}));
  EXPECT_EQ(V(second, second + 3), (V{0, 0, 0}));

  read(0x2131);  // position 1, rotation 3, second point 1, scale 2
  EXPECT_EQ(V(position, position + 3), (V{1, 0, 0}));
  EXPECT_EQ(V(rotation, rotation + 3), (V{30, 0, 0}));
  EXPECT_EQ(second[2], 9.0);
  EXPECT_EQ(V(scale, scale + 3), (V{1, 4, 1})) << "a missing scale channel reads as 1";

  // Position mode 2 takes the coordinates from separate channels. Only 1040, the y, exists, so x
  // and z fall back to 0.
  read(0x0002);
  EXPECT_EQ(V(position, position + 3), (V{0, 2, 0}));
}

TEST_F(DisplayTest, TheLocalMatrixTurnsAboutThePivot) {
  Element* e = Add(kKindEffector);
  Element_SetRotationMode(e, 1);
  const double position[3] = {10, 0, 0}, rotation[3] = {0, 0, 90}, pivot[3] = {1, 0, 0}, scale[3] = {2, 2, 2};
  // The point (2, 0, 0) lies 1 from the pivot; a quarter turn swings that offset to +y, and the
  // move by 10 gives (11, 1, 0). The scale of 2 is kept in ownScale and stays out of this matrix,
  // or y would be 2.
  Element_SetLocalMatrix(e, position, rotation, scale, pivot);
  const Atlas::Matrix4& m = e->transform.m[kLocalMatrixIndex];
  const auto p = Apply(m, 1, 0, 0);  // the pivot stays where it is, then moves
  EXPECT_NEAR(p[0], 11.0, 1e-6);
  EXPECT_NEAR(p[1], 0.0, 1e-6);
  const auto q = Apply(m, 2, 0, 0);
  EXPECT_NEAR(q[0], 11.0, 1e-6);
  EXPECT_NEAR(q[1], 1.0, 1e-6);
  EXPECT_EQ(e->transform.ownScale[0], 2.0);
}

TEST_F(DisplayTest, BoxAndDisplayWordsOfTheKindData) {
  MockGroups groups;
  Groups::Install(&groups);
  Element* e = Add(kKindEffector);
  e->kindData.boxCorner[0] = -1;
  e->kindData.boxSize[0] = 2;
  e->kindData.boxSize[1] = 3;
  // The region takes two corners, not corner and size: x runs from -1 to -1 + 2 = 1, y from 0 to
  // 3.
  EXPECT_CALL(groups, RegionSetBox(&e->kindData.boxRegion, -1.0, 0.0, 0.0, 1.0, 3.0, 0.0));
  Group_UpdateBoundingBox(e);
  // The mock is a local, so the global pointer to it has to be cleared before the test returns.
  Groups::Install(nullptr);

  const int32_t index = 3, color = 0x00FF00;
  // Either pointer may be null, which leaves that value alone: the colour still reads 0, and the 7
  // put in outColor proves it was written.
  Element_SetDisplayColorIndex(e, &index, nullptr);
  int32_t outIndex = 0, outColor = 7;
  Element_GetDisplayColorIndex(e, &outIndex, &outColor);
  EXPECT_EQ(outIndex, 3);
  EXPECT_EQ(outColor, 0);
  Element_SetDisplayColorIndex(e, nullptr, &color);
  Element_GetDisplayColorIndex(e, nullptr, &outColor);
  EXPECT_EQ(outColor, color);

  EXPECT_CALL(elements_, SetList_Count(e)).WillOnce(Return(0)).WillOnce(Return(2));
  EXPECT_FALSE(Element_HasSetList(e));
  EXPECT_TRUE(Element_HasSetList(e));
  EXPECT_TRUE(Element_TestVisibleBit(e));
  int32_t value = 1;
  // A made-up non-null address that is only compared, so that the call has something to overwrite
  // with null.
  VertexList* list = reinterpret_cast<VertexList*>(0x1);
  Element_GetVertexListInfo(nullptr, &value, &list);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
