// The group's box in the views: drawn only for selected groups, picked by
// its box with the tool's handler code, hidden and locked groups passed
// over, the nearest of several hits chosen, rectangles tested by the
// projected box, and the box taken from the deformed box cache.
#include "animator/groups/group_primitive.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/primitive_shapes.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/elements/tests/icon_test_support.h"
#include "animator/groups/group_scene_slot.h"
#include "animator/groups/tests/group_scene.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_records.h"
#include "animator/scene/group_caches.h"
#include "animator/scene/kind_pick_table.h"
#include "animator/scene/scene_display_services.h"
#include "animator/shell/menu_state_services.h"
#include "base/math/extent.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

namespace {

// The view's origin falls on window pixel (80, 60), one unit to a pixel, so a box from -10 to 10
// covers x 70 to 90 and y 50 to 70.
constexpr int kWidth = 160, kHeight = 120;

// Tool 5 unless a test says otherwise.
struct ToolMenu : icon_test::ToolDouble {
  ToolMenu() { tool = 5; }
};

// The display as far as the scene asks: flagged light ancestors, and the
// shared path curve, recording its draws and answering a raw hit code.
class SceneDisplay : public DisplayServices {
 public:
  // One switch answers for every element. Setting it makes a group take its box from the deformed
  // corners without building a real deformer above it.
  bool HasFlaggedKind4Ancestor(const Element*) override { return flagged; }
  std::int32_t Manipulator_ActiveMode() override { return 0; }
  std::int32_t Manipulator_PartAt(std::int32_t, ViewRecord*, const FWPoint&, const double*) override { return 0; }
  // Keeps only the x curve's pointer, which is enough to show that curves were handed over before
  // a draw.
  void PathCurve_SetPath(const ElementPathCurves& curves, bool, bool) override { loaded = curves.x; }
  // Counts the draws and keeps the last three colours, so a test can tell a skipped path from one
  // drawn with wrong preferences.
  bool PathCurve_Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4&, std::int32_t colour, std::int32_t shared1,
                      std::int32_t shared2) override {
    ++pathDraws;
    colours = {colour, shared1, shared2};
    return true;
  }
  // The key is written as 2 even when the raw hit is 0. A key of 0 seen by a test therefore comes
  // from the primitive and not from this double.
  std::int32_t PathCurve_HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&,
                                 std::int32_t* key) override {
    if (key) *key = 2;
    return rawHit;
  }
  void CopyVertexList(const VertexList*, VertexList*) override {}
  bool flagged = false;
  int pathDraws = 0;
  std::array<std::int32_t, 3> colours{};
  std::int32_t rawHit = 0;
  const CurveBlock* loaded = nullptr;
};

