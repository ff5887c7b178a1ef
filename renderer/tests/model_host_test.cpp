// The model plug-ins' callback on groups built by hand: its table and
// checks, reading groups, building the output group and starting new ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "geometry_fixture.h"
#include "renderer/Source/FrameSetup.h"
#include "renderer/Source/GroupFinish.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/ModelHost.h"
#include "renderer/Source/PluginCallbacks.h"
#include "renderer/Source/UMemory.h"

namespace {

// Gives each test a source group that is also the output group, so vertices and facets added
// through the host land in source_ until a call starts a new group.
class ModelHostTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    source_ = InitGroup(-1, nullptr, true);
    source_->flags |= kGroupPrepare;
    context_.source = context_.output = source_;
    // The host finds its context through this pointer, which Call also puts at the front of each
    // record.
    context_.header.refcon = &context_;
  }
  void TearDown() override {
    ReleasePluginTempBlocks();
    GeometryTest::TearDown();
  }
  // Sends a record to the host as a plug-in would. The context pointer overwrites the first
  // pointer-sized bytes, so R must begin with that field, and whatever a test put there is lost.
  template <class R>
  std::int32_t Call(std::uint32_t code, R& record) {
    *reinterpret_cast<void**>(&record) = &context_;
    return ModelHost(code, sizeof record, &record);
  }
  // Answers the new vertex's number, counted from 1, or the host's error code negated, so one
  // comparison with the expected number covers both.
  std::int32_t AddVertex(double x, double y, double z) {
    HostAddVertexBlock v{};
    v.position[0] = x, v.position[1] = y, v.position[2] = z;
    const std::int32_t answer = Call(kHost_ADDV, v);
    return answer == 0 ? v.index : -answer;
  }
  // The numbers count from 1. Slots not given stay 0, which the host reads as the end of the list;
  // count may differ from how many numbers are passed, but they must fit the record's index slots.
  std::int32_t AddFace(std::int16_t count, std::initializer_list<std::int32_t> numbers) {
    HostAddFaceBlock f{};
    f.vertexCount = count;
    int k = 0;
    for (std::int32_t n : numbers) f.index[k++] = n;
    return Call(kHost_ADDF, f);
  }
  // Facets hold pointers to their vertices; this turns one back into the number a plug-in uses,
  // one above the index.
  std::uint32_t Number(GroupRec* g, const Coord* c) { return GetIndexCoord(g, c) + 1; }
  static std::vector<GroupRec*> List() {
    std::vector<GroupRec*> out;
    for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) out.push_back(g);
    return out;
  }

  GroupRec* source_ = nullptr;
  ModelPluginContext context_;
};

