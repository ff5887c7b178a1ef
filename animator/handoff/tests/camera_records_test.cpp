// The camera block and the frame-wide records of a render command, read back
// by the renderer's rules.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "animator/handoff/camera_records.h"
#include "animator/handoff/map_records.h"
#include "animator/handoff/view_frame.h"
#include "record_test_support.h"

namespace {

using namespace handoff_test;

// Each test starts with one camera and one world. Frame() writes a single command for them and
// returns it parsed, so a test sets up channels, maps or switches first and then checks the fields
// that come back.
class CameraRecordsTest : public RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    camera_ = Make(kKindCamera);
    world_ = Make(kKindWorld);
  }
  // One plain frame's command through the camera.
  SceneRecord Frame(Atlas::FourCC code = ControlCode::kMain, std::uint32_t word3 = 0) {
    RenderPass pass = Pass();
    pass.optionWord3 = word3;
    RenderCommand command;
    command.code = code;
    // Only 'GTmp' is sent as a glow source with pass kind 5; any other code goes out as a plain
    // pass of kind 0.
    command.glowSource = code == ControlCode::kGTmp ? 1 : 0;
    command.pass = &pass;
    command.block.element = camera_;
    command.camera = command.viewer = camera_;
    command.passKind = code == ControlCode::kGTmp ? 5 : 0;
    command.imageLists = true;
    ViewFrame view;
    PrepareViewFrame(pass, &view);
    FrameRequest frame;
    frame.camera = camera_;
    const auto commands = Commands([&](Atlas::Strm_Stream& s) { WriteCommand(s, command, view, frame); });
    EXPECT_EQ(commands.size(), 1u);
    // EXPECT_EQ does not leave the function, so the empty case needs its own guard before
    // commands[0] is read.
    return commands.empty() ? SceneRecord{} : commands[0].scene;
  }
  // The cast holds because SetUp makes world_ with kKindWorld.
  WorldElement* World() { return static_cast<WorldElement*>(world_); }
  Element* camera_ = nullptr;
  Element* world_ = nullptr;
};

TEST_F(CameraRecordsTest, AFocalLengthThatIsNotPositiveIsWrittenAs1e10) {
  for (double focal : {0.0, -3.0, 35.0}) {
    // Each round drops the previous focal length and detaches the freed list from the camera, so
    // Scalar starts from no channels. 0 and -3 both come back as 1e-10 in the two lens fields, and
    // 35 comes back unchanged.
    ChannelList_Free(Element_GetChannels(camera_));
    Element_SetChannels(camera_, nullptr);
    Scalar(camera_, 2000, focal);
    const SceneRecord s = Frame();
    const double expected = focal > 0 ? focal : 1e-10;
    EXPECT_EQ(s.lens1, expected) << focal;
    EXPECT_EQ(s.lens2, expected) << focal;
  }
}

TEST_F(CameraRecordsTest, TheCameraBlockCarriesTheViewAndTheJobsBlurTiming) {
  Scalar(camera_, 2000, 50);
  camera_->transform.m[5].m[3][0] = 4;  // the camera stands at x = 4
  // The 3 and the 0.25 return below as the blur word and the shutter.
  SetJobBlurTiming(3, 4, 0, 0, 0.25, 0);
  cameras.lensShift[camera_] = {5, -2};
  RecordPool pool(Loc(Scratch() + "pool.tmp"));
  SetCurrentRecordPool(&pool);
  const SceneRecord s = Frame();
  EXPECT_EQ(s.width, 64);
  EXPECT_EQ(s.height, 48);
  EXPECT_EQ(s.film1, 48);
  EXPECT_EQ(s.nearDistance, 0.25);
  EXPECT_EQ(s.shutter, 0.25);
  EXPECT_EQ(s.blurWord, 3u);
  EXPECT_EQ(s.shiftX, 5);
  EXPECT_EQ(s.shiftY, -2);
  // The camera stands at x = 4, so its inverse shifts the world by -4; element 12 is the x
  // translation.
  EXPECT_EQ(s.m0[12], -4) << "the view matrix is the inverse of the camera's";
  EXPECT_EQ(s.m0[5], -1) << "with its y column negated";
  EXPECT_EQ(s.matrixOffset, 12) << "the frame-time view matrix is the pool's first entry";
  // The camera's own shutter (degrees) replaces the job's.
  cameras.ownShutter.insert(camera_);
  // 90 of 360 degrees is 0.25, the same as the job's shutter. The 180 degree case below gives 0.5,
  // which can only come from the camera's own channel.
  Scalar(camera_, 2050, 90);
  EXPECT_EQ(Frame().shutter, 0.25 * 1);
  ChannelList_Free(Element_GetChannels(camera_));
  Element_SetChannels(camera_, nullptr);
  Scalar(camera_, 2050, 180);
  EXPECT_EQ(Frame().shutter, 0.5);
}

