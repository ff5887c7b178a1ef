// The geometry callbacks as a model plug-in calls them while it builds its
// group and reads groups back, with doubles of the display meshes and of the
// group code's plug-in services.
#include <cmath>
#include <map>

#include "animator/channels/channel.h"
#include "animator/channels/custom_channels.h"
#include "animator/plugin_host/plugin_instance_calls.h"

#include "animator/display/mesh/display_mesh.h"
#include "animator/plugin_host/tests/geometry_test_doubles.h"
#include "animator/plugin_host/tests/plugin_test_support.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"

namespace plugin_test {
namespace {

// Each test gets one group and one model instance bound to it. The instance is made with library
// 0, and the tests play the plug-in themselves by calling PlugInHostCallbackModel with the
// instance as refcon. What the callbacks build ends up in group_ and in the two doubles, where the
// tests can look at it directly.
class GeometryCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DisplayMeshes::Install(&meshes_);
    GroupPlugIns::Install(&groups_);
    Element_InitFull(&group_, kKindGroup);
    instance_ = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator("/p/cube.plm"), 0, PlugInHostCallbackModel,
                                  &group_, kPlugInCreatorModel, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance_);
  }
  void TearDown() override {
    // The group lets go of its mesh while the mesh double is still installed. The mesh memory
    // belongs to meshes_, which deletes it when the fixture is destroyed, after TearDown.
    Group_SetModel(&group_, nullptr);
    PlugInFreeAll();
    PlugInStatusClose();
    ChangeQueue_Clear();
    DisplayMeshes::Install(nullptr);
    GroupPlugIns::Install(nullptr);
  }

  // Puts the instance into the block on each call and passes the block's own size, so the block's
  // type must be the record that belongs to the code. Results come back in the caller's block.
  template <class Block>
  std::int32_t Call(std::uint32_t code, Block& block) {
    block.refcon = instance_;
    return PlugInHostCallbackModel(code, sizeof block, &block);
  }
  // 'RSET' and 'ADDG' with the flags.
  void Begin(std::uint32_t flags) {
    // The reset comes first, so that the flags apply to a new geometry. A failed ASSERT here
    // leaves only this helper; the test that called it goes on.
    HostResetBlock reset{};
    ASSERT_EQ(Call(kHost_RSET, reset), 0);
    HostGeometryFlagsBlock addg{};
    addg.flags = flags;
    // Starts at -1 so that the 0 expected below proves that the callback wrote the field.
    addg.out = -1;
    ASSERT_EQ(Call(kHost_ADDG, addg), 0);
    EXPECT_EQ(addg.out, 0);
  }
  // Returns the number the host wrote into the block. The colour is the same for each vertex, so a
  // test can tell a stored colour from a default one; the normal is zero unless given.
  std::int32_t AddVertex(double x, double y, double z, std::array<double, 3> normal = {}) {
    HostAddVertexBlock b{};
    b.position[0] = x, b.position[1] = y, b.position[2] = z;
    std::copy(normal.begin(), normal.end(), b.normal);
    b.colour[0] = 255, b.colour[1] = 10, b.colour[2] = 20, b.colour[3] = 30;
    EXPECT_EQ(Call(kHost_ADDV, b), 0);
    return b.index;
  }
  // Returns the host's answer unchecked, because some tests expect a refusal. A count of 0 stands
  // for the length of the list; another value is sent as it is, so AddFace({1, 2, 3, 4}, 5) claims
  // five vertices while only four indices are filled in. Slots without an index stay 0.
  std::int32_t AddFace(std::vector<std::int32_t> indices, std::int16_t count = 0) {
    HostAddFaceBlock b{};
    b.vertexCount = count ? count : std::int16_t(indices.size());
    for (std::size_t i = 0; i < indices.size() && i < 4; ++i) b.index[i] = indices[i];
    b.colour[0] = 1, b.colour[1] = 2, b.colour[2] = 3, b.colour[3] = 4;
    return Call(kHost_ADDF, b);
  }
  void Cube() {
    Begin(1u << 30);
    // The bits of i choose the corner: bit 0 gives x, bit 1 y and bit 2 z. So i = 5 is (1, -1, 1)
    // and becomes vertex number 6, as faces count vertices from 1. The face {2, 4, 8, 6} holds i =
    // 1, 3, 7 and 5, the side where x is 1.
    for (int i = 0; i < 8; ++i) AddVertex(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const std::int32_t faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    for (const auto& f : faces) ASSERT_EQ(AddFace({f[0], f[1], f[2], f[3]}), 0);
  }
  // The answer of the call is not looked at. The block starts zeroed, so a call that wrote nothing
  // reads as no faces.
  std::int32_t FaceCount() {
    HostGroupBlock g{};
    Call(kHost_GETG, g);
    return g.faceCount;
  }

  MeshesDouble meshes_;
  GroupPlugInsDouble groups_;
  GroupElement group_;
  PlugInInstance* instance_ = nullptr;
};

