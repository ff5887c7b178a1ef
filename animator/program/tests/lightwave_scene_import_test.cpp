// LightWave scenes through the program's scene import slot, as File > Open
// and the merge reach it: the objects' files converted and loaded under
// their effectors with hierarchy and pivots, and what is missing reported.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/deformers/deformer_records.h"
#include "animator/deformers/deformer_table.h"
#include "animator/elements/effector_element.h"
#include "animator/files/project_operations.h"
#include "animator/handoff/render_driver.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/labels.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/world_record.h"
#include "animator/shell/glow_layers.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/scene_import_services.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tests/lightwave_writer.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/translator_startup.h"
#include "framework/file_dialog_services.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace lightwave_test;

// Every dialog is cancelled, and each one is counted.
class CancellingDialogs : public FileDialogServices {
 public:
  bool RunOpenDialog(const std::string& title, const std::vector<FWFileFilter>&, const std::string&, std::int32_t&,
                     std::string&) override {
    titles.push_back(title);
    return false;
  }
  bool RunSaveDialog(const std::string& title, const std::string&, const std::vector<FWFileFilter>&,
                     std::string&) override {
    titles.push_back(title);
    return false;
  }
  std::vector<std::string> titles;
};

class LightWaveSceneImport : public rendered_scene::RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override { output.qualityLevel = 7; }
  void SetUp() override {
    BabelLib::TranslatorStartup();
    RenderedSceneTest::SetUp();
    BabelLib::RegisterImporters();
    BabelLib::ImportSettingsGet() = BabelLib::ImportSettings{};
    FileDialogs::Install(&dialogs_);
    fs::create_directories(folder_ / "lw");
    Write("lw/hull.lwo", UvSquareLwo2());
    Write("lw/fin.lwo", UvSquareLwo2({0, -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1}));
  }
  void TearDown() override {
    FileDialogs::Install(nullptr);
    RenderedSceneTest::TearDown();
    BabelLib::ReleaseImporters();
    BabelLib::TranslatorShutdown();
  }
  void Write(const char* name, const Bytes& bytes) {
    std::ofstream(folder_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  bool Import(const std::string& scene, const char* project = "ship.prj") {
    std::ofstream(folder_ / "lw" / "ship.lws", std::ios::binary) << scene;
    SceneImportServices* imports = SceneImports::Get();
    EXPECT_TRUE(imports);
    const Atlas::FS_Locator file((folder_ / "lw" / "ship.lws").c_str());
    EXPECT_TRUE(imports->IsLightWaveScene(file));
    return imports->ImportLightWaveScene(file, Atlas::FS_Locator((folder_ / project).c_str()));
  }
  static Element* Named(const char* name) {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (std::string(Element_NameString(e).CString()) == name) return e;
    return nullptr;
  }

  // The position at time 0, from the vector channel or the three.
  static void PositionAtZero(Element* e, double out[3]) {
    Channel* channels = Element_GetChannels(e);
    if (ChannelList_ValueAt(channels, 1010, 0.0, ValueTypeThree, out)) return;
    for (int a = 0; a < 3; ++a) {
      out[a] = -99;
      ChannelList_ValueAt(channels, 1030 + 10 * a, 0.0, ValueTypeDouble, &out[a]);
    }
  }

  // The group of a model file.
  static Element* GroupOf(Element* model) {
    for (Element* g = Element_FirstOfKind(kKindGroup); model && g; g = Element_NextOfKind(g))
      if (g->modelFile == model) return g;
    return nullptr;
  }

  // The scene imported into a new project, saved and opened again: frame 0
  // through the camera at (10, 0, 0) looking at the origin; an empty
  // picture, with a failure, when a step fails.
  rendered_scene::Rgb ReopenedAndRendered(const std::string& scene) {
    if (!NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) return Failed();
    UseTestOutput();
    MapsOff();
    if (!Import(scene) || !SaveProject(FWStr<1>(""))) return Failed();
    FreeScene();
    if (!OpenProject()) return Failed();
    AimCameraAtOrigin();
    gProjectTime.rangeMode = 3;
    return RenderFrameZero();
  }
  // That frame alone through the camera.
  rendered_scene::Rgb RenderAt(Element* camera, std::int32_t frame) {
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = gProjectTime.rangeLast = frame;
    return RenderWith(camera);
  }
  static bool IsBackground(const std::uint8_t* p) { return p[0] == 0 && p[1] == 64 && p[2] == 128; }
  // Whether frames 1 and 12 through the camera aimed at the origin show the
  // background in their middle.
  void ExpectBackgroundInTheMiddle(bool atOne, bool atTwelve) {
    Element* camera = Element_FirstOfKind(kKindCamera);
    ASSERT_TRUE(camera);
    AimCameraAtOrigin();
    for (const auto& [frame, background] : {std::pair{1, atOne}, std::pair{12, atTwelve}}) {
      const rendered_scene::Rgb picture = RenderAt(camera, frame);
      ASSERT_EQ(picture.width, 320);
      EXPECT_EQ(IsBackground(picture.At(160, 120)), background) << "frame " << frame;
    }
  }
  rendered_scene::Rgb Failed() {
    ADD_FAILURE() << LastAlert();
    return {};
  }

  CancellingDialogs dialogs_;
};

TEST_F(LightWaveSceneImport, TwoObjectsComeInWithTheirModelsHierarchyAndPivotsAndStayWhenReopened) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  UseTestOutput();
  gProjectTime.rangeMode = 3;
  MapsOff();
  // The first path was written on another machine; the file lies beside the scene.
  ASSERT_TRUE(Import("LWSC\r\n3\r\n\r\nFirstFrame 1\r\nLastFrame 60\r\nFramesPerSecond 30\r\n\r\n"
                     "LoadObject C:\\Models\\hull.lwo\r\nPivotPoint 0 0.5 0\r\n\r\n"
                     "LoadObject fin.lwo\r\nParentObject 1\r\nPivotPoint 1 0 0\r\n"))
      << LastAlert();
  // Each object is an effector holding its model's group; the effectors
  // take the objects' places, pivots and parents.
  const auto check = [&] {
    Element* hull = GroupOf(Named("hull_lwo.fac"));
    Element* fin = GroupOf(Named("fin_lwo.fac"));
    ASSERT_TRUE(hull && fin);
    EXPECT_TRUE(hull->modelFile && fin->modelFile);
    // Between an item and its model's group stands the object file's own
    // effector.
    Element* hullItem = Element_GetParent(Element_GetParent(hull));
    Element* finItem = Element_GetParent(Element_GetParent(fin));
    ASSERT_TRUE(hullItem && finItem);
    EXPECT_EQ(hullItem->kind, kKindEffector);
    EXPECT_EQ(Element_GetParent(hullItem), nullptr);
    EXPECT_EQ(Element_GetParent(finItem), hullItem);
    EXPECT_EQ(Element_CountOfKind(kKindEffector), 4);
    HierarchyLink link;
    Element_GetBaseFrame(hullItem, &link);
    EXPECT_EQ(link.loff[1], 0.5);
    Element_GetBaseFrame(finItem, &link);
    EXPECT_EQ(link.loff[0], 1);
    EXPECT_EQ(Element_CountOfKind(kKindModelFile), 2);
    EXPECT_EQ(Element_CountOfKind(kKindGroup), 2);
  };
  check();
  // The converted object files are in the import's folder beside the project.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "ship" / "Objects"), fs::directory_iterator()), 2);
  EXPECT_EQ(gProjectTime.rangeLast, 60);
  EXPECT_TRUE(dialogs_.titles.empty());
  EXPECT_FALSE(fs::exists(folder_ / "Missing Files.txt"));
  // Saved and opened again, without a question.
  EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  check();
  // The hull's square lies across the origin, where the camera looks.
  AimCameraAtOrigin();
  gProjectTime.rangeMode = 3;
  const rendered_scene::Rgb frame = RenderFrameZero();
  ASSERT_EQ(frame.width, 320);
  const std::uint8_t* middle = frame.At(160, 120);
  EXPECT_FALSE(middle[0] == 0 && middle[1] == 64 && middle[2] == 128) << "the model in the middle";
  EXPECT_TRUE(frame.At(0, 0)[0] == 0 && frame.At(0, 0)[2] == 128) << "the background in the corner";
}

