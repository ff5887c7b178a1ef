// Sound elements in the project file: the 'sndl' list saved and opened
// field for field, the cue list's name forms, the link bit of older files,
// and damaged cue lists refused before anything is made.
#include "animator/files/sound_chunks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "animator/files/tests/cut_reads.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/sound_element_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

// Makes sounds and moves them through the list, through a single element's FORM or through a
// hand-made body. The element list is emptied before each test, since the list writer takes every
// sound in the scene.
class SoundChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
  }
  SoundElement* NewSound(const char* name) {
    auto* s = Make<SoundElement>(kKindSound);
    Element_SetName(s, FWStr<63>(name));
    s->volm = 10000;
    s->rate = 10000;
    return s;
  }
  static std::vector<std::uint8_t> Bytes(Strm_MemoryStream& s) {
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
  // The payload of the element FORM's chunk `id`.
  static std::vector<std::uint8_t> ChunkOf(Element* sound, const std::string& id) {
    Strm_MemoryStream s;
    WriteSoundElement(s, sound);
    Strm_MemoryStream body;
    FormBody(s, body);
    // A chunk's position is that of its 8-byte header, so the payload begins 8 bytes further on.
    for (const TopChunk& c : TopChunks(body))
      if (c.id == id) return std::vector<std::uint8_t>(body.Data() + c.position + 8, body.Data() + c.position + 8 + c.size);
    // A missing chunk gives an empty payload, so callers must check the size before they index
    // into it.
    return {};
  }
  // Rewinds first, because a body just built leaves the stream at its end.
  static void ReadBody(Strm_MemoryStream& body, SoundElement* into, std::int16_t version) {
    body.SetPosition(0);
    ReadSoundElement(body, body.Size(), into, version);
  }
};

// The first sound has every field set and the second is nearly bare, so the read must fill one and
// leave the other without cues. Writing the read list again must give the same bytes.
TEST_F(SoundChunksTest, SoundsSavedAndOpenedKeepEveryFieldAndSaveToTheSameBytes) {
  SoundElement* a = NewSound("Thunder");
  a->sflg = 5;
  a->startTime = 2.5;
  a->volm = 7500;
  a->rate = 12000;
  a->trak = 3;
  a->chan = 2;
  a->file = Atlas::FS_Locator("/sounds/thunder.wav");
  a->marker = {9, {0.5, 1.5}, FWStr<255>("main")};
  a->cues = {{1, {0.25, 0.75}, FWStr<255>("Flash")}, {2, {1, 2}, FWStr<255>("Rumble")}};
  // Added with |= so that the link word's other bits stay as the new element had them.
  a->linkMode |= 2;
  SoundElement* b = NewSound("Rain");
  Element_SetVisible(b, false);

  Strm_MemoryStream first;
  WriteSoundList(first);
  ASSERT_EQ(TopChunks(first).at(0).formType, "sndl");
  ElementList_DeleteAll();
  Strm_MemoryStream body;
  FormBody(first, body);
  ReadSoundList(body, body.Size(), 4500);
  ASSERT_EQ(Element_CountOfKind(kKindSound), 2);
  auto* ra = static_cast<SoundElement*>(Element_NthOfKind(kKindSound, 1));
  auto* rb = static_cast<SoundElement*>(Element_NthOfKind(kKindSound, 2));
  FWDynamicString name;
  Element_GetName(ra, name);
  EXPECT_STREQ(name.CString(), "Thunder");
  EXPECT_EQ(ra->sflg, 5);
  EXPECT_EQ(ra->startTime, 2.5);
  EXPECT_EQ(ra->volm, 7500);
  EXPECT_EQ(ra->rate, 12000);
  EXPECT_EQ(ra->trak, 3);
  EXPECT_EQ(ra->chan, 2);
  EXPECT_STREQ(ra->file.Leaf().CString(), "thunder.wav");
  EXPECT_EQ(ra->marker.value, 9);
  EXPECT_EQ(ra->marker.times[1], 1.5);
  EXPECT_STREQ(ra->marker.name.CString(), "main");
  ASSERT_EQ(ra->cues.size(), 2u);
  EXPECT_EQ(ra->cues[1].value, 2);
  EXPECT_EQ(ra->cues[1].times[0], 1);
  EXPECT_STREQ(ra->cues[1].name.CString(), "Rumble");
  EXPECT_TRUE(ra->linkMode & 2);
  EXPECT_FALSE(Element_IsVisible(rb));
  // The second sound follows one with two cues and must not inherit them.
  EXPECT_TRUE(rb->cues.empty());

  Strm_MemoryStream second;
  WriteSoundList(second);
  EXPECT_EQ(Bytes(first), Bytes(second));
}

TEST_F(SoundChunksTest, ASoundWithoutCuesWritesItsMainRecordAlone) {
  SoundElement* s = NewSound("Plain");
  const std::vector<std::uint8_t> cues = ChunkOf(s, "cues");
  // The payload is 8 bytes of form and count, then one record of 20 bytes (a 32-bit value and two
  // doubles) and a 256-byte name, 284 in all.
  ASSERT_EQ(cues.size(), 8u + 20u + 256u);
  // The first word is 0x03E8 = 1000, the form for plain names. The second is the cue count, which
  // leaves out the main record and so is 0.
  EXPECT_EQ(std::vector<std::uint8_t>(cues.begin(), cues.begin() + 8), (std::vector<std::uint8_t>{0, 0, 3, 0xE8, 0, 0, 0, 0}));
  Strm_MemoryStream none;
  WriteSoundList(none);
  ElementList_DeleteAll();
  Strm_MemoryStream empty;
  WriteSoundList(empty);
  EXPECT_EQ(empty.Size(), 0u) << "no sound writes no list";
}

