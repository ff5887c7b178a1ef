// The node tree of binary and ASCII files.
#include <gtest/gtest.h>

#include "base/fbx/fbx_read.h"
#include "base/fbx/tests/support/fbx_fixtures.h"
#include "base/fbx/tests/support/fbx_test_writer.h"

namespace Atlas {
namespace {

using namespace FbxTest;

// Checks the tree FbxParse builds, before any scene is made of it. Binary tests build an FbxNode
// tree, write it with WriteBinary for a given version, with or without compressed arrays, and
// compare what comes back by type letter and value. ASCII tests parse either WriteAscii output or
// text spelled out in the test. FbxParse takes bytes, so text goes through Span, which only views
// the string: the string must live until the parse returns.
std::span<const std::uint8_t> Span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// One node holding a value of every binary property type.
FbxNode EveryType() {
  // The nameless outer node stands for the root, so a parsed file shows Values as its only child.
  // The raw bytes are given with their length 3 because the first is zero, and a string made from
  // the pointer alone would be empty.
  return Node("", {},
              {Node("Values",
                    {Int(-12345, 'Y'), Int(1, 'C'), Int(-7, 'I'), Real(1.5, 'F'), Real(-2.25, 'D'),
                     Int(46186158000, 'L'), Text("plain"), Int(0, 'L')},
                    {Node("Raw", {FbxProperty{'R', std::string("\x00\x01\xff", 3)}}),
                     Node("Arrays", {Reals({1.5, -2, 3}, 'f'), Reals({0.1, 1e300}, 'd'),
                                     Ints({-1, 9000000000}, 'l'), Ints({7, -8, 9}, 'i'), Ints({1, 0, 1}, 'b'),
                                     Reals({}, 'd')})})});
}

struct Form {
  std::uint32_t version;
  bool compress;
};

class BinaryForms : public ::testing::TestWithParam<Form> {};

TEST_P(BinaryForms, EveryPropertyTypeComesBackWithItsTypeAndValue) {
  const Form f = GetParam();
  const FbxDocument doc = FbxParse(WriteBinary(EveryType(), f.version, f.compress));
  EXPECT_TRUE(doc.binary);
  EXPECT_EQ(doc.version, f.version);
  ASSERT_EQ(doc.root.children.size(), 1u);
  const FbxNode& v = doc.root.children[0];
  ASSERT_EQ(v.properties.size(), 8u);
  const char types[] = "YCIFDLSL";
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v.properties[i].type, types[i]) << i;
  EXPECT_EQ(v.Int(0), -12345);
  EXPECT_EQ(v.Int(1), 1);
  EXPECT_EQ(v.Int(2), -7);
  EXPECT_EQ(v.Number(3), 1.5);
  EXPECT_EQ(v.Number(4), -2.25);
  EXPECT_EQ(v.Int(5), 46186158000);
  EXPECT_EQ(v.Text(6), "plain");
  ASSERT_NE(v.Child("Raw"), nullptr);
  EXPECT_EQ(v.Child("Raw")->properties[0].AsText(), std::string("\x00\x01\xff", 3));
  const FbxNode* a = v.Child("Arrays");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->properties.size(), 6u);
  // std::get throws when the variant holds another element type, so these lines check the width of
  // the stored numbers as well as their values.
  EXPECT_EQ(std::get<std::vector<float>>(a->properties[0].value), (std::vector<float>{1.5f, -2.f, 3.f}));
  EXPECT_EQ(std::get<std::vector<double>>(a->properties[1].value), (std::vector<double>{0.1, 1e300}));
  EXPECT_EQ(std::get<std::vector<std::int64_t>>(a->properties[2].value), (std::vector<std::int64_t>{-1, 9000000000}));
  EXPECT_EQ(std::get<std::vector<std::int32_t>>(a->properties[3].value), (std::vector<std::int32_t>{7, -8, 9}));
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(a->properties[4].value), (std::vector<std::uint8_t>{1, 0, 1}));
  EXPECT_EQ(a->properties[5].ArraySize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Versions, BinaryForms,
                         ::testing::Values(Form{6100, false}, Form{6100, true}, Form{7400, false}, Form{7400, true},
                                           Form{7500, false}, Form{7500, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.version) + (info.param.compress ? "Compressed" : "Raw");
                         });

TEST(FbxNodeTree, CompressedAndRawArraysGiveEqualTrees) {
  for (std::uint32_t version : {6100u, 7400u, 7500u}) {
    const FbxNode tree = BuildTree(SkinnedScene(), version);
    BinaryLayout raw, packed;
    const auto rawBytes = WriteBinary(tree, version, false, &raw);
    const auto packedBytes = WriteBinary(tree, version, true, &packed);
    // Trees without arrays would come back equal whatever compression did, so the test stops if
    // the writer recorded none; the smaller size then shows that packing took place.
    ASSERT_FALSE(packed.arrays.empty());
    EXPECT_LT(packedBytes.size(), rawBytes.size());
    EXPECT_EQ(FbxParse(rawBytes).root, FbxParse(packedBytes).root) << version;
  }
}

// The names, control points and polygons of the cube in every form.
struct CubeView {
  std::vector<std::string> topNames;
  std::vector<double> points;
  std::vector<std::int64_t> polygons;
};

