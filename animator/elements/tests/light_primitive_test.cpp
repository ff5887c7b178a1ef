// The light icon: which parts each type builds and draws, how they are
// shaped from the light's values, pick codes, bounds and the global sizes.
#include <cmath>
#include <map>
#include <string>

#include "animator/elements/light_primitive.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/elements/tests/icon_test_support.h"
#include "animator/shell/menu_state_services.h"
#include "base/math/extent.h"

namespace {

using light_test::LightTest;

// Degrees to radians, a little below the exact pi / 180. The difference matters: at 17.5 degrees
// and length 10 the exact factor would move the expected radius by about 2.6e-8, beyond the 1e-9
// tolerance used for the spot cone.
constexpr double kRad = 0.01745329238474369;

// One logged draw call. The shape pointer is not owned and is compared by identity to find the
// icon slot; the colour bytes are in A, R, G, B order.
struct Drawn {
  const IconShape* shape;
  std::uint8_t colour[4];
};

// State shared by the shapes of one test: they append their draws and bounds calls here, and tests
// plant the answers for hit tests and forced failures.
struct ShapeLog {
  std::vector<Drawn> draws;
  std::map<const IconShape*, bool> hits;
  std::map<const IconShape*, bool> inside;
  int bounds = 0;
  bool failDraws = false;
};

// A shape that draws nothing. It keeps the values its setters receive, so a test can read back the
// geometry the icon worked out from the light's channels.
class LoggedShape : public IconShape {
 public:
  LoggedShape(ShapeLog* log, std::string kind) : kind(std::move(kind)), log_(log) {}
  bool Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4& m, const std::uint8_t* c) override {
    // The call is logged before failDraws is looked at, so a failing draw still counts as one
    // entry.
    log_->draws.push_back({this, {c[0], c[1], c[2], c[3]}});
    matrix = m;
    return !log_->failDraws;
  }
  // Looking up a shape that no test has marked inserts false, so an unmarked shape is simply not
  // hit.
  bool HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&) override { return log_->hits[this]; }
  bool InRect(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWRect&) override { return log_->inside[this]; }
  void AddToBounds(ViewRecord*, DrawContext*, const Atlas::Matrix4&, Atlas::Extent*) override { ++log_->bounds; }
  void SetSize(float s) override { size = s; }
  void SetPointer(double l, float s) override { length = l, size = s; }
  void SetLength(double l, std::int32_t) override { length = l; }
  void SetPyramid(double d, double h, double w) override { length = d, height = h, width = w; }
  void SetDome(double r, double a) override { radius = r, angle = a; }
  void SetCone(double l, double r) override { length = l, radius = r; }
  void SetCube(const double (&c)[3], float s) override { centre = {c[0], c[1], c[2]}, size = s; }
  void SetRadius(double r) override { radius = r; }
  // Stored as a radius, so tests compare one field whether the icon passed a radius or a diameter.
  void SetDiameter(double d) override { radius = d / 2; }
  void SetTube(double r, double l) override { radius = r, length = l; }
  void SetEllipsoid(const double (&c)[3], const double (&h)[3], bool f) override {
    centre = {c[0], c[1], c[2]}, half = {h[0], h[1], h[2]}, full = f;
  }
  // The depth goes into length, the field that the pointer, cone and tube setters use too.
  void SetBox(double w, double h, double d, const double (&c)[3]) override {
    width = w, height = h, length = d, centre = {c[0], c[1], c[2]};
  }
  std::string kind;
  float size = 0;
  double length = 0, height = 0, width = 0, radius = 0, angle = 0;
  std::vector<double> centre, half;
  bool full = false;
  Atlas::Matrix4 matrix;

 private:
  ShapeLog* log_;
};

