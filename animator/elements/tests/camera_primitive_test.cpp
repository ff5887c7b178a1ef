// The camera icon: what it draws and sizes, its pick codes under the tools
// and held keys, the kind's pick entries and the global icon sizes.
#include <map>
#include <string>

#include "animator/elements/camera_primitive.h"
#include "animator/elements/tests/camera_test_support.h"
#include "animator/elements/tests/icon_test_support.h"
#include "animator/shell/menu_state_services.h"
#include "animator/channels/view_projection_services.h"
#include "base/math/extent.h"

namespace {

using camera_test::CameraTest;

// Shapes that log their draws and hit where the test says.
struct ShapeLog {
  // Shape names in the order their Draw calls came, so a test can compare both the parts drawn and
  // their sequence.
  std::vector<std::string> draws;
  // Looked up with operator[], so a shape the test has not named answers false and counts as
  // missed.
  std::map<std::string, bool> hits;  // by shape name
  std::map<std::string, bool> inside;
};

// Stands in for each kind of icon part. The shapes share one log and differ by name, while the
// sizes they are given stay in public fields for the tests to read.
class LoggedShape : public IconShape {
 public:
  LoggedShape(ShapeLog* log, std::string name) : log_(log), name_(std::move(name)) {}
  bool Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const std::uint8_t*) override {
    log_->draws.push_back(name_);
    return true;
  }
  bool HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&) override { return log_->hits[name_]; }
  bool InRect(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWRect&) override { return log_->inside[name_]; }
  void AddToBounds(ViewRecord*, DrawContext*, const Atlas::Matrix4&, Atlas::Extent*) override {}
  void SetSize(float s) override { size = s; }
  void SetPointer(double length, float s) override { this->length = length, size = s; }
  void SetLength(double length, std::int32_t) override { this->length = length; }
  void SetPyramid(double depth, double h, double w) override { length = depth, height = h, width = w; }
  float size = 0;
  double length = 0, height = 0, width = 0;

 private:
  ShapeLog* log_;
  std::string name_;
};

class LoggedShapes : public IconShapeServices {
 public:
  // Two kinds of modeled shape come through here and only the draw mode tells them apart: 7 is
  // logged as the body, any other value as an eye.
  std::unique_ptr<IconShape> NewModeled(const char*, std::int32_t drawMode, bool) override {
    return std::make_unique<LoggedShape>(&log, drawMode == 7 ? "body" : "eye");
  }
  std::unique_ptr<IconShape> NewPointer(std::int32_t) override { return std::make_unique<LoggedShape>(&log, "pointer"); }
  std::unique_ptr<IconShape> NewLine(std::int32_t) override { return std::make_unique<LoggedShape>(&log, "line"); }
  std::unique_ptr<IconShape> NewPyramid(std::int32_t) override { return std::make_unique<LoggedShape>(&log, "pyramid"); }
  std::unique_ptr<IconShape> NewDome(std::int32_t, std::int32_t) override {
    return std::make_unique<LoggedShape>(&log, "dome");
  }
  // Returns the width it replaces, which lets the caller put it back. With current starting at 1,
  // setting 2 and restoring logs {2, 1}.
  float SetLineWidth(DrawContext*, float width) override {
    widths.push_back(width);
    return std::exchange(current, width);
  }
  void GuideColour(std::uint8_t out[4]) override { out[0] = out[1] = out[2] = out[3] = 255; }
  ShapeLog log;
  std::vector<float> widths;
  float current = 1;
};

using Tools = icon_test::ToolDouble;

// Projects a point to (x, y) pixels.
class Projection : public ViewProjectionServices {
 public:
  // Drops z and succeeds for every point, so scene x and y can be read directly as pixels in the
  // rectangle test.
  bool View_ProjectPoint(ViewRecord*, const double p[3], double* h, double* v) override {
    *h = p[0], *v = p[1];
    return true;
  }
};

class CameraIconTest : public CameraTest {
 protected:
  // The doubles are members of the fixture, so TearDown clears the installed pointers before the
  // members are destroyed.
  void SetUp() override {
    CameraTest::SetUp();
    IconShapes::Install(&shapes_);
    MenuState::Install(&tools_);
    ViewProjection::Install(&projection_);
  }
  void TearDown() override {
    IconShapes::Install(nullptr);
    MenuState::Install(nullptr);
    ViewProjection::Install(nullptr);
    CameraTest::TearDown();
  }
  static CameraPrimitive& Icon(Element* c) { return *static_cast<CameraPrimitive*>(c->primitive); }
  // The logged shapes ignore the point, so the result depends on the hits map, the tool, the held
  // keys and the camera's own state.
  std::int32_t Pick(Element* c) { return Icon(c).HitTest(nullptr, nullptr, Atlas::Matrix4{}, FWPoint(5, 5)); }
  // The second point is the camera's target. It goes in through the rotation part, which holds a
  // point for a camera that has a target.
  static void Place(Element* c, double px, double py, double tx, double ty) {
    const double p[3] = {px, py, 0}, t[3] = {tx, ty, 0};
    Element_SetPosition(c, p, 7, 0);
    Element_SetRotation(c, t, 7, 0);
  }