CubeView ViewOf(const FbxDocument& doc) {
  CubeView v;
  for (const FbxNode& n : doc.root.children) v.topNames.push_back(n.name);
  const FbxNode* objects = doc.root.Child("Objects");
  EXPECT_NE(objects, nullptr);
  // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used where a value is returned,
  // so the null case returns by hand with points and polygons still empty.
  if (!objects) return v;
  for (const FbxNode& o : objects->children) {
    const FbxNode* vertices = o.Child("Vertices");
    // Version 7 files keep the mesh in a Geometry object, version 6 files in the Model itself. A
    // matching object must also have PolygonVertexIndex, and with several meshes the last one
    // would remain.
    if (vertices && (o.name == "Geometry" || o.name == "Model")) {
      v.points = vertices->Doubles();
      v.polygons = o.Child("PolygonVertexIndex")->Ints();
    }
  }
  return v;
}

TEST(FbxNodeTree, TheCubeReadsAlikeInEveryBinaryAndAsciiForm) {
  const MeshSpec cube = CubeMesh();
  struct Case {
    std::uint32_t version;
    bool binary;
  };
  for (const Case c : {Case{6100, true}, Case{7400, true}, Case{7500, true}, Case{6100, false}, Case{7300, false}}) {
    const FbxNode tree = BuildTree(CubeScene(), c.version);
    // The string from WriteAscii is a temporary that lives to the end of the whole expression, so
    // the span stays valid while FbxParse reads it.
    const FbxDocument doc = c.binary ? FbxParse(WriteBinary(tree, c.version, true))
                                     : FbxParse(Span(WriteAscii(tree, c.version)));
    SCOPED_TRACE(std::to_string(c.version) + (c.binary ? " binary" : " ASCII"));
    EXPECT_EQ(doc.binary, c.binary);
    EXPECT_EQ(doc.version, c.version);
    const CubeView v = ViewOf(doc);
    EXPECT_EQ(v.topNames, (std::vector<std::string>{"FBXHeaderExtension", "GlobalSettings", "FogOptions", "Objects",
                                                    "Connections",
                                                    "Takes"}));
    EXPECT_EQ(v.points, cube.points);
    EXPECT_EQ(v.polygons, cube.polygonIndex);
  }
}

TEST(FbxNodeTree, AsciiKeepsTextsWordsCommentsAndMultiLineLists) {
  const std::string text =
      "; FBX 6.1.0 project file\n"
      "; a comment: with { braces } and \"quotes\"\n"
      "Objects:  {\n"
      "\tModel: \"Model::Cube\", \"Mesh\" {\n"
      "\t\tShading: Y\n"
      "\t\tVertices: 1,2.5,-3e2,\n"
      "  4,+5\n"
      "\t\tEmpty: \n"
      "\t\tKey: 0,1,L,46186158000,2,C,n\n"
      "\t\tHuge: 123456789012345678901234\n"
      "\t}\n"
      "}\n";
  const FbxDocument doc = FbxParse(Span(text));
  EXPECT_FALSE(doc.binary);
  EXPECT_EQ(doc.version, 6100u);
  const FbxNode& model = doc.root.Child("Objects")->children.at(0);
  EXPECT_EQ(model.Text(0), "Model::Cube");
  EXPECT_EQ(model.Text(1), "Mesh");
  EXPECT_EQ(model.Child("Shading")->Text(0), "Y");
  EXPECT_EQ(model.Child("Vertices")->Doubles(), (std::vector<double>{1, 2.5, -300, 4, 5}));
  // A whole number is typed L and one with a fraction D, each item being a property of its own;
  // Doubles() gathers them into one list, where -3e2 is -300. The comma ending the first line
  // carries the list on to 4 and +5.
  EXPECT_EQ(model.Child("Vertices")->properties[0].type, 'L');
  EXPECT_EQ(model.Child("Vertices")->properties[1].type, 'D');
  // A name with nothing after it ends at the line break; the Key below must not be taken for its
  // value.
  EXPECT_TRUE(model.Child("Empty")->properties.empty());
  const FbxNode* key = model.Child("Key");
  ASSERT_EQ(key->properties.size(), 7u);
  EXPECT_EQ(key->Int(3), 46186158000);
  EXPECT_EQ(key->Text(5), "C");
  // 24 digits do not fit a 64-bit integer, so the number is kept as a double instead of wrapping
  // or being refused.
  EXPECT_EQ(model.Child("Huge")->properties.at(0).type, 'D');
  EXPECT_DOUBLE_EQ(model.Child("Huge")->Number(0), 1.23456789012345678901234e23);
}

TEST(FbxNodeTree, AsciiArraysCarryTheirCountAndKind) {
  const std::string text =
      "FBXHeaderExtension: { FBXVersion: 7300 }\n"
      "Geometry: 140, \"Geometry::Cube\", \"Mesh\" {\n"
      "  Vertices: *4 { a: 1,2,\n3,4.5 } \n"
      "  PolygonVertexIndex: *3 {\n a: 0,1,-3\n }\n"
      "  Nothing: *0 { a: }\n"
      "}\n";
  const FbxDocument doc = FbxParse(Span(text));
  EXPECT_EQ(doc.version, 7300u);
  const FbxNode* g = doc.root.Child("Geometry");
  EXPECT_EQ(g->Int(0), 140);
  // With *4 the whole list is one array property. The single fraction 4.5 makes all four numbers
  // doubles, while the whole numbers of the polygon list stay 64-bit integers.
  EXPECT_EQ(g->Child("Vertices")->properties.at(0).type, 'd');
  EXPECT_EQ(g->Child("Vertices")->Doubles(), (std::vector<double>{1, 2, 3, 4.5}));
  EXPECT_EQ(g->Child("PolygonVertexIndex")->properties.at(0).type, 'l');
  EXPECT_EQ(g->Child("PolygonVertexIndex")->Ints(), (std::vector<std::int64_t>{0, 1, -3}));
  EXPECT_EQ(g->Child("Nothing")->properties.at(0).ArraySize(), 0u);
}

}  // namespace
}  // namespace Atlas
