// The import and export roads as the program's commands drive them: a file
// on disk through the registry to an object file the scene loads, and the
// scene's object file through an exporter to a file that reopens.
#include "animator/translators/model_road.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/files/object_file_import.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/scene_start.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/tests/text_mesh_modules.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/tw_translator.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_file_stream.h"
#include "base/user_hooks.h"

using namespace BabelLib;

namespace {

using namespace object_file_test;

const char kChair[] =
    "TXM1\n"
    "group -1 seat\n"
    "points 4\n"
    "0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
    "polygons 2\n"
    "3 0 1 2\n"
    "4 0 1 2 3\n";

// Writes part of its file, then meets what its format cannot hold, as the
// DXF exporter does at a pentagon.
class RefusingExporter : public TextMesh::Exporter {
 public:
  void Export(Bab_ExportSource&, Atlas::Strm_Stream& stream) override {
    stream.Write("partial", 7);
    throw Bab_FormatCantSupportX("The DXF format can't hold polygons of more than 4 points");
  }
};

class ModelRoad : public ObjectFileFixture {
 protected:
  void SetUp() override {
    Scene_Start();
    ObjectFileFixture::SetUp();
    TranslatorStartup();
    Atlas::FS_RegisterFileType(TextMesh::kFormatCode, "txm", Atlas::MakeFourCC("????"));
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("FACT"), "fac", Atlas::MakeFourCC("????"));
    TranslatorRegistry::RegisterImporter(TextMesh::Importer());
    TranslatorRegistry::RegisterImporter(Fm_FactImporter());
    folder_ = fs::temp_directory_path() / ("road-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ImportSettingsGet() = ImportSettings{};
  }
  void TearDown() override {
    ImportSettingsGet() = ImportSettings{};
    TranslatorShutdown();
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, ignored);
    fs::remove_all(folder_, ignored);
    ObjectFileFixture::TearDown();
    Scene_Stop();
  }

  Atlas::FS_Locator File(const std::string& name, const std::string& contents) {
    std::ofstream(folder_ / name, std::ios::binary) << contents;
    return Locator(name);
  }
  Atlas::FS_Locator Locator(const std::string& name) { return Atlas::FS_Locator((folder_ / name).c_str()); }
  Atlas::FS_Locator Folder() { return Atlas::FS_Locator((folder_.string() + "/").c_str()); }

  // The import command's call; the object file written, or empty.
  std::string Import(const Atlas::FS_Locator& source, bool quietly = false) {
    Atlas::FS_Locator target = Folder();
    ImportOptions options;
    ImportOptionsInit(options);
    const bool ok = quietly ? ImportModelQuietly(source, target) : ImportModelWithReport(source, target, true, options);
    return ok ? target.PathString() : std::string();
  }
  // Loads the object file as a model file, as the command then does.
  Element* Load(const std::string& path) {
    return ImportObjectFile(kImportSilent, Atlas::FS_Locator(path.c_str()), Atlas::FS_Locator());
  }
  int ScenePolygons() {
    int polygons = 0;
    for (Element* g : OfKind(kKindGroup))
      if (GroupDisplayMesh* mesh = Group_GetModel(g); mesh && mesh->faceSet) polygons += mesh->faceSet->PolygonCount();
    return polygons;
  }

  fs::path folder_;
};

TEST_F(ModelRoad, AnImportedModelReachesTheSceneAndItsNamesStayDistinct) {
  const Atlas::FS_Locator chair = File("chair.txm", kChair);
  const std::string first = Import(chair);
  EXPECT_EQ(first, (folder_ / "chair_txm.fac").string());
  ASSERT_TRUE(Load(first));
  EXPECT_EQ(ScenePolygons(), 2);
  EXPECT_TRUE(IsModelFileInUse(Atlas::FS_Locator(first.c_str())));
  // The first object file is in use: the second import takes the next name.
  EXPECT_EQ(Import(chair), (folder_ / "chair_txm2.fac").string());
  // Only the last dot becomes an underscore.
  EXPECT_EQ(Import(File("chair.old.txm", kChair)), (folder_ / "chair.old_txm.fac").string());
  EXPECT_TRUE(feedback_.alerts.empty());
}

