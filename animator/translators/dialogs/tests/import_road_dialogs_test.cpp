// A model through the whole import road with its dialogs, as File > Import
// Model runs it: the options dialog, the cleaning, the report and the
// object file read back.
#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include "animator/scene/scene_start.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/dialogs/tests/import_dialogs_test_support.h"
#include "animator/translators/dialogs/translator_dialogs_install.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/group.h"
#include "animator/translators/mesh/import_pipeline.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/tw_translator.h"
#include "base/files/fs_file_types.h"
#include "base/files/strm_file_stream.h"
#include "framework/platform_utilities.h"

namespace fs = std::filesystem;

namespace {

// A closed cube of triangles with one of them flipped, and a pentagon.
class CubeImporter : public NullImporter {
 public:
  // The stream is ignored, so the text in chair.obj doesn't matter; the shapes are built here with
  // faults the cleaning has to deal with.
  void Import(BabelLib::Bab_ImportTarget& target, Atlas::Strm_Stream&, ImportOptions&) override {
    auto& t = dynamic_cast<TW_Translator&>(target);
    auto* cube = new GroupSpace::Group;
    cube->name = "Cube";
    // The bits of i are the coordinates: corner 5 is binary 101, so x=1, y=0, z=1.
    for (int i = 0; i < 8; ++i) cube->SetPoint(i, {float(i & 1), float((i >> 1) & 1), float(i >> 2)});
    // Quads of the corners (x + 2y + 4z), outward.
    const unsigned long quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {3, 2, 6, 7}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Each quad gives two triangles that share its diagonal from q[0] to q[2]: even i takes
    // corners 0, 1, 2 and odd i takes 0, 2, 3.
    for (int i = 0; i < 12; ++i) {
      const auto& q = quads[i / 2];
      std::vector<unsigned long> tri =
          i % 2 ? std::vector<unsigned long>{q[0], q[2], q[3]} : std::vector<unsigned long>{q[0], q[1], q[2]};
      // i=7 is the second half of quad 3, so triangle 3, 6, 7 becomes 7, 6, 3 and faces inward.
      if (i == 7) std::reverse(tri.begin(), tri.end());
      cube->AddPolygon(tri, {255, 255, 255, 255}, -1);
    }
    t.InsertGroup(0, cube);
    auto* pentagon = new GroupSpace::Group;
    pentagon->name = "Pentagon";
    const float xy[5][2] = {{0, 0}, {2, 0}, {3, 1}, {1, 3}, {-1, 1}};
    // Moved 5 along x, the pentagon spans x 4 to 8 and stays clear of the cube.
    for (int i = 0; i < 5; ++i) pentagon->SetPoint(i, {xy[i][0] + 5, xy[i][1], 0});
    pentagon->AddPolygon({0, 1, 2, 3, 4}, {255, 255, 255, 255}, -1);
    t.InsertGroup(1, pentagon);
  }
  // The inherited Clone would hand back a NullImporter, whose Import inserts no groups.
  std::unique_ptr<BabelLib::Bab_Importer> Clone() const override { return std::make_unique<CubeImporter>(); }
};

class ImportRoadDialogs : public ImportDialogsTest {
 protected:
  // The base class goes first because it makes the window system, the application and the empty
  // preset folder that the steps below use. The importer can be registered only once the
  // translators are started, and TearDown undoes this in reverse.
  void SetUp() override {
    ImportDialogsTest::SetUp();
    Scene_Start();
    BabelLib::TranslatorStartup();
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("OBJ0"), "obj", Atlas::MakeFourCC("????"));
    BabelLib::TranslatorRegistry::RegisterImporter(CubeImporter());
    std::vector<BabelLib::Bab_Importer*> importers;
    BabelLib::TranslatorGetImporterList(importers);
    // The report dialog depends on this option; the tests queue a key for it.
    importers.at(0)->meshImportOptions.Chk_ReportProbs = true;
    TranslatorDialogs_Install();
    folder_ = PresetFolder() / "models";
    fs::create_directories(folder_);
    Write(folder_ / "chair.obj", "a cube");
    // The list is global and would otherwise still hold entries of an earlier test.
    ImportReportList().clear();
  }
  void TearDown() override {
    BabelLib::TranslatorShutdown();
    Scene_Stop();
    ImportDialogsTest::TearDown();
  }

