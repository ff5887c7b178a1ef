// File > Import Model... and File > Export as the user runs them: the open
// dialog's file reaches the scene as a model; the export sub-menu offers the
// object file and every registered exporter.
#include "animator/shell/model_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "animator/files/project_state.h"
#include "animator/palettes/scene_commands_install.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/translators/bab_modules.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/translator_registry.h"
#include "base/tests/file_size_limit.h"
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
    SceneCommands_Install();
    ImportQuestions::Install(&questions_);
    // As in the program: the translators register before the menus come.
    BabelLib::TranslatorStartup();
    BabelLib::TranslatorRegistry::RegisterImporter(BabelLib::Fm_FactImporter());
    BabelLib::TranslatorRegistry::RegisterExporter(NamedExporter());
    shell_test::ProgramMenus_Install(&state);
  }
  void TearDown() override {
    BabelLib::TranslatorShutdown();
    shell_test::ProgramMenus_Remove();
    SceneCommands_Uninstall();
    ProjectTest::TearDown();
  }
  // Imports the cube as a model and selects its groups; the model's object file.
  fs::path ImportCubeWithItsGroupsSelected() {
    ElementMenu_Install();
    Project_State().open = true;
    dialog_.openAnswer = Model("cube.fct");
    FileMenu_Command(kMenuFile, 18);
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (e->kind == kKindGroup) Selection_Add(e);
    return folder_ / "cube_fct.fac";
  }
  shell_test::MenuStateDouble state;
  shell_test::ImportDialogQuestions questions_{dialog_};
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

namespace {

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the item when its update leaves it enabled; false when disabled.
bool RunEnabled(std::int16_t menu, std::int16_t item) {
  FWUserOp* op = App_FindEnabledCommand(menu, item);
  if (!op) return false;
  App_RunMenuCommand(op);
  return true;
}

// Element > Export Object File...: a model's own object file is refused
// with a note and the dialog comes again; a failed write over another
// object file leaves it as it was.
TEST_F(ModelMenu, AnExportOntoAModelsObjectFileBringsTheNoteAndTheDialogAgain) {
  const fs::path model = ImportCubeWithItsGroupsSelected();
  ASSERT_EQ(ModelFilesInScene().size(), 1u);
  const std::string before = Bytes(model);
  ASSERT_GT(Selection_Count(), 0);

  alerts.alerts.clear();
  const std::size_t asked = dialog_.titles.size();
  dialog_.answers = {model.string(), (folder_ / "copy.fac").string()};
  ASSERT_TRUE(RunEnabled(153, 3));
  EXPECT_EQ(dialog_.titles.size(), asked + 2) << "the dialog again after the note";
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].second, "\"cube_fct.fac\" is the object file of a model in the scene; choose another file.");
  EXPECT_EQ(Bytes(model), before);
  EXPECT_TRUE(fs::exists(folder_ / "copy.fac"));

  // Cancelled after the note: nothing is written.
  dialog_.answers = {model.string(), ""};
  ASSERT_TRUE(RunEnabled(153, 3));
  EXPECT_EQ(Bytes(model), before);

  // A write that fails (past the file-size limit) keeps the earlier file.
  const std::string copy = Bytes(folder_ / "copy.fac");
  dialog_.answers = {(folder_ / "copy.fac").string()};
  bool ran = false;
  {
    FileSizeLimit limit(64);
    ran = RunEnabled(154, 1);
  }
  EXPECT_TRUE(ran);
  EXPECT_EQ(Bytes(folder_ / "copy.fac"), copy);
  Selection_Reset();
}

// The path the user types may name the model's object file by another
// spelling: a "." or ".." component, or a linked folder.  Each is the same
// file and is refused as the plain path is.
TEST_F(ModelMenu, AnExportOntoAModelsObjectFileSpelledAnotherWayIsRefusedToo) {
  const fs::path model = ImportCubeWithItsGroupsSelected();
  ASSERT_EQ(ModelFilesInScene().size(), 1u);
  const std::string before = Bytes(model);
  fs::create_directory(folder_ / "sub");
  fs::create_directory_symlink(folder_, folder_ / "linked");
  const std::pair<const char*, fs::path> spellings[] = {
      {"a dot component", folder_ / "." / "cube_fct.fac"},
      {"a dot-dot component", folder_ / "sub" / ".." / "cube_fct.fac"},
      {"a linked folder", folder_ / "linked" / "cube_fct.fac"},
  };
  for (const auto& [what, path] : spellings) {
    SCOPED_TRACE(what);
    alerts.alerts.clear();
    dialog_.answers = {path.string(), ""};
    ASSERT_TRUE(RunEnabled(153, 3));
    EXPECT_EQ(alerts.alerts.size(), 1u) << "the note";
    EXPECT_EQ(Bytes(model), before);
  }
  Selection_Reset();
}

}  // namespace