// The rest of the scene still comes in, so that File > Open keeps it: the
// other objects with their models, the ones given up on empty effectors in
// their places, holding their children.
TEST_F(LightWaveSceneImport, AnObjectTheUserDoesNotLocateIsReportedAndTheRestOfTheSceneComesIn) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  // An earlier import's folders are left to it.
  fs::create_directories(folder_ / "ship");
  fs::create_directories(folder_ / "ship_001");
  // After the first cancel the boom is not asked for.
  EXPECT_TRUE(Import("LWSC\n3\n\nLoadObject hull.lwo\n\nLoadObject D:\\Gone\\mast.lwo\n\n"
                     "LoadObject fin.lwo\nParentObject 2\n\nLoadObject boom.lwo\n\nAddLight\nLightName Lamp\n"));
  ASSERT_EQ(dialogs_.titles.size(), 1u);
  EXPECT_EQ(dialogs_.titles[0], "Locate LW model file mast.lwo");
  std::ifstream report(folder_ / "Missing Files.txt", std::ios::binary);
  ASSERT_TRUE(report);
  std::stringstream text;
  text << report.rdbuf();
  EXPECT_NE(text.str().find("\r\n#\tD:\\Gone\\mast.lwo\r\n#\tboom.lwo\r\n"), std::string::npos) << text.str();
  EXPECT_TRUE(fs::exists(folder_ / "ship_002" / "Objects"));
  EXPECT_TRUE(fs::is_empty(folder_ / "ship_001"));
  EXPECT_TRUE(GroupOf(Named("hull_lwo.fac")));
  Element* fin = GroupOf(Named("fin_lwo.fac"));
  Element* mast = Named("mast.lwo");
  ASSERT_TRUE(fin && mast);
  EXPECT_EQ(Element_GetParent(Element_GetParent(Element_GetParent(fin))), mast);
  EXPECT_EQ(Element_CountOfKind(kKindModelFile), 2);
  EXPECT_TRUE(Named("Lamp"));
  EXPECT_FALSE(LastAlert().empty());
}

TEST_F(LightWaveSceneImport, LightsComeWithTypeColourAndRangeAndAnAmbientLightBeforeThem) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  const int before = Element_CountOfKind(kKindLight);
  // Three lights of the default name; colours as integers (version 2) and
  // as fractions (version 3) are the same.
  ASSERT_TRUE(Import("LWSC\n3\n\nAddLight\nLightName Light\nLightType 1\nLightColor 1.0 0.5 0.0\n"
                     "Falloff 0.25\nConeAngle 15\n\nAddLight\nLightName Light\nLightType 2\n\n"
                     "AddLight\nLightName Light\nLightType 0\nLightColor (envelope)\n"
                     "{ Envelope\n  2\n  Key 0.5 0 0 0 0 0 0 0 0\n  Key 1.2 1 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
                     "{ Envelope\n  2\n  Key 0.25 0 0 0 0 0 0 0 0\n  Key 0 1 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
                     "{ Envelope\n  2\n  Key 1.0 0 0 0 0 0 0 0 0\n  Key 0 1 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"))
      << LastAlert();
  ASSERT_EQ(Element_CountOfKind(kKindLight), before + 4);
  // The scene's lights are the last three; the project's own come before.
  std::vector<Element*> lights;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e)) lights.push_back(e);
  const std::vector<Element*> scene(lights.end() - 3, lights.end());
  const char* names[3] = {"Light 1", "Light 2", "Light 3"};
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(Element_NameString(scene[std::size_t(i)]).CString(), names[i]);
  Element* first = scene[0];
  Element* ambient = Named("Ambient Light");
  ASSERT_TRUE(ambient);
  EXPECT_EQ(Light_Record(ambient)->type, kLightAmbient);
  EXPECT_EQ(Element_FirstOfKind(kKindLight), ambient);
  EXPECT_EQ(Light_Record(first)->type, kLightRadial);
  EXPECT_EQ(Light_Record(scene[1])->type, kLightSpot);
  EXPECT_EQ(Light_Record(scene[2])->type, kLightInfinite);
  std::uint8_t argb[4] = {};
  Channel* light1Colour = Channel_FindById(Element_GetChannels(first), 2050);
  Channel_SetTiming(light1Colour, 2, 1, 0.0);
  Channel_GetColor(light1Colour, argb);
  EXPECT_EQ(int(argb[1]), 255);
  EXPECT_EQ(int(argb[2]), 128);
  EXPECT_EQ(int(argb[3]), 0);
  const double range = Channel_GetMainCurve(Channel_FindById(Element_GetChannels(first), 2020))->constant;
  const double cone = Channel_GetMainCurve(Channel_FindById(Element_GetChannels(first), 2010))->constant;
  EXPECT_DOUBLE_EQ(range, 2.0);
  EXPECT_DOUBLE_EQ(cone, 30.0);
  EXPECT_TRUE(Light_Record(first)->flags[kLightRangeOn]);
  // The colour envelope: (255, 128, 255) at 0 and (255, 0, 0) at 1 second.
  Channel* colour = Channel_FindById(Element_GetChannels(scene[2]), 2050);
  ASSERT_EQ(Channel_MainKeyCount(colour), 2);
  EXPECT_DOUBLE_EQ(Channel_KeyTime(colour, 2), 1.0);
}

TEST_F(LightWaveSceneImport, TheCameraTakesItsNameMotionZoomAndTheOutputItsSize) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  const int before = Element_CountOfKind(kKindCamera);
  std::string motion = "CameraMotion\nNumChannels 6\n";
  for (int c = 0; c < 6; ++c)
    motion += "Channel " + std::to_string(c) + "\n{ Envelope\n  1\n  Key " + (c == 2 ? "-12" : "0") +
              " 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
  ASSERT_TRUE(Import("LWSC\n3\n\nAddCamera\nCameraName Deck\n" + motion +
                     "ZoomFactor 3.2\nResolution 7\nResolutionMultiplier 0.5\nFrameSize 640 480\n\n"
                     "AddCamera\nCameraName Deck2\n"))
      << LastAlert();
  // Two camera blocks update one camera.
  EXPECT_EQ(Element_CountOfKind(kKindCamera), before + 1);
  Element* camera = Named("Deck2");
  ASSERT_TRUE(camera);
  Channel* z = Channel_FindById(Element_GetChannels(camera), 1050);
  ASSERT_TRUE(z);
  EXPECT_DOUBLE_EQ(Channel_GetMainCurve(z)->constant, -12.0);
  Channel* zoom = Channel_FindById(Element_GetChannels(camera), 2000);
  ASSERT_TRUE(zoom);
  EXPECT_NEAR(Channel_GetMainCurve(zoom)->constant, 1.6, 1e-6);
  ImageOutputSpec spec;
  GetDefaultImageOutputSpec(&spec);
  EXPECT_EQ(spec.width, 320);
  EXPECT_EQ(spec.height, 240);
}