TEST_F(ModelHostTest, TheTableSizesRefconsAndAbort) {
  HostCheckBlock check{&context_, kHost_ALOC, 0};
  // A byte short of the 16 the record needs. 3 is the answer for a bad call, and also the one
  // 'CHEK' gives for a code its host does not serve.
  EXPECT_EQ(ModelHost(kHost_CHEK, 15, &check), 3);
  for (std::uint32_t code : {kHost_ALOC, kHost_GETV, kHost_PMAL, kHost_RSET, kHost_EXUV, kHost_RMAP}) {
    check.code = code;
    EXPECT_EQ(ModelHost(kHost_CHEK, sizeof check, &check), 0) << Atlas::FourCCText(code);
  }
  check.code = kHost_GETV;
  EXPECT_EQ(FlareHost(kHost_CHEK, sizeof check, &check), 3);
  check.code = kHost_GLNK;  // the animation program's, not the renderer's
  EXPECT_EQ(ModelHost(kHost_CHEK, sizeof check, &check), 3);

  std::vector<std::uint8_t> record(1024, 0);
  void* refcon = &context_;
  // With a valid context in place, the refusals below can only come from the code or the size.
  std::memcpy(record.data(), &refcon, sizeof refcon);
  // Calling a code the host does not know answers 2, unlike asking about it with 'CHEK', which
  // answers 3.
  EXPECT_EQ(ModelHost(kHost_GLNK, 1024, record.data()), 2);
  // One below each handler's minimum is refused before anything is read.
  const struct {
    std::uint32_t code, minimum;
  } minimums[] = {{kHost_CREA, 16}, {kHost_MMAL, 24}, {kHost_ALOC, 40}, {kHost_STAT, 544}, {kHost_RSET, 8},
                  {kHost_GETC, 56}, {kHost_GETG, 424}, {kHost_CPYG, 32}, {kHost_DUPG, 280}, {kHost_DELG, 16},
                  {kHost_GETD, 32}, {kHost_GETV, 120}, {kHost_ADDV, 120}, {kHost_GETF, 48}, {kHost_ADDF, 32},
                  {kHost_GATR, 24}, {kHost_EXUV, 40}};
  for (const auto& m : minimums)
    EXPECT_EQ(ModelHost(m.code, m.minimum - 1, record.data()), 3) << Atlas::FourCCText(m.code);
  EXPECT_EQ(source_->coordCount, 0u);

  // Only one pointer long although 1024 bytes are claimed: the host must refuse the null context
  // before it reads further.
  HostCallbackBlock none{nullptr};
  for (std::uint32_t code : {kHost_ORES, kHost_CRES, kHost_RSET, kHost_ADDV, kHost_GETG, kHost_GATR})
    EXPECT_EQ(ModelHost(code, 1024, &none), 3) << Atlas::FourCCText(code);
  HostCallbackBlock plain{&context_};
  EXPECT_EQ(ModelHost(kHost_RSET, 8, &plain), 0);

  // Once an error has been raised, even a well-formed call answers 4 and leaves its record alone.
  // This stands last because the calls before it need a state without errors.
  UEInternalError(Atlas::MakeFourCC("TEST"), 1, 0, nullptr);
  HostCreatorBlock creator{&context_, 0, 0};
  EXPECT_EQ(ModelHost(kHost_CREA, sizeof creator, &creator), 4);
  EXPECT_EQ(creator.kind, 0u);
}

TEST_F(ModelHostTest, AllocateChecksTheBlocksAndRoundsTheSize) {
  void* block = AllocateMemoryBlock(16);
  context_.header.data = block;
  context_.header.dataSize = 16;
  HostAllocBlock a{};
  // The block named in the record must be the one the context holds; otherwise the call fails and
  // neither pointer nor size changes.
  a.data = &a;  // not the instance block
  a.dataSize = 64;
  EXPECT_EQ(Call(kHost_ALOC, a), 3);
  EXPECT_EQ(context_.header.data, block);
  EXPECT_EQ(context_.header.dataSize, 16);
  a.data = block;
  // 13 rounds up to 16, for the first block as for the second, which did not exist before and is
  // allocated here.
  a.dataSize = 13;
  a.secondSize = 13;
  EXPECT_EQ(Call(kHost_ALOC, a), 0);
  EXPECT_EQ(context_.header.dataSize, 16);
  EXPECT_EQ(context_.header.secondSize, 16);
  EXPECT_EQ(a.secondData, context_.header.secondData);
  EXPECT_NE(a.secondData, nullptr);
  // Released through the context and not through the local pointer, as the context holds the
  // current address after a resize.
  ReleaseMemoryBlock(context_.header.secondData);
  ReleaseMemoryBlock(context_.header.data);
}

TEST_F(ModelHostTest, FacetsTakeTheirVerticesFromTheOutputGroup) {
  // Each number is checked as it is handed out, because the facets below refer to vertices by
  // these numbers.
  for (int k = 0; k < 9; ++k) ASSERT_EQ(AddVertex(k, k % 3, 5), k + 1);
  ASSERT_EQ(source_->coordCount, 9u);

  // A 0 ends the list: count 4 with 5, 6, 0, 9 is a line of two vertices.
  EXPECT_EQ(AddFace(4, {5, 6, 0, 9}), 0);
  ASSERT_EQ(source_->facetCount, 1u);
  Facet* line = Facets(source_)[0];
  EXPECT_EQ(FacetVertexCount(line), 2u);
  EXPECT_EQ(Number(source_, line->vertex[0]), 5u);
  EXPECT_EQ(Number(source_, line->vertex[1]), 6u);

  // A number past the vertices is the host's error, and nothing is added.
  EXPECT_EQ(AddFace(3, {1, 2, 10}), 3);
  EXPECT_EQ(ErrorId(), "HOST 1");
  EXPECT_EQ(source_->facetCount, 1u);
}

