// The deformation regions and a deformer's handles in a top view of one
// pixel per unit: drawn in their colours, picked, and clicked and dragged
// with a scripted mouse and a clock the test drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/deformers/deform_dialog_state.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_services.h"
#include "animator/deformers/deformer_view_click.h"
#include "animator/deformers/deformer_handle_messages.h"
#include "animator/deformers/region_editing.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "animator/deformers/tests/views/handle_kind_double.h"
#include "animator/display/drawing/tests/recording_engine.h"
#include "animator/display/primitives/display_primitive.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "base/math/matrix.h"
#include "framework/platform_utilities.h"

namespace {

using deformers_test::HandleKindLog;
using deformers_test::HandleOf;

// At one pixel per unit the window covers 160 by 120 units. The tests aim at points from the left
// region's x of -40 to beside the right region's centre at x 40, so a smaller window could push a
// pick outside the view.
constexpr int kWidth = 160, kHeight = 120;

// The clock the clicks read.
std::uint64_t gNow = 0;
std::uint64_t Now() { return gNow; }
// Waiting moves the scripted clock instead of the real one, so code that sleeps through the tick
// source returns at once and later clicks see the time as passed.
void Sleep(std::uint64_t ns) { gNow += ns; }
// Ticks are sixtieths of a second. The nanoseconds are rounded up, so the clock never stops short
// of the tick asked for: one tick becomes 16666667 ns, where plain truncation would give 16666666,
// just under a sixtieth.
void AdvanceTicks(std::uint32_t ticks) { gNow += (std::uint64_t(ticks) * 1000000000ull + 59) / 60; }

FWPoint At(double x, double y) { return pixel_view::WindowPoint(kWidth, kHeight, x, y); }
// Takes the horizontal offset first, while FWPoint is built with the vertical one first. A
// positive v goes down the window, which is why a drag by v = 3 lowers the world's y by 3.
FWPoint Moved(FWPoint p, int h, int v) { return FWPoint(std::int16_t(p.v + v), std::int16_t(p.h + h)); }

// The button held through the points, released after the last.
class Script final : public DeformerViewInput {
 public:
  Script(std::vector<FWPoint> points = {}, bool shift = false) : points_(std::move(points)), shift_(shift) {}
  // Looks ahead without using up a point, so the drag still reads the list from its first entry.
  // An empty list, or one that holds just the start, answers false: the button came up without
  // motion.
  bool WaitMoved(FWPoint start) override {
    return std::any_of(points_.begin() + std::ptrdiff_t(next_), points_.end(),
                       [&](FWPoint p) { return !(p == start); });
  }
  // The button counts as held while unread points remain. Reading the last point through Mouse is
  // therefore what releases it.
  bool ButtonDown() override { return next_ < points_.size(); }
  // Each read moves on by one point; reads past the end repeat the last one, so a final look at
  // the mouse after release still gets the place of release. The list must hold at least one point
  // here.
  FWPoint Mouse() override { return points_[std::min(next_++, points_.size() - 1)]; }
  bool ShiftDown() override { return shift_; }
  // Keeps each shown value in order, so a test can check which mouse moves updated the display and
  // which did not.
  void ShowValue(std::int32_t code, double value) override { shown.push_back({code, value}); }
  std::vector<std::pair<std::int32_t, double>> shown;

