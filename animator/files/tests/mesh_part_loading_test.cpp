/*
 * Checks that mesh parts are loaded from the places where an object file holds them, and that
 * damaged or incomplete groups are handled, with object files built in memory chunk by chunk.
 * MeshesOf drives the fixture's tests: it writes the bytes to path_, scans the same bytes for
 * 'GRUP' forms and records in each mesh where its chunks lie. LoadMeshParts then takes the model
 * file element and fills the meshes that belong to it. The scene registry, mesh list and feedback
 * receiver are shared state, so the fixture sets them up and clears them around each test. A
 * separate test covers import order and the recognition of object files.
 */
#include "animator/files/mesh_part_loading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "animator/display/mesh/display_mesh.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_file_import.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"
#include "base/files/resource_file.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "base/tests/resource_test_files.h"

namespace {

namespace fs = std::filesystem;
using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using Bytes = std::vector<std::uint8_t>;
using namespace FactIds;

void Chunk(Atlas::Strm_Stream& s, Atlas::FourCC id, const Bytes& body) {
  ChunkWriteHeader(s, id, std::uint32_t(body.size()));
  if (!body.empty()) s.Write(body.data(), std::uint32_t(body.size()));
}

// Goes through the stream's own float writer instead of copying memory, so the bytes have the
// order that the chunk readers expect.
Bytes Floats(const std::vector<float>& values) {
  Strm_MemoryStream s;
  for (float f : values) Atlas::Strm_WriteFloat(s, f);
  return Bytes(s.Data(), s.Data() + s.Size());
}

// Indices count from 1, as the file stores them. The 0x80 in attributes[1] is a marker that the
// tests look for again in colours[...][1] of the loaded faces. For a closed polygon, word is the
// number of triangulation facets that follow it.
ObjectPolygon Facet(std::vector<std::uint32_t> indices, std::uint8_t kind = kPolygonFacet, std::int32_t word = 0) {
  ObjectPolygon p;
  p.kind = kind;
  p.word = word;
  p.attributes[1] = 0x80;
  p.indices = std::move(indices);
  return p;
}

// Here n has to cover the highest index used: the cube's faces go up to 8 and pass 8.
Bytes Elem(const std::vector<ObjectPolygon>& polygons, std::uint32_t n) {
  Strm_MemoryStream s;
  EncodeElemChunk(s, polygons, n);
  return Bytes(s.Data(), s.Data() + s.Size());
}

// The unit cube: 8 coordinates, 6 quads.
std::vector<float> CubeCoordinates() {
  std::vector<float> c;
  // The bits of i are the coordinates: bit 0 is x, bit 1 is y and bit 2 is z. So i = 5 gives (1,
  // 0, 1), which the faces call vertex 6.
  for (int i = 0; i < 8; ++i) {
    c.push_back(float(i & 1));
    c.push_back(float(i >> 1 & 1));
    c.push_back(float(i >> 2 & 1));
  }
  return c;
}
// Each quad is wound so that its normal points out of the cube. The first, {1, 3, 4, 2}, lies in
// the plane z = 0 and has the normal (0, 0, -1), which a test below relies on.
std::vector<ObjectPolygon> CubeFaces() {
  return {Facet({1, 3, 4, 2}), Facet({5, 6, 8, 7}), Facet({1, 2, 6, 5}),
          Facet({3, 7, 8, 4}), Facet({1, 5, 7, 3}), Facet({2, 4, 8, 6})};
}

// A '3DFL' of one FORM 'GRUP' per group.
Bytes ObjectFile(const std::vector<std::function<void(Atlas::Strm_Stream&)>>& groups) {
  Strm_MemoryStream s;
  {
    FormScope top(s, k3DFL);
    {
      FormScope header(s, kFHDR);
      Chunk(s, kTVER, Bytes(8));
      // An inner form is completed before anything further is written to the outer one, since its
      // chunks have to end before the next begins.
      header.Complete();
    }
    for (const auto& body : groups) {
      FormScope group(s, kGRUP);
      {
        FormScope ghdr(s, kGHDR);
        Chunk(s, MakeFourCC("GINF"), Bytes(858));
        ghdr.Complete();
      }
      body(s);
      group.Complete();
    }
    top.Complete();
  }
  return Bytes(s.Data(), s.Data() + s.Size());
}

// A group with one list of each kind, all for eight vertices: 24 floats each for coordinates,
// normals and texture vertices, and 32 bytes for colours, four per vertex. The colour bytes are
// all equal, so the expected value 0x7F7F7F7F doesn't depend on byte order.
void Cube(Atlas::Strm_Stream& s) {
  Chunk(s, kCORD, Floats(CubeCoordinates()));
  std::vector<float> normals;
  for (int i = 0; i < 8; ++i) normals.insert(normals.end(), {0, 0, 1});
  Chunk(s, kNVRT, Floats(normals));
  Chunk(s, kTVRT, Floats(std::vector<float>(24, 0.5f)));
  Chunk(s, kCVRT, Bytes(32, 0x7F));
  Chunk(s, kELEM, Elem(CubeFaces(), 8));
}


class MeshPartLoadingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath()); }
  static void TearDownTestSuite() { CloseResourceFile(resources_); }
  static inline int resources_ = 0;

  void SetUp() override {
    // The process id keeps test processes that run side by side from sharing a file. Tests within
    // one process reuse the name, and TearDown removes the file.
    path_ = fs::temp_directory_path() / ("meshparts-" + std::to_string(::getpid()) + ".fct");
    Element_ResetRegistry();
    Element_RegisterKind(kKindModelFile);
    Element_RegisterKind(kKindGroup);
    modelFile_ = ModelFile_Create();
    Atlas::FS_Locator file(path_.c_str());
    // The element gets its path before the file exists. MeshesOf writes the file later, and the
    // loader finds it through this element.
    ModelFile_SetFileSpec(modelFile_, &file);
    UserFeedback::Install(&feedback_);
  }
  void TearDown() override {
    // The receiver is a member of the fixture, so it is uninstalled before it goes away.
    UserFeedback::Install(nullptr);
    for (GroupElement* g : groups_) {
      // The mesh belongs to the mesh list, not to the group. Detaching it leaves it to
      // MeshListFreeAll below.
      g->mesh = nullptr;
      ElementList_Remove(g);
      delete g;
    }
    MeshListFreeAll();
    ModelFile_Free(modelFile_);
    Element_ResetRegistry();
    fs::remove(path_);
  }

  void Write(const Bytes& bytes) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // One mesh per FORM 'GRUP' of the written file, its sources recorded.
  std::vector<GroupDisplayMesh*> MeshesOf(const Bytes& file) {
    Write(file);
    Strm_MemoryStream s;
    // The scan runs over the whole file's bytes, not over single groups, so the recorded positions
    // count from the start of the file and hold for the copy on disk too.
    s.SetContents(file.data(), std::uint32_t(file.size()));
    std::vector<GroupDisplayMesh*> meshes;
    std::uint32_t left = s.Size();
    FactChunk top;
    NextFactChunk(s, left, top);
    // The top form's size bounds the loop: NextFactChunk gets it as the bytes left and returns
    // false once there are no more chunks.
    std::uint32_t body = top.size;
    FactChunk c;
    while (NextFactChunk(s, body, c)) {
      // The 'FHDR' form comes first in each built file and has no mesh, so its body is skipped to
      // reach the next form.
      if (c.formType != kGRUP) {
        Atlas::StreamSkip(s, std::int32_t(c.size));
        continue;
      }
      auto* mesh = new GroupDisplayMesh;
      ReadGroupSources(s, c.size, &mesh->source);
      MeshSourceSetOwner(&mesh->source, modelFile_, 0);
      // From here on the list owns the mesh. The returned pointers are for looking only and end
      // with TearDown.
      MeshListAdd(nullptr, mesh);
      meshes.push_back(mesh);
    }
    return meshes;
  }

  // Puts a group into the scene that shows the mesh and is linked to the model file. The fixture
  // keeps the pointer and deletes the group in TearDown.
  GroupElement* AddGroup(GroupDisplayMesh* mesh, const char* name) {
    auto* g = new GroupElement;
    Element_InitFull(g, kKindGroup);
    Element_AddToScene(g);
    Element_SetName(g, FWDynamicString(name));
    Element* file = modelFile_;
    Element_AssignLinkValues(g, &file, nullptr, nullptr, nullptr);
    g->mesh = mesh;
    groups_.push_back(g);
    return g;
  }

  fs::path path_;
  Element* modelFile_ = nullptr;
  RecordingFeedback feedback_;
  std::vector<GroupElement*> groups_;
};

