// Effectors in the project file: the 'afcl' list read back field for field
// and written again to the same bytes, the chunks left out when there is
// nothing to keep, the older bone records and boxes, and cut lists.
#include "animator/files/effector_chunks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "animator/elements/records/effector_links.h"
#include "animator/elements/records/effector_region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/selection_set.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lays the parts end to end with nothing between them, so a chunk's payload can be spelled out as
// the sequence of its fields.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Sixteen big-endian doubles counting up from first, row by row: entry [r][c] holds first + 4r +
// c. Matrix(100) therefore has 100 at [0][0] and 112 at [3][0], and no two entries are alike, so a
// shifted read shows.
Bytes Matrix(double first) {
  Bytes out;
  for (int i = 0; i < 16; ++i) {
    const Bytes d = BeDouble(first + i);
    out.insert(out.end(), d.begin(), d.end());
  }
  return out;
}

class EffectorChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
    ProjectResolvers_Reset();
    EffectorChunks_Register();
  }
  // The icon size and line width are globals that the tests set and that reading a list
  // overwrites. They go back to 1 here so that the next test does not inherit them.
  void TearDown() override {
    ProjectResolvers_Reset();
    ProjectForms_Reset();
    SelectionSet_FreeAll();
    gEffectorIconSize = 1.0;
    gEffectorLineWidth = 1.0;
    ElementRecordTest::TearDown();
  }
  // Two groups, the second with two strength maps.
  void MakeGroups() {
    // This group gets no maps. It serves as a group that is not the owner of a map, which lets a
    // map list entry name a group other than its map's own.
    Make<GroupElement>(kKindGroup);
    auto* g = Make<GroupElement>(kKindGroup);
    for (int i = 0; i < 2; ++i) {
      auto* map = new GroupMapEntry;
      map->owner = g;
      // The first map becomes the head and the next goes after the last, so the maps stand in the
      // order they were made and can be found by number.
      if (g->strengthMaps)
        Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(g->strengthMaps), map);
      else
        g->strengthMaps = map;
    }
  }
  // Both numbers count from 1: n = 1 returns the head without a step, n = 2 takes one step. The
  // group must exist and hold at least n maps.
  static GroupMapEntry* MapOf(std::int32_t group, int n) {
    auto* g = static_cast<GroupElement*>(Element_NthOfKind(kKindGroup, group));
    Atlas::ObjectNode* m = g->strengthMaps;
    while (--n > 0) m = Atlas::ObjectNodeNext(m);
    return static_cast<GroupMapEntry*>(m);
  }
  // The list as a whole FORM, header included, or no bytes at all when the writer puts out no
  // list.
  static Bytes ListBytes() { return WrittenBytes([](Strm_MemoryStream& s) { WriteEffectorList(s); }); }
  // Reads a list FORM's body.
  static void ReadList(const Bytes& whole, std::int16_t version = 4500) {
    Strm_MemoryStream body;
    FormBody(whole, body);
    ReadEffectorList(body, body.Size(), version);
  }
  // One effector read from a FORM body of the chunks.
  EffectorElement* ReadOne(const std::vector<std::pair<const char*, Bytes>>& chunks, std::int16_t version = 4500) {
    Strm_MemoryStream body;
    // WriteChunk takes its id as an array of four letters and a closing zero, but the pair holds
    // only a pointer, hence the cast. Each id passed in must be a four-letter literal.
    for (const auto& [id, bytes] : chunks) WriteChunk(body, *reinterpret_cast<const char(*)[5]>(id), bytes);
    auto* e = Make<EffectorElement>(kKindEffector);
    // Writing left the position at the end of the stream. The reader starts from the current
    // position, so it is moved back first.
    body.SetPosition(0);
    ReadEffectorElement(body, body.Size(), e, version);
    return e;
  }
  // Takes the outer FORM off what the writer puts out and names its chunks in file order. A nested
  // FORM is listed by its form type, since "FORM" alone would not tell one from another.
  static std::vector<std::string> ChunkIds(Element* e) {
    Strm_MemoryStream s;
    WriteEffectorElement(s, e);
    Strm_MemoryStream body;
    FormBody(s, body);
    std::vector<std::string> ids;
    for (const TopChunk& c : TopChunks(body)) ids.push_back(c.id == "FORM" ? c.formType : c.id);
    return ids;
  }
  // The words of each chunk of the id as written, past its version word.
  static std::vector<std::vector<std::uint32_t>> ChunkWords(Element* e, const std::string& id) {
    Strm_MemoryStream s;
    WriteEffectorElement(s, e);
    Strm_MemoryStream body;
    FormBody(s, body);
    std::vector<std::vector<std::uint32_t>> out;
    for (const TopChunk& c : TopChunks(body))
      if (c.id == id) {
        // A chunk's position is that of its header, so 12 bytes skip the id, the size and the
        // version word.
        body.SetPosition(c.position + 12);
        std::vector<std::uint32_t> words;
        // n starts at 4 because the size counts the version word already skipped. A chunk of 16
        // bytes gives three words, at 4, 8 and 12; a tail shorter than a word is left out.
        for (std::uint32_t n = 4; n + 4 <= c.size; n += 4) words.push_back(Atlas::Strm_Read32(body));
        out.push_back(words);
      }
    return out;
  }
  static int Count(const std::vector<std::string>& ids, const std::string& id) {
    return int(std::count(ids.begin(), ids.end(), id));
  }
};

