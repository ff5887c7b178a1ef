// LightWave scenes through the program's scene import slot, as File > Open
// and the merge reach it: the objects' files converted and loaded under
// their effectors with hierarchy and pivots, and what is missing reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/project_operations.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/world_record.h"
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

  // The group of a model file.
  static Element* GroupOf(Element* model) {
    for (Element* g = Element_FirstOfKind(kKindGroup); model && g; g = Element_NextOfKind(g))
      if (g->modelFile == model) return g;
    return nullptr;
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
  // The program makes no effectors yet: each object's one group takes the
  // object's place, pivot and parent.
  const auto check = [&] {
    Element* hull = GroupOf(Named("hull_lwo.fac"));
    Element* fin = GroupOf(Named("fin_lwo.fac"));
    ASSERT_TRUE(hull && fin);
    EXPECT_TRUE(hull->modelFile && fin->modelFile);
    EXPECT_EQ(Element_GetParent(hull), nullptr);
    EXPECT_EQ(Element_GetParent(fin), hull);
    HierarchyLink link;
    Element_GetBaseFrame(hull, &link);
    EXPECT_EQ(link.loff[1], 0.5);
    Element_GetBaseFrame(fin, &link);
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

TEST_F(LightWaveSceneImport, AnObjectTheUserDoesNotLocateStopsTheImportAndIsReported) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  // An earlier import's folders are left to it.
  fs::create_directories(folder_ / "ship");
  fs::create_directories(folder_ / "ship_001");
  EXPECT_FALSE(Import("LWSC\n3\n\nLoadObject hull.lwo\n\nLoadObject D:\\Gone\\mast.lwo\n"));
  ASSERT_EQ(dialogs_.titles.size(), 1u);
  EXPECT_EQ(dialogs_.titles[0], "Locate LW model file mast.lwo");
  std::ifstream report(folder_ / "Missing Files.txt", std::ios::binary);
  ASSERT_TRUE(report);
  std::stringstream text;
  text << report.rdbuf();
  EXPECT_NE(text.str().find("\r\n#\tD:\\Gone\\mast.lwo\r\n"), std::string::npos) << text.str();
  EXPECT_TRUE(fs::exists(folder_ / "ship_002" / "Objects"));
  EXPECT_TRUE(fs::is_empty(folder_ / "ship_001"));
  // What was made before the stop stays in the scene.
  EXPECT_TRUE(Named("hull.lwo"));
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

}  // namespace
