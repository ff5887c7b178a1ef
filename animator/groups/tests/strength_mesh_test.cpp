// Strength meshes and weight-map files: building from a group, merging,
// edges, the byte modes, loading by number and by position, and the file.
#include "animator/groups/strength_mesh.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "animator/groups/tests/strength_fixture.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/strength_map_services.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"

namespace {

// A weight-map file's bytes, chunk by chunk, big-endian.
class FileBytes {
 public:
  // Each chunk is the id, the payload size in bytes, then the payload. Two weights give a size of
  // 8 and 16 bytes in all. Payloads are whole floats, so the size is a multiple of four and no
  // padding byte arises. Returning the object lets a test build a whole file in one expression.
  FileBytes& Chunk(const char* id, const std::vector<float>& values) {
    Word(std::uint32_t(id[0]) << 24 | std::uint32_t(id[1]) << 16 | std::uint32_t(id[2]) << 8 | std::uint32_t(id[3]));
    Word(std::uint32_t(values.size() * 4));
    for (float v : values) {
      // The float's bit pattern is copied, not its value converted: a plain conversion would turn
      // 0.2 into 0, and NaN could not be put into a file at all.
      std::uint32_t w;
      std::memcpy(&w, &v, 4);
      Word(w);
    }
    return *this;
  }
  // Shifting from 24 down to 0 puts the highest byte first whatever the byte order of the machine,
  // so 0x57474854 is stored as 57 47 48 54.
  FileBytes& Word(std::uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(w >> shift));
    return *this;
  }
  // A new stream is made for each call, so the same bytes can be read again from their start.
  // Exceptions pass through to the caller, which lets a test tell a refusal by return value from a
  // raised error.
  bool Read(StrengthMesh* mesh) {
    Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
    return mesh->ReadFile(stream);
  }
  // Read, a raised error counting as refused.
  bool Accepted(StrengthMesh* mesh) {
    // For files that end too early either outcome is acceptable, a false return or an exception,
    // so both become false here. Tests that demand a quiet refusal call Read instead.
    try {
      return Read(mesh);
    } catch (const std::exception&) {
      return false;
    }
  }
  // Open to the tests, which cut, splice and compare the raw bytes directly.
  std::vector<std::uint8_t> bytes;
};

std::vector<float> Repeat(std::size_t n, float v) { return std::vector<float>(n, v); }

// Binary mode keeps every byte as stored, which the byte-for-byte comparisons need. A file that
// cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StrengthMesh, BuildsFromTheGroupWithWeightsFromTheMap) {
  StrengthGroup group;
  // The 2 by 2 grid supplies vertices 0 to 3 and one quad; the loose vertex becomes number 4 and
  // the added polygon number 1.
  group.AddGrid(2, 2);
  group.AddVertex(5, 0, 0);
  group.AddPolygon({0, 1, 3, 2, 4});  // a fifth corner is not kept
  // A byte becomes weight byte / 255, so 51 gives 0.2. Vertices 3 and 4 have no byte and must not
  // be read from past the end of the list.
  GroupMapEntry* map = group.Map({0, 51, 255});  // shorter than the vertex list
  StrengthMesh mesh;
  ASSERT_TRUE(mesh.BuildFromGroup(map));
  ASSERT_EQ(mesh.VertexCount(), 5);
  EXPECT_EQ(mesh.vertices[1].x, 1.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[1].weight, 0.2f);
  EXPECT_EQ(mesh.vertices[2].weight, 1.0f);
  EXPECT_EQ(mesh.vertices[4].weight, 0.0f) << "no byte: weight 0";
  ASSERT_EQ(mesh.PolygonCount(), 2);
  // The count still says 5 although four corners are stored, so code that walks the corners must
  // not trust cornerCount as its only bound.
  EXPECT_EQ(mesh.polygons[1].cornerCount, 5);
  EXPECT_EQ(std::vector<std::int32_t>(mesh.polygons[1].corners, mesh.polygons[1].corners + 4),
            (std::vector<std::int32_t>{0, 1, 3, 2}));

  StrengthGroup empty;
  // A group without a mesh is a valid empty one: the build succeeds, and the five vertices and two
  // polygons left from the build above must go.
  empty.g.mesh = nullptr;
  ASSERT_TRUE(mesh.BuildFromGroup(empty.Map(std::vector<std::uint8_t>{})));
  EXPECT_EQ(mesh.VertexCount(), 0);
  EXPECT_EQ(mesh.PolygonCount(), 0);
}

