// Morph deformations in the project file: the 'morf' FORM read back record
// for record and written again to the same bytes, target data left out and
// marked for reloading, older part FORMs, damaged vertex counts and cuts.
#include "animator/files/morph_chunks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "animator/files/element_chunks.h"
#include "animator/files/group_chunks.h"
#include "animator/files/mesh_payload_chunks.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::ObjectNode;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every coordinate depends on both the index and the base, so swapped points or lists are noticed.
// Points(3, 4.5), for example, has (6.5, 2.5, 9) as its last point.
std::unique_ptr<VertexList> Points(int n, double base) {
  auto list = VertexList_New(sizeof(double) * 3, n);
  for (int i = 0; i < n; ++i) {
    const double v[4] = {base + i, base - i, base * i, 1};
    list->Set(i, v);
  }
  return list;
}

class MorphChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    // The scene and both tables are emptied before the morph chunks register, so that each test
    // starts from the same state whatever ran before it.
    ElementList_DeleteAll();
    ProjectResolvers_Reset();
    ElementSubForms_Reset();
    MorphChunks_Register();
  }
  void TearDown() override {
    MorphOwnersResolve();  // nothing left pending for the next test
    ProjectResolvers_Reset();
    ElementSubForms_Reset();
    ElementRecordTest::TearDown();
  }
  // A deformation of `records` morph records, each with one target per
  // group given, every part with a vertex list.
  static MorphSet* NewSetOf(const std::string& name, int records, const std::vector<Element*>& owners) {
    // The caller owns the set returned. The tests hand it to an element with
    // Element_SetDeformations, and it is freed with that element.
    MorphSet* d = MorphSet_New();
    d->name = FWDynamicString(name.c_str());
    // Both this folder and the amount channels below lie above 40000, the lowest id the reader
    // accepts, so they survive being read.
    d->flags = 5, d->channelFolder = 47100;
    for (int r = 0; r < records; ++r) {
      MorphRecord* record = MorphRecord_New();
      // This bit is not kMorphReloadBit, so a test can tell a flag that was stored from the one
      // the reader sets.
      record->flags = 1 << 2, record->amountChannel = 47200 + r;
      // Quarters are exact in binary, so the weights can be compared with == after a round trip.
      record->weight = 0.25 * (r + 1);
      record->file = Atlas::FS_Locator(("/models/target" + std::to_string(r) + ".fac").c_str());
      for (Element* owner : owners) {
        MorphTarget* t = MorphTarget_New();
        for (int p = 0; p < 3; ++p) {
          // The values differ from slot to slot and field to field, so a field written in the
          // wrong place changes the result.
          t->slots[p].position = p, t->slots[p].size = 10 + p, t->slots[p].chunkCode = 20 + p;
          t->slots[p].list = Points(3, 1.5 * (p + 1));
        }
        // The pointer and the id are set together. A target that was read gets its pointer from
        // MorphOwnersResolve.
        t->group = owner;
        t->groupId = owner->id;
        // Targets are appended in the order of owners. Inserting needs a node to stand behind, so
        // the first one becomes the head instead; the records below are chained the same way.
        if (record->targets)
          Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(record->targets), t);
        else
          record->targets = t;
      }
      if (d->records)
        Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(d->records), record);
      else
        d->records = record;
    }
    return d;
  }
  static Bytes MorfBytes(ObjectNode* list, bool withData) {
    return WrittenBytes([&](Strm_MemoryStream& s) { WriteMorphList(s, list, withData); });
  }
  // Takes the whole FORM and passes only its body to the reader. The list returned belongs to the
  // caller until an element is given it.
  static ObjectNode* Read(const Bytes& whole) {
    Strm_MemoryStream body;
    FormBody(whole, body);
    return ReadMorphList(body, body.Size());
  }
  // Flattens the records of all sets in list order: with a set of two records followed by a set of
  // one, index 2 is the second set's only record.
  static std::vector<MorphRecord*> Records(ObjectNode* list) {
    std::vector<MorphRecord*> out;
    for (ObjectNode* d = list; d; d = d->next)
      for (ObjectNode* r = static_cast<MorphSet*>(d)->records; r; r = r->next) out.push_back(static_cast<MorphRecord*>(r));
    return out;
  }
  // Looks at every offset without regard to chunk bounds. Writing the limit as i + 4 <= size()
  // keeps inputs shorter than four bytes from wrapping around.
  static int Occurrences(const Bytes& bytes, const char* id) {
    int n = 0;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) n += std::equal(id, id + 4, bytes.begin() + std::ptrdiff_t(i));
    return n;
  }
};

