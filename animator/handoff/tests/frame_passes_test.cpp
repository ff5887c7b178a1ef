// The commands of one frame: layouts, glow sequences, motion-blur sub-frames
// and the images of earlier passes, read back record by record.
#include <gtest/gtest.h>

#include "animator/handoff/frame_commands.h"
#include "animator/handoff/map_records.h"
#include "record_test_support.h"

namespace {

using namespace handoff_test;

using Codes_t = std::vector<std::string>;

class FramePassesTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    camera_ = Make(kKindCamera);
    Scalar(camera_, 2000, 35);
  }
  FrameRequest Frame(bool first = true) {
    FrameRequest f;
    f.camera = camera_;
    f.first = first;
    f.duration = 1.0 / 30;
    return f;
  }
  std::vector<CommandRecord> Write(RenderPasses& passes, const FrameRequest& frame, bool blurred = false) {
    return Commands([&](Atlas::Strm_Stream& s) {
      // Both writers return true on failure and leave the exception in LastFrameError. Rethrowing
      // it stops the test with the real cause, before the code sequences of a half-written frame
      // are compared.
      const bool failed = blurred ? WriteBlurredFramePasses(s, passes, frame) : WriteFramePasses(s, passes, frame);
      EXPECT_FALSE(failed);
      if (failed) std::rethrow_exception(LastFrameError());
    });
  }
  // Looks an index up by adding the file again, so the comparisons rely on the table giving a file
  // it already holds with the same usage its existing index.
  std::int32_t Index(const Atlas::FS_Locator& file, std::uint32_t usage) {
    return ControlFileNames().FileTableAdd(file, usage);
  }
  Element* camera_ = nullptr;
};

TEST_F(FramePassesTest, AFrameGlowsLayerByLayerInListOrder) {
  Element* group = Make(kKindGroup);
  // Glow needs a group in this set as well as the output flag and the layers; the next test leaves
  // the group out and gets a plain frame.
  groups.effect.insert(group);
  for (int i = 0; i < 4; ++i) {
    GlowLayer* layer = GlowLayer_New(nullptr, 2 + i, 1);
    if (i == 1) layer->flags = 0;  // disabled: no pass, but it keeps its place
    GlowLayers_Append(layer);
  }
  LayerOutputDouble layers;
  SetRenderLayerOutput(&layers);
  RenderPasses passes = Passes();
  passes.main.spec.outputFlags |= 1u << kOutputGlow;
  const auto commands = Write(passes, Frame(false));
  // One base image, then a GTMP per enabled layer. The first two are each followed by a GLOT into
  // a new temporary image and the deletion of its two inputs; the last is followed by GLOW into
  // the output, so three enabled layers give two GLOT and one GLOW.
  EXPECT_EQ(Codes(commands), (Codes_t{"BTMP", "GTMP", "GLOT", "DELT", "DELT", "GTMP", "GLOT", "DELT", "DELT", "GTMP",
                                      "GLOW", "layr", "DELT", "DELT"}));
  std::vector<std::int32_t> sources;
  for (const auto& c : commands)
    if (c.code == "GTMP") sources.push_back(c.scene.glowSource);
  // Sources are one-based places in the layer list. The layer at i = 1 has place 2 and is
  // disabled, so 2 is missing and the later layers keep 3 and 4.
  EXPECT_EQ(sources, (std::vector<std::int32_t>{1, 3, 4}));
  // Each step glows the image so far with the previous layer's image into a
  // new image; the last one into the output.
  const std::int32_t layerImage = commands[1].scene.output;
  const std::int32_t base = commands[0].scene.output;
  EXPECT_EQ(commands[2].words[0], base);
  EXPECT_EQ(commands[2].words[1], layerImage);
  EXPECT_EQ(commands[4].words[0], base) << "the old accumulated image goes";
  // The third word of a glow command is its destination; the second step has to start from the
  // image that the first one wrote.
  EXPECT_EQ(commands[6].words[0], commands[2].words[2]);
  EXPECT_EQ(commands[10].words[2], Index(passes.main.locators[kPassOutput], kUsageOutput));
  EXPECT_EQ(commands[0].scene.layerKind, int(LayerBlockKind::kBTmp)) << "the base image's layer block";
  EXPECT_EQ(commands[1].scene.layerKind, -1) << "no layer block after a glow source";
  EXPECT_EQ(commands[1].scene.objects.size(), 1u);
}

