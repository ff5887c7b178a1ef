/*
 * Takes a gnome, three axes each made of an arrow head, a line and a stub, from its construction
 * through hit testing to its drawn pixels. The hit and draw tests each build their own view and
 * screen of 160 by 120, and Window turns a view position into the window point used both for hits
 * and for reading pixels back.
 */
#include "animator/palettes/gnome.h"

#include <gtest/gtest.h>

#include <cstring>

#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/tests/pixel_view.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;
FWPoint Window(double x, double y) { return pixel_view::WindowPoint(kWidth, kHeight, x, y); }

// With size 8 the head sits at 8, the line runs 8 outwards and the stub's length is -8 / 4 = -2,
// the sign putting it on the other side of the origin.
TEST(GnomeTest, PartsSitOnTheirAxesWithQuarterStubs) {
  Gnome g(8);
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    EXPECT_EQ(g.heads[axis]->axis, axis);
    EXPECT_DOUBLE_EQ(g.heads[axis]->offset, 8);
    EXPECT_EQ(g.heads[axis]->drawMode, 7u);
    EXPECT_EQ(g.lines[axis]->axis, axis);
    EXPECT_DOUBLE_EQ(g.lines[axis]->length, 8);
    EXPECT_EQ(g.lines[axis]->drawMode, 2003u);
    EXPECT_EQ(g.stubs[axis]->axis, axis);
    EXPECT_DOUBLE_EQ(g.stubs[axis]->length, -2);
  }
}

// In this top view x runs right, y up and z at the viewer, so the z arrow
// head covers the origin where the x and y stubs meet.
TEST(GnomeTest, HitTellsTheAxisOfTheFirstPartUnderThePoint) {
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  pixel_view::Screen screen(kWidth, kHeight);
  Gnome g(40);
  struct Case {
    const char* name;
    double x, y;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"x line alone", 50, 0, Gnome::kHitX},
      {"x stub alone", -30, 0, Gnome::kHitX},
      {"y arrow head", 0, 30, Gnome::kHitY},
      {"z head before the x and y stubs", 0, 0, Gnome::kHitZ},
      {"nothing", 60, 45, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(g.HitTest(&view, &screen.drawer, nullptr, Window(c.x, c.y)), c.expected);
  }
  // Without this the origin case could pass simply because no stub lay there to compete with the z
  // head.
  ASSERT_GT(g.stubs[0]->HitTestPoint(&view, &screen.drawer, nullptr, Window(0, 0)), 0)
      << "the origin case must lie on a stub too";
}

TEST(GnomeTest, DrawsEachAxisInItsOwnColour) {
  ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
  pixel_view::Screen screen(kWidth, kHeight);
  Gnome g(40);
  SetEngineCameraFromView(view, &screen.engine);
  screen.engine.BeginSceneClear();
  ASSERT_TRUE(g.Draw(&view, &screen.drawer, nullptr));
  screen.engine.EndScene();
  auto pixel = [&](FWPoint p) {
    std::uint32_t v;
    // Rows are stepped by GetRowBytes, since a row may be longer than its pixels, and the four
    // bytes are copied out rather than read through a cast pointer.
    std::memcpy(&v, screen.image.GetPixels() + p.v * screen.image.GetRowBytes() + p.h * 4, 4);
    return v;
  };
  const std::uint32_t background = pixel(Window(60, 45));
  const std::uint32_t x = pixel(Window(50, 0)), y = pixel(Window(0, 50));
  EXPECT_NE(x, background);
  EXPECT_NE(y, background);
  EXPECT_NE(x, y);
  EXPECT_EQ(pixel(Window(-30, 0)), x) << "the stubs in their axis's colour";
  EXPECT_EQ(pixel(Window(0, -30)), y);
}

}  // namespace
