// A model file's own material survives the import road (read into the
// translator, written into the object file the scene loads) and colours
// the render.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/translators/ai/fm_ai_importer.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/import_options.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_file_stream.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using rendered_scene::Rgb;

class ImportedMaterialRender : public rendered_scene::RenderedSceneTest {
 protected:
  // The translators start before the program, as in it.
  void SetUp() override {
    BabelLib::TranslatorStartup();
    RenderedSceneTest::SetUp();
    BabelLib::TranslatorRegistry::RegisterImporter(BabelLib::Fm_FactImporter());
    BabelLib::ImportSettingsGet() = BabelLib::ImportSettings{};
  }
  void TearDown() override {
    RenderedSceneTest::TearDown();
    BabelLib::TranslatorShutdown();
  }
  void AdjustOutput(ImageOutputSpec& output) override {
    output.qualityLevel = 7;  // no alpha channel: the background is painted
  }
  // A model file of one square of side 2 across the origin, facing the x
  // axis from both sides, with the material.
  fs::path WriteSquare(const char* name, const BabelLib::Bab_Material& material) {
    TW_Translator square;
    square.AddMaterial(material);
    square.SetCurrentMaterial(0);
    square.SelectGroup(0);
    square.SetGroupName("square");
    for (int i = 0; i < 4; ++i) square.SetPoint(i, 0, i & 1 ? 1 : -1, i & 2 ? 1 : -1);
    square.AddPolygon(0, {0, 1, 3, 2}, BabelLib::Bab_ARGB{255, 255, 255, 255});
    square.AddPolygon(1, {0, 2, 3, 1}, BabelLib::Bab_ARGB{255, 255, 255, 255});
    const fs::path path = folder_ / name;
    Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
    BabelLib::Fm_FactExporter().Export(square, out);
    out.Flush();
    return path;
  }
  // Frame 0 of a red square of the material imported into a new project.
  Rgb RenderRedSquare(std::uint32_t reflectionFlags) {
    if (!NewProject(Atlas::FS_Locator((folder_ / "red.prj").c_str()))) {
      ADD_FAILURE() << LastAlert();
      return {};
    }
    UseTestOutput();
    gProjectTime.rangeMode = 3;
    MapsOff();
    BabelLib::Bab_Material red;
    red.diffuseColor = {1, 1, 0, 0};
    red.ambientColor = {1, 1, 0, 0};
    red.specularLevel = 0;
    red.reflectionFlags = reflectionFlags;
    const fs::path source = WriteSquare("red.fac", red);
    Atlas::FS_Locator target((folder_.string() + "/").c_str());
    ImportOptions options;
    BabelLib::ImportOptionsInit(options);
    options.skipOptionsDialog = true;  // the options dialog is not what this test drives
    if (!BabelLib::ImportModelWithReport(Atlas::FS_Locator(source.c_str()), target, true, options) ||
        !ImportObjectFile(kImportSilent, target, Atlas::FS_Locator())) {
      ADD_FAILURE() << LastAlert();
      return {};
    }
    AimCameraAtOrigin();
    return RenderFrameZero();
  }
  // The square red in the middle, the background in the corner.
  static void ExpectRedSquare(const Rgb& frame) {
    ASSERT_EQ(frame.width, 320);
    const std::uint8_t* middle = frame.At(160, 120);
    EXPECT_GT(middle[0], 100) << int(middle[0]) << ", " << int(middle[1]) << ", " << int(middle[2]);
    EXPECT_LT(middle[1], middle[0] / 4);
    EXPECT_LT(middle[2], middle[0] / 4);
    const std::uint8_t* corner = frame.At(0, 0);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[2], 128);
  }
};

TEST_F(ImportedMaterialRender, AModelsMaterialColoursTheRender) { ExpectRedSquare(RenderRedSquare(0)); }

// Illustrator art through the same road: a red filled square becomes red
// triangles in the render.  The art lies in the z = 0 plane facing -z; the
// importer's options turn it to face the camera on the x axis.
TEST_F(ImportedMaterialRender, AnArtFilesFillColoursTheRender) {
  BabelLib::TranslatorRegistry::RegisterImporter(BabelLib::Fm_AI_Importer());
  std::vector<BabelLib::Bab_Importer*> importers;
  BabelLib::TranslatorGetImporterList(importers);
  ASSERT_EQ(importers.size(), 2u);
  importers[1]->meshImportOptions.FlipAxis = 3;
  importers[1]->meshImportOptions.ExchangeAxis = 3;
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "art.prj").c_str()))) << LastAlert();
  UseTestOutput();
  gProjectTime.rangeMode = 3;
  MapsOff();
  const fs::path source = folder_ / "square.ai";
  std::ofstream(source) << "%!PS-Adobe-3.0\n%%EndComments\n0 1 1 0 k\n-1 -1 m\n1 -1 L\n1 1 L\n-1 1 L\nf\n";
  BabelLib::ImportSettingsGet().importSourceName = "square.ai";
  Atlas::FS_Locator target((folder_.string() + "/").c_str());
  ImportOptions options;
  BabelLib::ImportOptionsInit(options);
  options.skipOptionsDialog = true;
  ASSERT_TRUE(BabelLib::ImportModelWithReport(Atlas::FS_Locator(source.c_str()), target, true, options)) << LastAlert();
  ASSERT_TRUE(ImportObjectFile(kImportSilent, target, Atlas::FS_Locator())) << LastAlert();
  AimCameraAtOrigin();
  ExpectRedSquare(RenderFrameZero());
}

// A reflection mode (ray-traced, bit 3, the importers' default; or bit 4)
// on a surface that reflects nothing still draws the surface's own shading.
class ImportedReflectionModeRender : public ImportedMaterialRender,
                                     public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ImportedReflectionModeRender, ASurfaceWithAReflectionModeStillShows) {
  ExpectRedSquare(RenderRedSquare(GetParam()));
}

// No prefix: the suite name names the scratch folder.
INSTANTIATE_TEST_SUITE_P(, ImportedReflectionModeRender, ::testing::Values(8u, 16u));

}  // namespace