 private:
  std::vector<FWPoint> points_;
  std::size_t next_ = 0;
  bool shift_;
};

// Each test starts with two separate regions and a deformer with one knob on the right one. Clicks
// go through the region and deformer members, which DeformerViewClick may change. Results are read
// from three places: the log for messages to the handle deformer, the element's sent notices for
// undo and tracking, and the scene records themselves.
class DeformerViewTest : public deformers_test::DeformersTest {
 protected:
  void SetUp() override {
    DeformersTest::SetUp();
    // The handle kind reports to whichever log this static pointer names, so it is set before any
    // deformer of that kind is created.
    HandleKindLog::current = &log;
    previousClock_ = FWSetTickSource({&Now, &Sleep});
    gNow = 1000ull * 1000000000ull;
    // The last click and the dialog settings outlive a test. Without these resets, a click from an
    // earlier test could pair with the first one here, or its show-all setting could change what a
    // click selects.
    DeformerViewForgetClick();
    DeformDialog_Settings() = {};
    c = NewContext();
    // Left spans x -60..-20; right, turned a quarter about z at x 40,
    // spans x 30..50 and y -20..20 of the element.
    left = DeformRegionCreate(c, nullptr, "Left", {}, {}, {-60, -10, -5}, {-20, 10, 5}, false);
    right = DeformRegionCreate(c, left, "Right", {40, 0, 0}, {0, 0, 90}, {-20, -10, -5}, {20, 10, 5}, false);
    ASSERT_TRUE(left && right);
    // The region already has a first deformer from its creation, so this node is a later one. The
    // pick test relies on that order.
    handles = DeformerNodeAdd(c, right, nullptr, deformers_test::kHandleKind, false);
    ASSERT_NE(handles, nullptr);
    // Switched off, it leaves the lattice a box, its knob inside it.
    handles->record.settings.flags |= kDeformerOff;
    // The knob lies 24 units along the region's x from the spot InRight uses, so a click meant for
    // the region does not land on the handle.
    HandleOf(handles) = {-12, 0, 0};
    // The flag and the handle were written straight into the records, so the lattices are
    // refreshed before anything is drawn or picked.
    DeformRegionsRefreshAll(c);
    // The element stands 10 up in the world.
    world.m[3][1] = 10;
    // Building the scene sends notices of its own; dropping them lets the tests count from zero.
    element.sent.clear();
  }
  // The log is a member of the fixture, so the static pointer to it is cleared before it is
  // destroyed, and the tick source found in SetUp is put back for whatever runs next.
  void TearDown() override {
    HandleKindLog::current = nullptr;
    FWSetTickSource(previousClock_);
    DeformersTest::TearDown();
  }

  // The handle's place in the world.
  DeformPoint InWorld(DeformPoint p) {
    // Works on the copy passed in, so asking for a handle's world place leaves the handle itself
    // alone.
    Atlas::TransformPointInPlace(p[0], p[1], p[2], DeformRegionToWorld(*right, &world));
    return p;
  }
  DeformPoint KnobInWorld() { return InWorld(HandleOf(handles)); }
  FWPoint KnobPoint() {
    const DeformPoint p = KnobInWorld();
    return At(p[0], p[1]);
  }
  // Inside each region, away from the knob.
  FWPoint InLeft() { return At(-40, 15); }
  // The point is given in the region's own space, inside its 20 by 10 half extents, and carried
  // through the same matrix as the knob, so the quarter turn and the element's rise of 10 are both
  // accounted for.
  FWPoint InRight() {
    const DeformPoint p = InWorld({12, 5, 0});
    return At(p[0], p[1]);
  }

  // With the default empty script the click is a press and release in place. The script is taken
  // by value, so a test that wants the values shown afterwards must call DeformerViewClick with
  // its own script.
  bool Click(FWPoint at, Script script = {}) {
    return DeformerViewClick(c, &region, &deformer, &view, &screen.drawer, &world, at, script);
  }
  // The notices and the drag's 'TRAK' steps in order, "TRAK TINI".
  std::vector<std::string> Sequence() const {
    std::vector<std::string> out;
    // Other traffic to the element is left out, so the first and last entries show how the undo
    // step nests inside the track.
    for (const auto& q : element.sent)
      if (q.code == "UDCH" || q.code == "TRAK") out.push_back(q.code + " " + q.detail);
    return out;
  }
  // Counts the element's notices by name, unlike log.Count, which counts messages sent to the
  // handle deformer.
  std::int32_t Count(const std::string& notice) const {
    const std::vector<std::string> n = Notices();
    return std::int32_t(std::count(n.begin(), n.end(), notice));
  }

