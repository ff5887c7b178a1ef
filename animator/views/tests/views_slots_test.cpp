// What the scene and the shell ask of the view windows through their slots:
// titles after code 46, redraw levels, visibility, clicks turned into world
// points, and the light generation.
#include <gtest/gtest.h>

#include <cmath>

#include "animator/files/project_state.h"
#include "animator/scene/camera_view_sync_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/views_services.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/view_change_services.h"
#include "animator/views/camera_image_frame.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/views_install.h"
#include "animator/views/views_slots.h"
#include "base/files/fs_locator.h"
#include "base/math/matrix4.h"

namespace {

// Each test starts with the slots installed and the view windows made and shown as for a new
// project, so FindTWWindowViewByKind can be used for kinds 1 to 4 without further setup.
class ViewsSlotsTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    // The base TearDown takes the slots out again with ViewsSlots_Install(false), so the TearDown
    // below has no matching call.
    ViewsSlots_Install(true);
    ASSERT_TRUE(CreateViewWindows());
    ShowViewWindowsForNewProject();
  }
  void TearDown() override {
    // The windows go first, because the base TearDown deletes the application and the window
    // system.
    DestroyViewWindows();
    // The project state is global: without this reset the name set by NameProject would carry over
    // into the next test's titles.
    Project_State() = ProjectState();
    ViewsTest::TearDown();
  }
  static std::string Title(std::int32_t kind) { return FindTWWindowViewByKind(kind)->GetTitle().CString(); }
  static void NameProject(const char* path) {
    Project_State().open = true;
    Project_State().locator = Atlas::FS_Locator(path);
  }
};

TEST_F(ViewsSlotsTest, CodeFortySixRetitlesTheWindowOfItsKindOrEveryWindow) {
  ASSERT_EQ(Views::Get(), &ViewWindowViews());
  ASSERT_EQ(ViewChanges::Get(), &ViewWindowChanges());
  // Read before the project is named, so the later comparison shows that a change for kind 4 left
  // window 1 alone.
  const std::string top = Title(1);
  NameProject("/tmp/Shot.prj");
  // Posting only queues the change; the title is new once App_ProcessAllChangeMessages has
  // dispatched it.
  Element_PostChange(46, ChangeNumber(4), 0x7fffffff);
  App_ProcessAllChangeMessages();
  EXPECT_EQ(Title(4), "Camera (Shot.prj)") << "the camera window takes the new name";
  EXPECT_EQ(Title(1), top) << "the other windows keep theirs";
  // Kind 0 stands for every window, so windows 1 and 2 now take the name that the queued change
  // gave to window 4 only.
  ViewWindowChanges().Windows_UpdateTitles(0);
  EXPECT_EQ(Title(1), "Top (Shot.prj)");
  // Compares without spelling out the window's own name: the part before the first space must be
  // followed by exactly the project's name in brackets. This holds only while that name is a
  // single word.
  EXPECT_EQ(Title(2), Title(2).substr(0, Title(2).find(' ')) + " (Shot.prj)");
  ViewWindowChanges().Windows_UpdateTitles(9);  // no such window: nothing
}

TEST_F(ViewsSlotsTest, TheRedrawLevelsReachOnlyTheWindowOfTheirKind) {
  // All four start up to date, so a stale record after View_Redraw(3) can only come from that
  // call.
  for (std::int32_t kind = 1; kind <= 4; ++kind) FindTWWindowViewByKind(kind)->GetShadeRec().MarkUpToDate();
  ViewWindowChanges().View_Redraw(3, true);
  for (std::int32_t kind = 1; kind <= 4; ++kind) {
    TWWindowView* w = FindTWWindowViewByKind(kind);
    EXPECT_EQ(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr), kind != 3) << kind;
  }
  ViewWindowChanges().View_Redraw(8, true);  // no window of the kind
  // Windows 1, 2 and 4 were still up to date until here, so the loop below shows that this call
  // reaches them too.
  ViewWindowChanges().Views_InvalidateAllFull();
  for (std::int32_t kind = 1; kind <= 4; ++kind) {
    TWWindowView* w = FindTWWindowViewByKind(kind);
    EXPECT_FALSE(w->GetShadeRec().IsUpToDate(w->GetViewSet(), nullptr)) << kind;
  }
}

TEST_F(ViewsSlotsTest, AWindowIsVisibleOnlyWhileShown) {
  ViewsServices& views = ViewWindowViews();
  EXPECT_TRUE(views.Window_IsVisible(4));
  // A hidden window still exists, so this case differs from kind 5 below, which has no window at
  // all.
  FindTWWindowViewByKind(4)->Hide();
  EXPECT_FALSE(views.Window_IsVisible(4));
  EXPECT_FALSE(views.Window_IsVisible(5)) << "no window of the kind";
}

