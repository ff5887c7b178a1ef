// The DXF importer: its probe, the layers as groups with their colours and
// materials, the entities, the file's line ends, and damaged files that end
// with a format error instead of a loop.
#include "animator/translators/dxf/fm_dxf_importer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/tests/group_summary.h"
#include "animator/translators/tw_translator.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;
namespace fs = std::filesystem;

namespace {

// The file is opened in binary mode so that its CR, LF or CRLF bytes arrive as they are stored. A
// file that can't be opened gives an empty string rather than an error.
std::string ReadData(const char* name) {
  std::ifstream in(fs::path(TEST_DATA_DIR) / "dxf" / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One translator serves a whole test, and several tests import into it more than once while
// expecting just the groups of the last file. They therefore rely on an import replacing what the
// translator held before.
class DxfImport : public ::testing::Test {
 protected:
  void TearDown() override {
    // The overload with an error code is needed because a test may end without a file on disk; the
    // throwing form could turn cleanup into a failure.
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  void Import(const std::string& bytes, bool swapYZ = false) {
    // The process id in the name keeps test programs that run side by side from overwriting each
    // other's file. Within one process, the next call truncates and reuses the same file.
    path_ = fs::temp_directory_path() / ("dxf-" + std::to_string(::getpid()) + ".dxf");
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A named
    // stream could still hold unwritten bytes when the importer opens the path.
    std::ofstream(path_, std::ios::binary) << bytes;
    translator_.sourceFormatCode = kDXFFormatCode;
    ImportOptions options;
    options.swapYZ = swapYZ;
    Fm_DXFImporter::ImportFile(translator_, Atlas::FS_Locator(path_.c_str()), options);
  }
  std::string Groups() { return GroupSummary(translator_); }
  // A missing group is reported here and comes back as null, so callers test the pointer before
  // they use it. The walk moves the translator's own position, so this must not be called from
  // inside another FirstGroup and NextGroup loop.
  GroupSpace::Group* Named(const std::string& name) {
    for (GroupSpace::Group* g = translator_.FirstGroup(); g; g = translator_.NextGroup())
      if (g->name == name) return g;
    ADD_FAILURE() << "no group " << name;
    return nullptr;
  }
  // Returns the corner indices of polygon i, counted from 0 within the group's own points. A
  // missing group gives an empty list, which then also fails the caller's comparison.
  std::vector<unsigned long> Polygon(const std::string& group, int i) {
    std::vector<unsigned long> corners;
    if (GroupSpace::Group* g = Named(group)) g->GetPolygonPoints(i, corners);
    return corners;
  }

  fs::path path_;
  TW_Translator translator_;
};

// Expects text with bare line feeds: a carriage return already in the input would stay and be
// doubled by the CRLF variant.
std::string WithLineEnds(const std::string& lf, const char* end) {
  std::string out;
  for (char c : lf) out += c == '\n' ? std::string(end) : std::string(1, c);
  return out;
}

TEST_F(DxfImport, LayersBecomeGroupsWhateverTheLineEnds) {
  // A summary entry is name, point count and polygon count. Four polyline points give 3
  // two-cornered polygons when open and 4 when closed, hence "Open:4:3" beside "Closed:4:4".
  struct Case {
    const char* file;
    const char* groups;
  } cases[] = {
      {"entities_only.dxf", "DefaultVertexLayer:0:0 0:7:2"},
      {"shapes.dxf",
       "DefaultVertexLayer:0:0 Red:4:1 Off:3:1 Plain:3:1 Lines:2:1 Open:4:3 Closed:4:4 Mesh:7:2"},
      {"blocks.dxf", "DefaultVertexLayer:0:0 Wheel:3:1 Tyre:3:1 Hub:0:0"},
  };
  for (const Case& c : cases) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
      Import(WithLineEnds(ReadData(c.file), end));
      // For the one-character ends the second number printed is the terminating zero, so LF shows
      // as 100, CR as 130 and CRLF as 1310.
      EXPECT_EQ(Groups(), c.groups) << c.file << " with line end " << int(end[0]) << int(end[1]);
    }
  }
  Import(ReadData("cr_only.dxf"));
  EXPECT_EQ(Groups(), cases[1].groups) << "the checked-in CR-only file";
}

TEST_F(DxfImport, EntitiesPolylinesAndPolyfaces) {
  Import(ReadData("shapes.dxf"));
  EXPECT_EQ(Polygon("Red", 0), (std::vector<unsigned long>{0, 1, 2, 3})) << "a repeated fourth corner stays";
  EXPECT_EQ(Polygon("Lines", 0), (std::vector<unsigned long>{0, 1}));
  // Each segment of a polyline is its own two-cornered polygon: points 0 to 3 give (0,1), (1,2),
  // (2,3). The closed polyline adds (3,0), the segment back to the start.
  EXPECT_EQ(Polygon("Open", 2), (std::vector<unsigned long>{2, 3}));
  EXPECT_EQ(Polygon("Closed", 3), (std::vector<unsigned long>{3, 0}));
  EXPECT_EQ(Polygon("Mesh", 0), (std::vector<unsigned long>{0, 1, 2}));
  EXPECT_EQ(Polygon("Mesh", 1), (std::vector<unsigned long>{0, 2, 3}));
  GroupSpace::Group* plain = Named("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->points->items[1], (TW_Point3<float>{4, 5, 6}));

  Import(ReadData("shapes.dxf"), true);
  // The second import replaced the groups, so the pointer from the first one must be fetched
  // again.
  plain = Named("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->points->items[0], (TW_Point3<float>{1, 3, 2})) << "swapYZ";
}

// One scale for every colour: bytes, opaque; a layer without colour is
// white, as colour 7.
TEST_F(DxfImport, ColoursOfLayersAndEntities) {
  Import(ReadData("shapes.dxf"));
  // The four bytes are alpha, red, green, blue. If the group is missing, the lambda returns a
  // default colour after Named has recorded the failure.
  const auto colour = [&](const char* group) {
    Bab_ARGB c;
    if (GroupSpace::Group* g = Named(group)) g->GetPolygonColor(0, &c);
    return c;
  };
  EXPECT_EQ(colour("Plain"), (Bab_ARGB{255, 255, 255, 255}));
  EXPECT_EQ(colour("Red"), (Bab_ARGB{255, 255, 0, 0}));
  EXPECT_EQ(colour("Off"), (Bab_ARGB{255, 0, 255, 0})) << "the entity's own colour 0x3";
  EXPECT_EQ(colour("Lines"), (Bab_ARGB{255, 255, 255, 255})) << "256: the layer's";
  // One material for each group, in the same order: DefaultVertexLayer is 0, the seven layers
  // follow, and Plain is therefore number 3. The material holds its channels from 0 to 1, unlike
  // the polygon colours, which run to 255.
  ASSERT_EQ(translator_.GetMaterialCount(), 8);
  Bab_Material plain;
  translator_.GetMaterial(3, plain);
  EXPECT_EQ(plain.name, "Plain");
  EXPECT_EQ(plain.diffuseColor, (Bab_ColorARGB{1, 1, 1, 1}));
  EXPECT_EQ(plain.flgcBit7Clear, 1);
  EXPECT_EQ(Named("Plain")->polygonMaterials->items, (std::vector<int>{3}));
}

TEST(DxfColours, TheIndexTable) {
  const auto entry = [](int i) {
    DXFColor c;
    DXFColorForIndex(i, c);
    return c;
  };
  // The values of a DXFColor are blue, green, red, alpha, so {0, 0, 255, 255} is red.
  EXPECT_EQ(DXFColorIndexFor(DXFColor{{0, 0, 255, 255}}), 1);
  EXPECT_EQ(DXFColorIndexFor(DXFColor{{255, 255, 255, 255}}), 0) << "the first equal entry";
  // Table entries have alpha 255, as the loop below checks, so a colour with alpha 0 equals none
  // of them. The answer is then 0, the same number that a match with the first entry gives.
  EXPECT_EQ(DXFColorIndexFor(DXFColor{{0, 0, 255, 0}}), 0);
  EXPECT_EQ(entry(130), (DXFColor{{255, 255, 0, 255}})) << "cyan";
  EXPECT_EQ(entry(170), (DXFColor{{255, 0, 0, 255}})) << "blue";
  // Between pure hues one channel moves in quarters of 255: entry 20 is full red with green at
  // 63.75, and entry 60 is full green with red at 191.25.
  EXPECT_EQ(entry(20), (DXFColor{{0, 63.75f, 255, 255}}));
  EXPECT_EQ(entry(60), (DXFColor{{0, 255, 191.25f, 255}}));
  EXPECT_EQ(entry(251), (DXFColor{{255 - 2 / 7.0f, 255 - 2 / 7.0f, 255 - 2 / 7.0f, 255}}));
  for (int i = 0; i < kDXFColorCount; ++i) {
    const DXFColor c = entry(i);
    for (float v : c.v) EXPECT_TRUE(v >= 0 && v <= 255) << i;
    EXPECT_EQ(c.v[3], 255) << i;
  }
  DXFColor kept{{1, 2, 3, 4}};
  DXFColorForIndex(256, kept);
  DXFColorForIndex(-1, kept);
  EXPECT_EQ(kept, (DXFColor{{1, 2, 3, 4}})) << "nothing is read outside the table";
}

// A file is claimed when its first line is the group code 999, or the code 0 followed by a line
// that is exactly SECTION. Blanks before the code are accepted and the last line needs no line
// end, but eleven zeros are refused although their value is 0.
TEST(DxfProbe, TheFirstLines) {
  struct Case {
    std::string bytes;
    bool claimed;
  } cases[] = {
      {"999\nanything\n", true},
      {"  0\r\nSECTION\r\n", true},
      {"0\rSECTION", true},
      {"0\nSECTIONS\n", false},
      {"0\nHEADER\n", false},
      {"00000000000\nSECTION\n", false},
      {"", false},
      {"0", false},
      {"v 1 2 3\n", false},
  };
  for (const Case& c : cases) {
    // The stream takes a writable pointer and the cases are const, so each is copied first.
    std::string bytes = c.bytes;
    Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
    EXPECT_EQ(Fm_DXFImporter().Probe(stream), c.claimed) << c.bytes;
    // The probe has to leave the stream where it found it, or whoever reads next would miss the
    // first lines.
    EXPECT_EQ(stream.GetPosition(), 0u);
  }
}

TEST_F(DxfImport, FormatErrors) {
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"0\nSECTION\n2\nENTITIES\n0\n3DFACE\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n", "Not enough coordinates in 3DFACE"},
      {"0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n30\n0\n11\n1\n0\nENDSEC\n", "Not enough coordinates in 3DLINE"},
      {"0\nSECTION\n2\nENTITIES\n0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n13\n5\n"
       "0\nENDSEC\n",
       "Missing dimension(s) in coordinate"},
      {"12345678\nX\n", "Line too long in DXF file"},
      {"0\n" + std::string(1024, 'x') + "\n", "Line too long in DXF file"},
      {"999\n" + std::string(2 << 20, 'y'), "Line too long in DXF file"},
  };
  // The third case has three whole corners and then code 13 without 23 and 33, so its fourth
  // corner lacks y and z. The long lines cover the code line (eight digits), a value of 1024
  // characters and a comment of 2 MiB.
  for (const Case& c : cases) {
    try {
      Import(c.bytes);
      // The text is cut to 60 characters because one case is two megabytes long.
      ADD_FAILURE() << "no error for " << c.bytes.substr(0, 60);
    } catch (const Bab_FormatErrorX& e) {
      EXPECT_STREQ(e.Text(), c.message);
    }
  }
  // A 3DFACE with repeated corner codes keeps its first four corners.
  std::string many = "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n";
  // Five rounds of four corners make twenty for one face. No code 8 names a layer, so the face
  // lands in DefaultVertexLayer with 4 points and 1 polygon.
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 4; ++k) many += std::to_string(10 + k) + "\n1\n" + std::to_string(20 + k) + "\n2\n30\n3\n";
  Import(many + "0\nENDSEC\n0\nEOF\n");
  EXPECT_EQ(Groups(), "DefaultVertexLayer:4:1");
}

// Cut anywhere, a file ends: at the end of its data or with a format error.
TEST_F(DxfImport, ACutFileEnds) {
  const std::string whole = ReadData("shapes.dxf");
  // Steps of 7 bytes make the cuts fall at changing places: inside codes, inside values and
  // between lines. An exception of another type escapes the catch and fails the test.
  for (std::size_t n = 0; n < whole.size(); n += 7) {
    try {
      Import(whole.substr(0, n));
    } catch (const Bab_FormatErrorX&) {
    }
  }
  // This import stands outside a try block on purpose: losing the last 30 bytes must not raise an
  // error at all.
  Import(whole.substr(0, whole.size() - 30));
  EXPECT_EQ(Named("Mesh")->polygonStarts->items.size(), 2u) << "what was read stays";
}

// A face record may name another layer (code 8) than its polyline's: its
// indices count from the polyline's first point, which that layer's points
// need not reach, so the face is dropped rather than read past them.
TEST_F(DxfImport, AFaceRecordOnAnotherLayerNamesNoPointPastItsGroup) {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\nA\n";
  // This first face gives layer A four points before the polyline begins, so the polyline's first
  // vertex is point 4 of A and not point 0.
  for (int k = 0; k < 4; ++k) dxf += std::to_string(10 + k) + "\n" + std::to_string(k) + "\n2" + std::to_string(k) + "\n0\n3" + std::to_string(k) + "\n0\n";
  dxf += "0\nPOLYLINE\n8\nA\n70\n64\n";
  for (int v = 0; v < 3; ++v) dxf += "0\nVERTEX\n8\nA\n10\n" + std::to_string(v) + "\n20\n1\n30\n0\n70\n192\n";
  // The face record names vertices 1, 2 and 3 of the polyline, which are points 4, 5 and 6 of A.
  // It lies on layer B, which has no points of its own, so those numbers would reach past B's end.
  dxf += "0\nVERTEX\n8\nB\n70\n128\n71\n1\n72\n2\n73\n3\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
  Import(dxf);
  for (GroupSpace::Group* g = translator_.FirstGroup(); g; g = translator_.NextGroup()) {
    const std::size_t points = g->points->items.size();
    for (std::size_t i = 0; i < g->polygonStarts->items.size(); ++i) {
      std::vector<unsigned long> corners;
      g->GetPolygonPoints(int(i), corners);
      for (unsigned long c : corners) EXPECT_LT(c, points) << g->name << " polygon " << i;
    }
  }
  EXPECT_EQ(Named("A")->polygonStarts->items.size(), 1u) << "the 3DFACE stays";
}

}  // namespace