// Factory installed in place of the real icon shapes. Every shape it makes holds a pointer to its
// log, so this object has to outlive their use.
class LoggedShapes : public IconShapeServices {
 public:
  // The model name becomes the shape's kind, which lets tests tell which body was chosen for a
  // light type.
  std::unique_ptr<IconShape> NewModeled(const char* model, std::int32_t, bool) override { return Make(model); }
  std::unique_ptr<IconShape> NewPointer(std::int32_t) override { return Make("pointer"); }
  std::unique_ptr<IconShape> NewLine(std::int32_t) override { return Make("line"); }
  std::unique_ptr<IconShape> NewPyramid(std::int32_t) override { return Make("pyramid"); }
  std::unique_ptr<IconShape> NewDome(std::int32_t, std::int32_t) override { return Make("dome"); }
  std::unique_ptr<IconShape> NewShape(IconShapeKind kind, std::int32_t, float screenSize) override {
    // Indexed by the value of IconShapeKind, so the names must stay in the order of that
    // enumeration.
    static const char* const kNames[] = {"segment", "disk", "tent", "cube", "globe", "sphere", "volume", "ellipse",
                                         "mapcube"};
    auto shape = Make(kNames[int(kind)]);
    // Keyed by address and filled for shapes made here alone; asking about a pointer, line or
    // modeled shape would answer 0.
    screenSizes[shape.get()] = screenSize;
    return shape;
  }
  float SetLineWidth(DrawContext*, float width) override {
    widths.push_back(width);
    // Answers the width that was in force, which lets the caller restore it afterwards. Both the
    // change and the restoring call land in widths.
    return std::exchange(current, width);
  }
  void GuideColour(std::uint8_t out[4]) override { out[0] = 255, out[1] = 1, out[2] = 1, out[3] = 1; }
  void DisplayColour(IconColour which, std::uint8_t out[4]) override {
    // Each display colour becomes its own grey, 10 plus the enumeration value, so a test can tell
    // which one was asked for.
    out[0] = 255, out[1] = out[2] = out[3] = std::uint8_t(10 + int(which));
  }
  std::unique_ptr<IconShape> Make(const char* kind) { return std::make_unique<LoggedShape>(&log, kind); }
  ShapeLog log;
  std::map<const IconShape*, float> screenSizes;
  std::vector<float> widths;
  float current = 1;
};

using Tools = icon_test::ToolDouble;

// Fixture for the icon tests: shape and menu services are replaced by doubles, and the helpers
// below turn the log into slot numbers, colours and pick codes.
class LightIconTest : public LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    // Installed before a test creates its lights, so the icon parts come from the logging factory.
    // The casts in Shape and Body depend on that.
    IconShapes::Install(&shapes_);
    MenuState::Install(&tools_);
  }
  void TearDown() override {
    // The icon sizes are global and would otherwise carry over into the next test.
    LightIconResetSizes();
    IconShapes::Install(nullptr);
    MenuState::Install(nullptr);
    LightTest::TearDown();
  }
  static LightPrimitive& Icon(Element* l) { return *static_cast<LightPrimitive*>(l->primitive); }
  // The slot must be filled, because the part is dereferenced without a check. Tests check for an
  // absent part through Icon(l).parts instead.
  static LoggedShape& Shape(Element* l, int slot) { return static_cast<LoggedShape&>(*Icon(l).parts[slot]); }
  static LoggedShape& Body(Element* l) { return static_cast<LoggedShape&>(*Icon(l).body); }
  // For a light the second point is the target, and it is stored through the rotation setter.
  // Placing (1, 2, 3) and (1, 2, 8) gives a pointer of length 5.
  static void Place(Element* l, double px, double py, double pz, double tx, double ty, double tz) {
    const double p[3] = {px, py, pz}, t[3] = {tx, ty, tz};
    Element_SetPosition(l, p, 7, 0);
    Element_SetRotation(l, t, 7, 0);
  }
  bool Draw(Element* l, bool selected) {
    // Clearing first makes the log describe the latest call alone. Values kept inside the shapes
    // are not reset.
    shapes_.log.draws.clear();
    return Icon(l).Draw(nullptr, nullptr, Atlas::Matrix4{}, selected);
  }
  // The point itself has no effect, since the logged shapes ignore it; the flags in log.hits
  // decide what is struck.
  std::int32_t Pick(Element* l) { return Icon(l).HitTest(nullptr, nullptr, Atlas::Matrix4{}, FWPoint(5, 5)); }
  // The slots drawn, in order; -1 is the body.
  std::vector<int> DrawnSlots(Element* l) const {
    std::vector<int> slots;
    for (const Drawn& d : shapes_.log.draws) {
      if (d.shape == Icon(l).body.get()) slots.push_back(-1);
      for (int i = 0; i < kLightPartCount; ++i)
        if (d.shape == Icon(l).parts[i].get()) slots.push_back(i);
    }
    return slots;
  }
  // The colour a shape was last drawn in (A, R, G, B); empty when not drawn.
  std::vector<int> ColourOf(const IconShape* shape) const {
    for (const Drawn& d : shapes_.log.draws)
      if (d.shape == shape) return {d.colour[0], d.colour[1], d.colour[2], d.colour[3]};
    return {};
  }
  // Marks the shapes that exist at the time of the call. Parts built later by a type change start
  // unmarked.
  void HitAll(Element* l, bool on) {
    if (Icon(l).body) shapes_.log.hits[Icon(l).body.get()] = on;
    for (auto& p : Icon(l).parts)
      if (p) shapes_.log.hits[p.get()] = on;
  }

  LoggedShapes shapes_;
  Tools tools_;
};

