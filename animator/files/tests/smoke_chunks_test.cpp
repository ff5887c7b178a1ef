// Smoke elements in the project file: the 'smkl' list saved and opened
// field for field, the older files' parameter chunks and flag bits, the box,
// and damaged bodies refused.
#include "animator/files/smoke_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/tests/cut_reads.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

// Builds smokes with a small set of channels, and writes and reads them either as a whole list or
// as hand-made chunk bodies. The element list is emptied before each test, because the list writer
// and the counts take in every smoke in the scene.
class SmokeChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
  }
  // Makes a channel, appends it to the element's list and then brings the derived state up to
  // date: the reference counts and the element's transform modes. A folder holds no value, so its
  // value argument is ignored.
  static Channel* AddChannel(Element* e, std::int16_t kind, std::int32_t id, Channel* parent, double value) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.element = e;
    d.parent = parent;
    d.nameIndex = 1;
    Channel* c = Channel_Create(d);
    Element_SetChannels(e, ChannelList_Append(Element_GetChannels(e), c, nullptr));
    Channel_ResetRefCounts(Element_GetChannels(e));
    if (kind != ChannelFolder) Channel_SetValue(c, ValueTypeDouble, &value, 0);
    Element_DeriveTransformModes(e);
    return c;
  }
  // Returns -999 for a missing channel, and -1 if the channel is there but the call gave no value,
  // so neither passes for a real 0.
  static double Value(Element* e, std::int32_t id) {
    double v = -1;
    Channel* c = Channel_FindById(Element_GetChannels(e), id);
    if (c) Channel_GetCurrentValue(c, ValueTypeDouble, &v);
    return c ? v : -999;
  }
  // A smoke with a few of its channels: the transform folder with the x
  // position and the smoke folder with the sample count.
  SmokeElement* NewSmoke(const char* name) {
    auto* s = Make<SmokeElement>(kKindSmoke);
    Element_SetName(s, FWStr<63>(name));
    Channel* transform = AddChannel(s, ChannelFolder, 1970, nullptr, 0);
    AddChannel(s, ChannelScalar, 1030, transform, 2.5);
    Channel* folder = AddChannel(s, ChannelFolder, 3000, nullptr, 0);
    // The 8 is what the test of older files starts from: it tells a channel left alone from one
    // set to 0.
    AddChannel(s, ChannelScalar, 2070, folder, 8);
    return s;
  }
  static void Write(Strm_MemoryStream& s) {
    s.SetPosition(0);
    WriteSmokeList(s);
  }
  // One 'smke' body of the chunks, read into a new smoke.
  SmokeElement* ReadBody(const std::vector<std::pair<const char*, std::vector<std::uint8_t>>>& chunks,
                         std::int16_t version, SmokeElement* into = nullptr) {
    Strm_MemoryStream body;
    // WriteChunk takes its id as an array of five characters, so every id passed in must be a
    // literal of exactly four letters and its terminator.
    for (const auto& [id, bytes] : chunks) WriteChunk(body, *reinterpret_cast<const char(*)[5]>(id), bytes);
    // Pass a smoke in when the test depends on values it had before the read; otherwise a new one
    // is made.
    SmokeElement* s = into ? into : Make<SmokeElement>(kKindSmoke);
    body.SetPosition(0);
    ReadSmokeElement(body, body.Size(), s, version);
    return s;
  }
  // Goes through the stream's own double writer, so the payload has the byte order the reader
  // expects.
  static std::vector<std::uint8_t> Doubles(std::initializer_list<double> values) {
    Strm_MemoryStream s;
    for (double v : values) Atlas::Strm_WriteDouble(s, v);
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
};