TEST(StrengthMesh, WriteBytesModes) {
  struct Case {
    float weight;
    std::uint8_t before;
    int mode;
    std::uint8_t after;
  };
  // The weight is scaled by 255 and combined with the old byte. Difference: 0.2 is 51 and |200 -
  // 51| = 149. Add: 204 + 100 = 304 is held at 255, while 51 + 10 = 61 fits. A weight of -0.5 is
  // -127.5, which lies 217.5 from 90 and is stored as 217. Huge values must be limited before the
  // conversion to a byte, and NaN ends as 0.
  const Case cases[] = {
      {0.2f, 200, kStrengthDifference, 149}, {1.5f, 0, kStrengthReplace, 255},  {0.8f, 100, kStrengthAdd, 255},
      {0.2f, 10, kStrengthAdd, 61},          {1.0f, 7, kStrengthReplace, 255},  {-0.5f, 90, kStrengthReplace, 0},
      {-0.5f, 90, kStrengthDifference, 217}, {-1e30f, 9, kStrengthDifference, 255},
      {std::nanf(""), 9, kStrengthReplace, 0},
  };
  for (const Case& c : cases) {
    StrengthMesh mesh;
    mesh.Resize(1);
    mesh.vertices[0].weight = c.weight;
    std::uint8_t byte = c.before;
    // With a null vertex map, byte i belongs to record i.
    mesh.WriteBytes(&byte, 1, nullptr, c.mode);
    EXPECT_EQ(byte, c.after) << c.weight << " over " << int(c.before) << " mode " << c.mode;
  }
  // Every byte value survives a read and a write.
  StrengthMesh mesh;
  mesh.Resize(256);
  std::vector<std::uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[std::size_t(i)] = std::uint8_t(i);
  // Reading divides by 255 and writing multiplies again, so a write that let rounding fall one
  // short would change some of the 256 values.
  mesh.ReadBytes(bytes.data(), 256, nullptr, kStrengthReplace);
  std::vector<std::uint8_t> out(256, 0);
  mesh.WriteBytes(out.data(), 256, nullptr, kStrengthReplace);
  EXPECT_EQ(out, bytes);
  // A vertex map pointing past the records leaves those bytes alone.
  const std::int32_t map[3] = {1, 700, -1};
  std::uint8_t three[3] = {5, 6, 7};
  // Byte 0 takes record 1, which still holds 1/255 from the round trip, so 5 becomes 1. Index 700
  // is past the 256 records and -1 is below them, so 6 and 7 stay.
  mesh.WriteBytes(three, 3, map, kStrengthReplace);
  EXPECT_EQ(std::vector<std::uint8_t>(three, three + 3), (std::vector<std::uint8_t>{1, 6, 7}));
}

TEST(StrengthMesh, CoincidentVerticesWithOtherNormalsMergeOnlyWithoutNormals) {
  for (bool useNormals : {false, true}) {
    StrengthGroup group;
    group.AddVertex(0, 0, 0);
    group.AddVertex(1, 0, 0);
    group.AddVertex(1, 0, 0);  // on vertex 1, another normal
    group.AddVertex(1, 1, 0);
    group.AddPolygon({0, 1, 3});
    group.AddPolygon({2, 0, 3});
    // One normal per vertex: vertices 1 and 2 share a position, but their normals are at right
    // angles, so only the useNormals flag decides whether they merge.
    group.SetNormals({{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}});
    StrengthMesh mesh;
    mesh.BuildFromGroup(group.Map({10, 20, 30, 40}));
    // The result has one entry per original vertex, naming the record it became. It keeps four
    // entries even when only three records remain.
    const std::vector<std::int32_t> runs = mesh.MergeCoincident(group.Map({10, 20, 30, 40}), useNormals);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(mesh.VertexCount(), useNormals ? 4 : 3);
    EXPECT_EQ(runs[1] == runs[2], !useNormals);
    // Merging also renumbers the polygons: corner 0 of the second triangle was vertex 2 and must
    // now name that vertex's new record.
    EXPECT_EQ(mesh.polygons[1].corners[0], runs[2]);
    if (!useNormals) {
      // Vertices 1 and 2 carry the bytes 20 and 30, and 30 survives. After the merge both
      // triangles use the same three records, which leaves three edges.
      EXPECT_FLOAT_EQ(mesh.vertices[std::size_t(runs[1])].weight, 30.0f / 255) << "the last of a run is kept";
      // The shared edge 0-1 appears once, the diagonals of no triangle.
      EXPECT_EQ(mesh.BuildEdges(true).size(), 3u);
    }
  }
}

