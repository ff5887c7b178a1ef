// The checks the control-file writer makes of a map's image before it writes
// the map, and the frame totals one job gives its maps.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <string>

#include "animator/files/tests/recording_feedback.h"
#include "animator/materials/maps/image_frame_count_cache.h"
#include "animator/materials/maps/map_image_checks.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/scene_start.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/tests/resource_test_files.h"
#include "base/tests/scratch_folder.h"

namespace {

// Puts maps of chosen shapes, blend levels and frame counts through the checks and reads each
// result twice: from the return value and from the alerts that reach the recording feedback. The
// fixture starts the scene once, then gives each test a group named Ball and installs its feedback
// as the receiver of alerts. The shape and camera-image tests set the map's fields by hand and
// name files they do not write. The frame-count and image-info tests write small PNGs to a scratch
// folder and register the media engines before asking about them.
struct MapFree {
  void operator()(MapRecord* m) const { MapRecordFree(m); }
};
using Map = std::unique_ptr<MapRecord, MapFree>;

class MapImageChecksTest : public ::testing::Test {
 protected:
  // Runs once, before the first SetUp, so the scene is started before an element is built. The
  // handle is static because this function and TearDownTestSuite are static and share it.
  static void SetUpTestSuite() {
    Scene_Start();
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  // The name is set because the shape tests look for "Ball" in quotes in the alert text: an alert
  // has to say which element the map belongs to.
  void SetUp() override {
    Element_InitFull(&owner, kKindGroup);
    FWStr<31> name("Ball");
    Element_SetName(&owner, name);
    UserFeedback::Install(&feedback);
  }
  // The installed pointer leads to a member of this fixture, so it is taken out before the fixture
  // is destroyed.
  void TearDown() override { UserFeedback::Install(nullptr); }
  // The default type 11 serves the environment tests; the camera test passes 21 and the image
  // tests 5. The maps are locals of a test body, so they are freed before the owner they were made
  // for.
  Map NewMap(std::int16_t role, std::int16_t projection, std::int16_t type = 11) {
    return Map(MapRecordCreate(&owner, role, projection, type, 1, nullptr));
  }
  Element owner;
  RecordingFeedback feedback;
  static inline int resources_ = 0;
};

TEST_F(MapImageChecksTest, AnEnvironmentImageMustSuitItsProjection) {
  // Projection 9 wants 3 by 4 equal squares, as 300 by 400 gives with squares of 100; projection 8
  // wants equal sides. The rows of 0 by 0 would meet a bare comparison of the sides, so they show
  // that an empty image is refused as well. Projection 1001 goes by the frames and passes at 0 by
  // 0 with six; projections 7 and 2 ask nothing of the shape.
  struct Case {
    std::int16_t projection;
    std::int32_t width, height, frames;
    const char* alert;  // a part of the item's text, or null when it passes
  } cases[] = {
      {9, 300, 400, 0, nullptr},       {9, 400, 300, 0, "is no cross"},  {9, 0, 0, 0, "is no cross"},
      {9, 3, 0, 0, "is no cross"},     {8, 256, 256, 0, nullptr},        {8, 256, 255, 0, "is not square"},
      {8, 0, 0, 0, "is not square"},   {1001, 0, 0, 5, "six frames"},    {1001, 0, 0, 6, nullptr},
      {7, 0, 0, 0, nullptr},           {2, 10, 700, 0, nullptr},
  };
  for (const Case& c : cases) {
    // The fixture serves every row, so without clearing, the count of one alert below would
    // include those of earlier rows.
    feedback.alerts.clear();
    feedback.alertKinds.clear();
    Map map = NewMap(2, c.projection);
    map->imageRect = FWRect(0, 0, std::int16_t(c.width), std::int16_t(c.height));
    map->frameCountOverride = c.frames;
    // The alert must hold the name directly between quotes, so the file's name is quoted without
    // its folders, and a space in it does no harm.
    const VideoImage::Vid_FileLocator image(Atlas::FS_Locator("/tmp/maps/sky cross.png"));
    const bool passes = MapRecordCheckImageShape(*map, image);
    const std::string what = std::to_string(c.projection) + " " + std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(passes, c.alert == nullptr) << what;
    if (!c.alert) {
      EXPECT_TRUE(feedback.alerts.empty()) << what;
      continue;
    }
    // This has to stop the test on failure, since the next lines index the first alert.
    ASSERT_EQ(feedback.alerts.size(), 1u) << what;
    EXPECT_EQ(feedback.alertKinds[0], kAlertNote);
    const std::string& text = feedback.alerts[0];
    EXPECT_NE(text.find(c.alert), std::string::npos) << text;
    EXPECT_NE(text.find("\"sky cross.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Ball\""), std::string::npos) << text;
  }
}

// The list form a job runs: every image that does not suit its map gets a
// line of the one alert; those that suit are not named.
TEST_F(MapImageChecksTest, EveryImageThatDoesNotSuitItsMapIsNamedInOneAlert) {
  // Two maps fail for different reasons and the good one is placed between them in the list below,
  // so the check must go on past a failure and past a success.
  Map cross = NewMap(2, 9), probe = NewMap(2, 8), good = NewMap(2, 9);
  cross->imageRect = FWRect(0, 0, 400, 300);
  probe->imageRect = FWRect(0, 0, 256, 255);
  good->imageRect = FWRect(0, 0, 300, 400);
  const auto file = [](const char* name) {
    return VideoImage::Vid_FileLocator(Atlas::FS_Locator((std::string("/tmp/maps/") + name).c_str()));
  };
  EXPECT_FALSE(MapRecordCheckImageShapes({{cross.get(), file("sky.png")}, {good.get(), file("good.png")},
                                          {probe.get(), file("probe.png")}}));
  ASSERT_EQ(feedback.alerts.size(), 1u);
  const std::string& text = feedback.alerts[0];
  EXPECT_NE(text.find("\"sky.png\""), std::string::npos) << text;
  EXPECT_NE(text.find("is no cross"), std::string::npos) << text;
  EXPECT_NE(text.find("\"probe.png\""), std::string::npos) << text;
  EXPECT_NE(text.find("is not square"), std::string::npos) << text;
  EXPECT_LT(text.find("sky.png"), text.find("probe.png")) << "in the job's order";
  EXPECT_EQ(text.find("good.png"), std::string::npos) << text;
  feedback.alerts.clear();
  EXPECT_TRUE(MapRecordCheckImageShapes({{good.get(), file("good.png")}}));
  // A job without images passes and raises no alert.
  EXPECT_TRUE(MapRecordCheckImageShapes({}));
  EXPECT_TRUE(feedback.alerts.empty());
}

TEST_F(MapImageChecksTest, ACameraImageMapBlendsByLevel18Or19) {
  // 17 and 20 lie just outside the accepted pair, so a range that is one too wide at either end
  // fails here.
  for (std::int32_t level : {0, 1, 17, 18, 19, 20}) {
    feedback.alerts.clear();
    Map map = NewMap(1, 1, 21);
    map->multiplyLevel = level;
    map->imageFile.SetSource(Atlas::FS_Locator("/tmp/maps/plate.png"), false);
    const bool fits = level == 18 || level == 19;
    EXPECT_EQ(MapRecordCheckCameraImage(*map), fits) << level;
    ASSERT_EQ(feedback.alerts.size(), fits ? 0u : 1u) << level;
    if (!fits) EXPECT_NE(feedback.alerts[0].find("\"plate.png\""), std::string::npos) << feedback.alerts[0];
  }
}

// Writes a 2 by 2 RGB image: 2 * 2 * 3 = 12 bytes, each 0x40. libpng's simplified writer needs the
// structure zeroed with its version set; a row stride of 0 means packed rows. A failed ASSERT
// leaves this helper but not the calling test.
void WritePng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png.height = 2;
  png.format = PNG_FORMAT_RGB;
  const std::string pixels(std::size_t(PNG_IMAGE_SIZE(png)), '\x40');
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
}

TEST_F(MapImageChecksTest, OneJobProbesEachSequenceOnceAndAMapsOwnCountNeedsNoProbe) {
  ScratchFolder folder;
  VideoImage::Vid_RegisterEngines();
  // Counting from 101 to 110 keeps the numbers at three digits, so the ten names form one unbroken
  // run.
  for (int i = 1; i <= 10; ++i) WritePng(folder.Path(("walk" + std::to_string(100 + i) + ".png").c_str()));
  int probes = 0;
  // Counts the calls and passes them on to the real probe, so the totals below still come from the
  // files on disk.
  ImageFrameCountCache cache([&](VideoImage::Vid_FileLocator& file, std::int32_t* frames) {
    ++probes;
    return ImageFrameCountCache::ProbeFile(file, frames);
  });
  Atlas::FS_Locator first(folder.Path("walk101.png").c_str());
  first.SetKind(Atlas::MakeFourCC("PNGf"));
  Map a = NewMap(1, 1, 5), b = NewMap(1, 1, 5), own = NewMap(1, 1, 5), gone = NewMap(1, 1, 5);
  a->imageFile.SetSource(first, true);
  b->imageFile.SetSource(first, true);
  own->imageFile.SetSource(first, true);
  // 12 differs from the ten files of the run, so the total shows which source was used.
  own->frameCountOverride = 12;
  gone->imageFile.SetSource(Atlas::FS_Locator(folder.Path("gone.png").c_str()), false);
  cache.AssignFrameCount(*own);
  EXPECT_EQ(own->sequence.words[2], 12);
  EXPECT_EQ(probes, 0) << "a map's own count asks no file";
  b->frameCountOverride = -3;  // as a damaged project gives it
  cache.AssignFrameCount(*a);
  cache.AssignFrameCount(*b);
  cache.AssignFrameCount(*a);
  EXPECT_EQ(a->sequence.words[2], 10);
  EXPECT_EQ(b->sequence.words[2], 10) << "a count below 0 is no count";
  // Three calls for two maps on the same first frame cost one probe; the entry belongs to the file
  // and not to the map.
  EXPECT_EQ(probes, 1);
  // The old 4 has to be overwritten with 0, or the map would keep a total for a file that is gone.
  gone->sequence.words[2] = 4;  // an earlier job's count
  cache.AssignFrameCount(*gone);
  cache.AssignFrameCount(*gone);
  EXPECT_EQ(gone->sequence.words[2], 0);
  EXPECT_EQ(probes, 1) << "a missing file is not probed";
  EXPECT_EQ(cache.Find(gone->imageFile), 0);

  // The next job counts again: the sequence has lost a frame since.
  ASSERT_EQ(std::remove(folder.Path("walk110.png").c_str()), 0);
  // A new cache holds no totals, so it looks at the disk again and finds 10 - 1 = 9. It is built
  // without a counting probe and uses its default.
  ImageFrameCountCache next;
  next.AssignFrameCount(*a);
  EXPECT_EQ(a->sequence.words[2], 9);
  VideoImage::Vid_DisposeInventories();
}

// What a map's image holds, as the render word and the dialogs ask it: its
// size, depth, frames and the name of its format; nothing for a map whose
// file is missing or that is no image kind.
TEST_F(MapImageChecksTest, AMapsImageInfoGivesItsSizeDepthFramesAndFormat) {
  ScratchFolder folder;
  VideoImage::Vid_RegisterEngines();
  WritePng(folder.Path("plate.png"));
  Atlas::FS_Locator png(folder.Path("plate.png").c_str());
  png.SetKind(Atlas::MakeFourCC("PNGf"));
  Map map = NewMap(1, 1, 5);
  map->imageFile.SetSource(png, false);
  FWPoint size;
  std::int16_t depth = 0;
  std::int32_t frames = 0;
  FWDynamicString format;
  ASSERT_TRUE(MapImageInfo(map.get(), &size, &depth, &frames, &format));
  EXPECT_EQ(size.h, 2);
  EXPECT_EQ(size.v, 2);
  // Three channels of 8 bits make 24.
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(std::string(format.Data(), format.Length()), "PNG");
  EXPECT_TRUE(MapImageInfo(map.get(), nullptr, nullptr, nullptr, nullptr)) << "every out is optional";

  // This map names the same file that has just been read with success, so its failure comes from
  // the kind of map.
  Map cube = NewMap(2, 4);
  cube->imageFile.SetSource(png, false);
  Map gone = NewMap(1, 1, 5);
  gone->imageFile.SetSource(Atlas::FS_Locator(folder.Path("gone.png").c_str()), false);
  for (const Map* m : {&cube, &gone}) {
    // Values no image would give, set anew for each map, so that a write before the failure is
    // noticed.
    depth = -7;
    format = "kept";
    EXPECT_FALSE(MapImageInfo(m->get(), &size, &depth, &frames, &format));
    EXPECT_EQ(depth, -7) << "nothing filled";
    EXPECT_EQ(std::string(format.Data(), format.Length()), "kept");
  }
}

}  // namespace