TEST_F(ModelHostTest, AQuadStartsAfterTwoEqualCornersInARow) {
  const double corners[5][3] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {1, 1, 5}, {0, 1, 5}};
  for (const auto& p : corners) AddVertex(p[0], p[1], p[2]);
  // Corners 2 and 3 coincide (vertices 3 and 4): stored as 3, 4, 1, 2.
  ASSERT_EQ(AddFace(4, {2, 3, 4, 5}), 0);
  ASSERT_GE(source_->facetCount, 1u);
  const Facet* f = Facets(source_)[0];
  EXPECT_EQ(Number(source_, f->vertex[0]), 4u);
  // Vertices 4, 5 and 2 are (1,1), (0,1) and (1,0), a triangle with an area. Starting at vertex 2
  // would have given (1,0), (1,1), (1,1), which has none. The fourth slot is left unchecked, so
  // the test does not depend on whether the quad stays whole.
  EXPECT_EQ(Number(source_, f->vertex[1]), 5u);
  EXPECT_EQ(Number(source_, f->vertex[2]), 2u);
}

// A point uses one index slot, and slots 2 and 3 carry its two sizes as float bits. Each case adds
// a point and reads both stored half widths.
TEST_F(ModelHostTest, PointSizesComeFromTheRecordOrTheGroup) {
  gRenderScene.SubsampleCount = 4;
  source_->wireHalfWidth = 1.25f;
  AddVertex(0, 0, 5);
  struct Case {
    const char* name;
    std::uint32_t groupFlags;
    // A second size of 0 takes over the first: 0.005 is raised to 0.5, times 4 gives 2, and both
    // slots hold 2. Without a first size the second is ignored, even when it is 3.
    float first, second;
    float want0, want1;
  } cases[] = {
      {"a tiny size becomes 0.5, times the oversampling", 0, 0.005f, 0, 2.0f, 2.0f},
      {"sizes given are scaled", 0, 0.25f, 1.0f, 1.0f, 4.0f},
      {"no size: the group's", 0, 0, 3, 1.25f, 1.25f},
      {"world widths keep their sizes; 0 is the group's", kGroupWorldWidths, 0.5f, -1, 0.5f, 1.25f},
  };
  for (const Case& c : cases) {
    // The flag is cleared first so that no case inherits it from the one before.
    source_->flags = (source_->flags & ~kGroupWorldWidths) | c.groupFlags;
    HostAddFaceBlock f{};
    f.vertexCount = 1;
    f.index[0] = 1;
    // Copied as bytes because the slots are integers; an assignment would convert 0.25 to 0.
    std::memcpy(&f.index[2], &c.first, 4);
    std::memcpy(&f.index[3], &c.second, 4);
    ASSERT_EQ(Call(kHost_ADDF, f), 0) << c.name;
    const Facet* point = Facets(source_).back();
    EXPECT_FLOAT_EQ(FacetHalfWidth(point, 2), c.want0) << c.name;
    EXPECT_FLOAT_EQ(FacetHalfWidth(point, 3), c.want1) << c.name;
  }
}

