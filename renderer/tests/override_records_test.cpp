// A group's override records: body forms, the records' effects on the group,
// the slots kept for plug-ins, and damaged records.
#include <bit>
#include <cstring>
#include <functional>
#include <string>

#include "base/byte_order.h"
#include "later_stage_doubles.h"
#include "override_fixture.h"
#include "renderer/DeformMgr/source/DeformationData.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

// Keeps the list's order, which tests use to match maps to records. Shaders hang on the same list
// and come back under the map type, so a caller has to cast them to ShaderInstance.
std::vector<TextureMapRec*> Maps(GroupRec* g, std::uint32_t kind) {
  std::vector<TextureMapRec*> out;
  for (GroupAttachment* a = g->attachments; a; a = a->next)
    if (a->kind == kind) out.push_back(reinterpret_cast<TextureMapRec*>(a));
  return out;
}

// The first byte holds the length and the characters follow it.
std::string NameOf(const FactName& n) { return std::string(reinterpret_cast<const char*>(n + 1), n[0]); }

std::uint64_t LiveBlocks() {
  std::uint64_t count = 0;
  GetMemoryStats(nullptr, nullptr, nullptr, &count);
  return count;
}

using OverrideRecordsTest = OverrideTest;

// A by-reference 'GATR' whose stored length runs one byte past the block.
void RefPastEnd(ByteWriter& w, OverrideTest& t) {
  // Stores a length of 5 with 4 bytes behind it. Nothing else may be added to the block
  // afterwards, or the fifth byte would exist.
  ByteWriter body;
  body.BE32(5).Text("ABCD");
  w.Text("GATR").BE32(static_cast<std::uint32_t>(t.SharedRaw(body.Bytes())));
}

// One stream mixes inline and by-reference bodies and gives three texture maps to a group with two
// slots. The maps all get attached, but the override block describes the first two. An option
// record such as 'TOPA' belongs to the map before it, so the second map keeps opacity 1.
TEST_F(OverrideRecordsTest, ARunOfRecordsSetsTheGroupAndKeepsTheFirstMapsInItsSlots) {
  const std::int32_t image = File("wood.img");
  ByteWriter records;
  // 'GINF' inline, cut after its information flags (the matrices stay the default).
  ByteWriter info;
  info.Zeros(12);
  for (float e : {-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f}) Real(info, e);
  info.BE32(0x40000 | 0x100);  // one-sided culling, first visibility bit off
  Inline(records, "GINF", info.Bytes());
  // 'GATR' by reference: just its flags word.
  ByteWriter attributes;
  // A 2-byte body: the flags word is set and the rest of the attribute record is left alone.
  attributes.BE16(0x0320);
  records.Text("GATR").BE32(static_cast<std::uint32_t>(Shared(attributes.Bytes())));
  MapFields first, second, third;
  first.fileIndex = second.fileIndex = third.fileIndex = image;
  // The map asks for frame 11, yet int614 is expected to hold the scene's frame number, 7.
  first.frameIndex = 11;
  second.rect[3] = 50;
  third.mode = 14;
  Inline(records, "TMAP", TMAPBody(first));
  records.Text("TOPA");
  Real(records, 0.25f);
  Inline(records, "TMAP", TMAPBody(second));
  // The repeat of the first map finds both slots taken: it raises the count to 3 without changing
  // textureMap1 or textureMap2.
  Inline(records, "TMAP", TMAPBody(first));
  Inline(records, "RMAP", TMAPBody(third));
  records.Text("ROPA");
  Real(records, 0.5f);
  files_.push_back(std::string(TEST_SHADER_DIR) + "/probe.so");
  const auto library = static_cast<std::uint32_t>(files_.size());
  ByteWriter shader;
  // 64 + 12 + 4 + 4 = 84 bytes. The last word is the length of the parameters that follow the
  // body, none here.
  shader.Zeros(64).Zeros(12).BE32(library).BE32(0);
  Inline(records, "SHAD", shader.Bytes());
  Open(records);
  // Set after Open and before InitGroup, which is where the maps take the frame's number.
  gRenderScene.camera.frameNumber = 7;

  GroupRec* g = InitGroup(3, nullptr, false);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(g->cullSide, 1);  // side 2, swapped for the unmirrored matrix
  EXPECT_EQ(g->flags & 0x7u, 0x6u);
  EXPECT_FLOAT_EQ(g->extents[5], 3);
  EXPECT_EQ(g->attributes.Bits(54), 0x0320u);
  EXPECT_EQ(Maps(g, kAttachTextureMap).size(), 3u);
  ASSERT_EQ(Maps(g, kAttachReflectionMap).size(), 1u);
  EXPECT_EQ(Maps(g, kAttachShader).size(), 1u);

  const GroupOverrideBlock* o = g->overrides;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->presence, 0u);
  EXPECT_EQ(o->info.infoFlags, 0x40100u);
  EXPECT_EQ(o->attributes.flags0, 0x0320);
  EXPECT_EQ(o->textureMap1.int614, 7);  // the frame's number
  EXPECT_EQ(o->textureMap2.rect294.right, 50);
  EXPECT_FLOAT_EQ(o->textureOptions1.opacity, 0.25f);
  EXPECT_FLOAT_EQ(o->textureOptions2.opacity, 1.0f);
  EXPECT_EQ(o->reflectionMap.value2, 14);
  EXPECT_FLOAT_EQ(o->reflectionOptions.opacity, 0.5f);
  // Kept by name and folder when both fit the record's names, else by index.
  const bool fits = Scratch().size() < sizeof(FactName);
  EXPECT_EQ(NameOf(o->textureMap1.name262), fits ? "wood.img" : "");
  EXPECT_EQ(NameOf(o->textureMap1.name378), fits ? Scratch() : "");
  // The table index is kept in both cases, whether or not the names fit.
  EXPECT_EQ(o->textureMap1.int374, image);
  EXPECT_EQ(o->textureAttributes1.flags0, 0x7FFF);  // no 'TATR': the unset record
}