TEST_F(ModelRoad, AnObjectFileOnDiskIsNotOverwrittenEvenWhenNoElementUsesIt) {
  const Atlas::FS_Locator chair = File("chair.txm", kChair);
  File("chair_txm.fac", "someone else's file");
  EXPECT_EQ(Import(chair), (folder_ / "chair_txm2.fac").string());
  std::ifstream kept(folder_ / "chair_txm.fac");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's file");

  // With a custom folder the name is checked where the file is written.
  fs::create_directories(folder_ / "custom");
  std::ofstream(folder_ / "custom" / "chair_txm3.fac") << "taken";
  ImportSettingsGet().customPathOn = true;
  ImportSettingsGet().customPathFolder = Atlas::FS_Locator((folder_.string() + "/custom/").c_str());
  std::ofstream(folder_ / "custom" / "chair_txm.fac") << "taken";
  std::ofstream(folder_ / "custom" / "chair_txm2.fac") << "taken";
  EXPECT_EQ(Import(chair), (folder_ / "custom" / "chair_txm4.fac").string());
}

// The options dialog's chosen output file belongs to the import it was
// chosen in; the next import names its own file.  Had the chosen file's
// name been checked for each candidate, every candidate would be taken: a
// stuck import is run in a child it cannot outlive.
TEST_F(ModelRoad, AnOutputFileChosenForAnEarlierImportLeavesTheNextItsOwnName) {
  const Atlas::FS_Locator chair = File("chair.txm", kChair);
  File("chosen.fac", "the earlier import's file");
  ImportSettingsGet().factOutputFile = Locator("chosen.fac");
  ImportSettingsGet().factOutputFileChosen = true;
  const auto ownName = [&] {
    ::alarm(60);
    if (Import(chair) != (folder_ / "chair_txm.fac").string()) return 2;
    std::ifstream kept(folder_ / "chosen.fac");
    return std::string(std::istreambuf_iterator<char>(kept), {}) == "the earlier import's file" ? 0 : 3;
  };
  EXPECT_EXIT(_exit(ownName()), ::testing::ExitedWithCode(0), "");
}

TEST_F(ModelRoad, RefusedFilesShowTheirTextAndWriteNothing) {
  const struct {
    const char* name;
    std::string contents;
    const char* alert;
  } cases[] = {
      {"bad.fac", std::string("FORM\0\0\0\x10" "3DFLFORM\0\0\0\x04GRUP", 24),
       "File Format Error: Expected FHDR form block"},
      {"unknown.txm", "nothing anyone reads", "Unsupported file format"},
      {"short.txm", "TXM1\ngroup -1 seat\npoints 9\n0 0 0\n", nullptr},
  };
  for (const auto& c : cases) {
    feedback_.alerts.clear();
    EXPECT_EQ(Import(File(c.name, c.contents)), "") << c.name;
    if (c.alert) {
      ASSERT_EQ(feedback_.alerts.size(), 1u) << c.name;
      EXPECT_EQ(feedback_.alerts[0], c.alert) << c.name;
    } else {
      EXPECT_EQ(feedback_.alerts.size(), 1u) << c.name;
    }
  }
  // Quietly: a damaged file shows nothing.
  feedback_.alerts.clear();
  EXPECT_EQ(Import(Locator("bad.fac"), true), "");
  EXPECT_TRUE(feedback_.alerts.empty());
  EXPECT_FALSE(fs::exists(folder_ / "unknown_txm.fac"));
  EXPECT_FALSE(fs::exists(folder_ / "short_txm.fac"));
  EXPECT_FALSE(fs::exists(folder_ / "bad_fac.fac"));
}

TEST_F(ModelRoad, AFileWithoutGroupsStillGivesAnObjectFile) {
  EXPECT_EQ(Import(File("empty.txm", "TXM1\n")), (folder_ / "empty_txm.fac").string());
  EXPECT_TRUE(feedback_.alerts.empty());
}

TEST_F(ModelRoad, AnObjectFileThatCannotBeWrittenIsReportedAndLeavesNoFile) {
  const Atlas::FS_Locator chair = File("chair.txm", kChair);
  fs::create_directories(folder_ / "locked");
  fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  ImportSettingsGet().customPathOn = true;
  ImportSettingsGet().customPathFolder = Atlas::FS_Locator((folder_.string() + "/locked/").c_str());
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for the superuser";
  EXPECT_EQ(Import(chair), "");
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].rfind("Could not write the object file ", 0), 0u) << feedback_.alerts[0];
  EXPECT_TRUE(fs::is_empty(folder_ / "locked"));
}

