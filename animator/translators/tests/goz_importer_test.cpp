// The GoZ importer: its probe, faces and their orientation by the options
// word, texture coordinates, colours and mask, the textures found beside
// the file, and damaged files refused before anything is added.
#include "animator/translators/goz/fm_goz_importer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/goz/goz_file.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tests/goz_writer.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;
using goz_test::GoZWriter;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The extents differ by axis (1 in x, 2 in y, 3 in z), so a swapped or wrongly negated axis
// changes the result.
const std::vector<TW_Point3<float>> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 3}};

// The stream is built over a writable buffer, hence the copy of the const input. Exceptions from
// the importer pass through to the caller, which ExpectRefused depends on.
void Import(const Bytes& file, TW_Translator& t) {
  Bytes copy = file;
  Atlas::Strm_MemoryStream in(copy.data(), std::uint32_t(copy.size()));
  ImportOptions options;
  Fm_GoZ_Importer().Import(t, in, options);
}

std::vector<unsigned long> Corners(GroupSpace::Group& g, int polygon) {
  std::vector<unsigned long> out;
  g.GetPolygonPoints(polygon, out);
  return out;
}

TEST(GoZProbe, TheMarkExactlyForTheProbeInAnyCaseForTheReader) {
  // Probing has to leave the stream at its start, whatever the answer, so that the next reader
  // sees the file from its first byte.
  const auto probe = [](Bytes b) {
    Atlas::Strm_MemoryStream in(b.data(), std::uint32_t(b.size()));
    const bool yes = Fm_GoZ_Importer().Probe(in);
    EXPECT_EQ(in.GetPosition(), 0u);
    return yes;
  };
  GoZWriter upper("GOZB");
  upper.End();
  EXPECT_TRUE(probe(GoZWriter().bytes));
  EXPECT_FALSE(probe(upper.bytes));
  // Three bytes are fewer than the four-byte mark, so the probe has to cope with a stream that
  // ends early.
  EXPECT_FALSE(probe(Bytes{'G', 'o', 'Z'}));
  Atlas::Strm_MemoryStream in(upper.bytes.data(), std::uint32_t(upper.bytes.size()));
  GoZFile f;
  EXPECT_TRUE(f.Read(in));
}

TEST(GoZImport, FacesByTheirTagAndTheOptionsWord) {
  GoZWriter w;
  w.Points(kSquare);
  // Under this tag a fourth index of -1 marks a triangle, so one block yields a face of three
  // corners and one of four.
  w.Faces(GoZFile::kQuadsNegativeFourth, {{0, 1, 2, -1}, {0, 1, 2, 3}});
  w.End();
  TW_Translator t;
  Import(w.bytes, t);
  GroupSpace::Group* g = t.GetGroup(0);
  ASSERT_TRUE(g);
  // No name block was written, so the group gets the default name.
  EXPECT_EQ(g->name, "unnamed");
  // Options word 0: every axis negated and each face reversed.
  EXPECT_EQ(g->points->items[2], (TW_Point3<float>{-1, -2, -0.0f}));
  EXPECT_EQ(Corners(*g, 0), (std::vector<unsigned long>{2, 1, 0}));
  EXPECT_EQ(Corners(*g, 1), (std::vector<unsigned long>{3, 2, 1, 0}));

  GoZWriter kept;
  kept.Text(1, "Head");
  // With all three axes kept, only the swap acts: the fourth point, (0, 2, 3), becomes (0, 3, 2).
  kept.Options(GoZFile::kKeepX | GoZFile::kKeepY | GoZFile::kKeepZ | GoZFile::kSwapYZ | GoZFile::kKeepFaceOrder);
  kept.Points(kSquare);
  // Here a triangle is marked by repeating its first index as the fourth, so {0, 1, 2, 0} has to
  // come back with three corners.
  kept.Faces(GoZFile::kQuadsRepeatedFirst, {{0, 1, 2, 0}, {0, 1, 2, 3}});
  kept.End();
  TW_Translator k;
  Import(kept.bytes, k);
  g = k.GetGroup(0);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->name, "Head");
  EXPECT_EQ(g->points->items[3], (TW_Point3<float>{0, 3, 2}));
  EXPECT_EQ(Corners(*g, 0), (std::vector<unsigned long>{0, 1, 2}));
  EXPECT_EQ(Corners(*g, 1).size(), 4u);
}