TEST_F(GeometryCallbackTest, ACubeBuiltIsReadBackAsItWasBuilt) {
  Cube();
  HostGroupBlock g{};
  ASSERT_EQ(Call(kHost_GETG, g), 0);
  EXPECT_EQ(g.group, group_.id);
  EXPECT_EQ(g.vertexCount, 8);
  EXPECT_EQ(g.faceCount, 6);
  // The first and last diagonal entries are 1, as in an identity matrix: the group has not been
  // moved since it was initialised.
  EXPECT_EQ(g.placement[0], 1);
  EXPECT_EQ(g.placement[15], 1);
  double positions[24] = {}, again[24] = {};
  HostVertexArrayBlock garv{};
  // First is a vertex number, counted from 1, while the arrays are filled from their start: vertex
  // i + 1 lands at positions[3 * i].
  garv.first = 1;
  garv.count = 8;
  garv.positions = positions;
  garv.positionsAgain = again;
  ASSERT_EQ(Call(kHost_GARV, garv), 0);
  EXPECT_EQ(garv.count, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(positions[3 * i], i & 1 ? 1 : -1) << i;
    EXPECT_EQ(positions[3 * i + 2], i & 4 ? 1 : -1) << i;
  }
  // Both position arrays are filled with the same values when both pointers are given.
  EXPECT_EQ(std::vector<double>(positions, positions + 24), std::vector<double>(again, again + 24));
  std::int16_t counts[6] = {};
  std::int32_t indices[24] = {};
  std::uint8_t colours[24] = {};
  HostFaceArrayBlock garf{};
  // Each face takes four slots in indices and four bytes in colours. The sixth face therefore
  // begins at 5 * 4 = 20, which is where the second index check looks.
  garf.first = 1;
  garf.count = 6;
  garf.vertexCounts = counts;
  garf.indices = indices;
  garf.colours = colours;
  ASSERT_EQ(Call(kHost_GARF, garf), 0);
  EXPECT_EQ(garf.count, 6);
  EXPECT_EQ(counts[5], 4);
  EXPECT_EQ(std::vector<std::int32_t>(indices, indices + 4), (std::vector<std::int32_t>{1, 3, 4, 2}));
  EXPECT_EQ(std::vector<std::int32_t>(indices + 20, indices + 24), (std::vector<std::int32_t>{2, 4, 8, 6}));
  EXPECT_EQ(std::vector<int>(colours, colours + 4), (std::vector<int>{1, 2, 3, 4}));
  // 'GETF' gives the colour opaque.
  HostFaceBlock getf{};
  getf.number = 2;
  ASSERT_EQ(Call(kHost_GETF, getf), 0);
  EXPECT_EQ(getf.vertexCount, 4);
  // AddFace sent 1, 2, 3, 4 and the array read above gave the leading 1 back. Read singly, the
  // same colour has 255 in that place and the other three bytes unchanged.
  EXPECT_EQ(std::vector<int>(getf.colour, getf.colour + 4), (std::vector<int>{255, 2, 3, 4}));
  // kPlugInGeometryStale is a bit number, not a mask, hence the shift. Building through the
  // callbacks leaves this bit up on the instance.
  EXPECT_TRUE(instance_->stateFlags & (1u << kPlugInGeometryStale));
}