TEST_F(MorphChunksTest, MorphsSavedAndOpenedKeepEveryFieldAndSaveToTheSameBytes) {
  Element* first = Add(kKindGroup);
  Element* second = Add(kKindGroup);
  Element* holder = Add(kKindGroup);
  const std::string longName(255, 'm');
  // The owners are given against the order they were added in, so the check on target order below
  // cannot pass by following the scene.
  MorphSet* smile = NewSetOf(longName, 2, {second, first});
  Atlas::ObjectNodeInsertAfter(smile, NewSetOf("Blink", 1, {second}));
  Element_SetDeformations(holder, smile);

  const Bytes written = MorfBytes(smile, true);
  // Three parts for each target, and the targets are two records times two owners in the first set
  // plus one in the second: 3 * 5 = 15.
  EXPECT_EQ(Occurrences(written, "tgtd"), 3 * (2 * 2 + 1));
  ObjectNode* back = Read(written);
  Element* reader = Add(kKindGroup);
  // The list is given to an element before the owners are resolved. That sets the links back up
  // the list, and from here the element frees it.
  Element_SetDeformations(reader, back);
  MorphOwnersResolve();
  ASSERT_NE(back, nullptr);
  const auto* d = static_cast<MorphSet*>(back);
  EXPECT_EQ(std::string(d->name.CString()), longName);
  EXPECT_EQ(d->flags, 5);
  EXPECT_EQ(d->channelFolder, 47100);
  ASSERT_NE(d->next, nullptr);
  EXPECT_EQ(std::string(static_cast<MorphSet*>(d->next)->name.CString()), "Blink");
  const std::vector<MorphRecord*> records = Records(back);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1]->flags, 1 << 2) << "every target has its data: nothing to reload";
  EXPECT_EQ(records[1]->amountChannel, 47201);
  EXPECT_EQ(records[1]->weight, 0.5);
  EXPECT_EQ(records[1]->file.PathString(false), "/models/target1.fac");
  const auto* t = static_cast<MorphTarget*>(records[0]->targets);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->group, second);
  EXPECT_EQ(t->groupId, second->id);
  EXPECT_EQ(static_cast<MorphTarget*>(t->next)->group, first);
  // The links back are not stored: the reader's element gives them again.
  EXPECT_EQ(d->owner, reader);
  EXPECT_EQ(records[0]->set, d);
  EXPECT_EQ(records[2]->set, static_cast<MorphSet*>(d->next));
  EXPECT_EQ(t->record, records[0]);
  EXPECT_EQ(t->slots[2].size, 12);
  ASSERT_NE(t->slots[2].list, nullptr);
  ASSERT_EQ(t->slots[2].list->Count(), 3);
  double v[4];
  t->slots[2].list->Get(2, v);
  // Slot 2 was made from base 1.5 * 3 = 4.5; its point 2 is 4.5 + 2 = 6.5 in x and 4.5 * 2 = 9 in
  // z.
  EXPECT_EQ(v[0], 4.5 + 2);
  EXPECT_EQ(v[2], 4.5 * 2);
  // Writing the list again also covers the fields that were not compared one by one.
  EXPECT_EQ(MorfBytes(back, true), written);
}

