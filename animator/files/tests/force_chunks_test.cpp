// Forces in the project file: the 'frcl' list with each force's own data,
// read back wherever its chunk stands, and cut lists.
#include "animator/files/force_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/project_references.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;
using element_records_test::ForceElement;

namespace {

using Bytes = std::vector<std::uint8_t>;

class ForceChunksTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
    ProjectResolvers_Reset();
    ForceChunks_Register();
  }
  void TearDown() override {
    ProjectResolvers_Reset();
    ProjectForms_Reset();
    ElementRecordTest::TearDown();
  }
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
    for (const TopChunk& c : TopChunks(body)) ids.push_back(c.id == "FORM" ? c.formType : c.id);
    return ids;
  }
};

TEST_F(ForceChunksTest, ForcesSavedAndOpenedKeepTheirDataTargetAndOptionBit14) {
  EXPECT_TRUE(ListBytes().empty()) << "no forces, no 'frcl'";
  Element* anchor = Add(kKindGroup);
  auto* pull = Make<ForceElement>(kKindForce);
  Element_SetName(pull, FWStr<63>("Pull"));
  pull->strength = 2.5;
  pull->target = anchor;
  Element_SetOptionBlock(pull, Element_GetOptionBits(pull) | 1u << 14);
  Element_SetLocked(pull, true);
  auto* push = Make<ForceElement>(kKindForce);
  push->strength = -1;
  const std::vector<std::string> ids = ChunkIds(pull);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.back(), "forc") << "the force's own data comes last";
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "conl"), 0) << "not constrained";

  const Bytes written = ListBytes();
  const std::int32_t anchorId = anchor->id;
  ElementList_DeleteAll();
  Element* again = Add(kKindGroup);
  again->id = anchorId;  // the element the data names, there again
  ReadList(written);
  ResolveProjectReferences();
  ASSERT_EQ(Element_CountOfKind(kKindForce), 2);
  auto* p = static_cast<ForceElement*>(Element_NthOfKind(kKindForce, 1));
  auto* q = static_cast<ForceElement*>(Element_NthOfKind(kKindForce, 2));
  EXPECT_EQ(std::string(Element_NameString(p).CString()), "Pull");
  EXPECT_EQ(p->strength, 2.5);
  EXPECT_EQ(q->strength, -1.0);
  EXPECT_EQ(p->target, again);
  EXPECT_TRUE(p->setUp && q->setUp) << "each force finishes its set-up once the references are known";
  EXPECT_TRUE(Element_GetOptionBits(p) >> 14 & 1u);
  EXPECT_FALSE(Element_GetOptionBits(q) >> 14 & 1u);
  EXPECT_TRUE(Element_IsLocked(p));
  EXPECT_EQ(ListBytes(), written);
}

TEST_F(ForceChunksTest, TheForcesDataIsReadWhereverItStands) {
  Bytes data(12);
  const double strength = 4;
  Strm_MemoryStream d;
  d.Write(&strength, 8);
  Atlas::Strm_Write32Native(d, 0);
  data.assign(d.Data(), d.Data() + d.Size());
  Strm_MemoryStream body;
  WriteChunk(body, "forc", data);
  WriteChunk(body, "labl", Be32(12));  // a label older files keep as it is
  WriteChunk(body, "bflg", Be32(1u << 5 | 1u));
  for (std::int16_t version : {std::int16_t(3010), std::int16_t(3011)}) {
    auto* f = Make<ForceElement>(kKindForce);
    body.SetPosition(0);
    ReadForceElement(body, body.Size(), f, version);
    EXPECT_EQ(f->strength, 4.0);
    EXPECT_EQ(Element_GetLabel(f), 12);
    EXPECT_EQ(bool(Element_GetOptionBits(f) >> 14 & 1u), version >= 3011) << version;
  }
}

TEST_F(ForceChunksTest, AForceWithoutItsRecordOperationsIsAWriteErrorNotALostForce) {
  Make<ForceElement>(kKindForce);
  ForceRecords::Install(nullptr);
  Strm_MemoryStream s;
  EXPECT_THROW(WriteForceList(s), Atlas::FS_WriteErrorX);
}

TEST_F(ForceChunksTest, EveryCutOfAForceListReadsOrFailsAsAReadError) {
  auto* f = Make<ForceElement>(kKindForce);
  f->strength = 3;
  Make<ForceElement>(kKindForce);
  Strm_MemoryStream whole;
  WriteForceList(whole);
  Strm_MemoryStream list;
  FormBody(whole, list);
  const Bytes bytes(list.Data(), list.Data() + list.Size());
  auto read = [&](const Bytes& data) {
    ElementList_DeleteAll();
    return ReadsWithoutError(data, [](Strm_MemoryStream& s, std::uint32_t n) { ReadForceList(s, n, 4500); });
  };
  ASSERT_TRUE(read(bytes));
  ASSERT_EQ(Element_CountOfKind(kKindForce), 2);
  EXPECT_GT(FailedCuts(bytes, read), 0);
  ElementList_DeleteAll();
}

}  // namespace