// The normal {0, 3, 4} has length 5 and so reads back as {0, 0.6, 0.8}. A zero normal has no
// length to divide by and must come back as zeros, not as NaN.
TEST_F(GeometryCallbackTest, NormalsAreStoredAtUnitLengthButAZeroNormalIsKept) {
  Begin(1u << 30);
  AddVertex(0, 0, 0, {0, 0, 0});
  AddVertex(1, 0, 0, {0, 3, 4});
  // Filled with -1 so that the zeros of the first normal are known to be written by the read.
  double normals[6] = {-1, -1, -1, -1, -1, -1};
  HostVertexArrayBlock garv{};
  garv.first = 1;
  garv.count = 2;
  garv.normals = normals;
  ASSERT_EQ(Call(kHost_GARV, garv), 0);
  EXPECT_EQ(std::vector<double>(normals, normals + 3), (std::vector<double>{0, 0, 0}));
  EXPECT_NEAR(normals[4], 0.6, 1e-6);
  EXPECT_NEAR(normals[5], 0.8, 1e-6);
  HostGroupBlock g{};
  ASSERT_EQ(Call(kHost_GETG, g), 0);
  // The flags given to 'ADDG' in Begin come back unchanged from 'GETG'.
  EXPECT_EQ(g.flags, 1u << 30);
}

TEST_F(GeometryCallbackTest, ShortAndReversedFacesReadInTheirOrder) {
  Begin(0);
  for (int i = 0; i < 4; ++i) AddVertex(i, 0, 0);
  // A face may have fewer than three vertices: one with a single index is accepted and reads back
  // with a count of 1.
  ASSERT_EQ(AddFace({3}), 0);
  ASSERT_EQ(AddFace({1, 2, 3}), 0);
  // Set on the mesh directly, as the callbacks used here have no field for it. The mesh counts
  // faces from 0, so the second face, number 2 for a plug-in, is the one that reads reversed
  // below.
  Group_GetModel(&group_)->faceSet->SetFlagBit(1, 1);
  HostFaceBlock f{};
  f.number = 1;
  // The -1 in each slot shows that the read clears the slots a short face does not use.
  std::fill(f.index, f.index + 4, -1);
  ASSERT_EQ(Call(kHost_GETF, f), 0);
  EXPECT_EQ(f.vertexCount, 1);
  EXPECT_EQ(std::vector<std::int32_t>(f.index, f.index + 4), (std::vector<std::int32_t>{3, 0, 0, 0}));
  f.number = 2;
  ASSERT_EQ(Call(kHost_GETF, f), 0);
  // Only the three indices in use are turned round, {1, 2, 3} to {3, 2, 1}. The unused slot stays
  // last and reads 0; it is not moved to the front.
  EXPECT_EQ(std::vector<std::int32_t>(f.index, f.index + 4), (std::vector<std::int32_t>{3, 2, 1, 0}));
}

TEST_F(GeometryCallbackTest, ArrayReadsStopAtTheLastVertex) {
  Begin(0);
  for (int i = 0; i < 12; ++i) AddVertex(i, 0, 0);
  std::vector<double> positions(30, -7);
  HostVertexArrayBlock garv{};
  // Of the ten vertices asked for from number 8, only 8 to 12 exist, so the count comes back as 5.
  // Vertex 8 was added with x = 7 and lands at positions[0]; vertex 12 has x = 11 and lands at
  // positions[12]. The buffer has room for all ten, and its -7 shows where writing stopped.
  garv.first = 8;
  garv.count = 10;
  garv.positions = positions.data();
  ASSERT_EQ(Call(kHost_GARV, garv), 0);
  EXPECT_EQ(garv.count, 5);
  EXPECT_EQ(positions[0], 7);
  EXPECT_EQ(positions[12], 11);
  EXPECT_EQ(positions[15], -7);  // nothing past the fifth
  // A vertex without texture coordinates reads zeros.
  HostVertexBlock v{};
  v.number = 12;
  std::fill(v.texture, v.texture + 3, -1.0);
  ASSERT_EQ(Call(kHost_GETV, v), 0);
  EXPECT_EQ(v.position[0], 11);
  EXPECT_EQ(std::vector<double>(v.texture, v.texture + 3), (std::vector<double>{0, 0, 0}));
  // Begin(0) asked for no colours, so the 10, 20, 30 that AddVertex sent are not kept and the
  // vertex reads as opaque white.
  EXPECT_EQ(std::vector<int>(v.colour, v.colour + 4), (std::vector<int>{255, 255, 255, 255}));
}

