/*
 * Writes display mesh chunks to memory streams, reads them back and checks what returns and when a
 * mesh is marked for rebuilding. A saved mesh keeps its number, revision and source but not its
 * geometry. Bodies that do hold geometry are put together by hand, and are used at version 1016
 * but not at 1015. Lists that contradict one another raise Strm_FormatErrorX and leave the mesh
 * without geometry. Whole-list reading and writing go through a shared mesh list, which the
 * fixture empties after each test. Streams are rewound before reading, since writing leaves them
 * at their end.
 */
#include "animator/files/display_mesh_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/files/mesh_payload_chunks.h"
#include "animator/files/tests/project_test_support.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;

namespace {

class DisplayMeshChunksTest : public ::testing::Test {
 protected:
  void TearDown() override { MeshListFreeAll(); }
  // A body with 'vers', a vertex list of three vertices and a polygon whose
  // last index is `lastIndex`.
  static void GeometryBody(Strm_MemoryStream& s, std::int32_t version, std::int32_t lastIndex) {
    // The version is stored as a big-endian word: 1016 is 3 times 256 plus 248, giving the bytes
    // 0, 0, 3, 248.
    WriteChunk(s, "vers", {0, 0, std::uint8_t(version >> 8), std::uint8_t(version)});
    std::unique_ptr<VertexList> vertices = VertexList_New(12, 3);
    {
      // The inner block closes the 'cord' chunk before 'poly' begins; otherwise one would be
      // nested in the other.
      ChunkScope cord(s, MakeFourCC("cord"));
      Atlas::Strm_Write32(s, 0);
      WriteVertexList(s, *vertices);
      cord.Complete();
    }
    PolygonSet set;
    // With three vertices, a lastIndex of 2 is the highest valid one and 3 is just past the end.
    set.Add({0, 1, lastIndex}, {0, 0, 0, 0}, 0, Fxyz{0, 0, 1});
    ChunkScope poly(s, MakeFourCC("poly"));
    Atlas::Strm_Write32(s, 0);
    WritePolygonList(s, set);
    poly.Complete();
  }
};

TEST_F(DisplayMeshChunksTest, MeshesAreStoredByIdentityAndReadBackForRebuilding) {
  auto* mesh = new GroupDisplayMesh;
  MeshListAdd(nullptr, mesh);
  mesh->revision = 6;
  mesh->source.slotValue = 3;
  mesh->source.slots[1] = {MakeFourCC("FACE"), 100, 40};
  // The mesh is given vertices so that their absence after reading shows they were not saved.
  mesh->vertices = VertexList_New(12, 3);
  Strm_MemoryStream s;
  WriteDisplayMeshes(s);
  const TopChunk list = TopChunks(s).at(0);
  EXPECT_EQ(list.formType, "dpll");
  Strm_MemoryStream body;
  // Skips the FORM tag, size and type. The size counts the four bytes of the type, so the contents
  // are four bytes shorter.
  body.Write(s.Data() + list.position + 12, list.size - 4);
  Strm_MemoryStream dply;
  const TopChunk form = TopChunks(body).at(0);
  dply.Write(body.Data() + form.position + 12, form.size - 4);
  std::vector<std::string> ids;
  for (const TopChunk& c : TopChunks(dply)) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"vers", "pfrm", "dlst", "dfif", "rvsv"}));

  // Empties the shared list, so the mesh found below can have come from the stream alone.
  MeshListFreeAll();
  body.SetPosition(0);
  ReadDisplayMeshes(body, body.Size());
  GroupDisplayMesh* back = MeshListFirst();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->number, 1);
  EXPECT_EQ(back->revision, 6);
  EXPECT_EQ(back->source.slotValue, 3);
  EXPECT_EQ(back->source.slots[1].size, 40u);
  EXPECT_EQ(back->vertices, nullptr);
  EXPECT_TRUE(back->needsRebuild);
}

TEST_F(DisplayMeshChunksTest, GeometryIsReadOnlyFromTheCurrentVersion) {
  // Both bodies differ in the version alone. The older one is no error: its geometry is passed
  // over and the mesh is marked for rebuilding.
  for (std::int32_t version : {1016, 1015}) {
    Strm_MemoryStream body;
    GeometryBody(body, version, 2);
    GroupDisplayMesh mesh;
    body.SetPosition(0);
    ReadDisplayMesh(body, &mesh, body.Size());
    EXPECT_EQ(mesh.vertices != nullptr, version == 1016) << version;
    EXPECT_EQ(mesh.needsRebuild, version != 1016);
    if (version == 1016) {
      ASSERT_NE(mesh.faceSet, nullptr);
      EXPECT_EQ(mesh.faceSet->PolygonCount(), 1);
    }
  }
}

TEST_F(DisplayMeshChunksTest, APolygonIndexBeyondTheVerticesIsAReadErrorThatDiscardsTheGeometry) {
  Strm_MemoryStream body;
  GeometryBody(body, 1016, 3);
  GroupDisplayMesh mesh;
  body.SetPosition(0);
  EXPECT_THROW(ReadDisplayMesh(body, &mesh, body.Size()), Atlas::Strm_FormatErrorX);
  // The vertices were valid and came first, yet they are dropped together with the polygon that
  // did not fit them.
  EXPECT_EQ(mesh.vertices, nullptr);
  EXPECT_EQ(mesh.faceSet, nullptr);
  EXPECT_TRUE(mesh.needsRebuild);
}

// A vertex list chunk of `count` vertices.
void ListChunk(Strm_MemoryStream& s, Atlas::FourCC id, std::int32_t count) {
  std::unique_ptr<VertexList> list = VertexList_New(12, count);
  ChunkScope chunk(s, id);
  Atlas::Strm_Write32(s, 0);
  WriteVertexList(s, *list);
  chunk.Complete();
}

TEST_F(DisplayMeshChunksTest, ListsThatDisagreeWithTheVerticesTheyDescribeAreReadErrors) {
  // A later, shorter vertex list leaves the polygons naming vertices gone;
  // vertex normals must be as many as the vertices they belong to.
  const std::pair<Atlas::FourCC, std::int32_t> cases[] = {
      {MakeFourCC("cord"), 2}, {MakeFourCC("norm"), 2}, {MakeFourCC("norm"), 4}};
  for (const auto& [id, count] : cases) {
    Strm_MemoryStream body;
    GeometryBody(body, 1016, 2);
    // Follows a complete and valid body, so the error comes from this added list. Two vertices
    // leave the polygon's index 2 without a vertex; two or four normals do not match three
    // vertices.
    ListChunk(body, id, count);
    GroupDisplayMesh mesh;
    body.SetPosition(0);
    EXPECT_THROW(ReadDisplayMesh(body, &mesh, body.Size()), Atlas::Strm_FormatErrorX) << Text(id) << count;
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.vertexNormals, nullptr);
    EXPECT_TRUE(mesh.needsRebuild);
  }
  Strm_MemoryStream body;
  GeometryBody(body, 1016, 2);
  // The matching count is accepted, which shows that the failures above come from the number of
  // normals and not from the chunk itself.
  ListChunk(body, MakeFourCC("norm"), 3);
  GroupDisplayMesh mesh;
  body.SetPosition(0);
  ReadDisplayMesh(body, &mesh, body.Size());
  ASSERT_NE(mesh.vertexNormals, nullptr);
  EXPECT_EQ(mesh.vertexNormals->Count(), 3);
}

}  // namespace