// The form number stands once at the head of the chunk, so names cannot differ in form within an
// element. One name outside ASCII moves the main record and the plain cue to form 1001 too, and
// all three must still read back unchanged.
TEST_F(SoundChunksTest, OneWideCueNameSwitchesEveryNameOfTheElement) {
  SoundElement* s = NewSound("Wide");
  s->marker.name.Set("plain");
  // The literal is split before the last letter because a hex escape takes in every hex digit
  // after it, and "e" is one.
  s->cues = {{1, {0, 1}, FWStr<255>("ascii")}, {2, {1, 2}, FWStr<255>("Gr\xC3\xBC\xC3\x9F" "e")}};
  const std::vector<std::uint8_t> cues = ChunkOf(s, "cues");
  ASSERT_GE(cues.size(), 4u);
  // The low two bytes of the big-endian form word: 3 * 256 + 233 = 1001.
  EXPECT_EQ(cues[2] << 8 | cues[3], 1001);
  Strm_MemoryStream whole;
  WriteSoundElement(whole, s);
  Strm_MemoryStream body;
  FormBody(whole, body);
  auto* read = Make<SoundElement>(kKindSound);
  ReadBody(body, read, 4500);
  EXPECT_STREQ(read->marker.name.CString(), "plain");
  ASSERT_EQ(read->cues.size(), 2u);
  EXPECT_STREQ(read->cues[0].name.CString(), "ascii");
  EXPECT_STREQ(read->cues[1].name.CString(), "Gr\xC3\xBC\xC3\x9F" "e");
}

TEST_F(SoundChunksTest, TheLinkBitIsReadFromVersion3011On) {
  struct Case {
    std::int16_t version;
    std::uint32_t flags;
    bool before, after;
  };
  // At 3010 the flag's bit 1 is ignored and the link keeps its earlier state, whichever way the
  // two differ. At 3011 the flag decides, turning the link on in one case and off in the other.
  const Case cases[] = {{3010, 1u | 2u, false, false}, {3010, 1u, true, true}, {3011, 1u | 2u, false, true},
                        {3011, 1u, true, false}};
  for (const Case& c : cases) {
    auto* s = Make<SoundElement>(kKindSound);
    // Bit 1 is the link and bit 0 stands for the rest of the word, so the start value is 3 with
    // the link and 1 without.
    s->linkMode = c.before ? 3 : 1;
    Strm_MemoryStream body;
    WriteChunk(body, "bflg", Be32(c.flags));
    ReadBody(body, s, c.version);
    EXPECT_EQ((s->linkMode & 2) != 0, c.after) << c.version << " flags " << c.flags;
    EXPECT_TRUE(s->linkMode & 1) << "the link word's other bits stay";
    EXPECT_TRUE(Element_IsVisible(s));
  }
}

// A count the chunk cannot hold is refused before any cue is made, and the
// element keeps the cues it had.
TEST_F(SoundChunksTest, ACueCountBeyondItsChunkIsRefusedWithNothingMade) {
  // The size check must not wrap. With records of 276 bytes, a count of 2^31 needs 138 * 2^32
  // bytes, which is 0 in 32 bits and would seem to fit. The case with count 1 is the near miss:
  // the main record and one cue need 552 bytes and it gets 551.
  struct Case {
    std::uint32_t form, count;
    std::size_t bytes;
  };
  // A count read as negative (2^31, -1) is refused as well.
  const Case cases[] = {{1000, 0x80000000u, 40}, {1001, 0x7FFFFFFFu, 40}, {1000, 1, 2 * (20 + 256) - 1},
                        {7, 0x40000000u, 40}, {1000, 0xFFFFFFFFu, 40}};
  for (const Case& c : cases) {
    SoundElement* s = NewSound("Kept");
    // The old cue shows whether the list was touched before the refusal.
    s->cues = {{4, {1, 2}, FWStr<255>("old")}};
    std::vector<std::uint8_t> payload = Be32(c.form);
    const std::vector<std::uint8_t> n = Be32(c.count);
    payload.insert(payload.end(), n.begin(), n.end());
    // Everything after the form and the count is zero, so the refusal can only come from those two
    // words and the length.
    payload.resize(8 + c.bytes, 0);
    Strm_MemoryStream body;
    WriteChunk(body, "cues", payload);
    EXPECT_THROW(ReadBody(body, s, 4500), Atlas::Strm_FormatErrorX) << c.form << " " << c.count;
    ASSERT_EQ(s->cues.size(), 1u) << c.form << " " << c.count;
    EXPECT_STREQ(s->cues[0].name.CString(), "old");
  }
}

TEST_F(SoundChunksTest, ASoundCutAtEveryByteReadsOrIsRefused) {
  SoundElement* a = NewSound("Thunder");
  a->file = Atlas::FS_Locator("/sounds/thunder.wav");
  // A name outside ASCII makes the cuts fall inside the wide name form as well.
  a->cues = {{1, {0.25, 0.75}, FWStr<255>("Fl\xC3\xA4sh")}};
  Strm_MemoryStream whole;
  WriteSoundList(whole);
  Strm_MemoryStream body;
  FormBody(whole, body);
  ElementList_DeleteAll();
  ReadEveryCut(body, [](Strm_MemoryStream& cut, std::uint32_t n) { ReadSoundList(cut, n, 4500); }, ElementList_DeleteAll);
}

}  // namespace