TEST_F(ModelRoad, AFailingWriteOfTheObjectFileIsReportedAndLeavesNoFile) {
  const Atlas::FS_Locator chair = File("chair.txm", kChair);
  // The custom folder is not a folder one can write into as a disk that
  // is full: the safe save's file cannot be made there.
  if (!fs::exists("/proc/self")) GTEST_SKIP() << "no /proc";
  ImportSettingsGet().customPathOn = true;
  ImportSettingsGet().customPathFolder = Atlas::FS_Locator("/proc/self/");
  EXPECT_EQ(Import(chair), "");
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].rfind("Could not write the object file ", 0), 0u) << feedback_.alerts[0];
  EXPECT_FALSE(fs::exists("/proc/self/chair_txm.fac"));
  EXPECT_FALSE(fs::exists(folder_ / "chair_txm.fac"));
}

// A disk that fills while the object file is written, as a file size
// limit in a child: the failure is shown and no part of the file is left.
TEST_F(ModelRoad, AFullDiskDuringTheObjectFileIsReportedAndLeavesNoFile) {
  const Atlas::FS_Locator chair = File("chair.txm", kChair);
  const auto reportedAndNothingLeft = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = 64;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    if (!Import(chair).empty() || feedback_.alerts.size() != 1) return 3;
    if (feedback_.alerts[0].rfind("Could not write the object file ", 0) != 0) return 4;
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(folder_)) entries += e.path().filename() != "chair.txm";
    return entries == 0 ? 0 : 5;
  };
  EXPECT_EXIT(_exit(reportedAndNothingLeft()), ::testing::ExitedWithCode(0), "");
  ASSERT_GT(fs::file_size(folder_ / "chair.txm"), 0u);
  // Without the limit the same import writes its file.
  EXPECT_EQ(Import(chair), (folder_ / "chair_txm.fac").string());
  EXPECT_GT(fs::file_size(folder_ / "chair_txm.fac"), 64u) << "the limit cut the file";
}

TEST_F(ModelRoad, AnExportReachesAFileThatReopensAndAFailedOneKeepsTheOldFile) {
  // The scene's object file, as the export command writes it.
  TW_Translator scene;
  scene.SelectGroup(0);
  scene.SetGroupName("seat");
  for (int i = 0; i < 5; ++i) scene.SetPoint(i, i, i * i, 0);
  scene.AddPolygon(0, {0, 1, 2}, Bab_ARGB{255, 1, 2, 3});
  scene.AddPolygon(1, {0, 1, 2, 3}, Bab_ARGB{255, 1, 2, 3});
  const Atlas::FS_Locator objectFile = Locator("scene.fac");
  {
    Atlas::Strm_FileStream out(objectFile, Atlas::kStrmWrite);
    Fm_FactExporter().Export(scene, out);
    out.Flush();
  }
  TextMesh::Exporter exporter;
  const Atlas::FS_Locator target = Locator("out.txm");
  ASSERT_TRUE(ExportModelCommand(objectFile, target, exporter));
  TW_Translator reopened;
  {
    Atlas::Strm_FileStream in(target, Atlas::kStrmRead);
    ImportOptions options;
    TextMesh::Importer().Import(reopened, in, options);
  }
  ASSERT_EQ(reopened.GetGroupCount(), 1);
  reopened.SetCurrentGroup(reopened.FirstGroup()->id);
  EXPECT_EQ(reopened.GetPolygonCount(), 2);
  EXPECT_TRUE(feedback_.alerts.empty());

  // Refused in mid-file: the user's old file stays as it was.
  std::ofstream(folder_ / "old.dxf") << "the user's drawing";
  RefusingExporter refusing;
  EXPECT_FALSE(ExportModelCommand(objectFile, Locator("old.dxf"), refusing));
  std::ifstream kept(folder_ / "old.dxf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's drawing");
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0], "The DXF format can't hold polygons of more than 4 points");
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_EQ(entry.path().filename().string().find("__tmp"), std::string::npos) << entry.path();
}