TEST_F(CameraRecordsTest, HazeOffIsKind0BlackAndFourZeroFloats) {
  const std::vector<std::uint8_t> off = {0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Frame().hazeBlock, off);
  // Option bit 0 turns the haze on; the fog type and colour source set here count only with it.
  World()->optionWord = 1;
  World()->fogType = 3;
  World()->fogColourSource = 1;
  // The first component, 7, is not carried over: 10, 20, 30 are the 0A, 14, 1E of the word below,
  // under an alpha of 255.
  Colour(world_, 2140, {7, 10, 20, 30});
  Scalar(world_, 2120, 1.5);
  const SceneRecord on = Frame();
  ByteReader r(on.hazeBlock);
  EXPECT_EQ(r.Int(), 3);
  EXPECT_EQ(r.Word(), 0xFF0A141Eu) << "alpha 255 and the world's colour";
  // Passes the first two of the four floats to reach the one that channel 2120, set to 1.5, feeds.
  r.Skip(8);
  EXPECT_EQ(r.Float(), 1.0f) << "amounts are clamped to 1";
}

TEST_F(CameraRecordsTest, ASceneWithoutLightsWritesCount0ThenTheEnvironmentColour) {
  // Option bit 2 brings in the environment colour of channel 2410. The background colour is a
  // separate field and stays opaque black.
  World()->optionWord = 4;
  Colour(world_, 2410, {255, 1, 2, 3});
  const SceneRecord s = Frame();
  EXPECT_EQ(s.lightCount, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(s.environment, s.environment + 4), (std::vector<std::uint8_t>{255, 1, 2, 3}));
  EXPECT_EQ(std::vector<std::uint8_t>(s.background, s.background + 4), (std::vector<std::uint8_t>{255, 0, 0, 0}));
  EXPECT_EQ(s.backgroundScale, 1.0f) << "the world's ambient value, raised to 1";
}

TEST_F(CameraRecordsTest, TheCamerasGradientsFollowItsSwitchesAndTheRenderFlags) {
  // Both the camera's switches and the pass's option word have to ask for the gradients, so two
  // bits are set in each.
  cameras.switches[camera_] = 1u << 1 | 1u << 2;
  const SceneRecord s = Frame(ControlCode::kMain, 1u << 7 | 1u << 13);
  EXPECT_TRUE(s.topGradient);
  EXPECT_TRUE(s.bottomGradient);
  // An empty object list also shows that the reader was still in step after the gradients; a
  // gradient of the wrong length would shift what it reads here.
  EXPECT_FALSE(s.objects.size()) << "the objects follow right after them";
}

