// The force in the views: which parts it has by type and region, the
// pointer's length, what it draws, its pick codes and the marquee test.
#include "animator/elements/force_primitive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/tests/icon_test_support.h"
#include "animator/elements/tests/smoke_test_support.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element_access.h"

namespace {

// Checks the force primitive against logging doubles for its shapes, the current tool and the
// projection. Shapes made by the factory double write their kind to a shared log when drawn, and
// report a hit if the log names their kind, so a test can put one kind of part at a time under the
// pointer. The fixture installs the services, then the force kind and its primitive, and Prim
// updates a force's primitive after a test has set the force's fields directly. The tests then
// look at which parts exist, their lengths and colours, and the codes returned.
struct Log {
  std::vector<std::string> draws;
  std::string hit;  // the kind that reports a hit
};

class Shape : public IconShape {
 public:
  Shape(Log* log, std::string kind) : kind(std::move(kind)), log_(log) {}
  bool Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const std::uint8_t* c) override {
    log_->draws.push_back(kind);
    colour.assign(c, c + 4);
    return true;
  }
  bool HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&) override { return log_->hit == kind; }
  bool InRect(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWRect&) override { return false; }
  void AddToBounds(ViewRecord*, DrawContext*, const Atlas::Matrix4&, Atlas::Extent*) override {}
  void SetPointer(double l, float) override { length = l; }
  void SetLength(double l, std::int32_t a) override { length = l, axis = a; }
  std::string kind;
  std::vector<std::uint8_t> colour;
  double length = 0;
  std::int32_t axis = -1;

 private:
  Log* log_;
};