TEST_F(LightIconTest, AChangedTypeRebuildsTheIconAndLightsWithoutPositionShowNothing) {
  LightElement* l = NewLight(kLightSpot);
  Place(l, 0, 0, 0, 0, 0, 10);
  ASSERT_TRUE(Draw(l, false));
  EXPECT_EQ(DrawnSlots(l), (std::vector<int>{-1, 6, 7}));
  EXPECT_EQ(Body(l).kind, "IconBody_SpotLight");
  // The cone is built although the unselected light did not draw it, which makes its absence after
  // the change to a tube meaningful.
  ASSERT_TRUE(Icon(l).parts[kLightPartCone]);

  LightSetType(l, kLightTube);
  ASSERT_TRUE(Draw(l, false));
  EXPECT_EQ(Body(l).kind, "line");
  EXPECT_DOUBLE_EQ(Body(l).length, 10);
  EXPECT_EQ(DrawnSlots(l), (std::vector<int>{-1, 10, 11}));
  EXPECT_FALSE(Icon(l).parts[kLightPartCone]);
  EXPECT_FALSE(Icon(l).parts[kLightPartPointer]);
  // The tube's end marks use the corner slots 10 and 11; the second one sits at the far end, 10
  // units along z.
  EXPECT_EQ(Shape(l, kLightPartCorner + 1).centre, (std::vector<double>{0, 0, 10}));
  EXPECT_EQ(shapes_.screenSizes[Icon(l).parts[kLightPartCorner].get()], 20);
  EXPECT_EQ(Shape(l, kLightPartRange).kind, "volume");
  EXPECT_DOUBLE_EQ(Shape(l, kLightPartRange).length, 10);

  // Type 9 stands for a damaged file's type: no icon either.
  for (std::int16_t type : {std::int16_t(kLightAmbient), std::int16_t(kLightCamera), std::int16_t(9)}) {
    SCOPED_TRACE(type);
    LightSetType(l, type);
    // Having no icon counts as success: the draw answers true and logs nothing, even for a
    // selected light.
    EXPECT_TRUE(Draw(l, true));
    EXPECT_TRUE(shapes_.log.draws.empty());
    EXPECT_FALSE(Icon(l).body);
    // With no shapes left there is nothing to mark, so the pick code must be 0.
    HitAll(l, true);
    EXPECT_EQ(Pick(l), 0);
    shapes_.log.bounds = 0;
    Atlas::Extent bounds(3);
    Icon(l).AccumulateBounds(nullptr, nullptr, Atlas::Matrix4{}, &bounds);
    EXPECT_EQ(shapes_.log.bounds, 0);
  }
}

