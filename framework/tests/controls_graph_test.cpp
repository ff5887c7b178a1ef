// The graph control: the curve record's evaluation and edits, hit tests,
// the mouse (moving, adding, deleting points and the rubber band) and the
// stored record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/files/serial_stream.h"
#include "framework/controls/graph_control.h"
#include "framework/controls/group.h"
#include "plugins/abi/host_api.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/tracking_recorder.h"

namespace {

// SetCount runs before the copy so that the array has room for the new points. The ASSERT leaves
// only this helper when it fails; the calling test carries on. SetKind limits the kind to 0 to 2,
// so a kind outside that range has to be written to the field directly.
void SetPoints(GraphData& g, std::initializer_list<GraphKey> points, std::int32_t kind = 0) {
  ASSERT_TRUE(g.SetCount(std::int32_t(points.size())));
  std::copy(points.begin(), points.end(), g.points);
  g.SetKind(kind);
}

TEST(GraphRecord, EvaluationOfTheKindsInsideAndBeyondTheEnds) {
  // A fresh record is the diagonal from (0, 0) to (1, 1). Kinds 0 and 2 follow it past both ends,
  // so 1.5 gives 1.5, while kind 1 eases along x²(3 - 2x) and holds the end values: 0.3 gives 0.09
  // * 2.4 = 0.216, -0.5 gives 0 and 1.5 gives 1.
  const struct Case {
    std::int32_t kind;
    float x, y;
  } cases[] = {{0, 0.3f, 0.3f},   {2, 0.3f, 0.3f},   {1, 0.3f, (3 - 0.6f) * 0.09f},
               {0, -0.5f, -0.5f}, {2, 1.5f, 1.5f},   {1, -0.5f, 0},
               {1, 1.5f, 1},      {0, 1.0f, 1.0f},   {7, 0.5f, 0.5f}};
  for (const Case& k : cases) {
    GraphData g;
    g.kind = k.kind;  // 7: a kind no setter allows, averaging the ends
    EXPECT_NEAR(g.Evaluate(k.x), k.y, 1e-5) << k.kind << " " << k.x;
  }
  GraphData g;
  g.SetKind(9);
  EXPECT_EQ(g.kind, 2);
  g.SetKind(-3);
  EXPECT_EQ(g.kind, 0);
  GraphData peak;
  SetPoints(peak, {{0, 0, 0}, {0.5f, 1, 0}, {1, 0, 0}}, 2);
  // The first point's slope is that of its one segment, (1 - 0) / (0.5 - 0) = 2. At the peak the
  // rise and the fall cancel to 0.
  EXPECT_FLOAT_EQ(peak.PointSlope(0), 2);
  EXPECT_FLOAT_EQ(peak.PointSlope(1), 0);
  // A straight segment would give 0.5 halfway up to the peak; the slopes of kind 2 lift the curve
  // to 0.75.
  EXPECT_NEAR(peak.Evaluate(0.25f), 0.75f, 1e-5);
}

TEST(GraphRecord, EditsKeepTheEndsTheOrderAndTheLocks) {
  GraphData g;
  SetPoints(g, {{0, 0, kGraphSelected}, {0.3f, 0.2f, kGraphSelected}, {0.6f, 0.5f, kGraphSelected | kGraphYLocked},
                {1, 1, kGraphSelected}});
  // An inner point stays at least 0.001 from its neighbours: 0.3 - 0.5 would be -0.2, so it stops
  // at 0.001, just after the first point. The ends keep their x even when selected, and the lock
  // on the third point holds its y but lets x go from 0.6 to 0.1.
  EXPECT_TRUE(g.MoveSelected(-0.5f, 0.1f));
  EXPECT_FLOAT_EQ(g.points[0].x, 0);
  EXPECT_FLOAT_EQ(g.points[1].x, 0.001f);
  EXPECT_NEAR(g.points[2].x, 0.1f, 1e-6);
  EXPECT_FLOAT_EQ(g.points[2].y, 0.5f);  // locked
  EXPECT_FLOAT_EQ(g.points[3].x, 1);
  EXPECT_FLOAT_EQ(g.points[3].y, 1);     // clamped
  // Moving right, the gap is measured from where the neighbour lands, not from where it was: the
  // third point stops at 0.999 and the second at 0.998. Measured against the old 0.1, the second
  // would have stuck at 0.099.
  EXPECT_TRUE(g.MoveSelected(2, 0));
  EXPECT_NEAR(g.points[2].x, 0.999f, 1e-6);
  EXPECT_NEAR(g.points[1].x, 0.998f, 1e-6);
  EXPECT_FALSE(g.MoveSelected(0, 0));
  // Points are added between the ends only, and the ends never go.
  GraphData d;
  std::int32_t at = -1;
  EXPECT_FALSE(d.AddPoint(0, &at));
  // The new point takes its y from the curve, here 0.5 on the diagonal, and its index comes back
  // through the pointer.
  EXPECT_TRUE(d.AddPoint(0.5f, &at));
  EXPECT_EQ(at, 1);
  EXPECT_FLOAT_EQ(d.points[1].y, 0.5f);
  EXPECT_FALSE(d.DeletePoint(0));
  EXPECT_FALSE(d.DeletePoint(2));
  EXPECT_TRUE(d.DeletePoint(1));
  // With the inner point gone, index 1 is the last point again, so the call that has just
  // succeeded is now refused.
  EXPECT_FALSE(d.DeletePoint(1));
  // The two ends already fill a capacity of 2, so a position that was accepted before is refused.
  d.SetCapacity(2);
  EXPECT_FALSE(d.AddPoint(0.5f, &at));
}

// Plug-ins store any point (request 209) and any plot rectangle (102): far
// values land on the nearer edge, values that are not numbers on the first.
TEST(GraphRecord, PixelsOfFarValuesStayOnThePlot) {
  // The rectangle is left, top, right, bottom, and values grow upwards: 0.5 gives v = 70 - 0.5 *
  // 50 = 45 and h = 10 + 0.5 * 100 = 60.
  const FWRect plot(10, 20, 110, 70);
  const float nan = std::nanf("");
  const struct {
    float value;
    std::int32_t v, h;
  } cases[] = {{0.5f, 45, 60}, {1e30f, 20, 110}, {-1e30f, 70, 10}, {nan, 70, 10}, {1e9f, 20, 110}};
  for (const auto& c : cases) {
    EXPECT_EQ(GraphValueToV(c.value, plot), c.v) << c.value;
    EXPECT_EQ(GraphValueToH(c.value, plot), c.h) << c.value;
  }
  // Edges the wrong way round: still between them, on the side the value
  // runs to.
  const FWRect upsideDown(110, 70, 10, 20);
  // Value 0 belongs to the bottom edge and 1 to the top, whichever is the larger number; here the
  // bottom is 20, so a far negative value lands there.
  EXPECT_EQ(GraphValueToV(-1e30f, upsideDown), 20);
  EXPECT_EQ(GraphValueToH(1e30f, upsideDown), 10);
  EXPECT_EQ(GraphValueToH(-1e30f, upsideDown), 110);
  GraphData graph;
  graph.points[1] = GraphKey{-1e30f, -1e30f, 0};
  const FWPoint at = GraphPointLocation(graph, 1, plot);
  // The two coordinates are limited differently: v stops at the plot's edge, h at the lowest
  // 16-bit value. A caller can't rely on h lying inside the plot.
  EXPECT_EQ(at.v, 70);
  EXPECT_EQ(at.h, -32768);
}

TEST(GraphRecord, HitTestsAndAStreamCutShort) {
  const GraphData g;
  const FWRect plot(0, 0, 200, 100);
  std::int32_t index = -1;
  float position = 0;
  // The results are 0 for a point, with its index, 1 for the curve, with the position along it, 2
  // for elsewhere in the plot and 3 for outside. Points are tried before the curve: (99, 1) is
  // close to both and reports point 0.
  EXPECT_EQ(GraphHitTest(g, FWPoint(50, 100), plot, &index, &position), 1);  // (v, h) on the diagonal
  EXPECT_NEAR(position, 0.5f, 0.01f);
  EXPECT_EQ(GraphHitTest(g, FWPoint(99, 1), plot, &index, &position), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(GraphHitTest(g, FWPoint(10, 150), plot, &index, &position), 2);
  EXPECT_EQ(GraphHitTest(g, FWPoint(150, 150), plot, &index, &position), 3);

  GraphData stored;
  SetPoints(stored, {{0, 0.25f, 0}, {0.4f, 0.75f, 8}, {1, 1, 0}}, 2);
  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  stored.WriteTo(out);
  // Writing is finished before the size is taken, as both readers below depend on the complete
  // byte count.
  out.FinishWriting();
  FWMemoryStream& bytes = out.Stream();
  {
    GlobalSerialStream in(bytes.Data(), std::uint32_t(bytes.GetSize()), SerialStream::kReading);
    GraphData read;
    read.ReadFrom(in);
    ASSERT_EQ(read.count, 3);
    EXPECT_EQ(read.kind, 2);
    EXPECT_EQ(read.points[1].flags, 8u);
    EXPECT_FLOAT_EQ(read.points[1].y, 0.75f);
  }
  // Six bytes short, the read throws, and the record still has its two default points and kind 0
  // although the stored one had three and kind 2.
  GlobalSerialStream cut(bytes.Data(), std::uint32_t(bytes.GetSize() - 6), SerialStream::kReading);
  GraphData kept;
  EXPECT_ANY_THROW(kept.ReadFrom(cut));
  EXPECT_EQ(kept.count, 2);
  EXPECT_EQ(kept.kind, 0);
}

// Fixture with one graph of three points on the diagonal, so At(x, x) is a window point on the
// curve. The recorder logs 1 for a move, 2 for the release and C for the notice.
class Graphs : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    graph = Add(new GraphControl(control, FWRect(100, 100, 334, 220)));
    graph->SetCommandTarget(&recorder);
    SetPoints(graph->Graph(), {{0, 0, 0}, {0.5f, 0.5f, 0}, {1, 1, 0}});
  }
  // The window point of graph value (x, y).
  FWPoint At(float x, float y) const {
    const FWRect p = graph->PlotRect();
    return FWPoint(std::int16_t(GraphValueToV(y, p)), std::int16_t(GraphValueToH(x, p)));
  }
  // The pointer script is queued before the press because DoMouseDown follows the mouse to its
  // release before it returns. Scripts therefore end with the button up.
  bool Press(FWPoint where, std::vector<FWPointerState> then, std::uint32_t modifiers = 0) {
    ws->ScriptPointer(std::move(then));
    FWEvent e;
    e.kind = kMouseDownEvent;
    e.where = where;
    e.modifiers = modifiers;
    const bool taken = graph->DoMouseDown(&e);
    ws->EndPointerScript();
    return taken;
  }
  // The base class is named because the At above hides its version, which takes x before y, the
  // reverse of FWPoint's v, h.
  FWPointerState Pointer(FWPoint p, bool down) const { return ControlsTest::At(p.h, p.v, down); }
  GraphControl* graph = nullptr;
  TrackingRecorder recorder;
};

