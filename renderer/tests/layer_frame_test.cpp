// The layer output's frame cycle: post-processing bands, the layer
// shaders' callbacks, and a band that cannot be stored.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cache_fixture.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/Layers/LayerBandOutput.h"
#include "renderer/Source/Layers/LayerPostProcess.h"
#include "renderer/Source/Layers/LayerSampleAccess.h"
#include "renderer/Source/Layers/LayerShaderBlocks.h"
#include "renderer/Source/Layers/LayerShaderLists.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/TextureMap.h"

namespace {

// Collects bands by passing the same PostBand back to NextPostBand until it returns false, since
// each band is derived from the one before. The cap of 1000 turns an endless sequence into a
// failed size check instead of a hang.
std::vector<PostBand> Bands(std::int32_t sampleRows, std::int32_t pixelRows, std::int32_t F, std::int32_t L) {
  const std::int32_t S[2] = {0, sampleRows}, P[2] = {0, pixelRows};
  std::vector<PostBand> bands;
  PostBand b;
  while (bands.size() < 1000 && NextPostBand(b, S, P, F, L)) bands.push_back(b);
  return bands;
}

TEST(LayerPostBandsTest, BandsOverlapByTwoPixelRowsOfSamples) {
  // F = 1 with 5 of 100 lines: bands of 5 rows, no overlap.
  EXPECT_EQ(PostProcessLines(5, 1), 5);
  std::vector<PostBand> bands = Bands(100, 100, 1, 5);
  ASSERT_EQ(bands.size(), 20u);
  EXPECT_EQ(bands[1].sampleTop, 5);
  EXPECT_EQ(bands[1].sampleBottom, 10);
  EXPECT_EQ(bands[1].pixelTop, 5);
  EXPECT_EQ(bands.back().pixelBottom, 100);
  // F = 3 with 10 lines: 9 kept; bands overlap by 6 sample rows and advance one pixel row.
  const std::int32_t L = PostProcessLines(10, 3);
  // The line count is rounded down to a multiple of F, here from 10 to 9.
  ASSERT_EQ(L, 9);
  // The samples cover two pixel rows more than the output, 36 rows for 10. Each band of 9 sample
  // rows spans three pixel rows and yields one, so the tops go 0, 3, 6 up to 27, and the last band
  // ends at 36.
  bands = Bands(3 * (10 + 2), 10, 3, L);
  ASSERT_EQ(bands.size(), 10u);
  EXPECT_EQ(bands[0].sampleBottom, 9);
  EXPECT_EQ(bands[0].pixelBottom, 1);
  EXPECT_EQ(bands[1].sampleTop, 3);
  EXPECT_EQ(bands[1].sampleBottom, 12);
  EXPECT_EQ(bands[1].pixelTop, 1);
  EXPECT_EQ(bands[1].pixelBottom, 2);
  EXPECT_EQ(bands.back().sampleBottom, 36);
  EXPECT_EQ(bands.back().pixelBottom, 10);
}

TEST(LayerPostBandsTest, TooFewLinesOrRowsEndTheBands) {
  EXPECT_EQ(PostProcessLines(0, 1), 0);
  EXPECT_EQ(PostProcessLines(8, 3), 0);  // fewer than 3F
  // Sample rows that hold no pixel row between the overlaps give no band
  // rather than the same band for ever.
  EXPECT_TRUE(Bands(8, 10, 3, 9).empty());
  // Without pixel rows there is nothing to output, however many sample rows there are.
  EXPECT_TRUE(Bands(100, 0, 1, 5).empty());
}

// A set with one output colour layer of the standard kind, as a shader would make it.
bool AddOutputLayer(LayerPixelState& state, std::int32_t kind) {
  // The new set is the state's first when the state is fresh, which gives its layer the id (1 <<
  // 16) | 1 that the tests use.
  AddSet(state, nullptr);
  TWLayerInfo info;
  std::memset(&info, 0, sizeof info);
  LayerInfoInit(&info);
  info.flags = kLayerOutput;
  info.standardKind = kind;
  return AddLayer(state, &info, nullptr) == 0;
}

// Runs the callbacks inside a started job with a single pixel state, which holds one output layer
// of standard kind 11. Layer output is switched on last, once the layer exists and InitPixDef has
// prepared the pixel. Tests reach the state through the globals theLM, gLayerOutput and
// gRenderScene, as the callbacks do.
class LayerCallbacksTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    StartJob();
    ASSERT_TRUE(InitLayersManager(theLM, 1));
    LayerPixelState& s = theLM.states[0];
    ASSERT_TRUE(AddOutputLayer(s, 11));
    ASSERT_TRUE(InitPixDef(s));
    gRenderScene.LayersOutput = true;
  }
  void TearDown() override {
    gRenderScene.LayersOutput = false;
    // Tests point this at a context they own, which is already gone when TearDown runs.
    gLayerOutput.band = nullptr;
    DestroyLayersManager(theLM);
    EndJob();
    CacheTest::TearDown();
  }
  // Set 1, layer 1: the value is 65537, and kColour + 1 names a second layer that the set does not
  // have.
  static constexpr std::int32_t kColour = (1 << 16) | 1;
};