TEST(StrengthMesh, EdgesAreUniqueWithQuadDiagonalsAppended) {
  StrengthGroup group;
  // Two quads have eight sides, but side 1-4 is common to both, so seven edges remain.
  group.AddGrid(3, 2);  // two quads sharing an edge
  // Neither odd polygon may change the counts: 0-1 is already a side of the first quad, and 99 is
  // no vertex of a list of six.
  group.AddPolygon({0, 1});
  group.AddPolygon({0, 99, 1});  // names a vertex past the list
  StrengthMesh mesh;
  mesh.BuildFromGroup(group.Map(0));
  const std::vector<StrengthEdge> plain = mesh.BuildEdges(false);
  EXPECT_EQ(plain.size(), 7u);
  // Storing the smaller index first makes 1-4 and 4-1 the same edge, so duplicates can be found by
  // comparing the pair.
  for (const StrengthEdge& e : plain) EXPECT_LT(e.low, e.high);
  // Each quad adds its two diagonals: 7 + 2 * 2 = 11.
  EXPECT_EQ(mesh.BuildEdges(true).size(), 11u);
}

// The map painted by vertex number: a ramp, and 200 along the last row.
std::uint8_t Painted(std::int32_t i) { return i >= 90 ? 200 : std::uint8_t(3 + (i * 7) % 190); }

TEST(WeightMapLoad, ByNumberCopiesTheFileAndSpreadsTheRestAlongTheEdges) {
  StrengthGroup small;
  small.AddGrid(10, 10);
  std::vector<std::uint8_t> bytes;
  // Below vertex 90 the painted values lie between 3 and 192, so none can be mistaken for the 200
  // of the last row or the 0 expected on loose vertices.
  for (std::int32_t i = 0; i < 100; ++i) bytes.push_back(Painted(i));
  GroupMapEntry* source = small.Map(bytes);
  const std::string path = std::string(TEST_BINARY_DIR) + "/grid100.wmp";
  ASSERT_EQ(StrengthMesh::WriteFile(source, Atlas::FS_Locator(path.c_str())), 0);

  // 150 vertices: the same grid four rows taller, and ten loose vertices.
  StrengthGroup large;
  // Both grids are ten wide, so vertices 0 to 99 have the same numbers and positions in each, and
  // the four extra rows are 100 to 139.
  large.AddGrid(10, 14);
  for (int k = 0; k < 10; ++k) large.AddVertex(50.0f + float(k), 50, 0);
  // Starting from 99 shows that the load sets every vertex: neither the spread rows nor the loose
  // vertices may keep it.
  GroupMapEntry* target = large.Map(std::uint8_t(99));

  StrengthMapData data;
  // Maps must be installed before Get is used; the last line of the test takes them away again so
  // that later tests start without them.
  StrengthMaps_Install();
  {
    // The inner scope ends the stream as soon as the data is read; applying needs only the weights
    // and positions held in data.
    Atlas::Strm_FileStream stream(Atlas::FS_Locator(path.c_str()), Atlas::kStrmRead);
    ASSERT_TRUE(StrengthMaps::Get()->StrengthMap_Read(stream, &data));
  }
  ASSERT_EQ(data.weights.size(), 100u);
  // Positions are three floats per vertex, so index 36 is the x of vertex 12, the third vertex of
  // the second row.
  EXPECT_EQ(data.positions[3 * 12], 2.0f);
  StrengthMaps::Get()->StrengthMap_Apply(target, data, 0);
  // Passing 0 selects loading by number. The bytes went through floats in the file and must still
  // come back exact.
  for (std::int32_t i = 0; i < 100; ++i) ASSERT_EQ(target->data[std::size_t(i)], Painted(i)) << i;
  // The first row beyond the file has one assigned neighbour each: the
  // vertex below it.
  for (std::int32_t i = 100; i < 110; ++i) EXPECT_EQ(target->data[std::size_t(i)], Painted(i - 10)) << i;
  // Row 100 to 109 received 200 from the file's last row, and each further row can only take its
  // weight from the rows already set.
  for (std::int32_t i = 110; i < 140; ++i) EXPECT_EQ(target->data[std::size_t(i)], 200) << i << " spread to";
  for (std::int32_t i = 140; i < 150; ++i) EXPECT_EQ(target->data[std::size_t(i)], 0) << i << " is on no edge";
  StrengthMaps::Install(nullptr);
}