TEST_F(Graphs, DraggingAPointMovesItAndNotifiesEachMoveThenTheRelease) {
  // Smaller v is higher up, so this goes 20 pixels up and 40 right; on a plot 200 wide and 100
  // high, that moves the point from (0.5, 0.5) to about (0.7, 0.7).
  const FWPoint start = At(0.5f, 0.5f), to(std::int16_t(start.v - 20), std::int16_t(start.h + 40));
  EXPECT_TRUE(Press(start, {Pointer(start, true), Pointer(to, true), Pointer(to, false)}));
  const GraphKey& p = graph->Graph().points[1];
  EXPECT_NEAR(p.x, 0.5f + 40.0f / 200, 0.01f);
  EXPECT_NEAR(p.y, 0.5f + 20.0f / 100, 0.02f);
  EXPECT_TRUE(p.flags & kGraphSelected);
  // The first held state is at the press point and logs nothing; the one real move gives the 1 and
  // the C.
  EXPECT_EQ(recorder.log, "1C2");
  EXPECT_EQ(graph->HitPoint(), -1);
}

TEST_F(Graphs, ControlClicksAddOnTheCurveAndDeleteOnAPointAndTheBandSelects) {
  // Within this test the name hides the fixture's window.
  const std::uint32_t control = kControlModifier;
  const FWPoint onCurve = At(0.25f, 0.25f);
  Press(onCurve, {Pointer(onCurve, false)}, control);
  ASSERT_EQ(graph->Graph().count, 4);
  EXPECT_NEAR(graph->Graph().points[1].x, 0.25f, 0.01f);
  EXPECT_EQ(recorder.log, "C2");
  recorder.log.clear();
  // The point at 0.5 moved up to index 2 when 0.25 was added. Deleting it leaves 0.25 as the inner
  // point at index 1, which the band below relies on. A deletion sends the notice without a
  // release.
  Press(At(0.5f, 0.5f), {Pointer(At(0.5f, 0.5f), false)}, control);
  EXPECT_EQ(graph->Graph().count, 3);
  EXPECT_EQ(recorder.log, "C");
  // Control on the first point deletes nothing.
  Press(At(0, 0), {Pointer(At(0, 0), false)}, control);
  EXPECT_EQ(graph->Graph().count, 3);
  // A band round the inner point selects it alone.
  const FWPoint a = At(0.1f, 0.9f), b = At(0.4f, 0.05f);
  // The press is off the curve and off the points, so it starts a band instead of a drag. It
  // covers x 0.1 to 0.4 and y 0.05 to 0.9: (0.25, 0.25) is inside, both ends outside.
  Press(a, {Pointer(a, true), Pointer(b, true), Pointer(b, false)});
  EXPECT_TRUE(graph->Graph().points[1].flags & kGraphSelected);
  EXPECT_FALSE(graph->Graph().points[0].flags & kGraphSelected);
  EXPECT_FALSE(graph->Graph().points[2].flags & kGraphSelected);
  // Outside the plot: nothing.
  recorder.log.clear();
  // Given as v, h: two pixels in from the frame's left edge, so inside the control but left of the
  // plot.
  Press(FWPoint(105, 102), {Pointer(FWPoint(105, 102), false)});
  EXPECT_EQ(recorder.log, "");
}