TEST_F(SmokeChunksTest, SmokeSavedAndOpenedKeepsEveryFieldAndSavesToTheSameBytes) {
  SmokeElement* a = NewSmoke("Chimney");
  a->byteValue = 1;
  // Only the top bit is set, so a value narrowed or clamped on the way would not come back.
  a->value = std::int32_t(0x80000000u);
  a->dspf = 0x1234;
  for (int i = 0; i < 3; ++i) {
    // The six values run 0.5, 1, 1.5 and then 2, 2.5, 3, all different, so a swapped pair shows.
    a->point[i] = 0.5 * (i + 1);
    a->secondVector[i] = 0.5 * (i + 4);
  }
  RegionSetBox(&a->kindData.boxRegion, -1, -2, -3, 4, 5, 6);
  Element_SetRotationMode(a, 3);
  Element_SetDisplayOption(a, 1, true);
  Element_SetLocked(a, true);
  Element_SetFlagBit2(a, true);
  Element_SetOptionBlock(a, Element_GetOptionBits(a) | 1u << 14);
  SmokeElement* b = NewSmoke("Fog");
  b->byteValue = 0;
  Element_SetVisible(b, false);

  Strm_MemoryStream first;
  Write(first);
  ASSERT_EQ(TopChunks(first).at(0).formType, "smkl");
  // The first smokes must go before the read, or the count of two and the lookups by position
  // would find them.
  ElementList_DeleteAll();
  Strm_MemoryStream body;
  FormBody(first, body);
  ReadSmokeList(body, body.Size(), 4500);
  ASSERT_EQ(Element_CountOfKind(kKindSmoke), 2);
  // Positions start at 1, in the order the smokes were made.
  auto* ra = static_cast<SmokeElement*>(Element_NthOfKind(kKindSmoke, 1));
  auto* rb = static_cast<SmokeElement*>(Element_NthOfKind(kKindSmoke, 2));
  FWDynamicString name;
  Element_GetName(ra, name);
  EXPECT_STREQ(name.CString(), "Chimney");
  EXPECT_EQ(ra->byteValue, 1);
  EXPECT_EQ(std::uint32_t(ra->value), 0x80000000u);
  EXPECT_EQ(ra->dspf, 0x1234);
  // 'dspl': the texture offsets, then the scales.
  EXPECT_EQ(ra->point[0], 0.5);
  EXPECT_EQ(ra->secondVector[2], 3.0);
  EXPECT_EQ(Element_GetRotationMode(ra), 3);
  EXPECT_TRUE(Element_HasDisplayOption(ra, 1));
  EXPECT_TRUE(Element_IsLocked(ra));
  EXPECT_TRUE(Element_FlagBit2(ra));
  EXPECT_TRUE(Element_GetOptionBits(ra) >> 14 & 1u);
  double box[6];
  RegionGetBoxDoubles(ra->kindData.boxRegion, box);
  EXPECT_EQ(box[0], -1);
  EXPECT_EQ(box[5], 6);
  // The sizes were never set on the original. They follow from the box -1, -2, -3 to 4, 5, 6: 4 +
  // 1 = 5, 5 + 2 = 7 and 6 + 3 = 9.
  EXPECT_EQ(ra->sizes[0], 5);
  EXPECT_EQ(ra->sizes[1], 7);
  EXPECT_EQ(ra->sizes[2], 9);
  EXPECT_NE(Channel_FindById(Element_GetChannels(ra), 1030), nullptr);
  EXPECT_NE(Channel_FindById(Element_GetChannels(ra), 2070), nullptr);
  EXPECT_EQ(Element_GetOptionBits(ra) & 0xFu, 2u) << "the transform modes come from the channels read";
  EXPECT_EQ(rb->byteValue, 0);
  EXPECT_FALSE(Element_IsVisible(rb));
  // The second smoke never had the option, so this catches state carried over from the smoke read
  // before it.
  EXPECT_FALSE(Element_HasDisplayOption(rb, 1));

  Strm_MemoryStream second;
  Write(second);
  // The sizes are compared first, so a difference in length stops the test before the long byte
  // comparison.
  ASSERT_EQ(first.Size(), second.Size());
  EXPECT_EQ(std::vector<std::uint8_t>(first.Data(), first.Data() + first.Size()),
            std::vector<std::uint8_t>(second.Data(), second.Data() + second.Size()));
}

