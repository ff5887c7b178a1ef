// What a view preview takes of the started views: a window view's port,
// matrix and scale describe the picture the window shows, the camera
// window's frame is its image frame, and the render sizes follow them.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/files/project_state.h"
#include "animator/handoff/preview_view_services.h"
#include "animator/handoff/render_driver.h"
#include "animator/handoff/handoff_job.h"
#include "animator/media/image_output_spec.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/preview_views.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/views_slots.h"

namespace {

// Row vectors, as the view records keep their matrices.
void Transform(const Atlas::Matrix4& m, const double p[3], double out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
}

class PreviewViewsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ViewsSlots_Install(true);
    ASSERT_TRUE(CreateViewWindows());
    PreviewViews_Install(true);
    ShowViewWindowsForNewProject();
    Place(1, 330, 260);
    Place(4, 420, 330);
  }
  void TearDown() override {
    PreviewViews_Install(false);
    DestroyViewWindows();
    ViewsSlots_Install(false);
    Project_State() = ProjectState();
    ViewsTest::TearDown();
  }
  static void Place(std::int32_t kind, int width, int height) {
    TWWindowView* view = FindTWWindowViewByKind(kind);
    ASSERT_NE(view, nullptr);
    view->MoveTo(20, 20);
    view->SetSize(width, height);
    view->Resized();
  }
  static PreviewViewServices& Services() { return *PreviewViews::Get(); }
};

// The world point under the port's centre lies on the view axis, and one
// 40 pixels right of it lies 40 pixels off it at the preview's scale: the
// preview draws what the window draws.
TEST_F(PreviewViewsTest, ATopWindowsMatrixAndScalePutItsPictureAtThePortsPixels) {
  TWWindowView* top = FindTWWindowViewByKind(1);
  ViewRecord record = top->GetViewSet().Current();
  record.SetOriginAndScale(-70, 25, 2.5f);
  top->GetViewSet().SetView(top->GetViewSet().GetCurrentIndex(), record);

  FWRect port;
  ASSERT_TRUE(Services().ViewContentRect(1, &port));
  EXPECT_EQ(port, top->GetDrawArea());
  EXPECT_FALSE(port.IsEmpty());
  Atlas::Matrix4 m;
  ASSERT_TRUE(Services().ViewMatrix(1, &m));
  const double scale = Services().ViewScale(1, FWRect());
  EXPECT_FLOAT_EQ(scale, top->GetViewSet().Current().GetScale());

  const ViewRecord& current = top->GetViewSet().Current();
  // Window pixels from the port's top-left.
  const double ch = port.Width() / 2.0, cv = port.Height() / 2.0;
  double centre[3] = {0, 0, 0}, right[3] = {0, 0, 0}, inView[3], rightInView[3];
  current.WindowToPoint(ch, cv, centre);
  current.WindowToPoint(ch + 40, cv, right);
  Transform(m, centre, inView);
  Transform(m, right, rightInView);
  // Points from window pixels are rounded to the pixel's decade.
  EXPECT_NEAR(inView[0] * scale, 0, 1);
  EXPECT_NEAR(inView[1] * scale, 0, 1);
  EXPECT_NEAR(std::hypot(rightInView[0] - inView[0], rightInView[1] - inView[1]) * scale, 40, 1);

  // A preview at another size fits the port into it: the smaller ratio.
  const FWRect output(0, 0, port.Width() / 2, port.Height());
  EXPECT_FLOAT_EQ(Services().ViewScale(1, output), scale / 2);
}

TEST_F(PreviewViewsTest, OnlyTheThreeWindowViewsHaveAPreviewMatrix) {
  Atlas::Matrix4 m;
  for (int view : {0, 4, 5}) {
    EXPECT_FALSE(Services().ViewMatrix(view, &m)) << view;
    EXPECT_EQ(Services().ViewScale(view, FWRect()), 1) << view;
  }
  FWRect r;
  EXPECT_FALSE(Services().ViewContentRect(5, &r));
  EXPECT_TRUE(Services().ViewContentRect(4, &r));
}

TEST_F(PreviewViewsTest, TheCameraFrameIsTheImageFrameInsideTheCameraWindow) {
  FWRect window, frame;
  ASSERT_TRUE(Services().ViewContentRect(4, &window));
  ASSERT_TRUE(Services().CameraFrameRect(&frame));
  EXPECT_EQ(frame, GetCameraImageFrame());
  FWRect inside;
  ASSERT_TRUE(frame.Intersect(window, &inside));
  EXPECT_EQ(inside, frame) << "the frame lies inside the window";
  std::int32_t w = 0, h = 0;
  GetViewElementImageSize(&w, &h);
  EXPECT_NEAR(double(frame.Width()) / frame.Height(), double(w) / h, 0.02) << "the output image's shape";
}

// The hand-off through the started views: a Top window preview is the port's
// size; an area snapshot in the camera window is the frame's size, centred
// on the area.
TEST_F(PreviewViewsTest, PreviewSizesFollowTheStartedViews) {
  const FWRect top = FindTWWindowViewByKind(1)->GetDrawArea();
  const FWRect frame = GetCameraImageFrame();
  ASSERT_FALSE(frame.IsEmpty());
  const FWRect area(frame.left + 10, frame.top + 10, frame.left + 50, frame.top + 30);
  const struct Case {
    const char* what;
    PreviewRequest preview;
    std::int32_t width, height, shiftX, shiftY;
  } cases[] = {
      {"the Top window as it is", {1, 1, false, {}}, top.Width(), top.Height(), 0, 0},
      {"the camera window as it is", {1, 4, false, {}}, frame.Width(), frame.Height(), 0, 0},
      {"an area of the camera window", {4, 4, true, area}, frame.Width(), frame.Height(),
       int(std::floor((frame.left + frame.right) / 2.0 - (area.left + area.right) / 2.0)),
       int(std::floor((frame.top + frame.bottom) / 2.0 - (area.top + area.bottom) / 2.0))},
  };
  for (const Case& c : cases) {
    ImageOutputSpec spec;
    spec.width = 720;
    spec.height = 486;
    AdjustRenderSize(spec, kRenderViewPreview, c.preview);
    EXPECT_EQ(spec.width, c.width) << c.what;
    EXPECT_EQ(spec.height, c.height) << c.what;
    EXPECT_EQ(spec.shiftX, c.shiftX) << c.what;
    EXPECT_EQ(spec.shiftY, c.shiftY) << c.what;
  }
}

}  // namespace