TEST_F(MeshPartLoadingTest, SourcesRecordTheLastChunkOfEachSlot) {
  const Bytes file = ObjectFile({[](auto& s) {
    // 'CORD' and 'DCOR' compete for slot 0. The later one wins, so the 12 bytes of 'CORD' must
    // leave no trace there.
    Chunk(s, kCORD, Floats({0, 0, 0}));
    Chunk(s, kDCOR, Bytes(48));
    Chunk(s, kTVRT, Bytes(24));
    Chunk(s, kELEM, Elem({Facet({1, 2})}, 2));
  }});
  const auto meshes = MeshesOf(file);
  ASSERT_EQ(meshes.size(), 1u);
  const MeshSourceRecord& r = meshes[0]->source;
  EXPECT_EQ(r.slots[0].id, kDCOR);
  EXPECT_EQ(r.slots[0].size, 48u);
  // The position is the body's: the chunk header lies before it.
  EXPECT_EQ(std::memcmp(&file[r.slots[0].position - 8], "DCOR", 4), 0);
  EXPECT_EQ(r.slots[1].id, kELEM);
  EXPECT_EQ(r.slots[2].id, MakeFourCC("????"));
  EXPECT_EQ(r.slots[2].position, 0u);
  EXPECT_EQ(r.slots[4].id, kTVRT);

  // An empty 'ELEM' makes the FORM an effector's.
  for (bool empty : {true, false}) {
    Strm_MemoryStream body;
    Chunk(body, kCORD, Floats({0, 0, 0}));
    Chunk(body, kELEM, empty ? Bytes{} : Elem({Facet({1})}, 1));
    body.SetPosition(0);
    MeshSourceRecord record;
    EXPECT_EQ(ReadGroupSources(body, body.Size(), &record), !empty);
    // The whole body is consumed whatever the answer, so a caller can go straight on to the next
    // form.
    EXPECT_EQ(body.GetPosition(), body.Size());
  }
}