  HandleKindLog log;
  pixel_view::Screen screen{kWidth, kHeight};
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  Atlas::Matrix4 world;
  DeformerContext* c = nullptr;
  DeformRegion *left = nullptr, *right = nullptr;
  DeformerNode* handles = nullptr;
  // The selection the clicks change.
  DeformRegion* region = nullptr;
  DeformerNode* deformer = nullptr;

 private:
  FWTickSource previousClock_{};
};

// The engine's colour and model matrix at every vertex.
class DrawingEngine : public drawer_test::RecordingEngine {
 public:
  struct Drawn {
    Engine3D::Fcolor colour;
    Engine3D::Fmat44 model;
  };
  void SetModelMatrixAuto(const Engine3D::Fmat44& m) override { model = m; }
  // Colour and matrix are set before the vertices they apply to, so they are copied at each
  // vertex; reading them after the drawing would show just the last state.
  void Vertex3(float x, float y, float z) override {
    RecordingEngine::Vertex3(x, y, z);
    drawn.push_back({colour, model});
  }
  // The comparison is exact, which works because the colours asked for, 0, 0.5 and 1, have exact
  // float values. It counts vertices, so a line drawn once adds two. A translucent vertex is not
  // counted.
  std::int32_t In(float r, float g, float b) const {
    return std::int32_t(std::count_if(drawn.begin(), drawn.end(), [&](const Drawn& d) {
      return d.colour.r == r && d.colour.g == g && d.colour.b == b && d.colour.a == 1;
    }));
  }
  std::vector<Drawn> drawn;
};

// No tolerance: both sides must come from the same conversion of the same matrix, or from a plain
// save and restore.
bool SameMatrix(const Engine3D::Fmat44& a, const Engine3D::Fmat44& b) {
  return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m));
}

TEST_F(DeformerViewTest, TheCurrentRegionShowsBothLatticesTheOthersTheirDeformedOneAndTheDeformerItsHandles) {
  std::int32_t edges = 0;
  // Entries with a negative first vertex are not drawn as edges, so they are left out of the
  // expected count. The same number serves for the left region, whose lattice has the same edges.
  for (const EdgeRecord& e : *right->latticeEdges) edges += e.firstVertex >= 0;
  ASSERT_GT(edges, 0);
  const Engine3D::Fmat44 leftModel = MatrixToEngine(DeformRegionToWorld(*left, &world));
  const Engine3D::Fmat44 rightModel = MatrixToEngine(DeformRegionToWorld(*right, &world));
  for (const bool showAll : {true, false}) {
    DrawingEngine engine;
    // A value unlike the default makes a missing restore visible: a matrix reset to identity would
    // fail the comparison with before.
    engine.model(3, 0) = 7;  // what the pass had set
    const Engine3D::Fmat44 before = engine.model;
    GeometryDrawer drawer(&engine);
    DeformDialog_Settings().showAllRegions = showAll;
    log.messages.clear();
    EXPECT_TRUE(DrawDeformers(c, right, handles, &view, &drawer, &world));
    const std::string what = showAll ? "show all" : "current only";
    // Cyan belongs to the regions that are not current. Here that is the left one alone, with two
    // vertices an edge, and nothing when just the current region is shown.
    EXPECT_EQ(engine.In(0, 1, 1), showAll ? 2 * edges : 0) << what;
    EXPECT_EQ(engine.In(1, 0.5f, 1), 2 * edges) << "as built: " << what;
    EXPECT_EQ(engine.In(1, 0, 1), 2 * edges) << "as deformed: " << what;
    for (const DrawingEngine::Drawn& d : engine.drawn) {
      const bool other = d.colour.r == 0;
      if (d.colour.g == 1 && d.colour.b == 1 && other) {
        EXPECT_TRUE(SameMatrix(d.model, leftModel)) << what;
      }
      // Green below 1 takes in both colours of the current region, 0.5 for the lattice as built
      // and 0 for the deformed one, and leaves out white.
      if (d.colour.r == 1 && d.colour.b == 1 && d.colour.g < 1) {
        EXPECT_TRUE(SameMatrix(d.model, rightModel)) << what;
      }
    }
    EXPECT_TRUE(SameMatrix(engine.model, before)) << "the pass's model matrix is put back: " << what;
    EXPECT_EQ(log.Count("DDRW"), 1) << what;
    for (int i = 0; i < 16; ++i)
      EXPECT_DOUBLE_EQ(log.drawMatrix.m[i / 4][i % 4], DeformRegionToWorld(*right, &world).m[i / 4][i % 4]) << i;
  }
  DrawingEngine engine;
  GeometryDrawer drawer(&engine);
  log.messages.clear();
  EXPECT_TRUE(DrawDeformers(c, right, nullptr, &view, &drawer, &world));
  EXPECT_EQ(log.Count("DDRW"), 0) << "no deformer, no handles";
  engine.drawn.clear();
  // A null context still answers true; the empty vertex list is what shows that nothing was drawn.
  EXPECT_TRUE(DrawDeformers(nullptr, right, handles, &view, &drawer, &world));
  EXPECT_TRUE(engine.drawn.empty()) << "nothing without a context";
}

