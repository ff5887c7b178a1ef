// The box the top and front windows show together, which places a new
// project's camera and light.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/display/drawing/view_record.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_set.h"

namespace {

class VisibleExtentsTest : public ViewsTest {
 protected:
  void TearDown() override {
    delete top;
    delete front;
    ViewsTest::TearDown();
  }

  // The window's current view: its lower-left plane point and its scale.
  static void Show(TWWindowView* w, float h, float v, float scale) {
    ViewRecord r;
    w->GetView(0, &r);
    r.SetOriginAndScale(h, v, scale);
    w->GetViewSet().SetView(0, r);
  }

  // The window pixel of a world point.
  static void Pixel(TWWindowView* w, const double point[3], double* px, double* py) {
    ViewRecord r;
    w->GetView(0, &r);
    r.PointToWindow(px, py, point);
  }

  TWWindowView* top = nullptr;
  TWWindowView* front = nullptr;
};

// Top (view kind 1, along -y) shows x and z, front (view kind 2, along -x)
// z and y: the box takes x from the top, y from the front and z from both,
// each window showing its port's size over its scale from its origin.
TEST_F(VisibleExtentsTest, TheTopAndFrontWindowsTogetherGiveEveryAxis) {
  top = MakeShownView(kTopView, 0, 0, 400, 300);
  front = MakeShownView(kFrontView, 0, 310, 200, 100);
  Show(top, -100, -50, 2);
  Show(front, 40, 10, 0.5);
  ViewRecord t, f;
  top->GetView(0, &t);
  front->GetView(0, &f);
  ASSERT_EQ(t.kind, 1);
  ASSERT_EQ(f.kind, 2);
  const double tw = t.viewport.Width() / 2.0, th = t.viewport.Height() / 2.0;
  const double fw = f.viewport.Width() / 0.5, fh = f.viewport.Height() / 0.5;
  double box[6] = {};
  ASSERT_TRUE(ViewWindows_VisibleExtents(box));
  const double wanted[6] = {-100, 10, -50, -100 + tw, 10 + fh, std::fmax(-50 + th, 40 + fw)};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], wanted[i], 0.1) << i;
}

// A box needs both windows, and a window whose view a damaged project left
// without a usable scale or origin gives no range for its axes: the new
// camera then keeps its place rather than going to an undefined one.
TEST_F(VisibleExtentsTest, AMissingWindowOrADamagedViewGivesNoBox) {
  double box[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(ViewWindows_VisibleExtents(box)) << "no windows";
  top = MakeShownView(kTopView, 0, 0, 400, 300);
  EXPECT_FALSE(ViewWindows_VisibleExtents(box)) << "no front window: y unknown";
  front = MakeShownView(kFrontView, 0, 310, 200, 100);
  const float nan = std::nanf("");
  struct Damage {
    float h, v, scale;
  };
  for (const Damage& d : {Damage{0, 0, 0}, Damage{nan, nan, 1}, Damage{0, 0, nan}}) {
    SCOPED_TRACE(testing::Message() << d.h << " " << d.v << " " << d.scale);
    Show(front, d.h, d.v, d.scale);
    EXPECT_FALSE(ViewWindows_VisibleExtents(box));
    EXPECT_EQ(box[0], 1) << "the box is left alone";
  }
  Show(front, 0, 0, 1);
  EXPECT_TRUE(ViewWindows_VisibleExtents(box));
  for (double v : box) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