TEST(WeightMapLoad, ByPositionAVertexOnAFileVertexTakesItsWeightExactly) {
  // Fewer file vertices than the group: each goes to its nearest vertices.
  StrengthMesh loaded;
  loaded.Resize(2);
  // This vertex lies exactly on group vertex 1, and 0.8 * 255 = 204.
  loaded.vertices[0] = StrengthVertex{0, 1, 0, 0, 0.8f};
  loaded.vertices[1] = StrengthVertex{0, 1.2f, 0, 0, 0.1f};  // nearest to vertex 1 too, but it is exact
  StrengthGroup group;
  group.AddGrid(3, 1);
  // The triangle supplies the edges 0-1, 1-2 and 2-0, along which the exact weight reaches the two
  // vertices no file vertex claimed.
  group.AddPolygon({0, 1, 2});
  GroupMapEntry* map = group.Map(std::uint8_t(0));
  // Passing 1 selects loading by position. With two file vertices and three group vertices, the
  // file side looks for its nearest group vertices.
  ASSERT_TRUE(StrengthMapApplyLoaded(map, loaded, 1, kStrengthReplace));
  EXPECT_EQ(map->data[1], 204) << "0.8 exactly, the second file vertex passing it by";
  EXPECT_EQ(map->data[0], 204) << "spread from the exact vertex";
  EXPECT_EQ(map->data[2], 204);

  // More file vertices than the group: inverse-distance means.
  StrengthMesh dense;
  // Four file vertices against two group vertices turn the search round: each group vertex now
  // gathers its nearest file vertices.
  dense.Resize(4);
  dense.vertices[0] = StrengthVertex{0, 0, 0, 0, 1.0f};
  dense.vertices[1] = StrengthVertex{0, 2, 0, 0, 0.0f};
  dense.vertices[2] = StrengthVertex{0, 1, 0, 0, 0.5f};
  dense.vertices[3] = StrengthVertex{0, 9, 9, 9, 0.0f};
  StrengthGroup two;
  two.AddVertex(0, 0, 0);
  two.AddVertex(1.5f, 0, 0);
  GroupMapEntry* small = two.Map(std::uint8_t(0));
  ASSERT_TRUE(StrengthMapApplyLoaded(small, dense, 1, kStrengthReplace));
  EXPECT_EQ(small->data[0], 255);
  // Group vertex 1 at x = 1.5 lies 1.5, 0.5, 0.5 and about 14.8 from the file vertices. Weighted
  // by 1 / distance their mean is about 0.35, roughly byte 90; the test fixes only the range 1 to
  // 127.
  EXPECT_GT(small->data[1], 0);
  EXPECT_LT(small->data[1], 128);
  // A mode that is neither 0 nor 1 is refused.
  EXPECT_FALSE(StrengthMapApplyLoaded(small, dense, 2, kStrengthReplace));
}

TEST(WeightMapFile, WritesWeightsThenVerticesBigEndianAndReadsThemBack) {
  StrengthGroup group;
  group.AddGrid(2, 1);
  GroupMapEntry* map = group.Map({255, 51});
  const std::string path = std::string(TEST_BINARY_DIR) + "/two.wmp";
  ASSERT_EQ(StrengthMesh::WriteFile(map, Atlas::FS_Locator(path.c_str())), 0);
  FileBytes expected;
  expected.Chunk("WGHT", {1.0f, 0.2f}).Chunk("VERT", {0, 0, 0, 1, 0, 0});
  const std::string text = FileText(path);
  // Comparing whole files fixes the chunk order, the sizes and the float bits, so 51 / 255 must
  // give the very same float as 0.2f.
  EXPECT_EQ(std::vector<std::uint8_t>(text.begin(), text.end()), expected.bytes);

  StrengthMesh mesh;
  ASSERT_TRUE(expected.Read(&mesh));
  ASSERT_EQ(mesh.VertexCount(), 2);
  EXPECT_EQ(mesh.vertices[1].x, 1.0f);
  EXPECT_FLOAT_EQ(mesh.vertices[1].weight, 0.2f);
}

