// The smoke in the views: its box follows the region, the cross shows while
// selected, the nearest smoke wins a pick and a marquee takes a smoke only
// by its whole projected box.
#include "animator/elements/smoke_primitive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/display/drawing/region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/tests/icon_test_support.h"
#include "animator/elements/tests/smoke_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"

namespace {

// Stands recording doubles in for the icon shapes, so that the smoke's drawing, picking and
// marquee code runs without a real view. A shared log collects the draws in order and gives one
// hit answer for all shapes, while a shape keeps its own last colour, matrix and box. The fixture
// installs the shape services, tools and projection before the smoke primitives, so that a smoke
// made afterwards gets its primitive at creation. The tests then reach the box shape through that
// primitive.
struct Log {
  std::vector<std::string> draws;
  bool hit = false;
};

// Hit tests answer from the log and rectangle tests answer false, so a marquee that takes a smoke
// cannot have done so through this shape's own test.
class Shape : public IconShape {
 public:
  Shape(Log* log, std::string kind) : kind(std::move(kind)), log_(log) {}
  bool Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4& m, const std::uint8_t* c) override {
    log_->draws.push_back(kind);
    colour.assign(c, c + 4);
    drawnAt = m;
    return true;
  }
  bool HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&) override { return log_->hit; }
  bool InRect(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWRect&) override { return false; }
  void AddToBounds(ViewRecord*, DrawContext*, const Atlas::Matrix4&, Atlas::Extent*) override {}
  void SetBox(double w, double h, double d, const double (&c)[3]) override {
    ++shaped;
    size = {w, h, d, c[0], c[1], c[2]};
  }
  // The depth of the element's origin, as a view's eye along -z sees it.
  double PickDepth(ViewRecord*, DrawContext*, const Atlas::Matrix4& m, const FWPoint&) override { return -m.m[3][2]; }
  std::string kind;
  std::vector<std::uint8_t> colour;
  std::vector<double> size;
  int shaped = 0;
  Atlas::Matrix4 drawnAt;

 private:
  // Not owned: it points into the Shapes object, which must outlive the shapes it makes.
  Log* log_;
};

