// The lighting stage in the views: its parts by type, its colour, its pick
// codes, the stage pick and rectangle entries and the new-stage tool.
#include <map>
#include <string>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/light_view_tools.h"
#include "animator/elements/lighting_stage_primitive.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/elements/tests/icon_test_support.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/scene/kind_pick_table.h"
#include "base/math/extent.h"

namespace {

using light_test::LightTest;

// One log is shared by the shapes of one StageShapes. They write to it through a raw pointer, so
// it has to outlive them.
struct StageShapeLog {
  std::vector<std::pair<const IconShape*, std::vector<int>>> draws;
  int made = 0;  // shapes made so far: each one's serial
  // Read with operator[], so a kind that no test has set counts as not hit. The key is the full
  // kind string with its numbers, such as "disk 2002".
  std::map<std::string, bool> hits;  // by shape kind
  std::map<std::string, bool> inside;
  int bounds = 0;
};

// Stands in for a real icon shape: it draws nothing, but records what the stage asks of it and
// answers hits from the log.
class StageShape : public IconShape {
 public:
  // The serial is taken from the log parameter, not from log_, because log_ is declared last and
  // is not yet set at that point. The first shape made gets serial 1.
  StageShape(StageShapeLog* log, std::string kind) : kind(std::move(kind)), serial(++log->made), log_(log) {}
  bool Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const std::uint8_t* c) override {
    log_->draws.push_back({this, {c[0], c[1], c[2], c[3]}});
    return true;
  }
  bool HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&) override { return log_->hits[kind]; }
  bool InRect(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWRect&) override { return log_->inside[kind]; }
  // Only counts the call and leaves the extent as it was, so tests can check how many parts were
  // added but not the resulting box.
  void AddToBounds(ViewRecord*, DrawContext*, const Atlas::Matrix4&, Atlas::Extent*) override { ++log_->bounds; }
  void SetDome(double r, double a) override { radius = r, angle = a; }
  void SetCone(double l, double r) override { length = l, radius = r; }
  void SetBox(double w, double h, double d, const double (&c)[3]) override {
    size = {w, h, d};
    centre = {c[0], c[1], c[2]};
  }
  // A dome's mesh: one point telling the shape it had when copied.
  bool CopyMesh(std::unique_ptr<VertexList>* v, std::unique_ptr<PolygonSet>* p) override {
    // A prefix test: rfind with position 0 matches only at the start. Other kinds return false
    // with both output pointers untouched.
    if (kind.rfind("dome", 0) != 0) return false;
    auto points = std::make_unique<CVertexListVec<Cxyz>>();
    const double at[3] = {radius, angle, 0};
    // The point carries radius and angle as x and y, so a caller can read back from the list's
    // bounds which shape the mesh was copied from.
    points->PushBack(at);
    *v = std::move(points);
    *p = std::make_unique<PolygonSet>();
    return true;
  }
  std::string kind;
  // Tells a shape made anew from one freed before it at the same address.
  int serial;
  // -1 marks a value that was never set, which keeps it apart from a real size of 0.
  double radius = -1, angle = -1, length = -1;
  std::vector<double> size, centre;

 private:
  StageShapeLog* log_;
};