TEST_F(FramePassesTest, WithoutAGlowingGroupTheFrameIsOneCommand) {
  GlowLayers_Append(GlowLayer_New(nullptr, 2, 1));
  // This group is not in groups.effect, so the glow flag and the layer alone do not split the
  // frame into temporary images.
  Make(kKindGroup);
  RenderPasses passes = Passes();
  passes.main.spec.outputFlags |= 1u << kOutputGlow;
  EXPECT_EQ(Codes(Write(passes, Frame(false))), Codes_t{"MAIN"});
}

TEST_F(FramePassesTest, EachLayoutWritesItsImagesAndTheirPostPass) {
  // A 2 by 2 object layout gives four images. Layout 1 collects its quarters in a temporary image
  // that QTVR reads and DELT removes, while layout 2 writes MAIN images and closes with QTOB, with
  // nothing to delete.
  const struct Case {
    std::int32_t layout;
    std::int16_t format;
    Codes_t codes;
  } cases[] = {
      {0, kOutputImage, {"MAIN"}},
      {0, kOutputSixViews, {"MAIN", "MAIN", "MAIN", "MAIN", "MAIN", "MAIN"}},
      {1, kOutputMovie, {"BTMP", "BTMP", "BTMP", "BTMP", "QTVR", "DELT"}},
      {2, kOutputMovie, {"MAIN", "MAIN", "MAIN", "MAIN", "QTOB"}},
  };
  for (const Case& c : cases) {
    RenderPasses passes = Passes(c.format);
    passes.main.spec.layoutMode = c.layout;
    passes.main.spec.objectColumns = passes.main.spec.objectRows = 2;
    const auto commands = Write(passes, Frame());
    EXPECT_EQ(Codes(commands), c.codes) << c.layout << " " << c.format;
    if (c.layout == 1) {
      // Quarters 1, 3, 2, 4, each turned to its direction, into the movie.
      std::vector<double> turns;
      for (int i = 0; i < 4; ++i) turns.push_back(commands[std::size_t(i)].scene.m0[14]);
      // The turn is 100 times the quarter's number, so this list shows the order in which the
      // quarters are rendered.
      EXPECT_EQ(turns, (std::vector<double>{100, 300, 200, 400}));
      EXPECT_EQ(commands[0].scene.width, 16);
      EXPECT_EQ(commands[0].scene.height, 67);
      // The post pass reads the quarters' temporary image and the deletion comes after it; the
      // other order would remove the movie's source.
      EXPECT_EQ(commands[4].words[0], commands[0].scene.output);
      EXPECT_EQ(commands[5].words[0], commands[0].scene.output);
    }
    if (c.format == kOutputSixViews) {
      EXPECT_EQ(commands[5].scene.m0[12], 6) << "face 6";
      EXPECT_EQ(commands[5].scene.width, commands[5].scene.height);
      EXPECT_FALSE(commands[5].scene.sky) << "faces carry no camera image lists";
    }
  }
}

TEST_F(FramePassesTest, MultiPassBlurRendersSubFramesIntoTheBlurImage) {
  RenderPasses passes = Passes();
  passes.main.spec.outputFlags2 |= 1u << 2;
  passes.main.spec.blurSubFrames = 4;
  FrameRequest frame = Frame();
  // One time for each of the four sub-frames; blurSubFrames and this list have to agree.
  frame.subFrameTimes = {0, 0.01, 0.02, 0.03};
  cameras.blurOn.insert(camera_);
  const auto commands = Write(passes, frame, true);
  EXPECT_EQ(Codes(commands), (Codes_t{"BTMP", "BTMP", "BTMP", "BTMP", "BLUR", "DELT"}));
  const std::int32_t blur = Index(passes.main.locators[kPassBlurImage], kUsageTemporary);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(commands[std::size_t(i)].scene.output, blur);
    EXPECT_EQ(commands[std::size_t(i)].scene.frameTime, frame.subFrameTimes[std::size_t(i)]);
  }
  // Source image, destination and number of sub-frames, in that order.
  EXPECT_EQ(commands[4].words, (std::vector<std::int32_t>{blur, Index(passes.main.locators[kPassOutput], kUsageOutput), 4}));
  EXPECT_EQ(commands[5].words[0], blur);
  EXPECT_EQ(evaluation.times, (std::vector<double>{0.01, 0.02, 0.03})) << "the first sub-frame is the frame's own";
  // The camera is asked for all four sub-frames, the first included, although the scene is
  // evaluated again just for the last three.
  EXPECT_EQ(cameras.subFrames, (std::vector<std::int32_t>{0, 1, 2, 3}));
}