TEST_F(ModelHostTest, GroupsAreReadByIndexAndOnlyByTheirOwnHandles) {
  source_->flags |= kGroupWantsNormals | kGroupWantsTexture;
  // Children are the groups that follow the source in the scene's list. Selector 0 is the source
  // itself, 1 the first child, so the order of the MakeGroup calls matters.
  source_->childCount = 2;
  GroupRec* child = MakeGroup();
  child->flags |= kGroupStoresNormals | kGroupStoresTexture;
  AddCoord(child, 1, 2, 3);
  MakeGroup();

  HostGroupBlock g{};
  ASSERT_EQ(Call(kHost_GETG, g), 0);
  EXPECT_EQ(g.flags, 0x60000000u);
  EXPECT_EQ(g.group, reinterpret_cast<PlugInObjectId>(source_));
  g.selector = 1;
  ASSERT_EQ(Call(kHost_GETG, g), 0);
  EXPECT_EQ(g.group, reinterpret_cast<PlugInObjectId>(child));
  EXPECT_EQ(g.vertexCount, 1);
  // Texture coordinates the plug-in did not give are the renderer's own.
  EXPECT_EQ(g.flags, 0x40000000u | 0x20000000u | 0x08000000u);
  g.selector = 3;  // past the child count
  EXPECT_EQ(Call(kHost_GETG, g), 3);
  // The count now allows selector 3, but only two groups follow the source, so the walk must also
  // stop at the end of the list.
  source_->childCount = 5;  // past the list's end
  EXPECT_EQ(Call(kHost_GETG, g), 3);

  HostVertexBlock v{};
  v.group = reinterpret_cast<PlugInObjectId>(child);
  v.number = 1;
  ASSERT_EQ(Call(kHost_GETV, v), 0);
  EXPECT_EQ(v.position[2], 3);
  v.number = 0;
  EXPECT_EQ(Call(kHost_GETV, v), 3);
  // A made-up handle is no group: nothing is read or written.
  HostVertexBlock made{};
  // A handle is a group's address given as a number. It has to be matched against known groups
  // before it is used, since following this one would read arbitrary memory.
  made.group = 0x12345678;
  made.number = 1;
  // A marker value: still 7 after the refused call, it shows that the record was not written.
  made.position[0] = 7;
  EXPECT_EQ(Call(kHost_GETV, made), 3);
  EXPECT_EQ(made.position[0], 7);
  HostRecordBlock r{};
  r.object = 0x12345678;
  EXPECT_EQ(Call(kHost_GATR, r), 3);
  EXPECT_EQ(r.record, nullptr);
}

TEST_F(ModelHostTest, TheSourceHandleReadsTheOutputGroup) {
  AddVertex(1, 2, 3);
  HostNewGroupBlock c{};
  // With no group named, the new one is modelled on the plug-in's own and becomes the output, so
  // later vertices no longer go to source_.
  ASSERT_EQ(Call(kHost_CPYG, c), 0);
  GroupRec* output = context_.output;
  ASSERT_NE(output, source_);
  AddVertex(4, 5, 6);
  HostVertexBlock v{};
  v.group = reinterpret_cast<PlugInObjectId>(source_);
  v.number = 1;
  ASSERT_EQ(Call(kHost_GETV, v), 0);
  // The record names the source, yet vertex 1 is the one at (4, 5, 6) from the output group, not
  // the one at (1, 2, 3).
  EXPECT_EQ(v.position[0], 4);
  EXPECT_EQ(output->coordCount, 1u);
  EXPECT_EQ(source_->coordCount, 1u);
}

TEST_F(ModelHostTest, OverrideRecordsAreHandedOutAndMarked) {
  const struct {
    std::uint32_t code, bit;
    std::size_t offset;
  } records[] = {
      {kHost_GINF, kOverrideInfo, offsetof(GroupOverrideBlock, info)},
      {kHost_GBLR, kOverrideBlur, offsetof(GroupOverrideBlock, blur)},
      {kHost_GATR, kOverrideAttributes, offsetof(GroupOverrideBlock, attributes)},
      {kHost_TATR, kOverrideTextureAttributes1, offsetof(GroupOverrideBlock, textureAttributes1)},
      {kHost_BATR, kOverrideTextureAttributes2, offsetof(GroupOverrideBlock, textureAttributes2)},
      {kHost_TMAP, kOverrideTextureMap1, offsetof(GroupOverrideBlock, textureMap1)},
      {kHost_BMAP, kOverrideTextureMap2, offsetof(GroupOverrideBlock, textureMap2)},
      {kHost_RMAP, kOverrideReflectionMap, offsetof(GroupOverrideBlock, reflectionMap)},
  };
  for (const auto& rec : records) {
    // Cleared for each record, so that a call is seen to set its own bit and no other.
    source_->overrides->presence = 0;
    HostRecordBlock r{};
    r.object = reinterpret_cast<PlugInObjectId>(source_);
    ASSERT_EQ(Call(rec.code, r), 0) << Atlas::FourCCText(rec.code);
    EXPECT_EQ(source_->overrides->presence, rec.bit) << Atlas::FourCCText(rec.code);
    // The pointer leads into the group's own override block, not to a copy, so what a plug-in
    // writes there takes effect directly. That is why handing a record out already marks it as
    // present.
    EXPECT_EQ(r.record, reinterpret_cast<unsigned char*>(source_->overrides) + rec.offset);
  }
  HostGeneratedGroupBlock del{nullptr, reinterpret_cast<PlugInObjectId>(source_)};
  ASSERT_EQ(Call(kHost_DELG, del), 0);
  // Deleting clears the flag that has the group prepared; the test still reads the group
  // afterwards.
  EXPECT_EQ(source_->flags & kGroupPrepare, 0u);
}

