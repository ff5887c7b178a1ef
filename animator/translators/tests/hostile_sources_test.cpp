// What a hostile user can name as a model to import or a file to export to:
// names of every odd kind, a FIFO or a folder where the file should be, a
// target that cannot be written.  Each import or export either succeeds or
// ends with a clear message; nothing waits for a writer that never comes,
// and a good old file stays as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "animator/files/object_file_import.h"
#include "animator/translators/export/fm_dxf_exporter.h"
#include "animator/translators/export/fm_lightwave_exporter.h"
#include "animator/translators/export/fm_obj_exporter.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/tests/goz_writer.h"
#include "animator/translators/tests/three_ds_writer.h"
#include "animator/translators/tests/all_modules_road.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_file_stream.h"

using namespace BabelLib;
using road_test::ReadData;
namespace fs = std::filesystem;

namespace {

using HostileSources = road_test::AllModulesRoad;

TEST_F(HostileSources, OddNamesImportAndNameTheirObjectFile) {
  const std::string box = ReadData("obj/box.obj");
  struct Case {
    std::string name, objectFile;
  } cases[] = {
      {"two words.obj", "two words_obj.fac"},
      {"it's \"quoted\".obj", "it's \"quoted\"_obj.fac"},
      {"-rf.obj", "-rf_obj.fac"},
      {"--help", "--help.fac"},
      {"caf\xe9\xff.obj", "caf\xe9\xff_obj.fac"},
      {"..obj", "._obj.fac"},
      {"no extension", "no extension.fac"},
  };
  for (const Case& c : cases) {
    std::ofstream(folder_ / c.name, std::ios::binary) << box;
    EXPECT_EQ(ImportFile(folder_ / c.name), (folder_ / c.objectFile).string()) << c.name;
    EXPECT_TRUE(fs::is_regular_file(folder_ / c.objectFile)) << c.name;
    EXPECT_GT(fs::file_size(folder_ / c.objectFile), 12u) << c.name;
  }
}

// A FIFO with no writer would hold the import for ever at its open; it is
// run in a child that a stuck import cannot outlive.
TEST_F(HostileSources, AFifoOrAFolderAtTheNameIsRefusedWithoutAWait) {
  ASSERT_EQ(::mkfifo((folder_ / "pipe.obj").c_str(), 0600), 0);
  fs::create_directories(folder_ / "folder.obj");
  const auto refused = [&](const char* name) {
    ::alarm(60);
    const std::string outcome = ImportFile(folder_ / name);
    if (outcome.rfind("/", 0) == 0) return 2;
    if (std::string(name) == "pipe.obj" && outcome != "Unsupported file format") return 4;
    return ObjectFiles() == 0 ? 0 : 3;
  };
  for (const char* name : {"pipe.obj", "folder.obj"})
    EXPECT_EXIT(_exit(refused(name)), ::testing::ExitedWithCode(0), "") << name;
}

std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string GoZTriangle(std::array<std::int32_t, 4> face, std::uint32_t tag = GoZFile::kTriangles) {
  goz_test::GoZWriter w;
  w.Text(1, "Patch");
  w.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  w.Faces(tag, {{0, 1, 2, 0}, face});
  w.End();
  return AsText(w.bytes);
}

std::string ThreeDsTriangle(std::uint16_t c) {
  using namespace three_ds;
  const std::string mesh = Mesh(Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{0, 1, 2}, {0, 1, c}}));
  return Chunk(kMain, Chunk(kVersion, U32(3)) + Chunk(kEditor, Object("Tri", mesh)));
}

// Faces naming points a file does not hold: each import ends in a message,
// or in an object file that reads back whole (its reader refuses an index
// past its group's points).
TEST_F(HostileSources, FacesNamingPointsTheFileLacksAreRefusedOrDropped) {
  const std::string points = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"past.goZ", GoZTriangle({0, 1, 7, 0})},
      {"negative.goZ", GoZTriangle({0, 1, -5, 0})},
      {"largest.goZ", GoZTriangle({0, 0x7FFFFFFF, 2, 1}, GoZFile::kQuadsRepeatedFirst)},
      {"lowest.goZ", GoZTriangle({0, 1, 2, std::int32_t(0x80000000)}, GoZFile::kQuadsRepeatedFirst)},
      {"past.3ds", ThreeDsTriangle(9)},
      {"largest.3ds", ThreeDsTriangle(0xFFFF)},
      {"past.obj", points + "f 1 2 9\n"},
      {"behind.obj", points + "f 1 2 -9\n"},
      {"zero.obj", points + "f 1 2 0\n"},
      {"huge.obj", points + "f 1 2 99999999999999999999\n"},
      {"texture.obj", points + "vt 0 0\nf 1/1 2/7 3/1\n"},
      {"normal.obj", points + "vn 0 0 1\nf 1//1 2//1 3//-4\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(folder_ / c.name, std::ios::binary) << c.bytes;
    const std::string outcome = ImportFile(folder_ / c.name);
    if (outcome.rfind("/", 0) != 0) {
      EXPECT_EQ(outcome.rfind("File Format Error: ", 0), 0u) << c.name << ": " << outcome;
      EXPECT_EQ(ObjectFiles(), 0) << c.name;
      continue;
    }
    TW_Translator back;
    Atlas::Strm_FileStream in(Atlas::FS_Locator(outcome.c_str()), Atlas::kStrmRead);
    ImportOptions options;
    EXPECT_NO_THROW(Fm_FactImporter().Import(back, in, options)) << c.name;
    fs::remove(outcome);
  }
}