class Shapes : public IconShapeServices {
 public:
  // NewShape is the one maker that yields something; the others return null, so a primitive that
  // asked for one of those shapes would get none.
  std::unique_ptr<IconShape> NewModeled(const char*, std::int32_t, bool) override { return nullptr; }
  std::unique_ptr<IconShape> NewPointer(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewLine(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewPyramid(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewDome(std::int32_t, std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewShape(IconShapeKind kind, std::int32_t, float) override {
    // The log knows two names: a kind other than the cross is recorded as "box".
    return std::make_unique<Shape>(&log, kind == IconShapeKind::kCross ? "cross" : "box");
  }
  float SetLineWidth(DrawContext*, float width) override { return width; }
  void GuideColour(std::uint8_t out[4]) override { out[0] = out[1] = out[2] = out[3] = 255; }
  Log log;
};

class SmokePrimitiveTest : public smoke_test::SmokeTest {
 protected:
  void SetUp() override {
    SmokeTest::SetUp();
    IconShapes::Install(&shapes_);
    MenuState::Install(&tools_);
    ViewProjection::Install(&projection_);
    SmokePrimitives_Install();
  }
  void TearDown() override {
    // The elements go while everything is still installed, because their primitives own shapes
    // whose log pointer leads into shapes_.
    ElementList_DeleteAll();
    SmokePrimitives_Uninstall();
    IconShapes::Install(nullptr);
    MenuState::Install(nullptr);
    ViewProjection::Install(nullptr);
    SmokeTest::TearDown();
  }
  // A smoke of the box size centred on its origin, the origin at (x, y, z).
  SmokeElement* Smoke(double size, double x, double y, double z) {
    SmokeElement* s = NewSmoke();
    RegionSetBox(&s->kindData.boxRegion, -size / 2, -size / 2, -size / 2, size / 2, size / 2, size / 2);
    // The translation sits in row 3 of the world matrix. It is written directly, so picking and
    // the marquee see the place without a change to the position channels.
    Atlas::Matrix4& world = s->transform.m[kWorldMatrixIndex];
    world.m[3][0] = x, world.m[3][1] = y, world.m[3][2] = z;
    return s;
  }
  // The casts are unchecked. They hold only for an element made while this fixture's services are
  // installed, whose primitive is a SmokePrimitive with a Shape as its box.
  static SmokePrimitive& Prim(Element* e) { return *static_cast<SmokePrimitive*>(e->primitive); }
  static Shape& BoxOf(Element* e) { return *static_cast<Shape*>(Prim(e).box.get()); }
  Shapes shapes_;
  icon_test::ToolDouble tools_;
  icon_test::FlatProjection projection_;
};

TEST_F(SmokePrimitiveTest, TheBoxIsShapedFromTheRegionAgainOnlyWhenItChanged) {
  SmokeElement* s = Smoke(2, 0, 0, 0);
  ASSERT_NE(s->primitive, nullptr) << "a new smoke has its primitive";
  ASSERT_TRUE(Prim(s).Update());
  EXPECT_EQ(BoxOf(s).size, (std::vector<double>{2, 2, 2, 0, 0, 0}));
  // The region is unchanged since the last call, so SetBox must not run again and the count stays
  // at 1.
  Prim(s).Update();
  EXPECT_EQ(BoxOf(s).shaped, 1);
  RegionSetBox(&s->kindData.boxRegion, 0, 0, 0, 4, 2, 6);
  Prim(s).Update();
  EXPECT_EQ(BoxOf(s).shaped, 2);
  // The size is the far corner less the near one and the centre is their midpoint: 0 to 4, 0 to 2
  // and 0 to 6 give 4, 2, 6 about 2, 1, 3. The volume is 4 * 2 * 6 = 48.
  EXPECT_EQ(BoxOf(s).size, (std::vector<double>{4, 2, 6, 2, 1, 3}));
  EXPECT_DOUBLE_EQ(Prim(s).Volume(Atlas::Matrix4()), 48);
}

TEST_F(SmokePrimitiveTest, TheCrossShowsAtTheLinkPointOnlyWhileSelected) {
  SmokeElement* s = Smoke(1, 0, 0, 0);
  HierarchyLink link;
  Element_GetBaseFrame(s, &link);
  link.loff[0] = 3;
  Element_SetBaseFrame(s, link);
  Atlas::Matrix4 m;
  m.m[0][0] = 2;  // a scale the cross does not take
  m.m[3][1] = 5;
  ASSERT_TRUE(Prim(s).Draw(nullptr, nullptr, m, false));
  EXPECT_EQ(shapes_.log.draws, (std::vector<std::string>{"box"}));
  // Taken as a copy, because the second Draw assigns over the colour of this same shape.
  const std::vector<std::uint8_t> plain = BoxOf(s).colour;
  shapes_.log.draws.clear();
  ASSERT_TRUE(Prim(s).Draw(nullptr, nullptr, m, true));
  EXPECT_EQ(shapes_.log.draws, (std::vector<std::string>{"box", "cross"}));
  EXPECT_NE(BoxOf(s).colour, plain) << "the selected colour";
}

TEST_F(SmokePrimitiveTest, TheNearerOfTwoOverlappingSmokesIsPickedTheFirstOfEqualDepths) {
  // Both smokes now report a hit, so depth alone decides: the double returns minus the z of the
  // origin, 9 for the far smoke and 2 for the near one.
  shapes_.log.hit = true;
  SmokeElement* far = Smoke(1, 0, 0, -9);
  SmokeElement* near = Smoke(1, 0, 0, -2);
  Element* hit = nullptr;
  EXPECT_EQ(SmokePickInView(nullptr, nullptr, 0.4, 0.4, &hit), 1);
  EXPECT_EQ(hit, near);
  near->transform.m[kWorldMatrixIndex].m[3][2] = -9;
  EXPECT_EQ(SmokePickInView(nullptr, nullptr, 0.4, 0.4, &hit), 1);
  EXPECT_EQ(hit, far) << "equal depths: the first in kind order";
  tools_.tool = 1;
  EXPECT_EQ(SmokePickInViewB(nullptr, nullptr, 0, 0, near), 27) << "the rotate tool's code";
  // One smoke drops out by its lock and the other by being hidden, though their shapes still
  // report hits. The result pointer holds the far smoke from the pick before, so it must be
  // cleared when nothing is found.
  Element_SetLocked(far, true);
  Element_SetVisible(near, false);
  EXPECT_EQ(SmokePickInView(nullptr, nullptr, 0, 0, &hit), 0);
  EXPECT_EQ(hit, nullptr);
}

TEST_F(SmokePrimitiveTest, AMarqueeTakesASmokeOnlyByItsWholeProjectedBox) {
  SmokeElement* s = Smoke(2, 10, 0, 0);  // pixels 9 to 11 across, -1 to 1 down
  struct Case {
    FWRect rect;  // left, top, right, bottom
    std::int32_t mode;
    bool taken;
  };
  // Mode 1 needs the whole box strictly inside: 8 to 12 holds 9 to 11, but a rectangle starting at
  // 9 shares an edge and fails. Mode 0 takes an overlap, so 10 to 20 succeeds and 11 to 20, which
  // only touches, does not. Mode 2 takes nothing, even with the box enclosed.
  const Case cases[] = {
      {FWRect(8, -5, 12, 5), 1, true},   {FWRect(9, -5, 12, 5), 1, false},  // sharing the left edge
      {FWRect(10, -5, 20, 5), 1, false}, {FWRect(10, -5, 20, 5), 0, true},
      {FWRect(11, -5, 20, 5), 0, false},  // only the edge is shared
      {FWRect(8, -5, 12, 5), 2, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SmokeRectTest(nullptr, c.rect, c.mode, s), c.taken) << c.rect.left << " mode " << c.mode;
  // The same rectangle and mode took the smoke in the first row, so the lock alone refuses it
  // here.
  Element_SetLocked(s, true);
  EXPECT_FALSE(SmokeRectTest(nullptr, FWRect(8, -5, 12, 5), 1, s)) << "locked";
}

}  // namespace
