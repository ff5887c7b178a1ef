// A deformer's handles drawn and picked through its service callback, in a
// top view of one pixel per unit.
#include <gtest/gtest.h>

#include <cstring>

#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_services.h"
#include "animator/deformers/deformer_table.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/tests/pixel_view.h"

namespace {

// Sends draw and pick requests for line and knob handles through DeformerContextCallback and
// checks the answers and the resulting pixels. HandleView ties the parts together: it holds the
// view, fills in requests that point to it and to the drawer, and reads the image back. Picks need
// only a request, but drawing needs the engine camera set and a scene open.
constexpr int kWidth = 160, kHeight = 120;

struct HandleView : pixel_view::Screen {
  HandleView() : pixel_view::Screen(kWidth, kHeight) { view = pixel_view::PixelView(kWidth, kHeight); }
  // Whether the window point differs from the background corner.
  bool Drawn(double x, double y) {
    // The point must lie inside the window, and the top-left pixel must stay undrawn, since it is
    // the background that every other pixel is compared with.
    const FWPoint p = pixel_view::WindowPoint(kWidth, kHeight, x, y);
    const std::uint8_t* base = image.GetPixels();
    return std::memcmp(base + p.v * image.GetRowBytes() + p.h * 4, base, 4) != 0;
  }
  // The request keeps pointers to the end points, view and drawer, so these must outlive the call
  // it is used in.
  DeformerServiceRequest Request(DeformerContext* context, const double* start, const double* end, double x = 0,
                                 double y = 0) {
    DeformerServiceRequest r;
    r.context = context;
    r.start = start;
    r.end = end;
    r.view = &view;
    r.drawer = &drawer;
    r.mouse = pixel_view::WindowPoint(kWidth, kHeight, x, y);
    return r;
  }
  std::int32_t Call(Atlas::FourCC service, DeformerServiceRequest r) {
    return DeformerContextCallback(service, std::int32_t(sizeof r), &r);
  }
  ViewRecord view;
};

TEST(DeformerHandlesTest, SegmentsAndKnobsAreDrawnAndPickedWhereTheyAre) {
  namespace S = DeformService;
  HandleView v;
  DeformerContext* context = NewDeformerContext(nullptr);
  const double bottom[3] = {-30, -20, 0}, top[3] = {-30, 20, 0}, knob[3] = {25, 10, 0};

  const struct {
    const char* what;
    Atlas::FourCC service;
    const double* start;
    const double* end;
    double x, y;
    std::int32_t answer;
  } picks[] = {
      {"on the segment", S::kPickLine, bottom, top, -30, 0, kDeformerHandleHit},
      {"beside the segment", S::kPickLine, bottom, top, -40, 0, 0},
      {"past the segment's end", S::kPickLine, bottom, top, -30, 35, 0},
      {"on the knob", S::kPickKnob, knob, nullptr, 25, 10, kDeformerHandleHit},
      {"away from the knob", S::kPickKnob, knob, nullptr, 0, 0, 0},
      {"a segment without its end", S::kPickLine, bottom, nullptr, -30, 0, 0},
  };
  // Picks run before the engine camera is set, so the view in the request must be enough to place
  // the handles.
  for (const auto& p : picks)
    EXPECT_EQ(v.Call(p.service, v.Request(context, p.start, p.end, p.x, p.y)), p.answer) << p.what;

  SetEngineCameraFromView(v.view, &v.engine);
  // A white ground: the knob is shaded, and dark without lights.
  v.engine.SetClearColor({1, 1, 1, 1});
  v.engine.BeginSceneClear();
  // Drawing answers 0, just as a missed pick does, so the pixels below are the real evidence.
  EXPECT_EQ(v.Call(S::kDrawLine, v.Request(context, bottom, top)), 0);
  EXPECT_EQ(v.Call(S::kDrawKnob, v.Request(context, knob, nullptr)), 0);
  v.engine.EndScene();
  EXPECT_TRUE(v.Drawn(-30, 0)) << "the segment";
  EXPECT_TRUE(v.Drawn(25, 10)) << "the knob";
  EXPECT_FALSE(v.Drawn(0, 0));

  // Without a view, or a context, nothing is drawn or hit.
  DeformerServiceRequest noView = v.Request(context, knob, nullptr, 25, 10);
  noView.view = nullptr;
  EXPECT_EQ(v.Call(S::kPickKnob, noView), 0);
  EXPECT_EQ(v.Call(S::kPickKnob, v.Request(nullptr, knob, nullptr, 25, 10)), 0);
  DeformerContextDelete(context);
}

}  // namespace