TEST_F(LayerCallbacksTest, LayerShadeRequests) {
  float data[4] = {0.5f, 0.25f, 1, 0};
  // Each row is a request kind, its slot number or layer id, the data and the expected result. The
  // two rows that succeed leave state behind, slot 16 and the colour layer's data, which the
  // checks after the loop rely on.
  const struct {
    std::int32_t kind, index;
    void* data;
    std::int32_t result;
  } cases[] = {
      {4, 0, data, -1}, {4, 17, data, -1}, {4, 16, data, 0},   // value slots 1-16
      {6, 2, data, -1}, {6, 1, nullptr, -1},                   // the weight: index 1 only
      {3, kColour + 1, data, -1}, {1, 5 << 16 | 1, data, -1},  // unknown layers
      {3, kColour, data, 0}, {9, 1, data, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TWLayerShade(c.kind, c.index, c.data), c.result) << c.kind << " " << c.index;
  EXPECT_TRUE(theLM.states[0].slots[16].set);
  // The stored data is what the pixel's layer answers.
  float back[4] = {};
  // Request 1 reads back what request 3 stored in the loop.
  ASSERT_EQ(TWLayerShade(1, kColour, back), 0);
  EXPECT_EQ(std::memcmp(back, data, sizeof back), 0);
  float weight[4] = {};
  ASSERT_EQ(TWLayerShade(6, 1, weight), 0);
  // Both weight requests in the table were refused, so the weight is still 1.
  EXPECT_EQ(weight[0], 1.0f);
  gRenderScene.LayersOutput = false;
  // Slot 1 is in range, so it is the switched-off output that refuses this request.
  EXPECT_EQ(TWLayerShade(4, 1, data), -1);
  const std::int32_t rect[4] = {0, 0, 1, 1};
  std::int32_t id = kColour;
  EXPECT_EQ(TWLayersRead(rect, 1, &id, data), -1);
}

TEST_F(LayerCallbacksTest, SlabLinesOutsideTheBandAreRefused) {
  auto band = std::make_unique<ShadeContext>();
  // Ten lines of four samples at four bytes each, zeroed so that a stray write shows.
  std::vector<std::uint8_t> rowBytes(10 * 16, 0);
  std::vector<unsigned char*> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(rowBytes.data() + 16 * i);
  SetLRect(&band->SubpixelRect, 0, 10, 4, 20);
  band->ColorRows = band->TransmissionRows = rows.data();
  band->ColorRowBytes = 16;
  gLayerOutput.band = band.get();
  const std::vector<std::uint8_t> line(16, 7);
  EXPECT_EQ(TWLayersWriteSlabLine(20, line.data(), nullptr), -1);  // just below the band
  EXPECT_EQ(TWLayersWriteSlabLine(9, line.data(), nullptr), -1);
  // The refused calls must leave the rows untouched, not merely return -1.
  EXPECT_EQ(rowBytes, std::vector<std::uint8_t>(10 * 16, 0));
  EXPECT_EQ(TWLayersWriteSlabLine(19, line.data(), nullptr), 0);
  EXPECT_EQ(rowBytes[9 * 16], 7);
}

TEST_F(LayerCallbacksTest, PassZeroSetsTheBandsPageGrid) {
  auto band = std::make_unique<ShadeContext>();
  SetLRect(&band->SubpixelRect, 0, 8, 300, 40);
  AddSlab2Layers(band.get(), 0, true, false);
  // The manager counts passes from 1, one above the argument, so pass 2 below becomes 3.
  EXPECT_EQ(theLM.passNumber, 1);
  EXPECT_EQ(theLM.band[0], 8);
  // The band's height, 40 - 8.
  EXPECT_EQ(theLM.band[5], 32);
  EXPECT_NE(theLM.pageTable, nullptr);
  // Callback rectangles are ordered top, left, bottom, right, unlike the arguments of SetLRect.
  // This one covers 2 x 2 positions at the band's top left corner, 16 bytes for one layer.
  const std::int32_t rect[4] = {8, 0, 10, 2};
  std::int32_t id = kColour;
  std::uint8_t out[2 * 2 * 4];
  EXPECT_EQ(TWLayersRead(rect, 1, &id, out), 0);
  // One row above the band is enough to refuse the whole rectangle.
  const std::int32_t outside[4] = {7, 0, 10, 2};
  EXPECT_EQ(TWLayersWrite(outside, 1, &id, out), -1);
  AddSlab2Layers(band.get(), 2, true, true);
  EXPECT_EQ(theLM.passNumber, 3);
}

TEST_F(LayerCallbacksTest, ABandThatCannotBeStoredStopsTheFrame) {
  // No "Layers.temp" to take the band's planes.
  auto band = std::make_unique<ShadeContext>();
  SetLRect(&band->SubpixelRect, 0, 0, 8, 8);
  SetLRect(&band->PixelRect, 0, 0, 8, 8);
  band->ColorRowBytes = 32;
  WriteLayers(band.get());
  // The failure is read from the pending error, which is what stops the frame.
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(ErrorId(), "LAYR 25");
}

TEST(LayerSampleTest, GroupIndexAndTextureCoordinatesOfTheSample) {
  // Three groups in the frame's list: a textured member, a shaded member,
  // and one without membership or maps.
  std::vector<std::unique_ptr<GroupRec>> groups;
  for (int i = 0; i < 3; ++i) {
    groups.push_back(std::make_unique<GroupRec>());
    std::memset(static_cast<void*>(groups.back().get()), 0, sizeof(GroupRec));
  }
  groups[0]->next = groups[1].get();
  groups[1]->next = groups[2].get();
  gRenderScene.firstGroup = groups[0].get();
  // Both groups are members of list 0. Their group index is not set here; NumberLayerGroups
  // assigns it below.
  GroupLayerMembership m0{-1, 0, 1, {0}}, m1{-1, 0, 1, {0}};
  groups[0]->layerData = &m0;
  groups[1]->layerData = &m1;
  TextureMapRec map;
  std::memset(static_cast<void*>(&map), 0, sizeof map);
  MapThreadState states[2] = {};
  // Only thread 1 has coordinates, matching the threadIndex used below; reading thread 0's state
  // would give zeros.
  states[1].u = 32, states[1].v = 16, states[1].w = 0.5f;
  map.threadStates = states;
  // The stored u and v are in texels and are divided by the used size: 32 / 64 and 16 / 32 both
  // give 0.5. The w value is passed on as it is.
  map.buffer.useWidth = 64, map.buffer.useHeight = 32;
  groups[0]->attachments = reinterpret_cast<GroupAttachment*>(&map);
  groups[0]->flags = 0x40000000u;
  ShaderInstance shader;
  std::memset(static_cast<void*>(&shader), 0, sizeof shader);
  shader.head.kind = kAttachShader;
  ShaderCallRecord records[2] = {};
  // For a shaded group the shader's record for the thread supplies the point as coordinates, and
  // the flag stays 0.
  records[1].point[0] = 1, records[1].point[1] = 2, records[1].point[2] = 3;
  shader.threadRecords = records;
  shader.threadCount = 2;
  groups[1]->attachments = &shader.head;
  // Expected answers by group: the textured member has index 0 with the flag set, the shaded
  // member has index 1 without it, and the group outside the lists has index 65535 and zero
  // coordinates.
  const struct {
    int group;
    std::int32_t index;
    std::uint32_t flag;
    float coords[3];
  } cases[] = {{0, 0, 1, {0.5f, 0.5f, 0.5f}}, {1, 1, 0, {1, 2, 3}}, {2, 65535, 0, {0, 0, 0}}};
  // Numbering walks the group list and must come before sampling, because the sample's index is
  // taken from the membership.
  NumberLayerGroups(gRenderScene.firstGroup);
  LayerPixelState state;
  for (const auto& c : cases) {
    ShaderVarsRec v{};
    v.group = groups[std::size_t(c.group)].get();
    v.threadIndex = 1;
    LayerSample sample;
    LayerSampleOf(v, &sample);
    std::uint32_t out[4];
    ASSERT_TRUE(StandardData(state, 13, sample, out));
    EXPECT_EQ(out[0], std::uint32_t(c.index)) << c.group;
    // Kind 14 fills four words: the flag, then three coordinates as float bits, which is why they
    // are copied out with memcpy.
    ASSERT_TRUE(StandardData(state, 14, sample, out));
    EXPECT_EQ(out[0], c.flag) << c.group;
    float coords[3];
    std::memcpy(coords, out + 1, sizeof coords);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(coords[k], c.coords[k]) << c.group << " " << k;
  }
  // The groups are owned by this test, so the global list must let go of them before they are
  // freed.
  gRenderScene.firstGroup = nullptr;
}

// Prepares a scene of three linked, zeroed groups and a manager with two pixel states. Only state
// 0 gets a set, so that a test can tell whether SetupLayers copied it to state 1. Each test
// adjusts groups or scene options first and then calls SetupLayers; FinishLayers in TearDown ends
// what that call began.
class LayerSetupTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    for (int i = 0; i < 3; ++i) {
      groups_.push_back(std::make_unique<GroupRec>());
      std::memset(static_cast<void*>(groups_.back().get()), 0, sizeof(GroupRec));
      if (i > 0) groups_[std::size_t(i) - 1]->next = groups_.back().get();
    }
    gRenderScene = RenderScene{};
    gRenderScene.firstGroup = groups_[0].get();
    gRenderScene.frameWindow = FrameWindow{0, 0, 48, 64};
    ASSERT_TRUE(InitLayersManager(theLM, 2));
    // List 0 refers to the set that is added next, so members of list 0 belong to a list with
    // layers.
    gLayerOutput.lists.AppendNew()->setIndex = 0;
    // A layer a shader would have made: no standard kind, no transparency layer.
    ASSERT_TRUE(AddOutputLayer(theLM.states[0], -1));
  }
  void TearDown() override {
    FinishLayers();
    // Resetting the scene drops its pointer to groups_, which is destroyed after TearDown.
    gRenderScene = RenderScene{};
    RendererTest::TearDown();
  }
  std::vector<std::unique_ptr<GroupRec>> groups_;
};