TEST_F(ModelRoad, TheCancelKeyStopsAnImportWithoutAWordOrAFile) {
  // A FACT file of a few hundred chunks' worth of groups.
  TW_Translator model;
  for (int id = 0; id < 50; ++id) {
    model.SelectGroup(id);
    for (int i = 0; i < 8; ++i) model.SetPoint(i, i, id, 0);
    model.AddPolygon(0, {0, 1, 2}, Bab_ARGB{});
  }
  {
    Atlas::Strm_FileStream out(Locator("big.fac"), Atlas::kStrmWrite);
    Fm_FactExporter().Export(model, out);
    out.Flush();
  }
  int polls = 0;
  UserHooks hooks;
  hooks.pollCancelKey = [&polls](std::uint8_t& cancelled) {
    if (++polls == 40) cancelled = 1;
  };
  const UserHooks saved = User_SetHooks(hooks);
  EXPECT_EQ(Import(Locator("big.fac")), "");
  User_SetHooks(saved);
  EXPECT_GE(polls, 40);
  EXPECT_TRUE(feedback_.alerts.empty());
  EXPECT_FALSE(fs::exists(folder_ / "big_fac.fac"));
}

TEST_F(ModelRoad, TheScenesElementsReachTheChosenFormatThroughATemporaryObjectFile) {
  ASSERT_FALSE(Import(File("chair.txm", kChair)).empty());
  ASSERT_TRUE(Load((folder_ / "chair_txm.fac").string()));
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterStandardFolders();
  Atlas::FS_Locator temporary;
  Atlas::FS_ResolveFolder(Atlas::kFolderTemp, temporary);
  ASSERT_FALSE(temporary.IsEmpty());
  const fs::path temporaryFolder = temporary.PathString(true);
  const auto temporaryFiles = [&] {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(temporaryFolder)) n += entry.is_regular_file();
    return n;
  };
  const std::size_t before = temporaryFiles();

  TextMesh::Exporter exporter;
  ASSERT_TRUE(ExportElementsCommand({}, Locator("again.txm"), &exporter));
  TW_Translator reopened;
  {
    Atlas::Strm_FileStream in(Locator("again.txm"), Atlas::kStrmRead);
    ImportOptions options;
    TextMesh::Importer().Import(reopened, in, options);
  }
  int polygons = 0;
  for (GroupSpace::Group* g = reopened.FirstGroup(); g; g = reopened.NextGroup())
    polygons += int(g->polygonStarts->items.size());
  EXPECT_EQ(polygons, 2);
  EXPECT_EQ(temporaryFiles(), before);

  // A refused export deletes its temporary file too.
  RefusingExporter refusing;
  EXPECT_FALSE(ExportElementsCommand({}, Locator("refused.txm"), &refusing));
  EXPECT_FALSE(fs::exists(folder_ / "refused.txm"));
  EXPECT_EQ(temporaryFiles(), before);
  Atlas::FS_ClearFolderRegistry();
}

// The model's object file cut or swapped for another after the model was
// loaded (the export copies its geometry from it): the export ends with a
// message and the file already at the target stays as it was.
TEST_F(ModelRoad, AModelFileDamagedAfterItsLoadEndsTheExportAndKeepsTheOldTarget) {
  ASSERT_FALSE(Import(File("chair.txm", kChair)).empty());
  ASSERT_TRUE(Load((folder_ / "chair_txm.fac").string()));
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterStandardFolders();
  const fs::path model = folder_ / "chair_txm.fac";
  const std::string whole = [&] {
    std::ifstream in(model, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const struct {
    const char* name;
    std::string contents;
  } damaged[] = {{"cut", whole.substr(0, whole.size() / 2)}, {"empty", ""}, {"other", std::string(whole.size(), 'x')}};
  TextMesh::Exporter exporter;
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    std::ofstream(model, std::ios::binary | std::ios::trunc) << d.contents;
    std::ofstream(folder_ / "kept.txm", std::ios::binary | std::ios::trunc) << "the user's mesh";
    feedback_.alerts.clear();
    const bool written = ExportElementsCommand({}, Locator("kept.txm"), &exporter);
    std::ifstream kept(folder_ / "kept.txm", std::ios::binary);
    const std::string now(std::istreambuf_iterator<char>(kept), {});
    if (written) {
      // A model file of another size than its groups say is refused before
      // any copy; one of the same size reads as what it now holds.
      EXPECT_STREQ(d.name, "other");
    } else {
      EXPECT_EQ(now, "the user's mesh");
      EXPECT_EQ(feedback_.alerts.size(), 1u);
    }
  }
  Atlas::FS_ClearFolderRegistry();
}

}  // namespace