class GroupPrimitiveTest : public ::testing::Test {
 protected:
  // The scene and the group slot are set up before any group is added, since new groups receive
  // their primitive from what is installed here.
  void SetUp() override {
    StartGroupScene();
    GroupScene_Install();
    MenuState::Install(&menu_);
    view_ = pixel_view::PixelView(kWidth, kHeight);
    auto owned = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(640, 480));
    // Kept beside the owning pointer so that tests can inject keys after the window system has
    // been handed over.
    system_ = owned.get();
    FWSetWindowSystem(std::move(owned));
  }
  void TearDown() override {
    groups_.Clear();
    MenuState::Install(nullptr);
    Display::Install(nullptr);
    Groups::Install(nullptr);
    // The pick table is shared by the whole process, so the group kind's entry is emptied along
    // with the installed services; otherwise later tests would still reach it.
    Kind_SetPickRoutines(kKindGroup, nullptr);
    FWSetWindowSystem(nullptr);
  }
  // A shown group whose box spans the corners, moved by the offset.
  Element* NewGroup(float lo, float hi, double dx = 0, double dy = 0, double dz = 0) {
    // The box is stored in the group's own space and the offset goes only into the world matrix,
    // whose last row holds the translation. With lo -10, hi 10 and dx 20 the stored box stays -10
    // to 10 while the world box runs from 10 to 30 in x.
    Element* e = groups_.Add();
    RegionInit(&Group_Record(e)->source.extent, 1);
    RegionSetBox(&Group_Record(e)->source.extent, lo, lo, lo, hi, hi, hi);
    Atlas::Matrix4& world = e->transform.m[kWorldMatrixIndex];
    world.m[3][0] = dx, world.m[3][1] = dy, world.m[3][2] = dz;
    return e;
  }
  // The cast result is dereferenced unchecked, so the element must carry a GroupPrimitive.
  static GroupPrimitive& Primitive(Element* e) { return *dynamic_cast<GroupPrimitive*>(e->primitive); }
  // The display code takes the context as an opaque handle; here it is the address of the test
  // screen's drawer.
  DrawContext* Context() { return reinterpret_cast<DrawContext*>(&screen_.drawer); }
  FWPoint At(double x, double y) const { return pixel_view::WindowPoint(kWidth, kHeight, x, y); }
  static Atlas::Matrix4 World(Element* e) {
    Atlas::Matrix4 m;
    Element_GetWorldMatrix(e, &m);
    return m;
  }
  // Adds half a pixel to both coordinates so that the point lies in the middle of the pixel and
  // not on its corner.
  std::int32_t HitAt(Element* e, double x, double y) {
    const FWPoint p = At(x, y);
    return GroupPickAtPoint(&view_, Context(), p.h + 0.5, p.v + 0.5, e);
  }
  // The picture of one scene; the drawing must report success.
  template <class Draw>
  std::vector<std::uint8_t> Scene(Draw draw) {
    // The order matters: the camera is set before the scene is begun and cleared, and the pixels
    // are read only after EndScene, so that each picture starts blank and is finished when copied.
    SetEngineCameraFromView(view_, &screen_.engine);
    screen_.engine.BeginSceneClear();
    EXPECT_TRUE(draw());
    screen_.engine.EndScene();
    return Pixels();
  }
  // Copies the buffer, because the next scene overwrites the same image. Whole rows are taken by
  // row bytes, so two pictures compare equal only if every byte does.
  std::vector<std::uint8_t> Pixels() {
    const std::uint8_t* pixels = screen_.image.GetPixels();
    return std::vector<std::uint8_t>(pixels, pixels + std::size_t(screen_.image.GetRowBytes()) * kHeight);
  }

  ToolMenu menu_;
  SceneGroups groups_;
  FWHeadlessWindowSystem* system_ = nullptr;
  ViewRecord view_;
  pixel_view::Screen screen_{kWidth, kHeight};
};

TEST_F(GroupPrimitiveTest, EveryNewGroupGetsABoxPrimitiveThatBuildsNoVertexLists) {
  Element* e = NewGroup(-10, 10);
  ASSERT_NE(dynamic_cast<GroupPrimitive*>(e->primitive), nullptr);
  // Kind -1 with value 1 is the state before the first UpdateExtent. Other tests rely on it to see
  // whether the extent was touched.
  EXPECT_EQ(Primitive(e).CachedBounds().kind, -1) << "the cached bounds start empty";
  EXPECT_EQ(Primitive(e).CachedBounds().value, 1);
  VertexList* vertices = nullptr;
  ColourList* colours = nullptr;
  EXPECT_FALSE(e->primitive->BuildVertexLists(&vertices, &colours));
  // A copy keeps its own primitive, drawing itself (both are freed with
  // their groups).
  Element* copy = NewGroup(0, 1);
  // The target already has a primitive when it is copied into. Taking over the source's pointer
  // would leave two groups owning one primitive, and taking over its element pointer would make
  // the copy draw the source.
  Group_Copy(e, copy);
  ASSERT_NE(copy->primitive, e->primitive);
  EXPECT_EQ(copy->primitive->element, copy);
}

