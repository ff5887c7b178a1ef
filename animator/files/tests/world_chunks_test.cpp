/*
 * Writes world elements to memory streams and reads them back, checking the current format by a
 * full round trip and older versions by what the reader makes of them. The fixture empties the
 * scene first, so each world found was made by the test or by the read under test.
 */
#include "animator/files/world_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

class WorldChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    // The world list is written from the scene, so elements left by the base fixture would
    // otherwise get into the output.
    ElementList_DeleteAll();
  }
  // Strips the header of the first top chunk. Twelve bytes of id, size and form type come before
  // the body, and the size counts the type, so a size of 104 leaves 100 bytes.
  static void FormBody(Strm_MemoryStream& s, Strm_MemoryStream& body) {
    const TopChunk c = TopChunks(s).at(0);
    body.Write(s.Data() + c.position + 12, c.size - 4);
    body.SetPosition(0);
  }
  WorldElement* ReadWorld(Strm_MemoryStream& body, std::int16_t version, WorldElement* w = nullptr) {
    if (!w) w = Make<WorldElement>(kKindWorld);
    body.SetPosition(0);
    ReadWorldElement(body, w, body.Size(), version);
    return w;
  }
};

TEST_F(WorldChunksTest, AWorldSavedOpenedAndSavedAgainGivesTheSameBytes) {
  // With no world in the scene nothing is written, not even an empty chunk.
  Strm_MemoryStream none;
  WriteWorldList(none);
  EXPECT_EQ(none.Size(), 0u);

  auto* w = Make<WorldElement>(kKindWorld);
  Element_SetName(w, FWStr<63>("World"));
  w->optionWord = 0x10203;
  w->fogColourSource = -2;
  w->fogType = 4;
  w->giValueA = 7;
  w->giValueB = 8;
  w->giLevel = 3;
  WithValue(AddChannel(w, 2010), 0.5);
  Strm_MemoryStream first;
  WriteWorldList(first);
  std::vector<TopChunk> top = TopChunks(first);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].formType, "wrll");
  Strm_MemoryStream list;
  FormBody(first, list);
  ASSERT_EQ(TopChunks(list).size(), 1u);

  // The written world is deleted first, so the one found below can only come from the bytes.
  ElementList_DeleteAll();
  ReadWorldList(list, list.Size(), 4500);
  auto* back = static_cast<WorldElement*>(Element_FirstOfKind(kKindWorld));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(Element_NameString(back).CString()), "World");
  EXPECT_EQ(back->fogColourSource, -2);
  EXPECT_EQ(back->giValueB, 8);
  EXPECT_EQ(back->giLevel, 3);
  Strm_MemoryStream again;
  WriteWorldList(again);
  EXPECT_EQ(std::vector<std::uint8_t>(again.Data(), again.Data() + again.Size()),
            std::vector<std::uint8_t>(first.Data(), first.Data() + first.Size()));
}

// The world starts with 2 | 8 and the chunk lacks the bit for 2. Version 3011 takes that over and
// leaves 8; version 3010 ignores it and keeps 10. The 8 stays in both.
TEST_F(WorldChunksTest, TheLinkBitIsReadOnlyFromVersion3011) {
  for (std::int16_t version : {3010, 3011}) {
    auto* w = Make<WorldElement>(kKindWorld);
    w->links[0] = 2 | 8;
    Strm_MemoryStream body;
    WriteChunk(body, "bflg", {0, 0, 0, 1});
    ReadWorld(body, version, w);
    EXPECT_EQ(w->links[0], version >= 3011 ? 8 : 10) << version;
  }
}

TEST_F(WorldChunksTest, OlderWorldsTakeTheLevelFromTheRatioOfTheirChannelsAndLoseThem) {
  struct Case {
    double level, base;
    std::int32_t expected;
  };
  for (Case c : {Case{3, 4, 2}, Case{0, 4, 0}, Case{1, 4, 1}, Case{5, 4, 3}}) {
    auto* w = Make<WorldElement>(kKindWorld);
    WithValue(AddChannel(w, 2520), c.base);
    WithValue(AddChannel(w, 2530), c.level);
    // Left empty: the version alone sets off the conversion.
    Strm_MemoryStream body;
    ReadWorld(body, 2000, w);
    EXPECT_EQ(w->giLevel, c.expected) << c.level << "/" << c.base;
    EXPECT_EQ(Channel_FindById(Element_GetChannels(w), 2530), nullptr);
    EXPECT_NE(Channel_FindById(Element_GetChannels(w), 2520), nullptr);
  }
}

}  // namespace
