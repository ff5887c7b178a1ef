// Camera-tracking export files: detection by the first word, the camera and
// points listed, samples keyed over the frame step, and an image without a
// height or a view straight down.
#include <cmath>

#include "animator/interchange/motion/tests/motion_scene_test.h"

using namespace motion_test;

namespace {

using CameraTrackFileTest = CameraSceneTest;

// The second file holds the right word too, but as its second word, and is not taken.
TEST_F(CameraTrackFileTest, OnlyAFirstWordImageSequenceIsRecognised) {
  EXPECT_EQ(MotionImport_DetectFormat(Atlas::FS_Locator(Fixture("plate.txt").c_str())), kMotionCameraTrack);
  EXPECT_EQ(MotionImport_DetectFormat(Atlas::FS_Locator(Scratch("a", "tracks imageSequence \"x\"\n").c_str())), 0);
}

TEST_F(CameraTrackFileTest, EachSampleKeysStepFramesAndRotationBeforeCentreAimsFromTheOrigin) {
  MotionImportState state;
  Start(state, Fixture("plate.txt"));
  ASSERT_TRUE(MotionImport_Scan(&state));
  ASSERT_EQ(state.objects.size(), 2u);
  EXPECT_STREQ(state.objects[0].name.CString(), "plate");
  EXPECT_EQ(state.objects[0].kind, 1);
  EXPECT_DOUBLE_EQ(state.objects[1].position[0], -1);
  // With a step of 2 the first sample covers frames 1 and 2 and the second covers 3 and 4, so no
  // frame between two samples is left without a key.
  EXPECT_EQ(state.frameStep, 2);
  EXPECT_EQ(state.frameCount, 3);
  Element* root = nullptr;
  ASSERT_TRUE(MotionImport_CreateElements(state, 1.0, root));
  // The alert is printed if the read fails; the check for an empty list keeps the message from
  // reading an alert that is not there.
  ASSERT_TRUE(MotionImport_Read(&state, root)) << (feedback_.alerts.empty() ? "" : feedback_.alerts[0]);
  EXPECT_TRUE(feedback_.alerts.empty());
  Element* camera = Named("plate");
  ASSERT_NE(camera, nullptr);
  // The first sample on frames 1 and 2, the second from frame 3.
  for (int frame : {1, 2}) {
    EXPECT_DOUBLE_EQ(Sample(camera, 1010, 2, frame), -1) << frame;
    EXPECT_DOUBLE_EQ(Sample(camera, 1100, 4, frame), 100) << "aimed from the origin";
    EXPECT_DOUBLE_EQ(Sample(camera, 1110, 2, frame), 0);
    // The zoom is divided by the image height, 576 here: 1.2 / 576 * 50 is about 0.104.
    EXPECT_DOUBLE_EQ(Sample(camera, 2000, 2, frame), 1.2 / 576 * 50);
    EXPECT_DOUBLE_EQ(Sample(camera, 2070, 2, frame), 0);
  }
  EXPECT_DOUBLE_EQ(Sample(camera, 1010, 3, 3), 5);
  EXPECT_DOUBLE_EQ(Sample(camera, 2070, 2, 4), 0.1);
  // Looking straight down: a finite roll.
  EXPECT_TRUE(std::isfinite(Sample(camera, 1110, 2, 3)));
  // This sample's aim starts from the camera's own height of 5 and goes 100 straight down, to -95.
  EXPECT_DOUBLE_EQ(Sample(camera, 1100, 3, 3), 5 - 100);
  MotionImport_Release(state);
}

// The sequence is 720 wide and 0 high. The zoom would need a division by that height, so it gets
// no key, while the position is still keyed and no alert is raised.
TEST_F(CameraTrackFileTest, AnImageWithoutHeightLeavesTheZoomUnkeyed) {
  const auto path = Scratch("flat.txt",
                            "imageSequence \"flat\" { 720 0 file \"f\" ( 1 ) range 1 2 1 }\n"
                            "Camera { 0 1 F ( 50 ) Pr ( 1 ) Pp ( 1 1 ) Oc ( 0 0 0 ) }\n");
  MotionImportState state;
  ASSERT_TRUE(ImportOntoNewScene(state, path.string()));
  EXPECT_TRUE(feedback_.alerts.empty());
  Element* camera = Named("flat");
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(std::isnan(Sample(camera, 2000, 2, 1)));
  EXPECT_TRUE(std::isnan(Sample(camera, 2060, 2, 1)));
  EXPECT_DOUBLE_EQ(Sample(camera, 1010, 2, 1), 0);
  MotionImport_Release(state);
}

// The range runs from 1 to 4 with a step of 2000000000. The scan itself refuses it, before any
// element is made.
TEST_F(CameraTrackFileTest, AStepLongerThanTheSequenceIsRefused) {
  MotionImportState state;
  Start(state, Scratch("long.txt", "imageSequence \"s\" { 720 576 file \"f\" ( 1 ) range 1 4 2000000000 }\n").string());
  EXPECT_FALSE(MotionImport_Scan(&state));
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_NE(feedback_.alerts[0].find("count that is out of range"), std::string::npos) << feedback_.alerts[0];
}

TEST_F(CameraTrackFileTest, AWordThatIsNoSampleEndsTheReadWithItsAlert) {
  const auto path = Scratch("bad.txt",
                            "imageSequence \"bad\" { 720 576 file \"f\" ( 1 ) range 1 2 1 }\n"
                            "Camera { 0 1 Zoom ( 2 ) }\n");
  MotionImportState state;
  Start(state, path.string());
  // The scan accepts this file, since the camera's samples are not checked until the read; the bad
  // word therefore shows up only after the elements have been made.
  ASSERT_TRUE(MotionImport_Scan(&state));
  Element* root = nullptr;
  ASSERT_TRUE(MotionImport_CreateElements(state, 1.0, root));
  EXPECT_FALSE(MotionImport_Read(&state, root));
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  // The alert names the word it met and what it wanted there, a whole number like the 0 and 1 that
  // open the sample.
  EXPECT_NE(feedback_.alerts[0].find("\"Zoom\" where a whole number belongs"), std::string::npos) << feedback_.alerts[0];
  MotionImport_Release(state);
}

}  // namespace