TEST_F(DeformerViewTest, APickTriesTheHintsHandleThenItsRegionOrWalksEveryDeformerOfEveryRegion) {
  // Its y range of -55 to -35 stands at -45 to -25 in the world, so the point (0, -35) below falls
  // inside it and clear of the other two regions.
  DeformRegion* empty = DeformRegionCreate(c, right, "Empty", {}, {}, {-20, -55, -5}, {20, -35, 5}, false);
  ASSERT_NE(empty, nullptr);
  // Removing the deformer it was created with leaves a region that has none, which the walk
  // without a hint passes over.
  DeformerNodeRemove(c, empty, empty->firstDeformer);
  DeformerNode* bend = right->firstDeformer;
  struct Row {
    const char* what;
    DeformRegion* region;
    DeformerNode* deformer;
    FWPoint at;
    std::int32_t code;
    DeformRegion* hitRegion;
    DeformerNode* hitDeformer;
  };
  // A hinted region limits the pick to that region, and a hinted deformer has its handles tried
  // before the region. Without a hint each deformer is asked in turn, handle then region, so an
  // earlier deformer's region can win over a later one's handle. A handle answer is
  // kDeformerPickHandle plus the handle's number, 1 for the knob.
  const Row rows[] = {
      {"the knob", right, handles, KnobPoint(), kDeformerPickHandle + 1, right, handles},
      {"the hint's region", right, handles, InRight(), kDeformerPickRegion, right, handles},
      {"another region than the hint's", right, handles, InLeft(), kDeformerPickNone, nullptr, nullptr},
      {"the knob without a hinted deformer", right, nullptr, KnobPoint(), kDeformerPickRegion, right, nullptr},
      {"no hint, the left region", nullptr, nullptr, InLeft(), kDeformerPickRegion, left, left->firstDeformer},
      // The right region's first deformer has no handles: its region answers first.
      {"no hint, the knob", nullptr, nullptr, KnobPoint(), kDeformerPickRegion, right, bend},
      {"no hint, a region without deformers", nullptr, nullptr, At(0, -35), kDeformerPickNone, nullptr, nullptr},
      {"nothing", nullptr, nullptr, At(0, 50), kDeformerPickNone, nullptr, nullptr},
  };
  for (const Row& r : rows) {
    // Starts with a valid but wrong region and deformer, so a miss that forgot to clear the result
    // would show.
    DeformerPick hit{left, left->firstDeformer};
    EXPECT_EQ(PickInContextIfAny(&hit, c, r.region, r.deformer, &view, &screen.drawer, &world, r.at), r.code)
        << r.what;
    EXPECT_EQ(hit.region, r.hitRegion) << r.what;
    EXPECT_EQ(hit.deformer, r.hitDeformer) << r.what;
  }
  DeformerPick hit;
  DeformerContext* none = NewContext();
  EXPECT_EQ(PickInContextIfAny(&hit, none, nullptr, nullptr, &view, &screen.drawer, &world, InLeft()),
            kDeformerPickNone);
  EXPECT_EQ(PickInContext(&hit, nullptr, right, handles, &view, &screen.drawer, &world, KnobPoint()),
            kDeformerPickNone);
}

