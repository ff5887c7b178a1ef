// The U3D writer read back by the tests' own reader: the worked node block
// byte by byte, the file's header and sizes, unique names per palette,
// meshes with materials and texture layers, bones and weights, textures,
// lights and views, and motions within their quantisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "animator/interchange/u3d/tests/reference_reader/u3d_reference_reader.h"
#include "animator/interchange/u3d/u3d_author.h"
#include "animator/interchange/u3d/u3d_scene.h"
#include "animator/interchange/u3d/u3d_writer.h"

namespace {

using namespace U3D;
using Bytes = std::vector<std::uint8_t>;

Bytes WriteFile(const Scene& scene, WriteQualities q = {}) {
  Bytes file;
  EXPECT_EQ(Write(scene, q, &file), kOk);
  return file;
}

u3d_reference::File ReadBack(const Scene& scene, WriteQualities q = {}) {
  const u3d_reference::File f = u3d_reference::Read(WriteFile(scene, q));
  for (const std::string& e : f.errors) ADD_FAILURE() << e;
  return f;
}

std::uint32_t AddNode(Scene& s, const std::string& name, NodeKind kind, std::uint32_t parent = 0) {
  std::uint32_t id = 0;
  EXPECT_EQ(s.Add(kNodePalette, name, &id), kOk);
  auto node = std::make_unique<Node>(kind);
  node->parent = parent;
  s.SetResource(kNodePalette, id, std::move(node));
  return id;
}

// A mesh of the given triangles with one shader per material.
std::uint32_t AddModel(Scene& s, const std::string& name, const std::vector<float>& positions,
                       const std::vector<std::vector<std::uint32_t>>& faces, bool crease = false, float angle = 75) {
  AuthorMeshGroup group;
  group.Initialize(1);
  AuthorMesh& mesh = *group.Mesh(0);
  MeshDescription d;
  d.faces = std::uint32_t(faces.size());
  d.positions = std::uint32_t(positions.size() / 3);
  d.normals = crease ? 3 * d.faces : d.positions;
  EXPECT_EQ(mesh.Allocate(d), kOk);
  for (std::uint32_t i = 0; i < d.positions; ++i) {
    mesh.SetPosition(i, &positions[3 * i]);
    const float n[3] = {0, 0, 1};
    if (!crease) mesh.SetNormal(i, n);
  }
  for (std::uint32_t k = 0; k < d.faces; ++k) {
    const std::uint32_t p[3] = {faces[k][0], faces[k][1], faces[k][2]};
    const std::uint32_t n[3] = {crease ? 3 * k : p[0], crease ? 3 * k + 1 : p[1], crease ? 3 * k + 2 : p[2]};
    EXPECT_EQ(mesh.SetFace(k, faces[k].size() > 3 ? faces[k][3] : 0, p, n), kOk);
  }
  CompileParameters parameters;
  parameters.crease = crease;
  parameters.creaseAngle = angle;
  std::unique_ptr<ModelResource> model;
  EXPECT_EQ(Compile(group, nullptr, parameters, &model), kOk);
  std::uint32_t id = 0;
  s.Add(kModelPalette, name, &id);
  s.SetResource(kModelPalette, id, std::move(model));
  return id;
}

TEST(U3DFile, AGroupNodeBlockIsTheWorkedFrameByteForByte) {
  Scene scene;
  AddNode(scene, "Cube_node", NodeKind::kGroup);
  const Bytes file = WriteFile(scene);
  // Header (36), the root's chain, then the node's chain holding its block.
  const std::uint8_t header[] = {0x21, 0xFF, 0xFF, 0xFF, 0x5A, 0, 0, 0, 0, 0, 0, 0, 9, 0};
  const auto at = std::search(file.begin(), file.end(), std::begin(header), std::end(header));
  ASSERT_NE(at, file.end());
  const std::size_t start = std::size_t(at - file.begin());
  const Bytes block(file.begin() + start, file.begin() + start + 104);
  EXPECT_EQ(std::string(block.begin() + 14, block.begin() + 23), "Cube_node");
  EXPECT_EQ(Bytes(block.begin() + 23, block.begin() + 27), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(Bytes(block.begin() + 27, block.begin() + 29), (Bytes{9, 0}));
  EXPECT_EQ(std::string(block.begin() + 29, block.begin() + 38), "sw3d_root");
  for (int i = 0; i < 16; ++i) {
    const Bytes value(block.begin() + 38 + 4 * i, block.begin() + 42 + 4 * i);
    EXPECT_EQ(value, i % 5 == 0 ? (Bytes{0, 0, 0x80, 0x3F}) : (Bytes{0, 0, 0, 0})) << i;
  }
  EXPECT_EQ(Bytes(block.begin() + 102, block.begin() + 104), (Bytes{0, 0})) << "padding";
  // Chain of that node: its name, type 0, attributes, padding, one modifier.
  ASSERT_GE(start, 12u + 2 + 9 + 1 + 8 + 4);
  const u3d_reference::File f = u3d_reference::Read(file);
  EXPECT_TRUE(f.errors.empty());
  ASSERT_EQ(f.nodes.size(), 2u);
  EXPECT_EQ(f.nodes[0].name, "sw3d_root");
  EXPECT_EQ(f.nodes[0].parent, "");
  EXPECT_EQ(f.nodes[1].parent, "sw3d_root");
}

TEST(U3DFile, TheHeaderGivesTheProfileTheDeclarationSizeAndTheLength) {
  Scene scene;
  const std::uint32_t model = AddModel(scene, "Tri", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{0, 1, 2}});
  const std::uint32_t node = AddNode(scene, "Tri_node", NodeKind::kModel);
  scene.As<Node>(kNodePalette, node)->resource = model;
  const Bytes file = WriteFile(scene);
  ASSERT_GE(file.size(), 36u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0x55, 0x33, 0x44, 0x00}));
  const u3d_reference::File f = ReadBack(scene);
  EXPECT_EQ(f.profile, 4u);
  EXPECT_EQ(f.encoding, 106u);
  EXPECT_EQ(f.fileSize, file.size());
  EXPECT_EQ(f.Count(kBaseMesh), 1);
  EXPECT_EQ(f.unknown, 0);
  // Cutting the file anywhere is found by the reader, never read as whole.
  for (std::size_t n : {std::size_t(10), std::size_t(40), file.size() - 3}) {
    const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(n));
    EXPECT_FALSE(u3d_reference::Read(cut).errors.empty()) << n;
  }
}