TEST_F(LightWaveSceneImport, FogTypeZeroTurnsTheWorldsFogOffAndKeepsItsKindAtTheFirst) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  auto* world = static_cast<WorldElement*>(Element_FirstOfKind(kKindWorld));
  ASSERT_TRUE(world);
  struct Case {
    const char* type;
    bool on;
    int kind;
  } cases[] = {{"2", true, 3}, {"0", false, 1}, {"3", true, 4}, {"7", true, 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Import(std::string("LWSC\n3\n\nFogType ") + c.type + "\nFogColor 255 128 0\nBackdropFog 1\n"))
        << LastAlert();
    EXPECT_EQ((world->optionWord & 1) != 0, c.on) << c.type;
    EXPECT_EQ(world->fogType, c.kind) << c.type;
    EXPECT_EQ(world->fogColourSource, 2);
  }
  EXPECT_EQ(Element_CountOfKind(kKindWorld), 1);
}

TEST_F(LightWaveSceneImport, AFolderNameOverTwentyNineCharactersIsAskedForAndACancelUsesTheProjectsFolder) {
  const char* project = "the_ships_of_the_eastern_fleet.prj";
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / project).c_str()))) << LastAlert();
  ASSERT_TRUE(Import("LWSC\n3\n\nLoadObject hull.lwo\n", project)) << LastAlert();
  ASSERT_EQ(dialogs_.titles.size(), 1u);
  EXPECT_FALSE(LastAlert().empty());
  EXPECT_TRUE(fs::exists(folder_ / "Objects" / "hull_lwo.fac"));
  EXPECT_FALSE(fs::exists(folder_ / "the_ships_of_the_eastern_fleet"));
}

TEST_F(LightWaveSceneImport, ALightsHeadingPitchAndBankBecomeItsAimPointAndRoll) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  // Position (1, 2, 3); no heading or pitch; bank 0.5 radians.
  const double values[6] = {1, 2, 3, 0, 0, 0.5};
  std::string motion = "LightMotion\nNumChannels 9\n";
  for (int c = 0; c < 9; ++c)
    motion += "Channel " + std::to_string(c) + "\n{ Envelope\n  1\n  Key " + std::to_string(c < 6 ? values[c] : 1.0) +
              " 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
  ASSERT_TRUE(Import("LWSC\n3\n\nAddLight\nLightName Lamp\n" + motion)) << LastAlert();
  Element* lamp = Named("Lamp");
  ASSERT_TRUE(lamp);
  auto constant = [&](std::int32_t id) {
    Channel* c = Channel_FindById(Element_GetChannels(lamp), id);
    EXPECT_TRUE(c) << id;
    return c ? Channel_GetMainCurve(c)->constant : -1e9;
  };
  EXPECT_DOUBLE_EQ(constant(1030), 1);
  EXPECT_DOUBLE_EQ(constant(1040), 2);
  EXPECT_DOUBLE_EQ(constant(1050), 3);
  // Ten units ahead along Z.
  EXPECT_NEAR(constant(1240), 1, 1e-9);
  EXPECT_NEAR(constant(1250), 2, 1e-9);
  EXPECT_NEAR(constant(1260), 13, 1e-9);
  EXPECT_NEAR(constant(1110), 0.5 * 57.29578, 1e-9);
}

TEST_F(LightWaveSceneImport, TheCamerasRenderSwitchesActOnTheirValueAndZeroLeavesThemOff) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  auto output = [] {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    return spec;
  };
  ImageOutputSpec spec = output();
  spec.outputFlags2 = 0;
  spec.mapQuality = 4;
  spec.outputFlags &= ~(1u << kOutputRegion | 1u << 14);
  SetDefaultImageOutputSpec(spec);
  // Zero is the files' switch off.
  ASSERT_TRUE(Import("LWSC\n3\n\nAddCamera\nCameraName Deck\nMotionBlur 0\nDepthOfField 0\nLimitedRegion 0\n"
                     "ReverseFields 0\nRenderMode 7\n"))
      << LastAlert();
  spec = output();
  EXPECT_EQ(spec.mapQuality, 4) << "a render mode the files do not have changes nothing";
  EXPECT_EQ(spec.outputFlags2, 0u);
  EXPECT_EQ(spec.outputFlags & (1u << kOutputRegion), 0u);
  Element* camera = Named("Deck");
  ASSERT_TRUE(camera);
  EXPECT_EQ(static_cast<CameraElement*>(camera)->dofOn, 0);
  ASSERT_TRUE(Import("LWSC\n3\n\nAddCamera\nCameraName Bridge\nMotionBlur 1\nDepthOfField 1\nLimitedRegion 1\n"
                     "RegionLimits 0.25 0.75 0.1 0.9\nReverseFields 1\nBlurLength 0.5\nShowCamera 0 2\n"
                     "FieldRendering 0\nRenderMode 1\n"))
      << LastAlert();
  spec = output();
  // Shaded without maps or shadows.
  EXPECT_EQ(spec.mapQuality, 1);
  EXPECT_EQ(spec.outputFlags & (1u << 0 | 1u << 3 | 1u << 5 | 1u << 6), 0u);
  EXPECT_EQ(spec.outputFlags2 & 6u, 6u) << "motion blur and depth of field";
  EXPECT_NE(spec.outputFlags & (1u << kOutputRegion), 0u);
  EXPECT_NE(spec.outputFlags & (1u << 14), 0u);
  EXPECT_FLOAT_EQ(spec.regionLeft, 0.25f);
  EXPECT_FLOAT_EQ(spec.regionRight, 0.75f);
  EXPECT_FLOAT_EQ(spec.regionTop, 0.1f);
  EXPECT_FLOAT_EQ(spec.regionBottom, 0.9f);
  camera = Named("Bridge");
  ASSERT_TRUE(camera);
  EXPECT_EQ(static_cast<CameraElement*>(camera)->dofOn, 1);
  EXPECT_EQ(Element_GetLabel(camera), Label_MapStored(0, 4));
  Channel* blur = Channel_FindById(Element_GetChannels(camera), 2050);
  ASSERT_TRUE(blur);
  EXPECT_DOUBLE_EQ(Channel_GetMainCurve(blur)->constant, 180.0);
  EXPECT_EQ(static_cast<CameraElement*>(camera)->ownShutter, 1);
  // Field rendering doubles the rate the frame section gave.
  ASSERT_TRUE(Import("LWSC\n3\n\nFirstFrame 1\nLastFrame 30\nFramesPerSecond 25\n\nAddCamera\nFieldRendering 1\n"))
      << LastAlert();
  EXPECT_DOUBLE_EQ(gProjectTime.framesPerSecond, 50);
  EXPECT_EQ(gProjectTime.fields, 1);
  ASSERT_TRUE(Import("LWSC\n3\n\nFirstFrame 1\nLastFrame 30\nFramesPerSecond 25\n\nAddCamera\nFieldRendering 0\n"))
      << LastAlert();
  EXPECT_DOUBLE_EQ(gProjectTime.framesPerSecond, 25);
  EXPECT_EQ(gProjectTime.fields, 0);
}

TEST_F(LightWaveSceneImport, TheAmbientLightTakesTheScenesAmbientColourAndIntensity) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  ASSERT_TRUE(Import("LWSC\n3\n\nAmbientColor 1 0.5 0\nAmbIntensity (envelope)\n"
                     "{ Envelope\n  2\n  Key 0.2 0 0 0 0 0 0 0 0\n  Key 0.8 1 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n\n"
                     "AddLight\nLightName Lamp\nShowLight 0 3\n"))
      << LastAlert();
  Element* ambient = Named("Ambient Light");
  ASSERT_TRUE(ambient);
  EXPECT_EQ(Element_FirstOfKind(kKindLight), ambient);
  std::uint8_t argb[4] = {};
  Channel* colour = Channel_FindById(Element_GetChannels(ambient), 2050);
  ASSERT_TRUE(colour);
  Channel_SetTiming(colour, 2, 1, 0.0);
  Channel_GetColor(colour, argb);
  // Ambient fractions are cut, not rounded.
  EXPECT_EQ(int(argb[1]), 255);
  EXPECT_EQ(int(argb[2]), 127);
  EXPECT_EQ(int(argb[3]), 0);
  Channel* intensity = Channel_FindById(Element_GetChannels(ambient), 2040);
  ASSERT_TRUE(intensity);
  ASSERT_EQ(Channel_MainKeyCount(intensity), 2);
  EXPECT_DOUBLE_EQ(Channel_KeyTime(intensity, 2), 1.0);
  EXPECT_EQ(Element_GetLabel(Named("Lamp")), Label_MapStored(0, 6));
  // Exactly one ambient light, also when the scene names no ambient values.
  int ambients = 0;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
    ambients += Light_Record(e)->type == kLightAmbient;
  EXPECT_EQ(ambients, 1);
  ASSERT_TRUE(Import("LWSC\n3\n\nAddLight\nLightName Lamp2\n")) << LastAlert();
  ambients = 0;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
    ambients += Light_Record(e)->type == kLightAmbient;
  EXPECT_EQ(ambients, 2);
}

