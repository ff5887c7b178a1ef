/*
 * Checks that a group saved as a FORM of chunks comes back with its settings, material link, skin
 * and strength maps, and that older or damaged data is converted, left out or refused. A test
 * builds a group or writes chunks by hand, then gives the contents, without the FORM header, to
 * the group, list or map reader. A material link is read as a number and becomes a pointer only in
 * ResolveGroupMaterials, after the materials exist. The tests share the global element list, which
 * SetUp empties; those for older versions also set the global project version and reset it at
 * their end.
 */
#include "animator/files/group_chunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "animator/scene/deformation_records.h"
#include "animator/display/drawing/region.h"
#include "animator/files/element_chunks.h"
#include "animator/files/group_map_entry_chunks.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/cut_reads.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_map_entry.h"
#include "base/object_list.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

using Chunks = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

class GroupChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
  }
  // Copies the contents of the first FORM and rewinds them for reading. The header is 12 bytes:
  // id, size and form type. The size already counts the 4-byte form type, so a FORM of size 100
  // holds 96 bytes of contents. With no chunk in the stream, at(0) throws.
  static void FormBody(Strm_MemoryStream& s, Strm_MemoryStream& body) {
    const TopChunk c = TopChunks(s).at(0);
    body.Write(s.Data() + c.position + 12, c.size - 4);
    body.SetPosition(0);
  }
  static Chunks GroupChunks(Element* group) {
    Strm_MemoryStream s;
    WriteGroupElement(s, group);
    Strm_MemoryStream body;
    FormBody(s, body);
    Chunks out;
    for (const TopChunk& c : TopChunks(body)) {
      // The data starts after the 8 bytes of id and size. For a nested FORM it therefore begins
      // with the 4-byte form type.
      const std::uint8_t* p = body.Data() + c.position + 8;
      out.push_back({c.id == "FORM" ? c.formType : c.id, std::vector<std::uint8_t>(p, p + c.size)});
    }
    return out;
  }
  // Gives the first chunk with this id, or null. The pointer leads into the list passed in, so a
  // result taken from a temporary list may be used only within the same statement.
  static const std::vector<std::uint8_t>* Find(const Chunks& chunks, const std::string& id) {
    for (const auto& c : chunks)
      if (c.first == id) return &c.second;
    return nullptr;
  }
  // Rewinds first, so a body just written or already read can be passed as it is. Errors from the
  // reader reach the test.
  GroupElement* ReadGroup(Strm_MemoryStream& body, std::int16_t version) {
    auto* g = Make<GroupElement>(kKindGroup);
    body.SetPosition(0);
    ReadGroupElement(body, body.Size(), g, version);
    return g;
  }
};