  LoggedShapes shapes_;
  Tools tools_;
  Projection projection_;
};

TEST_F(CameraIconTest, ThePartsDrawnFollowTheDisplayOptions) {
  CameraElement* c = NewCamera();
  Place(c, 0, 0, 0, 10);
  // The second size reaches the pointer divided by three, so 3 gives the pointer size 1 checked
  // below. The fourth, 2, is the line width seen in the log.
  CameraIconSetSizes(8, 3, 6, 2);
  EXPECT_TRUE(Icon(c).Draw(nullptr, nullptr, Atlas::Matrix4{}, false));
  EXPECT_EQ(shapes_.log.draws, (std::vector<std::string>{"body", "pointer", "line"}));
  EXPECT_EQ(shapes_.widths, (std::vector<float>{2, 1}));  // set, then restored
  shapes_.log.draws.clear();
  // The flags and stereo together add the pyramid, two domes and two eyes, each eye followed by
  // its own line. The body, pointer and line still come first.
  c->cameraFlags = 1 | 2 | 4;
  c->stereoOn = 1;
  Icon(c).Draw(nullptr, nullptr, Atlas::Matrix4{}, false);
  EXPECT_EQ(shapes_.log.draws, (std::vector<std::string>{"body", "pointer", "line", "pyramid", "dome", "dome", "eye",
                                                         "line", "eye", "line"}));
  auto& pointer = static_cast<LoggedShape&>(*Icon(c).pointer);
  // The camera stands at (0, 0) and its target at (0, 10), which makes the distance 10.
  EXPECT_DOUBLE_EQ(pointer.length, 10);
  EXPECT_FLOAT_EQ(pointer.size, 1);
  // The pyramid's base spans the field of view at the target distance.
  auto& pyramid = static_cast<LoggedShape&>(*Icon(c).pyramid);
  const CameraIconGeometry g = CameraIconGeometryOf(c);
  // Half the base is the tangent of the half angle times the distance 10, hence the factor 2 for
  // the full width. The height follows the 640 by 480 picture, a ratio of 0.75.
  EXPECT_NEAR(pyramid.width, 2 * std::tan(g.halfAngle * 0.01745329238474369) * 10, 1e-9);
  EXPECT_NEAR(pyramid.height / pyramid.width, 480.0 / 640.0, 1e-9);
}

TEST_F(CameraIconTest, ACameraWithoutATargetShowsAndPicksItsBodyOnly) {
  CameraElement* c = NewCamera();
  // The old channels are freed and the pointer cleared before the camera declares a new set. The
  // transform modes are derived last because they depend on the channels present; rotation mode 3
  // is the case without a target.
  ChannelList_Free(Element_GetChannels(c));
  Element_SetChannels(c, nullptr);
  CameraDeclareChannels(c, true);
  Element_DeriveTransformModes(c);
  ASSERT_EQ(TransformPart_Mode(Element_GetOptionBits(c), TransformRotation), 3u);
  Icon(c).Draw(nullptr, nullptr, Atlas::Matrix4{}, false);
  EXPECT_EQ(shapes_.log.draws, (std::vector<std::string>{"body"}));
  // Both shapes would report a hit, yet the pick stays 0: parts that are not drawn for this camera
  // are not tested either.
  shapes_.log.hits["pointer"] = shapes_.log.hits["line"] = true;
  EXPECT_EQ(Pick(c), 0);
  shapes_.log.hits["body"] = true;
  tools_.tool = 13;
  EXPECT_EQ(Pick(c), 17);
}

// One row: the part that is hit, the active tool, the keys held down and the pick code expected.
struct PickCase {
  const char* part;
  std::int32_t tool;
  std::vector<std::uint16_t> keys;
  std::int32_t code;
};