TEST_F(CameraRecordsTest, AGlowSourceImageHasGIOffNoMapListsAndTheThreeTerminators) {
  Scalar(world_, 2510, 1);
  Scalar(world_, 2520, 40);
  World()->giLevel = 1;
  World()->giValueB = 0;  // the environment from its map
  project.effects = 1u << 10 | 1u << 11;
  MapDesc environment;
  environment.type = 18;
  environment.image = Loc(Scratch() + "sky.img");
  maps.Add(world_, environment);
  // With the environment this makes three maps of types 18, 19 and 20, one for each of the three
  // slot lists checked below.
  for (std::int32_t type : {19, 20}) {
    MapDesc m = environment;
    m.type = type;
    maps.Add(world_, m);
  }
  // The ordinary frame comes first as the control: it proves that this scene does have GI, so the
  // zero and the empty lists of the glow frame are due to the command code alone. The 20 is half
  // of the 40 rays in channel 2520.
  const SceneRecord main = Frame();
  ASSERT_TRUE(main.gi);
  EXPECT_EQ(main.giValues[0], 1u);
  EXPECT_EQ(main.giValues[2], 20u) << "half the rays, rounded up, at quality 1";
  EXPECT_EQ(main.giSlots, (std::vector<std::vector<std::string>>{{"RMMN"}, {"RMMN"}, {"RMMN"}}));

  const SceneRecord glow = Frame(ControlCode::kGTmp);
  // The GI record is still present in a glow source image. Its first value is 0 and its three
  // lists are empty, but they are written, because the reader expects a terminator for each.
  ASSERT_TRUE(glow.gi);
  EXPECT_EQ(glow.giValues[0], 0u);
  EXPECT_EQ(glow.giSlots, (std::vector<std::vector<std::string>>{{}, {}, {}}));
}

TEST_F(CameraRecordsTest, TheEnvironmentOfSourceMode2IsOneImageMap) {
  Scalar(world_, 2510, 1);
  World()->giValueB = 2;
  MapDesc environment;
  environment.type = 18;
  environment.image = Loc(Scratch() + "sky.img");
  Atlas::ObjectNode* first = maps.Add(world_, environment);
  EXPECT_EQ(Frame().giSlots[0].size(), 1u);
  // The same map is changed in place, so each step differs from the accepted frame in one respect:
  // first the projection, then the number of maps.
  maps.Of(first).projection = 1000;
  EXPECT_THROW(Frame(), SceneRecordX) << "a shader";
  // The projection is put back to an accepted value before the second map is added; otherwise the
  // shader error could hide the one about the count.
  maps.Of(first).projection = 2;
  maps.Add(world_, environment);
  // The message has to be checked as well as the type, since both errors are SceneRecordX.
  // ADD_FAILURE covers the case where nothing is thrown.
  try {
    Frame();
    ADD_FAILURE() << "two maps";
  } catch (const SceneRecordX& e) {
    EXPECT_NE(std::string(e.what()).find("more than one"), std::string::npos) << e.what();
  }
}

TEST_F(CameraRecordsTest, ACameraMapLevelAbove6WritesASampleCountOf64) {
  cameras.imageMaps.insert(camera_);
  MapDesc background;
  background.type = 21;
  background.projection = 1;
  background.image = Loc(Scratch() + "plate.img");
  // The plate has to exist on disk, as a missing image goes through the camera image check
  // instead.
  std::ofstream(Scratch() + "plate.img") << "image";
  maps.Add(camera_, background);
  // Samples are 2 to the power of the level, with the level held at 6: level 2 gives 4, level 0
  // gives 1, and 9 gives the same 64 as 6.
  const struct Case {
    std::int32_t level, samples;
  } cases[] = {{9, 64}, {6, 64}, {2, 4}, {0, 1}};
  for (const Case& c : cases) {
    cameras.imageLevel[camera_] = c.level;
    const SceneRecord s = Frame(ControlCode::kMain, 1u << 6);
    ASSERT_TRUE(s.sky);
    EXPECT_EQ(s.skySamples, c.samples) << c.level;
    EXPECT_EQ(s.skyCounts, (std::vector<std::int32_t>{1, 0}));
  }
}