TEST_F(GroupChunksTest, AGroupSavedOpenedAndSavedAgainGivesTheSameBytes) {
  Strm_MemoryStream none;
  // With no groups nothing is written, not even an empty list FORM.
  WriteGroupList(none);
  EXPECT_EQ(none.Size(), 0u);

  auto* material = Make<Element>(kKindMaterial);
  auto* g = Make<GroupElement>(kKindGroup);
  Element_SetName(g, FWStr<63>("Body"));
  g->source.flagWord = 0x10;
  g->sequenceOn = 1;
  RegionSetBox(&g->source.extent, -1, -2, -3, 4, 5, 6);
  g->source.blly = 3;
  g->material.values[3] = 7;
  g->material.factors[1] = 2.5;
  g->linkedMaterial = material;
  g->materialLinkMode = 1;
  auto* skin = new SkinData;
  skin->threshold = 0.5;
  skin->maxInfluences = 4;
  skin->bind.m[3][0] = 9;
  Element_SetSkin(g, skin);
  g->tessellate = 1;
  g->dtxs = 1;
  g->sequence.start = 3;
  g->sequence.countLimit = 5;
  g->sequence.rate = 0.5;
  g->sequence.endMode = 2;
  WithValue(AddChannel(g, 2010), 0.25);

  Strm_MemoryStream first;
  WriteGroupList(first);
  EXPECT_EQ(TopChunks(first).at(0).formType, "grpl");
  Chunks chunks = GroupChunks(g);
  std::vector<std::string> ids;
  for (const auto& c : chunks) ids.push_back(c.first);
  // The order of the first four chunks is fixed; the rest are looked up by id.
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 4),
            (std::vector<std::string>{"bflg", "name", "labl", "flag"}));
  ASSERT_NE(Find(chunks, "blly"), nullptr);
  float stored = 0;
  const std::uint8_t* p = Find(chunks, "blly")->data();
  // The value is stored as a big-endian 32-bit float, so 3 is the bytes 40 40 00 00. Building the
  // word by shifts works on any host byte order, and memcpy then takes its bits as a float.
  const std::uint32_t bits = std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  std::memcpy(&stored, &bits, 4);
  EXPECT_EQ(stored, 3.0f);

  Strm_MemoryStream list;
  FormBody(first, list);
  ElementList_DeleteAll();
  // The old material went with the list. A new one must be there before the links are resolved,
  // and as the only material it is number 1.
  material = Make<Element>(kKindMaterial);
  ReadGroupList(list, list.Size(), 4500);
  GroupElement* back = Group_Record(Element_FirstOfKind(kKindGroup));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(Element_NameString(back).CString()), "Body");
  EXPECT_EQ(back->source.blly, 3);
  EXPECT_EQ(back->sequenceOn, 1);
  ASSERT_NE(Find(chunks, "mseq"), nullptr);
  EXPECT_EQ(Find(chunks, "mseq")->size(), 24u);
  EXPECT_EQ(back->sequence.start, 3);
  EXPECT_EQ(back->sequence.countLimit, 5);
  EXPECT_EQ(back->sequence.rate, 0.5);
  EXPECT_EQ(back->sequence.endMode, 2);
  // Corner 6 is the maximum corner of the box, so its third coordinate is the 6 given above.
  EXPECT_EQ(back->source.extent.corners[6][2], 6.0f);
  // Until it is resolved, linkedMaterial holds the stored number in place of an address and must
  // not be followed.
  EXPECT_EQ(StoredNumberOf(back->linkedMaterial), 1);
  ResolveGroupMaterials();
  EXPECT_EQ(back->linkedMaterial, material);
  ASSERT_NE(Element_GetSkin(back), nullptr);
  EXPECT_EQ(Element_GetSkin(back)->bind.m[3][0], 9);

  Strm_MemoryStream again;
  WriteGroupList(again);
  // Fields with no check of their own, such as flagWord and channel 2010, are covered here: a
  // chunk that is written but not read back would change the second save.
  EXPECT_EQ(std::vector<std::uint8_t>(again.Data(), again.Data() + again.Size()),
            std::vector<std::uint8_t>(first.Data(), first.Data() + first.Size()));
}