// Equal bytes alone would not be enough: a field neither written nor read would also give two
// equal saves. So each field is set, the scene is emptied and rebuilt, the fields are compared one
// by one, and only then is the list saved again.
TEST_F(EffectorChunksTest, EffectorsSavedAndOpenedKeepEveryFieldAndSaveToTheSameBytes) {
  MakeGroups();
  SelectionSet* first = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, first);
  SelectionSet* second = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(first, second);
  gEffectorIconSize = 2.5;
  gEffectorLineWidth = 3;

  auto* region = Make<EffectorElement>(kKindEffector);
  Element_SetName(region, FWStr<63>("Region"));
  Element_ConvertSubtype(region, kEffectorSubtypeRegion);
  // The corner becomes -1.5, -3, -4.5 and the size 4, 5, 6. With a different number on each axis,
  // swapped axes or a corner taken for a size would show.
  for (int a = 0; a < 3; ++a) region->kindData.boxCorner[a] = -1.5 * (a + 1), region->kindData.boxSize[a] = 4.0 + a;
  region->showRegion = 0;
  region->uniformScale = 1;
  // The option block is set as a whole, so the bits already there are read first and bit 14 is
  // added to them.
  Element_SetOptionBlock(region, Element_GetOptionBits(region) | 1u << 14);
  Element_SetLocked(region, true);
  region->sets.mode = 1;
  // The entries name the sets in the reverse of their list order and with different values, so the
  // test sees whether entry order, set and value each survive.
  region->sets.entries = {{second, 1}, {first, 0}};

  auto* bone = Make<EffectorElement>(kKindEffector);
  Element_SetName(bone, FWStr<63>("Bone"));
  Element_ConvertSubtype(bone, kEffectorSubtypeBone);
  bone->kindData.directionVector[2] = 8;
  bone->kindData.orientationAngles[0] = 30;
  // A flag and a small number share this word; both are set so that neither may be dropped on the
  // way.
  bone->kindData.optionWord = kEffectorEntryMarked | 3u;
  bone->falloffShape = 2;
  // The braces run from alpha to blue. Below, this colour is read back as alpha 255 and blue 30,
  // the selected one as alpha 128 and red 40.
  bone->boneColor = {255, 10, 20, 30};
  bone->boneSelectedColor = {128, 40, 50, 60};
  ASSERT_TRUE(EffectorMapListAdd(bone, MapOf(2, 2)));
  bone->mapList[0].flags = kEffectorMapSwitchedOff;
  // Group 2 is bound before group 1, so the order of the bindings cannot be mistaken for the order
  // of the groups.
  ASSERT_TRUE(EffectorAddSkinBinding(bone, Element_NthOfKind(kKindGroup, 2)));
  ASSERT_TRUE(EffectorAddSkinBinding(bone, Element_NthOfKind(kKindGroup, 1)));
  // One entry is changed in the first matrix of one binding and in the second matrix of the other.
  // The matrices left alone must come back as the identity.
  bone->skinBindings[0].matrices[0].m[3][0] = 7;
  bone->skinBindings[1].matrices[1].m[0][1] = -2;

  const Bytes written = ListBytes();
  // The region's entries point at the selection sets, so the elements are deleted before the sets
  // are freed.
  ElementList_DeleteAll();
  SelectionSet_FreeAll();
  // Back to 1, so that the 2.5 and 3 expected below can only have come from the bytes.
  gEffectorIconSize = gEffectorLineWidth = 1;
  // The scene the effectors come back into: groups and sets in their places.
  MakeGroups();
  first = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(nullptr, first);
  second = SelectionSet_Create(nullptr);
  SelectionSet_AddToList(first, second);
  ReadList(written);
  // Reading leaves links as stored numbers; this step turns them into pointers. The groups and
  // sets they name have to be in the scene by now, in the same order as when the list was saved.
  ResolveProjectReferences();

  EXPECT_EQ(gEffectorIconSize, 2.5);
  EXPECT_EQ(gEffectorLineWidth, 3.0);
  ASSERT_EQ(Element_CountOfKind(kKindEffector), 2);
  auto* r = static_cast<EffectorElement*>(Element_NthOfKind(kKindEffector, 1));
  auto* b = static_cast<EffectorElement*>(Element_NthOfKind(kKindEffector, 2));
  EXPECT_EQ(std::string(Element_NameString(r).CString()), "Region");
  EXPECT_EQ(Element_GetSubtype(r), kEffectorSubtypeRegion);
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(r->kindData.boxCorner[a], -1.5 * (a + 1)) << a;
    EXPECT_EQ(r->kindData.boxSize[a], 4.0 + a) << a;
  }
  EXPECT_EQ(r->showRegion, 0);
  EXPECT_EQ(r->uniformScale, 1);
  EXPECT_TRUE(Element_GetOptionBits(r) >> 14 & 1u);
  EXPECT_TRUE(Element_IsLocked(r));
  EXPECT_EQ(EffectorGetSetMode(r), 1);
  ASSERT_EQ(r->sets.entries.size(), 2u);
  EXPECT_EQ(r->sets.entries[0].set, second);
  EXPECT_EQ(r->sets.entries[0].value, 1);
  EXPECT_EQ(r->sets.entries[1].set, first);

  EXPECT_EQ(std::string(Element_NameString(b).CString()), "Bone");
  EXPECT_EQ(Element_GetSubtype(b), kEffectorSubtypeBone);
  EXPECT_EQ(b->kindData.directionVector[2], 8.0);
  EXPECT_EQ(b->kindData.orientationAngles[0], 30.0);
  EXPECT_EQ(b->kindData.optionWord, kEffectorEntryMarked | 3u);
  EXPECT_EQ(b->falloffShape, 2);
  EXPECT_EQ(b->boneColor.alpha, 255);
  EXPECT_EQ(b->boneColor.blue, 30);
  EXPECT_EQ(b->boneSelectedColor.alpha, 128);
  EXPECT_EQ(b->boneSelectedColor.red, 40);
  ASSERT_EQ(b->mapList.size(), 1u);
  // MapOf looks in the rebuilt groups, so equal pointers mean the stored numbers led to the new
  // objects.
  EXPECT_EQ(b->mapList[0].map, MapOf(2, 2));
  EXPECT_EQ(b->mapList[0].group, Element_NthOfKind(kKindGroup, 2));
  EXPECT_EQ(b->mapList[0].flags, kEffectorMapSwitchedOff);
  ASSERT_EQ(b->skinBindings.size(), 2u);
  EXPECT_EQ(b->skinBindings[0].bound, Element_NthOfKind(kKindGroup, 2));
  EXPECT_EQ(b->skinBindings[1].bound, Element_NthOfKind(kKindGroup, 1));
  EXPECT_EQ(b->skinBindings[0].matrices[0].m[3][0], 7.0);
  EXPECT_EQ(b->skinBindings[1].matrices[1].m[0][1], -2.0);
  EXPECT_TRUE(b->skinBindings[1].matrices[0].Equals(Atlas::Matrix4()));

  EXPECT_EQ(ListBytes(), written);
}