TEST_F(LayerSetupTest, PseudoTransparentMembersGetTheTransparencyPath) {
  // Members flagged pseudo-transparent, one of them transparent already.
  GroupLayerMembership flagged{-1, 1, 1, {0}}, also{-1, 1, 1, {0}};
  groups_[0]->layerData = &flagged;
  groups_[1]->layerData = &also;
  groups_[1]->flags = kGroupTransparent;
  // This option turns on the pseudo-transparent path; the next test leaves it at its default and
  // the flags then stay 0.
  gRenderScene.options.renderFlags = 0x20;
  SetupLayers();
  ASSERT_TRUE(gRenderScene.LayersOutput) << ErrorId();
  // Both bits of 0xC000 are needed on the opaque member, while the transparent one keeps exactly
  // the flags it had.
  EXPECT_EQ(groups_[0]->flags & 0xC000u, 0xC000u);
  EXPECT_EQ(groups_[1]->flags, kGroupTransparent);
  EXPECT_EQ(groups_[2]->flags, 0u);
  const LayerSet& set = theLM.states[0].sets[0];
  ASSERT_EQ(set.layers.Count(), 2u);
  // Set-up has added a transparency layer, and the colour layer refers to it by id.
  EXPECT_EQ(set.layers[0].transId, set.layers[1].info.id);
  // Every thread state has the sets; the cache need is the frame's pages.
  EXPECT_EQ(theLM.states[1].sets.Count(), 1u);
  EXPECT_EQ(theLM.states[1].recordSize, theLM.states[0].recordSize);
  EXPECT_GT(LayerCacheNeed(), 0);
  // The members are numbered for the group index kind before shading.
  EXPECT_EQ(flagged.index, 0);
  EXPECT_EQ(also.index, 1);
  // The memberships are locals, while FinishLayers runs later in TearDown with the groups still
  // linked, so they are detached first.
  groups_[0]->layerData = groups_[1]->layerData = nullptr;
}