TEST_F(GroupPrimitiveTest, AHitOnTheBoxAnswersTheToolsCodeAndF1OverridesIt) {
  Element* e = NewGroup(-10, 10);
  menu_.tool = 13;
  EXPECT_EQ(HitAt(e, 0, 0), 24);
  EXPECT_EQ(HitAt(e, 40, 0), 0) << "outside the box";
  menu_.tool = 18;
  EXPECT_EQ(HitAt(e, 5, 5), 35);
  // An injected key stays down until it is released, so the Shift pressed further on joins F1
  // instead of replacing it.
  system_->InjectKeyDown(0x70);
  EXPECT_EQ(HitAt(e, 0, 0), 27) << "F1 whatever the tool";
  system_->InjectKeyDown(0x10);
  EXPECT_EQ(HitAt(e, 0, 0), 35) << "Shift with F1: the tool's code";
}

TEST_F(GroupPrimitiveTest, HiddenAndLockedGroupsAreNeverPickedButStillCountInBounds) {
  // The first pass hides a group and the second locks one, so both states go through the same
  // checks.
  for (const bool hide : {true, false}) {
    Element* e = NewGroup(-10, 10);
    if (hide)
      Element_SetVisible(e, false);
    else
      Element_SetLocked(e, true);
    GroupPrimitive& p = Primitive(e);
    const Atlas::Matrix4 world = World(e);
    // Each way of picking has its own refusal value: code 0 for a point or a rectangle, depth 0.0,
    // and false from the rectangle test. The point is the box's centre and the rectangle the whole
    // window, so only the group's state can cause the refusal.
    EXPECT_EQ(p.HitTest(&view_, Context(), world, At(0, 0)), 0) << hide;
    EXPECT_EQ(p.HitRect(&view_, Context(), world, FWRect(0, 0, kWidth, kHeight)), 0) << hide;
    EXPECT_EQ(p.PickDepth(&view_, Context(), world, At(0, 0)), 0.0) << hide;
    EXPECT_FALSE(GroupRectTest(&view_, FWRect(0, 0, kWidth, kHeight), 0, e)) << hide;
    // Still -1 after four refused picks: the state is checked before UpdateExtent is reached.
    EXPECT_EQ(p.CachedBounds().kind, -1) << "the extent was not brought up to date";
    Atlas::Extent bounds(3);
    // Bounds and volume ignore the state: the corner is still 10 and the volume 20 x 20 x 20 =
    // 8000.
    p.AccumulateBounds(&view_, Context(), world, &bounds);
    ASSERT_TRUE(bounds.IsSet()) << hide;
    double x, y, z;
    bounds.GetMaxCorner(x, y, z);
    EXPECT_NEAR(x, 10, 1e-5);
    EXPECT_NEAR(p.Volume(world), 8000, 1e-3);
  }
}

TEST_F(GroupPrimitiveTest, TheBoxIsDrawnOnlyWithTheDrawFlagAndOnlyForSelectedGroups) {
  Element* e = NewGroup(-10, 10);
  // An empty scene gives the reference picture; drawing nothing means matching it byte for byte.
  const std::vector<std::uint8_t> empty = Scene([] { return true; });
  EXPECT_EQ(Scene([&] { return e->primitive->Draw(&view_, Context(), World(e), false); }), empty)
      << "the flag false draws nothing";
  EXPECT_EQ(Scene([&] { return e->primitive->DrawWithPaths(&view_, Context(), true); }), empty)
      << "an unselected group shows no box";
  // Draw itself doesn't look at the selection: the group is still unselected here and its box
  // appears. The selection is tested in DrawWithPaths, which gives the same picture once the group
  // is selected.
  const std::vector<std::uint8_t> box = Scene([&] { return e->primitive->Draw(&view_, Context(), World(e), true); });
  EXPECT_NE(box, empty);
  Element_SetSelected(e, true);
  EXPECT_EQ(Scene([&] { return e->primitive->DrawWithPaths(&view_, Context(), true); }), box);
  // A null context counts as success for drawing and as a miss for picking, so callers needn't
  // treat it as an error.
  EXPECT_TRUE(e->primitive->Draw(&view_, nullptr, World(e), true)) << "no drawer: nothing to draw into";
  EXPECT_EQ(e->primitive->HitTest(&view_, nullptr, World(e), At(0, 0)), 0);
}

