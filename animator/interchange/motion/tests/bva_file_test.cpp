// BVA files: detection, segments of their own lengths, keys on new
// elements, damaged files, and segments written from the scene.
#include <sstream>

#include "animator/channels/channel_values.h"
#include "animator/interchange/motion/motion_export.h"
#include "animator/interchange/motion/tests/motion_scene_test.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_records.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/transform_access.h"
#include "base/math/rotation_order.h"

using namespace motion_test;

namespace {

using BvaFileTest = CameraSceneTest;

// The two files differ only after the segment name: "Frames:" is accepted, while "Frame", the
// start of "Frame Time:", is refused.
TEST_F(BvaFileTest, DetectionNeedsASegmentNameThenFrames) {
  EXPECT_EQ(MotionImport_DetectFormat(Atlas::FS_Locator(Scratch("a.bva", "Segment: Hip\nFrames: 2\n").c_str())),
            kMotionBVA);
  EXPECT_EQ(MotionImport_DetectFormat(Atlas::FS_Locator(Scratch("b.bva", "Segment: Hip\nFrame Time: 2\n").c_str())),
            0);
}

TEST_F(BvaFileTest, SegmentsOfTenAndFiveFramesBecomeKeyedEffectors) {
  MotionImportState state;
  Start(state, Fixture("two.bva"));
  ASSERT_TRUE(MotionImport_Scan(&state));
  // The segments have 10 and 5 frames, and the import as a whole takes the longer one.
  EXPECT_EQ(state.frameCount, 10);
  ASSERT_EQ(state.objects.size(), 2u);
  // Two segments with nine channels each: three for position, three for rotation and three for
  // scale.
  EXPECT_EQ(state.channels.size(), 18u);
  EXPECT_EQ(state.objects[1].rotationOrder, Atlas::kRotateYXZ);
  Element* root = nullptr;
  // The order matters: the scan fills the object list, the elements are made from it, and the read
  // then needs elements to put its keys on. The new root comes back through the last argument.
  ASSERT_TRUE(MotionImport_CreateElements(state, 1.0, root));
  ASSERT_TRUE(MotionImport_Read(&state, root));
  EXPECT_TRUE(feedback_.alerts.empty());
  Element* pelvis = Named("Pelvis");
  Element* head = Named("Head");
  ASSERT_TRUE(pelvis && head);
  EXPECT_EQ(Sample(pelvis, 1010, 2, 10), 90);
  EXPECT_EQ(Sample(pelvis, 1220, 2, 1), 8);
  EXPECT_EQ(Sample(head, 1130, 2, 5), 144);
  // Head ends after its own 5 frames. Although the import counts 10, no keys are made up for
  // frames 6 to 10.
  EXPECT_TRUE(std::isnan(Sample(head, 1130, 2, 6)));
  MotionImport_Release(state);
}

TEST_F(BvaFileTest, DamagedFilesEndWithTheirAlert) {
  // The first file stops among the nine column names and the second after one of nine units. The
  // third claims 900000000 frames but holds a single line of values, so the count is refused
  // against the bytes left before anything is made for it.
  struct Case {
    std::string text;
    const char* alert;
  } cases[] = {
      {"Segment: a\nFrames: 1\nXTRAN\nSegment:", "ends too soon"},
      {"Segment: a\nFrames: 1\nXTRAN YTRAN ZTRAN XROT YROT ZROT XSCALE YSCALE ZSCALE\nINCHES\n",
       "ends too soon"},
      {"Segment: a\nFrames: 900000000\nXTRAN YTRAN ZTRAN XROT YROT ZROT XSCALE YSCALE ZSCALE\n"
       "a b c d e f g h i\n1 2 3 4 5 6 7 8 9\n",
       "count that is out of range"},
  };
  for (const Case& c : cases) {
    feedback_.alerts.clear();
    MotionImportState state;
    Start(state, Scratch("bad.bva", c.text).string());
    // A wrong kind would send the text to another reader, or to none, and the checks below would
    // prove nothing about BVA.
    ASSERT_EQ(state.kind, kMotionBVA) << c.text;
    EXPECT_FALSE(MotionImport_Scan(&state)) << c.text;
    ASSERT_EQ(feedback_.alerts.size(), 1u) << c.text;
    EXPECT_NE(feedback_.alerts[0].find(c.alert), std::string::npos) << feedback_.alerts[0];
  }
}

// A BVA segment moves the whole transform into its keys, so a matched
// element's rest frame is cleared; one undo gives it back.
TEST_F(BvaFileTest, UndoGivesAMatchedElementItsRestFrameBack) {
  // The first import only creates the elements that the second one will match by name.
  MotionImportState first;
  ASSERT_TRUE(ImportOntoNewScene(first, Fixture("two.bva")));
  MotionImport_Release(first);
  Element* pelvis = Named("Pelvis");
  HierarchyLink link;
  Element_GetBaseFrame(pelvis, &link);
  // Gives the rest frame values other than zero, since clearing a frame that is already zero would
  // go unnoticed.
  link.poff[0] = 4;
  link.poff[2] = -2;
  Element_SetBaseFrame(pelvis, link);

  // The ring is set up after the first import and the rest frame change, so the single undo below
  // can take back only the second import.
  UndoRing undo(scratch_);
  Undo_BeginStep();
  MotionImportState state;
  Start(state, Fixture("two.bva"));
  ASSERT_TRUE(MotionImport_Scan(&state));
  ASSERT_TRUE(MotionImport_MatchElements(state));
  // Matched elements need no new root, so null is passed; the pass accepts that and just skips the
  // mirroring.
  ASSERT_TRUE(MotionImport_Read(&state, nullptr));
  Undo_EndStep();
  // Released before the undo on purpose of the check: the rest frame must come back without help
  // from the import state.
  MotionImport_Release(state);
  Element_GetBaseFrame(pelvis, &link);
  // The read has cleared the offset of 4, so the undo has something to restore.
  EXPECT_EQ(link.poff[0], 0);

  Undo_PerformStep();
  Element_GetBaseFrame(pelvis, &link);
  EXPECT_EQ(link.poff[0], 4);
  EXPECT_EQ(link.poff[2], -2);
}

TEST_F(BvaFileTest, ThreeFramesWriteThreeLinesOfNineAndACameraRollsByItsRollChannel) {
  Element* camera = Element_CreateNamed(kKindCamera, FWStr<31>("Main Cam"));
  Element_AddToScene(camera);
  // The aim shares x and y with the position, so the camera looks straight along -Z and any roll
  // in the output comes from the roll channel.
  const double position[3] = {1, 2, 3}, aim[3] = {1, 2, -10};
  Element_SetPosition(camera, position, 7, 5);
  Element_SetRotation(camera, aim, 7, 5);
  // 7.25 is exact in binary, so it survives the trip through text and can be compared with plain
  // equality.
  double roll = 7.25;
  Channel_StoreValue(Channel_FindById(Element_GetChannels(camera), 1110), KeyAll, ValueTypeDouble, &roll);

  MotionExportSettings settings;
  // The defaults for BVA come first; the range and selection set after them would otherwise be
  // overwritten.
  MotionExportSettings_Init(settings, kExportBVA);
  settings.firstFrame = 1;
  settings.lastFrame = 3;
  settings.selectionMode = kExportWholeList;
  const std::vector<Element*> candidates = {camera};
  ASSERT_TRUE(MotionExport_BuildList(settings, &candidates));
  const auto out = ScratchPath("cam.bva");
  ASSERT_TRUE(MotionExport_WriteFile(settings, Atlas::FS_Locator(out.c_str())));
  const std::string text = ReadText(out);
  // A position of 0 from rfind checks the start of the text only. The blank in "Main Cam" must be
  // written as an underscore, because the reader ends a word at a blank.
  EXPECT_EQ(text.rfind("Segment:    Main_Cam\r\nFrames:     3\r\n", 0), 0u) << text;
  std::istringstream in(text);
  std::string line;
  // Passes over the five header lines, so that only frame lines reach the loop.
  for (int i = 0; i < 5; ++i) std::getline(in, line);
  int lines = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<double> values;
    // Lines are split at the line feed, so the last field keeps its carriage return; stod stops at
    // the end of the number and ignores it.
    for (std::string f; std::getline(fields, f, '\t');) values.push_back(std::stod(f));
    ASSERT_EQ(values.size(), 9u) << line;
    EXPECT_EQ(values[0], 1);
    // Index 5 is the sixth column, after three positions and two rotations.
    EXPECT_EQ(values[5], 7.25) << line;
    ++lines;
  }
  // The range 1 to 3 includes both ends, so it gives three lines, not two.
  EXPECT_EQ(lines, 3);
}

}  // namespace