// A damaged file's set folder and amount channel naming channels below the
// morph channels' range (the group's position, its visibility) read as none:
// removing the record or the set read would have deleted those channels.
TEST_F(MorphChunksTest, ChannelIdsBelowTheMorphChannelsReadAsNone) {
  Element* group = Add(kKindGroup);
  // The limit lies between 39999, read as 0, and 40000, which is kept. Zero and the negative id
  // take the same path as 1000.
  for (std::int32_t folder : {1000, 0, -1, 39999, 40000}) {
    MorphSet* d = NewSetOf("Damaged", 1, {group});
    d->channelFolder = folder;
    // The amount channel is on the same side of the limit as the folder: 1010 is dropped, 40001 is
    // kept.
    static_cast<MorphRecord*>(d->records)->amountChannel = folder == 40000 ? 40001 : 1010;
    Element_SetDeformations(Add(kKindGroup), d);  // freed with it
    ObjectNode* back = Read(MorfBytes(d, true));
    ASSERT_NE(back, nullptr);
    const auto* set = static_cast<MorphSet*>(back);
    EXPECT_EQ(set->channelFolder, folder == 40000 ? 40000 : 0) << folder;
    EXPECT_EQ(static_cast<MorphRecord*>(set->records)->amountChannel, folder == 40000 ? 40001 : 0) << folder;
    Element_SetDeformations(Add(kKindGroup), back);
    // Resolved inside the loop, so no owner stays pending from one case to the next.
    MorphOwnersResolve();
  }
}

// A damaged file's weight that is no number reads as 0: it made every point
// the record morphs NaN.
TEST_F(MorphChunksTest, AWeightThatIsNoNumberReadsAsZero) {
  Element* group = Add(kKindGroup);
  // NaN and both infinities have to come back as 0. The finite 2.5 comes back unchanged, which
  // also shows that weights above 1 are not clamped.
  for (double weight : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(), 2.5}) {
    MorphSet* d = NewSetOf("Damaged", 1, {group});
    static_cast<MorphRecord*>(d->records)->weight = weight;
    Element_SetDeformations(Add(kKindGroup), d);  // freed with it
    ObjectNode* back = Read(MorfBytes(d, true));
    ASSERT_NE(back, nullptr);
    Element_SetDeformations(Add(kKindGroup), back);
    EXPECT_EQ(static_cast<MorphRecord*>(static_cast<MorphSet*>(back)->records)->weight, weight == 2.5 ? 2.5 : 0)
        << weight;
    MorphOwnersResolve();
  }
}

// A target keeps its owner's address when the owner is deleted from the
// scene (and freed): the save writes it as no owner.
TEST_F(MorphChunksTest, ATargetWhoseOwnerWasDeletedSavesWithNoOwner) {
  Element* gone = Add(kKindGroup);
  Element* kept = Add(kKindGroup);
  Element* holder = Add(kKindGroup);
  MorphSet* smile = NewSetOf("Smile", 1, {gone, kept});
  Element_SetDeformations(holder, smile);
  ElementList_Remove(gone);
  // After this the first target's group pointer dangles. The writer may compare it with the
  // elements of the scene but must not follow it.
  Element_Delete(gone);
  // The save is done before the next element is added, since a new element could be given the
  // freed address.
  ObjectNode* back = Read(MorfBytes(smile, true));
  Element* reader = Add(kKindGroup);
  Element_SetDeformations(reader, back);
  MorphOwnersResolve();
  const std::vector<MorphRecord*> records = Records(back);
  ASSERT_EQ(records.size(), 1u);
  const auto* t = static_cast<MorphTarget*>(records[0]->targets);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->next, nullptr);
  EXPECT_EQ(t->group, nullptr) << "the deleted owner";
  // Only the deleted owner is lost; the target after it still finds its group.
  EXPECT_EQ(static_cast<MorphTarget*>(t->next)->group, kept);
}

