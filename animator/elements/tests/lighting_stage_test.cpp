// Lighting stages: the new stage, its light set, what each light is, the
// colours taken from an image, copies, and what the render hand-off reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/elements/lighting_stage_element.h"
#include "animator/elements/tests/halves_image.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/files/lighting_stage_chunks.h"
#include "animator/handoff/light_render_services.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_file_locator.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/kind_channel_tables.h"
#include "base/files/strm_memory_stream.h"
#include "framework/draw/image_buffer.h"

namespace {

using light_test::LightTest;

class LightingStageTest : public LightTest {
 protected:
  StageElement* NewStage(std::int16_t type = kStageDome, std::int32_t count = 20) {
    StageElement* s = LightingStage_Record(Add(kKindLightingStage));
    LightingStageSetType(s, type);
    LightingStageSetLightCount(s, count);
    return s;
  }
  static std::array<double, 3> Position(const StageElement* s, std::int32_t i) {
    std::array<double, 3> p;
    LightingStageSpotPosition(s, i, p.data());
    return p;
  }
  static std::array<double, 3> Direction(const StageElement* s, std::int32_t i) {
    std::array<double, 3> d;
    LightingStageSpotDirection(s, i, d.data());
    return d;
  }
  static double Length(const std::array<double, 3>& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }
  // A 32-bit image of the size whose pixels `paint` gives, column and row.
  template <typename Paint>
  static std::unique_ptr<ImageBuffer> Image(int width, int height, Paint paint) {
    auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height));
    image->Allocate();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image->Row32(y)[x] = paint(x, y);
    return image;
  }
  // A numbered sequence of solid frames, one colour each, as a locator.
  VideoImage::Vid_FileLocator Sequence(const std::string& stem, int width, int height,
                                       const std::vector<std::uint32_t>& colours) {
    std::string first;
    for (std::size_t f = 0; f < colours.size(); ++f) {
      const std::string path = light_test::WriteSolidPng(folder_ + "/" + stem + "000" + std::to_string(f + 1) + ".png",
                                                         width, height, colours[f]);
      if (first.empty()) first = path;
    }
    VideoImage::Vid_RegisterEngines();
    VideoImage::Vid_FileLocator frames(Atlas::FS_Locator(first.c_str()), true);
    VideoImage::Vid_SetLocatorKindFromContent(frames);
    return frames;
  }
  static void Sample(StageElement* s, ImageBuffer& image) {
    ImageBuffer none;
    LightingStageSampleBuffers(*s, image, none);
  }
};

TEST_F(LightingStageTest, ANewStageIsADomeOfTwentyLightsWithItsChannels) {
  StageElement* s = LightingStage_Record(Add(kKindLightingStage));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mode, kStageDome);
  EXPECT_EQ(LightingStageGetLightCount(s), 20);
  EXPECT_EQ(s->stag, 1.0);
  EXPECT_EQ(s->dome, 2.0);
  EXPECT_EQ(std::vector<double>(s->boxx, s->boxx + 3), (std::vector<double>{1, 2, 1}));
  EXPECT_EQ(LightingStageGetLightMode(s), 1);
  EXPECT_EQ(LightingStageGetModeWord(s), 1);
  EXPECT_EQ(s->linkMask, 0xFFFFFFFFu);
  EXPECT_EQ(s->flags[kStageRangeOn], 1);
  EXPECT_EQ(s->flags[kStageShadowsOn], 0);
  EXPECT_EQ(s->flags[kStageLightsViews], 1);
  EXPECT_EQ(s->luxv, 2000.0);
  const std::vector<std::int32_t> ids = ChannelIds(s);
  for (std::int32_t id : {1000, 1970, 1120, 1130, 1140, 1200, 1210, 1220, 2000, 3000, 2020, 2010, 3010, 4010, 4020,
                          4030, 4040, 4050, 4060, 4070, 4080, 4000, 4090, 4100, 4120, 4110})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  EXPECT_EQ(Kind_ChannelCount(kKindLightingStage), 23);
  for (std::int32_t row = 1; row <= 23; ++row) EXPECT_NE(Kind_ChannelAt(kKindLightingStage, row), 4120) << row;
  EXPECT_EQ(Scalar(s, 4010), 1280.0);
  EXPECT_EQ(Scalar(s, 4120), 2.0);
  EXPECT_EQ(LightingStageChannelNameId(1970), 0);
  EXPECT_EQ(LightingStageChannelSlot(4120), 342);
}