// 24 bytes of text follow the 28 bytes of outline data. If the reader stopped at its cap without
// skipping the rest, the next tag would be read out of that text and the layer would not arrive.
TEST_F(OverrideRecordsTest, ABodyLongerThanItsCapIsReadUpToTheCapAndSkippedWhole) {
  ByteWriter outline;
  outline.BE32(0x80000000u).BE32(0xFF102030).BE32(std::bit_cast<std::uint32_t>(2.0f));
  outline.Zeros(16).Text("EXTRA BYTES PAST THE CAP");
  ByteWriter records;
  Inline(records, "GOUT", outline.Bytes());
  // A big-endian word: 0x00000102, the layer expected below.
  Inline(records, "GLYR", {0, 0, 1, 2});
  gRenderScene.drawOutlines = true;
  gRenderScene.SubsampleCount = 4;
  Open(records);
  GroupRec* g = InitGroup(1, nullptr, false);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(g->layer, 0x102);
  EXPECT_TRUE(g->flags & kGroupOutlines);
  EXPECT_EQ(g->outline.edgeColour.red, 0x10);
  // 4 samples per pixel times half of the width 2 gives 4: the outline keeps half its width,
  // measured in samples.
  EXPECT_FLOAT_EQ(g->outline.edgeWidth, 4 * 0.5f * 2);
  EXPECT_FLOAT_EQ(g->outline.borderWidth, g->wireHalfWidth);  // a width of 0
}