// A group's strength maps go with it: names, weights, colours and whether
// each is on; a damaged entry leaves the group the maps it had.
TEST_F(GroupChunksTest, AGroupsStrengthMapsAreSavedAndOpenedWithItAndDamageKeepsTheOldOnes) {
  auto* g = Make<GroupElement>(kKindGroup);
  EXPECT_EQ(Find(GroupChunks(g), "strg"), nullptr) << "no maps, no FORM";
  auto add = [&](const char* name, std::vector<std::uint8_t> bytes, bool on) {
    GroupMapEntry* e = NewGroupMapEntry(g);
    e->entryKind = 1;
    e->name.Set(name);
    e->colour = 0xff00ff00;
    e->data = std::move(bytes);
    e->flags = on ? 1 : 0;
    // ListAppend returns the head of the list, which must be stored: the first entry added to an
    // empty list becomes the head.
    g->strengthMaps = Atlas::ListAppend(g->strengthMaps, e);
  };
  add("Left arm", {0, 128, 255}, true);
  add("Right arm", {7, 8, 9}, false);
  // A name of 255 characters, the largest count one unsigned byte can hold, would come back
  // shorter under any smaller limit. Its entry also has no data, so an empty map is covered too.
  const std::string longName(255, 'n');
  add(longName.c_str(), {}, true);
  GroupMapEntry* image = NewGroupMapEntry(g);
  image->entryKind = 2;
  image->map = NewMap(g, 4, 6);
  image->data = {1, 2};
  g->strengthMaps = Atlas::ListAppend(g->strengthMaps, image);
  Strm_MemoryStream body;
  {
    Strm_MemoryStream s;
    WriteGroupElement(s, g);
    FormBody(s, body);
  }
  GroupElement* back = ReadGroup(body, 4500);
  std::vector<std::string> names;
  std::vector<std::vector<std::uint8_t>> bytes;
  std::vector<std::uint32_t> flags, colours;
  Atlas::ObjectNode* last = Atlas::ObjectNodeLast(back->strengthMaps);
  ASSERT_NE(last, nullptr);
  auto* imageBack = static_cast<GroupMapEntry*>(last);
  EXPECT_EQ(imageBack->entryKind, 2) << "the image map wraps its map record";
  ASSERT_NE(imageBack->map, nullptr);
  // Reading must make a map record of its own; sharing the saved group's record would tie the two
  // groups together.
  EXPECT_NE(imageBack->map, image->map);
  EXPECT_EQ(imageBack->map->projection, 4);
  EXPECT_EQ(imageBack->data, (std::vector<std::uint8_t>{1, 2}));
  // The image map was added last, so stopping at it leaves the three named maps.
  for (Atlas::ObjectNode* n = back->strengthMaps; n != last; n = Atlas::ObjectNodeNext(n)) {
    auto* e = static_cast<GroupMapEntry*>(n);
    EXPECT_EQ(e->entryKind, 1);
    // The owner is the group being read into, not the group that was saved.
    EXPECT_EQ(e->owner, back);
    names.push_back(e->name.CString());
    bytes.push_back(e->data);
    flags.push_back(e->flags);
    colours.push_back(e->colour);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Left arm", "Right arm", longName}));
  EXPECT_EQ(bytes, (std::vector<std::vector<std::uint8_t>>{{0, 128, 255}, {7, 8, 9}, {}}));
  EXPECT_EQ(flags, (std::vector<std::uint32_t>{1, 0, 1}));
  EXPECT_EQ(colours, (std::vector<std::uint32_t>(3, 0xff00ff00)));

  // A 'data' chunk that claims more than its entry holds.
  Strm_MemoryStream stri;
  {
    FormScope form(stri, Atlas::MakeFourCC("stri"));
    // The header claims 1000 bytes but only 4 follow. The FORMs around it are closed normally, so
    // this is the only wrong length.
    ChunkWriteHeader(stri, Atlas::MakeFourCC("data"), 1000);
    Atlas::Strm_Write32(stri, 0);
    form.Complete();
  }
  Strm_MemoryStream damaged;
  {
    FormScope form(damaged, Atlas::MakeFourCC("strg"));
    damaged.Write(stri.Data(), stri.Size());
    form.Complete();
  }
  Strm_MemoryStream damagedBody;
  FormBody(damaged, damagedBody);
  Atlas::ObjectNode* had = back->strengthMaps;
  damagedBody.SetPosition(0);
  EXPECT_ANY_THROW(ReadGroupMapEntryList(damagedBody, damagedBody.Size(), back, 4500));
  EXPECT_EQ(back->strengthMaps, had) << "the group keeps its maps";
}

// A map list cut at any byte is refused whole and the group keeps the maps
// it had; the whole list reads back in order.
TEST_F(GroupChunksTest, AMapListCutAtAnyByteIsRefusedAndTheGroupKeepsItsMaps) {
  auto* g = Make<GroupElement>(kKindGroup);
  // The name begins with a two-byte UTF-8 letter. The hex escape ends at 'p' because that is no
  // hex digit; a letter from a to f there would be taken into the escape.
  for (const char* name : {"\xc3\xa9paule", "Right"}) {  // the first is also written wide
    GroupMapEntry* e = NewGroupMapEntry(g);
    e->entryKind = 1;
    e->name.Set(name);
    e->data = {1, 2, 3, 4, 5};
    g->strengthMaps = Atlas::ListAppend(g->strengthMaps, e);
  }
  Strm_MemoryStream whole;
  WriteGroupMapEntryList(whole, g);
  Strm_MemoryStream body;
  FormBody(whole, body);
  auto* target = Make<GroupElement>(kKindGroup);
  GroupMapEntry* kept = NewGroupMapEntry(target);
  target->strengthMaps = kept;
  // The cuts run from an empty stream to one byte short of the whole. The reader is still told the
  // full size, so each cut looks like a file that ends too early, and even one between two entries
  // must fail.
  for (std::uint32_t n = 0; n < body.Size(); ++n) {
    Strm_MemoryStream cut;
    cut.Write(body.Data(), n);
    cut.SetPosition(0);
    EXPECT_ANY_THROW(ReadGroupMapEntryList(cut, body.Size(), target, 4500)) << "cut at " << n;
    ASSERT_EQ(target->strengthMaps, kept) << "cut at " << n;
    // Entries read before the cut must not have been added behind the kept one, which the check of
    // the head alone would miss.
    ASSERT_EQ(Atlas::ObjectNodeNext(kept), nullptr) << "cut at " << n;
  }
  body.SetPosition(0);
  // A whole list replaces the old maps and does not add to them: the kept entry is gone and just
  // the two names remain.
  ReadGroupMapEntryList(body, body.Size(), target, 4500);
  std::vector<std::string> names;
  for (Atlas::ObjectNode* n = target->strengthMaps; n; n = Atlas::ObjectNodeNext(n)) {
    names.push_back(static_cast<GroupMapEntry*>(n)->name.CString());
    EXPECT_EQ(static_cast<GroupMapEntry*>(n)->data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"\xc3\xa9paule", "Right"}));
}

