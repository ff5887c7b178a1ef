// Damaged OBJ, DXF and 3DS files through the import road, as a hostile user
// hands them to File > Import Model...: cut short or with bytes changed,
// each import either succeeds or ends with a clear message, and a failed
// one leaves no object file behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/scene_start.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tests/goz_writer.h"
#include "animator/translators/tests/lightwave_writer.h"
#include "animator/translators/tests/three_ds_writer.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/translator_startup.h"

using namespace BabelLib;
namespace fs = std::filesystem;

namespace {

std::string ReadData(const fs::path& relative) {
  std::ifstream in(fs::path(TEST_DATA_DIR) / relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string ThreeDsModel() {
  using namespace three_ds;
  const std::string mesh = Mesh(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) +
                                TexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}}) +
                                Faces({{0, 1, 2}, {0, 2, 3}}, FaceMaterials("red", {0, 1})));
  return Chunk(kMain, Chunk(kVersion, U32(3)) + Chunk(kEditor, Material("red", 255, 0, 0) + Object("Box", mesh)));
}

class ForeignFormatsRoad : public object_file_test::ObjectFileFixture {
 protected:
  void SetUp() override {
    Scene_Start();
    ObjectFileFixture::SetUp();
    TranslatorStartup();
    RegisterImporters();
    folder_ = fs::temp_directory_path() / ("foreign-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ImportSettingsGet() = ImportSettings{};
  }
  void TearDown() override {
    ImportSettingsGet() = ImportSettings{};
    ReleaseImporters();
    TranslatorShutdown();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    ObjectFileFixture::TearDown();
    Scene_Stop();
  }

  int ObjectFiles() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder_)) n += e.path().extension() == ".fac";
    return n;
  }

  // The bytes as a file of that name through the road: "ok", or the message.
  std::string Import(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    feedback_.alerts.clear();
    Atlas::FS_Locator target((folder_.string() + "/").c_str());
    ImportOptions options;
    ImportOptionsInit(options);
    const bool ok = ImportModelWithReport(Atlas::FS_Locator((folder_ / name).c_str()), target, true, options);
    if (ok) {
      fs::remove(target.PathString());
      return "ok";
    }
    return feedback_.alerts.empty() ? std::string("no message") : feedback_.alerts.back();
  }

  fs::path folder_;
};

std::string AsText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The DXF and OBJ probes meet the end of an empty file: the search must
// still end in the road's own answer, whatever the name says.
TEST_F(ForeignFormatsRoad, AnEmptyFileIsAnUnsupportedFormatWithEveryModuleRegistered) {
  for (const char* name : {"empty.fac", "empty.3ds", "empty.lwo", "empty.dxf", "empty.obj", "empty.goZ", "empty"})
    EXPECT_EQ(Import(name, ""), "Unsupported file format") << name;
  fs::remove(folder_ / "empty.fac");
  EXPECT_EQ(ObjectFiles(), 0);
}

TEST_F(ForeignFormatsRoad, CutAndChangedFilesEndWithAClearMessageAndNoObjectFile) {
  struct Fixture {
    const char* name;
    std::string bytes;
  } fixtures[] = {
      {"box.obj", ReadData("obj/box.obj")},
      {"shapes.dxf", ReadData("dxf/shapes.dxf")},
      {"box.3ds", ThreeDsModel()},
      {"square.lwo", AsText(lightwave_test::UvSquareLwo2())},
      {"patch.goZ", AsText(goz_test::TwoFaceGoZ())},
  };
  std::mt19937 random(117);
  for (const Fixture& f : fixtures) {
    ASSERT_EQ(Import(f.name, f.bytes), "ok") << f.name;
    std::vector<std::string> damaged;
    for (std::size_t k = 0; k < 10; ++k) damaged.push_back(f.bytes.substr(0, f.bytes.size() * k / 10 + k));
    for (int i = 0; i < 200; ++i) {
      std::string bytes = f.bytes;
      bytes[random() % bytes.size()] = char(random() % 256);
      damaged.push_back(bytes);
    }
    for (const std::string& bytes : damaged) {
      const std::string outcome = Import(f.name, bytes);
      const bool clear = outcome == "ok" || outcome.rfind("File Format Error: ", 0) == 0 ||
                         outcome == "Unsupported file format" ||
                         outcome == "Unspecified Error while Importing " + (folder_ / f.name).string();
      EXPECT_TRUE(clear) << f.name << ": " << outcome;
      EXPECT_EQ(ObjectFiles(), 0) << f.name << ": " << outcome;
    }
  }
}

}  // namespace
