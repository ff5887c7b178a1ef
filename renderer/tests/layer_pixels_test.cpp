/*
 * Drives layer values from a description to bytes in the old record. SetLayerData holds the values
 * for the current sample, NewShadePixel turns them or the defaults into bytes of the new record,
 * and CombinePixel merges that record into the old one. The fixture keeps one state for these
 * steps: layers go in through Add, then Ready builds the default record and copies it to the old
 * one, so layers have to be added before Ready. The PackBits tests at the end use no layer state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "renderer/Source/Layers/LayerPixels.h"
#include "renderer/Source/Layers/PackBits.h"
#include "renderer_fixture.h"

namespace {

TWLayerInfo Desc(std::int32_t type, std::int32_t flags = 0, std::int32_t kind = 11) {
  TWLayerInfo info;
  std::memset(&info, 0, sizeof info);
  LayerInfoInit(&info);
  info.type = type;
  info.flags = flags;
  info.standardKind = kind;
  return info;
}

TEST(LayerInfoTest, ChecksSizesAndDefaults) {
  const struct {
    std::int32_t type, flags, check;
  } checks[] = {{1, 0x8 | 0x1, -1}, {2, 0x1, 0}, {1, 0x8, 0}, {2, 0x8, -1}, {7, 0x4, -1}, {7, 0, 0}, {10, 0x5, 0}};
  for (const auto& c : checks) EXPECT_EQ(LayerInfoCheck(Desc(c.type, c.flags)), c.check) << c.type << " " << c.flags;

  TWLayerInfo post = Desc(2, kLayerPostProcess);
  // With kLayerPostProcess the size field decides: 9 comes back although a plain type 2 layer
  // takes 4 bytes.
  post.size = 9;
  EXPECT_EQ(LayerDataSize(post), 9);
  EXPECT_EQ(LayerDataSize(Desc(9)), 12);
  EXPECT_EQ(LayerDataSize(Desc(1)), 0);

  TWLayerInfo rgb = Desc(3);
  rgb.defaultData[0] = 7;
  EXPECT_EQ(LayerDefaultByte(rgb, 0, 99), 99);  // no alpha byte in a type 3 layer
  // Byte 1 of the alpha-first order is a type 3 layer's first stored byte, so defaultData[0]
  // answers.
  EXPECT_EQ(LayerDefaultByte(rgb, 1, 99), 7);

  EXPECT_TRUE(LayerNeedsTransparency(Desc(2, 0, -1)));
  EXPECT_FALSE(LayerNeedsTransparency(Desc(2, 0, 11)));
  // The additive flag asks for a transparency layer even with kind 11, while kLayerTransparent
  // below cancels the need that kind -1 brings.
  EXPECT_TRUE(LayerNeedsTransparency(Desc(2, kLayerAdditive, 11)));
  EXPECT_FALSE(LayerNeedsTransparency(Desc(2, kLayerTransparent, -1)));
}

class LayerPixelsTest : public RendererTest {
 protected:
  // The state is a fixture member and outlives TearDown, so its blocks are given back by hand
  // before the base class tears down.
  void TearDown() override {
    s.sets.SetCapacity(0);
    s.defaultRecord.SetCapacity(0), s.oldRecord.SetCapacity(0), s.newRecord.SetCapacity(0);
    RendererTest::TearDown();
  }
  // One set of the given layers; the new record starts from the defaults.
  std::int32_t Add(TWLayerInfo info) {
    if (!s.sets.Count()) AddSet(s, nullptr);
    EXPECT_EQ(AddLayer(s, &info, nullptr), 0);
    return info.id;
  }
  void Ready() {
    ASSERT_TRUE(InitPixDef(s));
    std::memcpy(s.oldRecord.Data(), s.defaultRecord.Data(), std::size_t(s.recordSize));
  }
  // The layer's bytes in the old record after storing `stored`, then combining `added` on pass 2.
  std::vector<std::uint8_t> Combine(const LayerRecord& l, std::vector<std::uint8_t> stored, std::vector<std::uint8_t> added) {
    // Writes both records directly, so the result shows CombinePixel's rule alone. Neither vector
    // may be longer than the layer's dataSize, or it would run into the next layer's bytes.
    std::memcpy(s.oldRecord.Data() + l.dataOffset, stored.data(), stored.size());
    std::memcpy(s.newRecord.Data() + l.dataOffset, added.data(), added.size());
    s.sets[0].touched = true;
    CombinePixel(s, 2);
    return std::vector<std::uint8_t>(s.oldRecord.Data() + l.dataOffset, s.oldRecord.Data() + l.dataOffset + l.dataSize);
  }
  LayerPixelState s;
  LayerSample sample{};
};

TEST_F(LayerPixelsTest, ValuesBecomeBytes) {
  const std::int32_t id = Add(Desc(2, 0, -1));
  Ready();
  ResetPixel(s);
  // 0.5 * 255 = 127.5 is cut to 127, not rounded; 2.0 is held at 255 and negative zero gives 0.
  const float v[4] = {0.5f, 1.0f, 2.0f, -0.0f};
  SetLayerData(s, id, v);
  s.sets[0].touched = true;
  NewShadePixel(s, sample, 1);
  const std::uint8_t want[4] = {127, 255, 255, 0};
  EXPECT_EQ(0, std::memcmp(s.newRecord.Data(), want, 4));
}

TEST_F(LayerPixelsTest, SlotsAndStandardKinds) {
  ResetPixel(s);
  const float v[4] = {1, 2, 3, 4};
  EXPECT_EQ(SetValueSlot(s, 16, v), 0);
  EXPECT_EQ(SetValueSlot(s, 17, v), -1);
  EXPECT_EQ(SetValueSlot(s, 0, v), -1);
  std::uint32_t out[4];
  ASSERT_TRUE(StandardData(s, 16, sample, out));
  float f[4];
  std::memcpy(f, out, 16);
  EXPECT_EQ(f[3], 4.0f);
  EXPECT_FALSE(StandardData(s, 10, sample, out));
  EXPECT_FALSE(StandardData(s, 17, sample, out));
  sample.groupIndex = 65535;
  ASSERT_TRUE(StandardData(s, 13, sample, out));
  EXPECT_EQ(out[0], 65535u);

  // Kind 15 at 64 samples a side copies no more than the 16 bytes of out.
  std::vector<std::uint8_t> mask(64 * 64 / 8, 0xAB);
  sample.coverageMask = mask.data();
  sample.sampleGrid = 64;
  // The fifth word is a guard: the mask has 512 bytes to offer, and a copy past 16 would turn it
  // into 0xABABABAB.
  std::uint32_t guarded[5] = {0, 0, 0, 0, 0x12345678};
  ASSERT_TRUE(StandardData(s, 15, sample, guarded));
  EXPECT_EQ(guarded[3], 0xABABABABu);
  EXPECT_EQ(guarded[4], 0x12345678u);
}

TEST_F(LayerPixelsTest, PassRangesOverThreePasses) {
  TWLayerInfo info = Desc(2, 0, -1);
  info.firstPass = info.lastPass = 2;
  info.defaultData[0] = 9;
  const std::int32_t id = Add(info);
  Ready();
  const float v[4] = {1, 1, 1, 1};
  const std::uint8_t* stored = s.oldRecord.Data();
  // The layer takes values on pass 2 alone. Pass 1 leaves the default 9, pass 2 brings 255, and on
  // pass 3 the stored 255 must survive although the layer is out of its range again.
  for (std::int32_t pass = 1; pass <= 3; ++pass) {
    ResetPixel(s);
    SetLayerData(s, id, v);
    s.sets[0].touched = true;
    NewShadePixel(s, sample, pass);
    if (pass < 2) std::memcpy(s.oldRecord.Data(), s.newRecord.Data(), 4);
    else CombinePixel(s, pass);
    EXPECT_EQ(stored[0], pass == 1 ? 9 : 255) << pass;
  }
}

TEST_F(LayerPixelsTest, CombineCases) {
  Add(Desc(2, kLayerAdditive, -1));  // additive colour, no transparency layer
  Add(Desc(2, 0, -1));               // colour, no transparency layer
  TWLayerInfo add = Desc(2, kLayerAdditive, -1);
  Add(add);  // additive with a transparency layer
  // The id is set 1, layer 3. The call appends a layer, so it has to come before Ready sizes the
  // records.
  AddTrans(s, (1 << 16) | 3);
  Ready();
  // Additive bytes are summed and held at 255: 200 + 100 and 100 + 200 both stop there, 0 + 10
  // stays 10.
  EXPECT_EQ(Combine(s.sets[0].layers[0], {255, 200, 100, 0}, {255, 100, 200, 10}),
            (std::vector<std::uint8_t>{255, 255, 255, 10}));
  // Over an old alpha of 0 the new colour is taken unscaled and alpha becomes 255; in the next
  // case an old alpha of 255 keeps the new bytes out.
  EXPECT_EQ(Combine(s.sets[0].layers[1], {0, 1, 2, 3}, {9, 40, 50, 60}), (std::vector<std::uint8_t>{255, 40, 50, 60}));
  EXPECT_EQ(Combine(s.sets[0].layers[1], {255, 1, 2, 3}, {255, 40, 50, 60}), (std::vector<std::uint8_t>{255, 1, 2, 3}));
  // Both alphas 0 with a transparency layer: nothing to weigh, the old bytes stay.
  EXPECT_EQ(Combine(s.sets[0].layers[2], {0, 10, 20, 30}, {0, 40, 50, 60}), (std::vector<std::uint8_t>{0, 10, 20, 30}));
}

TEST_F(LayerPixelsTest, CarrierGainsBitsFromTwoGroups) {
  AddSet(s, nullptr);
  TWLayerInfo mask = Desc(kLayerBitMask, kLayerOutput, -1);
  mask.size = 2;
  // Made-up addresses serve as identities to match against sample.group; reading through them
  // would crash.
  GroupRec* groups[2] = {reinterpret_cast<GroupRec*>(0x10), reinterpret_cast<GroupRec*>(0x20)};
  ASSERT_EQ(AddBitMask(s, &mask, nullptr, groups, nullptr, 2, nullptr), 0);
  Ready();
  // Each round contributes one group's bit, and the merge has to keep the earlier one: 0x1 and 0x2
  // give 0x3, where an overwrite would leave a single bit.
  for (GroupRec* g : groups) {
    ResetPixel(s);
    s.sets[0].touched = true;
    sample.group = g;
    NewShadePixel(s, sample, 2);
    CombinePixel(s, 2);
  }
  EXPECT_EQ(s.oldRecord[0], 0x3);
}

TEST(PackBitsTest, EncodesAsTheFormatSays) {
  const std::uint8_t row[] = {0, 0, 0, 1, 2, 3, 3};
  std::uint8_t out[PackBitsBound(sizeof row)];
  const std::uint32_t n = PackBitsCompress(row, sizeof row, out);
  // A negative header n repeats the next byte 1 - n times, so -2 gives three zeros; a header of 1
  // copies two literal bytes.
  const std::vector<std::uint8_t> want = {std::uint8_t(-2), 0, 1, 1, 2, std::uint8_t(-1), 3};
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + n), want);
}

TEST(PackBitsTest, WorstRowsFitTheBufferAndDecodeBack) {
  // "a b b" repeated grows the row by a third: the buffer must hold it.
  for (std::uint32_t width : {1u, 2u, 3u, 4096u, 4097u, 4098u}) {
    std::vector<std::uint8_t> row(width);
    // Each "abb" costs four bytes: header and literal for a, header and value for the run of b.
    for (std::uint32_t i = 0; i < width; ++i) row[i] = i % 3 == 0 ? 'a' : 'b';
    std::vector<std::uint8_t> packed(PackBitsBound(width));
    const std::uint32_t n = PackBitsCompress(row.data(), width, packed.data());
    ASSERT_LE(n, packed.size());
    std::vector<std::uint8_t> back(width);
    EXPECT_TRUE(PackBitsDecode(packed.data(), n, back.data(), width));
    EXPECT_EQ(back, row) << width;
  }
  std::vector<std::uint8_t> runs(1000, 7);
  std::vector<std::uint8_t> packed(PackBitsBound(1000));
  const std::uint32_t n = PackBitsCompress(runs.data(), 1000, packed.data());
  // 1000 is seven runs of 128 and one of 104, at two bytes a run.
  EXPECT_EQ(n, 16u);  // eight runs of at most 128
}

}  // namespace