// An imported flat model has a plane region (four corners): its saved
// extent is still its minimum and maximum, and it reads back as that box.
TEST_F(GroupChunksTest, AFlatGroupsExtentIsSavedAsItsMinimumAndMaximum) {
  auto* g = Make<GroupElement>(kKindGroup);
  // The region starts as kind 1. Both points have y = 0, so it has no height and becomes kind 2,
  // with four corners in place of a box's eight.
  RegionInit(&g->source.extent, 1);
  RegionAddPoint(&g->source.extent, -110, 0, -50);
  RegionAddPoint(&g->source.extent, -10, 0, 50);
  ASSERT_EQ(g->source.extent.kind, 2) << "a flat region";
  const Chunks chunks = GroupChunks(g);
  const std::vector<std::uint8_t>* xtnt = Find(chunks, "xtnt");
  ASSERT_NE(xtnt, nullptr);
  // Six doubles of 8 bytes each: the minimum x, y, z, then the maximum.
  ASSERT_EQ(xtnt->size(), 48u);
  Strm_MemoryStream bytes;
  bytes.Write(xtnt->data(), xtnt->size());
  bytes.SetPosition(0);
  double box[6];
  for (double& v : box) v = Atlas::Strm_ReadDouble(bytes);
  EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{-110, 0, -50, -10, 0, 50}));
}

// A new group has no linked material and no skin, and the chunks for them are left out entirely,
// not written empty.
TEST_F(GroupChunksTest, AGroupWithoutMaterialOrSkinWritesNeither) {
  Chunks chunks = GroupChunks(Make<GroupElement>(kKindGroup));
  for (const char* id : {"mmat", "mmde", "skin", "dlst", "flst"}) EXPECT_EQ(Find(chunks, id), nullptr) << id;
}

TEST_F(GroupChunksTest, ASkinWhoseSecondSettingIsBelowTwoReadsBackAsTwo) {
  for (std::uint8_t setting : {0, 1, 3}) {
    Strm_MemoryStream body;
    // The form without the threshold switch: 16 bytes of settings and 16 matrix doubles, 144 in
    // all. Numbers are big-endian, so byte 15 is the low byte of the 32-bit setting at 12.
    // Settings 0 and 1 read back as 2, and 3 stays 3.
    std::vector<std::uint8_t> skin(144, 0);
    skin[3] = 1;
    skin[15] = setting;
    WriteChunk(body, "skin", skin);
    GroupElement* g = ReadGroup(body, 4500);
    ASSERT_NE(Element_GetSkin(g), nullptr);
    EXPECT_EQ(Element_GetSkin(g)->maxInfluences, setting < 2 ? 2 : setting);
    EXPECT_EQ(Element_GetSkin(g)->thresholdOn, 1) << "a chunk without the switch reads as on";
  }
}

TEST_F(GroupChunksTest, ASkinKeepsItsSettingsAndItsThresholdSwitchOff) {
  auto* g = Make<GroupElement>(kKindGroup);
  auto* skin = new SkinData;
  skin->thresholdOn = 0;
  // The threshold is stored as a float. 0.25 survives that exactly, where a value such as 0.1
  // would not compare equal to its double.
  skin->threshold = 0.25;
  skin->falloff = 6;
  skin->maxInfluences = 3;
  skin->bind.m[3][1] = -4;
  Element_SetSkin(g, skin);
  const Chunks chunks = GroupChunks(g);
  const std::vector<std::uint8_t>* stored = Find(chunks, "skin");
  ASSERT_NE(stored, nullptr);
  // The 144 bytes of the older form plus one for the threshold switch.
  ASSERT_EQ(stored->size(), 145u);

  Strm_MemoryStream body;
  WriteChunk(body, "skin", *stored);
  const SkinData* back = Element_GetSkin(ReadGroup(body, 4500));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->thresholdOn, 0);
  EXPECT_EQ(back->threshold, 0.25);
  EXPECT_EQ(back->falloff, 6);
  EXPECT_EQ(back->maxInfluences, 3);
  EXPECT_EQ(back->bind.m[3][1], -4);
}

