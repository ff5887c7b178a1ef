// TWA files: detection, the scan's objects with their free channel lists,
// keys on new elements, a camera written with its aim point, roll and field
// of view and read back, and damaged files.
#include <cmath>
#include <sstream>

#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_motion_lens.h"
#include "animator/elements/camera_services.h"
#include "animator/interchange/motion/motion_camera_lens.h"
#include "animator/interchange/motion/motion_export.h"
#include "animator/interchange/motion/tests/motion_scene_test.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/transform_access.h"
#include "base/math/rotation_order.h"
#include "framework/headless/headless_window_system.h"

using namespace motion_test;

namespace {

using TwaFileTest = CameraSceneTest;

// Kind 0 means that no format was recognised. The heading needs both its words and an object after
// it: either one missing gives 0, while BVH text still gets its own kind.
TEST_F(TwaFileTest, DetectionNeedsMotionSectionThenAnObject) {
  struct Case {
    const char* text;
    std::int16_t kind;
  } cases[] = {{"MOTION SECTION\nObject: a\n", kMotionTWA},
               {"MOTION\nObject: a\n", 0},
               {"MOTION SECTION\n", 0},
               {"HIERARCHY\nROOT a\n", kMotionBVH}};
  int n = 0;
  for (const Case& c : cases)
    EXPECT_EQ(MotionImport_DetectFormat(Atlas::FS_Locator(Scratch("d" + std::to_string(n++), c.text).c_str())), c.kind)
        << c.text;
}

// Checks the scan alone, before elements exist. The sizes are asserted where indexing follows.
TEST_F(TwaFileTest, TheScanKeepsQuotedNamesAndTakesOrdersFromTheChannelList) {
  MotionImportState state;
  Start(state, Fixture("arm.twa"));
  ASSERT_EQ(state.kind, kMotionTWA);
  ASSERT_TRUE(MotionImport_Scan(&state));
  ASSERT_EQ(state.objects.size(), 2u);
  EXPECT_STREQ(state.objects[0].name.CString(), "Left Arm");
  // Z X Y as listed, the reversed flag clear.
  EXPECT_EQ(state.objects[0].rotationOrder, Atlas::kRotateZXY);
  // An aim point with roll maps to no order.
  EXPECT_EQ(state.objects[1].rotationOrder, 0);
  EXPECT_EQ(state.channels.size(), 13u);
  // The channels of both objects share one list. The aim point, id 1100, is at index 9, and two
  // entries on, index 11 is component 4, the third value of the vector.
  EXPECT_EQ(state.channels[9].channelId, 1100);
  EXPECT_EQ(state.channels[11].component, 4);
  EXPECT_EQ(state.frameCount, 2);
  // 0.04 seconds is one frame at 25 a second, the rate the fixture gives the project too.
  EXPECT_DOUBLE_EQ(state.frameTime, 0.04);
  MotionImport_Release(state);
}

TEST_F(TwaFileTest, ObjectsOntoANewSceneGetTheirKeys) {
  MotionImportState state;
  ASSERT_TRUE(ImportOntoNewScene(state, Fixture("arm.twa")));
  EXPECT_TRUE(feedback_.alerts.empty());
  Element* arm = Named("Left Arm");
  ASSERT_NE(arm, nullptr);
  // Components count from 2, so 4 is the third value, here at frame 2. Sample returns NaN where
  // there is no key, and NaN equals nothing, so a missing key fails as well.
  EXPECT_EQ(Sample(arm, 1010, 4, 2), 3.5);
  EXPECT_EQ(Sample(arm, 1140, 2, 1), 10);
  EXPECT_EQ(Sample(arm, 1130, 2, 2), 31);
  MotionImport_Release(state);
}

// The values of the file's frame lines, in order.
std::vector<double> Values(const std::string& text, const char* after) {
  std::vector<double> out;
  // The heading must occur in the text; the test looks for it just before calling this.
  std::istringstream in(text.substr(text.find(after) + std::string(after).size()));
  // Tabs and line ends are skipped alike, so the frames run on in one list until the text ends or
  // something is not a number.
  for (double v; in >> v;) out.push_back(v);
  return out;
}

TEST_F(TwaFileTest, ACameraWithAimRollAndFieldOfViewComesBackAsWritten) {
  Element* camera = Element_CreateNamed(kKindCamera, FWStr<31>("Main Cam"));
  ASSERT_NE(camera, nullptr);
  Element_AddToScene(camera);
  const double position[3] = {1, 2, 3}, aim[3] = {4, 5, -6};
  Element_SetPosition(camera, position, 7, 5);
  // The aim point is set through the rotation call; the file lists it as XREF, YREF and ZREF.
  Element_SetRotation(camera, aim, 7, 5);
  double roll = 12.5, zoom = 1.75;
  Channel* head = Element_GetChannels(camera);
  Channel_StoreValue(Channel_FindById(head, 1110), KeyAll, ValueTypeDouble, &roll);
  Channel_StoreValue(Channel_FindById(head, 2000), KeyAll, ValueTypeDouble, &zoom);

  MotionExportSettings settings;
  MotionExportSettings_Init(settings, kExportTWA);
  settings.firstFrame = 1;
  settings.lastFrame = 2;
  // Order 0 goes with an aim point and roll, as in the scan test above. The option below adds the
  // eighth channel, FOV.
  settings.cameraRotationOrder = 0;
  settings.options |= kExportCameraFOV;
  const std::vector<Element*> candidates = {camera};
  settings.selectionMode = kExportWholeList;
  ASSERT_TRUE(MotionExport_BuildList(settings, &candidates));
  const auto out = ScratchPath("cam.twa");
  ASSERT_TRUE(MotionExport_WriteFile(settings, Atlas::FS_Locator(out.c_str())));
  const std::string text = ReadText(out);
  EXPECT_NE(text.find("Object:     \"Main Cam\"\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Channels:   8\r\nXTRAN\tYTRAN\tZTRAN\tXREF\tYREF\tZREF\tROLL\tFOV\t\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("INCHES\tINCHES\tINCHES\tINCHES\tINCHES\tINCHES\tDEGREES\tDEGREES\t\r\n"), std::string::npos)
      << text;
  const std::vector<double> written = Values(text, "DEGREES\tDEGREES\t\r\n");
  // Eight channels over two frames make 16 values, and the indexes below rely on that.
  ASSERT_EQ(written.size(), 16u) << text;
  EXPECT_EQ(written[0], 1);
  EXPECT_EQ(written[6], 12.5);

  // Read back onto the same camera, matched by name.
  MotionImportState state;
  Start(state, out.string());
  ASSERT_TRUE(MotionImport_Scan(&state));
  // Matching takes the place of making elements, so the read gets no root.
  ASSERT_TRUE(MotionImport_MatchElements(state));
  ASSERT_TRUE(MotionImport_Read(&state, nullptr));
  EXPECT_TRUE(feedback_.alerts.empty());
  // Channel id and component of the first seven columns, in the file's order. The eighth is left
  // out because the camera keeps a zoom, not a field of view.
  const std::pair<std::int32_t, int> slots[] = {{1010, 2}, {1010, 3}, {1010, 4}, {1100, 2},
                                                {1100, 3}, {1100, 4}, {1110, 2}};
  // A row is eight values wide: frame 2 with k = 6 gives 1 * 8 + 6 = 14, the roll of the second
  // frame.
  for (int frame = 1; frame <= 2; ++frame)
    for (int k = 0; k < 7; ++k)
      EXPECT_EQ(Sample(camera, slots[k].first, slots[k].second, frame), written[std::size_t((frame - 1) * 8 + k)])
          << frame << " " << k;
  // The field of view goes back to the zoom it came from.
  MotionCameraLensServices* lens = MotionCameraLens::Get();
  // The stored zoom is turned back into an angle to compare it with column 8. Both checks allow a
  // small difference, as the value has been converted and written as text on the way.
  EXPECT_NEAR(lens->FieldOfViewOfZoom(camera, Sample(camera, 2000, 2, 1)), written[7], 1e-6);
  EXPECT_NEAR(Sample(camera, 2000, 2, 2), zoom, 1e-5);
  MotionImport_Release(state);
}

// Each text has a whole heading and an object line, so detection accepts it and the fault is left
// for the scan to find. The last case promises two frames of one channel, so two values, and holds
// one.
TEST_F(TwaFileTest, DamagedFilesEndWithTheirAlert) {
  struct Case {
    std::string text;
    // A part of the expected message, looked for anywhere in the alert.
    const char* alert;
  } cases[] = {
      {"MOTION SECTION\nObject: a\nChannels: 65\n", "count that is out of range"},
      {"MOTION SECTION\nObject: a\nFrames: 2000000000\nChannels: 1\nXTRAN\nINCHES\n1\n", "count that is out of range"},
      {"MOTION SECTION\nObject: \"a b\nFrames: 1\n", "could not be read"},
      {"MOTION SECTION\nObject: a\nFrames: 1\nChannels: 1\nXTRAN\nINCHES\nwide\n", "\"wide\" where a number belongs"},
      {"MOTION SECTION\nObject: a\nFrames: 2\nChannels: 1\nXTRAN\nINCHES\n1\n", "ends too soon"},
  };
  for (const Case& c : cases) {
    feedback_.alerts.clear();
    MotionImportState state;
    Start(state, Scratch("bad.twa", c.text).string());
    ASSERT_EQ(state.kind, kMotionTWA) << c.text;
    EXPECT_FALSE(MotionImport_Scan(&state)) << c.text;
    // Exactly one alert: a fault must be neither silent nor reported twice.
    ASSERT_EQ(feedback_.alerts.size(), 1u) << c.text;
    EXPECT_NE(feedback_.alerts[0].find(c.alert), std::string::npos) << feedback_.alerts[0];
    // Every text names an object, yet a failed scan leaves none in the state.
    EXPECT_TRUE(state.objects.empty());
  }
}

}  // namespace