TEST_F(ModelHostTest, ADuplicateIsTheGroupMovedByTheTransform) {
  GroupRec* model = MakeGroup();
  model->flags |= kGroupPrepare | kGroupPluginChild;
  AddCoord(model, 1, 0, 5);
  AddCoord(model, 0, 1, 5);
  AddCoord(model, 0, 0, 5);
  AddFacet(model, {0, 1, 2});
  HostDuplicateGroupBlock d{};
  d.group = model;
  // Elements 0, 5, 10 and 15 are the diagonal, so both matrices start as the identity. Element 12
  // is the x translation, which takes the first vertex from x = 1 to 11.
  for (int k = 0; k < 4; ++k) d.transform[5 * k] = d.blurTransform[5 * k] = 1;
  d.transform[12] = 10;  // moved along x
  ASSERT_EQ(Call(kHost_DUPG, d), 0);
  GroupRec* copy = static_cast<GroupRec*>(d.newGroup);
  ASSERT_EQ(copy, context_.output);
  copy->flags |= kGroupPluginChild;  // kept for the test rather than projected
  // Finishing gives up the output pointer, so the copy is checked through the pointer saved
  // before.
  PluginCompleteGroup(&context_);
  EXPECT_EQ(context_.output, nullptr);
  ASSERT_EQ(copy->coordCount, 3u);
  ASSERT_EQ(copy->facetCount, 1u);
  EXPECT_EQ(GetCoordIndex(copy, 0)->position[0], 11);
  EXPECT_EQ(GetCoordIndex(copy, 1)->position[1], 1);
  // Found among the copy's own vertices: its facets must not keep pointing into the model.
  EXPECT_EQ(Number(copy, Facets(copy)[0]->vertex[1]), 2u);
  // Without a group there is nothing to copy.
  HostDuplicateGroupBlock none{};
  EXPECT_EQ(Call(kHost_DUPG, none), 3);
}

TEST_F(ModelHostTest, SecondTextureSpaceReadsStopAtTheLastVertex) {
  for (int k = 0; k < 5; ++k) AddVertex(k, 0, 5);
  float out[10][3] = {};
  HostTextureSetBlock t{};
  t.subCode = kTextureSetRead;
  t.set = 1;
  t.first = 3;
  t.count = 10;
  t.coordinates = &out[0][0];
  ASSERT_EQ(Call(kHost_EXUV, t), 0);
  // Vertices 3, 4 and 5 are all that remain of the ten asked for. The count is written back as 3,
  // and the fourth row of the buffer keeps its 0.
  EXPECT_EQ(t.count, 3);
  // Without a second space: the position in model space (T1 is the identity here).
  EXPECT_EQ(out[0][0], 2);
  EXPECT_EQ(out[2][0], 4);
  EXPECT_EQ(out[3][0], 0);
  // Vertex numbers start at 1, so 0 is refused and not taken as the first.
  t.first = 0;
  EXPECT_EQ(Call(kHost_EXUV, t), 3);
  t.subCode = kTextureSetStore;
  t.first = 1;
  EXPECT_EQ(Call(kHost_EXUV, t), 3);  // the output group has no second space
}

}  // namespace