TEST_F(LightWaveSceneImport, AnObjectsPolygonEdgesGiveItsGroupsTheOutlineWidthAndColour) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  ASSERT_TRUE(Import("LWSC\n3\n\nLoadObject hull.lwo\nObjPolygonEdges 1\nParticle/LineSize 3\n"
                     "ObjEdgeColor 255 128 0\n\nLoadObject fin.lwo\nParticle/LineSize 3\n"))
      << LastAlert();
  Element* hull = GroupOf(Named("hull_lwo.fac"));
  Element* fin = GroupOf(Named("fin_lwo.fac"));
  ASSERT_TRUE(hull && fin);
  Channel* width = Channel_FindById(Element_GetChannels(hull), 2520);
  ASSERT_TRUE(width);
  EXPECT_DOUBLE_EQ(Channel_GetMainCurve(width)->constant, 3.0);
  std::uint8_t argb[4] = {};
  Channel* edge = Channel_FindById(Element_GetChannels(hull), 2510);
  ASSERT_TRUE(edge);
  Channel_SetTiming(edge, 2, 1, 0.0);
  Channel_GetColor(edge, argb);
  EXPECT_EQ(int(argb[1]), 255);
  EXPECT_EQ(int(argb[2]), 128);
  EXPECT_EQ(int(argb[3]), 0);
  // No edges asked for: the group keeps its own width.
  Channel* finWidth = Channel_FindById(Element_GetChannels(fin), 2520);
  ASSERT_TRUE(finWidth);
  EXPECT_NE(Channel_GetMainCurve(finWidth)->constant, 3.0);
}

// "ObjPolygonEdges" picks which outlines the group draws (bit 31 wireframe,
// 30 borders, 29 silhouettes); a value it does not know draws none.
TEST_F(LightWaveSceneImport, AnObjectsPolygonEdgesValueChoosesItsGroupsOutlines) {
  struct Case {
    const char* edges;
    std::uint32_t outline;
  } cases[] = {{"1", 1u << 31}, {"2", 3u << 29}, {"5", 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
    ASSERT_TRUE(Import(std::string("LWSC\n3\n\nLoadObject hull.lwo\nObjPolygonEdges ") + c.edges + "\n"))
        << LastAlert();
    Element* hull = GroupOf(Named("hull_lwo.fac"));
    ASSERT_TRUE(hull);
    EXPECT_EQ(Group_GetOutlineWord(hull), c.outline) << c.edges;
    FreeScene();
  }
}

// The fog and camera switches land on the group's source options (bits 2
// and 1), the shadow switches on its shading word's low bits, all of them
// saved and read again with the project; a scene without
// "ShadowOptions" leaves the model's shadows as they came.
TEST_F(LightWaveSceneImport, AnObjectsFogCameraAndShadowSwitchesReachItsGroupsAndAreKept) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  Write("lw/keel.lwo", UvSquareLwo2({-1, 0, -1, 1, 0, -1, 1, 0, 1, -1, 0, 1}));
  // Shadow options: bit 0 self-shadowing, bit 1 casting, bit 2 receiving.
  ASSERT_TRUE(Import("LWSC\n3\n\nLoadObject hull.lwo\nUnaffectedByFog 1\nUnseenByCamera 1\nShadowOptions 1\n\n"
                     "LoadObject fin.lwo\nUnaffectedByFog 0\nShadowOptions 6\n\nLoadObject keel.lwo\n"))
      << LastAlert();
  // The keel's model as converted, loaded alone: the shadows it came with.
  Element* converted = RenderedSceneTest::Import("ship/Objects/keel_lwo.fac", [](const fs::path&) {});
  ASSERT_TRUE(converted);
  const std::uint32_t modelShadows = Group_GetShadingWord(converted) & 7u;
  const std::uint32_t finOthers = Group_GetShadingWord(GroupOf(Named("fin_lwo.fac"))) & ~7u;
  EXPECT_EQ(Group_GetSourceOptions(GroupOf(Named("hull_lwo.fac"))) & 6u, 6u);
  EXPECT_EQ(Group_GetSourceOptions(GroupOf(Named("fin_lwo.fac"))) & 6u, 0u);
  EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  Element* hull = GroupOf(Named("hull_lwo.fac"));
  Element* fin = GroupOf(Named("fin_lwo.fac"));
  Element* keel = GroupOf(Named("keel_lwo.fac"));
  ASSERT_TRUE(hull && fin && keel);
  // Both switches are the project's, though the object files are read again.
  EXPECT_EQ(Group_GetSourceOptions(hull) & 6u, 6u);
  EXPECT_EQ(Group_GetSourceOptions(fin) & 6u, 0u);
  // Self-shadowing, neither casting nor receiving; then the reverse.
  EXPECT_EQ(Group_GetShadingWord(hull) & 7u, 1u | 2u | 4u);
  EXPECT_EQ(Group_GetShadingWord(fin) & 7u, 0u);
  EXPECT_EQ(Group_GetShadingWord(fin) & ~7u, finOthers) << "the other shading bits stay";
  EXPECT_EQ(Group_GetShadingWord(keel) & 7u, modelShadows) << "no ShadowOptions: the model's own";
}

// The road to a picture: an object whose edges the scene draws, saved and
// opened again, renders with its outline in the scene's edge colour.
TEST_F(LightWaveSceneImport, AnObjectsPolygonEdgesRenderInTheEdgeColourAfterReopening) {
  // The fin's square faces the camera on +X.
  const rendered_scene::Rgb frame = ReopenedAndRendered(
      "LWSC\n3\n\nLoadObject fin.lwo\nObjPolygonEdges 1\nParticle/LineSize 3\nObjEdgeColor 255 128 0\n");
  ASSERT_EQ(frame.width, 320);
  int orange = 0, face = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = frame.At(x, y);
      const bool edge = p[0] > 200 && p[1] > 90 && p[1] < 170 && p[2] < 60;
      orange += edge;
      face += !edge && !(p[0] == 0 && p[1] == 64 && p[2] == 128);
    }
  EXPECT_GT(orange, 20) << "the outline drawn";
  EXPECT_GT(face, orange) << "the face in its own colour, the edges alone in orange";
}

