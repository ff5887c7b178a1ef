// Forces in the project file: the 'frcl' list with each force's own data,
// read back wherever its chunk stands, cut data and cut lists.
#include "animator/files/force_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/project_references.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/selection_set.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test starts with no elements and only the force resolvers registered. Selection sets go in
// sets_, because they live outside the element list and survive ElementList_DeleteAll.
class ForceChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
    ProjectResolvers_Reset();
    ForceChunks_Register();
  }
  // The sets are freed last, so no step of the base teardown meets a force whose affectedSet
  // points at a freed set. Each leaves the shared list before it is freed, or the list would hold
  // a dead pointer.
  void TearDown() override {
    ProjectResolvers_Reset();
    ProjectForms_Reset();
    ElementRecordTest::TearDown();
    for (SelectionSet* set : sets_) {
      SelectionSet_RemoveFromList(set);
      SelectionSet_Free(set);
    }
  }
  ForceElement* NewForce() { return Force_Record(Make<Element>(kKindForce)); }
  // The bytes of a force's own data, as a 'forc' chunk carries them. Comparing two of these
  // compares all the written settings at once.
  static Bytes Settings(const Element* force) {
    Strm_MemoryStream s;
    ForceElementWrite(s, force);
    return Bytes(s.Data(), s.Data() + s.Size());
  }
  std::vector<SelectionSet*> sets_;
  static Bytes ListBytes() { return WrittenBytes([](Strm_MemoryStream& s) { WriteForceList(s); }); }
  static void ReadList(const Bytes& whole, std::int16_t version = 4500) {
    Strm_MemoryStream body;
    FormBody(whole, body);
    ReadForceList(body, body.Size(), version);
  }
  // The chunk ids of a force's FORM, in order.
  static std::vector<std::string> ChunkIds(Element* e) {
    Strm_MemoryStream s;
    WriteForceElement(s, e);
    Strm_MemoryStream body;
    FormBody(s, body);
    std::vector<std::string> ids;
    // A nested FORM is listed by its form type, since "FORM" alone would not tell one from
    // another.
    for (const TopChunk& c : TopChunks(body)) ids.push_back(c.id == "FORM" ? c.formType : c.id);
    return ids;
  }
};

TEST_F(ForceChunksTest, ForcesSavedAndOpenedKeepTheirDataSetsAndOptionBit14) {
  EXPECT_TRUE(ListBytes().empty()) << "no forces, no 'frcl'";
  sets_.push_back(SelectionSet_Create(nullptr));
  SelectionSet_AddToList(nullptr, sets_.back());
  ForceElement* pull = NewForce();
  Element_SetName(pull, FWStr<63>("Pull"));
  pull->affectedSet = sets_.back();
  pull->forceType = kForceAttractor;
  Element_SetOptionBlock(pull, Element_GetOptionBits(pull) | 1u << 14);
  Element_SetLocked(pull, true);
  ForceElement* push = NewForce();
  push->referenceMass = 2.5f;
  const std::vector<std::string> ids = ChunkIds(pull);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.back(), "forc") << "the force's own data comes last";
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "conl"), 0) << "not constrained";

  const Bytes written = ListBytes();
  // Only the forces go. The selection set stays in its list, so the saved reference can be found
  // again.
  ElementList_DeleteAll();
  ReadList(written);
  ASSERT_EQ(Element_CountOfKind(kKindForce), 2);
  // Element_NthOfKind counts from 1, and the forces come back in the order they were saved.
  auto* p = Force_Record(Element_NthOfKind(kKindForce, 1));
  auto* q = Force_Record(Element_NthOfKind(kKindForce, 2));
  EXPECT_EQ(p->affectedSet, nullptr) << "until the references are resolved";
  ResolveProjectReferences();
  EXPECT_EQ(std::string(Element_NameString(p).CString()), "Pull");
  EXPECT_EQ(p->affectedSet, sets_.back());
  EXPECT_EQ(p->forceType, kForceAttractor);
  EXPECT_EQ(q->referenceMass, 2.5f);
  EXPECT_TRUE(Element_GetOptionBits(p) >> 14 & 1u);
  EXPECT_FALSE(Element_GetOptionBits(q) >> 14 & 1u);
  EXPECT_TRUE(Element_IsLocked(p));
  // Saving again must give the same bytes, which also covers written settings that have no check
  // of their own here.
  EXPECT_EQ(ListBytes(), written);
}

// The writer puts 'forc' last; here it stands first, and the label and flags after it must still
// be read. The stored flag word is 0x21, with bit 14 clear: read as version 3010 the force ends
// without bit 14, read as 3011 it ends with it.
TEST_F(ForceChunksTest, TheForcesDataIsReadWhereverItStands) {
  ForceElement* source = NewForce();
  source->referenceMass = 4;
  Strm_MemoryStream body;
  WriteChunk(body, "forc", Settings(source));
  WriteChunk(body, "labl", Be32(12));  // a label older files keep as it is
  WriteChunk(body, "bflg", Be32(1u << 5 | 1u));
  for (std::int16_t version : {std::int16_t(3010), std::int16_t(3011)}) {
    ForceElement* f = NewForce();
    body.SetPosition(0);
    ReadForceElement(body, body.Size(), f, version);
    EXPECT_EQ(f->referenceMass, 4.0f);
    EXPECT_EQ(Element_GetLabel(f), 12);
    EXPECT_EQ(bool(Element_GetOptionBits(f) >> 14 & 1u), version >= 3011) << version;
  }
}

TEST_F(ForceChunksTest, ACutForceDataIsAReadErrorAndTheForceKeepsItsSettings) {
  ForceElement* source = NewForce();
  source->referenceMass = 4;
  Bytes data = Settings(source);
  // The data is cut before it is framed, so the settings are short and not the chunk around them.
  // This cuts only while a force's data is longer than 40 bytes.
  data.resize(40);
  Strm_MemoryStream body;
  WriteChunk(body, "forc", data);
  ForceElement* f = NewForce();
  const Bytes before = Settings(f);
  body.SetPosition(0);
  EXPECT_ANY_THROW(ReadForceElement(body, body.Size(), f, 4500));
  // The reader may change the force only once all its data has been read; setting fields one by
  // one would leave a mix.
  EXPECT_EQ(Settings(f), before);
}

TEST_F(ForceChunksTest, EveryCutOfAForceListReadsOrFailsAsAReadError) {
  NewForce()->referenceMass = 3;
  NewForce();
  Strm_MemoryStream whole;
  WriteForceList(whole);
  Strm_MemoryStream list;
  FormBody(whole, list);
  const Bytes bytes(list.Data(), list.Data() + list.Size());
  auto read = [&](const Bytes& data) {
    // Forces from the cut before must go, or they would add to the next count.
    ElementList_DeleteAll();
    return ReadsWithoutError(data, [](Strm_MemoryStream& s, std::uint32_t n) { ReadForceList(s, n, 4500); });
  };
  ASSERT_TRUE(read(bytes));
  ASSERT_EQ(Element_CountOfKind(kKindForce), 2);
  // A cut may still read without error, so the test asks only that some cuts fail.
  EXPECT_GT(FailedCuts(bytes, read), 0);
  ElementList_DeleteAll();
}

}  // namespace
