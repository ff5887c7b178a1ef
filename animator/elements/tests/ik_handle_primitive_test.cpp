// The IK handle in the views: the parts it draws for its options, the twist
// disc's arcs, its frames, the part codes of its picks, the nearest handle
// winning, the rectangle test and the program's handle size.
#include "animator/elements/ik_handle_primitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "animator/elements/tests/camera_test_support.h"
#include "animator/elements/tests/icon_test_support.h"
#include "animator/rigging/ik_handle_display.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/transform_access.h"
#include "base/math/extent.h"
#include "base/object_list.h"

namespace {

// Checks the IK handle primitive on a two-joint chain, with the shape factory, current tool and
// projection replaced by doubles. Shapes log each drawing with its part name and colour and keep
// the last matrix and numbers they were given; hits are looked up by part name and depths by
// handle. The factory is not told which part it is making, so the fixture's Prim refreshes the
// parts and then gives each its name and owner. A test sets options and channels, draws or picks,
// and reads the log.
struct Drawn {
  std::string part;
  std::vector<std::uint8_t> colour;
};

struct ShapeLog {
  std::vector<Drawn> draws;
  std::map<std::string, bool> hits;  // by part name
  std::map<const Element*, double> depths;
};

class LoggedShape : public IconShape {
 public:
  LoggedShape(ShapeLog* log, std::string kind) : kind(std::move(kind)), log_(log) {}
  bool Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4& m, const std::uint8_t* c) override {
    log_->draws.push_back({name, std::vector<std::uint8_t>(c, c + 4)});
    // Drawing and hit tests both overwrite this, so a frame must be read before the next call of
    // either.
    matrix = m;
    return true;
  }
  bool HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4& m, const FWPoint&) override {
    matrix = m;
    return log_->hits[name];
  }
  bool InRect(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWRect&) override { return log_->hits[name]; }
  void AddToBounds(ViewRecord*, DrawContext*, const Atlas::Matrix4&, Atlas::Extent*) override {}
  double PickDepth(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&) override {
    return log_->depths[owner];
  }
  // SetSize and SetDiameter share this field, so a sphere's size is its diameter: radius 6 reads
  // as 12.
  void SetSize(float s) override { size = s; }
  void SetDiameter(double d) override { size = d; }
  void SetLength(double l, std::int32_t) override { length = l; }
  void SetCube(const double (&c)[3], float s) override { values = {c[0], c[1], c[2], s}; }
  void SetArc(double r, double start, double sweep) override { values = {r, start, sweep}; }
  void SetRing(double inner, double outer, double half) override { values = {inner, outer, half}; }
  void SetEnds(const double (&a)[3], const double (&b)[3]) override { values = {a[0], a[1], a[2], b[0], b[1], b[2]}; }

  // Parts of one kind, such as the two arcs of the twist disc, are told apart by name. name stays
  // empty and owner null until Prim sets them.
  std::string kind, name;
  const Element* owner = nullptr;
  Atlas::Matrix4 matrix;
  std::vector<double> values;
  double size = 0, length = 0;

 private:
  ShapeLog* log_;
};