TEST_F(DeformerViewTest, ASecondClickOnTheCurrentRegionWithinTheDoubleClickTimeOpensTheOptionsAndTheDialog) {
  region = right, deformer = handles;
  ASSERT_TRUE(Click(InRight()));
  EXPECT_EQ(log.Count("DINT"), 0) << "a first click only picks";
  // Two ticks inside the limit, so the second click still counts as a double click.
  AdvanceTicks(FWDoubleClickTicks() - 2);
  ASSERT_TRUE(Click(InRight()));
  EXPECT_EQ(log.Count("DINT"), 1);
  EXPECT_EQ(Count("DLOG"), 1) << "the deformation dialog is asked for";
  // A gap of the full double-click time is already too late.
  AdvanceTicks(FWDoubleClickTicks());
  ASSERT_TRUE(Click(InRight()));
  EXPECT_EQ(log.Count("DINT"), 1) << "too late for a double click";
  EXPECT_EQ(region, right);
  EXPECT_EQ(deformer, handles);

  // The program's first click is no double click, however soon it comes.
  DeformerViewForgetClick();
  // With the clock at 0, a forgotten click stored merely as time 0 would look like one made this
  // instant. The count must stay at 1.
  gNow = 0;
  ASSERT_TRUE(Click(InRight()));
  EXPECT_EQ(log.Count("DINT"), 1);
}

// Two clicks are a double click only on one region: a click on nothing, on
// another region or in another element's deformation (one deleted since)
// before a click on the current region leaves the options shut.
TEST_F(DeformerViewTest, AClickThatFollowsOneOnAnythingElseOpensNothing) {
  DeformerContext* other = NewContext();
  // Placed exactly like the right region, so the same window point hits a region in either context
  // and just the context differs.
  DeformRegion* twin = DeformRegionCreate(other, nullptr, "Twin", {40, 0, 0}, {0, 0, 90}, {-20, -10, -5},
                                          {20, 10, 5}, false);
  ASSERT_NE(twin, nullptr);
  struct Row {
    const char* what;
    DeformerContext* context;
    FWPoint at;
  };
  const Row rows[] = {
      {"nothing", c, At(0, 50)},
      {"another region", c, InLeft()},
      {"another element's region", other, InRight()},
  };
  for (const Row& r : rows) {
    // The first click needs a selection from its own context: the twin for the other element, the
    // right region otherwise.
    DeformRegion* firstRegion = r.context == c ? right : twin;
    DeformerNode* firstDeformer = firstRegion->firstDeformer;
    Script still;
    ASSERT_TRUE(DeformerViewClick(r.context, &firstRegion, &firstDeformer, &view, &screen.drawer, &world, r.at, still))
        << r.what;
    // One tick later is well within the double-click time, so the options stay shut because of
    // what was clicked, not because of the delay.
    AdvanceTicks(1);
    region = right, deformer = handles;
    ASSERT_TRUE(Click(InRight())) << r.what;
    EXPECT_EQ(log.Count("DINT"), 0) << r.what;
    EXPECT_EQ(Count("DLOG"), 0) << r.what;
    AdvanceTicks(FWDoubleClickTicks());
  }
}

