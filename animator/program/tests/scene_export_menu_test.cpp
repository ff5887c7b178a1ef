// File > Export in the started program with nothing selected: the scene's
// models reach each foreign format, its camera and light left out as those
// formats hold none; the object file, which would lose them, is refused with
// a note and the file already at the target is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "animator/elements/light_accessors.h"
#include "animator/files/object_file_import.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/module_guards.h"
#include "animator/translators/bab_modules.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_file_stream.h"
#include "framework/headless/headless_window_system.h"
#include "framework/menu_manager.h"
#include "framework/window_system.h"
#include "framework/op_menu.h"
#include "object_file_polygons.h"
#include "started_program.h"
#include "x11/group_object_file.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SceneExportMenu : public started_program::StartedProgram {
 protected:
  // The translators start and stop around the program's run as its entry
  // starts them, with every module the program registers.
  void SetUp() override {
    StartedProgram::SetUp();
    translators_.emplace();
  }
  void TearDown() override {
    StartedProgram::TearDown();
    translators_.reset();
  }
  // An export item with the save-model dialog that follows the file's
  // dialog answered by its OK, as the user's Return.
  static void RunExport(FWUserOp* item) {
    auto& ws = dynamic_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    ws.SetFocus(0);
    ws.InjectKeyDown(FWKey::kReturn);
    ws.InjectKeyUp(FWKey::kReturn);
    App_RunMenuCommand(item);
  }
  FWOpMenu* ExportMenu() {
    return dynamic_cast<FWOpMenu*>(FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuFile, 19), nullptr));
  }
  FWUserOp* Item(int n) {
    FWUserOp* item = ExportMenu()->FirstItem();
    for (int i = 1; item && i < n; ++i) item = item->next;
    return item;
  }
  // Polygons of the file brought back through the import road.
  int PolygonsOf(const fs::path& file) {
    Atlas::FS_Locator objectFile((scratch_.string() + "/").c_str());
    if (!BabelLib::ImportModelQuietly(Atlas::FS_Locator(file.c_str()), objectFile)) {
      ADD_FAILURE() << file << " does not import";
      return -1;
    }
    return ObjectFilePolygons(objectFile);
  }
  std::optional<TranslatorModuleGuard> translators_;
};

TEST_F(SceneExportMenu, NothingSelectedExportsTheModelsAndTheObjectFileHoldsTheCameraAndTheLight) {
  ASSERT_TRUE(Start()->Started());
  files_.next = (scratch_ / "scene.prj").string();
  Menu(1);
  ASSERT_TRUE(Element_FirstOfKind(kKindCamera)) << "a new project's scene has its camera";
  ASSERT_TRUE(Element_FirstOfKind(kKindLight));
  const fs::path cube = scratch_ / "cube.fac";
  group_file::WriteCubeObjectFile(cube, 2);
  ASSERT_TRUE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(cube.c_str()), Atlas::FS_Locator()));
  Selection_Clear();
  ASSERT_EQ(Selection_Count(), 0);
  const int faces = PolygonsOf(cube);
  ASSERT_GE(faces, 6);

  ASSERT_NE(ExportMenu(), nullptr);
  ASSERT_EQ(ExportMenu()->CountItems(), 4);
  std::vector<BabelLib::Bab_Exporter*> exporters;
  BabelLib::TranslatorGetExporterList(exporters);
  ASSERT_EQ(exporters.size(), 3u);
  // The object file first, then the exporters in their registration order.
  EXPECT_STREQ(Item(1)->text.CString(), "Object File...");
  EXPECT_STREQ(Item(2)->text.CString(), "Lightwave Object files...");
  EXPECT_STREQ(Item(3)->text.CString(), "Alias .obj files...");
  EXPECT_STREQ(Item(4)->text.CString(), "AutoCAD DXF files...");
  for (int n = 2; n <= 4; ++n) {
    SCOPED_TRACE(Item(n)->text.CString());
    const std::string extension = exporters[std::size_t(n - 2)]->GetExtensions();
    const fs::path target = scratch_ / ("scene." + extension);
    files_.next = target.string();
    feedback_.alerts.clear();
    RunExport(Item(n));
    EXPECT_TRUE(feedback_.alerts.empty()) << feedback_.alerts.front().second;
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(PolygonsOf(target), faces);
    if (extension == "dxf") {
      // The cube's white faces keep their colour: 7, not the block's 0.
      const std::string text = Bytes(target);
      int white = 0;
      for (std::size_t at = text.find("\n62\n7\n"); at != std::string::npos; at = text.find("\n62\n7\n", at + 1))
        ++white;
      EXPECT_EQ(white, faces);
    }
  }

  // The object file holds the camera and the light with the model; read
  // back, they come as a second camera and light of the same kinds.
  const fs::path object = scratch_ / "scene.fac";
  std::ofstream(object) << "the user's file";
  files_.next = object.string();
  feedback_.alerts.clear();
  RunExport(Item(1));
  EXPECT_TRUE(feedback_.alerts.empty()) << feedback_.alerts.front().second;
  const std::string written = Bytes(object);
  EXPECT_NE(written.find("CAMR"), std::string::npos);
  EXPECT_NE(written.find("LITE"), std::string::npos);
  // Read back at the end: a file the scene reads is no export's target.
  const fs::path whole = scratch_ / "whole scene.fac";
  fs::copy_file(object, whole);
  std::ofstream(object) << "the user's file";

  // The model's groups alone, selected, make the object file.
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) Selection_Add(g);
  feedback_.alerts.clear();
  RunExport(Item(1));
  EXPECT_TRUE(feedback_.alerts.empty()) << feedback_.alerts.front().second;
  EXPECT_NE(Bytes(object), "the user's file");
  EXPECT_EQ(Bytes(object).substr(8, 4), "3DFL");

  // The camera alone gives a DXF file without faces, not a failure.
  Selection_Clear();
  Selection_Add(Element_FirstOfKind(kKindCamera));
  const fs::path empty = scratch_ / "camera.dxf";
  files_.next = empty.string();
  feedback_.alerts.clear();
  RunExport(Item(4));
  EXPECT_TRUE(feedback_.alerts.empty());
  ASSERT_TRUE(fs::exists(empty));
  EXPECT_EQ(PolygonsOf(empty), 0);

  Element* light = Element_FirstOfKind(kKindLight);
  ASSERT_TRUE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(whole.c_str()), Atlas::FS_Locator()));
  Element* lightRead = Element_NextOfKind(light);
  ASSERT_NE(lightRead, nullptr);
  EXPECT_EQ(LightGetType(lightRead), LightGetType(light));
  EXPECT_NE(Element_NextOfKind(Element_FirstOfKind(kKindCamera)), nullptr);
}

}  // namespace