TEST_F(GeometryCallbackTest, TheGeometryWordIsSetOnceForAGeometry) {
  Begin((1u << 31) | (1u << 29));
  EXPECT_EQ(groups_.words[&group_], kGeometrySet | kGeometryColours | kGeometryTexture);
  // A second 'ADDG' with no 'RSET' before it. It answers 0, but its different flags do not reach
  // the geometry word that the first one set.
  HostGeometryFlagsBlock addg{};
  addg.flags = 1u << 30;
  ASSERT_EQ(Call(kHost_ADDG, addg), 0);
  EXPECT_EQ(groups_.words[&group_], kGeometrySet | kGeometryColours | kGeometryTexture);
  // Colours are kept as given.
  AddVertex(1, 2, 3);
  HostVertexBlock v{};
  v.number = 1;
  ASSERT_EQ(Call(kHost_GETV, v), 0);
  EXPECT_EQ(std::vector<int>(v.colour, v.colour + 4), (std::vector<int>{255, 10, 20, 30}));
}

TEST_F(GeometryCallbackTest, WeightMapsAndGroupsByNumber) {
  Begin(0);
  HostWeightMapBlock w{};
  // Number 0 asks how many maps there are, and the answer replaces it in the same field: 3, the
  // double's weightMaps.
  ASSERT_EQ(Call(kHost_GETW, w), 0);
  EXPECT_EQ(w.number, 3);
  w.number = 2;
  ASSERT_EQ(Call(kHost_GETW, w), 0);
  // The name is a counted string: its first byte is the length and the text follows without a
  // terminator. Map 2 is the second entry of the double's weights, 0.5.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.name + 1), w.name[0]), "Map 2");
  EXPECT_EQ(*static_cast<const float*>(w.data), 0.5f);
  // One past the three maps, so it is refused.
  w.number = 4;
  EXPECT_EQ(Call(kHost_GETW, w), kPlugInBadRecordErr);
  HostGroupBlock g{};
  g.selector = 1;
  EXPECT_EQ(Call(kHost_GETG, g), 12000);
}

// Numbers a plug-in passes are checked against the lists before anything is
// read or written.
TEST_F(GeometryCallbackTest, NumbersOutsideTheirListsAnswerAndChangeNothing) {
  Cube();
  // Three refusals against a cube of eight vertices: a count above the four index slots, an index
  // past the last vertex, and index 0, which is below the first number. The face count afterwards
  // shows that none left a partial face.
  EXPECT_EQ(AddFace({1, 2, 3, 4}, 5), kHostNoGeometryErr);
  EXPECT_EQ(AddFace({1, 2, 9}), kHostNoGeometryErr);
  EXPECT_EQ(AddFace({0, 1, 2}), kHostNoGeometryErr);
  EXPECT_EQ(FaceCount(), 6);
  for (std::int32_t number : {0, 9, -1}) {
    HostVertexBlock v{};
    v.number = number;
    EXPECT_EQ(Call(kHost_GETV, v), kHostNoGeometryErr) << number;
    HostFaceBlock f{};
    // Nine is one past the vertices but the cube has six faces, so the face read uses 7, the first
    // number past its own list.
    f.number = number == 9 ? 7 : number;
    EXPECT_EQ(Call(kHost_GETF, f), kHostNoGeometryErr) << number;
  }
  HostVertexArrayBlock garv{};
  garv.first = 9;
  garv.count = 1;
  EXPECT_EQ(Call(kHost_GARV, garv), kHostNoGeometryErr);
  garv.first = 1;
  // A negative count answers a different error from a start outside the list: the record itself is
  // malformed, whatever the geometry holds.
  garv.count = -1;
  EXPECT_EQ(Call(kHost_GARV, garv), kPlugInBadRecordErr);
  HostFaceArrayBlock garf{};
  garf.first = 7;
  garf.count = 1;
  EXPECT_EQ(Call(kHost_GARF, garf), kHostNoGeometryErr);
  // The third face is bad: two stay, the count field is left.
  const std::int16_t counts[4] = {3, 3, 3, 3};
  // Four slots a face even for triangles, with the fourth left 0. The third face names vertex 12
  // of 8 and stops the call. The fourth face is valid but is not reached, so the total goes from 6
  // to 8.
  const std::int32_t indices[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 12, 0, 1, 2, 3, 0};
  HostAddFaceArrayBlock aarf{};
  aarf.count = 4;
  aarf.vertexCounts = counts;
  aarf.indices = indices;
  aarf.added = -5;
  EXPECT_EQ(Call(kHost_AARF, aarf), kHostNoGeometryErr);
  EXPECT_EQ(aarf.added, -5);
  EXPECT_EQ(FaceCount(), 8);
  aarf.count = -1;
  EXPECT_EQ(Call(kHost_AARF, aarf), kPlugInBadRecordErr);
  HostAddVertexArrayBlock aarv{};
  aarv.count = -2;
  EXPECT_EQ(Call(kHost_AARV, aarv), kPlugInBadRecordErr);
}