// The body stops after 8 bytes. The two words present are taken over, while value8 and the matrix
// keep their defaults of zero and identity.
TEST_F(OverrideRecordsTest, AShortBlurRecordChangesOnlyTheWordsItHolds) {
  ByteWriter blur;
  blur.BE32(0x90000000u).BE32(std::bit_cast<std::uint32_t>(0.75f));
  ByteWriter records;
  Inline(records, "GBMN", blur.Bytes());
  gRenderScene.objectBlur = true;
  Open(records);
  GroupRec* g = InitGroup(1, nullptr, false);
  EXPECT_EQ(ErrorId(), "none");
  const GBLRRecord& b = g->overrides->blur;
  EXPECT_EQ(static_cast<std::uint32_t>(b.value0), 0x90000000u);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(b.value4), 0.75f);
  EXPECT_EQ(b.value8, 0);
  EXPECT_EQ(b.matrix.m[3][0], 0);
  EXPECT_EQ(b.matrix.m[0][0], 1);
  EXPECT_FLOAT_EQ(g->blurParameter, 0.75f);
  EXPECT_TRUE(g->flags & kGroupObjectBlur);
  EXPECT_FALSE(g->flags & kGroupVertexBlur);
}

TEST_F(OverrideRecordsTest, DamagedRecordsAreReportedAndStopTheGroup) {
  struct Case {
    std::string name;
    std::function<void(ByteWriter&, OverrideTest&)> build;
    bool inMemory;
    std::string error;
  };
  // The first two cases use the same record and differ in where the block lives, which changes the
  // error number. 0xFFFF0000 is -65536, so it refers to offset 65536. -2^31 has no positive
  // counterpart in 32 bits and is reported like an offset outside the block.
  const Case cases[] = {
      {"length past the block, in memory",
       [](ByteWriter& w, OverrideTest& t) { RefPastEnd(w, t); }, true, "GRPR 2"},
      {"length past the block, in the file",
       [](ByteWriter& w, OverrideTest& t) { RefPastEnd(w, t); }, false, "GRPR 3"},
      {"offset beyond the block", [](ByteWriter& w, OverrideTest&) { w.Text("GATR").BE32(0xFFFF0000u); }, true,
       "GRPR 1"},
      {"length word -2^31", [](ByteWriter& w, OverrideTest&) { w.Text("GATR").BE32(0x80000000u); }, true, "GRPR 1"},
      {"unknown tag", [](ByteWriter& w, OverrideTest&) { w.Text("ZORK"); }, true, "GRPR 17"},
      {"parameter block of size 0",
       [](ByteWriter& w, OverrideTest&) {
         // A complete shader record comes first, so these cases also show that a damaged parameter
         // block keeps the shader before it from being attached.
         Inline(w, "SHAD", std::vector<std::uint8_t>(84, 0));
         w.Text("SHA2").BE32(0);
       },
       true, "GRPR 7"},
      {"parameter entries past their block",
       [](ByteWriter& w, OverrideTest&) {
         Inline(w, "SHAD", std::vector<std::uint8_t>(84, 0));
         // The size word counts itself and the count word: 8, then 8 for the entry's offset and
         // length, then 4 of payload. The entry claims 5 bytes, one more than that leaves.
         w.Text("SHA2").BE32(8 + 8 + 4).BE32(1).BE32(0).BE32(5).Text("ABCDE");
       },
       true, "GRPR 26"},
      {"inline body longer than the stream",
       [](ByteWriter& w, OverrideTest&) { w.Text("DEFM").BE32(1u << 30); }, true, "CTRL 55"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the error of the previous case, which would otherwise still be the one ErrorId
    // reports.
    UEInitialize();
    Close();
    // Close keeps the collected frame data, so it is emptied by hand; left-over bytes would move
    // offsets and could fill the byte that RefPastEnd needs missing.
    frameData_ = ByteWriter{};
    frameDataInMemory_ = c.inMemory;
    ByteWriter records;
    // The case may add to the frame data, so it has to run before Open writes the block.
    c.build(records, *this);
    Inline(records, "GLYR", {9});  // never reached
    Open(records);
    GroupRec* g = InitGroup(1, nullptr, false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ErrorId(), c.error);
    // InitGroup still returns a group, but the layer record after the damage has had no effect.
    EXPECT_EQ(g->layer, 0);
    EXPECT_TRUE(Maps(g, kAttachShader).empty());
  }
}

TEST_F(OverrideRecordsTest, ALightsMatrixIsReadIntoABlockOfItsOwnSizeWhateverTheCountSays) {
  const std::int32_t image = File("lamp.img");
  // The light is a local linked into the global scene, so the list is cleared again before the
  // test ends.
  LightRec light;
  light.index = 3;
  gRenderScene.lights = &light;
  MapFields f;
  f.fileIndex = image;
  ByteWriter records;
  Inline(records, "TMAP", TMAPBody(f));
  // Light index 3, then the count. Sixteen doubles follow, and the matrix must get its full
  // 128-byte block although the count says 4.
  records.Text("PIND").BE32(3).BE32(4);  // a count below the matrix's 128 bytes
  for (int i = 0; i < 16; ++i) Double(records, i + 0.5);
  Open(records);
  GroupRec* g = InitGroup(1, nullptr, false);
  EXPECT_EQ(ErrorId(), "none");
  const auto maps = Maps(g, kAttachTextureMap);
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0]->instance, &light);
  ASSERT_NE(maps[0]->instanceMatrix, nullptr);
  EXPECT_EQ(GetBlockSize(maps[0]->instanceMatrix), 128u);
  EXPECT_EQ(maps[0]->instanceMatrix[15], 15.5);  // identity camera and model: the matrix as read
  gRenderScene.lights = nullptr;
}