// The camera image check names the image in its alert; the job then stops
// as the user's cancel, so no second error is shown over it.
TEST_F(CameraRecordsTest, AMissingCameraImageCancelsTheJobWhenItsBlendNeedsTheImage) {
  cameras.imageMaps.insert(camera_);
  MapDesc background;
  background.type = 21;
  background.image = Loc(Scratch() + "missing plate.img");
  // The file is never created at this point and the fit answer is false; together they stop the
  // frame.
  background.cameraImageFits = false;
  maps.Add(camera_, background);
  RenderPasses passes = Passes();
  passes.main.optionWord3 = 1u << 6;
  FrameRequest frame;
  frame.camera = camera_;
  frame.first = true;
  Atlas::Strm_MemoryStream s;
  EXPECT_THROW(WriteFramePasses(s, passes, frame), User_KeyCancelX);
  // A blend that needs no image (18 and 19) lets the frame go on.
  maps.Of(Element_GetTextureMaps(camera_)).cameraImageFits = true;
  EXPECT_FALSE(WriteFramePasses(s, passes, frame));
  // An image that is there is not checked.
  std::ofstream(Scratch() + "missing plate.img") << "image";
  // The fit answer is false again, so only the file's presence can let this frame through.
  maps.Of(Element_GetTextureMaps(camera_)).cameraImageFits = false;
  EXPECT_FALSE(WriteFramePasses(s, passes, frame));
  // The user's cancel still leaves as the cancel.
  cancel.cancelAt = 1;
  // The previous call passed with the image in place, so the exception expected now comes from the
  // cancel and not from the image check.
  Make(kKindGroup);
  passes.main.elements = elements_;
  EXPECT_THROW(WriteFramePasses(s, passes, frame), User_KeyCancelX);
}