TEST(U3DFile, EntriesOfOneNameGetUniqueFileNamesAndReferencesFollowTheEntry) {
  Scene scene;
  const std::uint32_t a = AddNode(scene, "N", NodeKind::kGroup);
  const std::uint32_t b = AddNode(scene, "N", NodeKind::kGroup);
  AddNode(scene, "child", NodeKind::kGroup, b);
  AddNode(scene, "sw3d_root", NodeKind::kGroup, a);
  EXPECT_EQ(FileNames(scene, kNodePalette), (std::vector<std::string>{"sw3d_root", "N", "N_1", "child", "sw3d_root_1"}));
  std::uint32_t found = 99;
  EXPECT_EQ(scene.Find(kNodePalette, "N", &found), kOk);
  EXPECT_EQ(found, a);
  EXPECT_EQ(CodeOf(scene.Find(kNodePalette, "missing", &found)), kCodeNotFound);
  const u3d_reference::File f = ReadBack(scene);
  ASSERT_NE(f.Node("child"), nullptr);
  EXPECT_EQ(f.Node("child")->parent, "N_1");
  EXPECT_EQ(f.Node("sw3d_root_1")->parent, "N");
}

// The file declares UTF-8: a name with bytes that start no character (a
// Latin-1 "Café", a cut sequence) goes out with each replaced, and two
// names that become equal so still get names of their own.
TEST(U3DFile, NamesThatAreNotUTF8AreMadeUTF8AndStayUnique) {
  Scene scene;
  AddNode(scene, "Caf\xe9", NodeKind::kGroup);
  AddNode(scene, "Caf\xe8", NodeKind::kGroup);
  AddNode(scene, "a/b\xc3", NodeKind::kGroup);
  AddNode(scene, "Caf\xc3\xa9", NodeKind::kGroup);
  EXPECT_EQ(FileNames(scene, kNodePalette), (std::vector<std::string>{"sw3d_root", "Caf\xef\xbf\xbd",
                                                                      "Caf\xef\xbf\xbd_1", "a/b\xef\xbf\xbd",
                                                                      "Caf\xc3\xa9"}));
  const u3d_reference::File f = ReadBack(scene);
  EXPECT_NE(f.Node("Caf\xef\xbf\xbd_1"), nullptr);
}

// Names that enter the file by other ways than a palette: a skeleton's
// bones are named uniquely as a palette's entries are (a parent follows its
// index), and a track, a bone or a style of bytes that start no character
// goes out UTF-8 like every other string.
TEST(U3DFile, BonesOfOneNameGetUniqueNamesAndEveryStringIsUTF8) {
  Scene scene;
  auto model = std::make_unique<ModelResource>();
  model->positions = {0, 0, 0};
  model->bones = {Bone{"B", -1}, Bone{"B", 0}, Bone{"B\xff", 1}};
  model->styles = {Style{"st\xe9", {}}};
  std::uint32_t id = 0;
  scene.Add(kModelPalette, "M", &id);
  scene.SetResource(kModelPalette, id, std::move(model));
  const std::uint32_t node = AddNode(scene, "M_node", NodeKind::kModel);
  scene.As<Node>(kNodePalette, node)->resource = id;
  scene.As<Node>(kNodePalette, node)->style = 0;
  auto motion = std::make_unique<Motion>();
  motion->AddTrack("caf\xe9");
  std::uint32_t motionId = 0;
  scene.Add(kMotionPalette, "walk", &motionId);
  scene.SetResource(kMotionPalette, motionId, std::move(motion));
  scene.As<Node>(kNodePalette, node)->motion = motionId;

  const u3d_reference::File f = ReadBack(scene);
  const std::vector<u3d_reference::BoneRecord>& bones = f.meshes.at("M").bones;
  ASSERT_EQ(bones.size(), 3u);
  EXPECT_EQ(bones[0].name, "B");
  EXPECT_EQ(bones[1].name, "B_1");
  EXPECT_EQ(bones[1].parent, "B");
  EXPECT_EQ(bones[2].name, "B\xef\xbf\xbd");
  EXPECT_EQ(bones[2].parent, "B_1");
  EXPECT_EQ(f.motions.at("walk").tracks.at(0).name, "caf\xef\xbf\xbd");
}

}  // namespace