TEST_F(CameraIconTest, ToolsAndHeldKeysTurnThePartIntoTheDragCode) {
  CameraElement* c = NewCamera();
  Place(c, 0, 0, 0, 10);
  // Without tool or keys the line, body and pointer give 2, 3 and 4. Key 86 turns them into 42, 40
  // and 41, but loses to key 18 when both are held, and does not change what tool 10 makes of the
  // pointer. Key 16 alone changes nothing.
  const PickCase cases[] = {
      {"pointer", 0, {}, 4},        {"body", 0, {}, 3},          {"line", 0, {}, 2},
      {"pointer", 0, {86}, 41},     {"line", 0, {86}, 42},       {"body", 0, {86}, 40},
      {"pointer", 0, {18, 17}, 21}, {"body", 0, {18, 86}, 17},   {"line", 0, {18, 86, 17, 16}, 23},
      {"pointer", 10, {}, 11},      {"line", 14, {}, 2},         {"pointer", 10, {86}, 11},
      {"body", 0, {16}, 3},
  };
  for (const PickCase& k : cases) {
    SCOPED_TRACE(std::string(k.part) + " tool " + std::to_string(k.tool));
    // Assigning the whole map also clears the part hit in the previous case.
    shapes_.log.hits = {{k.part, true}};
    tools_.tool = k.tool;
    for (std::uint16_t key : k.keys) ws_->InjectKeyDown(key);
    EXPECT_EQ(Pick(c), k.code);
    // Released again so that no key stays down for the next case.
    for (std::uint16_t key : k.keys) ws_->InjectKeyUp(key);
  }
  EXPECT_EQ(CameraAdjustPickCode(3, 0, 7), 19);
  EXPECT_EQ(CameraAdjustPickCode(4, 0, 15), 22);
  EXPECT_EQ(CameraAdjustPickCode(2, 0, 13), 2);
  // A locked camera gives 0 even though its body is hit.
  Element_SetLocked(c, true);
  shapes_.log.hits = {{"body", true}};
  EXPECT_EQ(Pick(c), 0);
}

TEST_F(CameraIconTest, OfOverlappingCamerasTheLaterOneIsPicked) {
  Element* first = NewCamera();
  Element* second = NewCamera();
  // Hits go by shape name, so this one entry makes the bodies of both cameras report a hit.
  shapes_.log.hits = {{"body", true}};
  Element* hit = nullptr;
  EXPECT_EQ(CameraPickAny(nullptr, nullptr, 5.7, 5.2, 0, &hit), 3);
  EXPECT_EQ(hit, second);
  // With 1 as the fifth argument the camera that the view looks through is passed over, which
  // leaves the first one.
  ON_CALL(views_, GetViewElement()).WillByDefault(::testing::Return(second));
  EXPECT_EQ(CameraPickAny(nullptr, nullptr, 5, 5, 1, &hit), 3);
  EXPECT_EQ(hit, first);
  shapes_.log.hits.clear();
  EXPECT_EQ(CameraPickAny(nullptr, nullptr, 5, 5, 0, &hit), 0);
  // The earlier result must not survive a miss: hit still pointed at the first camera before this
  // call.
  EXPECT_EQ(hit, nullptr);
}

TEST_F(CameraIconTest, InsideARectangleByOneOrBothPoints) {
  CameraElement* c = NewCamera();
  // The position lies outside the rectangle and the target inside it. Mode 0 accepts one point;
  // modes 1 and 2 refuse this placement.
  Place(c, 100, 100, 10.5, 10.9);
  const FWRect rect(0, 0, 20, 20);  // top, left, bottom, right
  EXPECT_TRUE(CameraInRect(nullptr, rect, 0, c));
  EXPECT_FALSE(CameraInRect(nullptr, rect, 1, c));
  EXPECT_FALSE(CameraInRect(nullptr, rect, 2, c));
  Place(c, 1, 1, 10, 10);
  EXPECT_TRUE(CameraInRect(nullptr, rect, 1, c));
  // Both points are still inside, so only the visibility can make this fail.
  Element_SetVisible(c, false);
  EXPECT_FALSE(CameraInRect(nullptr, rect, 0, c));
}

TEST_F(CameraIconTest, NewIconSizesReachCamerasMadeEarlier) {
  CameraElement* c = NewCamera();
  // The shapes have to exist before the sizes change, otherwise they would simply be built with
  // the new ones.
  ASSERT_TRUE(Icon(c).BuildIcon());
  CameraIconSetSizes(8, 6, 6, 1);
  EXPECT_FLOAT_EQ(static_cast<LoggedShape&>(*Icon(c).body).size, 6);
  // A third of the second size: 6 / 3 = 2.
  EXPECT_FLOAT_EQ(static_cast<LoggedShape&>(*Icon(c).pointer).size, 2);
  float s[4];
  CameraIconGetSizes(&s[0], &s[1], &s[2], &s[3]);
  EXPECT_EQ(std::vector<float>(s, s + 4), (std::vector<float>{8, 6, 6, 1}));
}

}  // namespace
