// The 3DS importer: the chunk tree it reads into groups, points, triangles,
// texture coordinates and materials, and damaged files that end with an
// error without reading outside their chunks.
#include "animator/translators/3ds/fm_3ds_importer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/tests/group_summary.h"
#include "animator/translators/tests/three_ds_writer.h"
#include "animator/translators/tw_translator.h"
#include "base/env_exception.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;
using namespace three_ds;

namespace {

// Longer than the 31 characters the importer keeps of a name, so the tests see it cut.
const std::string kLongName = "a material name of forty characters, yes";

// The body of an editor chunk: two materials, a mesh object and a camera object. The mesh lists
// "blue" before the long name, so an expected index of 0 for the long name cannot come from the
// order of those lists.
std::string Model() {
  const std::string mesh = Mesh(Points({{0, 0, 0}, {1, 2, 3}, {1, 1, 0}, {0, 1, 0}}) + TexCoords({{0, 0}, {1, 0}, {1, 1}, {0, 1}}) +
                                Faces({{0, 1, 2}, {0, 2, 3}, {1, 2, 3}},
                                      FaceMaterials("blue", {1}) + FaceMaterials(kLongName, {0, 2})));
  return Material(kLongName, 255, 0, 0) + Material("blue", 0, 0, 255) + Object("Box", mesh) +
         Object("Camera", Chunk(kCamera, std::string(32, '\0')));
}

std::string MainFile() { return Chunk(kMain, Chunk(kVersion, U32(3)) + Chunk(kEditor, Model())); }

// Imports bytes built in memory. Several imports share one translator, and each is expected to
// replace the groups of the one before.
class ThreeDsImport : public ::testing::Test {
 protected:
  void Import(std::string bytes, bool swapYZ = false) {
    // The member keeps the bytes alive while the stream reads them.
    bytes_ = std::move(bytes);
    Atlas::Strm_MemoryStream stream(bytes_.data(), std::uint32_t(bytes_.size()));
    ImportOptions options;
    Fm_3DSImporter(swapYZ).Import(translator_, stream, options);
  }
  std::string Groups() { return GroupSummary(translator_); }

  std::string bytes_;
  TW_Translator translator_;
};

TEST_F(ThreeDsImport, ObjectsBecomeGroups) {
  // The editor chunk may also stand at the top without the main chunk around it, and gives the
  // same groups.
  for (const std::string& file : {MainFile(), Chunk(kEditor, Model())}) {
    Import(file);
    // Each entry is name, points and polygons: "Box:4:3" has four points and three triangles.
    EXPECT_EQ(Groups(), "Box:4:3 Camera:0:0") << "a camera object gives an empty named group";
  }
  GroupSpace::Group* box = translator_.GetGroup(0);
  std::vector<unsigned long> corners;
  box->GetPolygonPoints(0, corners);
  // The importer turns the corners round: the face 0, 1, 2 of the file is stored as 2, 1, 0.
  EXPECT_EQ(corners, (std::vector<unsigned long>{2, 1, 0}));
  EXPECT_EQ(box->points->items[1], (TW_Point3<float>{1, 2, 3}));
  // The file has two numbers for a texture coordinate; the third is filled with 0.
  EXPECT_EQ(box->texCoords->items[2], (TW_Point3<float>{1, 1, 0}));
  EXPECT_EQ(box->polygonColors->items[0], (Bab_ARGB{0, 255, 255, 255}));

  Import(MainFile(), true);
  EXPECT_EQ(translator_.GetGroup(0)->points->items[1], (TW_Point3<float>{1, 3, 2})) << "swap Y and Z";
}

TEST_F(ThreeDsImport, MaterialsOfTheFaces) {
  Import(MainFile());
  ASSERT_EQ(translator_.GetMaterialCount(), 2);
  Bab_Material first;
  translator_.GetMaterial(0, first);
  // The name is cut, yet the face list that uses the full 40 characters still finds its material,
  // as the indices below show.
  EXPECT_EQ(first.name, kLongName.substr(0, 31));
  // Color bytes are scaled to the range 0 to 1, so 255 gives 1.
  EXPECT_EQ(first.diffuseColor, (Bab_ColorARGB{0, 1, 0, 0}));
  // The first material again after the second: faces 0 and 2 are the long
  // name's, face 1 blue's.
  EXPECT_EQ(translator_.GetGroup(0)->polygonMaterials->items, (std::vector<int>{0, 1, 0}));
}

// Each case breaks one rule: a corner names point 1 of a single point, a material list names face
// 1 of a single face, and 9 points are claimed where only 4 bytes follow. In the last case the
// child chunk claims length 0, less than its own 6-byte head, and a reader that trusted it would
// never move on.
TEST_F(ThreeDsImport, FormatErrors) {
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {Chunk(0x1234, ""), "Main 3DS header not found"},
      {"MM", "Main 3DS header not found"},
      {Chunk(kEditor, Object("o", Mesh(Points({{0, 0, 0}}) + Faces({{0, 1, 0}})))), "Invalid face reference"},
      {Chunk(kEditor, Object("o", Mesh(Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{0, 1, 2}}, FaceMaterials("m", {1}))))),
       "Invalid face reference in material list"},
      {Chunk(kEditor, Object("o", Mesh(Chunk(kPoints, U16(9) + F32(1))))), "Bad chunk size in 3DS file"},
      {Chunk(kEditor, Chunk(kObject, "name without end")), "Bad chunk size"},
      {U16(kEditor) + U32(12) + U16(kObject) + U32(0), "Bad chunk size in 3DS file"},
  };
  for (const Case& c : cases) {
    try {
      Import(c.bytes);
      ADD_FAILURE() << "no error for case " << c.message;
    } catch (const Bab_FormatErrorX& e) {
      EXPECT_STREQ(e.Text(), c.message);
    }
  }
}