TEST_F(DeformerViewTest, AClickElsewhereSelectsWithShowAllRegionsAndNothingHitClearsTheSelection) {
  struct Row {
    const char* what;
    bool showAll;
    FWPoint at;
    DeformRegion* region;
    DeformerNode* deformer;
  };
  // With show all off, a click on another region keeps the selection, since that region is not
  // shown. A click on nothing clears it either way.
  const Row rows[] = {
      {"another region, show all", true, InLeft(), left, left->firstDeformer},
      {"another region, current only", false, InLeft(), right, handles},
      {"nothing, show all", true, At(0, 50), nullptr, nullptr},
      {"nothing, current only", false, At(0, 50), nullptr, nullptr},
  };
  for (const Row& r : rows) {
    DeformDialog_Settings().showAllRegions = r.showAll;
    region = right, deformer = handles;
    // This click on the current region makes the next one fast enough for a double click, so the
    // zero count of 'DINT' below proves the place was compared too.
    ASSERT_TRUE(Click(InRight()));
    // Within the double-click time of the click before.
    ASSERT_TRUE(Click(r.at)) << r.what;
    EXPECT_EQ(region, r.region) << r.what;
    EXPECT_EQ(deformer, r.deformer) << r.what;
    EXPECT_EQ(log.Count("DINT"), 0) << "only selects: " << r.what;
    AdvanceTicks(FWDoubleClickTicks());
  }
  Script none;
  EXPECT_FALSE(DeformerViewClick(nullptr, &region, &deformer, &view, &screen.drawer, &world, InLeft(), none))
      << "no context";
}

TEST_F(DeformerViewTest, AReleaseWithoutMotionAfterAHandlePickChangesNothing) {
  region = right, deformer = handles;
  const DeformPoint before = HandleOf(handles);
  // Both points equal the press, so WaitMoved answers false and the drag never begins, although
  // the script holds points.
  ASSERT_TRUE(Click(KnobPoint(), Script({KnobPoint(), KnobPoint()})));
  EXPECT_EQ(log.knobHit, kDeformerHandleHit) << "the knob was picked";
  EXPECT_EQ(HandleOf(handles), before);
  EXPECT_EQ(log.Count("DTR1"), 0);
  EXPECT_TRUE(Notices().empty()) << "no undo step, no track";
  EXPECT_EQ(region, right);
  EXPECT_EQ(deformer, handles);
}

TEST_F(DeformerViewTest, AHandleFollowsTheMouseInTheViewPlaneInOneUndoStepAndWithShiftAlongOneDirection) {
  struct Row {
    const char* what;
    int h, v;
    bool shift;
    double dx, dy;
  };
  // The window's v runs down and the world's y up, so (7, 3) moves the knob by (7, -3). With shift
  // the larger part wins: (7, 3) gives (7, 0), and (2, -9) gives (0, 9).
  const Row rows[] = {
      {"free", 7, 3, false, 7, -3},
      {"shift, horizontal larger", 7, 3, true, 7, 0},
      {"shift, vertical larger", 2, -9, true, 0, 9},
  };
  for (const Row& r : rows) {
    region = right, deformer = handles;
    HandleOf(handles) = {-12, 0, 0};
    log.messages.clear();
    element.sent.clear();
    const DeformPoint start = KnobInWorld();
    const FWPoint from = KnobPoint();
    // The first step of (1, 1) favours neither direction, so the result with shift must follow the
    // larger part of the motion measured from the press.
    ASSERT_TRUE(Click(from, Script({Moved(from, 1, 1), Moved(from, r.h / 2, r.v / 2), Moved(from, r.h, r.v)},
                                   r.shift)))
        << r.what;
    const DeformPoint now = KnobInWorld();
    // The view maps in single precision.
    EXPECT_NEAR(now[0] - start[0], r.dx, 1e-5) << r.what;
    EXPECT_NEAR(now[1] - start[1], r.dy, 1e-5) << r.what;
    EXPECT_NEAR(now[2], start[2], 1e-9) << "the depth stays: " << r.what;
    EXPECT_EQ(log.Count("DTR1"), 1) << r.what;
    EXPECT_EQ(log.Count("DTR3"), 1) << r.what;
    // A lower bound, as the number of intermediate steps is not fixed; the start and end messages
    // must come exactly once.
    EXPECT_GE(log.Count("DTR2"), 2) << r.what;
    EXPECT_EQ(log.messages.back(), "DTR3") << r.what;
    EXPECT_EQ(Count("OPUN"), 1) << r.what;
    EXPECT_EQ(Count("UNST"), 1) << r.what;
    EXPECT_EQ(Count("CLUN"), 1) << r.what;
    const std::vector<std::string> n = Sequence();
    ASSERT_FALSE(n.empty());
    // The order matters as much as the counts: the track opens first and closes last, with the
    // undo step wholly inside it.
    EXPECT_EQ(n.front(), "TRAK TINI") << r.what;
    EXPECT_EQ(n[1], "UDCH OPUN") << r.what;
    EXPECT_EQ(n[n.size() - 2], "UDCH CLUN") << "the step closes after the last 'DTR3': " << r.what;
    EXPECT_EQ(n.back(), "TRAK TFIN") << r.what;
    // Keeps the next row's press from pairing with this one as a double click.
    AdvanceTicks(FWDoubleClickTicks());
  }
}