TEST_F(GeometryCallbackTest, TheSecondTextureSetStaysWithinTheVertices) {
  // Texture sets are served only while the group's switch is on; the end of this test turns it off
  // to show the refusal.
  groups_.textureSwitch = true;
  Cube();
  float coordinates[9] = {0.1f, 0.2f, 0, 0.3f, 0.4f, 0, 0.5f, 0.6f, 0};
  HostTextureSetBlock st{};
  st.subCode = kTextureSetStore;
  st.set = 1;
  // Vertices 7, 8 and 9 of a cube with 8: the range runs one past the end, and the store is
  // refused whole instead of being cut short as reads are.
  st.first = 7;
  st.count = 3;
  st.coordinates = coordinates;
  EXPECT_EQ(Call(kHost_EXUV, st), kPlugInBadRecordErr);
  // Asks how many further sets exist, and the answer comes back in set. The 0 shows that the
  // refused store did not leave an empty set behind.
  HostTextureSetBlock count{};
  count.subCode = kTextureSetCount;
  ASSERT_EQ(Call(kHost_EXUV, count), 0);
  EXPECT_EQ(count.set, 0);
  // Now 6 to 8, which just fits: the three triples belong to vertices 6, 7 and 8.
  st.first = 6;
  ASSERT_EQ(Call(kHost_EXUV, st), 0);
  ASSERT_EQ(Call(kHost_EXUV, count), 0);
  EXPECT_EQ(count.set, 1);
  float read[12] = {};
  HostTextureSetBlock gt{};
  gt.subCode = kTextureSetRead;
  gt.set = 1;
  // Four are asked for from vertex 7, but only 7 and 8 exist, so two are read. read[0] is the
  // first value of the second stored triple, and read[4] the second value of the third.
  gt.first = 7;
  gt.count = 4;
  gt.coordinates = read;
  ASSERT_EQ(Call(kHost_EXUV, gt), 0);
  EXPECT_EQ(gt.count, 2);
  EXPECT_EQ(read[0], 0.3f);
  EXPECT_EQ(read[4], 0.6f);
  st.first = 0;
  EXPECT_EQ(Call(kHost_EXUV, st), kPlugInBadRecordErr);
  groups_.textureSwitch = false;
  // The range is valid again, so this refusal comes from the switch alone.
  st.first = 1;
  EXPECT_EQ(Call(kHost_EXUV, st), kPlugInBadRecordErr);
}

TEST_F(GeometryCallbackTest, AResetThatCannotStartLeavesTheGeometryAsItWas) {
  Cube();
  // Building the cube left this bit up. It is cleared so that a failed reset that raised it would
  // be noticed.
  instance_->stateFlags &= ~(1u << kPlugInGeometryStale);
  // With no group services installed the reset cannot start. It must find this out before it
  // touches the mesh, or the six faces would be gone.
  GroupPlugIns::Install(nullptr);
  HostResetBlock reset{};
  EXPECT_EQ(Call(kHost_RSET, reset), kPlugInMemoryErr);
  EXPECT_FALSE(instance_->stateFlags & (1u << kPlugInGeometryStale));
  GroupPlugIns::Install(&groups_);
  EXPECT_EQ(FaceCount(), 6);
}

