// BVH files written from the scene and read back; exports stopped by the
// cancel key or a failed write leave the user's old file as it was.
#include <cmath>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/interchange/motion/motion_export.h"
#include "animator/interchange/motion/tests/motion_scene_test.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/element.h"
#include "base/env_exception.h"

using namespace motion_test;

namespace {

using scene_test::CancelAfter;

// Exports elements to BVH text in a scratch folder and checks the text itself, its values after a
// second import, or what is left when the write stops early. SetUp fixes the global project rate
// at 30 frames per second, on which the frame time in the text depends, and TearDown puts the old
// rate back. Bvh() builds settings and export list in one go and drops the list's result, so an
// empty list shows up only when the file is written.
class BvhExportTest : public MotionSceneTest {
 protected:
  void SetUp() override {
    MotionSceneTest::SetUp();
    savedTime_ = gProjectTime;
    gProjectTime.framesPerSecond = 30.0;
  }
  void TearDown() override {
    // A test installs a pointer to its own local service, so none may stay installed once the test
    // has ended.
    BusyCursor::Install(nullptr);
    gProjectTime = savedTime_;
    MotionSceneTest::TearDown();
  }
  static MotionExportSettings Bvh(std::int32_t first, std::int32_t last, const std::vector<Element*>& elements) {
    MotionExportSettings settings;
    MotionExportSettings_Init(settings, kExportBVH);
    settings.firstFrame = first;
    settings.lastFrame = last;
    // The tests compare text with "\n" inside; carriage returns would break those matches.
    settings.options |= kExportLineFeedOnly;
    MotionExport_BuildList(settings, &elements);
    return settings;
  }
  ProjectTime savedTime_;
};

TEST_F(BvhExportTest, AnImportedSkeletonWrittenAndReadAgainKeepsItsValues) {
  MotionImportState state;
  ASSERT_TRUE(ImportOntoNewScene(state, Fixture("walk.bvh")));
  // The elements belong to the scene and outlast the import state, so Named() still finds them for
  // the export.
  MotionImport_Release(state);
  MotionExportSettings settings = Bvh(1, 2, {Named("Hips"), Named("Chest"), Named("Neck")});
  ASSERT_EQ(settings.entries.size(), 3u);
  const auto out = ScratchPath("out.bvh");
  ASSERT_TRUE(MotionExport_WriteFile(settings, Atlas::FS_Locator(out.c_str())));
  EXPECT_TRUE(feedback_.alerts.empty());
  const std::string text = ReadText(out);
  EXPECT_EQ(text.find("\r"), std::string::npos);
  EXPECT_NE(text.find("HIERARCHY\nROOT Hips\n{\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\tJOINT Chest\n"), std::string::npos) << text;
  // The neck's offset, 0 2.5 0.5, as the fixture gives it.
  EXPECT_NE(text.find("\tOFFSET    0.0\t 2.5\t 0.5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("CHANNELS  6 Xposition Yposition Zposition Zrotation\tXrotation\tYrotation\t\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("End Site"), std::string::npos) << text;
  // One frame at 30 per second: 1 / 30 = 0.033333 at six decimals.
  EXPECT_NE(text.find("MOTION\nFrames:     2\nFrame Time: 0.033333\n"), std::string::npos) << text;

  // The first skeleton goes before the second import, or Named() could find the old elements and
  // the values would prove nothing about the written file.
  ElementList_DeleteAll();
  const auto again = Scratch("again.bvh", text);
  MotionImportState back;
  ASSERT_TRUE(ImportOntoNewScene(back, again.string()));
  EXPECT_TRUE(feedback_.alerts.empty());
  // Id 1010 holds the position, with components 2, 3 and 4 for x, y and z. Ids 1120, 1130 and 1140
  // hold the rotations about x, y and z, each in component 2.
  struct Expect {
    const char* element;
    std::int32_t id;
    int component;
    std::int32_t frame;
    double value;
  } values[] = {
      {"Hips", 1010, 2, 1, 1.5},  {"Hips", 1010, 3, 1, 2.5}, {"Hips", 1010, 4, 2, -3.5},
      {"Hips", 1140, 2, 1, 10},   {"Hips", 1120, 2, 1, 20},  {"Hips", 1130, 2, 2, 31},
      {"Chest", 1140, 2, 1, -5},  {"Chest", 1120, 2, 2, -9}, {"Chest", 1130, 2, 2, -10},
      {"Neck", 1120, 2, 1, 45},   {"Neck", 1120, 2, 2, -45},
  };
  for (const Expect& v : values) {
    Element* e = Named(v.element);
    ASSERT_NE(e, nullptr) << v.element;
    // The values have passed through decimal text, so they are compared with a tolerance.
    EXPECT_NEAR(Sample(e, v.id, v.component, v.frame), v.value, 1e-5) << v.element << " " << v.id << " " << v.frame;
  }
  MotionImport_Release(back);
}

TEST_F(BvhExportTest, AnElementAtRestWritesNoChannelsAndOrderThreeListsZXY) {
  Element* still = Element_Create(kKindEffector);
  Element_AddToScene(still);
  MotionExportSettings settings = Bvh(1, 3, {still});
  const auto out = ScratchPath("still.bvh");
  ASSERT_TRUE(MotionExport_WriteFile(settings, Atlas::FS_Locator(out.c_str())));
  const std::string text = ReadText(out);
  EXPECT_EQ(text.find("CHANNELS"), std::string::npos) << text;
  EXPECT_NE(text.find("Frames:     3\n"), std::string::npos) << text;
  // Without channels each frame is an empty line: one line feed ends the frame time, three more
  // stand for the three frames.
  EXPECT_NE(text.find("Frame Time: 0.033333\n\n\n\n"), std::string::npos) << text;

  const double turned[3] = {10, 20, 30};  // x, y, z
  // Turning the element brings in the three rotation channels only; it still sits at the origin,
  // so no position is listed and the count is 3, not 6.
  Element_SetRotation(still, turned, 7, 5);
  settings = Bvh(1, 1, {still});
  ASSERT_TRUE(MotionExport_WriteFile(settings, Atlas::FS_Locator(out.c_str())));
  const std::string turnedText = ReadText(out);
  EXPECT_NE(turnedText.find("CHANNELS  3 Zrotation\tXrotation\tYrotation\t\n"), std::string::npos) << turnedText;
}

TEST_F(BvhExportTest, ACancelledOrFailedExportLeavesTheOldFileAlone) {
  MotionImportState state;
  ASSERT_TRUE(ImportOntoNewScene(state, Fixture("walk.bvh")));
  MotionImport_Release(state);
  const std::string old = "the user's old file\n";
  const auto target = Scratch("target.bvh", old);
  // Different counts make the cancel fall at different points of the same export.
  for (int looks : {1, 2, 4, 6}) {
    CancelAfter cancel(looks);
    BusyCursor::Install(&cancel);
    MotionExportSettings settings = Bvh(1, 2, {Named("Hips"), Named("Chest"), Named("Neck")});
    EXPECT_FALSE(MotionExport_WriteFile(settings, Atlas::FS_Locator(target.c_str()))) << looks;
    EXPECT_EQ(ReadText(target), old) << looks;
    EXPECT_TRUE(feedback_.alerts.empty()) << "a cancel is not an error";
    // The service is a local of this round and must be taken out before it goes out of scope.
    BusyCursor::Install(nullptr);
  }
  // The folder holds target.bvh alone; a temporary file left by any of the four cancelled rounds
  // would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch_), std::filesystem::directory_iterator()), 1)
      << "no partial file is left beside it";

  MotionExportSettings settings = Bvh(1, 2, {Named("Hips")});
  // The folder does not exist, so the file cannot be opened. Unlike a cancel, this must raise an
  // alert.
  const auto nowhere = ScratchPath("no such folder") / "out.bvh";
  EXPECT_FALSE(MotionExport_WriteFile(settings, Atlas::FS_Locator(nowhere.c_str())));
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_NE(feedback_.alerts[0].find("could not be written"), std::string::npos) << feedback_.alerts[0];

  // Cleared so that the next count of one covers the empty export alone.
  feedback_.alerts.clear();
  MotionExportSettings empty = Bvh(1, 2, {});
  EXPECT_FALSE(MotionExport_WriteFile(empty, Atlas::FS_Locator(target.c_str())));
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0], "There is no element to export.");
}