TEST_F(SmokeChunksTest, NoSmokeWritesNoList) {
  Strm_MemoryStream s;
  Write(s);
  EXPECT_EQ(s.Size(), 0u);
}

// Files up to 2800 kept four parameters as chunks; a missing one is 0.
TEST_F(SmokeChunksTest, OlderFilesPutTheirParameterChunksIntoTheChannels) {
  struct Case {
    std::int16_t version;
    bool withSample;
    double expected2070;
  };
  // At 2800 the chunk decides: 12 when it is there, 0 when it is not, although the channel held 8.
  // From 2801 on the chunk is ignored and the 8 stays, with or without it.
  const Case cases[] = {{2800, false, 0}, {2800, true, 12}, {2801, false, 8}, {2801, true, 8}};
  for (const Case& c : cases) {
    SmokeElement* s = NewSmoke("Old");
    std::vector<std::pair<const char*, std::vector<std::uint8_t>>> chunks = {{"limt", Be32(300)}};
    if (c.withSample) chunks.push_back({"smpl", Be32(12)});
    ReadBody(chunks, c.version, s);
    EXPECT_EQ(Value(s, 2070), c.expected2070) << c.version << (c.withSample ? " with" : " without") << " 'smpl'";
  }
}

// The first corner is the larger on each axis. The sizes must still be distances, 4 to -1 giving 5
// and not -5, and the region must come out with its minimum at -1 and its maximum at 4.
TEST_F(SmokeChunksTest, ABoxGivenWithItsCornersSwappedStillHasPositiveSizes) {
  SmokeElement* s = ReadBody({{"xtnt", Doubles({4, 5, 6, -1, -2, -3})}}, 4500);
  EXPECT_EQ(s->sizes[0], 5);
  EXPECT_EQ(s->sizes[1], 7);
  EXPECT_EQ(s->sizes[2], 9);
  double box[6];
  RegionGetBoxDoubles(s->kindData.boxRegion, box);
  EXPECT_EQ(box[0], -1) << "the region is ordered per axis";
  EXPECT_EQ(box[3], 4);
}

TEST_F(SmokeChunksTest, FlagBitFiveReachesTheOptionWordFromVersion3011On) {
  struct Case {
    std::int16_t version;
    bool before;
    std::uint32_t flags;
    bool after;
  };
  // Each version is tried with the old bit and the flag opposed. At 3010 the old bit wins both
  // times; at 3011 the flag replaces it, clearing as well as setting.
  const Case cases[] = {{3010, true, 0, true}, {3010, false, 1u << 5, false}, {3011, true, 0, false},
                        {3011, false, 1u << 5, true}};
  for (const Case& c : cases) {
    auto* s = Make<SmokeElement>(kKindSmoke);
    const std::uint32_t others = 1u << 3;
    Element_SetOptionBlock(s, others | (c.before ? 1u << 14 : 0u));
    // Bits 0 and 2 are on in every case, so the smoke must come out visible with byteValue 1 at
    // both versions. With bit five added the word is 32 + 4 + 1 = 37.
    ReadBody({{"bflg", Be32(c.flags | 1u | 1u << 2)}}, c.version, s);
    EXPECT_EQ((Element_GetOptionBits(s) >> 14 & 1u) != 0, c.after) << c.version << " flags " << c.flags;
    EXPECT_EQ(s->byteValue, 1);
    EXPECT_TRUE(Element_IsVisible(s));
  }
}

TEST_F(SmokeChunksTest, ASmokeCutAtEveryByteReadsOrIsRefused) {
  SmokeElement* a = NewSmoke("Chimney");
  RegionSetBox(&a->kindData.boxRegion, -1, -2, -3, 4, 5, 6);
  Strm_MemoryStream whole;
  Write(whole);
  Strm_MemoryStream body;
  FormBody(whole, body);
  // The body is already copied out, so the source smoke can go and each cut starts from an empty
  // scene.
  ElementList_DeleteAll();
  ReadEveryCut(body, [](Strm_MemoryStream& cut, std::uint32_t n) { ReadSmokeList(cut, n, 4500); }, ElementList_DeleteAll);
}

}  // namespace