TEST_F(MeshPartLoadingTest, PartsLoadOnceAndAsTheFileHoldsThem) {
  const auto meshes = MeshesOf(ObjectFile({Cube}));
  GroupDisplayMesh* mesh = meshes[0];
  LoadMeshParts(modelFile_, kMeshAllParts, false);
  ASSERT_TRUE(mesh->vertices);
  EXPECT_EQ(mesh->vertices->Count(), 8);
  ASSERT_TRUE(mesh->faceSet);
  EXPECT_EQ(mesh->faceSet->PolygonCount(), 6);
  // The file's {1, 3, 4, 2} becomes {0, 2, 3, 1}: each index drops by one and the order of the
  // corners stays.
  EXPECT_EQ(mesh->faceSet->indices[0], (std::vector<std::int32_t>{0, 2, 3, 1}));
  EXPECT_EQ(mesh->faceSet->colours[0][1], 0x80);
  EXPECT_FLOAT_EQ(mesh->faceSet->normals[0].z, -1.0f);
  ASSERT_TRUE(mesh->faces);
  EXPECT_EQ(mesh->faces->size(), 6u);
  ASSERT_TRUE(mesh->vertexNormals);
  ASSERT_TRUE(mesh->colours);
  EXPECT_EQ(mesh->colours->colours[7], 0x7F7F7F7Fu);
  EXPECT_EQ(mesh->colours->encoding, 1);
  ASSERT_TRUE(mesh->textureVertices[0].list);
  EXPECT_EQ(mesh->textureVertices.count(1), 0u);
  EXPECT_EQ(mesh->heldParts, kMeshAllParts);

  // Held parts are not read again: the file is gone and nothing is lost.
  fs::remove(path_);
  LoadMeshParts(modelFile_, kMeshAllParts, false);
  EXPECT_EQ(mesh->vertices->Count(), 8);
  EXPECT_EQ(mesh->heldParts, kMeshAllParts);
}