// Cut at every length, or with a chunk or count claiming more than its
// parent holds, the file ends with an error and nothing past a chunk's end
// is read (the sanitizers watch the reads).
TEST_F(ThreeDsImport, DamagedFilesEndWithAnError) {
  const std::string whole = MainFile();
  // The loop stops one short of the full size, since the whole file reads without an error. The
  // wider exception type is used because the kind of error may differ with the place of the cut.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    EXPECT_THROW(Import(whole.substr(0, n)), Atlas::Env_ExceptionX) << n;
  }
  // Every chunk head of the file: its length enlarged past its parent.
  std::vector<std::size_t> heads;
  // Low byte first. The casts to unsigned keep a byte of 128 or more from spreading its sign into
  // the high bits.
  const auto u16 = [&](std::size_t i) { return std::uint16_t(std::uint8_t(whole[i]) | std::uint8_t(whole[i + 1]) << 8); };
  // A std::function, because the lambda has to call itself for nested chunks.
  const std::function<void(std::size_t, std::size_t)> walk = [&](std::size_t at, std::size_t end) {
    while (at + 6 <= end) {
      const std::uint16_t id = u16(at);
      // The length covers the 6-byte head as well, so at + length is the next chunk on the same
      // level.
      const std::size_t length = u16(at + 2) | std::size_t(u16(at + 4)) << 16;
      heads.push_back(at);
      std::size_t body = at + 6;
      // Children do not start right after the head in two kinds of chunk: an object has its name
      // and a zero first, and a face list has a 2-byte count and 8 bytes per face. Three faces put
      // them 26 bytes further on.
      if (id == kObject) body += std::strlen(whole.data() + body) + 1;
      if (id == kFaces) body += 2 + 8 * std::size_t(u16(body));
      // Only chunks that hold other chunks are entered; the data of the rest would be misread as
      // chunk heads.
      if (id == kMain || id == kEditor || id == kObject || id == kMesh || id == kFaces || id == kMaterial ||
          id == kDiffuse)
        walk(body, at + length);
      at += length;
    }
  };
  walk(0, whole.size());
  // Without this check a walk that found nothing would let the loop below pass with no case tried.
  ASSERT_GT(heads.size(), 10u);
  for (std::size_t at : heads) {
    std::string bytes = whole;
    bytes[at + 4] = char(std::uint8_t(bytes[at + 4]) + 1);  // + 65536
    EXPECT_THROW(Import(bytes), Bab_FormatErrorX) << at;
    bytes = whole;
    // The addition wraps within one byte: 254 becomes 1, which shortens the chunk, while 10
    // becomes 13. Some of the results may still be readable, so an error is allowed here but not
    // required.
    bytes[at + 2] = char(std::uint8_t(bytes[at + 2]) + 3);
    try {
      Import(bytes);
    } catch (const Atlas::Env_ExceptionX&) {
    }
  }
}

// Two bytes decide, so "M" and the empty stream are refused as too short.
TEST(ThreeDsProbe, TheFirstWord) {
  struct Case {
    std::string bytes;
    bool claimed;
  } cases[] = {{U16(kMain), true}, {U16(kEditor) + "xx", true}, {"M", false}, {"", false}, {"FORM", false}};
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
    EXPECT_EQ(Fm_3DSImporter().Probe(stream), c.claimed);
    // The probe leaves the position at the start, also when it refuses the stream.
    EXPECT_EQ(stream.GetPosition(), 0u);
  }
}

}  // namespace