TEST_F(LightingStageTest, ADomesLightsLieOnItsUpperHalfAimedAtTheCentre) {
  StageElement* s = NewStage(kStageDome, 20);
  EXPECT_EQ(Position(s, 0), (std::array<double, 3>{0, 2, 0}));
  for (std::int32_t i = 0; i < 20; ++i) {
    const auto p = Position(s, i), d = Direction(s, i);
    EXPECT_NEAR(Length(p), 2.0, 1e-6) << i;
    EXPECT_GE(p[1], 0) << i;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(d[k], -p[k] / 2, 1e-6) << i;
    EXPECT_NEAR(LightingStageSpotConeAngle(s, i), 53.13, 0.01) << i;
  }
  // A sphere reaches both halves; its first light is on top.
  StageElement* sphere = NewStage(kStageSphere, 40);
  EXPECT_GT(Position(sphere, 0)[1], 0);
  bool below = false;
  for (std::int32_t i = 0; i < 40; ++i) below = below || Position(sphere, i)[1] < 0;
  EXPECT_TRUE(below);
}

TEST_F(LightingStageTest, ABoxsLightsLieOnItsCeilingAndTheirConesCoverTheStage) {
  StageElement* s = NewStage(kStageBox, 20);
  for (std::int32_t i = 0; i < 20; ++i) {
    const auto p = Position(s, i);
    EXPECT_FLOAT_EQ(p[1], 2) << i;
    EXPECT_LE(std::fabs(p[0]), 1) << i;
    EXPECT_LE(std::fabs(p[2]), 1) << i;
    EXPECT_NEAR(LightingStageSpotConeAngle(s, i), 2 * std::atan(1 / Length(p)) * 57.29578, 1e-4) << i;
  }
  EXPECT_EQ(Position(s, 0), (std::array<double, 3>{0, 2, 0}));
  s->stag = 0;
  EXPECT_EQ(LightingStageSpotConeAngle(s, 3), 2.0);
  StageElement* flat = NewStage(kStageDome, 5);
  flat->dome = 0;
  EXPECT_EQ(LightingStageSpotConeAngle(flat, 0), 2.0);
}

TEST_F(LightingStageTest, CountsRunFromNoLightsToAThousand) {
  StageElement* none = NewStage(kStageDome, 0);
  EXPECT_EQ(LightingStageGetLightCount(none), 0);
  EXPECT_EQ(Position(none, 0), (std::array<double, 3>{0, 2, 0}));
  EXPECT_EQ(Direction(none, 0), (std::array<double, 3>{0, -1, 0}));
  EXPECT_EQ(LightingStageSpotColour(none, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 0}));
  EXPECT_EQ(LightingStageSpotWeight(none, 0), 0.0f);
  // Every light of a thousand is placed, however crowded the disc becomes.
  StageElement* many = NewStage(kStageSphere, 1000);
  ASSERT_EQ(LightingStageGetLightCount(many), 1000);
  for (std::int32_t i = 0; i < 1000; ++i) ASSERT_NEAR(Length(Position(many, i)), 2.0, 1e-5) << i;
  LightingStageSetLightCount(many, 5000);
  EXPECT_EQ(LightingStageGetLightCount(many), kLightingStageMaxLights);
  LightingStageSetLightCount(many, -3);
  EXPECT_EQ(LightingStageGetLightCount(many), 0);
  // Two lights: the second on the rim.
  StageElement* two = NewStage(kStageDome, 2);
  EXPECT_NEAR(Position(two, 1)[1], 0, 1e-3);
  EXPECT_NEAR(Length(Position(two, 1)), 2, 1e-6);
}