TEST_F(LayerSetupTest, FramesWithoutLayerOutput) {
  // Each case turns on one condition that rules out layers. All three fields are assigned in every
  // round, so no condition carries over to the next.
  const struct {
    const char* name;
    bool depth;
    std::int32_t templateLayer;
    bool giPass;
  } cases[] = {{"z-buffer", true, 0, false}, {"template", false, 1, false}, {"GI buffer pass", false, 0, true}};
  for (const auto& c : cases) {
    gRenderScene.DepthOutput = c.depth;
    gRenderScene.templateLayer = c.templateLayer;
    gRenderScene.gGatherGI = c.giPass;
    SetupLayers();
    EXPECT_FALSE(gRenderScene.LayersOutput) << c.name;
    EXPECT_EQ(LayerCacheNeed(), 0) << c.name;
  }
  // Without pseudo-transparency the members keep their flags.
  GroupLayerMembership flagged{-1, 1, 1, {0}};
  groups_[0]->layerData = &flagged;
  // A fresh scene clears the GI pass left on by the last case, which would keep the output off.
  gRenderScene = RenderScene{};
  gRenderScene.firstGroup = groups_[0].get();
  gRenderScene.frameWindow = FrameWindow{0, 0, 48, 64};
  SetupLayers();
  EXPECT_TRUE(gRenderScene.LayersOutput);
  EXPECT_EQ(groups_[0]->flags, 0u);
  groups_[0]->layerData = nullptr;
}

}  // namespace
