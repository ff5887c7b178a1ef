// The OBJ importer: its probe, the groups it builds from the statements,
// the points, normals and texture coordinates each group receives, and its
// format errors with their line numbers.
#include "animator/translators/obj/fm_obj_importer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;

namespace {

// Imports run from memory under the fixed source name "box.obj", which becomes the name of the
// file group. Tests import several times into one translator and expect only the groups of the
// last import, so an import must replace what was there.
class ObjImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings are global and are reset on both sides of a test: here against leftovers from
    // elsewhere, in TearDown for the tests that follow.
    ImportSettingsGet() = ImportSettings{};
    ImportSettingsGet().importSourceName = "box.obj";
  }
  void TearDown() override { ImportSettingsGet() = ImportSettings{}; }

  void Import(const std::string& text) {
    // The member holds the bytes for as long as the stream reads from them.
    bytes_ = text;
    Atlas::Strm_MemoryStream stream(bytes_.data(), std::uint32_t(bytes_.size()));
    ImportOptions options;
    Fm_OBJImporter().Import(translator_, stream, options);
  }
  // "name(parent name):polygons" per group, in id order.
  std::string Groups() {
    // The groups are collected first because FirstGroup and NextGroup share one position inside
    // the translator. A second walk nested in the first, to find the parent, would move it.
    std::vector<GroupSpace::Group*> all;
    for (GroupSpace::Group* g = translator_.FirstGroup(); g; g = translator_.NextGroup()) all.push_back(g);
    std::string out;
    for (GroupSpace::Group* g : all) {
      // The dash stays when no group has the parent's id, which marks a group at the top.
      std::string parent = "-";
      for (GroupSpace::Group* p : all)
        if (p->id == g->parentId) parent = p->name;
      // polygonStarts has one entry for each polygon, so its size is the polygon count.
      out += (out.empty() ? "" : " ") + g->name + "(" + parent + "):" + std::to_string(g->polygonStarts->items.size());
    }
    return out;
  }
  // Gives the first group of that name or null. It moves the translator's walk position, so it
  // must not be called inside another FirstGroup and NextGroup loop.
  GroupSpace::Group* Named(const std::string& name) {
    for (GroupSpace::Group* g = translator_.FirstGroup(); g; g = translator_.NextGroup())
      if (g->name == name) return g;
    return nullptr;
  }

  std::string bytes_;
  TW_Translator translator_;
};