TEST_F(LightIconTest, ARadialLightShowsItsTargetOnlyWhenItUsesIt) {
  LightElement* l = NewLight(kLightRadial);
  // A target is stored 5 units away from the start, so its absence from the first draw comes from
  // the light not using it, not from a missing value.
  Place(l, 1, 2, 3, 1, 2, 8);
  ASSERT_FALSE(LightUsesTarget(l));
  Draw(l, false);
  EXPECT_EQ(DrawnSlots(l), (std::vector<int>{-1}));
  EXPECT_EQ(Body(l).kind, "IconBody_RadialLight");
  // The body stands at the light's position, unturned.
  Atlas::Matrix4 turned;
  // A quarter turn plus the translation (1, 2, 3). The body must receive the translation with an
  // unturned upper part, hence 1 at [0][0].
  turned.m[0][0] = 0, turned.m[0][1] = 1, turned.m[1][0] = -1, turned.m[1][1] = 0;
  turned.m[3][0] = 1, turned.m[3][1] = 2, turned.m[3][2] = 3;
  Icon(l).Draw(nullptr, nullptr, turned, false);
  EXPECT_EQ(Body(l).matrix.m[0][0], 1);
  EXPECT_EQ(Body(l).matrix.m[3][1], 2);
  HitAll(l, true);
  // The body's pick code is 2 while the light has no use for a target and 3 once it aims at one.
  EXPECT_EQ(Pick(l), 2);

  // A shadow map makes the light aim at its target.
  LightSetFlag(l, kLightShadowsOn, true);
  Draw(l, false);
  EXPECT_EQ(DrawnSlots(l), (std::vector<int>{-1, 6, 7}));
  EXPECT_EQ(Pick(l), 3);
  // With everything marked the body won. Taking its mark away lets the target parts answer, with
  // code 4.
  shapes_.log.hits[Icon(l).body.get()] = false;
  EXPECT_EQ(Pick(l), 4);
  EXPECT_DOUBLE_EQ(Shape(l, kLightPartPointer).length, 5);
}

TEST_F(LightIconTest, AreaCornersIgnoreKeysAndToolsWhileTheBodyTakesTheTool) {
  LightElement* l = NewLight(kLightArea);
  Place(l, 0, 0, 0, 0, 0, 4);
  SetScalar(l, 5040, 2);
  SetScalar(l, 5050, 1);
  Draw(l, false);
  // The sizes 2 and 1 are full lengths, so this corner lies at half of each: 1 and -0.5.
  EXPECT_EQ(Shape(l, kLightPartCorner + 2).centre, (std::vector<double>{1, -0.5, 0}));
  EXPECT_EQ(Shape(l, 4).kind, "segment");
  const std::vector<std::vector<std::uint16_t>> keySets = {{}, {86}, {18, 86}, {18, 17, 16}};
  for (int corner = 0; corner < 4; ++corner)
    for (std::int32_t tool : {0, 10})
      for (const auto& keys : keySets) {
        SCOPED_TRACE(corner * 100 + tool);
        // The whole map is replaced, dropping the mark of the previous corner. The body is marked
        // as well, to show that a corner wins over it in all 32 combinations of corner, tool and
        // keys.
        shapes_.log.hits = {{Icon(l).parts[kLightPartCorner + corner].get(), true},
                            {Icon(l).body.get(), true}};
        tools_.tool = tool;
        for (std::uint16_t key : keys) ws_->InjectKeyDown(key);
        EXPECT_EQ(Pick(l), 250 + corner);
        // Keys are released before the next round, or they would still be down for the following
        // key set.
        for (std::uint16_t key : keys) ws_->InjectKeyUp(key);
      }
  shapes_.log.hits = {{Icon(l).body.get(), true}};
  // With the corners unmarked, the same body answers 11 under tool 10, 3 under tool 0, and 40
  // under tool 0 with key 86 held.
  tools_.tool = 10;
  EXPECT_EQ(Pick(l), 11);
  tools_.tool = 0;
  EXPECT_EQ(Pick(l), 3);
  ws_->InjectKeyDown(86);
  EXPECT_EQ(Pick(l), 40);
  ws_->InjectKeyUp(86);
  // The body is still marked as hit, so the 0 comes from the light being hidden.
  Element_SetVisible(l, false);
  EXPECT_EQ(Pick(l), 0);
}

