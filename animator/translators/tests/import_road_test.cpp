// The road a model takes, as the program's import and export will drive it:
// the registry picks the importer for a file on disk, the importer reads it
// into a translator, and an exporter writes the translator out again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/tests/text_mesh_modules.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/tw_translator.h"
#include "base/files/fs_file_types.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;
namespace fs = std::filesystem;

namespace {

const char kModel[] =
    "TXM1\n"
    "group -1 body\n"
    "points 4\n"
    "0 0 0\n"
    "1.5 0 0\n"
    "1.5 2.25 0\n"
    "-0.125 2.25 0.5\n"
    "polygons 2\n"
    "3 0 1 2\n"
    "4 0 1 2 3\n"
    "group 0 handle\n"
    "points 1\n"
    "3 3 3\n"
    "polygons 0\n"
    "group 0 empty\n"
    "points 0\n"
    "polygons 0\n";

class ImportRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    TranslatorStartup();
    Atlas::FS_RegisterFileType(TextMesh::kFormatCode, "txm", Atlas::MakeFourCC("????"));
    TranslatorRegistry::RegisterImporter(TextMesh::RaisingProbeImporter());
    TranslatorRegistry::RegisterImporter(TextMesh::Importer());
    TranslatorRegistry::RegisterExporter(TextMesh::Exporter());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove(path_, ignored);
    TranslatorShutdown();
  }

  Atlas::FS_Locator WriteFile(const std::string& name, const std::string& contents) {
    path_ = fs::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
    std::ofstream(path_, std::ios::binary) << contents;
    return Atlas::FS_Locator(path_.c_str());
  }

  // The importer the registry picks for the file, run into the translator.
  Bab_Importer* Import(const Atlas::FS_Locator& file, TW_Translator& translator) {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    Bab_Importer* importer = TranslatorRegistry::FindImporter(file.FileType(), stream);
    if (!importer) return nullptr;
    translator.sourceFormatCode = importer->GetFormatCode();
    ImportOptions options;
    importer->Import(translator, stream, options);
    return importer;
  }

  fs::path path_;
};

TEST_F(ImportRoad, TheRegistryPicksTheImporterAndTheGroupsComeOut) {
  TW_Translator translator;
  // A misleading extension still finds the module by its probe.
  Bab_Importer* importer = Import(WriteFile("chair.rai", kModel), translator);
  ASSERT_NE(importer, nullptr);
  EXPECT_EQ(importer->GetFormatCode(), TextMesh::kFormatCode);
  ASSERT_EQ(translator.GetGroupCount(), 3);
  GroupSpace::Group* body = translator.GetGroup(0);
  EXPECT_EQ(body->name, "body");
  EXPECT_EQ(body->points->items.size(), 4u);
  EXPECT_EQ(body->points->items[2], (TW_Point3<float>{1.5f, 2.25f, 0}));
  EXPECT_EQ(body->GetPolygonSize(1), 4u);
  EXPECT_EQ(translator.GetGroup(1)->parentId, 0);
  EXPECT_EQ(translator.CountChildGroups(0, false), 2);
  translator.CenterEmptyGroupPivots();
  EXPECT_EQ(translator.GetGroup(2)->pivot, (TW_Point3<float>{0, 0, 0}));  // a null group without children
}

TEST_F(ImportRoad, ARoundTripGivesTheSameBytes) {
  TW_Translator translator;
  ASSERT_NE(Import(WriteFile("chair.txm", kModel), translator), nullptr);
  std::vector<Bab_Exporter*> exporters;
  TranslatorGetExporterList(exporters);
  ASSERT_EQ(exporters.size(), 1u);
  Atlas::Strm_MemoryStream out;
  exporters[0]->Export(translator, out);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Data()), out.Size()), kModel);
}

// Files are outside input: what is cut, damaged or claims more than it holds
// is refused with the format error, and a refused file is never offered to a
// module that does not know it.
TEST_F(ImportRoad, HostileFiles) {
  struct Case {
    const char* name;
    std::string contents;
    const char* error;  // null: no module takes the file
  } cases[] = {
      {"empty", "", nullptr},
      {"shorter than any header", "TX", nullptr},
      {"another format", "solid cube\n", nullptr},
      {"cut inside the points", "TXM1\ngroup -1 a\npoints 3\n0 0 0\n1 1", "A count is larger than the file"},
      {"cut inside the last point", "TXM1\ngroup -1 a\npoints 2\n0 0 0\n10 10 ", "The file ends inside a group"},
      {"cut before the polygons", "TXM1\ngroup -1 a\npoints 1\n0 0 0\n", "The file ends inside a group"},
      {"a point count past the file", "TXM1\ngroup -1 a\npoints 4000000000\n0 0 0\n",
       "A count is larger than the file"},
      {"a corner count past the file", "TXM1\ngroup -1 a\npoints 1\n0 0 0\npolygons 1\n99999999 0\n",
       "A count is larger than the file"},
      {"a corner naming no point", "TXM1\ngroup -1 a\npoints 1\n0 0 0\npolygons 1\n1 1\n",
       "A polygon corner names no point"},
      {"a polygon without corners", "TXM1\ngroup -1 a\npoints 1\n0 0 0\npolygons 1\n0\ngroup -1 b\n",
       "A polygon has no corners"},
      {"a malformed number", "TXM1\ngroup -1 a\npoints 1\n0 zero 0\npolygons 0\n", "A number is malformed"},
      {"a negative count", "TXM1\ngroup -1 a\npoints -1\npolygons 0\n", "A number is malformed"},
      {"a parent read later", "TXM1\ngroup 1 a\npoints 0\npolygons 0\n", "A parent group is not read before its child"},
      {"a missing keyword", "TXM1\ngroup -1 a\nverts 0\n", "A section keyword is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TW_Translator translator;
    const Atlas::FS_Locator file = WriteFile("hostile.txm", c.contents);
    if (!c.error) {
      EXPECT_EQ(Import(file, translator), nullptr);
      continue;
    }
    try {
      Import(file, translator);
      ADD_FAILURE() << "accepted";
    } catch (const Bab_FormatErrorX& e) {
      EXPECT_STREQ(e.Text(), c.error);
    }
  }
}

// A module that fails half-way leaves what it stored in the translator,
// which frees it with itself; the registry's instance reads the next file.
TEST_F(ImportRoad, AnImportThatFailsHalfWayLosesNothingElse) {
  {
    TW_Translator translator;
    EXPECT_THROW(Import(WriteFile("cut.txm", "TXM1\ngroup -1 a\npoints 2\n0 0 0\n1 1 1\npolygons 1\n3 0 1"),
                        translator),
                 Bab_FormatErrorX);
    EXPECT_EQ(translator.GetGroup(0)->points->items.size(), 2u);
  }
  TW_Translator translator;
  ASSERT_NE(Import(WriteFile("chair.txm", kModel), translator), nullptr);
  EXPECT_EQ(translator.GetGroupCount(), 3);
}

}  // namespace