const char kQuad[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// "o" renames the file group, and "g default" opens no group of its own. The file group stays as
// an empty parent when two named groups have faces, but goes when only one has. In the split case
// the first face has texture coordinates and the second has none, so the second moves to a child
// named from the group and its material, "body_red".
TEST_F(ObjImport, GroupsFromTheStatements) {
  struct Case {
    const char* name;
    std::string text;
    const char* groups;
  } cases[] = {
      {"no o or g: the file group", std::string(kQuad) + "f 1 2 3 4\n", "box.obj(-):1"},
      {"o and g default", std::string("o Car\n") + kQuad + "g default\nf 1 2 3\nf 1 3 4\n", "Car(-):2"},
      {"two named groups keep the file group", std::string(kQuad) + "g top\nf 1 2 3\ng bottom\nf 1 3 4\n",
       "box.obj(-):0 top(box.obj):1 bottom(box.obj):1"},
      {"g without a name", std::string(kQuad) + "g a\nf 1 2 3\ng\nf 1 3 4\n",
       "box.obj(-):0 a(box.obj):1 <unnamed>(box.obj):1"},
      {"g with two words", std::string(kQuad) + "g left door\nf 1 2 3\ng x\nf 2 3 4\n",
       "box.obj(-):0 left door(box.obj):1 x(box.obj):1"},
      {"a group without faces goes", std::string(kQuad) + "g empty\ng full\nf 1 2 3\n", "full(-):1"},
      {"a layout split takes the material's name",
       std::string(kQuad) + "vt 0 0\nvt 1 0\nvt 1 1\ng body\nusemtl red\nf 1/1 2/2 3/3\nf 1 3 4\n",
       "body(-):1 body_red(body):1"},
      {"comments and unknown statements", std::string("# a\ns 1\nmtllib x.mtl\ncstype \\\n bezier\n") + kQuad +
                                              "f 1 2 3\n",
       "box.obj(-):1"},
  };
  // All cases go through the same translator, so a group left over from the case before would show
  // up in the next string.
  for (const Case& c : cases) {
    Import(c.text);
    EXPECT_EQ(Groups(), c.groups) << c.name;
  }
}

TEST_F(ObjImport, IndicesAndTheEntriesEachGroupReceives) {
  // Negative indices count back from the last point read.
  Import(std::string(kQuad) + "f -1 -2 -3\n");
  // With four points read, -1 is point 4, -2 is point 3 and -3 is point 2.
  GroupSpace::Group* g = translator_.FirstGroup();
  ASSERT_NE(g, nullptr);
  std::vector<unsigned long> corners;
  g->GetPolygonPoints(0, corners);
  // Points 4, 3, 2 become the group's 2, 1, 0.
  EXPECT_EQ(corners, (std::vector<unsigned long>{2, 1, 0}));
  // A group copies only the points its faces use, in file order and not in order of first use.
  // Point 1 is left out, so the group's entry 0 is file point 2 and its entry 2 is file point 4.
  EXPECT_EQ(g->points->items[0], (TW_Point3<float>{1, 0, 0}));
  EXPECT_EQ(g->points->items[2], (TW_Point3<float>{0, 1, 0}));

  // Two groups sharing points each get their copy, numbered from 0.
  Import(std::string(kQuad) + "vn 0 0 1\nvn 0 0 -1\ng a\nf 1//2 2//2 3//2\ng b\nf 3//1 4//1 1//1\n");
  GroupSpace::Group* a = Named("a");
  GroupSpace::Group* b = Named("b");
  ASSERT_TRUE(a && b);
  a->GetPolygonPoints(0, corners);
  EXPECT_EQ(corners, (std::vector<unsigned long>{0, 1, 2}));
  b->GetPolygonPoints(0, corners);
  // Group b uses points 3, 4 and 1. In file order these are 1, 3, 4 and get the numbers 0, 1, 2,
  // so the corners read 1, 2, 0.
  EXPECT_EQ(corners, (std::vector<unsigned long>{1, 2, 0}));
  EXPECT_EQ(b->points->items.size(), 3u);
  EXPECT_EQ(b->points->items[0], (TW_Point3<float>{0, 0, 0}));
  ASSERT_EQ(a->normals->items.size(), 1u);
  // All corners of a name the second normal. It is the only one copied, and its index changes from
  // 2 in the file to 0 in the group.
  EXPECT_EQ(a->normals->items[0], (TW_Point3<float>{0, 0, -1}));
  EXPECT_EQ(a->GetCornerIndices()->normalCorners, (std::vector<unsigned>{0, 0, 0}));
  EXPECT_TRUE(a->GetCornerIndices()->texCoordStarts.empty()) << "v//vn has no texture coordinates";

  // A "v" whose third number stands on a continuation line.
  Import("v 1 2 \\\n 3\nv 0 0 0\nv 1 1 1\nvt 0.5 0.25\nf 1/1 2/1 3/1\n");
  // The group is fetched again, since the pointers from the earlier imports belong to contents
  // that have been replaced.
  g = translator_.FirstGroup();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->points->items[0], (TW_Point3<float>{1, 2, 3}));
  // A "vt" with two numbers gets 0 as its third coordinate.
  EXPECT_EQ(g->texCoords->items[0], (TW_Point3<float>{0.5f, 0.25f, 0}));
}

TEST_F(ObjImport, FormatErrorsNameTheirLine) {
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {std::string(kQuad) + "f 0 1 2\n", "Invalid vertex' index (line 5)"},
      {std::string(kQuad) + "f 1 2 5\n", "Invalid vertex' index (line 5)"},
      {std::string(kQuad) + "f -5 1 2\n", "Invalid vertex' index (line 5)"},
      {std::string(kQuad) + "vt 0 0\nf 1/1 2 3\n", "Polygon's coordinates/UVs mismatch (line 6)"},
      {std::string(kQuad) + "vn 0 0 1\nf 1//1 2 3\n", "Polygon's coordinates/normals mismatch (line 6)"},
      {std::string(kQuad) + "f 1/2 2 3\n", "Invalid UV's' index (line 5)"},
      {std::string(kQuad) + "f 1//1 2 3\n", "Invalid normal's' index (line 5)"},
      {std::string(kQuad) + "f 1/\n", "Expected integer in texture list (line 5)"},
      {std::string(kQuad) + "vn 0 0 1\nf 1//\n", "Expected integer normal index (line 6)"},
      {std::string(kQuad) + "f 1 x\n", "Expected slash in coordinate list (line 5)"},
      {std::string(kQuad) + "f x\n", "Expected integer coordinate index (line 5)"},
      {std::string(kQuad) + "fo 1/\n", "Expected integer in normal list (line 5)"},
      {"v 1 2 3 # comment\n", "Expected number in .obj file (line 1)"},
      {"v 1 2\n", "Not enough space coordinates in vertex in .obj file (line 1)"},
      {"vn 1 2\n", "Not enough coordinates in normal vertex in .obj file (line 1)"},
      {"vt 1\n", "Not enough coordinates in texture vertex in .obj file (line 1)"},
      {"\r\n\r\n12 3\n", "Unexpected token in .obj file (line 3)"},
      {"g a\n/ 3\n", "Unexpected token in .obj file (line 2)"},
  };
  for (const Case& c : cases) {
    try {
      Import(c.text);
      // Reached only when Import returns. ADD_FAILURE records it and lets the remaining cases run,
      // where FAIL would end the test.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const Bab_FormatErrorX& e) {
      EXPECT_STREQ(e.Text(), c.message) << c.text;
    }
  }
}

