#include "animator/files/light_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

class LightChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
  }
  static void FormBody(Strm_MemoryStream& s, Strm_MemoryStream& body, std::size_t which = 0) {
    const TopChunk c = TopChunks(s).at(which);
    body.Write(s.Data() + c.position + 12, c.size - 4);
    body.SetPosition(0);
  }
  // The chunks of the light's FORM, by id, with their payloads.
  static std::vector<std::pair<std::string, std::vector<std::uint8_t>>> LiteChunks(Element* light) {
    Strm_MemoryStream s;
    WriteLightElement(s, light);
    Strm_MemoryStream body;
    FormBody(s, body);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
    for (const TopChunk& c : TopChunks(body)) {
      const std::uint8_t* p = body.Data() + c.position + 8;
      out.push_back({c.id == "FORM" ? c.formType : c.id, std::vector<std::uint8_t>(p, p + c.size)});
    }
    return out;
  }
  static std::uint32_t Word(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks,
                            const std::string& id) {
    for (const auto& [name, bytes] : chunks)
      if (name == id) return std::uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    ADD_FAILURE() << "no " << id;
    return 0;
  }
  static bool Has(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks,
                  const std::string& id) {
    for (const auto& c : chunks)
      if (c.first == id) return true;
    return false;
  }
  LightElement* ReadLight(Strm_MemoryStream& body, std::int16_t version = 4500) {
    auto* l = Make<LightElement>(kKindLight);
    body.SetPosition(0);
    ReadLightElement(body, l, body.Size(), version);
    return l;
  }
};

TEST_F(LightChunksTest, ALightSavedOpenedAndSavedAgainGivesTheSameBytesAndKeepsItsSettings) {
  auto* l = Make<LightElement>(kKindLight);
  Element_SetName(l, FWStr<63>("Key"));
  l->mode = 5;
  l->flags[0] = 1;
  l->flags[23] = 1;
  l->secondSwitches[1] = 1;
  l->secondMode = 2;
  l->luxv = 3.5;
  l->file.rgsc[2] = 0.5;
  l->sets.mode = 1;
  l->sets.entries = {{nullptr, 6}, {nullptr, 3}};
  l->shadow.selector = 1;
  l->shadow.rtss = 20;
  WithValue(AddChannel(l, 1110), 15.0);
  auto* follower = Make<LightElement>(kKindLight);
  follower->master = l;
  AddChannel(follower, 1110);

  Strm_MemoryStream first;
  WriteLightList(first);
  Strm_MemoryStream list;
  FormBody(first, list);
  std::vector<TopChunk> items = TopChunks(list);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, "prim");
  EXPECT_EQ(items[0].size, 20u);
  EXPECT_EQ(items[1].formType, "lite");

  ElementList_DeleteAll();
  Strm_MemoryStream body;
  FormBody(first, body);
  ReadLightList(body, body.Size(), 4500);
  auto* back = static_cast<LightElement*>(Element_FirstOfKind(kKindLight));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(Element_NameString(back).CString()), "Key");
  EXPECT_EQ(back->mode, 5);
  EXPECT_EQ(back->flags[0], 1);
  EXPECT_EQ(back->flags[23], 1);
  EXPECT_EQ(back->flags[22], 0);
  EXPECT_EQ(back->secondSwitches[1], 1);
  EXPECT_EQ(back->secondMode, 2);
  EXPECT_EQ(back->shadow.rtss, 20);
  ASSERT_EQ(back->sets.entries.size(), 2u);
  EXPECT_EQ(back->sets.entries[0].value, 6);
  EXPECT_EQ(back->sets.entries[1].value, 3);
  auto* second = static_cast<LightElement*>(Element_NextOfKind(back));
  EXPECT_EQ(StoredNumberOf(second->master), 1);
  second->master = back;  // as the reference resolution leaves it

  Strm_MemoryStream again;
  WriteLightList(again);
  EXPECT_EQ(std::vector<std::uint8_t>(again.Data(), again.Data() + again.Size()),
            std::vector<std::uint8_t>(first.Data(), first.Data() + first.Size()));
}

TEST_F(LightChunksTest, InvertedSwitchesAndTheTypeSevenWordAreStoredAsTheFileSays) {
  auto* l = Make<LightElement>(kKindLight);
  l->flags[23] = 1;  // S29 on
  l->secondSwitches[1] = 1;
  auto on = LiteChunks(l);
  EXPECT_EQ(Word(on, "bflg") >> 29 & 1u, 0u);
  EXPECT_EQ(Word(on, "bfl2") >> 1 & 1u, 0u);
  EXPECT_FALSE(Has(on, "aflg"));
  EXPECT_EQ(Word(on, "mlgt"), 0u);
  l->flags[23] = 0;
  l->secondSwitches[1] = 0;
  l->mode = 7;
  auto off = LiteChunks(l);
  EXPECT_EQ(Word(off, "bflg") >> 29 & 1u, 1u);
  EXPECT_EQ(Word(off, "bfl2") >> 1 & 1u, 1u);
  EXPECT_TRUE(Has(off, "aflg"));
}

TEST_F(LightChunksTest, SecondWordBitsThreeAndFourTogetherReadAsModeTwo) {
  Strm_MemoryStream body;
  WriteChunk(body, "bfl2", {0, 0, 0, 0x18});
  EXPECT_EQ(ReadLight(body)->secondMode, 2);
}

TEST_F(LightChunksTest, OldFilesGetTheirLegacyFlagsAndARollChannel) {
  Strm_MemoryStream body;
  WriteChunk(body, "bflg", {0, 0, 0, 0x40});  // element flag bit 2
  LightElement* l = ReadLight(body, 200);
  EXPECT_EQ(l->lffg & 1, 1);
  EXPECT_TRUE(Element_FlagBit2(l));
  EXPECT_EQ(l->flags[15], 1) << "S20 of version 253 and before";
  EXPECT_EQ(l->flags[8], 0) << "S13 only up to version 112";
  Channel* roll = Channel_FindById(Element_GetChannels(l), 1110);
  ASSERT_NE(roll, nullptr);
  EXPECT_EQ(Channel_ScalarPart(roll)->valueCurve.constant, 0.0);
  Strm_MemoryStream recent;
  WriteChunk(recent, "bflg", {0, 0, 0, 0x40});
  EXPECT_EQ(ReadLight(recent, 4500)->lffg & 1, 0);
}

TEST_F(LightChunksTest, AnObjectSetOfTwoEntriesNamingNoSetReadsBackAsTwoEntries) {
  auto* l = Make<LightElement>(kKindLight);
  l->sets.entries = {{nullptr, 2}, {nullptr, 8}};
  Strm_MemoryStream s;
  WriteLightElement(s, l);
  Strm_MemoryStream body;
  FormBody(s, body);
  LightElement* back = ReadLight(body);
  ASSERT_EQ(back->sets.entries.size(), 2u);
  EXPECT_EQ(back->sets.entries[0].value, 2);
  EXPECT_EQ(back->sets.entries[1].value, 8);
}

}  // namespace
