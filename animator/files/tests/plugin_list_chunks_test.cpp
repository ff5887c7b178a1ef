// The live plug-in instances in the project file: written in list order and
// read back onto the end of the live list with their words, data block, file
// and owner (as kind and number until the program binds them).
#include "animator/files/plugin_list_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "animator/files/chunk_body.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/cut_reads.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element_kind.h"
#include "base/byte_order.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using namespace project_test;

namespace {

class PlugInListChunksTest : public ::testing::Test {
 protected:
  void TearDown() override { PlugInFreeAll(); }
  static PlugInInstance* NewInstance(Element* owner, const std::string& data) {
    PlugInInstance* p = PlugInInstanceNew(kPlugInKindFlare, Atlas::FS_Locator("/plug-ins/Glint.so"), 3, nullptr,
                                          owner, kPlugInCreatorFlare, data.data(), std::int32_t(data.size()));
    PlugInListInsertAfter(nullptr, p);
    return p;
  }
  static std::string Written() {
    Atlas::Strm_MemoryStream s;
    WritePlugInList(s);
    return std::string(reinterpret_cast<const char*>(s.Data()), s.Size());
  }
  static void Read(const std::string& bytes) {
    Atlas::Strm_MemoryStream s;
    s.SetContents(bytes.data(), std::uint32_t(bytes.size()));
    WalkChunks(s, ChunkWalkToEnd, [](const ProjectChunk& c, Atlas::Strm_Stream& b) {
      if (c.IsForm(Atlas::MakeFourCC("pinl"))) ReadPlugInList(b, c.size);
    });
  }
  static void SetWord(std::string& bytes, std::size_t at, std::uint32_t value) {
    Atlas::StoreBE32(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, value);
  }
  PlainKinds kinds_{{kKindLight, kKindGroup}};
  FeedbackScope ui_;
};

TEST_F(PlugInListChunksTest, InstancesComeBackInOrderWithTheirDataFileAndOwner) {
  EXPECT_TRUE(Written().empty()) << "no live instance: no FORM";
  kinds_.Add(kKindLight);
  Element* light = kinds_.Add(kKindLight);
  Element* group = kinds_.Add(kKindGroup);
  PlugInInstance* flare = NewInstance(light, std::string("DISC\0\1\2\3", 8));
  flare->stateFlags = 0x40000001u;
  NewInstance(group, "");
  const std::string bytes = Written();
  ASSERT_FALSE(bytes.empty());

  PlugInFreeAll();
  Read(bytes);
  ASSERT_EQ(PlugInListCount(), 2);
  const PlugInInstance* first = PlugInFirstInstance();
  EXPECT_EQ(first->stateFlags, 0x40000001u);
  EXPECT_EQ(first->kind, kPlugInKindFlare);
  EXPECT_EQ(first->creator, kPlugInCreatorFlare);
  EXPECT_EQ(first->libraryIndex, 3);
  EXPECT_EQ(first->location.PathString(), "/plug-ins/Glint.so");
  ASSERT_EQ(first->dataSize, 8);
  EXPECT_EQ(std::memcmp(first->data, "DISC\0\1\2\3", 8), 0);
  EXPECT_EQ(first->elementKind, kKindLight);
  EXPECT_EQ(StoredNumberOf(first->element), 2) << "the second light";
  const PlugInInstance* second = PlugInNextInstance(first);
  EXPECT_EQ(second->elementKind, kKindGroup);
  EXPECT_EQ(StoredNumberOf(second->element), 1);
  EXPECT_EQ(second->data, nullptr) << "an empty 'pgcd' reads back as no data";
  EXPECT_EQ(second->dataSize, 0);
}

// A 'pgcd' that claims more than its FORM holds is damage found before any
// room is made for it: the instances read before it stay, the damaged one
// does not join the list.
TEST_F(PlugInListChunksTest, ADataBlockPastItsFormFailsWithoutAHalfReadInstance) {
  Element* light = kinds_.Add(kKindLight);
  NewInstance(light, "first");
  NewInstance(light, "second");
  std::string bytes = Written();
  const std::size_t pgcd = bytes.rfind("pgcd");
  ASSERT_NE(pgcd, std::string::npos);
  SetWord(bytes, pgcd + 4, 0x7FFFFFF0u);
  PlugInFreeAll();
  EXPECT_ANY_THROW(Read(bytes));
  ASSERT_EQ(PlugInListCount(), 1);
  EXPECT_EQ(std::string(static_cast<const char*>(PlugInFirstInstance()->data), 5), "first");
}

// The data block goes to the plug-in whole: one larger than a call of its
// kind may hold is damage, wherever the kind's chunk stands, and the list
// does not grow.
TEST_F(PlugInListChunksTest, ADataBlockBeyondThePlugInsLimitIsARefusedRead) {
  const std::uint32_t limit = std::uint32_t(PlugInMemoryLimit(kPlugInKindFlare));
  ASSERT_LT(limit, PlugInMemoryLimit(kPlugInKindNone));
  const std::vector<std::uint8_t> block(limit + 1, 0x5A);
  const std::vector<std::uint8_t> kind = Be32(kPlugInKindFlare);
  for (const bool kindFirst : {true, false}) {
    Atlas::Strm_MemoryStream s;
    {
      FormScope list(s, Atlas::MakeFourCC("pinl"));
      FormScope form(s, Atlas::MakeFourCC("pgin"));
      if (kindFirst) WriteChunk(s, "pgtp", kind);
      WriteChunk(s, "pgcd", block);
      if (!kindFirst) WriteChunk(s, "pgtp", kind);
      form.Complete();
      list.Complete();
    }
    Atlas::Strm_MemoryStream body;
    FormBody(s, body);
    PlugInFreeAll();
    EXPECT_THROW(ReadPlugInList(body, body.Size()), Atlas::Strm_FormatErrorX) << kindFirst;
    EXPECT_EQ(PlugInListCount(), 0) << kindFirst;
  }
}

// The record keeps no level: an instance read without 'plvl', or with
// another level, saves again at the level a new one has.
TEST_F(PlugInListChunksTest, AnInstanceReadWithoutALevelSavesWithTheNewInstancesLevel) {
  Element* light = kinds_.Add(kKindLight);
  NewInstance(light, "data");
  const std::string written = Written();
  const std::size_t plvl = written.find("plvl");
  ASSERT_NE(plvl, std::string::npos);
  auto levelOf = [](const std::string& bytes) {
    const std::size_t at = bytes.find("plvl");
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? -1 : int(Atlas::LoadBE16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at + 8));
  };
  EXPECT_EQ(levelOf(written), 32767);
  // Without the chunk: its 10 bytes gone and the two FORM sizes shortened.
  std::string without = written;
  without.erase(plvl, 10);
  SetWord(without, 4, Atlas::LoadBE32(reinterpret_cast<const std::uint8_t*>(without.data()) + 4) - 10);
  SetWord(without, 16, Atlas::LoadBE32(reinterpret_cast<const std::uint8_t*>(without.data()) + 16) - 10);
  std::string other = written;
  other[plvl + 8] = 0, other[plvl + 9] = 5;
  for (const std::string& bytes : {without, other}) {
    PlugInFreeAll();
    Read(bytes);
    ASSERT_EQ(PlugInListCount(), 1);
    PlugInInstance* back = PlugInFirstInstance();
    EXPECT_EQ(std::string(static_cast<const char*>(back->data), 4), "data");
    back->element = light;  // bound to its owner, as the program does once the project is read
    EXPECT_EQ(levelOf(Written()), 32767);
  }
}

TEST_F(PlugInListChunksTest, EveryCutOfTheListReadsOrFailsAsDamage) {
  kinds_.Add(kKindLight);
  Element* light = kinds_.Add(kKindLight);
  NewInstance(light, std::string("DISC\0\1\2\3", 8));
  NewInstance(kinds_.Add(kKindGroup), "");
  Atlas::Strm_MemoryStream whole;
  WritePlugInList(whole);
  Atlas::Strm_MemoryStream body;
  FormBody(whole, body);
  PlugInFreeAll();
  ReadEveryCut(
      body, [](Atlas::Strm_MemoryStream& cut, std::uint32_t n) { ReadPlugInList(cut, n); }, [] { PlugInFreeAll(); });
}

}  // namespace
