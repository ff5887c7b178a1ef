// File > Import Model... and File > Export as the user runs them: the open
// dialog's file reaches the scene as a model; the export sub-menu offers the
// object file and every registered exporter.
#include "animator/shell/model_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "animator/channels/curves/project_time.h"
#include "animator/files/project_state.h"
#include "animator/scene/element.h"
#include "animator/palettes/scene_commands_install.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection.h"
#include "animator/shell/element_menu.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/object_export_dialog_services.h"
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

// The save-model dialog and the frame range, answered as the test sets.
class ExportQuestions : public ObjectExportDialogServices {
 public:
  bool AskForSaveModelOptions(std::int32_t& choice, std::uint32_t& options, std::int32_t& replace) override {
    offered.push_back({choice, options, replace});
    if (cancel) return false;
    choice = answerChoice ? answerChoice : choice;
    options = answerOptions;
    if (replace >= 0) replace = answerReplace;
    return true;
  }
  bool AskForExportFrames(std::int32_t& first, std::int32_t& last, std::int32_t maximum) override {
    rangeAsked.push_back({first, last, maximum});
    first = framesFirst;
    last = framesLast;
    return true;
  }
  struct Offer {
    std::int32_t choice;
    std::uint32_t options;
    std::int32_t replace;
  };
  std::vector<Offer> offered;
  std::vector<std::array<std::int32_t, 3>> rangeAsked;
  bool cancel = false;
  std::int32_t answerChoice = 0;  // 0 keeps the offered choice
  std::uint32_t answerOptions = 0;
  std::int32_t answerReplace = 0;
  std::int32_t framesFirst = 1, framesLast = 1;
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
    ObjectExportDialogs::Install(&exportQuestions_);
  }
  void TearDown() override {
    ObjectExportDialogs::Install(nullptr);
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
  ExportQuestions exportQuestions_;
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

namespace {

// A frame's number less one, padded to the digits of the last frame less
// one, goes before the extension.
TEST(SequenceFrameFiles, TheNumberIsPaddedToTheLastFramesDigitsBeforeTheExtension) {
  const struct {
    const char* path;
    std::int32_t frame, last;
    const char* file;
  } cases[] = {
      {"/a/seq.fac", 1, 10, "/a/seq0.fac"},     {"/a/seq.fac", 10, 10, "/a/seq9.fac"},
      {"/a/seq.fac", 1, 101, "/a/seq000.fac"},  {"/a/seq.fac", 101, 101, "/a/seq100.fac"},
      {"/a/seq.fac", 1, 1, "/a/seq0.fac"},      {"/a/seq", 3, 11, "/a/seq02"},
      {"/a.b/seq", 2, 5, "/a.b/seq1"},          {"/a/.hidden", 2, 5, "/a/.hidden1"},
      {"/a/mesh.tar.tex", 12, 20, "/a/mesh.tar11.tex"},
  };
  for (const auto& c : cases) EXPECT_EQ(SequenceFrameFile(c.path, c.frame, c.last), c.file) << c.path << " " << c.frame;
}

// Element > Export Object File... starts from options 3, keeps neither
// them nor offers to bring the file back as a model; the export menu's
// object file offers it and, asked to, imports what it wrote.
TEST_F(ModelMenu, OnlyTheExportMenuOffersTheWrittenFileBackAsAModel) {
  ImportCubeWithItsGroupsSelected();
  ASSERT_EQ(ModelFilesInScene().size(), 1u);
  exportQuestions_.answerOptions = 1;
  exportQuestions_.answerReplace = 1;
  dialog_.answers = {(folder_ / "first.fac").string()};
  ASSERT_TRUE(RunEnabled(153, 3));
  ASSERT_EQ(exportQuestions_.offered.size(), 1u);
  EXPECT_EQ(exportQuestions_.offered[0].options, 3u);
  EXPECT_EQ(exportQuestions_.offered[0].replace, -1) << "not offered";
  EXPECT_TRUE(fs::exists(folder_ / "first.fac"));
  EXPECT_EQ(ModelFilesInScene().size(), 1u) << "never imported again";

  dialog_.answers = {(folder_ / "second.fac").string()};
  ASSERT_TRUE(RunEnabled(154, 1));
  ASSERT_EQ(exportQuestions_.offered.size(), 2u);
  EXPECT_EQ(exportQuestions_.offered[1].options, 0u) << "the options of 153/3 were not kept";
  EXPECT_EQ(exportQuestions_.offered[1].replace, 0) << "offered, clear";
  EXPECT_TRUE(fs::exists(folder_ / "second.fac"));
  EXPECT_EQ(ModelFilesInScene().size(), 2u) << "the written file came back as a model";

  // The choices of the menu's export are kept for the next.
  exportQuestions_.answerReplace = 0;
  dialog_.answers = {(folder_ / "third.fac").string()};
  ASSERT_TRUE(RunEnabled(154, 1));
  EXPECT_EQ(exportQuestions_.offered[2].options, 1u);
  EXPECT_EQ(ModelFilesInScene().size(), 2u);

  // Cancelled at the save-model dialog: nothing is written.
  exportQuestions_.cancel = true;
  dialog_.answers = {(folder_ / "fourth.fac").string()};
  ASSERT_TRUE(RunEnabled(154, 1));
  EXPECT_FALSE(fs::exists(folder_ / "fourth.fac"));
  Selection_Reset();
}

// With Alt held the export writes one file per frame of the range asked
// for, its ends put in order; files already there are asked about once,
// and No writes none.
TEST_F(ModelMenu, WithAltHeldTheExportWritesOneFilePerFrameOfTheRange) {
  ImportCubeWithItsGroupsSelected();
  exportQuestions_.framesFirst = 3;
  exportQuestions_.framesLast = 1;
  const std::int32_t frame = gProjectTime.currentFrame;
  ws->InjectKeyDown(FWKey::kAlt);
  for (std::int16_t item : {2, 3}) {
    FWUserOp* op = shell_test::UpdatedItem(153, item);
    ASSERT_NE(op, nullptr);
    EXPECT_NE(std::string(op->Text().CString()).find("(Frame Sequence)"), std::string::npos) << "item " << item;
  }
  dialog_.answers = {(folder_ / "seq.fac").string()};
  const bool ran = RunEnabled(153, 3);
  ws->InjectKeyUp(FWKey::kAlt);
  ASSERT_TRUE(ran);
  EXPECT_EQ(std::string(shell_test::UpdatedItem(153, 3)->Text().CString()), "Export Object File...")
      << "the item's own text again without Alt";
  ASSERT_EQ(exportQuestions_.rangeAsked.size(), 1u);
  EXPECT_EQ(exportQuestions_.rangeAsked[0][0], 1);
  EXPECT_EQ(exportQuestions_.rangeAsked[0][1], Time_FrameCount()) << "from 1 to the scene's end";
  for (const char* name : {"seq0.fac", "seq1.fac", "seq2.fac"}) EXPECT_TRUE(fs::exists(folder_ / name)) << name;
  EXPECT_FALSE(fs::exists(folder_ / "seq.fac"));
  EXPECT_FALSE(fs::exists(folder_ / "seq3.fac"));
  EXPECT_EQ(exportQuestions_.offered.at(0).replace, -1) << "a sequence never comes back as a model";
  EXPECT_EQ(gProjectTime.currentFrame, frame) << "the current frame is put back";
  EXPECT_TRUE(alerts.yesNoQuestions.empty());

  // Again over the same files: one question; No ends the export.
  fs::remove(folder_ / "seq1.fac");
  alerts.yes = false;
  ws->InjectKeyDown(FWKey::kAlt);
  dialog_.answers = {(folder_ / "seq.fac").string()};
  RunEnabled(154, 1);
  ws->InjectKeyUp(FWKey::kAlt);
  EXPECT_EQ(alerts.yesNoQuestions.size(), 1u);
  EXPECT_FALSE(fs::exists(folder_ / "seq1.fac")) << "nothing written after No";
  EXPECT_EQ(exportQuestions_.offered.size(), 1u) << "the save-model dialog does not come";
  alerts.yes = true;
  Selection_Reset();
}

// A frame of a sequence that cannot be written (past the file-size limit)
// says so once and ends the export: the frames after it are not written,
// and the current frame is put back.
TEST_F(ModelMenu, ASequenceWhoseFrameCannotBeWrittenSaysSoAndStops) {
  ImportCubeWithItsGroupsSelected();
  exportQuestions_.framesFirst = 1;
  exportQuestions_.framesLast = 3;
  ws->InjectKeyDown(FWKey::kAlt);
  dialog_.answers = {(folder_ / "seq.fac").string()};
  const bool first = RunEnabled(153, 3);
  ws->InjectKeyUp(FWKey::kAlt);
  ASSERT_TRUE(first);
  const std::string second = Bytes(folder_ / "seq1.fac");
  const std::string third = Bytes(folder_ / "seq2.fac");
  ASSERT_FALSE(second.empty());

  const std::int32_t frame = gProjectTime.currentFrame;
  alerts.alerts.clear();
  alerts.yes = true;
  dialog_.answers = {(folder_ / "seq.fac").string()};
  bool ran = false;
  ws->InjectKeyDown(FWKey::kAlt);
  {
    FileSizeLimit limit(64);
    ran = RunEnabled(154, 1);
  }
  ws->InjectKeyUp(FWKey::kAlt);
  EXPECT_TRUE(ran);
  ASSERT_EQ(alerts.alerts.size(), 1u) << "the failed write is not forgotten";
  EXPECT_NE(alerts.alerts[0].second.find("seq0.fac"), std::string::npos) << alerts.alerts[0].second;
  EXPECT_EQ(Bytes(folder_ / "seq1.fac"), second) << "nothing written after the failed frame";
  EXPECT_EQ(Bytes(folder_ / "seq2.fac"), third);
  EXPECT_EQ(gProjectTime.currentFrame, frame);
  Selection_Reset();
}

// The element choice: whole hierarchies from the top-most selected
// ancestor, or each selected element alone.
TEST_F(ModelMenu, TheElementChoiceMarksTopMostAncestorsOrEachSelectedElement) {
  ImportCubeWithItsGroupsSelected();
  exportQuestions_.answerChoice = 2;
  dialog_.answers = {(folder_ / "each.fac").string()};
  ASSERT_TRUE(RunEnabled(154, 1));
  EXPECT_TRUE(fs::exists(folder_ / "each.fac"));
  // Kept: the next dialog starts from the choice made.
  dialog_.answers = {(folder_ / "again.fac").string()};
  exportQuestions_.answerChoice = 0;
  ASSERT_TRUE(RunEnabled(154, 1));
  EXPECT_EQ(exportQuestions_.offered.at(1).choice, 2);
  // No full element selected: nothing is written.
  Selection_Reset();
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    if (e->kind == kKindModelFile) Selection_Add(e);
  dialog_.answers = {(folder_ / "none.fac").string()};
  RunEnabled(154, 1);
  EXPECT_FALSE(fs::exists(folder_ / "none.fac"));
  Selection_Reset();
}

}  // namespace
