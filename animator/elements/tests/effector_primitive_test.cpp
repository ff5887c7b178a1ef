// The effector gizmo: its parts per subtype, what it draws, the nearest
// effector winning a pick, its bounds, volume and rectangle tests.
#include "animator/elements/effector_primitive.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "animator/elements/tests/effector_test_support.h"
#include "animator/elements/tests/icon_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "base/math/extent.h"
#include "base/math/matrix.h"

namespace {

using effector_test::EffectorTest;

// Checks the effector primitive without a graphics view by putting doubles in place of the shape
// factory, the menu state and the projection. The primitive asks the factory for its parts and
// gets logging shapes, which append their kind to one shared log when drawn or added to bounds and
// take their hits and depths from maps a test fills beforehand. The fixture marks an effector as
// current and then has its primitive refresh its parts, in that order, so that shapes know their
// owner and the maps can be keyed per effector.
struct ShapeLog {
  std::vector<std::string> draws;  // kinds in drawing order
  std::map<std::string, bool> hits;
  std::map<std::string, double> depths;
  std::vector<std::string> bounds;
};

class LoggedShape : public IconShape {
 public:
  LoggedShape(ShapeLog* log, const Element* owner, std::string kind)
      : kind(std::move(kind)), log_(log), owner_(owner) {}
  bool Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const std::uint8_t* c) override {
    log_->draws.push_back(kind);
    colour.assign(c, c + 4);
    return true;
  }
  // A key missing from the map is inserted as false, so a part that a test never mentioned is not
  // hit; an unset depth likewise reads 0.
  bool HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&) override { return log_->hits[Key()]; }
  // Never hit, so a rectangle test that succeeds here has its answer from somewhere other than
  // these shapes.
  bool InRect(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWRect&) override { return false; }
  void AddToBounds(ViewRecord*, DrawContext*, const Atlas::Matrix4&, Atlas::Extent*) override {
    log_->bounds.push_back(kind);
  }
  double PickDepth(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&) override {
    return log_->depths[Key()];
  }
  void SetSpike(const double (&t)[3], double w, double) override { tip.assign(t, t + 3), width = w; }
  void SetTube(double r, double l) override { radius = r, length = l; }
  void SetBox(double w, double h, double d, const double (&c)[3]) override { box = {w, h, d, c[0], c[1], c[2]}; }
  void SetSphere(const double (&)[3], double d) override { radius = d / 2; }
  // Hits and depths are given per effector name and kind.
  std::string Key() const {
    // Read at each query, not kept at construction, so renaming an effector takes effect at once.
    // The box of an effector named R is looked up as "R/box".
    FWDynamicString name;
    Element_GetName(owner_, name);
    return std::string(name.CString()) + "/" + kind;
  }
  std::string kind;
  std::vector<double> tip, box;
  std::vector<std::uint8_t> colour;
  double width = 0, radius = 0, length = 0;

 private:
  ShapeLog* log_;
  const Element* owner_;
};