// The scene's fog, whole from the nearest depth on, through the renderer:
// an object in it takes the fog's colour, one the scene leaves out of the
// fog keeps its own, and one the camera does not see leaves the backdrop;
// each saved and opened again before it renders.
TEST_F(LightWaveSceneImport, TheScenesFogRendersAfterReopeningSavingTheObjectsLeftOutAndThoseUnseen) {
  struct Case {
    const char* lines;
    bool fogged, seen;
  } cases[] = {{"", true, true}, {"UnaffectedByFog 1\n", false, true}, {"UnseenByCamera 1\n", false, false}};
  const auto isBackground = [](const std::uint8_t* p) { return p[0] == 0 && p[1] == 64 && p[2] == 128; };
  const auto isFog = [](const std::uint8_t* p) { return p[0] > 240 && p[1] < 15 && p[2] > 240; };
  for (const Case& c : cases) {
    // The fin's square faces the camera on +X, ten units away.
    const rendered_scene::Rgb frame =
        ReopenedAndRendered(std::string("LWSC\n3\n\nLoadObject fin.lwo\n") + c.lines +
                            "\nFogType 1\nFogMinDist 0\nFogMaxDist 1\nFogMinAmount 1\nFogMaxAmount 1\n"
                            "FogColor 255 0 255\nBackdropFog 0\n");
    ASSERT_EQ(frame.width, 320) << c.lines;
    const std::uint8_t* middle = frame.At(160, 120);
    EXPECT_EQ(isFog(middle), c.fogged) << c.lines << int(middle[0]) << " " << int(middle[1]) << " " << int(middle[2]);
    EXPECT_EQ(IsBackground(middle), !c.seen) << c.lines;
    FreeScene();
  }
}

TEST_F(LightWaveSceneImport, AnObjectsDissolveReachesItsGroupsAsAValueOrAnEnvelope) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  ASSERT_TRUE(Import("LWSC\n3\n\nLoadObject hull.lwo\nObjDissolve 0.25\n\nLoadObject fin.lwo\n"
                     "ObjDissolve (envelope)\n{ Envelope\n  2\n  Key 0 0 0 0 0 0 0 0 0\n  Key 1 1 0 0 0 0 0 0 0\n"
                     "  Behaviors 1 1\n}\n"))
      << LastAlert();
  Channel* hull = Channel_FindById(Element_GetChannels(GroupOf(Named("hull_lwo.fac"))), 2180);
  Channel* fin = Channel_FindById(Element_GetChannels(GroupOf(Named("fin_lwo.fac"))), 2180);
  ASSERT_TRUE(hull && fin);
  double v = 0;
  Channel_SetTiming(hull, 2, 1, 0.5);
  ASSERT_TRUE(Channel_GetScalar(hull, &v));
  EXPECT_DOUBLE_EQ(v, 0.25);
  ASSERT_EQ(Channel_MainKeyCount(fin), 2);
  EXPECT_DOUBLE_EQ(Channel_KeyTime(fin, 2), 1.0);
}

// The groups whose surfaces glow gather in one selection set, kept with the
// project, and join the first glow layer; the others in neither.
TEST_F(LightWaveSceneImport, GlowingGroupsGatherInASelectionSetAndTheFirstGlowLayer) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  for (const char* lamp : {"lw/lamp.lwo", "lw/lamp2.lwo"})
    Write(lamp, UvSquareLwo2({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, false, {0.8f, 0.8f, 0.8f}, 0.5f));
  const int setsBefore = SelectionSet_ListCount();
  ASSERT_TRUE(Import("LWSC\n3\n\nLoadObject lamp.lwo\n\nLoadObject hull.lwo\n\nLoadObject lamp2.lwo\n\n"
                     "AddCamera\n\nGlowEffect 1\n"))
      << LastAlert();
  Element* hull = GroupOf(Named("hull_lwo.fac"));
  ASSERT_TRUE(hull);
  std::vector<Element*> lamps;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (g != hull) lamps.push_back(g);
  ASSERT_EQ(lamps.size(), 2u);
  ASSERT_EQ(SelectionSet_ListCount(), setsBefore + 1);
  SelectionSet* set = SelectionSet_AtIndex(SelectionSet_ListCount());
  FWDynamicString name;
  NamedEntry_GetName(set, name);
  EXPECT_EQ(std::string(name.Data(), name.Length()), "Glowing Objects");
  EXPECT_EQ(SelectionSet_Count(set), 2);
  for (Element* lamp : lamps) EXPECT_GT(SelectionSet_IndexOf(set, lamp), 0);
  EXPECT_EQ(SelectionSet_IndexOf(set, hull), 0);
  GlowLayer* glow = GlowLayers_Head();
  ASSERT_TRUE(glow);
  EXPECT_EQ(GlowLayer_MemberCount(glow), 2);
  EXPECT_FALSE(GlowLayer_RemoveMember(glow, hull));
  // The set is the project's.
  EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  SelectionSet_FreeAll();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  ASSERT_EQ(SelectionSet_ListCount(), setsBefore + 1);
  set = SelectionSet_AtIndex(SelectionSet_ListCount());
  ASSERT_EQ(SelectionSet_Count(set), 2);
  for (std::int32_t n = 1; n <= 2; ++n)
    EXPECT_NE(SelectionSet_At(set, n), GroupOf(Named("hull_lwo.fac")));
}

TEST_F(LightWaveSceneImport, LensFlareOneAttachesTheFlarePlugInAndZeroNone) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  // The kit's flare under the name LightWave's scenes ask for.
  fs::copy_file(fs::path(PLUGIN_MODULE_DIR) / "flare.plf", folder_ / "LightFlare.plf");
  const bool made = !PlugInGetGallery(PlugInGalleryId::kFlare);
  if (made) {
    ASSERT_TRUE(CreatePlugInGalleries(nullptr));
  }
  PlugInGetGallery(PlugInGalleryId::kFlare)->Add(FWStr<255>("LightFlare.plf"),
                                                 Atlas::FS_Locator((folder_ / "LightFlare.plf").c_str()));
  const bool imported = Import(
      "LWSC\n3\n\nAddLight\nLightName Off\nLensFlare 0\nLensFlareFade 6\n"
      "AddLight\nLightName On\nLensFlare 1\nLensFlareFade 6\n");
  if (made) DestroyPlugInGalleries();
  ASSERT_TRUE(imported) << LastAlert();
  const LightElement* off = Light_Record(Named("Off"));
  const LightElement* on = Light_Record(Named("On"));
  ASSERT_TRUE(off && on);
  EXPECT_EQ(off->flareInstance, nullptr);
  EXPECT_EQ(off->flareFlags, 0u) << "no flare, no fade";
  ASSERT_NE(on->flareInstance, nullptr);
  // Fade bits 1 and 2 are the light's switches 4 and 2; switch 6 always.
  EXPECT_EQ(on->flareFlags, 1u << 4 | 1u << 2 | 1u << 6);
}

TEST_F(LightWaveSceneImport, GlowEffectOneAddsAGlowLayerThatTakesTheSectionsRadiusAndIntensity) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  const auto layers = [] {
    std::vector<GlowLayer*> all;
    for (auto* g = GlowLayers_Head(); g; g = static_cast<GlowLayer*>(Atlas::ObjectNodeNext(g))) all.push_back(g);
    return all;
  };
  const std::size_t before = layers().size();
  // Values before the glow is made, and a second scene without one, change nothing.
  ASSERT_TRUE(Import("LWSC\n3\n\nAddCamera\n\nGlowRadius 9\nGlowEffect 1\nGlowIntensity 0.5\nGlowRadius 4\n"))
      << LastAlert();
  ASSERT_TRUE(Import("LWSC\n3\n\nAddCamera\n\nGlowEffect 0\nGlowRadius 7\n")) << LastAlert();
  const std::vector<GlowLayer*> after = layers();
  ASSERT_EQ(after.size(), before + 1);
  const GlowLayer* glow = after.back();
  EXPECT_EQ(std::string(glow->name.CString()), "Glow");
  EXPECT_DOUBLE_EQ(glow->radius, 4.0);
  EXPECT_DOUBLE_EQ(glow->intensity, 0.5);
  EXPECT_NE(glow->flags & kGlowLayerEnabled, 0u);
}