namespace {

TEST_F(ModelHostTest, TheCanvasAndGroupData) {
  gRenderScene.SubsampleCount = 4;
  CameraProjection& p = gRenderScene.camera.projection;
  p.offsetOn = true;
  p.offsetX = 2.5;
  p.offsetY = -1;
  p.aspect = 0.75;
  HostCanvasBlock c{};
  ASSERT_EQ(Call(kHost_GETC, c), 0);
  EXPECT_EQ(c.perspective, 1);
  EXPECT_EQ(c.top, -240);
  EXPECT_EQ(c.left, -320);
  EXPECT_EQ(c.width, 640);
  EXPECT_EQ(c.height, 480);
  EXPECT_EQ(c.oversampling, 4);
  EXPECT_EQ(c.scale, 100);
  EXPECT_EQ(c.aspect, 0.75f);
  // Offsets are reported in oversampled units: 2.5 times 4 is 10, and -1 times 4 is -4.
  EXPECT_EQ(c.offset[0], 10);
  EXPECT_EQ(c.offset[1], -4);

  // Group data is shared, not copied; its size is the block's.
  void* block = AllocateMemoryBlock(24);
  // The size passed is 0; reading back gives 24, taken from the block itself.
  HostGroupDataBlock set{nullptr, source_, block, 77, 0};
  ASSERT_EQ(Call(kHost_SETD, set), 0);
  HostGroupDataBlock get{nullptr, source_, nullptr, 0, 0};
  ASSERT_EQ(Call(kHost_GETD, get), 0);
  EXPECT_EQ(get.block, block);
  EXPECT_EQ(get.value, 77u);
  EXPECT_EQ(get.size, 24u);
  // The address of a record that is no group. The call is refused and the stored word stays 77.
  HostGroupDataBlock stranger{nullptr, &get, block, 1, 0};
  EXPECT_EQ(Call(kHost_SETD, stranger), 3);
  EXPECT_EQ(source_->pluginDataWord, 77u);
  // The group shares the block, so its pointer is cleared before the release and does not outlive
  // the memory.
  source_->pluginData = nullptr;
  ReleaseMemoryBlock(block);
}

}  // namespace

namespace {

TEST_F(ModelHostTest, FacetsReadBackWithTheirNumbersAndSizes) {
  for (int k = 0; k < 4; ++k) AddVertex(k, k, 5);
  ASSERT_EQ(AddFace(3, {4, 2, 3}), 0);
  HostAddFaceBlock line{};
  line.vertexCount = 2;
  line.index[0] = 1;
  line.index[1] = 4;
  const float sizes[2] = {0.5f, 0.75f};
  // A line uses two index slots, which leaves slots 2 and 3 for the half widths at its ends.
  std::memcpy(&line.index[2], sizes, sizeof sizes);
  ASSERT_EQ(Call(kHost_ADDF, line), 0);
  ASSERT_EQ(source_->facetCount, 2u);

  HostFaceBlock f{};
  f.group = reinterpret_cast<PlugInObjectId>(source_);
  f.number = 1;
  ASSERT_EQ(Call(kHost_GETF, f), 0);
  EXPECT_EQ(f.vertexCount, 3);
  EXPECT_EQ(f.index[0], 4);
  EXPECT_EQ(f.index[1], 2);
  EXPECT_EQ(f.index[2], 3);
  EXPECT_EQ(f.index[3], 0);
  f.number = 2;
  ASSERT_EQ(Call(kHost_GETF, f), 0);
  EXPECT_EQ(f.vertexCount, 2);
  EXPECT_EQ(f.index[1], 4);
  float back[2];
  std::memcpy(back, &f.index[2], sizeof back);
  // Sizes come back multiplied by the oversampling, so a plug-in that copies them into a new facet
  // unchanged would have them scaled twice.
  EXPECT_FLOAT_EQ(back[0], 0.5f * gRenderScene.SubsampleCount);
  EXPECT_FLOAT_EQ(back[1], 0.75f * gRenderScene.SubsampleCount);
  f.number = 3;
  EXPECT_EQ(Call(kHost_GETF, f), 3);

  // A quad the group cuts in two reads back as two triangles, their
  // free slot 0.
  source_->flags |= kGroupForcedSplit;
  ASSERT_EQ(AddFace(4, {1, 2, 3, 4}), 0);
  ASSERT_EQ(source_->facetCount, 4u);
  for (std::int32_t n : {3, 4}) {
    f.number = n;
    ASSERT_EQ(Call(kHost_GETF, f), 0);
    EXPECT_EQ(f.vertexCount, 3);
    // The record is reused and still held the line's second size in this slot, so the 0 shows that
    // the host writes it for a triangle.
    EXPECT_EQ(f.index[3], 0) << n;
  }
}

}  // namespace