class LoggedShapes : public IconShapeServices {
 public:
  std::unique_ptr<IconShape> NewModeled(const char*, std::int32_t, bool) override { return nullptr; }
  std::unique_ptr<IconShape> NewPointer(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewLine(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewPyramid(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewDome(std::int32_t, std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewShape(IconShapeKind kind, std::int32_t, float) override {
    // The labels are the tests' own words: kTriLobe logs as marker and kPoint as centre. A kind
    // outside the table makes at() throw, so a new kind of part cannot go unnoticed.
    static const std::map<IconShapeKind, const char*> kNames = {
        {IconShapeKind::kPanel, "box"},     {IconShapeKind::kSphere, "sphere"}, {IconShapeKind::kCross, "cross"},
        {IconShapeKind::kGlobe, "globe"},   {IconShapeKind::kTriLobe, "marker"}, {IconShapeKind::kSpike, "spike"},
        {IconShapeKind::kVolume, "volume"}, {IconShapeKind::kPoint, "centre"}};
    return std::make_unique<LoggedShape>(&log, current, kNames.at(kind));
  }
  float SetLineWidth(DrawContext*, float width) override { return width; }
  void GuideColour(std::uint8_t out[4]) override { out[0] = out[1] = out[2] = out[3] = 255; }
  ShapeLog log;
  const Element* current = nullptr;  // the effector whose parts are being made
};

class EffectorPrimitiveTest : public EffectorTest {
 protected:
  void SetUp() override {
    EffectorTest::SetUp();
    IconShapes::Install(&shapes_);
    MenuState::Install(&tools_);
    ViewProjection::Install(&projection_);
  }
  void TearDown() override {
    // The base class deletes the elements after this. Shapes still held by their primitives point
    // into shapes_.log, which lasts until the fixture itself is destroyed.
    IconShapes::Install(nullptr);
    MenuState::Install(nullptr);
    ViewProjection::Install(nullptr);
    EffectorTest::TearDown();
  }
  // Names the effector and makes its parts for the logged shapes.
  EffectorPrimitive& Prim(Element* e) {
    auto& p = *static_cast<EffectorPrimitive*>(e->primitive);
    // Must come before RefreshParts, or new shapes would take the previous effector as owner and
    // look up their hits under its name.
    shapes_.current = e;
    p.RefreshParts();
    return p;
  }
  EffectorElement* Named(std::int16_t subtype, const char* name) {
    EffectorElement* e = NewEffector(subtype);
    Element_SetName(e, FWStr<31>(name));
    Prim(e);
    return e;
  }
  static LoggedShape* Part(const std::unique_ptr<IconShape>& p) { return static_cast<LoggedShape*>(p.get()); }
  static void SetScalar(Element* e, std::int32_t id, double v) {
    Channel* c = ChannelById(e, id);
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &v);
    Channel_SetTiming(c, 0, 0, 0.0);
  }
  LoggedShapes shapes_;
  icon_test::ToolDouble tools_;
  icon_test::FlatProjection projection_;
  Atlas::Matrix4 identity_;
};

TEST_F(EffectorPrimitiveTest, EachSubtypeBuildsItsPartsAndAJointMadeABoneGetsItsSpikeAlongZ) {
  EffectorElement* e = NewEffector(kEffectorSubtypeJoint);
  e->kindData.directionVector[0] = 3, e->kindData.directionVector[2] = 0;
  EffectorPrimitive& p = Prim(e);
  ASSERT_NE(p.spike, nullptr);
  EXPECT_EQ(Part(p.first)->kind, "marker");
  EXPECT_EQ(Part(p.spike)->tip, (std::vector<double>{3, 0, 0}));
  EXPECT_EQ(p.boneVolume, nullptr);

  Element_ConvertSubtype(e, kEffectorSubtypeBone);
  // Channel 2010 is the bone's length: the 3 comes back as the spike's z and as the volume's
  // length.
  SetScalar(e, 2010, 3);
  // p is still the reference taken from the joint, so the primitive must stay the same object
  // through a conversion while its parts change.
  p.RefreshParts();
  ASSERT_NE(p.boneVolume, nullptr) << "the parts were made again for the bone";
  EXPECT_EQ(Part(p.spike)->tip, (std::vector<double>{0, 0, 3})) << "a bone's spike runs along z, its length long";
  EXPECT_EQ(Part(p.boneVolume)->length, 3);

  Element_ConvertSubtype(e, kEffectorSubtypeRegion);
  p.RefreshParts();
  EXPECT_EQ(p.spike, nullptr);
  EXPECT_EQ(Part(p.first)->kind, "box");
  EXPECT_EQ(Part(p.first)->box, (std::vector<double>{100, 100, 100, 0, 0, 0}));
}

TEST_F(EffectorPrimitiveTest, ARegionDrawsItsBoxAndWhileSelectedTheSphereAtItsLinkPoint) {
  EffectorElement* region = Named(kEffectorSubtypeRegion, "R");
  EffectorPrimitive& p = Prim(region);
  EXPECT_TRUE(p.Draw(nullptr, nullptr, identity_, false));
  EXPECT_EQ(shapes_.log.draws, (std::vector<std::string>{"box"}));
  EXPECT_EQ(Part(p.first)->colour, (std::vector<std::uint8_t>{255, 0, 0, 255}));
  shapes_.log.draws.clear();
  EXPECT_TRUE(p.Draw(nullptr, nullptr, identity_, true));
  EXPECT_EQ(shapes_.log.draws, (std::vector<std::string>{"box", "sphere"}));
  EXPECT_EQ(Part(p.marker)->radius, 1);

  // Hidden from the views but still picked.
  region->showRegion = 0;
  shapes_.log.draws.clear();
  EXPECT_TRUE(p.Draw(nullptr, nullptr, identity_, true));
  EXPECT_TRUE(shapes_.log.draws.empty());
  shapes_.log.hits["R/box"] = true;
  EXPECT_EQ(p.HitTest(nullptr, nullptr, identity_, FWPoint()), 1);
}

TEST_F(EffectorPrimitiveTest, ABoneShowsItsFalloffVolumesOnlyWhenSelectedWithFalloffOn) {
  EffectorElement* bone = Named(kEffectorSubtypeBone, "B");
  EffectorPrimitive& p = Prim(bone);
  struct Case {
    const char* what;
    bool falloff, selected;
    std::vector<std::string> drawn;
  };
  // Selection and falloff are both needed: the first two rows each lack one and draw marker and
  // spike alone, and the third adds the two volumes after them.
  const Case cases[] = {
      {"falloff off", false, true, {"marker", "spike"}},
      {"falloff on, not selected", true, false, {"marker", "spike"}},
      {"falloff on and selected", true, true, {"marker", "spike", "volume", "volume"}},
  };
  for (const Case& c : cases) {
    bone->kindData.optionWord = c.falloff ? (bone->kindData.optionWord | kBoneFalloffOn)
                                          : (bone->kindData.optionWord & ~kBoneFalloffOn);
    shapes_.log.draws.clear();
    EXPECT_TRUE(p.Draw(nullptr, nullptr, identity_, c.selected)) << c.what;
    EXPECT_EQ(shapes_.log.draws, c.drawn) << c.what;
  }
  const Atlas::ColorARGB mine{255, 9, 8, 7};
  EffectorSetBoneColors(bone, &mine, nullptr);
  p.Draw(nullptr, nullptr, identity_, false);
  EXPECT_EQ(Part(p.first)->colour, (std::vector<std::uint8_t>{255, 9, 8, 7})) << "a bone takes its own colour";
}

TEST_F(EffectorPrimitiveTest, TheNearerEffectorWinsAPickWhateverItsSubtype) {
  Named(kEffectorSubtypeRegion, "R");
  Named(kEffectorSubtypeJoint, "J");
  shapes_.log.hits["R/box"] = true;
  // The joint answers a pick through its globe, not through the marker and spike that go into its
  // bounds.
  shapes_.log.hits["J/globe"] = true;
  struct Case {
    const char* what;
    double region, joint;
    const char* winner;
  };
  // The region is made first and stays at depth 5. The first two rows rule out a pick that keeps
  // the last hit, the third one that keeps the first, since J wins there with 2 against 5.
  const Case cases[] = {
      {"the joint 1 behind the region", 5, 6, "R"},
      {"the joint 3 behind the region", 5, 8, "R"},
      {"the joint in front", 5, 2, "J"},
  };
  for (const Case& c : cases) {
    shapes_.log.depths["R/box"] = c.region;
    shapes_.log.depths["J/globe"] = c.joint;
    Element* hit = nullptr;
    EXPECT_EQ(Effector_PickAt(nullptr, nullptr, 0, 0, &hit), 1) << c.what;
    ASSERT_NE(hit, nullptr) << c.what;
    FWDynamicString name;
    Element_GetName(hit, name);
    EXPECT_STREQ(name.CString(), c.winner) << c.what;
  }
}

TEST_F(EffectorPrimitiveTest, ALoneJointAddsItsMarkerAndSpikeToTheBoundsAndCounts) {
  EffectorElement* joint = Named(kEffectorSubtypeJoint, "J");
  Atlas::Extent extent(3);
  // The shapes log the call without touching the extent, so the returned 1 or 0 is what tells
  // whether the joint counted.
  EXPECT_EQ(joint->primitive->AccumulateBounds(nullptr, nullptr, identity_, &extent), 1);
  EXPECT_EQ(shapes_.log.bounds, (std::vector<std::string>{"marker", "spike"}));
  Element_SetVisible(joint, false);
  EXPECT_EQ(joint->primitive->AccumulateBounds(nullptr, nullptr, identity_, &extent), 0);
}

TEST_F(EffectorPrimitiveTest, AMirroredRegionHasANegativeVolume) {
  EffectorElement* region = Named(kEffectorSubtypeRegion, "R");
  region->kindData.boxSize[0] = 2, region->kindData.boxSize[1] = 3, region->kindData.boxSize[2] = 4;
  EffectorSetRegionFromBox(region);
  EXPECT_NEAR(region->primitive->Volume(identity_), 24, 1e-9);
  Atlas::Matrix4 mirror;
  Atlas::MatrixScale(mirror, -1, 1, 1);
  // The mirror's determinant is -1, so 2 * 3 * 4 = 24 keeps its size and changes its sign.
  EXPECT_NEAR(region->primitive->Volume(mirror), -24, 1e-9);
  EXPECT_EQ(Named(kEffectorSubtypeCross, "C")->primitive->Volume(identity_), 0);
}

TEST_F(EffectorPrimitiveTest, TheToolAndTheHeldKeysGiveThePartCode) {
  struct Case {
    std::int32_t tool;
    std::uint32_t keys;
    bool bone;
    std::int32_t code;
  };
  // With no keys held the tool alone gives the code. Under tool 0 the keys choose instead: 2 gives
  // 27, as tool 1 does, and 3 gives 24, as tool 13 does. Keys 4 under tool 2 give 50 for a bone
  // but leave 32 for others, and under tool 1 even a bone keeps 27.
  const Case cases[] = {
      {0, 0, false, 1},   {10, 0, false, 5},  {12, 0, false, 7},  {1, 0, false, 27}, {2, 0, false, 32},
      {13, 0, false, 24}, {18, 0, false, 35}, {0, 2, false, 27},  {0, 3, false, 24}, {0, 6, false, 25},
      {0, 7, false, 26},  {2, 4, true, 50},   {2, 4, false, 32},  {1, 4, true, 27},  {10, 8, false, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EffectorPickCode(c.tool, c.keys, c.bone), c.code) << c.tool << " " << c.keys << " " << c.bone;
}

TEST_F(EffectorPrimitiveTest, ARectangleTakesJointsByTheirEndsAndRegionsByTheirBox) {
  EffectorElement* joint = NewEffector(kEffectorSubtypeJoint);
  joint->kindData.directionVector[0] = 10, joint->kindData.directionVector[2] = 0;
  // x and y become pixels directly, so the joint's ends lie at (0, 0) and (10, 0): the first
  // rectangle holds the start alone, the second both ends.
  const FWRect aroundStart(-2, -2, 2, 2), aroundBoth(-2, -2, 12, 2);
  EXPECT_TRUE(Effector_InRect(nullptr, aroundStart, 0, joint));
  // The third argument 0 asks for a touch, 1 for the whole element inside the rectangle.
  EXPECT_FALSE(Effector_InRect(nullptr, aroundStart, 1, joint));
  EXPECT_TRUE(Effector_InRect(nullptr, aroundBoth, 1, joint));
  EffectorElement* region = NewEffector();
  // The box reaches from -50 to 50, so this rectangle lies wholly inside it and crosses none of
  // its edges, yet counts as touching. Enclosing it takes the one from -60 to 60.
  EXPECT_TRUE(Effector_InRect(nullptr, FWRect(-10, -10, 10, 10), 0, region)) << "touching the 100-unit box";
  EXPECT_FALSE(Effector_InRect(nullptr, FWRect(-10, -10, 10, 10), 1, region));
  EXPECT_TRUE(Effector_InRect(nullptr, FWRect(-60, -60, 60, 60), 1, region));
  Element_SetVisible(region, false);
  EXPECT_FALSE(Effector_InRect(nullptr, FWRect(-60, -60, 60, 60), 1, region));
}

}  // namespace