// Light 1 is in the ordinary list, light 3 in the separate one, and 5 in neither. A map whose
// light is not found stays attached with a null instance and raises no error.
TEST_F(OverrideRecordsTest, AMapFindsItsLightInEitherLightList) {
  const std::int32_t image = File("lamp.img");
  LightRec normal, separate;
  normal.index = 1;
  separate.index = 3;
  separate.flags = kLightSeparate;
  gRenderScene.lights = &normal;
  gRenderScene.separateLights = &separate;
  ByteWriter records;
  for (std::int32_t index : {1, 3, 5}) {
    MapFields f;
    f.fileIndex = image;
    Inline(records, "TMAP", TMAPBody(f));
    // A count of 0: no matrix follows, and the next record starts right here.
    records.Text("PIND").BE32(static_cast<std::uint32_t>(index)).BE32(0);
  }
  Open(records);
  GroupRec* g = InitGroup(1, nullptr, false);
  EXPECT_EQ(ErrorId(), "none");
  const auto maps = Maps(g, kAttachTextureMap);
  ASSERT_EQ(maps.size(), 3u);
  EXPECT_EQ(maps[0]->instance, &normal);
  EXPECT_EQ(maps[1]->instance, &separate);
  EXPECT_EQ(maps[2]->instance, nullptr);  // no light of that index
  gRenderScene.lights = gRenderScene.separateLights = nullptr;
}

TEST_F(OverrideRecordsTest, DeformationBlocksArePatchedUntilAPatchReachesPastTheBlock) {
  ByteWriter block;
  // Four words and 16 zero bytes make a block of 32 bytes, the size its third word gives.
  block.BE32(4).BE32(0).BE32(32).BE32(0).Zeros(16);
  ByteWriter patch;
  // Offset 28 plus 4 bytes ends exactly at 32, the last position that fits. The later patch at 29
  // would end at 33 and has to be refused.
  patch.BE32(28).BE32(4).Text("WXYZ").Zeros(4);
  ByteWriter past;
  past.BE32(29).BE32(4).Text("WXYZ").Zeros(4);
  ByteWriter records;
  Inline(records, "DEFM", block.Bytes());
  Inline(records, "DDEF", patch.Bytes());
  // There is no 'DEFB' record, so the blur deformation has to start from the 'DEFM' block. It must
  // be a block of its own, or patches to one would change the other.
  Inline(records, "DDFB", patch.Bytes());
  Inline(records, "DDEF", past.Bytes());
  Inline(records, "GLYR", {9});
  Open(records);
  GroupRec* g = InitGroup(1, nullptr, false);
  EXPECT_EQ(ErrorId(), "GRPR 12");
  EXPECT_NE(ErrorText().find("7"), std::string::npos);
  ASSERT_NE(g->deformation, nullptr);
  ASSERT_NE(g->blurDeformation, g->deformation);
  EXPECT_EQ(std::memcmp(static_cast<char*>(g->deformation) + 28, "WXYZ", 4), 0);
  EXPECT_EQ(std::memcmp(static_cast<char*>(g->blurDeformation) + 28, "WXYZ", 4), 0);
  // The refused patch ends the reading, so the layer record behind it is not applied.
  EXPECT_EQ(g->layer, 0);
}

