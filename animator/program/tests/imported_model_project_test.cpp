// A model brought in through the import road stays in the project: imported
// from a file, saved with the project, opened again, rendered by the
// renderer process where the camera sees it, and exported again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/handoff/render_driver.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/group.h"
#include "animator/translators/import_options.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_file_stream.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using rendered_scene::ReadRgbPng;
using rendered_scene::Rgb;

class ImportedModelProject : public rendered_scene::RenderedSceneTest {
 protected:
  // The translators start first, as in the program: their first start
  // takes up the file module, which the program's folders live in.
  void SetUp() override {
    BabelLib::TranslatorStartup();
    RenderedSceneTest::SetUp();
    // The program registers no importer yet; the FACT one stands in.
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

  // The model file: a cube of side 2 about the origin, six white quads.
  fs::path WriteCube(const char* name) {
    TW_Translator cube;
    cube.SelectGroup(0);
    cube.SetGroupName("box");
    for (int i = 0; i < 8; ++i) cube.SetPoint(i, i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const unsigned long faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f)
      cube.AddPolygon(f, {faces[f][0], faces[f][1], faces[f][2], faces[f][3]}, BabelLib::Bab_ARGB{255, 255, 255, 255});
    const fs::path path = folder_ / name;
    Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
    BabelLib::Fm_FactExporter().Export(cube, out);
    out.Flush();
    return path;
  }
  static int ScenePolygons() {
    int polygons = 0;
    for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
      if (GroupDisplayMesh* mesh = Group_GetModel(g); mesh && mesh->faceSet) polygons += mesh->faceSet->PolygonCount();
    return polygons;
  }
};

TEST_F(ImportedModelProject, AnImportedModelIsSavedReopenedAndRendered) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "model.prj").c_str()))) << LastAlert();
  UseTestOutput();
  gProjectTime.rangeMode = 3;
  MapsOff();
  const fs::path source = WriteCube("box.fac");
  Atlas::FS_Locator target((folder_.string() + "/").c_str());
  ImportOptions options;
  BabelLib::ImportOptionsInit(options);
  options.skipOptionsDialog = true;  // the options dialog is not what this test drives
  ASSERT_TRUE(BabelLib::ImportModelWithReport(Atlas::FS_Locator(source.c_str()), target, true, options)) << LastAlert();
  EXPECT_EQ(fs::path(target.PathString()).filename(), "box_fac.fac");
  ASSERT_NE(ImportObjectFile(kImportSilent, target, Atlas::FS_Locator()), nullptr) << LastAlert();
  ASSERT_EQ(ScenePolygons(), 6);
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  OwnFormatAndBackground(camera);
  SetThree(camera, 1010, 10, 0, 0);
  SetThree(camera, 1100, 0, 0, 0);
  LightSetType(Element_FirstOfKind(kKindLight), 4);

  EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  EXPECT_EQ(ScenePolygons(), 0);
  ASSERT_TRUE(OpenProject()) << LastAlert();
  EXPECT_EQ(ScenePolygons(), 6) << "the model is in the reopened project";

  camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(camera, nullptr);
  PlaceRenderer(REZARO_PATH);
  ASSERT_TRUE(RenderToRenderer(camera, Atlas::FS_Locator(Control().c_str()), 0)) << LastAlert();
  const std::string log = RunHost();
  EXPECT_TRUE(WIFEXITED(status_) && WEXITSTATUS(status_) == 0) << log;
  std::vector<fs::path> outputs;
  for (const auto& e : fs::directory_iterator(folder_ / "out")) outputs.push_back(e.path());
  ASSERT_EQ(outputs.size(), 1u) << log;
  const Rgb frame = ReadRgbPng(outputs.front());
  ASSERT_EQ(frame.width, 320) << log;
  ASSERT_EQ(frame.height, 240);
  const auto background = [](const std::uint8_t* p) { return p[0] == 0 && p[1] == 64 && p[2] == 128; };
  EXPECT_FALSE(background(frame.At(160, 120))) << "the model in the middle";
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}})
    EXPECT_TRUE(background(frame.At(x, y))) << x << ", " << y;

  // The model exported as FACT again: the same group and polygons.  (The
  // program installs no camera and light record services for object files
  // yet, so the model's group is exported alone.)
  std::vector<Element*> models;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) models.push_back(g);
  const fs::path again = folder_ / "again.fac";
  BabelLib::Fm_FactExporter fact;
  ASSERT_TRUE(BabelLib::ExportElementsCommand(models, Atlas::FS_Locator(again.c_str()), &fact)) << LastAlert();
  TW_Translator back;
  {
    Atlas::Strm_FileStream in(Atlas::FS_Locator(again.c_str()), Atlas::kStrmRead);
    ImportOptions readOptions;
    BabelLib::Fm_FactImporter().Import(back, in, readOptions);
  }
  int groups = 0, polygons = 0;
  for (GroupSpace::Group* g = back.FirstGroup(); g; g = back.NextGroup()) {
    if (g->polygonStarts->items.empty()) continue;
    ++groups;
    polygons += int(g->polygonStarts->items.size());
  }
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(polygons, 6);
}

}  // namespace