TEST_F(BvhExportTest, TheListTakesTheFirstSelectedElementOrEveryCandidate) {
  Element* a = Element_Create(kKindEffector);
  Element* b = Element_Create(kKindEffector);
  Element* c = Element_Create(kKindEffector);
  for (Element* e : {a, b, c}) Element_AddToScene(e);
  Element_SetSelected(b, true);
  Element_SetSelected(c, true);
  const std::vector<Element*> candidates = {a, b, c};
  MotionExportSettings settings;
  MotionExportSettings_Init(settings, kExportBVH);
  EXPECT_EQ(settings.selectionMode, kExportWholeList);
  ASSERT_TRUE(MotionExport_BuildList(settings, &candidates));
  EXPECT_EQ(settings.entries.size(), 3u);
  // The same settings are built a second time: the list is replaced, not added to, and shrinks
  // from three entries to one. Both b and c are selected, and b wins because it comes first among
  // the candidates.
  settings.selectionMode = kExportSelected;
  ASSERT_TRUE(MotionExport_BuildList(settings, &candidates));
  ASSERT_EQ(settings.entries.size(), 1u);
  EXPECT_EQ(settings.entries[0].element, b);
  EXPECT_FALSE(MotionExport_BuildList(settings, nullptr));
  // Null settings are allowed here and give fixed answers, 2 decimals and format 0.
  EXPECT_EQ(MotionExportSettings_GetDecimals(nullptr), 2);
  EXPECT_EQ(MotionExportSettings_Format(nullptr), 0);
}

}  // namespace