TEST_F(EffectorChunksTest, WhatIsWrittenFollowsTheEffector) {
  EXPECT_TRUE(ListBytes().empty()) << "no effectors, no 'afcl'";
  MakeGroups();
  auto* plain = Make<EffectorElement>(kKindEffector);
  const std::vector<std::string> ids = ChunkIds(plain);
  // Counted as exactly one: these chunks are written even for an effector on which nothing was
  // set, and none of them twice.
  for (const char* always : {"bflg", "name", "labl", "styl", "xtnt", "bvec", "bnfg", "bnfo", "bcol", "bbia", "binm", "rord"})
    EXPECT_EQ(Count(ids, always), 1) << always;
  // An effector without map entries or skin bindings leaves out 'bvsg' and 'skbn' altogether
  // instead of writing them empty.
  for (const char* never : {"bvsg", "skbn", "binc", "flst", "alst"}) EXPECT_EQ(Count(ids, never), 0) << never;
  auto* bone = Make<EffectorElement>(kKindEffector);
  // With no third argument the entry takes the map's owner as its group; the next call names group
  // 1 instead. Each entry is written as its own 'bvsg', hence the count of two below.
  EffectorMapListAdd(bone, MapOf(2, 1));
  EffectorMapListAdd(bone, MapOf(2, 2), Element_NthOfKind(kKindGroup, 1));
  EffectorAddSkinBinding(bone, Element_NthOfKind(kKindGroup, 1));
  const std::vector<std::string> full = ChunkIds(bone);
  EXPECT_EQ(Count(full, "bvsg"), 2);
  EXPECT_EQ(Count(full, "skbn"), 1);
}