TEST(GoZImport, TexCoordsColoursAndMask) {
  GoZWriter w;
  // The flag for keeping the face order is left out, so the face is reversed while the points stay
  // as written.
  w.Options(GoZFile::kKeepX | GoZFile::kKeepY | GoZFile::kKeepZ | GoZFile::kNegateU);
  w.Points(kSquare);
  w.Faces(GoZFile::kTriangles, {{0, 1, 2, 0}});
  // One triangle holds three pairs of u and v. Only u changes sign, so the first pair, 0.1 and
  // 0.2, is stored as -0.1 and 0.2.
  w.Block(GoZFile::kTriangleTexCoords, 1, [&] { w.F(0.1f), w.F(0.2f), w.F(0.3f), w.F(0.4f), w.F(0.5f), w.F(0.6f); });
  // One 16-bit mask value for each point; the 0x2000 of point 1 is read back below as alpha 0x20,
  // next to the colour from the following block.
  w.Block(30002, 4, [&] {
    for (std::uint16_t m : {0x1000, 0x2000, 0x3000, 0x4000}) w.U16(m);
  });
  w.Block(35001, 4, [&] {
    for (int i = 0; i < 4; ++i) w.U32(0x00302010u);  // blue 0x10, green 0x20, red 0x30
  });
  w.End();
  TW_Translator t;
  Import(w.bytes, t);
  GroupSpace::Group* g = t.GetGroup(0);
  ASSERT_TRUE(g && g->GetCornerIndices());
  const auto& list = *g->GetCornerIndices();
  // Reversed face: corners 2, 1, 0 of the coordinates in file order.
  EXPECT_EQ(list.texCoordCorners, (std::vector<unsigned>{2, 1, 0}));
  EXPECT_EQ(g->texCoords->items[0], (TW_Point3<float>{-0.1f, 0.2f, 0}));
  EXPECT_EQ(g->texCoords->items[2], (TW_Point3<float>{-0.5f, 0.6f, 0}));
  unsigned char a, r, gr, b;
  g->GetPointColor(1, &a, &r, &gr, &b);
  EXPECT_EQ(a, 0x20);
  EXPECT_EQ(r, 0x30);
  EXPECT_EQ(gr, 0x20);
  EXPECT_EQ(b, 0x10);
}

// Gives each test its own folder, named by process and clock so that parallel runs don't collide,
// and points the shared import settings at it.
class GoZTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("goz_textures_" + std::to_string(::getpid()) + "_" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "skin.png") << "image";
    // head.goz is never written, since the bytes are imported from memory; the path only tells the
    // importer which folder to search.
    ImportSettingsGet().importSourcePath = (folder_ / "head.goz").string();
  }
  void TearDown() override {
    // The settings are global, so they are put back to their defaults before another test can see
    // this folder.
    ImportSettingsGet() = ImportSettings{};
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
};

TEST_F(GoZTextures, BesideTheFileInAnyCaseElseThePathAsWritten) {
  GoZWriter w;
  w.Text(2, "SkinMat");
  w.Points(kSquare);
  w.Faces(GoZFile::kTriangles, {{0, 1, 2, 0}});
  // The separators are mixed and the leaf is in capitals, yet the texture is to be found as
  // skin.png, spelled as on disk, in the folder of the source path.
  w.Text(45001, "C:\\Maps/SKIN.PNG");
  // The block's fourth header word carries 0.25, which comes back as the displacement scale.
  w.Block(55001, 0, [&] { w.bytes.insert(w.bytes.end(), {'d', '.', 't', 'i', 'f', 0}); }, 0.25f);
  // Nothing exists at this path, so it is split as written into the folder "nowhere" and the leaf
  // normals.tif.
  w.Text(50001, "/nowhere/normals.tif");
  w.End();
  TW_Translator t;
  Import(w.bytes, t);
  ASSERT_EQ(t.GetMaterialCount(), 1);
  const Bab_Material& m = *t.GetMaterial(0);
  EXPECT_EQ(m.name, "SkinMat");
  ASSERT_EQ(m.textures.size(), 3u);
  const auto& color = dynamic_cast<const Bab_Texture&>(*m.textures[0]);
  EXPECT_EQ(color.imageName, "skin.png");
  EXPECT_EQ(color.imageFolders.back(), folder_.filename().string());
  EXPECT_EQ(color.channel, 5);
  EXPECT_EQ(color.size[1], -1.0);
  EXPECT_NE(color.mapFlags & (1u << 31), 0u);
  const auto& displacement = dynamic_cast<const Bab_Texture&>(*m.textures[1]);
  EXPECT_EQ(displacement.imageName, "d.tif");
  EXPECT_EQ(displacement.displacementScale, 0.25f);
  EXPECT_EQ(displacement.displacementOffset, 0.5f);
  const auto& normals = dynamic_cast<const Bab_Texture&>(*m.textures[2]);
  EXPECT_EQ(normals.imageName, "normals.tif");
  EXPECT_EQ(normals.imageFolders, (std::vector<std::string>{"nowhere"}));
  EXPECT_NE(normals.mapFlags & (1u << 10), 0u);
  EXPECT_EQ(t.GetGroup(0)->GetPolygonMaterial(0), 0);
}