// The scene is given haze, an environment colour, gradients, GI and a layer output on purpose: the
// zeros, blacks and -1 below then show that the shadow view leaves them out, not that there was
// nothing to write.
TEST_F(CameraRecordsTest, ALightViewCarriesNoLightsBackgroundsGIOrLayers) {
  Element* light = ShadowLight();
  Scalar(light, 4010, 0.5);
  Scalar(light, 4020, 20.7);
  Scalar(world_, 2500, 3);
  cameras.switches[camera_] = 1u << 1 | 1u << 2;
  World()->optionWord = 1 | 4;
  Scalar(world_, 2510, 1);
  LayerOutputDouble layers;
  SetRenderLayerOutput(&layers);
  RenderPasses passes = Passes();
  // Shadow maps are written for an output that asks for depth shadows, hence the flag.
  passes.shadow.spec.outputFlags |= 1u << kOutputDepthShadows;
  FrameRequest frame;
  frame.camera = camera_;
  const auto commands = Commands([&](Atlas::Strm_Stream& s) { WriteShadowMaps(s, passes, frame, false); });
  ASSERT_EQ(commands.size(), 1u);
  const SceneRecord& s = commands[0].scene;
  EXPECT_EQ(commands[0].code, "TEMP");
  EXPECT_EQ(s.width, 1) << "channel 4010 raised to 1";
  EXPECT_EQ(s.height, 20) << "channel 4020 floored";
  // The film size keeps the fraction that the pixel height loses: 20.7 here against 20 above.
  EXPECT_EQ(s.film1, 20.7);
  EXPECT_EQ(s.lens1, 0) << "twice the light's cone (channel 2010), by the cameras' conversion";
  EXPECT_EQ(s.lightCount, 0);
  EXPECT_EQ(std::vector<std::uint8_t>(s.environment, s.environment + 4), (std::vector<std::uint8_t>{255, 0, 0, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(s.background, s.background + 4), (std::vector<std::uint8_t>{255, 0, 0, 0}));
  EXPECT_EQ(s.fogKind, 0);
  EXPECT_EQ(s.backgroundScale, 3.0f) << "the world's ambient value only";
  EXPECT_FALSE(s.gi);
  EXPECT_EQ(s.layerKind, -1);
  // Adding a name and usage already in the table returns the existing index, so this works as a
  // lookup of the light's shadow image.
  EXPECT_EQ(s.output, ControlFileNames().FileTableAdd(LightState(light).shadowImage, kUsageTemporary));
}

// The lights' services give a stage light's matrix placed in the world, so
// the shadow view of each stage light depends on that matrix alone: a stage
// moved in the world gives the same views as long as its lights stay put.
TEST_F(CameraRecordsTest, AStageLightsShadowViewIsItsWorldMatrixInverted) {
  Element* stage = Make(kKindLightingStage);
  StageSettings& settings = cameras.stages[stage];
  settings.lightCount = 2;
  settings.shadowsOn = true;
  settings.shadowKind = 0;
  RenderPasses passes = Passes();
  passes.shadow.spec.outputFlags |= 1u << kOutputDepthShadows;
  FrameRequest frame;
  frame.camera = camera_;
  auto views = [&] {
    const auto commands = Commands([&](Atlas::Strm_Stream& s) { WriteShadowMaps(s, passes, frame, false); });
    std::vector<std::vector<double>> m0;
    // The 16 matrix values are copied out, because the parsed commands go away when the lambda
    // returns.
    for (const auto& c : commands) m0.emplace_back(c.scene.m0, c.scene.m0 + 16);
    return m0;
  };
  const auto atOrigin = views();
  // One shadow command for each of the stage's two lights; the size is asserted before atOrigin[1]
  // is read.
  ASSERT_EQ(atOrigin.size(), 2u);
  EXPECT_EQ(atOrigin[1][12], -2) << "light 2 stands at x = 2: the view moves the world by -2";
  Atlas::MatrixSetIdentity(stage->transform.m[5]);
  stage->transform.m[5].m[3][1] = 5;
  // The stage has moved by 5 in y while its lights' matrices stayed the same. Applying the stage's
  // matrix a second time would change the y translation and break this equality.
  EXPECT_EQ(views(), atOrigin);
}

}  // namespace

namespace {

using namespace handoff_test;

// Flooring shows in -0.5, which gives -1 where truncation would give 0. Rounding comes before the
// range: 0.5 in [1, 32766] floors to 0 and is raised to 1. Values such as 1e30 must be limited
// before the conversion, since casting an out-of-range double to an integer is undefined in C++.
// NaN comes out as 0, the low end of its range.
TEST(ChannelValues, IntegersFromProjectValuesAreFlooredIntoRange) {
  const struct Case {
    double value;
    std::int32_t lo, hi, result;
  } cases[] = {{4.9, INT32_MIN, INT32_MAX, 4},     {-0.5, INT32_MIN, INT32_MAX, -1},
               {1e30, INT32_MIN, INT32_MAX, INT32_MAX}, {-1e30, INT32_MIN, INT32_MAX, INT32_MIN},
               {std::nan(""), 0, 10, 0},            {0.5, 1, 32766, 1},
               {1e9, 1, 32766, 32766}};
  for (const Case& c : cases) EXPECT_EQ(ClampToInt(c.value, c.lo, c.hi), c.result) << c.value;
}

// The two sizes land on the ends of the range, 32766 and 1. The NaN in channel 4080 is not
// compared with anything; the command just has to be written and read back with it.
TEST_F(CameraRecordsTest, AHugeShadowSizeFromTheProjectIsKeptInTheImageRange) {
  Element* light = ShadowLight();
  Scalar(light, 4010, 1e30);
  Scalar(light, 4020, -1e30);
  Scalar(light, 4080, std::nan(""));
  RenderPasses passes = Passes();
  passes.shadow.spec.outputFlags |= 1u << kOutputDepthShadows;
  FrameRequest frame;
  frame.camera = camera_;
  const auto commands = Commands([&](Atlas::Strm_Stream& s) { WriteShadowMaps(s, passes, frame, false); });
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].scene.width, 32766);
  EXPECT_EQ(commands[0].scene.height, 1);
}

}  // namespace