TEST_F(GroupPrimitiveTest, AKeyedGroupDrawsAndPicksItsPositionPathOnlyWhileItsPathIsShown) {
  SceneDisplay display;
  Display::Install(&display);
  Element* e = NewGroup(-10, 10);
  Element_SetOptionBlock(e, 1);
  Channel* position = Channel_FindById(Element_GetChannels(e), 1010);
  ASSERT_NE(position, nullptr);
  // Two keys, at times 0 and 1, give the position channel a path to show.
  ASSERT_TRUE(Channel_InsertKey(position, 0.0, ValueTypeThree, nullptr));
  ASSERT_TRUE(Channel_InsertKey(position, 1.0, ValueTypeThree, nullptr));
  const Atlas::Matrix4 world = World(e);
  Element_SetDisplayOption(e, 1, false);
  EXPECT_TRUE(e->primitive->DrawMotionPath(&view_, Context(), world));
  EXPECT_TRUE(e->primitive->DrawWithPaths(&view_, Context(), true));
  // The double reports a hit while the path is still hidden, so the 0 that follows can come only
  // from the primitive's own display-option check.
  display.rawHit = 1;
  // Both start at -1 to show that a miss writes 0 to them and doesn't leave the caller's old
  // values.
  std::int32_t channel = -1, key = -1;
  EXPECT_EQ(e->primitive->HitTestMotionPath(&view_, Context(), world, At(0, 0), &channel, &key), 0);
  EXPECT_EQ(channel, 0);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(display.pathDraws, 0) << "the path is hidden";
  Element_SetDisplayOption(e, 1, true);
  EXPECT_TRUE(e->primitive->DrawMotionPath(&view_, Context(), world));
  EXPECT_EQ(display.pathDraws, 1);
  EXPECT_NE(display.loaded, nullptr) << "the position curves were loaded";
  // The last argument is the paths flag. With it false the count stays at 1 although the path
  // option is on.
  EXPECT_TRUE(e->primitive->DrawWithPaths(&view_, Context(), false));
  EXPECT_EQ(display.pathDraws, 1) << "no path without the paths flag";
  EXPECT_TRUE(e->primitive->DrawWithPaths(&view_, Context(), true));
  EXPECT_EQ(display.pathDraws, 2) << "the path of an unselected group too, and no aim path";
  EXPECT_EQ(display.colours, (std::array<std::int32_t, 3>{5, 7, 8}))
      << "the position-path and the two path-mark colours of the display-colour preferences";
  // The raw hit 1 comes back as 3. The channel is reported by its id, 1010, and the key is the 2
  // that the double supplied.
  EXPECT_EQ(e->primitive->HitTestMotionPath(&view_, Context(), world, At(0, 0), &channel, &key), 3);
  EXPECT_EQ(channel, 1010);
  EXPECT_EQ(key, 2);
}

