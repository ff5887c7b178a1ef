// File > Import Model... and File > Export as the user runs them: the open
// dialog's file reaches the scene as a model; the export sub-menu offers the
// object file and every registered exporter.
#include "animator/shell/model_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "animator/shell/file_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/translators/bab_modules.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/translator_registry.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"

namespace {

namespace fs = std::filesystem;

class NamedExporter : public BabelLib::Bab_Exporter {
 public:
  std::uint32_t GetFormatCode() const override { return Atlas::MakeFourCC("TEXP"); }
  const char* GetExtensions() const override { return "tex"; }
  const char* GetDescription() const override { return "Test meshes"; }
  std::unique_ptr<BabelLib::Bab_Exporter> Clone() const override { return std::make_unique<NamedExporter>(); }
  void Export(BabelLib::Bab_ExportSource&, Atlas::Strm_Stream& stream) override { stream.Write("mesh", 4); }
};

class ModelMenu : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    BabelLib::TranslatorStartup();
    BabelLib::TranslatorRegistry::RegisterImporter(BabelLib::Fm_FactImporter());
    BabelLib::TranslatorRegistry::RegisterExporter(NamedExporter());
  }
  void TearDown() override {
    BabelLib::TranslatorShutdown();
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  shell_test::MenuStateDouble state;
};

TEST_F(ModelMenu, ImportModelBringsTheChosenFileIntoTheSceneAsAModel) {
  dialog_.openAnswer = Model("cube.fct");
  FileMenu_Command(kMenuFile, 18);
  EXPECT_TRUE(fs::exists(folder_ / "cube_fct.fac"));
  EXPECT_EQ(ModelFilesInScene().size(), 1u);
  // Cancelled: nothing happens.
  dialog_.openAnswer.clear();
  FileMenu_Command(kMenuFile, 18);
  EXPECT_EQ(ModelFilesInScene().size(), 1u);
}

TEST_F(ModelMenu, TheExportMenuOffersTheObjectFileThenEachExporter) {
  App_RebuildDynamicMenu(kMenuExport);
  FWOpMenu* menu =
      dynamic_cast<FWOpMenu*>(FWGetMenuRoot()->FindByCommand(MenuCommandNumber(kMenuFile, 19), nullptr));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->CountItems(), 2);
  EXPECT_STREQ(menu->FirstItem()->text.CString(), "Object File...");
  EXPECT_STREQ(menu->FirstItem()->next->text.CString(), "Test meshes...");

  // The scene's model through the exporter into the chosen file.
  dialog_.openAnswer = Model("cube.fct");
  FileMenu_Command(kMenuFile, 18);
  dialog_.answer = (folder_ / "cube.tex").string();
  App_RunMenuCommand(menu->FirstItem()->next);
  std::ifstream written(folder_ / "cube.tex");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "mesh");
  EXPECT_EQ(dialog_.defaultNames.back(), "Untitled.tex");
}

}  // namespace