// Scenes as a hostile sender writes them.
TEST_F(LightWaveSceneImport, AnObjectNamingAPipeIsNotReadButAskedForAndReported) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  ASSERT_EQ(mkfifo((folder_ / "lw" / "mast.lwo").c_str(), 0600), 0);
  // Opening the pipe would wait for a writer for ever: the test would hang.
  EXPECT_TRUE(Import("LWSC\n3\n\nLoadObject hull.lwo\n\nLoadObject mast.lwo\n"));
  ASSERT_EQ(dialogs_.titles.size(), 1u);
  EXPECT_EQ(dialogs_.titles[0], "Locate LW model file mast.lwo");
  std::ifstream report(folder_ / "Missing Files.txt", std::ios::binary);
  std::stringstream text;
  text << report.rdbuf();
  EXPECT_NE(text.str().find("#\tmast.lwo\r\n"), std::string::npos) << text.str();
  // A scene that is itself a pipe is no scene.
  const Atlas::FS_Locator pipe((folder_ / "lw" / "mast.lwo").c_str());
  EXPECT_FALSE(SceneImports::Get()->IsLightWaveScene(pipe));
  EXPECT_FALSE(SceneImports::Get()->ImportLightWaveScene(pipe, Atlas::FS_Locator((folder_ / "ship.prj").c_str())));
}

// The camera's images: the layers it gets (kind and file leaf) and the report.
TEST_F(LightWaveSceneImport, TheCamerasImagesBecomeItsLayersAndThoseNotFoundAreReported) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  Write("lw/sky.png", Bytes{1, 2, 3});
  Write("lw/front.png", Bytes{1, 2, 3});
  Write("lw/mask.png", Bytes{1, 2, 3});
  struct Case {
    const char* lines;
    const char* layers;    // kind:leaf, in list order
    const char* missing;   // in the report, apart by spaces
  } cases[] = {
      {"BGImage sky.png\nFGImage C:\\Plates\\front.png\n", "2:front.png 1:sky.png", ""},
      {"BGImage gone.png\nFGImage front.png\nFGAlphaImage mask.png\n", "2:front.png", "gone.png"},
      // Without its alpha image the foreground is not placed; both are reported.
      {"FGImage front.png\nFGAlphaImage nomask.png\n", "", "front.png nomask.png"},
      {"FGImage nofront.png\n", "", "nofront.png"},
  };
  for (const Case& c : cases) {
    fs::remove(folder_ / "Missing Files.txt");
    ASSERT_TRUE(Import(std::string("LWSC\n3\n\nAddCamera\nCameraName Deck\n\n") + c.lines + "SolidBackdrop 0\n"))
        << LastAlert();
    CameraElement* camera = nullptr;
    for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e))
      if (std::string(Element_NameString(e).CString()) == "Deck") camera = static_cast<CameraElement*>(e);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->renderOptionBits & 7u, 6u);
    std::string layers;
    for (RotoscopeLayer* l = camera->rotoscopeLayers; l; l = l->Next())
      layers += (layers.empty() ? "" : " ") + std::to_string(l->layerKind) + ":" +
                l->source.Locator().Leaf().CString();
    EXPECT_EQ(layers, c.layers) << c.lines;
    std::ifstream report(folder_ / "Missing Files.txt", std::ios::binary);
    std::stringstream text;
    text << report.rdbuf();
    std::string listed;
    for (std::size_t at = text.str().find("#\t"); at != std::string::npos; at = text.str().find("#\t", at + 1)) {
      const std::size_t end = text.str().find("\r\n", at);
      listed += (listed.empty() ? "" : " ") + text.str().substr(at + 2, end - at - 2);
    }
    EXPECT_EQ(listed, c.missing) << c.lines << text.str();
  }
}

TEST_F(LightWaveSceneImport, AProjectFolderThatCannotBeWrittenFailsWithAMessageAndLosesNothing) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  if (geteuid() == 0) GTEST_SKIP() << "the super-user writes into any folder";
  fs::create_directories(folder_ / "locked");
  std::ofstream(folder_ / "locked" / "Missing Files.txt") << "an earlier report";
  fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  bool ok = true;
  std::string error;
  try {
    ok = Import("LWSC\n3\n\nLoadObject hull.lwo\n\nLoadObject gone.lwo\n", "locked/ship.prj");
  } catch (const std::exception& e) {
    ok = false;
    error = e.what();
  } catch (...) {
    ok = false;
    error = "?";
  }
  fs::permissions(folder_ / "locked", fs::perms::owner_all);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty() && LastAlert().empty()) << "the user is told";
  std::ifstream kept(folder_ / "locked" / "Missing Files.txt");
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "an earlier report");
}

// The whole road as the users take it: a scene with a parented
// pair, a spot light and a keyed camera becomes a project, is saved and
// opened again, and its camera at frame 12 sees the objects that it did
// not see at frame 1.
TEST_F(LightWaveSceneImport, AKeyedCameraOfASavedAndReopenedSceneSeesTheObjectsAtFrameTwelve) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  UseTestOutput();
  MapsOff();
  // Frame 12 is 11/24 s: the camera arrives at (10, 0, 0) there from 50
  // units to the side, heading -90 degrees (looking down -X) throughout.
  const std::string arrive = std::to_string(11.0 / 24.0);
  std::string motion = "CameraMotion\nNumChannels 6\n";
  const std::string keys[6] = {"  1\n  Key 10 0 0 0 0 0 0 0 0\n",
                               "  1\n  Key 0 0 0 0 0 0 0 0 0\n",
                               "  2\n  Key 50 0 0 0 0 0 0 0 0\n  Key 0 " + arrive + " 0 0 0 0 0 0 0\n",
                               "  1\n  Key -1.5707963 0 0 0 0 0 0 0 0\n",
                               "  1\n  Key 0 0 0 0 0 0 0 0 0\n",
                               "  1\n  Key 0 0 0 0 0 0 0 0 0\n"};
  for (int c = 0; c < 6; ++c)
    motion += "Channel " + std::to_string(c) + "\n{ Envelope\n" + keys[c] + "  Behaviors 1 1\n}\n";
  ASSERT_TRUE(Import("LWSC\n3\n\nFirstFrame 1\nLastFrame 24\nFramesPerSecond 24\n\n"
                     "LoadObject hull.lwo\n\nLoadObject fin.lwo\nParentObject 1\n\n"
                     "AddLight\nLightName Spot\nLightType 2\nConeAngle 30\n\n"
                     "AddCamera\nCameraName Deck\n" + motion))
      << LastAlert();
  EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  Element* fin = GroupOf(Named("fin_lwo.fac"));
  Element* hull = GroupOf(Named("hull_lwo.fac"));
  ASSERT_TRUE(fin && hull);
  // Each under its object file's effector and its item's, the fin's item
  // under the hull's.
  ASSERT_TRUE(Element_GetParent(fin) && Element_GetParent(hull));
  Element* hullItem = Element_GetParent(Element_GetParent(hull));
  ASSERT_TRUE(hullItem && Element_GetParent(Element_GetParent(fin)));
  EXPECT_EQ(Element_GetParent(Element_GetParent(Element_GetParent(fin))), hullItem);
  Element* spot = Named("Spot");
  ASSERT_TRUE(spot);
  EXPECT_EQ(Light_Record(spot)->type, kLightSpot);
  Element* camera = Named("Deck");
  ASSERT_TRUE(camera);
  // The scene's camera renders, in the test's own format and backdrop.
  OwnFormatAndBackground(camera);
  const rendered_scene::Rgb twelve = RenderAt(camera, 12);
  ASSERT_EQ(twelve.width, 320);
  EXPECT_FALSE(IsBackground(twelve.At(160, 120))) << "the model in the middle at frame 12";
  EXPECT_TRUE(IsBackground(twelve.At(0, 0))) << "the background in the corner";
  const rendered_scene::Rgb one = RenderAt(camera, 1);
  ASSERT_EQ(one.width, 320);
  EXPECT_TRUE(IsBackground(one.At(160, 120))) << "50 units to the side the camera sees nothing";
}