std::string Be32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string Chunk(const char* id, const std::string& body) { return id + Be32(std::uint32_t(body.size())) + body; }
std::string Form(const char* type, const std::string& body) { return Chunk("FORM", type + body); }

// `depth` FORMs of that type, one inside the other.
std::string Nest(const char* type, int depth) {
  std::string out;
  for (int i = depth - 1; i >= 0; --i) out += "FORM" + Be32(4 + 12 * std::uint32_t(i)) + type;
  return out;
}

// Object files whose group header, element FORMs or map FORMs hold FORMs
// nested far deeper than any writer makes them: both readers of object
// files end in an error or a shorter import, never in a stack run out.
TEST_F(HostileSources, DeeplyNestedFormsEndInAnErrorOrAShorterImport) {
  constexpr int kDepth = 100000;
  const std::string header = Form("FHDR", Chunk("FINF", std::string(8, '\0')));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"group", Form("3DFL", header + Nest("GRUP", kDepth))},
      {"header", Form("3DFL", header + Form("GRUP", Nest("GHDR", kDepth)))},
      {"material", Form("3DFL", header + Form("GRUP", Form("GHDR", Form("GMAT", Nest("GMAT", kDepth)))))},
      {"texture", Form("3DFL", header + Form("GRUP", Form("GHDR", Form("MAPT", Nest("MAPT", kDepth)))))},
      {"parameter map", Form("3DFL", header + Form("GRUP", Form("GHDR", Form("MAPP", Nest("TPRO", kDepth)))))},
      {"LightWave map", Form("3DFL", header + Form("GRUP", Form("GHDR", Form("LWMB", Nest("LWMB", kDepth)))))},
      {"camera", Form("3DFL", header + Form("CAMR", Form("CHDR", Nest("MAPT", kDepth))))},
      {"light", Form("3DFL", header + Form("LITE", Form("LHDR", Nest("MPRJ", kDepth))))},
  };
  for (const auto& c : cases) {
    const fs::path file = folder_ / (std::string(c.name) + ".fac");
    std::ofstream(file, std::ios::binary) << c.bytes;
    const std::string outcome = ImportFile(file);
    EXPECT_TRUE(outcome.rfind("/", 0) == 0 || outcome.rfind("File Format Error: ", 0) == 0) << c.name << ": " << outcome;
    ImportObjectFile(kImportSilent, Atlas::FS_Locator(file.c_str()), Atlas::FS_Locator());
    // The fixture's kinds free their elements but not their maps.
    for (Element* e = Element_ListHead(); e; e = static_cast<Element*>(e->next)) {
      materials_.MapRecordListFree(Element_GetTextureMaps(e));
      Element_SetTextureMaps(e, nullptr);
    }
  }
}

// An object file of one group: a square of every four points and, with `line`, a polygon of two
// points no DXF face holds; `points` points in all.
fs::path ObjectFile(const fs::path& folder, int points, bool line) {
  TW_Translator scene;
  scene.SelectGroup(0);
  scene.SetGroupName("body");
  for (int i = 0; i < points; ++i) scene.SetPoint(i, i % 7, i / 7, i % 3);
  for (int p = 0; p + 4 <= points; p += 4)
    scene.AddPolygon(p / 4, {unsigned(p), unsigned(p) + 1, unsigned(p) + 2, unsigned(p) + 3}, Bab_ARGB{255, 10, 20, 30});
  if (line) scene.AddPolygon(points / 4, {4, 5}, Bab_ARGB{255, 10, 20, 30});
  const fs::path file = folder / (std::to_string(points) + (line ? "l" : "") + ".fac");
  Atlas::Strm_FileStream out(Atlas::FS_Locator(file.c_str()), Atlas::kStrmWrite);
  Fm_FactExporter().Export(scene, out);
  out.Flush();
  return file;
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class HostileTargets : public road_test::AllModulesRoad {
 protected:
  // The safe save's working files a failed export may have left.
  int Leftovers() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder_))
      n += e.path().filename().string().find("__tmp") != std::string::npos;
    return n;
  }
};