// A view that maps no point to the window or back (a scale of 0 or NaN):
// the handle stays where it was and the step and the track still close.
TEST_F(DeformerViewTest, AHandleDragInAViewWithoutAFiniteMappingMovesNothing) {
  for (double scale : {0.0, std::nan("")}) {
    SCOPED_TRACE(scale);
    ViewRecord flat = pixel_view::PixelView(kWidth, kHeight);
    // Just this view is degenerate. The press point still comes from the ordinary pixel mapping,
    // and the drag is called directly because a pick would need a working view.
    flat.SetOriginAndScale(-kWidth / 2.0, -kHeight / 2.0, scale);
    HandleOf(handles) = {-12, 0, 0};
    const DeformPoint before = HandleOf(handles);
    log.messages.clear();
    element.sent.clear();
    const FWPoint from = KnobPoint();
    // The second move is huge but still fits the 16-bit window coordinates, so any jump in the
    // handle would come from the mapping and not from a wrapped point.
    Script script({Moved(from, 5, 0), Moved(from, 30000, -30000)});
    DeformerHandleDrag(c, right, handles, 1, &flat, &world, from, script);
    EXPECT_EQ(HandleOf(handles), before);
    for (double v : HandleOf(handles)) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(log.Count("DTR2"), 0);
    // Whether a step is opened at all is left free; if one is, it must be closed.
    EXPECT_EQ(Count("OPUN"), Count("CLUN"));
  }
}

TEST_F(DeformerViewTest, ADeformerThatTracksItselfOrRefusesTheDragIsLeftAlone) {
  const FWPoint from = KnobPoint();
  const DeformPoint before = HandleOf(handles);
  // The two answers differ in the result alone: a deformer that tracks itself makes the drag
  // return true, a refusal (3 here) returns false. Neither moves the handle or opens an undo step.
  for (const std::int32_t answer : {kDeformerTrackedItself, 3}) {
    log.startAnswer = answer;
    element.sent.clear();
    Script script({Moved(from, 5, 0), Moved(from, 9, 0)});
    EXPECT_EQ(DeformerHandleDrag(c, right, handles, 1, &view, &world, from, script), answer == kDeformerTrackedItself)
        << answer;
    EXPECT_EQ(HandleOf(handles), before) << answer;
    EXPECT_EQ(Count("OPUN"), 0) << "no undo step: " << answer;
  }
  // The deformer accepts drags again, so the false below is due to the still mouse and not to a
  // refusal.
  log.startAnswer = 0;
  Script still({from, from});
  EXPECT_FALSE(DeformerHandleDrag(c, right, handles, 1, &view, &world, from, still)) << "the mouse never left";
  EXPECT_EQ(Count("OPUN"), 0);
}

// A view whose mouse fails part way through a drag.
class FailingScript final : public DeformerViewInput {
 public:
  explicit FailingScript(FWPoint start) : start_(start) {}
  bool WaitMoved(FWPoint) override { return true; }
  bool ButtonDown() override { return true; }
  FWPoint Mouse() override {
    // The first two reads give offsets of 3 and 6 pixels, enough to start the drag and its undo
    // step; the third throws. As ButtonDown stays true, the drag cannot end normally before that.
    if (++reads_ > 2) throw std::runtime_error("the window went");
    return Moved(start_, reads_ * 3, 0);
  }
  bool ShiftDown() override { return false; }
  void ShowValue(std::int32_t, double) override {}