TEST_F(Graphs, TheDrawingShowsTheCurveAndHollowHandlesOfUnselectedPoints) {
  graph->SetBackgroundImage(0);
  graph->Graph().points[1].flags = kGraphSelected;
  {
    FWDrawContext c(control);
    graph->Draw(&c);
  }
  const FWPoint mid = GraphPointLocation(graph->Graph(), 1, graph->PlotRect());
  const FWPoint end = GraphPointLocation(graph->Graph(), 2, graph->PlotRect());
  EXPECT_EQ(FWColor::FromWord(Pixel(mid.h, mid.v)).WithAlpha(255), FWColor::RGB(255, 0, 0));  // filled
  EXPECT_EQ(FWColor::FromWord(Pixel(end.h, end.v)).WithAlpha(255), kFWWhite);               // hollow
  // Two pixels left of the centre lies the hollow handle's outline, in the same red that fills a
  // selected one.
  EXPECT_EQ(FWColor::FromWord(Pixel(end.h - 2, end.v)).WithAlpha(255), FWColor::RGB(255, 0, 0));
}

// The background callback paints over the picture and under the curve, with
// the view's frame; request 105 sets it after its checks.
TEST_F(Graphs, TheBackgroundCallbackPaintsUnderTheCurve) {
  graph->SetBackgroundImage(0);
  graph->Graph().points[1].flags = kGraphSelected;  // a filled handle
  std::vector<FWRect> frames;
  GraphBackgroundCallback paint = [&](GraphControl& c, FWDrawContext* context, const FWRect& frame) {
    EXPECT_EQ(&c, graph);
    frames.push_back(frame);
    context->PaintRectWithColor(&frame, FWColor::RGB(0, 0, 255));
  };
  FWView* made = nullptr;
  // A third argument other than 0 gives -3, and a view that isn't a graph gives -1.
  EXPECT_EQ(GraphControlRequest(graph, 105, 1, &paint, &made), -3);
  auto* group = Add(new Group);
  EXPECT_EQ(GraphControlRequest(group, 105, 0, &paint, &made), -1);
  EXPECT_TRUE(frames.empty());
  ASSERT_EQ(GraphControlRequest(graph, 105, 0, &paint, &made), 0);
  {
    FWDrawContext c(control);
    graph->Draw(&c);
  }
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], graph->GetFrame());
  const FWRect f = graph->GetFrame();
  // This pixel is by the frame's lower left corner, outside the plot, so the callback's paint
  // reaches the whole frame.
  EXPECT_EQ(FWColor::FromWord(Pixel(f.left + 1, f.bottom - 2)).WithAlpha(255), FWColor::RGB(0, 0, 255));
  const FWPoint mid = GraphPointLocation(graph->Graph(), 1, graph->PlotRect());
  EXPECT_EQ(FWColor::FromWord(Pixel(mid.h, mid.v)).WithAlpha(255), FWColor::RGB(255, 0, 0));  // the handle on top
}

}  // namespace