TEST_F(GroupPrimitiveTest, TheNearestHitWinsAndTheFirstInListOrderAmongEqualDepths) {
  // Two identical boxes in the same place give equal depths, so a later group must be strictly
  // nearer to replace the one already found.
  Element* first = NewGroup(-10, 10);
  Element* second = NewGroup(-10, 10);
  Element* hit = nullptr;
  const FWPoint p = At(0, 0);
  EXPECT_NE(GroupPickNearest(&view_, Context(), p.h + 0.5, p.v + 0.5, &hit), 0);
  EXPECT_EQ(hit, first) << "equal depths keep the first found";
  // The second moved towards the eye: its depth is the smaller now.
  for (const double dz : {-5.0, 5.0}) {
    second->transform.m[kWorldMatrixIndex].m[3][2] = dz;
    const double d1 = first->primitive->PickDepth(&view_, Context(), World(first), p);
    const double d2 = second->primitive->PickDepth(&view_, Context(), World(second), p);
    ASSERT_NE(d1, d2);
    GroupPickNearest(&view_, Context(), p.h + 0.5, p.v + 0.5, &hit);
    EXPECT_EQ(hit, d2 < d1 ? second : first) << dz;
  }
  // Window point (2, 2) is far from both boxes, which lie around (80, 60). The miss must also
  // clear the element left from the previous pick.
  EXPECT_EQ(GroupPickNearest(&view_, Context(), 2, 2, &hit), 0);
  EXPECT_EQ(hit, nullptr);
  // The scene's pick table reaches the same entries.
  std::int32_t code = 0;
  // Tool 5 with no key held gives code 1, here reached through the kind table instead of by a
  // direct call.
  EXPECT_TRUE(Kind_PickAll(kKindGroup, &view_, Context(), p, &hit, &code));
  EXPECT_NE(hit, nullptr);
  EXPECT_EQ(code, 1);
}

TEST_F(GroupPrimitiveTest, RectanglesTestOverlapInMode0AndContainmentInMode1) {
  // Rectangles are left, top, right, bottom. The one from x 100 to 150 cuts the box in half, so it
  // passes mode 0 and fails mode 1; the one from 80 to 120 holds it entirely and passes both.
  // Modes 2 and -1 are refused whatever the overlap.
  Element* e = NewGroup(-10, 10, 20, 0, 0);  // window x 90..110, y 50..70
  const struct {
    FWRect rect;
    std::int32_t mode;
    bool inside;
  } rows[] = {
      {FWRect(100, 40, 150, 80), 0, true},  {FWRect(100, 40, 150, 80), 1, false},
      {FWRect(80, 40, 120, 80), 1, true},   {FWRect(80, 40, 120, 80), 0, true},
      {FWRect(0, 0, 60, 40), 0, false},     {FWRect(80, 40, 120, 80), 2, false},
      {FWRect(100, 40, 150, 80), -1, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(GroupRectTest(&view_, r.rect, r.mode, e), r.inside)
        << r.rect.left << "," << r.rect.top << " mode " << r.mode;
  EXPECT_TRUE(Kind_PickRect(&view_, Context(), e, FWRect(80, 40, 120, 80)));
  EXPECT_FALSE(Kind_PickRect(&view_, Context(), e, FWRect(100, 40, 150, 80))) << "the views select by containment";
}

TEST_F(GroupPrimitiveTest, AFarOffGroupStaysOnItsSideOfTheWindow) {
  // 65536 pixels right: cut to 16 bits it would land in the window.
  Element* e = NewGroup(-10, 10, 65536, 0, 0);
  EXPECT_FALSE(GroupRectTest(&view_, FWRect(0, 0, kWidth, kHeight), 0, e));
  EXPECT_FALSE(GroupRectTest(&view_, FWRect(0, 0, kWidth, kHeight), 1, e));
}

TEST_F(GroupPrimitiveTest, ABoxWithNonFiniteCornersIsNeverPickedNorSelected) {
  // NaN compares false with everything, so a test that only rejects what lies outside would let
  // such a box through. Infinity does order, and so needs its own pass.
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Element* e = NewGroup(-10, 10);
    Group_Record(e)->source.extent.corners[0][0] = bad;  // a damaged model's box
    EXPECT_FALSE(GroupRectTest(&view_, FWRect(0, 0, kWidth, kHeight), 0, e)) << bad;
    // The rectangle spans the full signed 16-bit range, and containment still fails: no rectangle
    // is large enough to select such a box.
    EXPECT_FALSE(GroupRectTest(&view_, FWRect(-32768, -32768, 32767, 32767), 1, e)) << bad;
    EXPECT_EQ(HitAt(e, 0, 0), 0) << bad;
    EXPECT_EQ(HitAt(e, 10, 0), 0) << bad;
    EXPECT_EQ(e->primitive->HitRect(&view_, Context(), World(e), FWRect(0, 0, kWidth, kHeight)), 0) << bad;
  }
}

TEST_F(GroupPrimitiveTest, ABoxWithNonFiniteCornersAddsNothingToTheBounds) {
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Element* damaged = NewGroup(-10, 10);
    Group_Record(damaged)->source.extent.corners[0][0] = bad;
    Element* sound = NewGroup(-10, 10);
    Atlas::Extent bounds(3);
    // The damaged group is added first, when the bounds are still unset. A bad value taken in here
    // would spoil every later minimum and maximum, so the result must equal the sound group's box
    // alone, -10 to 10 on each axis.
    damaged->primitive->AccumulateBounds(&view_, Context(), World(damaged), &bounds);
    sound->primitive->AccumulateBounds(&view_, Context(), World(sound), &bounds);
    ASSERT_TRUE(bounds.IsSet()) << bad;
    double lo[3], hi[3];
    bounds.GetMinCorner(lo[0], lo[1], lo[2]);
    bounds.GetMaxCorner(hi[0], hi[1], hi[2]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], -10, 1e-5) << bad << " axis " << k;
      EXPECT_NEAR(hi[k], 10, 1e-5) << bad << " axis " << k;
    }
  }
}