// Bones whose motion moves them 50 units at frame 12, out of the camera's
// sight; the fin follows only through the bones region of its object.  The
// hull, edge on to the camera, is another object below it.
std::string ScenePartWithBones() {
  const std::string away = std::to_string(11.0 / 24.0);
  std::string motion = "BoneMotion\nNumChannels 6\n";
  for (int c = 0; c < 6; ++c)
    motion += "Channel " + std::to_string(c) + "\n{ Envelope\n" +
              (c == 1 ? "  2\n  Key 0 0 0 0 0 0 0 0 0\n  Key 50 " + away + " 0 0 0 0 0 0 0\n"
                      : "  1\n  Key 0 0 0 0 0 0 0 0 0\n") +
              "  Behaviors 1 1\n}\n";
  return "LWSC\n3\n\nFirstFrame 1\nLastFrame 24\nFramesPerSecond 24\n\nLoadObject fin.lwo\n\n"
         "AddBone\nBoneName Keel\nBoneActive 1\nBoneRestLength 1\n" + motion +
         "\nAddBone\nBoneName Mast\nBoneActive 0\nParentItem 1\nBoneRestPosition 0 0 1\nBoneRestLength 1\n"
         "\nLoadObject hull.lwo\nParentObject 1\n";
}

TEST_F(LightWaveSceneImport, AnObjectsBonesDeformItsModelThroughABonesRegionAndStayWhenReopened) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  UseTestOutput();
  MapsOff();
  ASSERT_TRUE(Import(ScenePartWithBones())) << LastAlert();
  const auto check = [&] {
    Element* fin = GroupOf(Named("fin_lwo.fac"));
    Element* keel = Named("Keel");
    Element* mast = Named("Mast");
    ASSERT_TRUE(fin && keel && mast);
    Element* item = Element_GetParent(Element_GetParent(fin));
    ASSERT_TRUE(item);
    EXPECT_EQ(Element_GetParent(keel), item);
    EXPECT_EQ(Element_GetParent(mast), keel);
    // One region over the object's box, holding the Bones deformer.
    DeformerContext* context = Element_GetDeformerData(item);
    ASSERT_TRUE(context && context->firstRegion);
    EXPECT_EQ(context->regionCount, 1);
    const DeformRegion& region = *context->firstRegion;
    EXPECT_EQ(region.record.name, "Bones");
    ASSERT_TRUE(region.firstDeformer);
    EXPECT_EQ(region.firstDeformer->record.settings.kind, DeformerKindOfCode(Atlas::MakeFourCC("KNTB"), 1));
    const DeformRegionBox& box = region.record.settings.box;
    const KindDisplayData& d = item->kindData;
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(box.minimum[a], d.boxCorner[a], 1e-6) << a;
      EXPECT_NEAR(box.maximum[a], d.boxCorner[a] + d.boxSize[a], 1e-6) << a;
    }
    EXPECT_GT(d.boxSize[1], 1.9);
    // The fin takes its deformation from the object; the hull below it,
    // another object, does not.
    EXPECT_EQ(Element_FindDeformingAncestor(fin), item);
    Element* hull = GroupOf(Named("hull_lwo.fac"));
    ASSERT_TRUE(hull);
    EXPECT_EQ(Element_GetParent(Element_GetParent(Element_GetParent(hull))), item);
    EXPECT_EQ(Element_FindDeformingAncestor(hull), nullptr);
    // Each bone its own colour.
    Atlas::ColorARGB keelColour, mastColour;
    Element_GetBoneColors(keel, &keelColour, nullptr);
    Element_GetBoneColors(mast, &mastColour, nullptr);
    EXPECT_NE(std::tie(keelColour.red, keelColour.green, keelColour.blue),
              std::tie(mastColour.red, mastColour.green, mastColour.blue));
  };
  check();
  EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  check();
  // The fin in the middle at rest; the keel takes it away.
  ExpectBackgroundInTheMiddle(false, true);
}

// A group of the import stands still inside its object: at the origin, its
// joint locked, no offsets, not pickable, following by link type 2.  A
// merge leaves the project's own elements as they were.
TEST_F(LightWaveSceneImport, AnImportsGroupsStandStillInsideTheirObjectsAndAMergeLeavesTheProjectsOwn) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  ASSERT_TRUE(Import("LWSC\n3\n\nLoadObject hull.lwo\n")) << LastAlert();
  Element* own = GroupOf(Named("hull_lwo.fac"));
  ASSERT_TRUE(own);
  const double placed[3] = {1, 2, 3};
  Element_SetPosition(own, placed, 7, 1);
  Element_SetLocked(own, false);
  Atlas::ObjectNodeSetLinkMode(own, 1);
  ASSERT_TRUE(Import("LWSC\n3\n\nLoadObject fin.lwo\nPivotPoint 0 0.5 0\n", "ship.prj")) << LastAlert();
  const auto check = [&] {
    Element* hull = GroupOf(Named("hull_lwo.fac"));
    Element* fin = GroupOf(Named("fin_lwo.fac"));
    ASSERT_TRUE(hull && fin);
    double at[3];
    PositionAtZero(hull, at);
    EXPECT_EQ(std::vector<double>(at, at + 3), std::vector<double>(placed, placed + 3));
    EXPECT_FALSE(Element_IsLocked(hull));
    EXPECT_EQ(Atlas::ObjectNodeLinkMode(hull), 1);
    PositionAtZero(fin, at);
    EXPECT_EQ(std::vector<double>(at, at + 3), std::vector<double>(3, 0.0));
    EXPECT_TRUE(Element_IsLocked(fin));
    EXPECT_EQ(Atlas::ObjectNodeLinkMode(fin), 2);
    JointConstraint joint;
    Element_GetPivotRecord(fin, &joint);
    EXPECT_EQ(joint.jointType, 9);
    HierarchyLink link;
    Element_GetBaseFrame(fin, &link);
    for (int a = 0; a < 3; ++a) EXPECT_TRUE(link.loff[a] == 0 && link.poff[a] == 0) << a;
    // The object keeps its pivot point, which its position now places.
    Element* item = Element_GetParent(Element_GetParent(fin));
    ASSERT_TRUE(item);
    EXPECT_EQ(Atlas::ObjectNodeLinkMode(item), 2);
    Element_GetBaseFrame(item, &link);
    EXPECT_EQ(link.loff[1], 0.5);
    PositionAtZero(item, at);
    EXPECT_EQ(at[1], -0.5);
  };
  check();
  EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  check();
}

// The hull, seen edge on, morphs into the fin's square, which faces the
// camera, by frame 12; the fin itself stands 50 units aside.
std::string MorphingScene() {
  const std::string there = std::to_string(11.0 / 24.0);
  std::string aside = "ObjectMotion\nNumChannels 6\n";
  for (int c = 0; c < 6; ++c)
    aside += "Channel " + std::to_string(c) + "\n{ Envelope\n  1\n  Key " + (c == 1 ? "50" : "0") +
             " 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n";
  return "LWSC\n3\n\nFirstFrame 1\nLastFrame 24\nFramesPerSecond 24\n\nLoadObject hull.lwo\nMorphTarget 2\n"
         "Metamorph (envelope)\n{ Envelope\n  2\n  Key 0 0 0 0 0 0 0 0 0\n  Key 1 " + there +
         " 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n\nLoadObject fin.lwo\n" + aside;
}