// Compares the growth in live blocks after one and after two 'DEFB' records. If the first blur
// block were not released, two records would leave one block more.
TEST_F(OverrideRecordsTest, ASecondBlurBlockReleasesTheFirst) {
  auto blocksAfter = [&](int blurBlocks) {
    Close();
    ByteWriter records;
    // Block i is filled with the value i, so the first byte tells which one the group kept: 1
    // after two records.
    for (int i = 0; i < blurBlocks; ++i) Inline(records, "DEFB", std::vector<std::uint8_t>(48, std::uint8_t(i)));
    Open(records);
    // Counted after Open, so that the stream and the frame data are not part of the growth, and
    // again before DeleteGroup frees the group.
    const std::uint64_t before = LiveBlocks();
    GroupRec* g = InitGroup(1, nullptr, false);
    EXPECT_EQ(static_cast<std::uint8_t*>(g->blurDeformation)[0], blurBlocks - 1);
    const std::uint64_t grown = LiveBlocks() - before;
    DeleteGroup(g);
    return grown;
  };
  EXPECT_EQ(blocksAfter(2), blocksAfter(1));
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(OverrideRecordsTest, AShadersParameterBlockReachesItsInstanceInTheMachinesOrder) {
  files_.push_back(std::string(TEST_SHADER_DIR) + "/probe.so");
  const auto library = static_cast<std::uint32_t>(files_.size());
  ByteWriter records;
  ByteWriter shader;
  shader.Zeros(64);
  // 12 bytes after the 64 zeros, then the library's index and a parameter length of 24: "abc" and
  // 21 zeros.
  Real(shader, 1).Zeros(4).BE32(0).BE32(library).BE32(24).Text("abc").Zeros(21);
  Inline(records, "SHAD", shader.Bytes());
  // Two slots: a raw payload "xy" and an empty one.
  records.Text("SHA2").BE32(8 + 8 + 10 + 8 + 8).BE32(2).BE32(16).BE32(10).Text("RAWD").BE32(0).Text("xy");
  records.BE32(20).BE32(8).Text("RAWD").BE32(0);
  records.Text("SFAL");
  Real(records, 1.5f);
  Real(records, 0);
  Real(records, 2);
  records.Text("ABLD").BE32(0x8);
  Open(records);
  GroupRec* g = InitGroup(1, nullptr, false);
  EXPECT_EQ(ErrorId(), "none");
  const auto shaders = Maps(g, kAttachShader);
  ASSERT_EQ(shaders.size(), 1u);
  auto* s = reinterpret_cast<ShaderInstance*>(shaders[0]);
  // Both 4-byte slots widen to 8-byte pointers, adding 8 to the 24 bytes. Offset 16 stays, and 20
  // moves to 24 behind the widened first slot.
  EXPECT_EQ(s->dataSize, 24 + 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->Data()), 3), "abc");
  // The parameter table follows the data, its words now little-endian. The second slot's offset is
  // at 8 + 8 + 10 = 26, past the first slot's payload.
  const unsigned char* table = s->Data() + s->dataSize;
  EXPECT_EQ(Atlas::LoadLE32(table + 4), 2u);
  EXPECT_EQ(Atlas::LoadLE32(table + 8), 16u);   // the slots' offsets after widening
  EXPECT_EQ(Atlas::LoadLE32(table + 26), 24u);
  const char* raw = nullptr;
  // The slot now holds a pointer to the payload behind its 8-byte 'RAWD' head, so 10 bytes leave
  // the two of "xy".
  std::memcpy(&raw, s->Data() + 16, sizeof raw);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(std::string(raw, 2), "xy");
  // Starts out non-null, so the check below passes only if the slot itself holds null.
  void* empty = &raw;
  std::memcpy(&empty, s->Data() + 24, sizeof empty);
  EXPECT_EQ(empty, nullptr);
  EXPECT_FLOAT_EQ(s->extent[0], 1.5f);
  EXPECT_EQ(s->extentFlag, kShaderHasExtent);
  EXPECT_EQ(s->blendMode, 0x8u);
}