TEST_F(FramePassesTest, BlurredTilesAndQuartersKeepTheBlurImageApartFromTheirTargets) {
  const struct Case {
    std::int32_t layout;
    // Quarters of layout 1 are blurred into a temporary image that the movie pass still reads,
    // hence BLUT; the other two layouts close straight into their outputs with BLUR.
    std::int16_t format;
    std::string closing;
  } cases[] = {{1, kOutputMovie, "BLUT"}, {2, kOutputMovie, "BLUR"}, {0, kOutputSixViews, "BLUR"}};
  for (const Case& c : cases) {
    RenderPasses passes = Passes(c.format);
    passes.main.spec.layoutMode = c.layout;
    passes.main.spec.objectColumns = passes.main.spec.objectRows = 2;
    passes.main.spec.outputFlags2 |= 1u << 2;
    passes.main.spec.blurSubFrames = 2;
    FrameRequest frame = Frame();
    frame.subFrameTimes = {0, 0.5};
    const auto commands = Write(passes, frame, true);
    const std::int32_t blur = Index(passes.main.locators[kPassBlurImage], kUsageTemporary);
    int closings = 0;
    for (const auto& command : commands) {
      if (command.code == "BTMP") {
        EXPECT_EQ(command.scene.output, blur) << c.layout;
      }
      if (command.code == "BLUR" || command.code == "BLUT") {
        EXPECT_EQ(command.code, c.closing);
        EXPECT_EQ(command.words[0], blur);
        EXPECT_NE(command.words[1], blur) << "the blur image is never its own destination";
        ++closings;
      }
    }
    // Comes to 4 * 6 / 4 = 6 for the six views and 4 * 4 / 4 = 4 for the 2 by 2 layouts.
    EXPECT_EQ(closings, 4 * (c.layout == 0 ? 6 : 4) / 4) << "one per image";
  }
}

TEST_F(FramePassesTest, ShadowMapsOfAFrameComeBeforeItsImageAndGoAfterIt) {
  RenderPasses passes = Passes();
  // The shadow pass has a spec of its own, so the flag and the value are set on both passes.
  for (RenderPass* p : {&passes.main, &passes.shadow}) p->spec.outputFlags |= 1u << kOutputDepthShadows;
  passes.main.shadowMapValue = passes.shadow.shadowMapValue = 1;
  ShadowLight();
  ShadowLight();
  passes.main.elements = passes.shadow.elements = elements_;
  const auto commands = Write(passes, Frame());
  EXPECT_EQ(Codes(commands), (Codes_t{"TEMP", "TEMP", "MAIN", "DELT", "DELT"}));
  ASSERT_EQ(commands[2].scene.lights.size(), 2u);
  // Light i reads the map written by command i, and the maps are deleted in the order they were
  // made, after the MAIN that uses them.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(commands[2].scene.lights[std::size_t(i)].shadowFile, commands[std::size_t(i)].scene.output);
    EXPECT_EQ(commands[std::size_t(3 + i)].words[0], commands[std::size_t(i)].scene.output);
  }
}