class LoggedShapes : public IconShapeServices {
 public:
  std::unique_ptr<IconShape> NewModeled(const char*, std::int32_t, bool) override { return nullptr; }
  std::unique_ptr<IconShape> NewPointer(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewLine(std::int32_t) override { return std::make_unique<LoggedShape>(&log, "line"); }
  std::unique_ptr<IconShape> NewPyramid(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewDome(std::int32_t, std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewShape(IconShapeKind kind, std::int32_t, float) override {
    static const std::map<IconShapeKind, const char*> kNames = {
        {IconShapeKind::kCross, "cross"}, {IconShapeKind::kCube, "cube"},   {IconShapeKind::kArc, "arc"},
        {IconShapeKind::kSphere, "sphere"}, {IconShapeKind::kRing, "ring"}, {IconShapeKind::kSegment, "segment"}};
    return std::make_unique<LoggedShape>(&log, kNames.at(kind));
  }
  float SetLineWidth(DrawContext*, float width) override {
    widths.push_back(width);
    // Reports 1 as the width being replaced, so putting the old width back shows as a 1 at the end
    // of widths.
    return 1.0f;
  }
  void GuideColour(std::uint8_t out[4]) override { out[0] = out[1] = out[2] = out[3] = 255; }
  void DisplayColour(IconColour which, std::uint8_t out[4]) override {
    const std::uint8_t second[4] = {255, 9, 8, 7};
    if (which == IconColour::kSecondElement) std::copy(second, second + 4, out);
    else GuideColour(out);
  }
  ShapeLog log;
  std::vector<float> widths;
};

const std::vector<std::uint8_t> kGreen = {255, 0, 255, 0};

// On the camera tests' scene: the held keys are read from its headless screen.
class IKHandlePrimitiveTest : public camera_test::CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    IKHandles_Install();
    IKHandlePrimitives_Install();
    // The settings outlast a test, and one test changes the size to 5; starting from the defaults
    // gives each test size 3.
    IKHandleSettingsInit();
    IKHandleDisplayDefaults();
    IconShapes::Install(&shapes_);
    MenuState::Install(&tools_);
    ViewProjection::Install(&projection_);
    root = Joint(0, 0, 0);
    tip = Joint(0, 4, 0);
    // Parenting and numbering come before the poses, and the root is posed before the tip, because
    // a child's world matrix builds on its parent's.
    Atlas::ObjectNodeSetParent(tip, root);
    Element_RenumberHierarchy();
    for (Element* e : {root, tip}) Pose(e);
  }
  void TearDown() override {
    ElementList_DeleteAll();
    IconShapes::Install(nullptr);
    MenuState::Install(nullptr);
    ViewProjection::Install(nullptr);
    // Takes back the maker and the pick routines by hand, so that later tests in the same process
    // do not find them still in place.
    IKHandleSetPrimitiveMaker(nullptr);
    Kind_SetPickRoutines(kKindIKHandle, nullptr);
    IKHandles_Uninstall();
    CameraTest::TearDown();
  }
  Element* Joint(double x, double y, double z) {
    Element* g = Add(kKindGroup);
    Element_SetRotationMode(g, 5);
    Element_SetOptionBlock(g, 0x1001 | (3u << 4));
    WithVector(ChannelOf(g, 1010), x, y, z);
    for (int32_t id : {1120, 1130, 1140}) WithValue(ChannelOf(g, id), 0);
    WithVector(ChannelOf(g, 1230), 1, 1, 1);
    return g;
  }
  static void Pose(Element* e) {
    double position[3], rotation[3], scale[3], second[3];
    // Reads the element's transform and hands the same values back, so it is not meant to move;
    // the matrices are then rebuilt.
    Element_GetPositionAndSecondPoint(e, position, rotation, scale, second);
    Element_DragTransform(e, position, rotation, scale, second);
    Element_UpdateMatrices(e);
  }
  // A handle at (0, 2, 0) on the two-joint chain, its pole and options set.
  Element* Handle(const char* name, double poleZ, std::uint32_t options) {
    Element* h = Add(kKindIKHandle);
    Element_SetName(h, FWStr<31>(name));
    IKHandleSetChainRoot(h, root);
    IKHandleSetEndEffector(h, tip);
    WithVector(ChannelOf(h, 1010), 0, 2, 0);
    WithValue(ChannelOf(h, 2010), 0);
    WithValue(ChannelOf(h, 2020), 0);
    // The pole is (0, 0, poleZ) as seen from the handle, so poleZ is its length and 0 leaves the
    // handle without a pole.
    WithValue(ChannelOf(h, 2030), poleZ);
    IKHandle_Record(h)->optionWord = options;
    IKHandleUpdate(h);
    Element_UpdateMatrices(h);
    Prim(h);
    return h;
  }
  // The handle's primitive with its parts made and named after the handle.
  IKHandlePrimitive& Prim(Element* h) {
    auto& p = *static_cast<IKHandlePrimitive*>(h->primitive);
    p.RefreshParts();
    FWDynamicString name;
    Element_GetName(h, name);
    const std::pair<std::unique_ptr<IconShape>*, const char*> parts[] = {
        {&p.cross, "cross"}, {&p.box, "box"},       {&p.line, "line"},     {&p.twistArc, "arc"}, {&p.twistRest, "rest"},
        {&p.sphere, "sphere"}, {&p.ring, "ring"}, {&p.toRoot, "toRoot"}, {&p.toEnd, "toEnd"}};
    for (const auto& [part, label] : parts) {
      auto* s = static_cast<LoggedShape*>(part->get());
      // A handle named H has bare part names such as "box", while one named A has "A/box", so two
      // handles can be hit apart.
      s->name = std::string(name.CString()) == "H" ? label : std::string(name.CString()) + "/" + label;
      s->owner = h;
    }
    return p;
  }
  static LoggedShape* Part(const std::unique_ptr<IconShape>& p) { return static_cast<LoggedShape*>(p.get()); }
  std::vector<std::string> DrawnParts() const {
    std::vector<std::string> out;
    for (const Drawn& d : shapes_.log.draws) out.push_back(d.part);
    return out;
  }
  static void SetTwist(Element* h, double degrees) { WithValue(ChannelOf(h, 2000), degrees); }

  LoggedShapes shapes_;
  icon_test::ToolDouble tools_;
  icon_test::FlatProjection projection_;
  Element* root = nullptr;
  Element* tip = nullptr;
};

TEST_F(IKHandlePrimitiveTest, NewHandlesGetAPrimitiveAndItsPartsAreSizedFromTheHandleSize) {
  Element* h = Handle("H", 2, 0);
  ASSERT_NE(h->primitive, nullptr);
  IKHandlePrimitive& p = Prim(h);
  EXPECT_EQ(Part(p.cross)->size, 6) << "cross 2 s for the default size 3";
  EXPECT_EQ(Part(p.sphere)->size, 12) << "a sphere of radius 2 s";
  EXPECT_EQ(Part(p.ring)->values, (std::vector<double>{0.48 * 3, 0.52 * 3, 0.02 * 3}));

  IKHandleDisplayValues values = IKHandleDisplaySettings();
  values.size = 5;
  values.lineWidth = 2.5f;
  IKHandleSetDisplaySettings(values);
  // Draw has to notice the new size itself, as the test calls no RefreshParts here: with s = 5 the
  // cross is 10 and the sphere's diameter 20.
  ASSERT_TRUE(p.Draw(nullptr, nullptr, Atlas::kIdentityMatrix4, false));
  EXPECT_EQ(Part(p.cross)->size, 10) << "a changed size shows at the next drawing";
  EXPECT_EQ(Part(p.sphere)->size, 20);
  ASSERT_FALSE(shapes_.widths.empty());
  EXPECT_EQ(shapes_.widths.front(), 2.5f) << "drawn with the handles' line width";
  EXPECT_EQ(shapes_.widths.back(), 1.0f) << "and the width it replaced put back";

  // Made outside the fixture's Add, so the test deletes it itself at the end.
  Element* copy = Element_Create(kKindIKHandle);
  IKHandleElementCopy(h, copy);
  EXPECT_NE(copy->primitive, nullptr);
  EXPECT_NE(copy->primitive, h->primitive) << "a copy draws through a primitive of its own";
  Element_Delete(copy);
}

TEST_F(IKHandlePrimitiveTest, TheOptionsChooseWhatIsDrawnAndEverythingIsGreenButTheDiscsRest) {
  Element* h = Handle("H", 2, 0);
  IKHandlePrimitive& p = Prim(h);
  ASSERT_TRUE(p.Draw(nullptr, nullptr, Atlas::kIdentityMatrix4, true));
  EXPECT_EQ(DrawnParts(), (std::vector<std::string>{"cross", "toRoot", "toEnd"}));
  for (const Drawn& d : shapes_.log.draws) EXPECT_EQ(d.colour, kGreen) << d.part << ": green whatever the selection";
  EXPECT_EQ(Part(p.toRoot)->values, (std::vector<double>{0, 2, 0, 0, 0, 0})) << "from the handle to the root";
  EXPECT_EQ(Part(p.toEnd)->values, (std::vector<double>{0, 2, 0, 0, 4, 0}));

  // Sets both low option bits, which adds the disc and the pole. With a twist of 90 the disc
  // splits into an arc of 90 and a rest of 270.
  IKHandle_Record(h)->optionWord = 3;
  SetTwist(h, 90);
  shapes_.log.draws.clear();
  ASSERT_TRUE(p.Draw(nullptr, nullptr, Atlas::kIdentityMatrix4, false));
  EXPECT_EQ(DrawnParts(), (std::vector<std::string>{"cross", "toRoot", "toEnd", "arc", "rest", "line", "box"}));
  EXPECT_EQ(Part(p.twistArc)->values, (std::vector<double>{1.5, 0, 90})) << "radius s / 2, the twist's sweep";
  EXPECT_EQ(Part(p.twistRest)->values, (std::vector<double>{1.5, 90, 270}));
  EXPECT_EQ(shapes_.log.draws[4].colour, (std::vector<std::uint8_t>{255, 9, 8, 7})) << "the views' second colour";
  EXPECT_EQ(Part(p.line)->length, 2) << "the pole's length";
  // Given in the pole's own frame, whose z runs along the pole, so a length of 2 puts the box at
  // (0, 0, 2).
  EXPECT_EQ(Part(p.box)->values, (std::vector<double>{0, 0, 2, 1})) << "a unit box at the pole's end";
  const Atlas::Matrix4& pole = Part(p.line)->matrix;
  EXPECT_DOUBLE_EQ(pole.m[2][2], 1) << "the pole frame's z runs along the pole";
  EXPECT_DOUBLE_EQ(pole.m[3][1], 2) << "from the handle";

  // Without a pole, or without a chain, only the cross and its lines.
  WithValue(ChannelOf(h, 2030), 0);
  // The options are still 3, so the missing pole alone takes away the disc as well as the line and
  // box.
  shapes_.log.draws.clear();
  ASSERT_TRUE(p.Draw(nullptr, nullptr, Atlas::kIdentityMatrix4, false));
  EXPECT_EQ(DrawnParts(), (std::vector<std::string>{"cross", "toRoot", "toEnd"}));
  // The pole comes back, so what is missing next is due to the chain.
  WithValue(ChannelOf(h, 2030), 2);
  IKHandleSetChainRoot(h, nullptr);
  IKHandleSetEndEffector(h, nullptr);
  shapes_.log.draws.clear();
  ASSERT_TRUE(p.Draw(nullptr, nullptr, Atlas::kIdentityMatrix4, false));
  EXPECT_EQ(DrawnParts(), (std::vector<std::string>{"cross"}));
}

TEST_F(IKHandlePrimitiveTest, TheTwistDiscsArcsForEveryRangeOfTheAngle) {
  // Up to a full turn the arc and its rest add up to 360. An angle of 0 still sweeps 1 rather than
  // nothing, leaving 359. -90 starts at 270 and sweeps 90, with the rest from 0. Exactly 360 keeps
  // a rest of sweep 0, while beyond a turn either way there is none.
  struct Case {
    double angle, start, sweep;
    bool rest;
    double restStart, restSweep;
  } cases[] = {{400, 0, 360, false, 0, 0}, {-361, 0, 360, false, 0, 0}, {0, 0, 1, true, 1, 359},
               {90, 0, 90, true, 90, 270},  {-90, 270, 90, true, 0, 270}, {360, 0, 360, true, 360, 0}};
  for (const Case& c : cases) {
    const IKTwistArcs a = IKHandleTwistArcs(c.angle);
    EXPECT_EQ(a.start, c.start) << c.angle;
    EXPECT_EQ(a.sweep, c.sweep) << c.angle;
    EXPECT_EQ(a.rest, c.rest) << c.angle;
    if (c.rest) {
      EXPECT_EQ(a.restStart, c.restStart) << c.angle;
      EXPECT_EQ(a.restSweep, c.restSweep) << c.angle;
    }
  }
}

TEST_F(IKHandlePrimitiveTest, TheTwistFrameLooksAtTheRootWithThePolesCrossPartUp) {
  // The line to the root is (0, -1, 0). Taking the pole's part along it away from (0, 1, 1) leaves
  // (0, 0, 1), which becomes y.
  const double pole[3] = {0, 1, 1}, handle[3] = {0, 2, 0}, rootAt[3] = {0, 0, 0};
  const Atlas::Matrix4 m = IKHandleTwistFrame(pole, handle, rootAt);
  // Rows 0 to 2 of the matrix are its axes, row 3 its position.
  const double z[3] = {m.m[2][0], m.m[2][1], m.m[2][2]}, y[3] = {m.m[1][0], m.m[1][1], m.m[1][2]};
  EXPECT_NEAR(z[1], -1, 1e-12) << "z from the handle toward the root";
  EXPECT_NEAR(y[2], 1, 1e-12) << "up is the pole's part across the line";
  EXPECT_NEAR(m.m[3][1], 2, 1e-12);
  // A pole along the line itself still gives an orthonormal frame.
  const double along[3] = {0, -1, 0};
  // Nothing of this pole is left across the line, so up has to come from elsewhere. A row of zeros
  // or NaN would fail the length check.
  const Atlas::Matrix4 d = IKHandleTwistFrame(along, handle, rootAt);
  for (int r = 0; r < 3; ++r) {
    double length = 0;
    for (int c = 0; c < 3; ++c) length += d.m[r][c] * d.m[r][c];
    EXPECT_NEAR(length, 1, 1e-12) << "row " << r;
  }
}

TEST_F(IKHandlePrimitiveTest, HitsGiveTheDiscTheBoxOrTheToolsCode) {
  Element* h = Handle("H", 2, 3);
  IKHandlePrimitive& p = Prim(h);
  const FWPoint at(0, 0);
  EXPECT_EQ(p.HitTest(nullptr, nullptr, Atlas::kIdentityMatrix4, at), 0) << "nothing under the point";

  // Hits stay set from here on, so each later one adds a part that must win over those before: the
  // sphere gives 1, the box over it 72, the ring over both 73.
  shapes_.log.hits["sphere"] = true;
  tools_.tool = 10;
  EXPECT_EQ(p.HitTest(nullptr, nullptr, Atlas::kIdentityMatrix4, at), 5) << "the move tool's code";
  tools_.tool = 0;
  EXPECT_EQ(p.HitTest(nullptr, nullptr, Atlas::kIdentityMatrix4, at), 1);

  shapes_.log.hits["box"] = true;
  EXPECT_EQ(p.HitTest(nullptr, nullptr, Atlas::kIdentityMatrix4, at), 72) << "the pole's box before the handle";
  shapes_.log.hits["ring"] = true;
  EXPECT_EQ(p.HitTest(nullptr, nullptr, Atlas::kIdentityMatrix4, at), 73) << "the twist disc first";
  // Box and ring still report hits, yet the sphere's 1 comes back, so the options decide which
  // parts count.
  IKHandle_Record(h)->optionWord = 0;
  EXPECT_EQ(p.HitTest(nullptr, nullptr, Atlas::kIdentityMatrix4, at), 1) << "hidden disc and pole take no hit";

  Element_SetVisible(h, false);
  EXPECT_EQ(p.HitTest(nullptr, nullptr, Atlas::kIdentityMatrix4, at), 0) << "a hidden handle is never hit";
  EXPECT_EQ(p.HitRect(nullptr, nullptr, Atlas::kIdentityMatrix4, FWRect(0, 0, 10, 10)), 0);
  EXPECT_EQ(p.PickDepth(nullptr, nullptr, Atlas::kIdentityMatrix4, at), 0);
}

TEST_F(IKHandlePrimitiveTest, ThePickTakesTheNearestHandleAndTheRectangleItsPosition) {
  Element* a = Handle("A", 2, 0);
  Element* b = Handle("B", 2, 0);
  shapes_.log.hits["A/sphere"] = shapes_.log.hits["B/sphere"] = true;
  shapes_.log.depths[a] = 5;
  shapes_.log.depths[b] = 3;
  Element* hit = nullptr;
  EXPECT_EQ(IKHandlePickInView(nullptr, nullptr, 0, 0, &hit), 1);
  EXPECT_EQ(hit, b) << "the nearer handle";
  // Only a strictly smaller depth replaces an earlier hit. hit still holds b here, so getting a
  // shows that the pick wrote it.
  shapes_.log.depths[b] = 5;
  EXPECT_EQ(IKHandlePickInView(nullptr, nullptr, 0, 0, &hit), 1);
  EXPECT_EQ(hit, a) << "on equal depths the earlier handle";
  // hit holds a from the last pick, so the null below shows that a miss clears it.
  shapes_.log.hits["A/sphere"] = shapes_.log.hits["B/sphere"] = false;
  EXPECT_EQ(IKHandlePickInView(nullptr, nullptr, 0, 0, &hit), 0);
  EXPECT_EQ(hit, nullptr);

  // The flat projection puts the handle at pixel (0, 2).
  EXPECT_TRUE(IKHandleRectTest(nullptr, FWRect(-1, 1, 1, 3), a));
  // This rectangle starts at 1 across, so the handle's pixel at 0 falls outside although its
  // height fits.
  EXPECT_FALSE(IKHandleRectTest(nullptr, FWRect(1, 1, 3, 3), a));
  Element_SetLocked(a, true);
  EXPECT_FALSE(IKHandleRectTest(nullptr, FWRect(-1, 1, 1, 3), a)) << "a locked handle is not taken";
  // Compares addresses: the kind's entry must be this very table, not a copy with the same
  // routines.
  EXPECT_EQ(Kind_PickRoutines(kKindIKHandle), &IKHandle_PickRoutines());
}

}  // namespace
