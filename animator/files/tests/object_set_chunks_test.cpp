#include "animator/files/object_set_chunks.h"

#include <gtest/gtest.h>

#include "animator/channels/channel.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

// The body of a FORM written at the start of `s`.
void ReadSetBody(Strm_MemoryStream& s, PairVector& set) {
  s.SetPosition(12);
  ReadObjectSet(s, set, s.Size() - 12);
}

TEST(ObjectSetChunks, AnEmptySetWritesNothing) {
  Strm_MemoryStream s;
  WriteObjectSet(s, MakeFourCC("luml"), PairVector{});
  EXPECT_EQ(s.Size(), 0u);
}

TEST(ObjectSetChunks, EntriesNamingTheSameSetOrNoneKeepTheirOwnFlags) {
  struct Case {
    std::uint32_t firstSet, secondSet;
  };
  for (Case c : {Case{0, 0}, Case{3, 3}, Case{2, 5}}) {
    Strm_MemoryStream s;
    {
      FormScope form(s, MakeFourCC("luml"));
      WriteChunk(s, "iset", {0, 0, 0, std::uint8_t(c.firstSet)});
      WriteChunk(s, "iflg", {0, 0, 0, 6});
      WriteChunk(s, "iset", {0, 0, 0, std::uint8_t(c.secondSet)});
      WriteChunk(s, "iflg", {0, 0, 0, 9});
      form.Complete();
    }
    PairVector set;
    ReadSetBody(s, set);
    ASSERT_EQ(PairVector_Count(&set), 2) << c.firstSet << " " << c.secondSet;
    EXPECT_EQ(PairVector_FlagsAt(&set, 1), 6u);
    EXPECT_EQ(PairVector_FlagsAt(&set, 2), 9u);
    EXPECT_EQ(StoredNumberOf(PairVector_ValueAt(&set, 1)), std::int32_t(c.firstSet));
    EXPECT_EQ(StoredNumberOf(PairVector_ValueAt(&set, 2)), std::int32_t(c.secondSet));
  }
}

TEST(ObjectSetChunks, ASetWithoutOnlySetsStoresZeroPositionsAndFlags) {
  PairVector set{{5, nullptr}, {0, nullptr}};
  Strm_MemoryStream s;
  WriteObjectSet(s, MakeFourCC("binc"), set);
  PairVector back;
  ReadSetBody(s, back);
  ASSERT_EQ(PairVector_Count(&back), 2);
  EXPECT_EQ(PairVector_FlagsAt(&back, 1), 5u);
  EXPECT_EQ(PairVector_FlagsAt(&back, 2), 0u);
}

class ShadowChunksTest : public ElementRecordTest {};

TEST_F(ShadowChunksTest, EachTypeWritesItsOwnWordsAndReadsThemBack) {
  for (std::int16_t type : {0, 1, 2}) {
    ShadowSettings shadow;
    ShadowSettingsInit(shadow, type);
    if (type < 2) shadow.values[type][1] = 77;
    if (type == 1) shadow.samples = 30;
    Strm_MemoryStream s;
    WriteShadowSettings(s, shadow, MakeFourCC("shdw"));
    std::uint32_t expected = type == 0 ? 3 : type == 1 ? 4 : 1;
    Strm_MemoryStream body;
    body.Write(s.Data() + 12, s.Size() - 12);
    EXPECT_EQ(TopChunks(body).size(), expected) << type;
    ShadowSettings back;
    body.SetPosition(0);
    ReadShadowSettings(body, back, nullptr, body.Size(), 4500);
    EXPECT_EQ(back.type, type);
    if (type < 2) {
      EXPECT_EQ(back.values[type][1], 77);
    }
    if (type == 1) {
      EXPECT_EQ(back.samples, 30);
      EXPECT_EQ(back.values[1][0], shadow.values[1][0]);
    }
  }
}

TEST_F(ShadowChunksTest, OlderFilesGiveSizesOfAtLeastOneAndKeepTheResetTypeOneFlags) {
  auto* light = Make<LightElement>(kKindLight);
  Channel* a = AddChannel(light, 4010);
  Channel* b = AddChannel(light, 4020);
  Strm_MemoryStream body;
  WriteChunk(body, "type", {0, 1});
  WriteChunk(body, "bflg", {0xFF, 0xFF, 0xFF, 0xFF});
  WriteChunk(body, "bsze", {0, 0, 0, 0, 0, 0, 0, 0});
  ShadowSettings shadow;
  body.SetPosition(0);
  ReadShadowSettings(body, shadow, Element_GetChannels(light), body.Size(), 3011);
  EXPECT_EQ(Channel_ScalarPart(a)->valueCurve.constant, 1.0);
  EXPECT_EQ(Channel_ScalarPart(b)->valueCurve.constant, 1.0);
  EXPECT_EQ(std::uint32_t(shadow.values[1][0]), 1u << 4 | 1u << 24);
}

}  // namespace
