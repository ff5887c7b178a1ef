// The tracker display in the started program: the camera dialog's Tracker
// button opens it on the camera's footage, a track dragged on frame 3 moves
// the camera's track point there, and the cameras' slot redraws it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "animator/elements/camera_dialog.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/files/project_state.h"
#include "animator/media/vid_write_png.h"
#include "animator/palettes/tracker_window_services.h"
#include "animator/palettes/tw_display_tracker.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/element_editor_services.h"
#include "framework/draw/image_buffer.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

class CameraTrackerProgram : public started_program::StartedProgram {};

TEST_F(CameraTrackerProgram, TheCameraDialogOpensTheTrackerWhereADraggedTrackMovesTheCamerasPoint) {
  ASSERT_TRUE(Start()->Started());
  files_.next = (scratch_ / "tracked.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr) << "a new project has its camera";

  // Four frames of footage and one target on them.
  for (int n = 1; n <= 4; ++n) {
    ImageBuffer image(FWRect(0, 0, 64, 48), 32);
    image.Allocate();
    image.Fill(FWColor::RGB(std::uint8_t(50 * n), 80, 80));
    char name[32];
    std::snprintf(name, sizeof name, "plate%04d.png", n);
    Atlas::FS_Locator file((scratch_ / name).c_str());
    ASSERT_TRUE(VideoImage::WritePNG(image, file, nullptr));
  }
  CameraElement* c = Camera_Record(camera);
  c->matchMove = std::make_unique<MatchMoveRecord>();
  c->matchMove->file = VideoImage::Vid_FileLocator(Atlas::FS_Locator((scratch_ / "plate0001.png").c_str()), true);
  c->matchMove->tl = 4;
  c->matchMove->frames[1] = 4;
  TrackingTarget target;
  target.name = FWStr<255>("Target #0");
  target.points.resize(4);
  for (TrackingPoint& p : target.points) p.values[0] = 30, p.values[1] = 20, p.values[3] = 1;
  c->matchMove->targets.push_back(target);

  ASSERT_TRUE(ElementEditors::Get()->Element_OpenEditor(camera, 0));
  DFWDialogCamera* dialog = CameraDialog();
  ASSERT_NE(dialog, nullptr);
  FWView* button = dialog->ViewMngr().FindViewById(128);
  ASSERT_NE(button, nullptr);
  ASSERT_FALSE(button->IsDisabled()) << "the camera has footage";
  dialog->DoControl(button);
  TWDisplayTracker* tracker = FindTrackerWindow(camera);
  ASSERT_NE(tracker, nullptr);
  EXPECT_TRUE(tracker->IsVisible());

  ASSERT_TRUE(tracker->FrameKey(0, 'w'));
  ASSERT_TRUE(tracker->FrameKey(0, 'w'));
  ASSERT_EQ(tracker->CurrentFrame(), 3);
  const FWPoint press = tracker->ImageToWindow(30, 20);
  ASSERT_EQ(tracker->BeginMove(press), 0);
  tracker->MoveSampleTo(FWPoint(std::int16_t(press.v - 5), std::int16_t(press.h + 7)));
  tracker->EndMove();
  const TrackingPoint& moved = c->matchMove->targets[0].points[2];
  EXPECT_NEAR(moved.values[0], 37, 0.01);
  EXPECT_NEAR(moved.values[1], 15, 0.01);
  EXPECT_EQ(c->matchMove->targets[0].points[1].values[0], 30) << "frame 2 stays";

  ASSERT_NE(TrackerWindows::Get(), nullptr) << "installed at start-up";
  TrackerWindows::Get()->DisplayFindTrackerWindow(camera);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  Menu(5);
}

}  // namespace