TEST_F(MorphChunksTest, WithoutTargetDataNothingIsWrittenOfItAndEveryTargetIsReadAgainFromItsFile) {
  Element* owner = Add(kKindGroup);
  EXPECT_TRUE(MorfBytes(nullptr, true).empty()) << "no deformations, no 'morf'";
  Strm_MemoryStream none;
  WriteElementMorphList(none, owner);
  EXPECT_EQ(none.Size(), 0u);
  MorphSet* d = NewSetOf("Smile", 2, {owner});
  Element_SetDeformations(owner, d);
  Strm_MemoryStream s;
  // The element form of the writer leaves target data out, unlike MorfBytes with its flag set.
  WriteElementMorphList(s, owner);
  const Bytes bytes(s.Data(), s.Data() + s.Size());
  EXPECT_EQ(Occurrences(bytes, "tgtd"), 0);
  ObjectNode* back = Read(bytes);
  Element_SetDeformations(Add(kKindGroup), back);
  // With no list stored for any target, each record is marked so that its lists are loaded from
  // the morph file.
  for (MorphRecord* r : Records(back)) EXPECT_TRUE(r->flags & kMorphReloadBit);
  // One target missing its normals is enough.
  static_cast<MorphTarget*>(Records(d)[0]->targets)->slots[1].list.reset();
  ObjectNode* partly = Read(MorfBytes(d, true));
  Element_SetDeformations(Add(kKindGroup), partly);
  EXPECT_TRUE(Records(partly)[0]->flags & kMorphReloadBit);
  // The mark belongs to the record: the second one has all its lists and stays unmarked.
  EXPECT_FALSE(Records(partly)[1]->flags & kMorphReloadBit);
}