// A bone keeps its bound group's address when the group is deleted from the
// scene (and freed): the save writes that bone unbound.
TEST_F(EffectorChunksTest, ABoneWhoseGroupWasDeletedSavesUnbound) {
  auto* gone = Make<GroupElement>(kKindGroup);
  auto* kept = Make<GroupElement>(kKindGroup);
  auto* bone = Make<EffectorElement>(kKindEffector);
  ASSERT_TRUE(EffectorAddSkinBinding(bone, gone));
  ASSERT_TRUE(EffectorAddSkinBinding(bone, kept));
  // From here on the first binding holds an address that must not be read through, so the writer
  // has to look for it among the elements still in the scene. The removal also moves the other
  // group from place 2 to place 1.
  ElementList_Remove(gone);
  Element_Delete(gone);
  std::vector<std::uint32_t> positions;
  // The first word past the version is the group's place, counted from 1, with 0 for none. The use
  // of at() makes a chunk without that word throw.
  for (const std::vector<std::uint32_t>& words : ChunkWords(bone, "skbn")) positions.push_back(words.at(0));
  EXPECT_EQ(positions, (std::vector<std::uint32_t>{0, 1})) << "unbound, then the group still there";
  // The stale address is cleared before the fixture takes the scene down.
  bone->skinBindings[0].bound = nullptr;
}

// The same for a segment whose group (and with it the map) was deleted.
TEST_F(EffectorChunksTest, ASegmentWhoseGroupWasDeletedSavesNamingNone) {
  MakeGroups();
  auto* bone = Make<EffectorElement>(kKindEffector);
  // This entry takes group 2 from its map's owner, while the next has a map of group 2 but names
  // group 1. Deleting group 2 thus takes both maps but only one of the two groups.
  ASSERT_TRUE(EffectorMapListAdd(bone, MapOf(2, 2)));
  ASSERT_TRUE(EffectorMapListAdd(bone, MapOf(2, 1), Element_NthOfKind(kKindGroup, 1)));
  Element* gone = Element_NthOfKind(kKindGroup, 2);
  ElementList_Remove(gone);
  Element_Delete(gone);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> places;  // map, group
  for (const std::vector<std::uint32_t>& words : ChunkWords(bone, "bvsg"))  // flags, map, group
    places.emplace_back(words.at(1), words.at(2));
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0], std::make_pair(0u, 0u)) << "its group was deleted";
  // The map of this entry went with group 2 as well, so only the place of its group is checked.
  EXPECT_EQ(places[1].second, 1u) << "the group still there";
  // The entries still hold addresses of freed maps, so the list is emptied before the bone is
  // taken down.
  bone->mapList.clear();
}

