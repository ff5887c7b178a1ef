// LightWave scenes through the program's scene import slot, as File > Open
// and the merge reach it: the objects' files converted and loaded under
// their effectors with hierarchy and pivots, and what is missing reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "animator/files/project_operations.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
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
  bool RunSaveDialog(const std::string&, const std::string&, const std::vector<FWFileFilter>&, std::string&) override {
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
  bool Import(const std::string& scene) {
    std::ofstream(folder_ / "lw" / "ship.lws", std::ios::binary) << scene;
    SceneImportServices* imports = SceneImports::Get();
    EXPECT_TRUE(imports);
    const Atlas::FS_Locator file((folder_ / "lw" / "ship.lws").c_str());
    EXPECT_TRUE(imports->IsLightWaveScene(file));
    return imports->ImportLightWaveScene(file, Atlas::FS_Locator((folder_ / "ship.prj").c_str()));
  }
  static Element* Named(const char* name) {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (std::string(Element_NameString(e).CString()) == name) return e;
    return nullptr;
  }
  // The groups of models under the element.
  static int ModelGroupsUnder(Element* parent) {
    int n = 0;
    for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
      n += g->modelFile && Element_GetParent(g) == parent;
    return n;
  }

  CancellingDialogs dialogs_;
};

TEST_F(LightWaveSceneImport, TwoObjectsComeInAsEffectorsCarryingTheirModelsWithHierarchyAndPivots) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "ship.prj").c_str()))) << LastAlert();
  UseTestOutput();
  gProjectTime.rangeMode = 3;
  MapsOff();
  // The first path was written on another machine; the file lies beside the scene.
  ASSERT_TRUE(Import("LWSC\r\n3\r\n\r\nFirstFrame 1\r\nLastFrame 60\r\nFramesPerSecond 30\r\n\r\n"
                     "LoadObject C:\\Models\\hull.lwo\r\nPivotPoint 0 0.5 0\r\n\r\n"
                     "LoadObject fin.lwo\r\nParentObject 1\r\nPivotPoint 1 0 0\r\n\r\n"
                     "AddNullObject Mast\r\nParentObject 2\r\n"))
      << LastAlert();
  Element* hull = Named("hull.lwo");
  Element* fin = Named("fin.lwo");
  Element* mast = Named("Mast");
  ASSERT_TRUE(hull && fin && mast);
  EXPECT_EQ(Element_GetParent(hull), nullptr);
  EXPECT_EQ(Element_GetParent(fin), hull);
  EXPECT_EQ(Element_GetParent(mast), fin);
  HierarchyLink link;
  Element_GetBaseFrame(hull, &link);
  EXPECT_EQ(link.loff[1], 0.5);
  Element_GetBaseFrame(fin, &link);
  EXPECT_EQ(link.loff[0], 1);
  EXPECT_EQ(ModelGroupsUnder(hull), 1);
  EXPECT_EQ(ModelGroupsUnder(fin), 1);
  EXPECT_EQ(Element_CountOfKind(kKindModelFile), 2);
  // The converted object files are in the import's folder beside the project.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "ship" / "Objects"), fs::directory_iterator()), 2);
  EXPECT_EQ(gProjectTime.rangeLast, 60);
  EXPECT_TRUE(dialogs_.titles.empty());
  EXPECT_FALSE(fs::exists(folder_ / "Missing Files.txt"));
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

}  // namespace