TEST_F(GeometryCallbackTest, AnInstanceOnAnotherElementBuildsNothing) {
  Element light;
  Element_InitFull(&light, kKindLight);
  // The model callbacks build on groups only. On a light, the building calls answer 0 and do
  // nothing, leaving index at -3, while a read answers that there is no geometry. No mesh is asked
  // for either.
  instance_->element = &light;
  HostResetBlock reset{};
  EXPECT_EQ(Call(kHost_RSET, reset), 0);
  HostAddVertexBlock v{};
  v.index = -3;
  EXPECT_EQ(Call(kHost_ADDV, v), 0);
  EXPECT_EQ(v.index, -3);
  HostVertexBlock get{};
  get.number = 1;
  EXPECT_EQ(Call(kHost_GETV, get), kHostNoGeometryErr);
  EXPECT_TRUE(meshes_.made.empty());
  // The light is local to this test, so the instance must point at the group again before TearDown
  // frees it.
  instance_->element = &group_;
}

}  // namespace
}  // namespace plugin_test

namespace plugin_test {
namespace {

class RecordingGroupPlugIns : public GroupPlugInsDouble {
 public:
  void FillObjectHeaderRecord(Element* element, void* record) override {
    // Marks the whole record, so a test can tell the words the host writes afterwards from those
    // it leaves. The record must have room for at least 608 bytes.
    std::memset(record, 0xAB, 608);
    filled.push_back(element);
  }
  void FillMapRecord(Element*, std::int32_t kind, void* record) override {
    std::memcpy(record, &kind, sizeof kind);
  }
  std::vector<Element*> filled;
};

class RecordCallbackTest : public GeometryCallbackTest {
 protected:
  void SetUp() override {
    GeometryCallbackTest::SetUp();
    // Replaces the plain double that the base has just installed. From here on the services write
    // into recording_, not into groups_; the base TearDown uninstalls it.
    GroupPlugIns::Install(&recording_);
  }
  RecordingGroupPlugIns recording_;
};

TEST_F(RecordCallbackTest, TheHeaderCarriesTheCountsAndTheMapRecordsTheirKind) {
  groups_.words.clear();
  HostResetBlock reset{};
  ASSERT_EQ(Call(kHost_RSET, reset), 0);
  for (int i = 0; i < 3; ++i) AddVertex(i, 0, 0);
  HostRecordBlock b{};
  ASSERT_EQ(Call(kHost_GINF, b), 0);
  ASSERT_NE(b.record, nullptr);
  std::int32_t counts[3];
  // The header is filled by the service first, and the host then writes the vertex and face counts
  // over its first two words. The third word still holds the marker, so nothing more was
  // overwritten.
  std::memcpy(counts, b.record, sizeof counts);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(counts[2], std::int32_t(0xABABABAB));
  EXPECT_EQ(recording_.filled, std::vector<Element*>{&group_});
  struct {
    std::uint32_t code;
    std::int32_t kind;
  } maps[] = {{kHost_TMAP, 5}, {kHost_BMAP, 1}, {kHost_RMAP, 11}};
  // Each code asks the service for its own map kind, which the double echoes in the record's first
  // word. A mixed-up pair would show here as the wrong number.
  for (const auto& m : maps) {
    HostRecordBlock r{};
    ASSERT_EQ(Call(m.code, r), 0);
    std::int32_t kind = 0;
    std::memcpy(&kind, r.record, sizeof kind);
    EXPECT_EQ(kind, m.kind);
  }
  // An instance on another element gets no record.
  Element light;
  Element_InitFull(&light, kKindLight);
  instance_->element = &light;
  HostRecordBlock none{};
  EXPECT_EQ(Call(kHost_GINF, none), 0);
  EXPECT_EQ(none.record, nullptr);
  instance_->element = &group_;
}

}  // namespace
}  // namespace plugin_test