// Materials are numbered by first use, and a name that comes back takes its old number: red 0,
// blue 1, red 0 again.
TEST_F(ObjImport, MaterialsOneForEachName) {
  Import(std::string(kQuad) + "usemtl red\nf 1 2 3\nusemtl blue\nf 1 3 4\nusemtl red\nf 2 3 4\n");
  ASSERT_EQ(translator_.GetMaterialCount(), 2);
  EXPECT_STREQ(translator_.GetMaterialName(0), "red");
  GroupSpace::Group* g = translator_.FirstGroup();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->polygonMaterials->items, (std::vector<int>{0, 1, 0}));
  // A change of material alone does not split the group. The split above needs a change in what
  // the corners carry.
  EXPECT_EQ(g->name, "box.obj");
}

// The probe reads the data, not the name: text that starts with a word or
// a comment; not an empty file, a number or a FACT form.
TEST(ObjProbe, ClaimsOnlyObjText) {
  // The last two cases begin with letters as a word does and are still refused. Their explicit
  // lengths keep the zero bytes that would otherwise end the literal.
  struct Case {
    std::string bytes;
    bool claimed;
  } cases[] = {
      {"\r\n\n# made by hand\nv 1 2 3\n", true},
      {"mtllib a.mtl\n", true},
      {"", false},
      {"\n\n", false},
      {"12 13\n", false},
      {std::string("FORM\0\0\0\x20" "3DFL", 12), false},
      {std::string("MM\x10\0\0\0", 6), false},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
    // The stream is parked in the middle, so the probe has to look at the start by itself and then
    // put the position back where it was.
    stream.SetPosition(bytes.size() / 2);
    EXPECT_EQ(Fm_OBJImporter().Probe(stream), c.claimed) << c.bytes;
    EXPECT_EQ(stream.GetPosition(), bytes.size() / 2);
  }
}

}  // namespace

namespace {

// Normals and texture coordinates by corner, fewer than the points, are not
// exported as if they were one per point.
TEST_F(ObjImport, CornerIndexedNormalsAreNotExportedPerPoint) {
  // Four corners share one normal and one texture coordinate: one entry for four points, which a
  // format with one normal per point cannot take as it is.
  Import(std::string(kQuad) + "vn 0 0 1\nvt 0 0\nf 1/1/1 2/1/1 3/1/1 4/1/1\n");
  Atlas::Strm_MemoryStream out;
  Fm_FactExporter().Export(translator_, out);
  TW_Translator back;
  // Writing left the position behind the data, so it goes back to the start before the second
  // import reads.
  out.SetPosition(0);
  ImportOptions options;
  Fm_FactImporter().Import(back, out, options);
  GroupSpace::Group* g = back.FirstGroup();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->points->items.size(), 4u);
  EXPECT_TRUE(g->normals->items.empty());
}

}  // namespace

namespace {

std::string ReadObjData(const char* name) {
  // Binary mode is needed here: a translated line end would undo the difference between the files.
  std::ifstream in(std::filesystem::path(TEST_DATA_DIR) / "obj" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The checked-in files: CR LF and CR-only line ends, a comment longer than
// the window, a zero byte, continuations and indices counted back.
TEST_F(ObjImport, TheSameFileWhateverItsLineEnds) {
  // Both files must give the same groups. The file group is still called box.obj, because the name
  // comes from the settings and not from the file that was read.
  for (const char* name : {"odd.obj", "odd_cr.obj"}) {
    Import(ReadObjData(name));
    EXPECT_EQ(Groups(), "box.obj(-):0 back face(box.obj):1 front(box.obj):1") << name;
    GroupSpace::Group* back = Named("back face");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->points->items.size(), 4u);
    EXPECT_EQ(back->points->items[3], (TW_Point3<float>{0, 1, 0}));
    EXPECT_EQ(back->GetCornerIndices()->normalCorners, (std::vector<unsigned>{0, 0, 0, 0}));
  }
  try {
    // There is no point 9, so the added face fails. The expected 15 depends on the 14 lines before
    // it, and a line added to odd.obj changes it.
    Import(ReadObjData("odd.obj") + "f 9 1 2\r\n");
    FAIL() << "no error";
  } catch (const Bab_FormatErrorX& e) {
    EXPECT_STREQ(e.Text(), "Invalid vertex' index (line 15)") << "CR LF counts one line";
  }
}

}  // namespace
