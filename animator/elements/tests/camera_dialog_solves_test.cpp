// The tracking page's two solve buttons ask for the tracked frames to
// solve, counted from 1, and key only those.
#include <gtest/gtest.h>

#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/camera_dialog.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/match_move_record.h"
#include "animator/elements/tests/camera_dialog_test_support.h"
#include "animator/elements/tests/camera_solve_test_support.h"
#include "animator/files/match_move_chunks.h"
#include "animator/channels/curves/project_time.h"
#include "framework/controls/check_box.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

namespace {

using camera_test::CameraDialogTest;

class CameraDialogSolvesTest : public CameraDialogTest {
 protected:
  void SetUp() override {
    CameraDialogTest::SetUp();
    Time_ResetDefaults();  // 300 frames, each at its own time
  }
  // Ten tracked frames of a camera moving along x, and the range typed.
  void FilmAndAnswer(const char* first, const char* last) {
    camera_ = Shown();
    TrackData data(camera_);
    camera_test::FilmKnownPoints(data, [](int k, double at[3]) { at[0] = 1 + 0.1 * k, at[1] = 2, at[2] = 10; }, 10);
    data.rangeCount = 10;
    TrackDataToRecord(data, *(camera_->matchMove = std::make_unique<MatchMoveRecord>()));
    CameraDialog()->Notice_Refresh();
    ws_->SetFocus(0);
    ws_->InjectText(first);
    ws_->InjectKeyDown(FWKey::kTab);
    ws_->InjectKeyUp(FWKey::kTab);
    ws_->InjectText(last);
    ws_->InjectKeyDown(FWKey::kReturn);
    ws_->InjectKeyUp(FWKey::kReturn);
  }
  std::int32_t Keys(std::int32_t id) { return Channel_MainKeyCount(ChannelById(camera_, id)); }
  CameraElement* camera_ = nullptr;
};

TEST_F(CameraDialogSolvesTest, TheCameraSolveKeysTheFramesAskedFor) {
  FilmAndAnswer("3", "7");
  const std::int32_t before = Keys(1010);
  Click(149);
  // Tracked frames 3 to 7 are footage indexes 2 to 6, keyed at 3 to 7
  // beside the key the camera had at frame 1.
  EXPECT_EQ(Keys(1010), before + 5);
  EXPECT_EQ(Keys(2000), before + 5);
  Channel* position = ChannelById(camera_, 1010);
  EXPECT_GT(Channel_KeyIndexAtTime(position, Time_FrameToTime(3)), 0);
  EXPECT_GT(Channel_KeyIndexAtTime(position, Time_FrameToTime(7)), 0);
  EXPECT_LT(Channel_KeyIndexAtTime(position, Time_FrameToTime(8)), 0);
  EXPECT_LT(Channel_KeyIndexAtTime(position, Time_FrameToTime(2)), 0);
}

TEST_F(CameraDialogSolvesTest, ThePanSolveKeysOnlyTheRotation) {
  FilmAndAnswer("1", "4");
  // The two-point check reaches the solve through the camera's record.
  FWSetCheckBoxValue(CameraDialog(), 148, true, nullptr);
  Click(148);
  EXPECT_TRUE(camera_->matchMove->twoPointMode);
  const std::int32_t positionKeys = Keys(1010);
  Click(150);
  EXPECT_EQ(Keys(1100), 4);
  EXPECT_EQ(Keys(1110), 4) << "and the roll with two points";
  EXPECT_EQ(Keys(1010), positionKeys);
}

}  // namespace