TEST(WeightMapFile, RefusesFilesWhoseChunksDisagreeOrAreMissingOrNotFinite) {
  struct Case {
    FileBytes file;
    const char* what;
  };
  std::vector<Case> cases;
  // Thirty floats make ten positions. The mismatch is tried in both chunk orders because the
  // counts can only be compared once the second chunk arrives.
  cases.push_back({FileBytes().Chunk("VERT", Repeat(30, 0)).Chunk("WGHT", Repeat(9, 0)), "10 vertices, 9 weights"});
  cases.push_back({FileBytes().Chunk("WGHT", Repeat(9, 0)).Chunk("VERT", Repeat(30, 0)), "9 weights, 10 vertices"});
  cases.push_back({FileBytes().Chunk("WGHT", Repeat(10, 0)), "no vertices"});
  cases.push_back({FileBytes().Chunk("VERT", Repeat(30, 0)), "no weights"});
  cases.push_back({FileBytes(), "nothing"});
  cases.push_back({FileBytes().Chunk("WGHT", {0.5f, std::nanf("")}).Chunk("VERT", Repeat(6, 0)), "a weight no number"});
  cases.push_back({FileBytes().Chunk("WGHT", {0.5f, 1}).Chunk("VERT", {0, 0, 0, 0, HUGE_VALF, 0}), "infinite position"});
  for (Case& c : cases) {
    StrengthMesh mesh;
    // Starting from true means that a Read which throws fails this check as well as the one for
    // exceptions.
    bool read = true;
    EXPECT_NO_THROW(read = c.file.Read(&mesh)) << c.what;
    EXPECT_FALSE(read) << c.what;
  }

  // Other chunks are skipped, in any order; a wrapping 'FORM' 'WMP ' is read through.
  StrengthMesh mesh;
  FileBytes mixed;
  mixed.Chunk("NOTE", {7, 7}).Chunk("VERT", Repeat(6, 1)).Chunk("WGHT", {0.25f, 0.75f});
  EXPECT_TRUE(mixed.Read(&mesh));
  FileBytes wrapped;
  // The size of the form counts its type word and the chunks inside: 4 + 64 = 68 here, without the
  // eight bytes of id and size.
  wrapped.Word(0x464F524Du).Word(4 + std::uint32_t(mixed.bytes.size())).Word(kWeightMapFileType);
  wrapped.bytes.insert(wrapped.bytes.end(), mixed.bytes.begin(), mixed.bytes.end());
  EXPECT_TRUE(wrapped.Read(&mesh));
  EXPECT_EQ(mesh.vertices[1].weight, 0.75f);
}

TEST(WeightMapFile, AChunkSizePastTheFileIsRefusedBeforeAnythingIsAllocated) {
  FileBytes file;
  // The size promises more than 500 million weights, but only one word follows, so the claim has
  // to be checked against the bytes left in the stream.
  file.Word(0x57474854u).Word(0x7FFFFFF0u).Word(0);  // 'WGHT' claiming 2 GiB
  StrengthMesh mesh;
  const bool read = file.Accepted(&mesh);
  EXPECT_FALSE(read);
  EXPECT_EQ(mesh.VertexCount(), 0) << "nothing sized by the claimed count";
}

// Every cut of a good file, and a wrapping 'FORM' that claims more than
// the file holds, reads as refused without reading past the bytes.
TEST(WeightMapFile, ACutFileAndAFormPastTheFileAreRefused) {
  FileBytes good;
  good.Chunk("WGHT", {0.25f, 0.75f}).Chunk("VERT", Repeat(6, 1));
  // The good file has 48 bytes, so the cuts run from 0 to 47. A cut at 16 leaves a complete weight
  // chunk and must still be refused, because the positions are missing.
  for (std::size_t cut = 0; cut < good.bytes.size(); ++cut) {
    FileBytes part;
    part.bytes.assign(good.bytes.begin(), good.bytes.begin() + std::ptrdiff_t(cut));
    StrengthMesh mesh;
    const bool read = part.Accepted(&mesh);
    EXPECT_FALSE(read) << "cut at " << cut;
  }
  FileBytes wrapped;
  wrapped.Word(0x464F524Du).Word(0x7FFFFFF0u).Word(kWeightMapFileType);
  // Dropping the last four bytes leaves the vertex chunk claiming 24 bytes with 20 present, so the
  // file is bad inside the form as well.
  wrapped.bytes.insert(wrapped.bytes.end(), good.bytes.begin(), good.bytes.end() - 4);
  StrengthMesh mesh;
  const bool read = wrapped.Accepted(&mesh);
  EXPECT_FALSE(read) << "a FORM past the file, its last chunk cut";
}

