// The camera tracker's export files: detection, the objects listed, camera
// keys from projection matrices (a straight-down view included), point
// sets, the movie step, and a camera block without the image's height.
#include <cmath>

#include "animator/interchange/motion/tests/motion_scene_test.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"

using namespace motion_test;

namespace {

using BoujouFileTest = CameraSceneTest;

// A valid header plus movie range, to which the tests append the block they are about.
const std::string kStart = "# boujou export: boujou Animation\nAnimation {\n MovieStart 0\n MovieEnd 2\n MovieStep 1\n}\n";

TEST_F(BoujouFileTest, DetectionNeedsTheFiveHeaderWords) {
  EXPECT_EQ(MotionImport_DetectFormat(Atlas::FS_Locator(Fixture("track.txt").c_str())), kMotionBoujou);
  // Only the fourth word differs, so four matching words out of five must not be enough.
  EXPECT_EQ(MotionImport_DetectFormat(Atlas::FS_Locator(Scratch("a", "# boujou export: other Animation\n").c_str())),
            0);
}

TEST_F(BoujouFileTest, CamerasPointSetsAndPointsBecomeObjects) {
  MotionImportState state;
  Start(state, Fixture("track.txt"));
  ASSERT_TRUE(MotionImport_Scan(&state));
  // Objects stand in the order they were added, so the indexes below depend on the fixture's
  // order.
  ASSERT_EQ(state.objects.size(), 4u);
  EXPECT_STREQ(state.objects[0].name.CString(), "Track Cam");
  EXPECT_EQ(state.objects[0].kind, 1);
  EXPECT_STREQ(state.objects[1].name.CString(), "Markers");
  EXPECT_STREQ(state.objects[2].name.CString(), "Corner");
  EXPECT_DOUBLE_EQ(state.objects[2].position[2], -3);
  EXPECT_STREQ(state.objects[3].name.CString(), "Point_Set");
  EXPECT_EQ(state.channels.size(), 14u);
  // These four values fix the mapping from time to frame: time 10 is frame 1 and time 12 is 12 -
  // 10 + 1 = frame 3. Each key covers two frames, which makes frames 1 to 4.
  EXPECT_EQ(state.frameCount, 4);
  EXPECT_EQ(state.frameStep, 2);
  EXPECT_EQ(state.keyTimeBase, 10);
  EXPECT_EQ(state.firstFrame, 1);
  MotionImport_Release(state);
}

TEST_F(BoujouFileTest, CameraAndPointSetKeysLandOnTheirFramesTwiceWithStepTwo) {
  MotionImportState state;
  // The alert check after this matters because a file can import and still have shown a message.
  ASSERT_TRUE(ImportOntoNewScene(state, Fixture("track.txt")));
  EXPECT_TRUE(feedback_.alerts.empty());
  Element* camera = Named("Track Cam");
  ASSERT_NE(camera, nullptr);
  // Time 10 is frame 1, kept on frames 1 and 2.
  for (int frame : {1, 2}) {
    EXPECT_DOUBLE_EQ(Sample(camera, 1010, 4, frame), 5) << frame;
    EXPECT_DOUBLE_EQ(Sample(camera, 1100, 4, frame), -95) << frame;
    EXPECT_DOUBLE_EQ(Sample(camera, 1110, 2, frame), 0) << frame;
    EXPECT_DOUBLE_EQ(Sample(camera, 2000, 2, frame), 1.0 / 576) << frame;
  }
  // Time 12 is frame 3: a matrix scaled by 2 moves the camera to half.
  EXPECT_DOUBLE_EQ(Sample(camera, 1010, 4, 3), 2);
  EXPECT_DOUBLE_EQ(Sample(camera, 1010, 4, 4), 2);
  Element* markers = Named("Markers");
  ASSERT_NE(markers, nullptr);
  // Frames 3 and 4 again share the key of one time, here for a point set instead of a camera.
  EXPECT_DOUBLE_EQ(Sample(markers, 1010, 4, 3), -3);
  EXPECT_DOUBLE_EQ(Sample(markers, 1010, 2, 4), 1);
  // NaN from Sample means there is no key at that frame. It needs isnan, since NaN never equals
  // anything, itself included.
  EXPECT_TRUE(std::isnan(Sample(markers, 1010, 2, 1)));
  MotionImport_Release(state);
}

// The third matrix row, 0 -1 0, points the view along the vertical axis. Its horizontal part has
// length zero, so a roll worked out from that part would divide by zero.
TEST_F(BoujouFileTest, AStraightDownViewHasAFiniteRollAndNoHeightKeepsTheZoom) {
  // Rows of a camera looking along -Y; the block gives no image height.
  const auto path = Scratch("down.txt", kStart +
                                            "NewCamera {\n Name \"Down\"\n Animated true\n PAR 1.0\n}\n"
                                            "AddCameraKey {\n Time 0\n Camera [1 0 0 0 0 0 1 0 0 -1 0 7]\n}\n");
  MotionImportState state;
  ASSERT_TRUE(ImportOntoNewScene(state, path.string()));
  EXPECT_TRUE(feedback_.alerts.empty());
  Element* camera = Named("Down");
  ASSERT_NE(camera, nullptr);
  // Only finiteness is asked for; the test does not settle which roll such a view should have.
  const double roll = Sample(camera, 1110, 2, 1);
  EXPECT_TRUE(std::isfinite(roll)) << roll;
  EXPECT_TRUE(std::isfinite(Sample(camera, 1100, 3, 1)));
  EXPECT_TRUE(std::isnan(Sample(camera, 2000, 2, 1))) << "no zoom key without the image's height";
  MotionImport_Release(state);
}

TEST_F(BoujouFileTest, DamagedFilesEndWithTheirAlert) {
  // The first three cases give an end or step that the short file cannot justify, and must be
  // refused by the count check. The open quote has no text of its own and falls to the general
  // alert, while "soon" is quoted back to the user.
  struct Case {
    std::string text;
    const char* alert;
  } cases[] = {
      {"# boujou export: boujou Animation\nAnimation {\n MovieStart 0\n MovieEnd 2000000000\n}\n",
       "count that is out of range"},
      {"# boujou export: boujou Animation\nAnimation {\n MovieEnd 1\n MovieStep 0\n}\n", "count that is out of range"},
      {"# boujou export: boujou Animation\nAnimation {\n MovieEnd 2\n MovieStep 2000000000\n}\n",
       "count that is out of range"},
      {kStart + "NewCamera {\n Name \"open\n}\n", "could not be read"},
      {kStart + "AddCameraKey {\n Time soon\n}\n", "\"soon\" where a whole number belongs"},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that the count of one below belongs to this file alone.
    feedback_.alerts.clear();
    MotionImportState state;
    Start(state, Scratch("bad.txt", c.text).string());
    // Makes sure the damage is met by the format's own scan. With kind 0 no reader would run and
    // MotionImport_Scan would return true.
    ASSERT_EQ(state.kind, kMotionBoujou) << c.text;
    EXPECT_FALSE(MotionImport_Scan(&state)) << c.text;
    // Exactly one alert: a second would mean that the same failure was reported at two levels.
    ASSERT_EQ(feedback_.alerts.size(), 1u) << c.text;
    EXPECT_NE(feedback_.alerts[0].find(c.alert), std::string::npos) << feedback_.alerts[0];
  }
}

}  // namespace