// Makes recording shapes for domes, panels, fences and disks. The other factories return null, so
// a stage that came to depend on one of them would be left without that part.
class StageShapes : public IconShapeServices {
 public:
  std::unique_ptr<IconShape> NewModeled(const char*, std::int32_t, bool) override { return nullptr; }
  std::unique_ptr<IconShape> NewPointer(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewLine(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewPyramid(std::int32_t) override { return nullptr; }
  std::unique_ptr<IconShape> NewDome(std::int32_t mode, std::int32_t orientation) override {
    // The kind string is built from the arguments: mode 2002 with orientation 1 gives "dome 2002
    // 1". The tests compare against it and use it as the key for hits, so its format must stay in
    // step with them.
    return std::make_unique<StageShape>(&log, "dome " + std::to_string(mode) + " " + std::to_string(orientation));
  }
  std::unique_ptr<IconShape> NewShape(IconShapeKind kind, std::int32_t mode, float) override {
    const char* name = kind == IconShapeKind::kPanel ? "panel" : kind == IconShapeKind::kFence ? "fence"
                       : kind == IconShapeKind::kDisk                                   ? "disk"
                                                                                         : "other";
    return std::make_unique<StageShape>(&log, std::string(name) + " " + std::to_string(mode));
  }
  float SetLineWidth(DrawContext*, float w) override { return w; }
  void GuideColour(std::uint8_t out[4]) override { out[0] = out[1] = out[2] = out[3] = 255; }
  StageShapeLog log;
};

class StageIconTest : public LightTest {
 protected:
  // The base fixture is set up first, then the three doubles are installed by address. TearDown
  // undoes this in reverse, so no installed pointer is left to a fixture member that is about to
  // be destroyed.
  void SetUp() override {
    LightTest::SetUp();
    IconShapes::Install(&shapes_);
    MenuState::Install(&tool_);
    ViewProjection::Install(&flat_);
  }
  void TearDown() override {
    ViewProjection::Install(nullptr);
    MenuState::Install(nullptr);
    IconShapes::Install(nullptr);
    LightTest::TearDown();
  }
  // Unchecked casts: the element must be a lighting stage, and a part must have been made by
  // StageShapes.
  static LightingStagePrimitive& Icon(Element* s) { return *static_cast<LightingStagePrimitive*>(s->primitive); }
  static StageShape* Part(const std::unique_ptr<IconShape>& p) { return static_cast<StageShape*>(p.get()); }
  // Clears the recorded draws first, so the log afterwards holds this one call's draws in order.
  bool Draw(Element* s) {
    shapes_.log.draws.clear();
    return Icon(s).Draw(nullptr, nullptr, Atlas::Matrix4{}, false);
  }
  std::int32_t Pick(Element* s) { return Icon(s).HitTest(nullptr, nullptr, Atlas::Matrix4{}, FWPoint(5, 5)); }
  // Gives the number of parts added to the bounds, or -1 when the primitive reports no bounds, so
  // "none" differs from a count of 0.
  int Bounds(Element* s) {
    shapes_.log.bounds = 0;
    Atlas::Extent e(3);
    return Icon(s).AccumulateBounds(nullptr, nullptr, Atlas::Matrix4{}, &e) ? shapes_.log.bounds : -1;
  }
  // The keys cover the top of a dome, the top of a box, the floor disc and the ring. They must
  // match the kind strings exactly, or the hit is silently not seen.
  void HitEverything(bool on) {
    for (const char* k : {"dome 2002 1", "panel 2003", "disk 2002", "fence 2001"}) shapes_.log.hits[k] = on;
  }

  StageShapes shapes_;
  icon_test::ToolDouble tool_;
  icon_test::FlatProjection flat_;
};

TEST_F(StageIconTest, EachTypeShapesItsPartsAndAnotherTypeShowsNothing) {
  Element* s = Add(kKindLightingStage);
  LightingStageSetStageRadius(s, 1.5);
  LightingStageSetDomeRadius(s, 4);
  ASSERT_TRUE(Draw(s));
  LightingStagePrimitive& icon = Icon(s);
  ASSERT_TRUE(icon.top && icon.ring && icon.disc);
  EXPECT_EQ(Part(icon.top)->kind, "dome 2002 1");
  // The two radii go to different parts: the dome radius 4 shapes the top, while the stage radius
  // 1.5 shapes the ring and the disc.
  EXPECT_EQ(Part(icon.top)->radius, 4);
  EXPECT_EQ(Part(icon.top)->angle, 90);
  EXPECT_EQ(Part(icon.ring)->kind, "fence 2001");
  EXPECT_EQ(Part(icon.ring)->radius, 1.5);
  EXPECT_EQ(Part(icon.disc)->radius, 1.5);
  // The top and the ring are drawn; the disc only takes picks.
  ASSERT_EQ(shapes_.log.draws.size(), 2u);
  EXPECT_EQ(shapes_.log.draws[0].first, icon.top.get());
  EXPECT_EQ(shapes_.log.draws[1].first, icon.ring.get());
  EXPECT_EQ(Bounds(s), 2);

  // A dome turned into a box gets a panel across the lights (half extents).
  const int oldRing = Part(icon.ring)->serial;
  LightingStageSetType(s, kStageBox);
  const double box[3] = {1, 2, 3};
  LightingStageSetBoxSize(s, box);
  ASSERT_TRUE(Draw(s));
  EXPECT_EQ(Part(icon.top)->kind, "panel 2003");
  // The box {1, 2, 3} holds half extents in x and z, so the panel is 2 * 1 wide and 2 * 3 deep
  // with a thickness of 0.001. The middle value is used undoubled, as the height of the centre.
  EXPECT_EQ(Part(icon.top)->size, (std::vector<double>{2, 0.001, 6}));
  EXPECT_EQ(Part(icon.top)->centre, (std::vector<double>{0, 2, 0}));
  // Serials are compared rather than pointers, since a new ring may be allocated where the old one
  // was.
  EXPECT_NE(Part(icon.ring)->serial, oldRing) << "the ring is made anew too";

  LightingStageSetType(s, kStageSphere);
  ASSERT_TRUE(Draw(s));
  EXPECT_EQ(Part(icon.top)->angle, 180);

  // Written straight into the record to give a type that is none of dome, box or sphere. With the
  // hits switched on first, the pick of 0 comes from the type and not from a miss.
  static_cast<StageElement*>(s)->mode = 7;
  HitEverything(true);
  // Drawing still reports success, though no part is drawn and the top left from the sphere is
  // dropped.
  EXPECT_TRUE(Draw(s));
  EXPECT_TRUE(shapes_.log.draws.empty());
  EXPECT_EQ(Pick(s), 0);
  EXPECT_EQ(Bounds(s), -1);
  EXPECT_EQ(icon.HitRect(nullptr, nullptr, Atlas::Matrix4{}, FWRect(0, 0, 10, 10)), 0);
  EXPECT_FALSE(icon.top);
}

TEST_F(StageIconTest, TheStageTakesItsLinkedLightsColourWhileLinked) {
  Element* s = Add(kKindLightingStage);
  LightElement* light = NewLight();
  // The bytes run alpha, red, green, blue.
  const std::uint8_t red[4] = {255, 255, 0, 0}, blue[4] = {255, 0, 0, 255};
  Channel_StoreValue(ChannelById(light, 2050), KeyAll, ValueTypeColour, red);
  Channel_StoreValue(ChannelById(s, 2000), KeyAll, ValueTypeColour, blue);
  LightOrStageSetMaster(s, light);
  // Flag 3 governs the colour link. Its master stays set when the flag is cleared below, so the
  // return to blue is due to the flag alone.
  LightingStageSetLinked(s, 3, true);
  ASSERT_TRUE(Draw(s));
  EXPECT_EQ(shapes_.log.draws[0].second, (std::vector<int>{255, 255, 0, 0}));
  LightingStageSetLinked(s, 3, false);
  ASSERT_TRUE(Draw(s));
  EXPECT_EQ(shapes_.log.draws[0].second, (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(StageIconTest, AHitTakesTheToolsCodeUnlessF1IsHeldAndHiddenOrLockedStagesAreNeverHit) {
  Element* s = Add(kKindLightingStage);
  // The disc is not drawn, yet a hit on it alone is enough to pick the stage.
  shapes_.log.hits["disk 2002"] = true;  // the floor alone
  struct Case {
    std::int32_t tool;
    std::vector<std::uint16_t> keys;
    std::int32_t code;
  };
  // With no F1 the tool decides: tool 13 gives 24, with or without Shift (0x10), while tool 10
  // with Shift gives 5. With F1 (0x70) held the modifiers decide instead: 27 alone, 24 with Alt
  // (0x12), 25 with Ctrl (0x11).
  const Case cases[] = {{0, {}, 1}, {13, {}, 24}, {2, {}, 32}, {18, {}, 35}, {13, {0x10}, 24},
                        {10, {0x10}, 5}, {10, {0x12, 0x70}, 24}, {10, {0x70}, 27}, {1, {0x70, 0x11}, 25}};
  for (const Case& c : cases) {
    tool_.tool = c.tool;
    for (std::uint16_t k : c.keys) ws_->InjectKeyDown(k);
    EXPECT_EQ(Pick(s), c.code) << "tool " << c.tool;
    // Keys are released after each case, or a held modifier would change the code of the next one.
    for (std::uint16_t k : c.keys) ws_->InjectKeyUp(k);
  }
  // The right button counts as F1.
  tool_.tool = 10;
  ws_->InjectKeyDown(0x12);
  ws_->ScriptPointer({{{5, 5}, false, true}});
  // Alt with the right button gives 24, the same as Alt with F1 in the table.
  EXPECT_EQ(Pick(s), 24);
  ws_->EndPointerScript();
  ws_->InjectKeyUp(0x12);

  Element_SetLocked(s, true);
  EXPECT_EQ(Pick(s), 0);
  EXPECT_EQ(Bounds(s), 2) << "a locked stage still counts in the bounds";
  // Unlocked again before hiding, so the next pick of 0 can only come from the stage being
  // invisible.
  Element_SetLocked(s, false);
  Element_SetVisible(s, false);
  EXPECT_EQ(Pick(s), 0);
  EXPECT_EQ(Bounds(s), -1);
}

TEST_F(StageIconTest, TheLaterStageWinsAndRectanglesTakeTheProjectedPosition) {
  Element* first = Add(kKindLightingStage);
  Element* second = Add(kKindLightingStage);
  HitEverything(true);
  Element* hit = nullptr;
  std::int32_t code = 0;
  ASSERT_TRUE(Kind_PickAll(kKindLightingStage, nullptr, nullptr, FWPoint(5, 5), &hit, &code));
  // Both stages are hit at the same point, and the one added last is returned.
  EXPECT_EQ(hit, second);
  EXPECT_EQ(Kind_PickOne(nullptr, nullptr, first, FWPoint(5, 5)), 1);

  const FWRect rect(0, 0, 100, 100);
  // The two positions share x and y, so only the depth of -200 can make the second one fail.
  const double in[3] = {10, 10, 0}, behind[3] = {10, 10, -200};
  Element_SetPosition(first, in, 7, 0);
  EXPECT_TRUE(Kind_PickRect(nullptr, nullptr, first, rect));
  Element_SetPosition(first, behind, 7, 0);
  EXPECT_FALSE(LightingStage_InRect(nullptr, rect, first));
  Element_SetPosition(second, in, 7, 0);
  // The position is one that passed for the first stage, so the lock alone keeps this stage out of
  // the rectangle.
  Element_SetLocked(second, true);
  EXPECT_FALSE(LightingStage_InRect(nullptr, rect, second));
}

TEST_F(StageIconTest, TheNewStageToolSizesTheStageFromTheDrag) {
  Element* made = LightingStage_CreateByDrag(nullptr, FWPoint(10, 10));  // no window: no drag
  // Without a drag the stage is still created and kept, with all its sizes at 0.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(LightingStageGetStageRadius(made), 0);
  EXPECT_EQ(LightingStageGetDomeRadius(made), 0);
  double box[3] = {-1, -1, -1};
  LightingStageGetBoxSize(made, box);
  EXPECT_EQ(box[0] + box[1] + box[2], 0);
  EXPECT_EQ(Element_CountOfKind(kKindLightingStage), 1);

  LightingStageSizeFromDrag(made, 3);
  EXPECT_EQ(LightingStageGetStageRadius(made), 3);
  // A drag of 3 gives a stage radius of 3, a dome radius of twice that, and a box height of 3.
  EXPECT_EQ(LightingStageGetDomeRadius(made), 6);
  LightingStageGetBoxSize(made, box);
  EXPECT_EQ(box[1], 3);

  // A step that throws takes the stage back out and frees it.
  EXPECT_CALL(layout_, Layout_AddElement(::testing::_)).WillOnce([](Element*) -> void { throw std::bad_alloc(); });
  // The exception does not reach the caller, who gets null. The count stays at 1, the stage made
  // at the start of the test.
  EXPECT_EQ(LightingStage_CreateByDrag(nullptr, FWPoint(10, 10)), nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindLightingStage), 1);
}

// The box's ceiling quad covers the lights: every light lies within it.
// The stage's lists come from its shape as it is now: a dome's and a
// sphere's mesh reshaped from the stage first, a box's panel quad; nothing
// for another type or without shapes.
TEST_F(StageIconTest, TheVertexListsAreTheShapeOfTheStageAsItIsNow) {
  Element* s = Add(kKindLightingStage);
  LightingStagePrimitive& icon = Icon(s);
  std::unique_ptr<VertexList> vertices;
  std::unique_ptr<PolygonSet> polygons;
  auto shapeOf = [&] {
    // The -1 values survive unless the list holds exactly one point, so a missing or wrong list
    // fails the comparison instead of passing by chance.
    double lo[3] = {-1, -1, -1}, hi[3];
    if (vertices && vertices->Count() == 1) vertices->Bounds(lo, hi);
    return std::vector<double>{lo[0], lo[1]};  // radius and extent at the copy
  };
  LightingStageSetDomeRadius(s, 4);
  // No Draw comes first: building the lists has to make and size the shape itself.
  ASSERT_TRUE(icon.BuildVertexLists(vertices, polygons));
  EXPECT_NE(polygons, nullptr);
  EXPECT_EQ(shapeOf(), (std::vector<double>{4, 90}));
  LightingStageSetType(s, kStageSphere);
  // The radius changes from 4 to 2.5 with no draw in between, so a mesh copied from the earlier
  // shape would show the old numbers.
  LightingStageSetDomeRadius(s, 2.5);
  ASSERT_TRUE(icon.BuildVertexLists(vertices, polygons));
  EXPECT_EQ(shapeOf(), (std::vector<double>{2.5, 180}));

  LightingStageSetType(s, kStageBox);
  ASSERT_TRUE(icon.BuildVertexLists(vertices, polygons));
  // The panel double refuses to copy a mesh, so these four points come from the stage's own panel
  // quad.
  EXPECT_EQ(vertices->Count(), 4);
  EXPECT_EQ(polygons->PolygonCount(), 1);

  // Another type, or no shapes to copy: false, the lists kept.
  const VertexList* kept = vertices.get();
  LightingStage_Record(s)->mode = 9;
  EXPECT_FALSE(icon.BuildVertexLists(vertices, polygons));
  LightingStageSetType(s, kStageDome);
  IconShapes::Install(nullptr);
  // The top has to go as well as the services, since a shape still held could be copied without
  // making a new one.
  icon.top.reset();
  EXPECT_FALSE(icon.BuildVertexLists(vertices, polygons));
  EXPECT_EQ(vertices.get(), kept);
  IconShapes::Install(&shapes_);
}

TEST_F(StageIconTest, TheBoxPanelQuadSpansTheLightsAndFacesUp) {
  StageElement* s = LightingStage_Record(Add(kKindLightingStage));
  std::unique_ptr<VertexList> vertices;
  std::unique_ptr<PolygonSet> polygons;
  EXPECT_FALSE(LightingStageBuildPanelQuad(s, vertices, polygons)) << "a dome has no panel";
  // A refused build leaves the caller's pointers as they were, here still null.
  EXPECT_EQ(vertices, nullptr);
  LightingStageSetType(s, kStageBox);
  LightingStageSetLightCount(s, 50);
  const double box[3] = {3, 2, 1.5};
  LightingStageSetBoxSize(s, box);
  ASSERT_TRUE(LightingStageBuildPanelQuad(s, vertices, polygons));
  ASSERT_EQ(vertices->Count(), 4);
  ASSERT_EQ(polygons->PolygonCount(), 1);
  EXPECT_EQ(polygons->indices[0], (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(polygons->normals[0].y, 1.0f);
  double lo[3], hi[3];
  vertices->Bounds(lo, hi);
  // The box {3, 2, 1.5} puts the quad at height 2, from -3 to 3 in x and from -1.5 to 1.5 in z.
  EXPECT_EQ(std::vector<double>(lo, lo + 3), (std::vector<double>{-3, 2, -1.5}));
  EXPECT_EQ(std::vector<double>(hi, hi + 3), (std::vector<double>{3, 2, 1.5}));
  // The quad's own winding faces up too.
  polygons->ComputeNormal(0, *vertices, false);
  // The normal is now worked out from the corner order and not the stored one, so reversing the
  // indices would turn it negative.
  EXPECT_GT(polygons->normals[0].y, 0.99f);
  for (std::int32_t i = 0; i < 50; ++i) {
    double p[3];
    LightingStageSpotPosition(s, i, p);
    // Each of the 50 lights lies in the plane of the panel and within its half extents. The 1e-9
    // allows for rounding at the edges.
    EXPECT_NEAR(p[1], 2, 1e-9);
    EXPECT_LE(std::fabs(p[0]), 3 + 1e-9);
    EXPECT_LE(std::fabs(p[2]), 1.5 + 1e-9);
  }
}

}  // namespace