namespace plugin_test {
namespace {

// The kit's cube plug-in driven through its life on a group.
class CubePlugInTest : public PlugInHostTest {
 protected:
  void SetUp() override {
    PlugInHostTest::SetUp();
    // The scene runs for the whole life of the group and the instance, so TearDown stops it only
    // after both have been emptied.
    Scene_Start();
    DisplayMeshes::Install(&meshes_);
    GroupPlugIns::Install(&groups_);
    Element_InitFull(&group_, kKindGroup);
    const fs::path file = Install("cube.plm", "cube.plm");
    const Atlas::FS_Locator location(file.c_str());
    // Unlike the fixtures above, this one needs a real library, as the tests call into the
    // plug-in's own code.
    const std::int32_t library = PlugInLibraryFor(kPlugInKindModel, location);
    ASSERT_NE(library, 0);
    instance_ = PlugInInstanceNew(kPlugInKindModel, location, library, PlugInHostCallbackModel, &group_,
                                  kPlugInCreatorModel, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance_);
  }
  void TearDown() override {
    // The instance goes first, while the group it points to still has its mesh and channels.
    PlugInFreeAll();
    Group_SetModel(&group_, nullptr);
    ChannelList_Free(Element_GetChannels(&group_));
    // The list has just been freed, so the group must not keep a pointer to it.
    Element_SetChannels(&group_, nullptr);
    PlugInStatusClose();
    ChangeQueue_Clear();
    DisplayMeshes::Install(nullptr);
    GroupPlugIns::Install(nullptr);
    Scene_Stop();
    PlugInHostTest::TearDown();
  }
  bool Logged(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  MeshesDouble meshes_;
  GroupPlugInsDouble groups_;
  GroupElement group_;
  PlugInInstance* instance_ = nullptr;
};

TEST_F(CubePlugInTest, GeneratingBuildsTheCubeUnderTheGroupsFlags) {
  HostResetBlock reset{instance_};
  ASSERT_EQ(PlugInHostCallbackModel(kHost_RSET, sizeof reset, &reset), 0);
  // Drops what was logged up to here, so that the log read below belongs to the generate call.
  TakeLog();
  ASSERT_TRUE(PlugInCallGenerateModel(instance_));
  const auto log = TakeLog();
  // The plug-in logs its flags in hexadecimal: 40000000 is bit 30, the flag Cube() passes in the
  // tests above.
  EXPECT_TRUE(Logged(log, "GENM groups 0 flags 40000000")) << ::testing::PrintToString(log);
  EXPECT_TRUE(Logged(log, "GENM built"));
  GroupDisplayMesh* mesh = Group_GetModel(&group_);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertices->Count(), 8);
  ASSERT_NE(mesh->faceSet, nullptr);
  EXPECT_EQ(mesh->faceSet->PolygonCount(), 6);
  for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(mesh->faceSet->VertexCountOf(i), 4);
  // The group keeps normals (its option 13), at unit length; no colours.
  ASSERT_NE(mesh->vertexNormals, nullptr);
  double n[4] = {};
  // The mesh counts from 0, so 7 is the eighth vertex, the corner at (1, 1, 1). Its normal at unit
  // length has 1 / sqrt(3), about 0.577, in each component.
  mesh->vertexNormals->Get(7, n);
  EXPECT_NEAR(n[0], 1 / std::sqrt(3.0), 1e-6);
  EXPECT_EQ(mesh->colours, nullptr);
  EXPECT_EQ(groups_.words[&group_], kGeometrySet | kGeometryNormals);
}

TEST_F(CubePlugInTest, ChannelsOfEveryTypeAreDeclaredUnderALabel) {
  // Channels can be declared between this call and CustomChannels_End, so the plug-in's init call
  // is made inside the pair.
  CustomChannels_Begin(&group_, 0, 0, 0, 0, 0, 10000);
  TakeLog();
  ASSERT_TRUE(PlugInCallInitChannels(instance_));
  CustomChannels_End();
  const auto log = TakeLog();
  std::int32_t declared = 0;
  for (const std::string& line : log)
    if (line.rfind("ACHN ", 0) == 0) {
      ++declared;
      // The last five characters of a declaration's line are the host's answer; 0 means it was
      // accepted.
      EXPECT_EQ(line.substr(line.size() - 5), " -> 0") << line;
    }
  EXPECT_EQ(declared, 10);
  std::int32_t values = 0, folders = 0;
  // Ten declarations leave nine channels in the group's list, one folder and eight with values, so
  // the number of calls and the number of channels must not be expected to match.
  for (Channel* c = Element_GetChannels(&group_); c; c = Channel_Next(c))
    (c->valueKind == ChannelFolder ? folders : values) += 1;
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(values, 8);
  EXPECT_TRUE(instance_->stateFlags & (1u << kPlugInChannelsChanged));
}

}  // namespace
}  // namespace plugin_test