TEST_F(MorphChunksTest, APartsTargetDataIsReadByTheVersionAndPfrmReadSoFar) {
  Strm_MemoryStream list;
  WriteVertexList(list, *Points(2, 1));
  const Bytes data = [&] {
    // The data of a part is a leading 32-bit word followed by a vertex list.
    Bytes d = Be32(0);
    d.insert(d.end(), list.Data(), list.Data() + list.Size());
    return d;
  }();
  // The last field says whether the list is expected to be read. A 'pfrm' that is set blocks the
  // data only under the older version, and a part with neither chunk is read. The two chunks come
  // before the data, as they are judged by what has been read up to that point.
  const struct Case {
    const char* what;
    std::vector<std::pair<const char*, Bytes>> chunks;
    bool read;
  } cases[] = {
      {"no 'vers', 'pfrm' 0", {{"pfrm", Be32(0)}, {"tgtd", data}}, true},
      {"no 'vers' or 'pfrm'", {{"tgtd", data}}, true},
      {"an older version with 'pfrm' set", {{"vers", Be32(1005)}, {"pfrm", Be32(1)}, {"tgtd", data}}, false},
      {"the current version with 'pfrm' set", {{"vers", Be32(1016)}, {"pfrm", Be32(1)}, {"tgtd", data}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Strm_MemoryStream part;
    // WriteChunk wants the id as an array of five characters, so the pointer is cast back to the
    // literal it came from. Each id in the table must therefore be a literal of exactly four
    // letters.
    for (const auto& [id, bytes] : c.chunks) WriteChunk(part, *reinterpret_cast<const char(*)[5]>(id), bytes);
    Strm_MemoryStream s;
    {
      // The forms are nested by hand with no other chunks in them, so the reader has to make the
      // set, record and target from the forms alone. The block ends every scope before the stream
      // is read.
      FormScope morf(s, MakeFourCC("morf"));
      FormScope group(s, MakeFourCC("mgrp"));
      FormScope tag(s, MakeFourCC("mtag"));
      FormScope geo(s, MakeFourCC("mgeo"));
      FormScope vtx(s, MakeFourCC("mvtx"));
      s.Write(part.Data(), part.Size());
      // Completed from the inside out, as each form contains the one completed before it.
      vtx.Complete(), geo.Complete(), tag.Complete(), group.Complete(), morf.Complete();
    }
    ObjectNode* back = Read(Bytes(s.Data(), s.Data() + s.Size()));
    Element_SetDeformations(Add(kKindGroup), back);
    const auto* t = static_cast<MorphTarget*>(Records(back).at(0)->targets);
    ASSERT_NE(t, nullptr);
    // The 'mvtx' form belongs to slot 0. The target exists in every case; only its list depends on
    // the version.
    EXPECT_EQ(t->slots[0].list != nullptr, c.read);
    if (c.read) EXPECT_EQ(t->slots[0].list->Count(), 2);
  }
}

// A vertex count beyond what its chunk holds is refused before anything is
// made, and what was read of the list is freed (the leak checker watches).
TEST_F(MorphChunksTest, AVertexCountBeyondItsChunkIsAReadErrorAndFreesTheListRead) {
  Element* owner = Add(kKindGroup);
  MorphSet* d = NewSetOf("Smile", 2, {owner});
  Element_SetDeformations(owner, d);
  Bytes bytes = MorfBytes(d, true);
  // The last part's list claims 2^31 - 1 elements of the 3 it holds.
  const char tag[] = "tgtd";
  std::size_t at = 0;
  // Each match overwrites the one before, leaving the last. By the time the reader gets there it
  // has built nearly the whole list and has that much to free.
  for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (std::equal(tag, tag + 4, bytes.begin() + std::ptrdiff_t(i))) at = i;
  ASSERT_GT(at, 0u);
  const std::size_t count = at + 8 + 4 + 4;  // header, leading word, element type
  // Big-endian, high byte first, so this is the largest positive signed 32-bit count.
  bytes[count] = 0x7F, bytes[count + 1] = bytes[count + 2] = bytes[count + 3] = 0xFF;
  Strm_MemoryStream body;
  FormBody(bytes, body);
  // Nothing is returned to the test when the reader throws, so it must free the sets, records and
  // targets it made itself.
  EXPECT_THROW(ReadMorphList(body, body.Size()), Atlas::Strm_FormatErrorX);
}

TEST_F(MorphChunksTest, AGroupCarriesItsMorphsThroughItsOwnFormAndEveryCutReadsOrFails) {
  Element* owner = Add(kKindGroup);
  Element_SetDeformations(owner, NewSetOf("Smile", 1, {owner}));
  Strm_MemoryStream s;
  // The writer puts the morph list inside the group's own form; the reader below must find it
  // there and attach it to the new group.
  WriteGroupElement(s, owner);
  Strm_MemoryStream body;
  FormBody(s, body);
  auto* g = Make<GroupElement>(kKindGroup);
  ReadGroupElement(body, body.Size(), g, 4500);
  ASSERT_NE(Element_GetDeformations(g), nullptr);
  EXPECT_EQ(std::string(static_cast<MorphSet*>(Element_GetDeformations(g))->name.CString()), "Smile");

  const Bytes bytes = MorfBytes(Element_GetDeformations(owner), true);
  // Leaves out the 12 bytes of the FORM's header: id, size and type.
  const Bytes morfBody(bytes.begin() + 12, bytes.end());
  auto read = [&](const Bytes& data) {
    return ReadsWithoutError(data, [this](Strm_MemoryStream& in, std::uint32_t n) {
      // A list that reads is given to a new group, which frees it. When the reader throws, no
      // group is given one.
      Element_SetDeformations(Add(kKindGroup), ReadMorphList(in, n));
    });
  };
  ASSERT_TRUE(read(morfBody));
  // At least one cut has to be refused; another may still read as a shorter list.
  EXPECT_GT(FailedCuts(morfBody, read), 0);
}

}  // namespace
