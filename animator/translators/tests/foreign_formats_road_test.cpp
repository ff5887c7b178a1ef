// Damaged OBJ, DXF and 3DS files through the import road, as a hostile user
// hands them to File > Import Model...: cut short or with bytes changed,
// each import either succeeds or ends with a clear message, and a failed
// one leaves no object file behind.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "animator/translators/tests/all_modules_road.h"
#include "animator/translators/tests/goz_writer.h"
#include "animator/translators/tests/lightwave_writer.h"
#include "animator/translators/tests/three_ds_writer.h"

using namespace BabelLib;
using road_test::ReadData;
namespace fs = std::filesystem;

namespace {

std::string ThreeDsModel() {
  using namespace three_ds;
  const std::string mesh = Mesh(Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) +
                                TexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}}) +
                                Faces({{0, 1, 2}, {0, 2, 3}}, FaceMaterials("red", {0, 1})));
  return Chunk(kMain, Chunk(kVersion, U32(3)) + Chunk(kEditor, Material("red", 255, 0, 0) + Object("Box", mesh)));
}

class ForeignFormatsRoad : public road_test::AllModulesRoad {
 protected:
  // The bytes as a file of that name through the road: "ok", or the message.
  std::string Import(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    const std::string outcome = ImportFile(folder_ / name);
    if (outcome.rfind("/", 0) != 0) return outcome;
    fs::remove(outcome);
    return "ok";
  }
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