class Shapes : public IconShapeServices {
 public:
  std::unique_ptr<IconShape> NewModeled(const char*, std::int32_t, bool) override { return nullptr; }
  std::unique_ptr<IconShape> NewPointer(std::int32_t) override { return std::make_unique<Shape>(&log, "pointer"); }
  std::unique_ptr<IconShape> NewLine(std::int32_t) override { return std::make_unique<Shape>(&log, "line"); }
  std::unique_ptr<IconShape> NewPyramid(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewDome(std::int32_t, std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewShape(IconShapeKind kind, std::int32_t, float) override {
    // The cross is told apart by its kind; whatever else is asked for counts as the region's box.
    return std::make_unique<Shape>(&log, kind == IconShapeKind::kCross ? "cross" : "box");
  }
  float SetLineWidth(DrawContext*, float width) override { return width; }
  void GuideColour(std::uint8_t out[4]) override { out[0] = out[1] = out[2] = out[3] = 255; }
  Log log;
};

class ForcePrimitiveTest : public smoke_test::SmokeTest {
 protected:
  void SetUp() override {
    SmokeTest::SetUp();
    IconShapes::Install(&shapes_);
    MenuState::Install(&tools_);
    ViewProjection::Install(&projection_);
    Forces_Install();
    ForcePrimitives_Install();
  }
  void TearDown() override {
    // Forces go first, while their primitives and their kind are still installed, and the services
    // they draw through are cleared after that.
    ElementList_DeleteAll();
    ForcePrimitives_Uninstall();
    Forces_Uninstall();
    IconShapes::Install(nullptr);
    MenuState::Install(nullptr);
    ViewProjection::Install(nullptr);
    SmokeTest::TearDown();
  }
  ForceElement* NewForce(std::int32_t type) {
    ForceElement* f = Force_Record(Add(kKindForce));
    // Written straight into the record, so the parts are sure to follow the type only after Prim
    // has run the primitive's Update.
    f->forceType = type;
    return f;
  }
  static ForcePrimitive& Prim(Element* e) {
    auto& p = *static_cast<ForcePrimitive*>(e->primitive);
    p.Update();
    return p;
  }
  static void SetStrength(Element* e, double v) {
    Channel_StoreCurrent(Channel_FindById(Element_GetChannels(e), 2010), ValueTypeDouble, &v);
  }
  static double Length(const std::unique_ptr<IconShape>& s) { return static_cast<Shape*>(s.get())->length; }
  Shapes shapes_;
  icon_test::ToolDouble tools_;
  icon_test::FlatProjection projection_;
};

TEST_F(ForcePrimitiveTest, DirectionalForcesShowAPointerOfTheirStrengthTheOthersOnlyTheCross) {
  for (std::int32_t type : {kForceDirectional, kForcePoint}) {
    ForceElement* f = NewForce(type);
    // With the axes set to 1 and 2, the line's axis tells which field was read: pointAxis for a
    // point force, directionalAxis for a directional one.
    f->pointAxis = 1;
    f->directionalAxis = 2;
    SetStrength(f, 3.5);
    ForcePrimitive& p = Prim(f);
    ASSERT_TRUE(p.pointer && p.line) << type;
    EXPECT_EQ(Length(p.pointer), 3.5) << type;
    EXPECT_EQ(static_cast<Shape*>(p.line.get())->axis, type == kForcePoint ? 1 : 2);
    EXPECT_FALSE(p.box) << "no region";
  }
  for (std::int32_t type : {kForceAttractor, kForceDrag}) {
    ForceElement* f = NewForce(type);
    f->useRegion = 1;
    ForcePrimitive& p = Prim(f);
    // useRegion brings the box whatever the type: it was absent above without the flag and is
    // present here although these types have no pointer or line.
    EXPECT_FALSE(p.pointer || p.line) << type;
    EXPECT_TRUE(p.box) << type;
    shapes_.log.draws.clear();
    p.Draw(nullptr, nullptr, Atlas::Matrix4(), false);
    EXPECT_EQ(shapes_.log.draws, (std::vector<std::string>{"box", "cross"})) << type;
  }
}

TEST_F(ForcePrimitiveTest, TheBoxLinePointerAndCrossAreDrawnInTheirColours) {
  ForceElement* f = NewForce(kForceDirectional);
  f->useRegion = 1;
  f->directionalAxis = 1;
  ForcePrimitive& p = Prim(f);
  shapes_.log.draws.clear();
  ASSERT_TRUE(p.Draw(nullptr, nullptr, Atlas::Matrix4(), false));
  EXPECT_EQ(shapes_.log.draws, (std::vector<std::string>{"box", "line", "pointer", "cross"}));
  // Alpha, red, green, blue: the box and the pointer share an opaque mid green.
  EXPECT_EQ(static_cast<Shape*>(p.box.get())->colour, (std::vector<std::uint8_t>{255, 0, 160, 0}));
  EXPECT_EQ(static_cast<Shape*>(p.pointer.get())->colour, (std::vector<std::uint8_t>{255, 0, 160, 0}));
}

TEST_F(ForcePrimitiveTest, AHitGivesItsPartCodeAsTheToolAndKeysTurnIt) {
  ForceElement* f = NewForce(kForceDirectional);
  ForcePrimitive& p = Prim(f);
  struct Case {
    const char* part;
    std::int32_t tool, code;
  };
  // Tool 0 leaves the part's own code: 4, 2 or 1. Tool 10 turns the pointer's 4 into 5 and tool 1
  // turns the cross's 1 into 27. No shape has the kind "nothing", so the last row misses every
  // part and gives 0.
  for (const Case& c : {Case{"pointer", 0, 4}, Case{"line", 0, 2}, Case{"cross", 0, 1}, Case{"pointer", 10, 5},
                        Case{"cross", 1, 27}, Case{"nothing", 0, 0}}) {
    shapes_.log.hit = c.part;
    tools_.tool = c.tool;
    EXPECT_EQ(p.HitTest(nullptr, nullptr, Atlas::Matrix4(), FWPoint(0, 0)), c.code) << c.part << " tool " << c.tool;
  }
  shapes_.log.hit = "pointer";
  tools_.tool = 0;
  Element_SetLocked(f, true);
  EXPECT_EQ(p.HitTest(nullptr, nullptr, Atlas::Matrix4(), FWPoint(0, 0)), 0) << "locked";
}

TEST_F(ForcePrimitiveTest, TheMarqueeTakesAShownUnlockedForceByItsRegionBox) {
  ForceElement* f = NewForce(kForceDirectional);
  f->useRegion = 1;
  // Row 3 holds the translation. It is written past the position channels, so rebuilding the
  // matrices from them would lose it.
  f->transform.m[kWorldMatrixIndex].m[3][0] = 10;  // the box covers pixels 9 to 10 across, -1 to 0 down
  struct Case {
    FWRect rect;  // left, top, right, bottom
    std::int32_t mode;
    bool taken;
  };
  // The box's left edge at 9 lies on the first rectangle's border: mode 0 takes it, mode 1 does
  // not until the rectangle starts at 8. Mode 2 takes nothing with that same rectangle, and one
  // from 20 on misses the box.
  for (const Case& c : {Case{FWRect(9, -5, 20, 5), 0, true}, Case{FWRect(9, -5, 20, 5), 1, false},
                        Case{FWRect(8, -5, 12, 5), 1, true}, Case{FWRect(20, 20, 30, 30), 0, false},
                        Case{FWRect(8, -5, 12, 5), 2, false}})
    EXPECT_EQ(ForceRectTest(nullptr, c.rect, c.mode, f), c.taken) << c.rect.left << " mode " << c.mode;
  Element_SetVisible(f, false);
  EXPECT_FALSE(ForceRectTest(nullptr, FWRect(8, -5, 12, 5), 0, f)) << "hidden";
  // Shown again first, so the refusal below can come only from the lock.
  Element_SetVisible(f, true);
  Element_SetLocked(f, true);
  EXPECT_FALSE(ForceRectTest(nullptr, FWRect(8, -5, 12, 5), 0, f)) << "locked";
}

}  // namespace