TEST_F(GroupPrimitiveTest, UnchangedBoundsLeaveTheBoxAloneAndChangedOnesRewriteIt) {
  Element* e = NewGroup(-10, 10);
  GroupPrimitive& p = Primitive(e);
  p.UpdateExtent();
  // The size is the difference of the corners, 10 - (-10) = 20, and the centre is their mean.
  EXPECT_FLOAT_EQ(p.ExtentPrimitive().boxSize[0], 20);
  // A box rewritten behind the primitive's back shows whether it is set again.
  p.ExtentPrimitive().boxCentre[0] = 99;
  p.UpdateExtent();
  EXPECT_FLOAT_EQ(p.ExtentPrimitive().boxCentre[0], 99) << "same bounds: not set again";
  // New corners 0 and 4, 6, 8 no longer match the cached bounds, so the box is set again: centre x
  // is (0 + 4) / 2 = 2, size z is 8 - 0 = 8, and the planted 99 is gone.
  RegionSetBox(&Group_Record(e)->source.extent, 0, 0, 0, 4, 6, 8);
  p.UpdateExtent();
  EXPECT_FLOAT_EQ(p.ExtentPrimitive().boxCentre[0], 2);
  EXPECT_FLOAT_EQ(p.ExtentPrimitive().boxSize[2], 8);
}

TEST_F(GroupPrimitiveTest, ADeformedGroupTakesItsBoxFromTheDeformedCorners) {
  SceneDisplay display;
  // Set before the box cache is built and read, so the group counts as deformed throughout.
  display.flagged = true;
  Display::Install(&display);
  Element* e = NewGroup(-1, 1);
  Group_RebuildBoxCache(e);
  BoxIndexArray* edges = nullptr;
  VertexList* corners = nullptr;
  // Returns pointers into the group's cache, so writing to the corner list changes what the next
  // UpdateExtent reads.
  Group_GetDisplayMesh(e, &edges, &corners);
  ASSERT_NE(edges, nullptr) << "the box cache holds the box's edges";
  ASSERT_NE(corners, nullptr);
  EXPECT_EQ(corners->Count(), 8);
  EXPECT_EQ(EdgeTableCount(&edges->edges), 12);
  // A deformer bends one corner out.
  const double bent[4] = {5, -1, -1, 1};
  corners->Set(0, bent);
  Primitive(e).UpdateExtent();
  EXPECT_FLOAT_EQ(Primitive(e).ExtentPrimitive().boxSize[0], 6);
  EXPECT_FLOAT_EQ(Primitive(e).ExtentPrimitive().boxCentre[0], 2);
  EXPECT_TRUE(GroupRectTest(&view_, FWRect(80, 40, 90, 80), 0, e)) << "the bent corner reaches x = 5";
}

}  // namespace