  bool Import() {
    // The trailing slash makes the locator name a folder, not a file called models.
    Atlas::FS_Locator target((folder_.string() + "/").c_str());
    ImportOptions options;
    BabelLib::ImportOptionsInit(options);
    return BabelLib::ImportModelWithReport(Atlas::FS_Locator((folder_ / "chair.obj").string().c_str()), target, true,
                                           options);
  }

  fs::path folder_;
};

TEST_F(ImportRoadDialogs, AFlippedFaceAndAPentagonComeOutCleanedAndReported) {
  // Import blocks inside its dialogs, so both answers are queued beforehand and used in this
  // order.
  Press(FWKey::kReturn);  // the options
  Press(FWKey::kReturn);  // the report
  ASSERT_TRUE(Import());
  // No key-down may be left; if the report had not opened, its Return would still be waiting.
  EXPECT_TRUE(KeyTaken());
  const fs::path written = folder_ / "chair_obj.fac";
  ASSERT_TRUE(fs::exists(written));
  ASSERT_EQ(ImportReportList().size(), 2u);
  EXPECT_EQ(ImportReportList()[0].name, "Cube");
  EXPECT_EQ(ImportReportList()[0].counters[kReportMixedWindOrder], 1);
  EXPECT_EQ(ImportReportList()[0].message, "chair.obj");

  TW_Translator back;
  {
    ImportOptions options;
    Atlas::Strm_FileStream stream(Atlas::FS_Locator(written.string().c_str()), Atlas::kStrmRead);
    BabelLib::Fm_FactImporter().Import(back, stream, options);
  }
  ASSERT_EQ(back.GetGroupCount(), 2);
  GroupSpace::Group* cube = back.GetGroup(0);
  // Edges are keyed by corner coordinates, not by point indices, so triangles still match if the
  // written file stores a shared corner more than once. The direction is part of the key.
  std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> directed;
  for (unsigned i = 0; i < cube->polygonStarts->items.size(); ++i) {
    std::vector<unsigned long> p;
    cube->GetPolygonPoints(int(i), p);
    for (std::size_t k = 0; k < p.size(); ++k) {
      const auto& a = cube->points->items[p[k]];
      // The modulo joins the last corner back to the first.
      const auto& b = cube->points->items[p[(k + 1) % p.size()]];
      ++directed[{{a.x, a.y, a.z}, {b.x, b.y, b.z}}];
    }
  }
  // 12 triangles with 3 edges give 36 directions. A triangle still flipped would repeat three
  // directions of its neighbours, leaving 33 entries, three of them counted twice.
  EXPECT_EQ(directed.size(), 36u);  // every edge once each way: no hole, no flip
  for (const auto& [edge, count] : directed) EXPECT_EQ(count, 1);
  // A pentagon cut into triangles gives 5 - 2 = 3.
  EXPECT_EQ(back.GetGroup(1)->polygonStarts->items.size(), 3u);
}

TEST_F(ImportRoadDialogs, CancellingTheOptionsOrTheReportWritesNothing) {
  // Pass 0 sends only Escape, which meets the options dialog; pass 1 accepts the options first, so
  // its Escape meets the report. The file must be missing after both, so writing has to wait for
  // the report's answer.
  for (int cancelled : {0, 1}) {
    ImportReportList().clear();
    if (cancelled == 1) Press(FWKey::kReturn);
    Press(FWKey::kEscape);
    EXPECT_FALSE(Import()) << cancelled;
    EXPECT_FALSE(fs::exists(folder_ / "chair_obj.fac")) << cancelled;
  }
}

}  // namespace