TEST_F(FramePassesTest, AShadowMapOfTheJobIsRenderedAndDeletedOnce) {
  RenderPasses passes = Passes();
  for (RenderPass* p : {&passes.main, &passes.shadow}) p->spec.outputFlags |= 1u << kOutputDepthShadows;
  passes.main.shadowMapValue = passes.shadow.shadowMapValue = 1;
  cameras.lights[ShadowLight()].shadowMapOncePerJob = true;
  const auto commands = Commands([&](Atlas::Strm_Stream& s) {
    // The job's maps are written before the first frame and deleted after the last. The frames in
    // between must neither render nor delete them again, which leaves one TEMP and one DELT around
    // three MAIN.
    WriteShadowMaps(s, passes, Frame(), true);
    for (int frame = 0; frame < 3; ++frame) {
      FrameRequest f = Frame(frame == 0);
      f.frameIndex = frame;
      // An ASSERT in this lambda leaves just the lambda, so the code sequence below is still
      // compared after a failure.
      ASSERT_FALSE(WriteFramePasses(s, passes, f));
    }
    DeleteShadowMaps(s, true);
  });
  EXPECT_EQ(Codes(commands), (Codes_t{"TEMP", "MAIN", "MAIN", "MAIN", "DELT"}));
  for (int frame = 1; frame <= 3; ++frame)
    EXPECT_EQ(commands[std::size_t(frame)].scene.lights[0].shadowFile, commands[0].scene.output);
}

TEST_F(FramePassesTest, ACubeMapIsSixFacesThatTheGroupsReflectionThenNames) {
  Element* group = Make(kKindGroup);
  MapDesc cube;
  cube.mapClass = 2;
  cube.projection = 4;
  Atlas::ObjectNode* map = maps.Add(group, cube);
  // Ties the map to the group as its cube reflection; cubeMapValue below switches the rendering of
  // such maps on.
  groups.cube[group] = map;
  RenderPasses passes = Passes();
  passes.main.cubeMapValue = 1;
  const auto commands = Write(passes, Frame());
  EXPECT_EQ(Codes(commands), (Codes_t{"TEMP", "TEMP", "TEMP", "TEMP", "TEMP", "TEMP", "MAIN", "DELT"}));
  const std::int32_t image = commands[0].scene.output;
  for (int face = 0; face < 6; ++face) {
    EXPECT_EQ(commands[std::size_t(face)].scene.output, image);
    EXPECT_EQ(commands[std::size_t(face)].scene.m0[12], face + 1);
    EXPECT_EQ(commands[std::size_t(face)].scene.width, 64) << "the map image's width";
    EXPECT_TRUE(commands[std::size_t(face)].scene.gi) << "cube faces carry the GI record";
  }
  ASSERT_EQ(commands[6].scene.objects.size(), 1u);
  const OverrideRecord* reflection = commands[6].scene.objects[0].Find("RMMN");
  ASSERT_TRUE(reflection);
  // The index is read from bytes 166 to 169 of the body, so its size is settled before the read.
  ASSERT_EQ(reflection->body.size(), 256u);
  EXPECT_EQ(std::int32_t(Atlas::LoadBE32(&reflection->body[166])), image) << "the reflection reads the faces' image";
  EXPECT_EQ(commands[7].words[0], image);
  EXPECT_EQ(maps.pointedAt.count(map), 0u) << "the map forgets the image with its deletion";
  // The shift binds before the &, so this tests bit 5, which has to outlast the deletion of the
  // image.
  EXPECT_TRUE(maps.Of(map).flags2 & 1u << 5);
}

TEST_F(FramePassesTest, AMirrorIsRenderedWithItsClipPlaneAndWithoutItsGroup) {
  Element* group = Make(kKindGroup);
  MapDesc mirror;
  mirror.mapClass = 2;
  // Projection 5 makes the map a mirror, where the cube map above has 4; a mirror takes one TEMP
  // image in place of six faces.
  mirror.projection = 5;
  Atlas::ObjectNode* map = maps.Add(group, mirror);
  groups.mirror[group] = map;
  RenderPasses passes = Passes();
  passes.main.mirrorMapValue = 1;
  const auto commands = Write(passes, Frame());
  EXPECT_EQ(Codes(commands), (Codes_t{"TEMP", "MAIN", "DELT"}));
  const SceneRecord& m = commands[0].scene;
  EXPECT_EQ(m.nearDistance, -0.25) << "negated, with the plane after it";
  EXPECT_TRUE(m.objects.empty()) << "the mirror's group is hidden while its image renders";
  EXPECT_EQ(commands[1].scene.objects.size(), 1u) << "and shown again";
  EXPECT_EQ(maps.Of(map).rect.Width(), 64);
}

}  // namespace