TEST_F(MeshPartLoadingTest, ListsOfAnotherCountAreDroppedAndDamageLeavesNoParts) {
  const auto fewerNormals = [](auto& s) {
    Chunk(s, kCORD, Floats(CubeCoordinates()));
    // 21 floats make seven normals for eight coordinates. Only the normals are dropped, and the
    // rest of the group still loads.
    Chunk(s, kNVRT, Floats(std::vector<float>(21, 0)));  // seven normals
    Chunk(s, kELEM, Elem(CubeFaces(), 8));
  };
  const auto indexAboveN = [](auto& s) {
    Chunk(s, kCORD, Floats(CubeCoordinates()));
    // n is 9 to match the index, so the clash is with the eight coordinates of the group.
    Chunk(s, kELEM, Elem({Facet({1, 2, 9})}, 9));
  };
  const auto shortPolygon = [](auto& s) {
    Chunk(s, kCORD, Floats(CubeCoordinates()));
    Chunk(s, kELEM, Bytes{0, 1, 0, 0, 0, 4, 0, 0, 0, 0});
  };
  // A closed polygon counting two triangulation facets of which the body
  // holds one.
  const auto missingFacets = [](auto& s) {
    Chunk(s, kCORD, Floats(CubeCoordinates()));
    Chunk(s, kELEM, Elem({Facet({1, 2, 3, 4}, kPolygonClosed, 2), Facet({1, 2, 3})}, 8));
  };
  // All four groups share one file and one load call, so the damaged ones must not keep the first
  // from getting its parts.
  const auto meshes = MeshesOf(ObjectFile({fewerNormals, indexAboveN, shortPolygon, missingFacets}));
  LoadMeshParts(modelFile_, kMeshAllParts, false);
  ASSERT_TRUE(meshes[0]->vertices);
  EXPECT_FALSE(meshes[0]->vertexNormals);
  EXPECT_EQ(meshes[0]->faceSet->PolygonCount(), 6);
  for (GroupDisplayMesh* damaged : {meshes[1], meshes[2], meshes[3]}) {
    // The coordinates of these groups are whole, yet they are given up along with the faces: a
    // damaged group is left with nothing, not with half its parts.
    EXPECT_FALSE(damaged->vertices);
    EXPECT_FALSE(damaged->faceSet);
    EXPECT_EQ(damaged->heldParts, 0u);
  }
}

// The loader builds faces as the display's chunk reader does: triangulation
// facets are skipped, an open polygon shows as its edges.
TEST_F(MeshPartLoadingTest, TriangulationFacetsAreNoFacesOfTheirOwnAndOpenPolygonsAreEdges) {
  // A pentagon with its three triangulation facets, an open polygon, a quad.
  const auto body = [](auto& s) {
    Chunk(s, kCORD, Floats(CubeCoordinates()));
    Chunk(s, kELEM, Elem({Facet({1, 2, 3, 4, 5}, kPolygonClosed, 3), Facet({1, 2, 3}), Facet({1, 3, 4}),
                          Facet({1, 4, 5}), Facet({1, 2, 3, 4, 5}, kPolygonOpen), Facet({5, 6, 8, 7})},
                         8));
  };
  const auto meshes = MeshesOf(ObjectFile({body}));
  LoadMeshParts(modelFile_, kMeshHoldsVertices | kMeshHoldsFaceSet, false);
  ASSERT_TRUE(meshes[0]->faceSet);
  const PolygonSet& set = *meshes[0]->faceSet;
  // The pentagon gives one face, its three facets none, the open polygon four edges and the quad
  // one: 1 + 4 + 1 = 6.
  ASSERT_EQ(set.PolygonCount(), 6);
  EXPECT_EQ(set.indices[0].size(), 5u);
  // Five points in an open polygon give the edges 0-1, 1-2, 2-3 and 3-4. No edge leads from 4 back
  // to 0, and each edge takes the polygon's colour.
  for (std::int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(set.indices[std::size_t(1 + k)], (std::vector<std::int32_t>{k, k + 1}));
    EXPECT_EQ(set.colours[std::size_t(1 + k)][1], 0x80);
  }
  EXPECT_EQ(set.indices[5], (std::vector<std::int32_t>{4, 5, 7, 6}));
  ASSERT_TRUE(meshes[0]->faces);
  EXPECT_EQ(meshes[0]->faces->size(), 6u);
}