TEST_F(LightingStageTest, OneTypeAndCountAlwaysGiveTheSameLights) {
  for (std::int16_t type : {kStageDome, kStageBox, kStageSphere}) {
    SCOPED_TRACE(type);
    StageElement* a = NewStage(type, 30);
    StageElement* b = NewStage(type, 30);
    for (std::int32_t i = 0; i < 30; ++i) EXPECT_EQ(Position(a, i), Position(b, i)) << i;
    const auto kept = Position(a, 7);
    LightingStageSetLightCount(a, 12);
    EXPECT_NE(Position(a, 7), kept) << "another count, other lights";
    LightingStageSetLightCount(a, 30);
    EXPECT_EQ(Position(a, 7), kept);
  }
}

TEST_F(LightingStageTest, WithoutAnImageEveryLightIsWhiteWithAnEqualShare) {
  StageElement* s = NewStage(kStageDome, 8);
  for (std::int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(LightingStageSpotColour(s, i), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_FLOAT_EQ(LightingStageSpotWeight(s, i), 1.0f / 8);
  }
  EXPECT_EQ(LightingStageSpotColour(s, 8), (std::array<std::uint8_t, 4>{255, 0, 0, 0})) << "outside the set";
}

// A latitude-longitude image red on its left half and blue on its right.
TEST_F(LightingStageTest, ALatitudeLongitudeImageColoursEachSideOfTheDome) {
  StageElement* s = NewStage(kStageDome, 20);
  s->dmap = 1;
  auto image = Image(128, 64, [](int x, int) { return x < 64 ? 0xFFFF0000u : 0xFF0000FFu; });
  s->mapp.rects[1] = FWRect(0, 0, 128, 64);
  Sample(s, *image);
  ASSERT_EQ(s->lightColours.size(), 20u);
  double total = 0;
  int sided = 0;
  for (std::int32_t i = 0; i < 20; ++i) {
    total += s->lightWeights[std::size_t(i)];
    const auto& c = s->lightColours[std::size_t(i)];
    const auto p = Position(s, i);
    // The image's left half lies over the dome's +z side, its right half
    // over -z; lights near the dividing line see both.
    if (std::fabs(p[2]) < 0.5) continue;
    ++sided;
    if (p[2] > 0) EXPECT_GT(c[1], 2 * c[3]) << i << " should be red";
    else EXPECT_GT(c[3], 2 * c[1]) << i << " should be blue";
  }
  EXPECT_GT(sided, 10);
  EXPECT_NEAR(total, 1.0, 1e-6);
}

// The same image as a PNG file the stage loads: the crop and bounds come
// from the file, and each light's colour and share from its pixels.
TEST_F(LightingStageTest, AStageTakesItsColoursFromAnImageFile) {
  const std::string path = folder_ + "/halves.png";
  std::string error;
  ASSERT_TRUE(WriteRedBlueHalvesPng(path, error)) << error;
  VideoImage::Vid_RegisterEngines();  // as the program's start does
  StageElement* s = NewStage(kStageDome, 20);
  s->dmap = 1;
  LightingStageLoadImage(s, VideoImage::Vid_FileLocator(Atlas::FS_Locator(path.c_str())));
  EXPECT_TRUE(LightingStageHasImage(s));
  EXPECT_EQ(s->mapp.rects[1], FWRect(0, 0, 128, 64)) << "an empty crop takes the image's bounds";
  double total = 0;
  for (std::int32_t i = 0; i < 20; ++i) {
    const auto c = LightingStageSpotColour(s, i);
    total += LightingStageSpotWeight(s, i);
    const auto p = Position(s, i);
    if (std::fabs(p[2]) < 0.5) continue;
    if (p[2] > 0) EXPECT_GT(c[1], 2 * c[3]) << i;
    else EXPECT_GT(c[3], 2 * c[1]) << i;
  }
  EXPECT_NEAR(total, 1.0, 1e-5);
  // A file that is gone leaves the lights white.
  StageElement* gone = NewStage(kStageDome, 4);
  LightingStageLoadImage(gone, VideoImage::Vid_FileLocator(Atlas::FS_Locator((folder_ + "/gone.png").c_str())));
  EXPECT_EQ(LightingStageSpotColour(gone, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

// A numbered sequence of one colour per frame: the lights take the frame the
// image's timing gives the current scene frame.
TEST_F(LightingStageTest, ASequenceIsSampledAtTheFrameItsTimingGives) {
  const VideoImage::Vid_FileLocator frames = Sequence("take", 8, 8, {0xFF0000u, 0x00FF00u, 0x0000FFu});
  StageElement* s = NewStage(kStageBox, 4);
  LightingStageLoadImage(s, frames);
  EXPECT_EQ(s->mapp.sequence.words[0], 1);
  EXPECT_EQ(s->mapp.sequence.words[1], 3);
  EXPECT_EQ(s->mapp.sequence.words[2], 3);

  auto rgb = [](const std::array<std::uint8_t, 4>& c) {
    return std::uint32_t(c[1]) << 16 | std::uint32_t(c[2]) << 8 | c[3];
  };
  const std::int32_t kept = gProjectTime.currentFrame;
  const struct Case {
    std::int32_t start, sceneFrame;
    std::uint32_t colour;
  } cases[] = {{1, 1, 0xFF0000u}, {1, 2, 0x00FF00u}, {1, 3, 0x0000FFu}, {1, 4, 0xFF0000u}, {2, 1, 0x00FF00u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", scene frame " << c.sceneFrame);
    s->mapp.sequence.words[0] = c.start;
    gProjectTime.currentFrame = c.sceneFrame;
    EXPECT_EQ(LightingStageImageFrame(*s, c.sceneFrame), (c.start - 1 + c.sceneFrame - 1) % 3 + 1);
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(rgb(LightingStageSpotColour(s, i)), c.colour) << i;
  }
  gProjectTime.currentFrame = kept;
}

// Timing read from a damaged file still names one of the image's frames.
// Reopening refreshes a stage's image from its file: the bounds and the
// frame total come from the file, the timing chosen for it stays as saved.
TEST_F(LightingStageTest, AReopenedStageKeepsTheTimingChosenForItsSequence) {
  const VideoImage::Vid_FileLocator frames = Sequence("shot", 8, 4, {0x102030u, 0x204060u, 0x306090u, 0x4080C0u, 0x50A0F0u});
  StageElement* s = NewStage(kStageDome, 4);
  LightingStageLoadImage(s, frames);
  ASSERT_EQ(s->mapp.sequence.words[2], 5);
  s->mapp.sequence.words[0] = 3;  // as items 56 and 57 set them
  s->mapp.sequence.words[1] = 2;
  s->mapp.sequence.last = 1;
  s->mapp.rects[1] = FWRect(1, 1, 6, 3);
  const MovieSequence chosen = s->mapp.sequence;

  Atlas::Strm_MemoryStream saved;
  WriteLightingStageList(saved);
  Element_RemoveFromScene(s, false);  // frees it
  ASSERT_EQ(Element_FirstOfKind(kKindLightingStage), nullptr);
  saved.SetPosition(12);  // past the list's FORM header
  ReadLightingStageList(saved, std::uint32_t(saved.Size() - 12), 4500);
  StageElement* back = LightingStage_Record(Element_FirstOfKind(kKindLightingStage));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->mapp.sequence.words[0], chosen.words[0]);
  EXPECT_EQ(back->mapp.sequence.words[1], chosen.words[1]);
  EXPECT_EQ(back->mapp.sequence.words[2], 5);
  EXPECT_EQ(back->mapp.sequence.last, chosen.last);
  EXPECT_EQ(back->mapp.sequence.rate, chosen.rate);
  EXPECT_EQ(back->mapp.rects[0], FWRect(0, 0, 8, 4));
  EXPECT_EQ(back->mapp.rects[1], FWRect(1, 1, 6, 3));
}

TEST_F(LightingStageTest, DamagedTimingStillNamesAFrameOfTheImage) {
  StageElement* s = NewStage(kStageBox, 4);
  const std::int32_t big = std::numeric_limits<std::int32_t>::max(), small = std::numeric_limits<std::int32_t>::min();
  const struct Case {
    std::int32_t start, count, total;
    double rate;
  } cases[] = {{small, 3, 3, 1}, {0, 3, 3, 1}, {big, 3, 3, 1}, {1, -7, 3, 1}, {1, 3, 3, std::nan("")},
               {2, big, big, 1e300}, {1, 3, -4, 1}};
  for (const Case& c : cases) {
    s->mapp.sequence.words[0] = c.start;
    s->mapp.sequence.words[1] = c.count;
    s->mapp.sequence.words[2] = c.total;
    s->mapp.sequence.rate = c.rate;
    for (std::int32_t frame : {1, 2, 1000, big}) {
      const std::int32_t f = LightingStageImageFrame(*s, frame);
      EXPECT_GE(f, 1) << c.start << " " << c.count << " " << c.total << " at " << frame;
      EXPECT_LE(f, std::max(1, c.total)) << c.start << " " << c.count << " " << c.total << " at " << frame;
    }
  }
}

TEST_F(LightingStageTest, SamplingCornerCases) {
  // All black: every light takes an equal share.
  StageElement* s = NewStage(kStageDome, 20);
  auto black = Image(64, 64, [](int, int) { return 0xFF000000u; });
  s->mapp.rects[1] = FWRect(0, 0, 64, 64);
  Sample(s, *black);
  for (float w : s->lightWeights) EXPECT_FLOAT_EQ(w, 1.0f / 20);
  // A crop larger than the image is taken inside it; many lights on a tiny
  // image read one pixel each, inside the crop.
  for (std::int32_t count : {20, 1000}) {
    StageElement* t = NewStage(kStageBox, count);
    auto green = Image(4, 4, [](int, int) { return 0xFF00FF00u; });
    t->mapp.rects[1] = FWRect(-50, -50, 300, 300);
    Sample(t, *green);
    ASSERT_EQ(t->lightColours.size(), std::size_t(count));
    for (const auto& c : t->lightColours) EXPECT_EQ(c, (std::array<std::uint8_t, 4>{255, 0, 255, 0})) << count;
  }
  // Placements a damaged file gives (not numbers, far off the disc or the
  // ceiling) read a pixel of the crop all the same.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::int16_t type : {kStageDome, kStageBox}) {
    StageElement* d = NewStage(type, 20);
    auto red = Image(64, 64, [](int, int) { return 0xFFFF0000u; });
    d->mapp.rects[1] = FWRect(0, 0, 64, 64);
    double* first = type == kStageBox ? d->shortEntries[0].direction : d->longEntries[0].position;
    double* second = type == kStageBox ? d->shortEntries[1].direction : d->longEntries[1].position;
    first[0] = nan, first[1] = nan;
    second[0] = 0, second[1] = 1e300;  // at the edge of the disc or of the ceiling
    Sample(d, *red);
    ASSERT_EQ(d->lightColours.size(), 20u);
    for (int i : {0, 1}) EXPECT_EQ(d->lightColours[std::size_t(i)], (std::array<std::uint8_t, 4>{255, 255, 0, 0})) << type << " " << i;
  }
  // No lights: nothing is sampled.
  StageElement* none = NewStage(kStageDome, 0);
  Sample(none, *black);
  EXPECT_TRUE(none->lightColours.empty());
}

TEST_F(LightingStageTest, ACopyKeepsTheSettingsAndTheLights) {
  StageElement* s = NewStage(kStageSphere, 12);
  s->uniformScale = 1;
  s->luxv = 123.5;
  s->stag = 0.25;
  Element* master = NewLight();
  LightOrStageSetMaster(s, master);
  StageElement* t = NewStage(kStageDome, 3);
  CopyLightingStageElement(s, t);
  EXPECT_EQ(t->masterLight, master);
  EXPECT_EQ(Atlas::ObjectNodeFindAttachment(t, kAttachLightOrMaterial), master) << "the evaluation order reads it";
  EXPECT_EQ(t->uniformScale, 1);
  EXPECT_EQ(t->luxv, 123.5);
  EXPECT_EQ(t->mode, kStageSphere);
  ASSERT_EQ(LightingStageGetLightCount(t), 12);
  for (std::int32_t i = 0; i < 12; ++i) EXPECT_EQ(Position(t, i), Position(s, i)) << i;
  EXPECT_EQ(LightingStageSpotConeAngle(t, 0), LightingStageSpotConeAngle(s, 0));
}

// A copy that fails part-way leaves the target, which the caller owns, a
// valid stage: the caller frees it once (a second free would be caught by
// the address sanitizer).
TEST_F(LightingStageTest, ACopyThatThrowsPartWayLeavesTheTargetToItsOwner) {
  StageElement* s = NewStage(kStageSphere, 12);
  Atlas::ObjectNode fakeConstraints;
  s->constraints = &fakeConstraints;
  EXPECT_CALL(rigging_, ConstraintListFromTargets(::testing::_, ::testing::_))
      .WillOnce(::testing::Throw(std::runtime_error("copy")));
  Element* target = Element_Create(kKindLightingStage);
  EXPECT_THROW(CopyLightingStageElement(s, target), std::runtime_error);
  s->constraints = nullptr;
  ASSERT_EQ(LightingStage_Record(target), target);
  EXPECT_NE(Element_GetChannels(target), nullptr);
  FreeLightingStageElement(target);
}

// The render hand-off's questions: world places, cone, share, settings.
TEST_F(LightingStageTest, TheHandOffReadsEachLightInTheWorld) {
  StageElement* s = NewStage(kStageDome, 4);
  s->transform.m[5].m[3][1] = 5;  // the stage stands 5 up
  LightRenderServices* render = LightRender::Get();
  ASSERT_NE(render, nullptr);
  const StageSettings settings = render->GetStageSettings(s);
  EXPECT_EQ(settings.lightCount, 4);
  EXPECT_EQ(settings.kind, 1);
  EXPECT_TRUE(settings.rangeOn);
  double p[3], aim[3];
  // The hand-off numbers the lights from 1: its first is the stage's light 0.
  render->LightingStageLightPosition(s, 1, 0, p);
  EXPECT_EQ(std::vector<double>(p, p + 3), (std::vector<double>{0, 7, 0}));
  render->LightingStageLightAim(s, 1, 0, aim);
  EXPECT_NEAR(aim[1], -1, 1e-9) << "the light's z axis points down at the stage";
  EXPECT_NEAR(render->LightingStageConeValue(s, 3, 0), 53.13, 0.01);
  for (std::int32_t n = 1; n <= 4; ++n)
    EXPECT_FLOAT_EQ(float(render->LightingStageLightIntensity(s, n, 0)), 0.25f) << n;
  EXPECT_EQ(render->LightingStageLightIntensity(s, 5, 0), 0) << "past the last light";
  EXPECT_EQ(render->LightingStageShadowKind(s), -1) << "shadows off";
  EXPECT_TRUE(render->StageReachesGroup(s, s));
}

// The stage's light in the views: its own channels, or its master's where
// linked; at the stage's world origin, aimed along its up axis to the dome
// or the ceiling.
TEST_F(LightingStageTest, TheViewLightTakesTheStagesChannelsOrItsMastersWhereLinked) {
  StageElement* s = NewStage(kStageDome, 4);
  s->dome = 3;
  // Turned a quarter about x: its up axis is the world's z.
  Atlas::Matrix4& world = s->transform.m[5];
  Atlas::MatrixSetIdentity(world);
  world.m[1][1] = 0, world.m[1][2] = 1, world.m[2][1] = -1, world.m[2][2] = 0;
  world.m[3][0] = 1, world.m[3][1] = 2, world.m[3][2] = 3;
  const std::uint8_t own[4] = {255, 255, 0, 0};
  Channel_StoreValue(ChannelById(s, 2000), KeyAll, ValueTypeColour, own);
  SetScalar(s, 2010, 0.5);
  SetScalar(s, 2020, 7);
  s->flags[kStageRangeOn] = 0;
  LightingStageUpdateEngineLight(s);
  const Engine3D::TriD_LightRecord& e = s->viewLight;
  EXPECT_FLOAT_EQ(e.colour.r, 1);
  EXPECT_FLOAT_EQ(e.colour.g, 0);
  EXPECT_FLOAT_EQ(e.intensity, 0.5f);
  EXPECT_FLOAT_EQ(e.falloffDistance, 0) << "range off";
  EXPECT_FLOAT_EQ(e.position.x, 1);
  EXPECT_FLOAT_EQ(e.position.y, 2);
  EXPECT_FLOAT_EQ(e.position.z, 3);
  EXPECT_FLOAT_EQ(e.direction.x, 0);
  EXPECT_FLOAT_EQ(e.direction.y, 0);
  EXPECT_FLOAT_EQ(e.direction.z, 3);
  s->flags[kStageRangeOn] = 1;
  LightingStageSetType(s, kStageBox);
  s->boxx[1] = 4;
  LightingStageUpdateEngineLight(s);
  EXPECT_FLOAT_EQ(e.falloffDistance, 7);
  EXPECT_FLOAT_EQ(e.direction.z, 4) << "a box aims at its ceiling";

  // Linked: the master's colour, intensity and range (with its own switch).
  LightElement* master = NewLight();
  const std::uint8_t blue[4] = {255, 0, 0, 255};
  Channel_StoreValue(ChannelById(master, 2050), KeyAll, ValueTypeColour, blue);
  SetScalar(master, 2040, 2);
  SetScalar(master, 2020, 9);
  master->flags[kLightRangeOn] = 0;
  LightingStageSetMaster(s, master);
  LightingStageUpdateEngineLight(s);
  EXPECT_FLOAT_EQ(e.colour.b, 1);
  EXPECT_FLOAT_EQ(e.colour.r, 0);
  EXPECT_FLOAT_EQ(e.intensity, 2);
  EXPECT_FLOAT_EQ(e.falloffDistance, 0) << "the master's range is off";
  LightingStageSetLinked(s, 3, false);
  LightingStageSetLinked(s, 2, false);
  LightingStageUpdateEngineLight(s);
  EXPECT_FLOAT_EQ(e.colour.r, 1) << "colours unlinked";
  EXPECT_FLOAT_EQ(e.falloffDistance, 7) << "range unlinked";
  EXPECT_FLOAT_EQ(e.intensity, 2) << "intensity still linked";

  // Lighting the views: the specular switch follows the stage, a hidden
  // stage lights nothing.
  s->flags[kStageSpecularOn] = 0;
  s->flags[kStageLightsViews] = 1;
  EXPECT_TRUE(LightingStagePrepareViewLighting(s));
  EXPECT_EQ(e.flags & 4u, 4u);
  s->flags[kStageSpecularOn] = 1;
  s->flags[kStageLightsViews] = 0;
  EXPECT_FALSE(LightingStagePrepareViewLighting(s));
  EXPECT_EQ(e.flags & 4u, 0u);
  s->flags[kStageLightsViews] = 1;
  Element_SetVisible(s, false);
  EXPECT_FALSE(LightingStagePrepareViewLighting(s));
  EXPECT_FALSE(LightingStagePrepareViewLighting(nullptr));
}

TEST_F(LightingStageTest, TheTextureIsTheCropAtMostAThousandAndTwentyFourPixelsLong) {
  const struct Case {
    FWRect crop;
    int h, v;
  } sizes[] = {{FWRect(0, 0, 100, 50), 100, 50},   {FWRect(0, 0, 4000, 1000), 1024, 256},
               {FWRect(0, 0, 1, 1), 2, 2},         {FWRect(0, 0, 3000, 1), 1024, 2},
               {FWRect(10, 10, 10, 10), 2, 2}};
  for (const Case& c : sizes) {
    const FWPoint size = LightingStageTextureSize(c.crop);
    EXPECT_EQ(size.h, c.h) << c.crop.Width() << " x " << c.crop.Height();
    EXPECT_EQ(size.v, c.v) << c.crop.Width() << " x " << c.crop.Height();
  }

  const std::string path = light_test::WriteSolidPng(folder_ + "/plate.png", 64, 32, 0xFF0000u);
  VideoImage::Vid_RegisterEngines();

  StageElement* box = NewStage(kStageBox, 4);
  EXPECT_EQ(LightingStagePrepareTexture(box), nullptr) << "no image";
  LightingStageLoadImage(box, VideoImage::Vid_FileLocator(Atlas::FS_Locator(path.c_str())));
  Engine3D::TriD_Texture* texture = LightingStagePrepareTexture(box);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetImage()->Width(), 64);
  EXPECT_EQ(texture->GetImage()->Height(), 32);
  EXPECT_EQ(box->textureLoaded, 1);
  // A new crop makes the texture stale; the next frame loads the crop.
  box->mapp.rects[1] = FWRect(0, 0, 16, 8);
  LightingStageForgetSamples(box);
  EXPECT_EQ(box->textureLoaded, 0);
  ASSERT_EQ(LightingStagePrepareTexture(box), texture);
  EXPECT_EQ(texture->GetImage()->Width(), 16);

  // A dome's texture is the disc: outside it nothing is drawn.
  StageElement* dome = NewStage(kStageDome, 4);
  dome->dmap = 0;
  LightingStageLoadImage(dome, VideoImage::Vid_FileLocator(Atlas::FS_Locator(path.c_str())));
  Engine3D::TriD_Texture* disc = LightingStagePrepareTexture(dome);
  ASSERT_NE(disc, nullptr);
  EXPECT_EQ(disc->GetImage()->Row32(0)[0] >> 24, 0u) << "the corner lies outside the disc";
  EXPECT_NE(disc->GetImage()->Row32(16)[32] >> 24, 0u) << "the centre inside";

  // A file that is gone (or damaged) gives no texture and no failure.
  StageElement* gone = NewStage(kStageBox, 4);
  gone->mapp.on = 1;
  gone->mapp.image = VideoImage::Vid_FileLocator(Atlas::FS_Locator((folder_ + "/gone.png").c_str()));
  gone->mapp.rects[1] = FWRect(0, 0, 10, 10);
  EXPECT_EQ(LightingStagePrepareTexture(gone), nullptr);
  EXPECT_EQ(gone->textureLoaded, 1) << "not read again every frame";
}

// The scene's questions: the light a stage links for a group and the size
// of its object list.
TEST_F(LightingStageTest, TheSceneAsksAStageForItsLinkedLightAndItsObjectList) {
  StageElement* s = NewStage(kStageDome, 3);
  LightElement* master = NewLight();
  ElementsServices* elements = Elements::Get();
  ASSERT_NE(elements, nullptr);
  EXPECT_EQ(elements->LightingStageGetLinkedLight(s, 3), nullptr) << "no master";
  LightingStageSetMaster(s, master);
  EXPECT_EQ(elements->LightingStageGetLinkedLight(s, 3), master);
  LightingStageSetLinked(s, 3, false);
  EXPECT_EQ(elements->LightingStageGetLinkedLight(s, 3), nullptr) << "group 3 is the stage's own";
  EXPECT_EQ(elements->LightingStageGetLinkedLight(s, 1), master);
  s->sets.entries = {{nullptr, 1}, {nullptr, 1}};
  EXPECT_EQ(elements->SetList_Count(s), 2);
}

}  // namespace