 private:
  FWPoint start_;
  int reads_ = 0;
};

TEST_F(DeformerViewTest, ADragThatFailsPartWayStillClosesItsUndoStepAndItsTrack) {
  region = right, deformer = handles;
  FailingScript script(KnobPoint());
  // The exception must reach the caller, yet the step and the track are closed on its way out. An
  // undo step left open would take in whatever edit came next.
  EXPECT_THROW(DeformerViewClick(c, &region, &deformer, &view, &screen.drawer, &world, KnobPoint(), script),
               std::runtime_error);
  EXPECT_EQ(Count("OPUN"), 1);
  EXPECT_EQ(Count("CLUN"), 1);
  EXPECT_EQ(Sequence().back(), "TRAK TFIN");
}

TEST_F(DeformerViewTest, ADragOnTheRegionChangesTheAmountAPointAPixelInOneUndoStep) {
  // The handle kind's amount means nothing: a drag on its region keeps it.
  region = right, deformer = handles;
  const double amount = handles->record.settings.amount;
  element.sent.clear();
  // Thirty pixels across would change an amount that follows the mouse by 30, so an unchanged
  // value shows that the drag was ignored.
  Script across({Moved(InRight(), 30, 0)});
  ASSERT_TRUE(DeformerViewClick(c, &region, &deformer, &view, &screen.drawer, &world, InRight(), across));
  EXPECT_DOUBLE_EQ(handles->record.settings.amount, amount);
  EXPECT_EQ(Count("OPUN"), 0);
  EXPECT_EQ(region, right);
  EXPECT_EQ(deformer, handles);

  // A Bend's amount follows the mouse.  Its bend moves the other region's
  // lattice too, so this comes last.
  AdvanceTicks(FWDoubleClickTicks());
  DeformerNode* bend = left->firstDeformer;
  region = left, deformer = bend;
  // Set before the notices are cleared, so that the 'SDCH' counted later is the drag's own.
  DeformerNodeSetAmount(c, bend, 10);
  element.sent.clear();
  const FWPoint from = InLeft();
  // The amount is the starting 10 plus the horizontal distance from the press, not a sum of steps:
  // 25 gives 35, the move down by 6 gives nothing new, and 15 gives 25.
  Script script({Moved(from, 25, 0), Moved(from, 25, 6), Moved(from, 15, 6)});
  ASSERT_TRUE(DeformerViewClick(c, &region, &deformer, &view, &screen.drawer, &world, from, script));
  EXPECT_DOUBLE_EQ(bend->record.settings.amount, 25);
  const std::vector<std::pair<std::int32_t, double>> shown = {{kDeformerShowAmount, 35}, {kDeformerShowAmount, 25}};
  EXPECT_EQ(script.shown, shown) << "a vertical move shows nothing";
  EXPECT_EQ(Count("OPUN"), 1);
  EXPECT_EQ(Count("CLUN"), 1);
  // The values shown while dragging are not stored one by one; a single store at the end keeps the
  // step to one change.
  EXPECT_EQ(element.Count("SDCH"), 1) << "the final amount stored once, in the step";
  EXPECT_EQ(Sequence().front(), "TRAK TINI");
  EXPECT_EQ(Sequence().back(), "TRAK TFIN");

  // A drag that comes back where it began makes no step.
  element.sent.clear();
  AdvanceTicks(FWDoubleClickTicks());
  // Moves 8 pixels out and back, so the final amount equals the first and no undo step is left for
  // an edit that changed nothing.
  Script back({Moved(from, 8, 0), from});
  ASSERT_TRUE(DeformerViewClick(c, &region, &deformer, &view, &screen.drawer, &world, from, back));
  EXPECT_DOUBLE_EQ(bend->record.settings.amount, 25);
  EXPECT_EQ(Count("OPUN"), 0);

}

}  // namespace