namespace {

TEST_F(Graphs, ThePlugInRequest) {
  std::int32_t value = 0;
  FWView* made = nullptr;
  // A null view or null data gives -4, a wrong third argument -3 and an unknown request -2.
  EXPECT_EQ(GraphControlRequest(nullptr, 100, 0, &value, &made), -4);
  EXPECT_EQ(GraphControlRequest(graph, 100, 0, nullptr, &made), -4);
  EXPECT_EQ(GraphControlRequest(graph, 100, 2, &value, &made), -3);
  EXPECT_EQ(GraphControlRequest(graph, 99, 0, &value, &made), -2);
  void* handle = nullptr;
  ASSERT_EQ(GraphControlRequest(graph, 100, 0, &handle, &made), 0);
  // Request 100 hands out the address of the control's own record, so changes made through it act
  // on the live graph.
  EXPECT_EQ(handle, &graph->Graph());
  const TW_Rect plot{5, 6, 105, 56};
  ASSERT_EQ(GraphControlRequest(graph, 102, 0, const_cast<TW_Rect*>(&plot), &made), 0);
  // The plug-in's rectangle is relative to the frame's top left corner (100, 100): 5, 6, 105, 56
  // becomes 105, 106, 205, 156.
  EXPECT_EQ(graph->PlotRect(), FWRect(105, 106, 205, 156));
  ASSERT_EQ(GraphControlRequest(graph, 103, 0, &value, &made), 0);
  EXPECT_EQ(value, -1);

  auto* group = Add(new Group);
  group->SetFrame(FWRect(10, 10, 200, 150));
  group->SetItemId(7);
  // Request 101 needs a group as its view. It makes a new graph control that takes over the
  // group's item id and frame and comes back through the last argument.
  EXPECT_EQ(GraphControlRequest(graph, 101, 0, &handle, &made), -1);
  ASSERT_EQ(GraphControlRequest(group, 101, 0, &handle, &made), 0);
  auto* placed = dynamic_cast<GraphControl*>(made);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetItemId(), 7);
  EXPECT_EQ(placed->GetFrame(), FWRect(10, 10, 200, 150));
}

}  // namespace