namespace {

TEST_F(ModelHostTest, ANewGroupModelledOnAnOutputGroupThatFinishingDroppedIsRefused) {
  HostNewGroupBlock add{};
  ASSERT_EQ(Call(kHost_ADDG, add), 0);
  ASSERT_NE(add.newGroup, nullptr);
  EXPECT_EQ(add.newGroup, context_.output);
  // The new group has no facets: starting the next one finishes and drops it.
  HostNewGroupBlock copy{};
  copy.group = add.newGroup;
  // The model is gone by the time it is needed. The host has to notice that and must not read the
  // dropped group; no output group is left either.
  EXPECT_EQ(Call(kHost_CPYG, copy), 3);
  EXPECT_EQ(context_.output, nullptr);
  const std::vector<GroupRec*> groups = List();
  // Only the address is compared, since the group it belonged to no longer exists.
  EXPECT_EQ(std::count(groups.begin(), groups.end(), static_cast<GroupRec*>(add.newGroup)), 0);
  // Modelled on the plug-in's own group it starts.
  HostNewGroupBlock own{};
  ASSERT_EQ(Call(kHost_CPYG, own), 0);
  EXPECT_NE(context_.output, nullptr);
}

}  // namespace

namespace {

// An output group with one texture space and the plug-in's coordinates not
// asked for: what lands in the space depends on the group it is modelled on.
GroupRec* TexturedOutput() {
  GroupRec* o = InitGroup(-1, nullptr, false);
  o->flags = (o->flags | kGroupStoresTexture) & ~kGroupWantsTexture;
  // The texture space takes three floats, 12 bytes, right after the base record. The other offsets
  // start behind it, and the record size has to cover them all.
  o->textureOffset[0] = o->textureOffset[1] = kCoordBaseSize;
  o->bumpOffset[0] = o->bumpOffset[1] = o->blurOffset = kCoordBaseSize + 12;
  SetRecordSizes(o, kFacetBaseSize, kCoordBaseSize + 16);
  return o;
}

// Copies the three floats out of the vertex record at the group's texture offset, so the record
// needs no struct of its own.
std::vector<float> FirstSpace(GroupRec* o, std::uint32_t index) {
  const auto* c = reinterpret_cast<const unsigned char*>(GetCoordIndex(o, index));
  std::vector<float> t(3);
  std::memcpy(t.data(), c + o->textureOffset[0], 3 * sizeof(float));
  return t;
}

TEST_F(ModelHostTest, TheModelOfAnAddedGroupIsForgottenByTheNextFrameAndWhenItIsDeleted) {
  HostAddVertexBlock v{};
  v.position[0] = 1, v.position[1] = 2, v.position[2] = 3;
  v.texture[0] = 0.25, v.texture[1] = 0.5, v.texture[2] = 0.75;
  // The renderer's own coordinates are the vertex position here, so the two expected results
  // differ in every component.
  const std::vector<float> renderers = {1, 2, 3}, plugins = {0.25f, 0.5f, 0.75f};

  HostNewGroupBlock add{};
  ASSERT_EQ(Call(kHost_ADDG, add), 0);
  // Replaced by a group with a texture space; the host still remembers which group the 'ADDG' was
  // modelled on, and that decides whose coordinates are stored.
  context_.output = TexturedOutput();
  ASSERT_EQ(Call(kHost_ADDV, v), 0);
  EXPECT_EQ(FirstSpace(context_.output, 0), renderers);

  // The next frame: the plug-in's group is still (or again, at the same
  // address) the source, but no 'ADDG' was made on it in this frame.
  InitFrame();
  context_.output = TexturedOutput();
  ASSERT_EQ(Call(kHost_ADDV, v), 0);
  EXPECT_EQ(FirstSpace(context_.output, 0), plugins);

  GroupRec* model = InitGroup(-1, nullptr, false);
  add.group = model;
  ASSERT_EQ(Call(kHost_ADDG, add), 0);
  ASSERT_EQ(gRenderScene.lastAddModel, model);
  DeleteGroup(model);
  // A remembered address would otherwise match a later group allocated at the same place.
  EXPECT_EQ(gRenderScene.lastAddModel, nullptr);
}

}  // namespace