TEST_F(ViewsSlotsTest, ClicksBecomeWorldPointsAtTheReferenceDepth) {
  ViewsServices& views = ViewWindowViews();
  TWWindowView* top = FindTWWindowViewByKind(1);
  const FWRect port = top->GetViewSet().Current().viewport;
  // The constructor takes the vertical coordinate first, unlike FWPoint::Set, which takes the
  // horizontal first.
  const FWPoint click(std::int16_t(port.top + 20), std::int16_t(port.left + 30));
  // Three different coordinates, so a mix-up of axes shows: the depth must come back as -3, not 7
  // or 9.
  const double reference[3] = {7, -3, 9};
  double p[3];
  views.ScreenToWorld(top, click, reference, p);
  EXPECT_EQ(p[1], -3) << "the top view keeps the depth along y";
  // The way back: the world point, projected into the window again, must land within a pixel of
  // the click.
  double back[3] = {p[0], p[1], p[2]};
  FWPoint again;
  top->GetViewSet().WorldToWindowPoint(back, &again);
  // The record rounds plane coordinates to its pixel precision.
  EXPECT_NEAR(again.h, click.h, 1);
  EXPECT_NEAR(again.v, click.v, 1);
  double onPlane[3];
  ASSERT_TRUE(views.View_ProjectToPlane(top, click, reference, onPlane));
  EXPECT_EQ(onPlane[1], -3);
  EXPECT_EQ(views.View_ProjectionKind(top), top->GetCurrentViewKind());
}

TEST_F(ViewsSlotsTest, APlaneBehindTheCameraIsNeverMet) {
  ViewsServices& views = ViewWindowViews();
  TWWindowView* camera = FindTWWindowViewByKind(4);
  ASSERT_EQ(views.View_ProjectionKind(camera), 7);
  // A reference to the window's own record, so the transform set below is the one
  // View_ProjectToPlane works with.
  ViewRecord& record = camera->GetViewSet().Record(camera->GetCurrentViewIndex());
  Atlas::Matrix4 placement;  // the eye at the origin looking along +z
  record.SetCameraTransform(placement);
  const FWRect port = record.viewport;
  const FWPoint centre(std::int16_t((port.top + port.bottom) / 2), std::int16_t((port.left + port.right) / 2));
  struct Case {
    double depth;
    bool met;
  };
  // Only the plane in front of the eye, at 10, is met. Depth 0 runs through the eye itself and
  // counts as missed, as does -10 behind it.
  for (const Case& c : {Case{10, true}, Case{0, false}, Case{-10, false}}) {
    const double plane[3] = {0, 0, c.depth};
    // 99 is a marker that a missed plane must leave in place.
    double out[3] = {99, 99, 99};
    EXPECT_EQ(views.View_ProjectToPlane(camera, centre, plane, out), c.met) << c.depth;
    if (c.met) {
      EXPECT_NEAR(out[2], c.depth, 1e-9);
    } else {
      EXPECT_EQ(out[0], 99) << "a missed plane leaves the point alone";
    }
  }
}

TEST_F(ViewsSlotsTest, AChangedLightSetRaisesTheLightGeneration) {
  // Compared by difference, since earlier tests in the same process may already have raised the
  // count.
  const std::int32_t before = LightGeneration();
  ViewWindowViews().LightSetChanged();
  EXPECT_EQ(LightGeneration(), before + 1);
}

}  // namespace

namespace {

// Codes 7 and 8 as the shell's idle handler dispatches them: the camera
// window follows its view element and refits its image frame.
TEST_F(ViewsSlotsTest, CodesSevenAndEightRefitTheCameraWindowAndSevenTakesTheElementsPlacement) {
  ASSERT_NE(CameraViewSync::Get(), nullptr);
  TWWindowView* camera = FindTWWindowViewByKind(4);
  ASSERT_NE(camera, nullptr);
  camera->MoveTo(10, 10);
  camera->SetSize(320, 255);
  camera->Resized();

  // An empty frame is the marker here: if it is no longer empty after dispatch, the change has
  // refitted it.
  SetCameraImageFrame(FWRect(0, 0, 0, 0));
  Element_PostChange(8, nullptr, 0x7ffff000u);
  App_ProcessAllChangeMessages();
  EXPECT_FALSE(GetCameraImageFrame().IsEmpty()) << "code 8 fits the image frame again";

  Atlas::Matrix4 off;
  // The 7 marks a placement set by hand; it must survive the change for kind 1 and give way to the
  // element's matrix after the one for kind 4.
  off.m[3][0] = 7;
  camera->GetViewSet().SetCameraPlacement(off);
  camera->GetViewSet().SetViewScale(3, 4);
  SetCameraImageFrame(FWRect(0, 0, 0, 0));
  Element_PostChange(7, ChangeNumber(1), 0x7ffff000u);
  App_ProcessAllChangeMessages();
  // Record takes a view index, not a window kind, so the 1 here has nothing to do with the 1 just
  // posted.
  EXPECT_EQ(camera->GetViewSet().Record(1).cameraPlacement.m[3][0], 7) << "only the camera window's kind reacts";
  Element_PostChange(7, ChangeNumber(4), 0x7ffff000u);
  App_ProcessAllChangeMessages();
  Atlas::Matrix4 expected;
  GetViewElementMatrix(&expected);
  const ViewRecord& record = camera->GetViewSet().Record(1);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(record.cameraPlacement.m[r][c], expected.m[r][c]) << r << c;
  // The channel is narrowed to float before the exact comparison, since a double such as 0.1 does
  // not equal its float copy.
  EXPECT_EQ(record.shiftVertical, float(GetViewElementChannel2060()));
  EXPECT_EQ(record.shiftHorizontal, float(GetViewElementChannel2070()));
  EXPECT_FALSE(GetCameraImageFrame().IsEmpty());
}

}  // namespace