// A file-size limit makes every write past it fail, as a full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead, so
    // it must be ignored before the limit drops.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit is lowered. The hard limit stays as it was, which lets an ordinary
    // process raise the soft one again in the destructor.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse order: the limit goes up before the signal regains its old handler. Both are
  // process-wide, so an object should live only around the write under test.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

TEST(WeightMapFile, AFailedWriteKeepsTheOldFileByteForByte) {
  const std::string path = std::string(TEST_BINARY_DIR) + "/kept.wmp";
  StrengthGroup small;
  small.AddGrid(2, 1);
  ASSERT_EQ(StrengthMesh::WriteFile(small.Map({1, 2}), Atlas::FS_Locator(path.c_str())), 0);
  const std::string before = FileText(path);
  // Two vertices take 8 + 8 bytes of weights and 8 + 24 of positions, 48 in all; the check also
  // proves there is an old file to lose.
  ASSERT_EQ(before.size(), 48u);

  StrengthGroup large;
  // 900 vertices need 8 + 3600 + 8 + 10800 = 14416 bytes, far past the limit of 1000, so the write
  // fails partway.
  large.AddGrid(30, 30);
  std::int32_t result;
  {
    // The limit ends with this scope, before the checks run and can write output of their own.
    FileSizeLimit limit(1000);
    result = StrengthMesh::WriteFile(large.Map(std::uint8_t(7)), Atlas::FS_Locator(path.c_str()));
  }
  EXPECT_EQ(result, 2);
  // A write that truncated the old file first would fail here even though it reported its error.
  EXPECT_EQ(FileText(path), before);
}

TEST(WeightMapFile, AGroupWithAPositionThatIsNoNumberIsRefusedAndTheOldFileKept) {
  const std::string path = std::string(TEST_BINARY_DIR) + "/nan.wmp";
  StrengthGroup good;
  good.AddGrid(2, 1);
  ASSERT_EQ(StrengthMesh::WriteFile(good.Map({1, 2}), Atlas::FS_Locator(path.c_str())), 0);
  const std::string before = FileText(path);
  for (const float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
    StrengthGroup damaged;
    damaged.AddGrid(2, 2);
    // One bad coordinate among four sound vertices is enough to refuse the whole group, with the
    // same result 2 as a failed write.
    damaged.Items()[2].y = bad;
    EXPECT_EQ(StrengthMesh::WriteFile(damaged.Map(std::uint8_t(9)), Atlas::FS_Locator(path.c_str())), 2) << bad;
    EXPECT_EQ(FileText(path), before) << bad;
  }
}

TEST(WeightMapFile, TheModelFileLoaderReadsThroughTheInstalledMaps) {
  StrengthGroup small;
  small.AddGrid(3, 1);
  const std::string path = std::string(TEST_BINARY_DIR) + "/loader.wmp";
  ASSERT_EQ(StrengthMesh::WriteFile(small.Map({10, 20, 30}), Atlas::FS_Locator(path.c_str())), 0);
  StrengthGroup group;
  group.AddGrid(3, 1);
  GroupMapEntry* target = group.Map(std::vector<std::uint8_t>{});  // not yet sized to the group
  // StrengthMap_LoadFile works through the installed maps, so this has to come first.
  StrengthMaps_Install();
  EXPECT_EQ(StrengthMap_LoadFile(&group.g, Atlas::FS_Locator(path.c_str()), 1, target), 0);
  // Both grids have the same three positions, so each byte returns to its own vertex; the empty
  // target list must have grown to three on the way.
  EXPECT_EQ(target->data, (std::vector<std::uint8_t>{10, 20, 30}));
  StrengthMaps::Install(nullptr);
}

}  // namespace