TEST_F(EffectorChunksTest, OlderBoneRecordsReadByTheirVersionAndUnknownOnesAddNoBone) {
  // Version 1001 has three more doubles after its matrices. Their values are not checked, only
  // that the reader gets past them.
  const Bytes three = Join({BeDouble(1), BeDouble(2), BeDouble(3)});
  // Versions 1000 and 1001 store four matrices, of which the first and third are kept: 100 and
  // 300, not 200 and 400. Version 1002 stores just those two. The 112 expected at [3][0] is 100 +
  // 12, its thirteenth entry.
  const struct Case {
    std::uint32_t version;
    Bytes tail;
    double firstAt30;  // entry [3][0] of the first matrix
    double secondAt00;
  } cases[] = {
      {1, Join({Matrix(100), Matrix(200)}), 0, 100},  // the stored matrix is the second, the first the identity
      {1000, Join({Matrix(100), Matrix(200), Matrix(300), Matrix(400)}), 112, 300},
      {1001, Join({Matrix(100), Matrix(200), Matrix(300), Matrix(400), three}), 112, 300},
      {1002, Join({Matrix(100), Matrix(300)}), 112, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The label after the bone reads: the bone took exactly its chunk.
    EffectorElement* e = ReadOne({{"skbn", Join({Be32(c.version), Be32(2), c.tail})}, {"labl", Be32(9)}});
    ASSERT_EQ(e->skinBindings.size(), 1u);
    // The scene has no groups and nothing is resolved, so the 2 is seen as the bare number from
    // the chunk.
    EXPECT_EQ(e->skinBindings[0].groupPosition, 2);
    EXPECT_EQ(e->skinBindings[0].matrices[0].m[3][0], c.firstAt30);
    EXPECT_EQ(e->skinBindings[0].matrices[1].m[0][0], c.secondAt00);
    if (c.version == 1) EXPECT_TRUE(e->skinBindings[0].matrices[0].Equals(Atlas::Matrix4()));
    EXPECT_EQ(Element_GetLabel(e), 9);
  }
  // The payload is laid out just like a version 1002 record, so only the version number can be the
  // reason that no binding is added.
  EffectorElement* unknown = ReadOne({{"skbn", Join({Be32(1003), Be32(2), Matrix(0), Matrix(0)})}});
  EXPECT_TRUE(unknown->skinBindings.empty());
}

// The second three doubles are not the size itself: from the points 1, 2, 3 and 0, 0, 0 the size
// comes out as 1, 2, 3, their distance on each axis.
TEST_F(EffectorChunksTest, ABoxReadsAsItsCornerAndItsSizeOnEachAxis) {
  EffectorElement* e = ReadOne({{"xtnt", Join({BeDouble(1), BeDouble(2), BeDouble(3), BeDouble(0), BeDouble(0),
                                               BeDouble(0)})}});
  EXPECT_EQ(std::vector<double>(e->kindData.boxCorner, e->kindData.boxCorner + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>(e->kindData.boxSize, e->kindData.boxSize + 3), (std::vector<double>{1, 2, 3}));
}

// A damaged box, joint vector or offset angle keeps the effector's own
// values, a skin binding of damaged matrices is left out, and a subtype this
// program does not know reads as a region.
TEST_F(EffectorChunksTest, DamagedNumbersKeepTheFieldsAndAnUnknownSubtypeIsARegion) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Only the second of the six numbers is damaged, yet the good 1 before it is not taken either:
  // the box is read whole or not at all.
  EffectorElement* box = ReadOne({{"xtnt", Join({BeDouble(1), BeDouble(nan), BeDouble(3), BeDouble(4), BeDouble(5),
                                                 BeDouble(6)})}});
  EXPECT_EQ(box->kindData.boxCorner[0], 0);
  EXPECT_EQ(box->kindData.boxSize[0], 0);
  EXPECT_EQ(box->kindData.boxRegion.kind, -1) << "the region of the box it had";
  // One infinite number is enough to refuse the whole vector, and likewise the whole set of
  // angles.
  EffectorElement* vector = ReadOne({{"bvec", Join({BeDouble(2), BeDouble(inf), BeDouble(1)})},
                                     {"bbia", Join({BeDouble(10), BeDouble(20), BeDouble(-inf)})}});
  EXPECT_EQ(std::vector<double>(vector->kindData.directionVector, vector->kindData.directionVector + 3),
            (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(std::vector<double>(vector->kindData.orientationAngles, vector->kindData.orientationAngles + 3),
            (std::vector<double>{0, 0, 0}));
  Bytes damaged = Matrix(0);
  const Bytes nanBytes = BeDouble(nan);
  // Eight bytes a double, so this overwrites entry 5, row 1 column 1. It is in the second matrix,
  // which shows that a good first one does not save the binding.
  std::copy(nanBytes.begin(), nanBytes.end(), damaged.begin() + 8 * 5);
  EXPECT_TRUE(ReadOne({{"skbn", Join({Be32(1002), Be32(2), Matrix(0), damaged})}})->skinBindings.empty());
  // The same record with sound numbers does add a binding, so the one above was refused for its
  // NaN and not for its layout.
  EXPECT_EQ(ReadOne({{"skbn", Join({Be32(1002), Be32(2), Matrix(0), Matrix(1)})}})->skinBindings.size(), 1u);
  // 0, 77 and -3 fall back to 1, the region, while the known 2 and 4 are kept. The -3 checks that
  // the stored word is taken as signed.
  const struct {
    std::int16_t stored, read;
  } subtypes[] = {{0, 1}, {77, 1}, {-3, 1}, {2, 2}, {4, 4}};
  for (const auto& c : subtypes) {
    EffectorElement* e = ReadOne({{"styl", Be16(std::uint16_t(c.stored))}});
    EXPECT_EQ(Element_GetSubtype(e), c.read) << c.stored;
  }
}

// The length a bone's children are placed by is its length channel's once
// read: a bone opened with none would move its children at its first edit.
TEST_F(EffectorChunksTest, AReadBoneTakesItsLengthFromItsLengthChannel) {
  // ReadOne makes its own effector, but here the length channel must exist before the read, so the
  // bone is built by hand.
  auto* bone = Make<EffectorElement>(kKindEffector);
  WithValue(AddChannel(bone, 2010), 4.0);
  // A value the channel does not have, so the 4 expected at the end must have been put there by
  // the read. The body holds only the subtype and no length.
  bone->kindData.storedLength = -1;
  Strm_MemoryStream body;
  WriteChunk(body, "styl", Be16(std::uint16_t(kEffectorSubtypeBone)));
  body.SetPosition(0);
  ReadEffectorElement(body, body.Size(), bone, 4500);
  EXPECT_EQ(bone->kindData.storedLength, 4.0);
}

TEST_F(EffectorChunksTest, OptionBit14IsReadFromFlagBit5FromVersion3011On) {
  // The two versions on either side of the change: the same flag word sets option bit 14 in 3011
  // and leaves it clear in 3010.
  for (std::int16_t version : {std::int16_t(3010), std::int16_t(3011)}) {
    EffectorElement* e = ReadOne({{"bflg", Be32(1u << 5 | 1u)}}, version);
    EXPECT_EQ(bool(Element_GetOptionBits(e) >> 14 & 1u), version >= 3011) << version;
  }
}

// Every cut of an effector list reads or fails as a read error, and a bone
// cut short is never half added.
TEST_F(EffectorChunksTest, EveryCutOfAnEffectorListReadsOrFailsAsAReadError) {
  MakeGroups();
  SelectionSet_AddToList(nullptr, SelectionSet_Create(nullptr));
  auto* bone = Make<EffectorElement>(kKindEffector);
  Element_ConvertSubtype(bone, kEffectorSubtypeBone);
  EffectorMapListAdd(bone, MapOf(2, 1));
  EffectorAddSkinBinding(bone, Element_NthOfKind(kKindGroup, 2));
  bone->sets.entries = {{SelectionSet_AtIndex(1), 1}};
  Make<EffectorElement>(kKindEffector);
  Strm_MemoryStream whole;
  WriteEffectorList(whole);
  Strm_MemoryStream list;
  FormBody(whole, list);
  const Bytes bytes(list.Data(), list.Data() + list.Size());
  // The scene is emptied before every attempt, so the effectors found after a cut are those of
  // that cut alone. The groups go too, which is why the bindings are checked by stored number and
  // not by pointer.
  auto read = [&](const Bytes& data) {
    ElementList_DeleteAll();
    return ReadsWithoutError(data, [](Strm_MemoryStream& s, std::uint32_t n) { ReadEffectorList(s, n, 4500); });
  };
  // The uncut list must read and give both effectors; otherwise the failures counted below would
  // say nothing about the cuts.
  ASSERT_TRUE(read(bytes));
  ASSERT_EQ(Element_CountOfKind(kKindEffector), 2);
  // After a cut a binding is either absent or has its true group number, 2. Another number would
  // mean that a half-read one was added.
  const int failed = FailedCuts(bytes, read, [](std::size_t cut) {
    for (Element* e = Element_FirstOfKind(kKindEffector); e; e = Element_NextOfKind(e))
      for (const SkinBinding& b : static_cast<EffectorElement*>(e)->skinBindings)
        EXPECT_EQ(b.groupPosition, 2) << "cut at " << cut;
  });
  // At least one cut has to be reported as an error, or the loop would pass with a reader that
  // never notices the end of the data.
  EXPECT_GT(failed, 0);
  ElementList_DeleteAll();
}

}  // namespace