TEST_F(MeshPartLoadingTest, GroupsWithoutCoordinatesOrFacesAreReported) {
  Element_SetName(modelFile_, FWDynamicString("Robot"));
  const auto noCoordinates = [](auto& s) { Chunk(s, kELEM, Elem({Facet({1, 2, 3})}, 3)); };
  const auto meshes = MeshesOf(ObjectFile({Cube, noCoordinates}));
  AddGroup(meshes[0], "Body");
  // The mesh without coordinates is already in the mesh list here, but no group in the scene uses
  // it yet, so the check passes without an alert.
  EXPECT_TRUE(ModelFile_CheckGroupSources(modelFile_));
  EXPECT_TRUE(feedback_.alerts.empty());
  AddGroup(meshes[1], "Arm");
  EXPECT_FALSE(ModelFile_CheckGroupSources(modelFile_));
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0], "The Group \"Arm\" of \"Robot\" has no coordinates.");
}

TEST(ObjectFileImport, BatchOrderAndObjectFileTest) {
  // Runs of digits compare as numbers, so shot9 comes before shot10, but the text before them
  // decides first: a10 precedes b1. In the last case a.fct comes before a2. The test creates none
  // of these paths, as the order depends on the names alone.
  const std::vector<std::pair<std::vector<const char*>, std::vector<const char*>>> cases = {
      {{"/m/shot7.fct", "/m/shot10.fct", "/m/shot9.fct"}, {"/m/shot7.fct", "/m/shot9.fct", "/m/shot10.fct"}},
      {{"/m/b1.fct", "/m/a10.fct", "/m/a9.fct"}, {"/m/a9.fct", "/m/a10.fct", "/m/b1.fct"}},
      {{"/m/a2", "/m/12.fct", "/m/a.fct"}, {"/m/12.fct", "/m/a.fct", "/m/a2"}},
  };
  for (const auto& [input, expected] : cases) {
    std::vector<Atlas::FS_Locator> files;
    for (const char* p : input) files.emplace_back(p);
    SortImportBatch(files);
    std::vector<std::string> got, want(expected.begin(), expected.end());
    for (const auto& f : files) got.push_back(f.PathString());
    EXPECT_EQ(got, want);
  }

  const fs::path path = fs::temp_directory_path() / ("isobject-" + std::to_string(::getpid()));
  auto write = [&](const Bytes& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  };
  Strm_MemoryStream other;
  // A complete form with nothing in it but its type. Alone it is no object file, but with the
  // '3DFL' form appended below the answer changes, so the test has to look beyond the first
  // top-level form.
  Chunk(other, kChunkForm, Bytes{'I', 'L', 'B', 'M'});
  Bytes file(other.Data(), other.Data() + other.Size());
  write(file);
  EXPECT_FALSE(IsObjectFile(Atlas::FS_Locator(path.c_str())));
  const Bytes object = ObjectFile({Cube});
  file.insert(file.end(), object.begin(), object.end());
  write(file);
  EXPECT_TRUE(IsObjectFile(Atlas::FS_Locator(path.c_str())));
  fs::remove(path);
  // A missing file is answered with false, not with an exception.
  EXPECT_FALSE(IsObjectFile(Atlas::FS_Locator(path.c_str())));

  // A pipe at the name is no object file and is never opened: the open
  // would wait for a writer, and so would the project's open.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // The call runs on a thread of its own, so that this one can stop waiting. Without launch::async
  // the call might be deferred, and wait_for would then never report it as ready.
  auto verdict = std::async(std::launch::async, [&] { return IsObjectFile(Atlas::FS_Locator(path.c_str())); });
  if (verdict.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the pipe was opened";
    // Without a writer the stuck open would never return, and verdict.get() below would hang the
    // whole test run.
    const int writer = ::open(path.c_str(), O_WRONLY);  // lets the waiting open return
    if (writer >= 0) ::close(writer);
  }
  EXPECT_FALSE(verdict.get());
  fs::remove(path);
}

}  // namespace