TEST_F(HostileTargets, ATargetThatCannotBeWrittenIsReportedAndNothingIsLeft) {
  const fs::path model = ObjectFile(folder_, 8, false);
  Fm_DXFExporter dxf;
  Fm_OBJExporter obj;
  Fm_LightwaveExporter lightwave;
  for (Bab_Exporter* exporter : {static_cast<Bab_Exporter*>(&dxf), static_cast<Bab_Exporter*>(&obj),
                                 static_cast<Bab_Exporter*>(&lightwave)}) {
    const std::string what = exporter->GetDescription();
    // A folder at the file's name.
    const fs::path target = folder_ / "taken";
    fs::create_directories(target / "inside");
    feedback_.alerts.clear();
    EXPECT_FALSE(ExportModelCommand(Atlas::FS_Locator(model.c_str()), Atlas::FS_Locator(target.c_str()), *exporter))
        << what;
    ASSERT_EQ(feedback_.alerts.size(), 1u) << what;
    EXPECT_EQ(feedback_.alerts[0], "Could not write the file " + target.string()) << what;
    EXPECT_TRUE(fs::is_directory(target / "inside")) << what;
    EXPECT_EQ(Leftovers(), 0) << what;
    // A folder that is gone.
    const fs::path nowhere = folder_ / "gone" / "model";
    feedback_.alerts.clear();
    EXPECT_FALSE(ExportModelCommand(Atlas::FS_Locator(model.c_str()), Atlas::FS_Locator(nowhere.c_str()), *exporter))
        << what;
    EXPECT_EQ(feedback_.alerts.size(), 1u) << what;
    EXPECT_FALSE(fs::exists(folder_ / "gone")) << what;
    fs::remove_all(target);
  }
}

// What the format cannot hold, met after the first bytes are written, and a
// disk that fills in mid-file (a file size limit in a child): the user's
// old file stays byte for byte.
TEST_F(HostileTargets, AFailedExportKeepsTheOldTargetByteForByte) {
  const std::string old(5000, 'o');
  struct Case {
    const char* name;
    Bab_Exporter* exporter;
    fs::path model;
    const char* message;
  };
  Fm_DXFExporter dxf;
  Fm_OBJExporter obj;
  Fm_LightwaveExporter lightwave;
  const fs::path large = ObjectFile(folder_, 3000, false);
  const Case refused[] = {
      {"line.dxf", &dxf, ObjectFile(folder_, 8, true), "The DXF format supports only 3 and 4 sided polygons"},
      {"crowd.lwo", &lightwave, ObjectFile(folder_, 65536, false),
       "The Lightwave format can't support more than 65535 vertices per file"},
  };
  for (const Case& c : refused) {
    const fs::path target = folder_ / c.name;
    std::ofstream(target, std::ios::binary) << old;
    feedback_.alerts.clear();
    EXPECT_FALSE(ExportModelCommand(Atlas::FS_Locator(c.model.c_str()), Atlas::FS_Locator(target.c_str()), *c.exporter))
        << c.name;
    EXPECT_EQ(Contents(target), old) << c.name;
    ASSERT_EQ(feedback_.alerts.size(), 1u) << c.name;
    EXPECT_EQ(feedback_.alerts[0], c.message) << c.name;
    EXPECT_EQ(Leftovers(), 0) << c.name;
  }
  const Case full[] = {{"full.dxf", &dxf, large, ""}, {"full.obj", &obj, large, ""}, {"full.lwo", &lightwave, large, ""}};
  for (const Case& c : full) {
    const fs::path target = folder_ / c.name;
    std::ofstream(target, std::ios::binary) << old;
    const auto keptAndReported = [&] {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit;
      limit.rlim_cur = limit.rlim_max = 8192;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
      feedback_.alerts.clear();
      if (ExportModelCommand(Atlas::FS_Locator(c.model.c_str()), Atlas::FS_Locator(target.c_str()), *c.exporter))
        return 3;
      if (feedback_.alerts.size() != 1 || feedback_.alerts[0] != "Could not write the file " + target.string())
        return 4;
      if (Contents(target) != old) return 5;
      return Leftovers() == 0 ? 0 : 6;
    };
    EXPECT_EXIT(_exit(keptAndReported()), ::testing::ExitedWithCode(0), "") << c.name;
    // Without the limit the same export replaces the file.
    EXPECT_TRUE(ExportModelCommand(Atlas::FS_Locator(c.model.c_str()), Atlas::FS_Locator(target.c_str()), *c.exporter))
        << c.name;
    EXPECT_GT(fs::file_size(target), 8192u) << c.name;
  }
}

}  // namespace