TEST_F(LightIconTest, TheSpotConeIsShapedFromItsAnglesKeptOffHalfAndFullTurns) {
  LightElement* l = NewLight(kLightSpot);
  Place(l, 0, 0, 0, 0, 0, 10);
  SetScalar(l, 2000, 10);
  SetScalar(l, 2010, 45);
  // In range mode the value 10 is taken off the cone angle: (45 - 10) / 2 = 17.5 degrees for the
  // base circle. With the mode off it is an angle of its own, 10 / 2 = 5 degrees. The outer cone
  // stays at 45 / 2 = 22.5.
  LightSetFlag(l, kLightRangeMode, true);
  Draw(l, true);
  EXPECT_NEAR(Shape(l, kLightPartConeBase).radius, std::tan(17.5 * kRad) * 10, 1e-9);
  EXPECT_NEAR(Shape(l, kLightPartCone).radius, std::tan(22.5 * kRad) * 10, 1e-9);
  EXPECT_DOUBLE_EQ(Shape(l, kLightPartCone).length, 10);
  EXPECT_DOUBLE_EQ(Shape(l, kLightPartRange).angle, 22.5);
  LightSetFlag(l, kLightRangeMode, false);
  Draw(l, true);
  EXPECT_NEAR(Shape(l, kLightPartConeBase).radius, std::tan(5 * kRad) * 10, 1e-9);
  // The cone is shown while selected with showCone (on by default).
  const std::vector<int> drawn = DrawnSlots(l);
  EXPECT_EQ(std::vector<int>(drawn.begin(), drawn.begin() + 5), (std::vector<int>{-1, 6, 7, 8, 9}));

  struct Case {
    double angle, drawnAs, length;
  };
  // The half angle goes through a tangent, which has no finite value at a full angle of 180.
  // Angles within 0.1 of a half turn move to 179.9 or 180.1, and 359.95 moves to 359.9. Past the
  // half turn the tangent is negative and the length turns to -10 with it. The row for 90 shows an
  // ordinary angle left alone.
  const Case cases[] = {{180, 179.9, 10}, {179.95, 179.9, 10}, {180.05, 180.1, -10}, {359.95, 359.9, -10},
                        {90, 90, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    SetScalar(l, 2010, c.angle);
    Draw(l, false);
    EXPECT_NEAR(Shape(l, kLightPartCone).radius, std::tan(c.drawnAs / 2 * kRad) * 10, 1e-6);
    EXPECT_DOUBLE_EQ(Shape(l, kLightPartCone).length, c.length);
  }
}

TEST_F(LightIconTest, SelectedPartsFollowTheDisplayOptionsAndTheirColours) {
  LightElement* l = NewLight(kLightRadial);
  SetPoint(l, 1010, 0, 0, 0);
  SetPoint(l, 1100, 0, 0, 10);
  SetScalar(l, 2020, 6);
  LightSetFlag(l, kLightRangeOn, true);
  LightSetFlag(l, kLightShowRange, true);
  // Both range flags are on, yet the range stays hidden until the light is selected.
  Draw(l, false);
  EXPECT_EQ(DrawnSlots(l), (std::vector<int>{-1}));
  Draw(l, true);
  EXPECT_EQ(DrawnSlots(l), (std::vector<int>{-1, kLightPartRange}));
  EXPECT_DOUBLE_EQ(Shape(l, kLightPartRange).radius, 6);
  const int cutoff = 10 + int(IconColour::kCutoffRange), physical = 10 + int(IconColour::kPhysicalRange);
  EXPECT_EQ(ColourOf(Icon(l).parts[kLightPartRange].get()), (std::vector<int>{255, cutoff, cutoff, cutoff}));
  // Physical dropoff shows the dropoff distance in its own colour.
  l->dropoffType = 1;
  // Half of the 10 units to the target gives a radius of 5, in place of the stored range of 6.
  SetScalar(l, 5400, 50);
  Draw(l, true);
  EXPECT_EQ(ColourOf(Icon(l).parts[kLightPartRange].get()), (std::vector<int>{255, physical, physical, physical}));
  EXPECT_DOUBLE_EQ(Shape(l, kLightPartRange).radius, 5);
  l->dropoffType = 0;
  // Back at dropoff type 0 the stored range counts again, and a range of 0 draws no range part
  // even with both flags on.
  SetScalar(l, 2020, 0);
  Draw(l, true);
  EXPECT_EQ(DrawnSlots(l), (std::vector<int>{-1}));

  // The light's colour is read from its channel 2050; the target parts are
  // yellow.
  const std::uint8_t red[4] = {255, 255, 0, 0};
  Channel_StoreValue(ChannelById(l, 2050), KeyAll, ValueTypeOpaqueColour, red);
  LightSetType(l, kLightSpot);
  Draw(l, false);
  EXPECT_EQ(ColourOf(Icon(l).body.get()), (std::vector<int>{255, 255, 0, 0}));
  EXPECT_EQ(ColourOf(Icon(l).parts[6].get()), (std::vector<int>{255, 255, 255, 0}));
  // A failed draw stops the light's drawing at once.
  shapes_.log.failDraws = true;
  // The single logged draw is the one that failed; the shapes after it are not tried.
  EXPECT_FALSE(Draw(l, false));
  EXPECT_EQ(shapes_.log.draws.size(), 1u);
  EXPECT_EQ(shapes_.widths.back(), 1.0f);  // the line width comes back
}

TEST_F(LightIconTest, AnAreaLightShowsItsRangeAndVolumeAsItsPortSetDecides) {
  LightElement* l = NewLight(kLightArea);
  Place(l, 0, 0, 0, 0, 0, 4);
  SetScalar(l, 5040, 2);
  SetScalar(l, 5050, 4);
  SetScalar(l, 5410, 3);
  SetScalar(l, 2020, 1);
  Draw(l, true);
  EXPECT_EQ(Shape(l, kLightPartRange).kind, "ellipse");
  // The range of 1 is added to half of each side: 2 / 2 + 1 = 2 and 4 / 2 + 1 = 3. The depth is
  // the range alone.
  EXPECT_EQ(Shape(l, kLightPartRange).half, (std::vector<double>{2, 3, 1}));
  EXPECT_FALSE(Shape(l, kLightPartRange).full);
  EXPECT_EQ(Shape(l, kLightPartShadowSource).kind, "mapcube");
  // The volume reaches 3 units out from the light's plane, so its centre lies at half of that.
  EXPECT_EQ(Shape(l, kLightPartShadowSource).centre, (std::vector<double>{0, 0, 1.5}));
  EXPECT_DOUBLE_EQ(Shape(l, kLightPartShadowSource).length, 3);
  EXPECT_EQ(ColourOf(Icon(l).parts[kLightPartShadowSource].get()), (std::vector<int>{255, 0, 0, 255}));
  SetScalar(l, 5070, 1);
  Draw(l, true);
  EXPECT_TRUE(Shape(l, kLightPartRange).full);

  // With a port set the rectangle is not drawn and both become globes.
  l->portSet = reinterpret_cast<SelectionSet*>(&shapes_);
  Draw(l, true);
  // Set back to null straight after the draw, so that later calls find no port set on this light.
  l->portSet = nullptr;
  EXPECT_EQ(Shape(l, kLightPartRange).kind, "globe");
  // A globe takes the range as its radius directly, without the half sides that the ellipsoid
  // added.
  EXPECT_DOUBLE_EQ(Shape(l, kLightPartRange).radius, 1);
  EXPECT_EQ(Shape(l, kLightPartShadowSource).kind, "globe");
  EXPECT_DOUBLE_EQ(Shape(l, kLightPartShadowSource).radius, 3);
  const std::vector<int> drawn = DrawnSlots(l);
  EXPECT_EQ(drawn.front(), -1);
  EXPECT_EQ(ColourOf(Icon(l).parts[kLightPartPointer].get()), (std::vector<int>{255, 255, 0, 255}));  // magenta
}

TEST_F(LightIconTest, TheGlobalSizesReachEveryLightAtOnce) {
  LightElement* spot = NewLight(kLightSpot);
  LightElement* tube = NewLight(kLightTube);
  Draw(spot, false);
  Draw(tube, false);
  // Sizes are checked in the shapes themselves. After LightIconSetSizes they must have changed
  // with no draw in between, which is why both icons are drawn beforehand.
  EXPECT_FLOAT_EQ(Body(spot).size, 3);
  LightIconSetSizes(8, 6, 6, 2);
  EXPECT_FLOAT_EQ(Body(spot).size, 6);
  EXPECT_FLOAT_EQ(Shape(tube, kLightPartCorner).size, 2);
  float s[4];
  LightIconGetSizes(&s[0], &s[1], &s[2], &s[3]);
  // The second value is the body size, while the fourth sets the corner marks and, as the next
  // draw shows, the line width and the pointer.
  EXPECT_EQ(std::vector<float>(s, s + 4), (std::vector<float>{8, 6, 6, 2}));
  shapes_.widths.clear();
  Draw(spot, false);
  // One draw sets the width to 2 and then puts back the 1 that was in force before.
  EXPECT_EQ(shapes_.widths, (std::vector<float>{2, 1}));
  EXPECT_FLOAT_EQ(Shape(spot, kLightPartPointer).size, 2);
  LightIconResetSizes();
  EXPECT_FLOAT_EQ(Body(spot).size, 3);
  LightIconGetSizes(&s[0], &s[1], &s[2], &s[3]);
  EXPECT_EQ(std::vector<float>(s, s + 4), (std::vector<float>{8, 3, 6, 1}));
}

TEST_F(LightIconTest, TheShadowFrustumAndBoundsFollowTheShadowMap) {
  LightElement* l = NewLight(kLightInfinite);
  Place(l, 0, 0, 0, 0, 0, 10);
  SetScalar(l, 2010, 90);
  SetScalar(l, 4010, 2);
  SetScalar(l, 4020, 1);
  Draw(l, true);
  // Being selected is not enough for the frustum; it joins the drawing once shadows are on.
  EXPECT_EQ(DrawnSlots(l), (std::vector<int>{-1, 6, 7}));
  LightSetFlag(l, kLightShadowsOn, true);
  Draw(l, true);
  EXPECT_EQ(DrawnSlots(l), (std::vector<int>{-1, 6, 7, kLightPartFrustum}));
  // At distance 10 an angle of 90 degrees spans 2 * 10 * tan(45) = 20. The 2 to 1 ratio of the two
  // map values gives the height of 10.
  EXPECT_NEAR(Shape(l, kLightPartFrustum).width, 20, 1e-6);
  EXPECT_NEAR(Shape(l, kLightPartFrustum).height, 10, 1e-6);
  Atlas::Extent bounds(3);
  shapes_.log.bounds = 0;
  Icon(l).AccumulateBounds(nullptr, nullptr, Atlas::Matrix4{}, &bounds);
  // This counts AddToBounds calls; the logged shapes leave the extent itself untouched.
  EXPECT_EQ(shapes_.log.bounds, 3);
  Draw(l, false);
  EXPECT_EQ(DrawnSlots(l), (std::vector<int>{-1, 6, 7}));
  Element_SetVisible(l, false);
  // The counter only grows, so it has to be cleared before the hidden light is asked for its
  // bounds.
  shapes_.log.bounds = 0;
  Icon(l).AccumulateBounds(nullptr, nullptr, Atlas::Matrix4{}, &bounds);
  EXPECT_EQ(shapes_.log.bounds, 0);
}

}  // namespace