TEST_F(LightWaveSceneImport, WithTheMorphPreferenceAnObjectMorphsIntoItsTargetsModelAndWithoutItNot) {
  struct Restore {
    ~Restore() { Prefs_Record().sceneImport.flag = 0; }
  } restore;
  for (const bool morphs : {false, true}) {
    SCOPED_TRACE(morphs ? "morphs" : "no morphs");
    FreeScene();
    Prefs_Record().sceneImport.flag = morphs ? 1 : 0;
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
    UseTestOutput();
    MapsOff();
    ASSERT_TRUE(Import(MorphingScene())) << LastAlert();
    Element* hull = Named("hull_lwo.fac");
    ASSERT_TRUE(hull);
    Atlas::ObjectNode* sets = Element_GetDeformations(hull);
    if (!morphs) {
      EXPECT_EQ(sets, nullptr);
      continue;
    }
    ASSERT_TRUE(sets);
    EXPECT_EQ(sets->next, nullptr);
    auto* set = static_cast<MorphSet*>(sets);
    EXPECT_EQ(std::string(FWDynamicString(set->name).CString()), "Morph Set");
    ASSERT_TRUE(set->records);
    auto* record = static_cast<MorphRecord*>(set->records);
    EXPECT_EQ(std::string(record->file.Leaf().CString()), "fin_lwo.fac");
    double amount = -1;
    EXPECT_TRUE(ChannelList_ValueAt(Element_GetChannels(hull), record->amountChannel, 11.0 / 24.0, ValueTypeDouble,
                                    &amount));
    EXPECT_NEAR(amount, 1.0, 1e-9);
    EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    FreeScene();
    ASSERT_TRUE(OpenProject()) << LastAlert();
    // The hull edge on, then as the fin.
    ExpectBackgroundInTheMiddle(true, false);
  }
}

// An object the scene names by its place in the content folder is found
// there once the user chose that folder among the preferences.
TEST_F(LightWaveSceneImport, AnObjectInTheContentFolderOfThePreferencesIsFoundThere) {
  struct Restore {
    ~Restore() { Prefs_Record().sceneImport.contentFolder = Atlas::FS_Locator(); }
  } restore;
  fs::create_directories(folder_ / "content" / "Objects");
  Write("content/Objects/keel.lwo", UvSquareLwo2());
  for (const bool chosen : {false, true}) {
    SCOPED_TRACE(chosen ? "chosen" : "not chosen");
    FreeScene();
    dialogs_.titles.clear();
    Prefs_Record().sceneImport.contentFolder =
        chosen ? Atlas::FS_Locator((folder_ / "content").c_str()) : Atlas::FS_Locator();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
    EXPECT_TRUE(Import("LWSC\n3\n\nLoadObject Objects\\keel.lwo\n")) << LastAlert();
    EXPECT_EQ(Named("keel_lwo.fac") != nullptr, chosen);
    EXPECT_EQ(dialogs_.titles.size(), chosen ? 0u : 1u);
  }
}

// New channels may start locked by the user's preference; the scene's
// values still become keys, and its channels stay open to editing.
TEST_F(LightWaveSceneImport, TheScenesChannelsTakeTheirKeysWhenNewChannelsStartLocked) {
  struct Restore {
    ~Restore() { AnimationPrefs().newChannelsUnlocked = 1; }
  } restore;
  AnimationPrefs().newChannelsUnlocked = 0;
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  ASSERT_TRUE(Import(ScenePartWithBones())) << LastAlert();
  EXPECT_EQ(AnimationPrefs().newChannelsUnlocked, 0) << "the preference is given back";
  Element* keel = Named("Keel");
  ASSERT_TRUE(keel);
  Channel* length = Channel_FindById(Element_GetChannels(keel), 2010);
  Channel* y = Channel_FindById(Element_GetChannels(keel), 1040);
  ASSERT_TRUE(length && y);
  EXPECT_EQ(length->flags & ChannelLockedBit, 0u);
  EXPECT_EQ(y->flags & ChannelLockedBit, 0u);
  EXPECT_EQ(Channel_MainKeyCount(length), 1);
}


// A morph target that names no item, names a null object or an object given
// up on makes no morph set, and the rest comes in.
TEST_F(LightWaveSceneImport, AMorphTargetWithoutAModelMakesNoMorphSet) {
  struct Restore {
    ~Restore() { Prefs_Record().sceneImport.flag = 0; }
  } restore;
  Prefs_Record().sceneImport.flag = 1;
  for (const char* target : {"0", "-3", "99", "2", "3"}) {
    SCOPED_TRACE(target);
    FreeScene();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
    ASSERT_TRUE(Import(std::string("LWSC\n3\n\nLoadObject hull.lwo\nMorphTarget ") + target +
                       "\nMetamorph 0.5\n\nAddNullObject Handle\n\nLoadObject gone.lwo\n"))
        << LastAlert();
    Element* hull = Named("hull_lwo.fac");
    ASSERT_TRUE(hull);
    EXPECT_EQ(Element_GetDeformations(hull), nullptr);
    EXPECT_TRUE(Named("Handle") && Named("gone.lwo"));
  }
}

}  // namespace

// A merge whose effects section writes into the project's own world and
// camera and adds a glow layer, and whose output section then fails: the
// fog, the backdrop and the glow layers are the project's again.
TEST_F(LightWaveSceneImport, AFailedMergeTakesItsEffectsBackFromTheProjectsWorldAndCamera) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  auto* world = static_cast<WorldElement*>(Element_FirstOfKind(kKindWorld));
  auto* camera = static_cast<CameraElement*>(Element_FirstOfKind(kKindCamera));
  ASSERT_TRUE(world && camera);
  const std::pair<Element*, std::int32_t> values[] = {
      {world, 2100}, {world, 2110}, {world, 2140}, {camera, 3070}, {camera, 4000}};
  // Each value at 0 and 2 seconds, a colour's alpha, red, green and blue.
  const auto read = [&] {
    std::vector<double> all;
    for (const auto& [element, id] : values) {
      Channel* c = Channel_FindById(Element_GetChannels(element), id);
      if (!c) {
        ADD_FAILURE() << "no channel " << id;
        continue;
      }
      for (double t : {0.0, 2.0}) {
        Channel_SetTiming(c, 2, 0, t);
        if (double d = 0; Channel_GetScalar(c, &d)) all.push_back(d);
        if (std::uint8_t argb[4] = {}; Channel_GetColor(c, argb)) all.insert(all.end(), argb, argb + 4);
      }
    }
    return all;
  };
  const auto fields = [&] {
    return std::vector<std::int64_t>{world->optionWord, world->fogType, world->fogColourSource,
                                     std::int64_t(camera->renderOptionBits)};
  };
  const auto glowLayers = [] { return GlowLayers_Head() ? Atlas::ObjectNodeCount(GlowLayers_Head()) : 0; };
  const std::vector<double> before = read();
  const std::vector<std::int64_t> fieldsBefore = fields();
  const auto layersBefore = glowLayers();
  const std::string effects =
      "LWSC\n3\n\nGlowEffect 1\nGlowIntensity 0.5\nFogType 2\n"
      "FogMinDist (envelope)\n{ Envelope\n  2\n  Key 4 0 0 0 0 0 0 0 0\n  Key 9 2 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"
      "FogMaxDist 77\nFogColor 255 0 0\nBackdropFog 1\nBackdropColor 0 255 0\nSkySqueezeAmount 3\nSolidBackdrop 1\n";
  EXPECT_FALSE(Import(effects + "\nAlphaMode many\n"));
  EXPECT_EQ(read(), before);
  EXPECT_EQ(fields(), fieldsBefore);
  EXPECT_EQ(glowLayers(), layersBefore);
  // The same effects in a scene that reads reach the project.
  ASSERT_TRUE(Import(effects)) << LastAlert();
  EXPECT_NE(read(), before);
  EXPECT_NE(fields(), fieldsBefore);
  EXPECT_EQ(glowLayers(), layersBefore + 1);
}