// A skin chunk cut short or holding a threshold or bind matrix that is no
// number is left out whole: the group reads on, unskinned, where its points
// would have been NaN in the views and the render refused.
TEST_F(GroupChunksTest, ADamagedSkinChunkIsLeftOutAndTheGroupReadsOn) {
  auto* g = Make<GroupElement>(kKindGroup);
  auto* skin = new SkinData;
  skin->bind.m[3][1] = -4;
  Element_SetSkin(g, skin);
  // The bytes are copied within this statement because the list that Find points into is a
  // temporary.
  const std::vector<std::uint8_t> good = *Find(GroupChunks(g), "skin");
  // The threshold (a float) at 4, the bind matrix's doubles from 16.
  const auto at = [&](std::size_t offset, auto value) {
    std::vector<std::uint8_t> bytes = good;
    Strm_MemoryStream written;
    if constexpr (sizeof value == 4) Atlas::Strm_WriteFloat(written, value);
    else Atlas::Strm_WriteDouble(written, value);
    std::copy(written.Data(), written.Data() + sizeof value, bytes.begin() + std::ptrdiff_t(offset));
    return bytes;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const double nanD = std::numeric_limits<double>::quiet_NaN(), infD = std::numeric_limits<double>::infinity();
  // Offset 16 + 8 * 15 = 136 is the last of the 16 matrix doubles, so the check must cover the
  // whole matrix. The cut at 100 bytes falls inside the eleventh double, which runs from 96 to
  // 104.
  const std::vector<std::vector<std::uint8_t>> damaged = {
      at(4, nan), at(4, inf), at(16, nanD), at(16 + 8 * 15, -infD),
      std::vector<std::uint8_t>(good.begin(), good.begin() + 100)};
  for (std::size_t n = 0; n < damaged.size(); ++n) {
    Strm_MemoryStream body;
    WriteChunk(body, "skin", damaged[n]);
    // This chunk shows that the reader goes on at the right place after leaving out the skin, even
    // when the skin is short.
    WriteChunkU32(body, MakeFourCC("dsps"), 3);
    GroupElement* back = nullptr;
    // Unlike a damaged map list, a damaged skin is no read error: the group stays usable without
    // it.
    ASSERT_NO_THROW(back = ReadGroup(body, 4500)) << n;
    EXPECT_EQ(Element_GetSkin(back), nullptr) << n;
    EXPECT_EQ(back->displayMode, 3) << n << ": the chunks after it are read";
  }
}

// Version 2807 is the boundary. The stored word is 0xC0004005 and bit 14 goes in both versions. In
// 2806 bits 31 and 30 also give way to bit 29, leaving 0x20000005; in 2807 they stay, leaving
// 0xC0000005. A 'tpmd' of 7 becomes 2 in 2806 only.
TEST_F(GroupChunksTest, OlderFilesGetTheirAttributeWordsUpgraded) {
  for (std::int16_t version : {2806, 2807}) {
    Strm_MemoryStream body;
    {
      FormScope attr(body, MakeFourCC("attr"));
      WriteChunk(body, "sflg", {0xC0, 0, 0x40, 0x05});  // bits 31, 30, 14, 2, 0
      WriteChunk(body, "tpmd", {0, 0, 0, 7});
      WriteChunk(body, "tpmh", {0xFF, 0xFF, 0xFF, 0xFF});
      attr.Complete();
    }
    GroupElement* g = ReadGroup(body, version);
    const std::uint32_t expected = version < 2807 ? 0x20000005u : 0xC0000005u;
    EXPECT_EQ(g->material.optionWord, expected) << version;
    EXPECT_EQ(g->material.values[2], version < 2807 ? 2 : 7);
    EXPECT_EQ(g->material.values[3], 0) << "a negative tpmh becomes 0";
  }
  Strm_MemoryStream shortWord;
  {
    FormScope attr(shortWord, MakeFourCC("attr"));
    // A word of only two bytes fills the low half, and the top three bits come back set: 12 34
    // reads as 0xe0001234.
    WriteChunk(shortWord, "sflg", {0x12, 0x34});
    attr.Complete();
  }
  EXPECT_EQ(ReadGroup(shortWord, 4500)->material.optionWord, 0xe0001234u);
}

// A group as each older version's conversions meet it, read whole and cut
// at every byte: whole, the conversions of its version run (the second
// colour goes up to 2750); cut, the read ends or fails as damage, and
// nothing, conversions included, reads past the cut (the sanitizer sees it).
TEST_F(GroupChunksTest, AGroupOfEachOlderVersionReadsWholeOrFailsAsDamageWhereverItIsCut) {
  auto* g = Make<GroupElement>(kKindGroup);
  AddFolder(g, 1970);
  AddChannel(g, 1010);
  AddChannelOfKind(g, 2010, ChannelColour);
  AddChannelOfKind(g, 2020, ChannelColour);
  WithValue(AddChannel(g, 2100), 0.25);
  WithValue(AddChannel(g, 2330), 0.5);
  Strm_MemoryStream whole;
  WriteGroupElement(whole, g);
  Strm_MemoryStream body;
  FormBody(whole, body);
  // The group itself is gone after this, so g must not be used again. Its bytes live on in body.
  ElementList_DeleteAll();
  // From 210 on the reals are those this writer writes.
  for (std::int16_t version : {251, 252, 2750, 2801, 2805, 2808, 2812}) {
    SCOPED_TRACE(version);
    // The global version and the argument carry the same number, so a conversion meets the same
    // version whichever of the two it asks.
    Project_State().version = version;
    GroupElement* back = ReadGroup(body, version);
    // Channel 2020, the second colour, is gone after reading as 251, 252 or 2750 and kept from
    // 2801 on. Channel 2330 must survive in every version.
    EXPECT_EQ(Channel_FindById(Element_GetChannels(back), 2020) == nullptr, version <= 2750);
    EXPECT_NE(Channel_FindById(Element_GetChannels(back), 2330), nullptr);
    ElementList_DeleteAll();
    ReadEveryCut(
        body,
        [&](Strm_MemoryStream& cut, std::uint32_t size) {
          // Each cut gets a new group, so nothing left by one failed read can hide or cause a
          // fault in the next.
          ReadGroupElement(cut, size, Make<GroupElement>(kKindGroup), version);
        },
        [] { ElementList_DeleteAll(); });
  }
  // The project state is global, so it is put back to its defaults for the tests that follow.
  Project_State() = ProjectState();
}

// The oldest projects' conversions read a group's 'cflg' (version 201 and
// older: its bit 0 chooses method 1) and the 'sflg' of its 'attr' FORM (210
// and older: bit 12 asks for 3 samples and goes).
TEST_F(GroupChunksTest, TheOldestGroupsTakeTheirMethodAndSamplesFromTheirFlagsAndFailAsDamageWhenCut) {
  Strm_MemoryStream body;
  WriteChunkU32(body, MakeFourCC("cflg"), 1);
  {
    FormScope attr(body, MakeFourCC("attr"));
    WriteChunkU32(body, MakeFourCC("sflg"), 1u << 12 | 1u);
    attr.Complete();
  }
  // The expected result for each version. At 202 the method no longer comes from 'cflg', but bit
  // 12 still gives 3 samples and is cleared. At 211 neither conversion runs, so the word keeps
  // bits 12 and 0. A samples value of -1 means that the group's own default must stay.
  const struct {
    std::int16_t version;
    std::int32_t method, samples;
    std::uint32_t optionWord;
  } cases[] = {{2, 1, 3, 1}, {110, 1, 3, 1}, {202, 0, 3, 1}, {211, 0, -1, 1u << 12 | 1u}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.version);
    Project_State().version = k.version;
    auto* fresh = Make<GroupElement>(kKindGroup);
    // Taken before the read, so the test does not depend on what the default number is.
    const std::int32_t untouchedSamples = fresh->source.samples;
    body.SetPosition(0);
    ReadGroupElement(body, body.Size(), fresh, k.version);
    EXPECT_EQ(fresh->source.method, k.method);
    EXPECT_EQ(fresh->source.samples, k.samples < 0 ? untouchedSamples : k.samples);
    // Only the two bits written above are compared, since other upgrades may set bits elsewhere in
    // the word.
    EXPECT_EQ(fresh->material.optionWord & (1u << 12 | 1u), k.optionWord);
    ElementList_DeleteAll();
    ReadEveryCut(
        body,
        [&](Strm_MemoryStream& cut, std::uint32_t size) {
          ReadGroupElement(cut, size, Make<GroupElement>(kKindGroup), k.version);
        },
        [] { ElementList_DeleteAll(); });
  }
  Project_State() = ProjectState();
}

}  // namespace
