/*
 * The chunks shared by the element kinds, flags, name and label, are written and read back, first
 * for single elements and then within a whole list. ReadBody walks a body from its start and hands
 * each chunk to the common reader, with one state kept for the whole walk. Where the writer would
 * not produce the case wanted, such as old labels or wrong lengths, the test builds the chunks by
 * hand. The last test follows a list and a reference stored after it through deletion and reading.
 */
#include "animator/files/element_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/project_state.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using Atlas::Strm_Stream;
using namespace project_test;

namespace {

class ElementChunksTest : public ::testing::Test {
 protected:
  // The project state is shared by all tests, so each one starts from a default state.
  void SetUp() override { Project_State() = ProjectState(); }
  // Reads a body of common chunks into the element.
  CommonChunkState ReadBody(Strm_MemoryStream& s, Element* e, std::int16_t version = kProjectFileVersion) {
    CommonChunkState state;
    s.SetPosition(0);
    WalkChunks(s, s.Size(), [&](const ProjectChunk& c, Strm_Stream& b) { ReadCommonChunk(c, b, e, version, state); });
    return state;
  }
  PlainKinds kinds_{{kKindCamera, kKindLight, kKindGroup, kKindWorld, kKindSound}};
};

std::vector<std::string> Ids(Strm_MemoryStream& s) {
  std::vector<std::string> ids;
  for (const TopChunk& c : TopChunks(s)) ids.push_back(c.id);
  return ids;
}

TEST_F(ElementChunksTest, AnAsciiNameWritesNameOnlyAndAWideOneAlsoUnomWhichReadsBackFirst) {
  Element* e = kinds_.Add(kKindGroup);
  // These are 31 ASCII characters, the most the counted name holds, so nothing is lost and no
  // 'unom' is needed.
  Element_SetName(e, FWStr<63>("abcdefghijklmnopqrstuvwxyz01234"));
  Strm_MemoryStream plain;
  WriteCommonChunks(plain, e);
  EXPECT_EQ(Ids(plain), (std::vector<std::string>{"bflg", "name", "labl"}));

  // The literal is split before the "e" because a hex escape takes every hex digit that follows;
  // unsplit, the "e" would become part of the escape.
  const std::string wide = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln";
  Element_SetName(e, FWStr<63>(wide.c_str()));
  Strm_MemoryStream s;
  WriteCommonChunks(s, e);
  EXPECT_EQ(Ids(s), (std::vector<std::string>{"bflg", "name", "unom", "labl"}));
  // Spoil the counted name: the wide one must win.
  for (const TopChunk& c : TopChunks(s))
    if (c.id == "name") const_cast<std::uint8_t*>(s.Data())[c.position + 9] = 'X';
  // The byte just changed lies 9 past the chunk's start: 8 of header and the count, so it is the
  // name's first letter.
  Element* back = kinds_.Add(kKindGroup);
  ReadBody(s, back);
  EXPECT_EQ(std::string(Element_NameString(back).CString()), wide);
}

TEST_F(ElementChunksTest, ALongWideNameIsCutOnACharacterBoundary) {
  Element* e = kinds_.Add(kKindGroup);
  // 15 two-byte characters and one more: 32 bytes, one too many.
  std::string name;
  for (int i = 0; i < 16; ++i) name += "\xC3\xA9";
  // A plain cut at 31 bytes would keep half of the sixteenth character. The count, the first byte
  // of the payload, must therefore be even.
  Element_SetName(e, FWStr<63>(name.c_str()));
  Strm_MemoryStream s;
  WriteCommonChunks(s, e);
  for (const TopChunk& c : TopChunks(s))
    if (c.id == "name") EXPECT_EQ(s.Data()[c.position + 8] % 2, 0) << "a half character was stored";
}

TEST_F(ElementChunksTest, LabelsOfOldFilesAreMappedAndNewOnesKept) {
  struct Case {
    std::int16_t version;
    std::int32_t stored, expected;
  };
  // A stored 5 becomes 15 in version 3000 but stays 5 in 4500. In version 100 a 10 becomes 19
  // while 11 comes through unchanged, so not every old label moves.
  for (Case c : {Case{3000, 5, 15}, Case{4500, 5, 5}, Case{3999, 1, 1}, Case{100, 10, 19}, Case{100, 11, 11}}) {
    Element* e = kinds_.Add(kKindLight);
    Strm_MemoryStream s;
    ChunkWriteHeader(s, MakeFourCC("labl"), 4);
    Atlas::Strm_Write32(s, std::uint32_t(c.stored));
    ReadBody(s, e, c.version);
    EXPECT_EQ(Element_GetLabel(e), c.expected) << c.version << " " << c.stored;
  }
}

TEST_F(ElementChunksTest, AChunkLongerOrShorterThanItsHandlerReadsDoesNotDisturbTheNext) {
  Element* e = kinds_.Add(kKindGroup);
  Strm_MemoryStream s;
  WriteChunk(s, "zzzz", {1, 2, 3});          // unknown, odd size
  // The handler takes the first four bytes, label 7. The two 9s are left for the walk to skip, so
  // that the flags after them are still found.
  WriteChunk(s, "labl", {0, 0, 0, 7, 9, 9});  // two bytes more than a label
  WriteChunk(s, "bflg", {0, 0, 0, 0});
  ReadBody(s, e);
  EXPECT_EQ(Element_GetLabel(e), 7);
  EXPECT_FALSE(Element_IsVisible(e));

  // One byte short: reading past the payload is an error, not a read of
  // the next chunk's header.
  Strm_MemoryStream cut;
  WriteChunk(cut, "labl", {0, 0, 7});
  WriteChunk(cut, "bflg", {0, 0, 0, 1});
  EXPECT_THROW(ReadBody(cut, e), Atlas::FS_EndOfDataX);
}

TEST_F(ElementChunksTest, TheFlagWordPlacesFlagBit2ByKind) {
  struct Case {
    std::int32_t kind;
    std::uint32_t word;  // visible, locked where the kind has it, flag bit 2
  };
  // All three flags are set on every element, and those a kind lacks are left out of its word.
  // Flag bit 2 goes to bit 8 for a camera, 6 for a light and 4 for a group, giving 259, 67 and 19;
  // a world gives 3 and a sound 1.
  for (Case c : {Case{kKindCamera, 1u | 2u | 1u << 8}, Case{kKindLight, 1u | 2u | 1u << 6},
                 Case{kKindGroup, 1u | 2u | 1u << 4}, Case{kKindWorld, 1u | 2u}, Case{kKindSound, 1u}}) {
    Element* e = kinds_.Add(c.kind);
    Element_SetVisible(e, true);
    Element_SetLocked(e, true);
    Element_SetFlagBit2(e, true);
    EXPECT_EQ(CommonFlagWord(e), c.word) << c.kind;
    Element* back = kinds_.Add(c.kind);
    // Hidden first, so that being visible afterwards is the work of the flag word.
    Element_SetVisible(back, false);
    ApplyCommonFlagWord(back, c.word);
    EXPECT_TRUE(Element_IsVisible(back));
    EXPECT_EQ(CommonFlagWord(back), c.word) << c.kind;
  }
}

TEST_F(ElementChunksTest, AListWrittenAndReadRecreatesItsElementsAndTheirReferences) {
  for (int i = 0; i < 3; ++i) {
    Element* light = kinds_.Add(kKindLight);
    Element_SetLabel(light, 10 + i);
  }
  Strm_MemoryStream none;
  auto writeLight = [](Strm_Stream& s, Element* e) {
    FormScope form(s, MakeFourCC("lite"));
    WriteCommonChunks(s, e);
    form.Complete();
  };
  WriteElementList(none, kKindGroup, MakeFourCC("grpl"), nullptr, writeLight);
  EXPECT_EQ(none.Size(), 0u) << "a kind without elements writes no list";

  Strm_MemoryStream s;
  const std::vector<float> prim = {1, 2, 3, 4};
  WriteElementList(s, kKindLight, MakeFourCC("litl"), &prim, writeLight);
  // The reference follows the list in the same stream and names the third light, the one labelled
  // 12.
  WriteElementRef(s, Element_NthOfKind(kKindLight, 3));
  ElementList_DeleteAll();

  // Twelve bytes are the FORM's id, size and type. The size passed to the reader also leaves out
  // the 8 bytes of the reference at the end.
  s.SetPosition(12);
  std::vector<float> primRead;
  ReadElementList(
      s, s.Size() - 12 - 8, kKindLight, MakeFourCC("lite"),
      [](Strm_Stream& b, std::uint32_t size, Element* e) {
        CommonChunkState state;
        WalkChunks(b, size, [&](const ProjectChunk& c, Strm_Stream& body) {
          ReadCommonChunk(c, body, e, kProjectFileVersion, state);
        });
      },
      [&](const std::vector<float>& values) { primRead = values; });
  EXPECT_EQ(primRead, prim);
  ASSERT_EQ(Element_CountOfKind(kKindLight), 3);
  // Read from where the list reader stopped, so it also checks that the reader used up its body
  // and no more.
  const StoredElementRef ref = ReadElementRef(s);
  EXPECT_EQ(ref.kind, kKindLight);
  EXPECT_EQ(ref.index, 3);
  EXPECT_EQ(Element_GetLabel(ResolveElementRef(ref)), 12);
  // Stored numbers count from 1: 0 names no element, and 4 is past the last of the three lights.
  EXPECT_EQ(ResolveElementRef({kKindLight, 0}), nullptr);
  EXPECT_EQ(ResolveElementRef({kKindLight, 4}), nullptr);
}

}  // namespace