TEST_F(OverrideRecordsTest, APluginControlBlockIsReadInEitherForm) {
  ByteWriter records;
  // These blocks have no tag: a length word and the body, or a negative reference into the frame
  // data. The stream is opened without an end marker, as the three calls consume it entirely.
  records.BE32(5).Text("hello");
  records.BE32(static_cast<std::uint32_t>(Shared({'w', 'o', 'r', 'l', 'd', '!'})));
  records.BE32(0x80000000u);
  Open(records, false);
  PluginControlRecord control{};
  EXPECT_EQ(ReadPluginControl(&control), 5);
  EXPECT_EQ(std::memcmp(control.block, "hello", 5), 0);
  EXPECT_EQ(ReadPluginControl(&control), 6);
  EXPECT_EQ(std::memcmp(control.block, "world!", 6), 0);
  EXPECT_EQ(GetBlockSize(control.block), 6u);
  // The bad reference returns 0 and must also clear the block pointer, which still held "world!".
  EXPECT_EQ(ReadPluginControl(&control), 0);
  EXPECT_EQ(control.block, nullptr);
  EXPECT_EQ(ErrorId(), "GRPR 1");
}

TEST_F(OverrideRecordsTest, ALightMaskTakesNoMoreThanItsSize) {
  // Nine lights need 9 bits, and the mask is rounded up to a 4-byte word.
  gRenderScene.lightCount = 9;  // a mask of 4 bytes
  ByteWriter records;
  // Eight bytes for a 4-byte mask: the first four are kept, and the rest must be skipped for
  // 'PORT' to be found. 'PORT' is the opposite case, one byte, with the remainder of its mask left
  // at zero.
  Inline(records, "GLEX", {0xF0, 1, 2, 3, 4, 5, 6, 7});
  Inline(records, "PORT", {0x80});
  Open(records);
  GroupRec* g = InitGroup(1, nullptr, false);
  EXPECT_EQ(ErrorId(), "none");
  ASSERT_EQ(GetBlockSize(g->lightExclusion), 4u);
  EXPECT_EQ(g->lightExclusion[0], 0xF0);
  EXPECT_EQ(g->lightExclusion[3], 3);
  EXPECT_EQ(g->lightPortals[0], 0x80);
  EXPECT_EQ(g->lightPortals[1], 0);
}

// The short body still uses up the first slot, which keeps its default, so the complete map lands
// in textureMap2. One map is attached, and no error is raised.
TEST_F(OverrideRecordsTest, AShortMapBodyShorterThanItsRecordLeavesTheDefaultAndMakesNoMap) {
  ByteWriter records;
  Inline(records, "TMMN", std::vector<std::uint8_t>(255, 0x11));
  MapFields f;
  // File has to run before Open, which writes the table the index refers to.
  f.fileIndex = File("full.img");
  Inline(records, "TMMN", TMMNBody(f));
  Open(records);
  GroupRec* g = InitGroup(1, nullptr, false);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(g->overrides->textureMap1.value0 & 1, 1);  // the default (no map)
  EXPECT_EQ(g->overrides->textureMap2.rect294.right, 200);
  EXPECT_EQ(Maps(g, kAttachTextureMap).size(), 1u);
}

}  // namespace