// A file with every kind of block, for the damage cases.
Bytes FullFile() {
  // Nine blocks precede the end marker. The damage test checks that number, so adding or removing
  // a block here means changing it there.
  GoZWriter w;
  w.Text(1, "Head");
  w.Options(0x107);
  w.Points(kSquare);
  w.Faces(GoZFile::kQuadsNegativeFourth, {{0, 1, 2, -1}, {0, 1, 2, 3}});
  // Two faces with four corners of two floats each make 16 values.
  w.Block(GoZFile::kQuadTexCoords, 2, [&] {
    for (int i = 0; i < 16; ++i) w.F(float(i) / 16);
  });
  w.Block(30002, 4, [&] {
    for (int i = 0; i < 4; ++i) w.U16(0xFFFF);
  });
  w.Block(35001, 4, [&] {
    for (int i = 0; i < 4; ++i) w.U32(0xFF00FF00u);
  });
  w.Block(40001, 4, [&] {
    for (int i = 0; i < 4; ++i) w.U16(1);
  });
  w.Block(77777, 0, [&] { w.U32(5); });  // unknown: skipped
  w.End();
  return w.bytes;
}

// Refusal means a Bab_FormatErrorX with this exact text and a translator left empty. Any other
// exception type escapes and fails the test, and the label in what tells which damaged input was
// at work.
void ExpectRefused(const Bytes& file, const std::string& what) {
  TW_Translator t;
  try {
    Import(file, t);
    ADD_FAILURE() << what;
  } catch (const Bab_FormatErrorX& e) {
    EXPECT_STREQ(e.Text(), "Unable to read file") << what;
  }
  EXPECT_EQ(t.GetGroupCount(), 0) << what;
  EXPECT_EQ(t.GetMaterialCount(), 0) << what;
}

TEST(GoZDamage, CutOrInflatedFilesAreRefusedBeforeAnythingIsAdded) {
  const Bytes file = FullFile();
  {
    // The undamaged file has to import first; otherwise every refusal below could have some other
    // cause than the damage.
    TW_Translator whole;
    Import(file, whole);
    ASSERT_EQ(whole.GetGroupCount(), 1);
  }
  // Each shorter length is tried, down to the empty file and up to one missing byte of the end
  // marker.
  for (std::size_t length = 0; length < file.size(); ++length)
    ExpectRefused(Bytes(file.begin(), file.begin() + std::ptrdiff_t(length)), "cut at " + std::to_string(length));
  // Every block header's size and count, enlarged or made too small.
  std::size_t at = 32;
  int blocks = 0;
  // Blocks start after the 32-byte file header and each begins with 16 header bytes; the walk ends
  // at the marker's tag 0.
  while (at + 16 <= file.size()) {
    // The bytes are stored lowest first. The top one is widened before the shift because a value
    // of 0x80 or more, shifted by 24 as an int, would reach the sign bit.
    const std::uint32_t tag = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t(file[at + 3]) << 24;
    const std::uint32_t size =
        file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | std::uint32_t(file[at + 7]) << 24;
    if (tag == 0) break;
    ++blocks;
    for (std::size_t field : {std::size_t(4), std::size_t(8)}) {
      // As sizes, 0 and 15 are smaller than the 16-byte block header and the rest run past the
      // file. As a count, 0x40000000 items of four bytes would wrap to 0 in 32-bit arithmetic and
      // seem to fit.
      for (std::uint32_t value : {0u, 15u, 0x40000000u, 0xFFFFFFFFu, 0x7FFFFFF0u}) {
        // A count the block holds is no damage; the 'too small' values of
        // a size are.
        if (field == 8 && (tag < 10001 || tag > 40001)) continue;
        Bytes bad = file;
        for (int k = 0; k < 4; ++k) bad[at + field + std::size_t(k)] = std::uint8_t(value >> (8 * k));
        if (field == 8 && value == 0) continue;
        ExpectRefused(bad, "block " + std::to_string(tag) + " field " + std::to_string(field) + " = " +
                               std::to_string(value));
      }
    }
    // The step uses the size from the intact file, not the damaged copy, and that size includes
    // the header.
    at += size;
  }
  // Shows that the walk reached each block FullFile wrote and did not stop early.
  EXPECT_EQ(blocks, 9);
}

TEST(GoZDamage, PerPointAndPerFaceArraysShorterThanTheirItemsAreRefused) {
  for (std::uint32_t tag : {30002u, 35001u, std::uint32_t(GoZFile::kQuadTexCoords)}) {
    GoZWriter w;
    w.Points(kSquare);
    w.Faces(GoZFile::kQuadsNegativeFourth, {{0, 1, 2, -1}, {0, 1, 2, 3}});
    // One item: fewer than the four points or the two faces.
    w.Block(tag, 1, [&] {
      // The payload is 32 bytes, enough for four masks or four colours, so for those two tags it
      // is the count of 1 alone that gives the shortage away.
      for (int i = 0; i < 8; ++i) w.U32(0);
    });
    w.End();
    ExpectRefused(w.bytes, "tag " + std::to_string(tag));
  }
}

}  // namespace
