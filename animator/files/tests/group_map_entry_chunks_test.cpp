// A group's map entries in the project file, entry by entry: what an entry
// of no kind writes, and a name field without its terminating zero.
#include "animator/files/group_map_entry_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/tests/cut_reads.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;

namespace {

class GroupMapEntryChunksTest : public ElementRecordTest {
 protected:
  GroupMapEntry* AddEntry(GroupElement* g) {
    GroupMapEntry* e = NewGroupMapEntry(g);
    g->strengthMaps = Atlas::ListAppend(g->strengthMaps, e);
    return e;
  }
  // The chunks of the list's first 'stri'.
  static std::vector<TopChunk> EntryChunks(GroupElement* g, Strm_MemoryStream& entry) {
    Strm_MemoryStream s;
    WriteGroupMapEntryList(s, g);
    Strm_MemoryStream list;
    FormBody(s, list);
    FormBody(list, entry);
    return TopChunks(entry);
  }
  // The group's list written and read into a new group; `list` keeps the
  // 'strg' body.
  GroupElement* ReadBack(GroupElement* g, Strm_MemoryStream& list) {
    Strm_MemoryStream s;
    WriteGroupMapEntryList(s, g);
    FormBody(s, list);
    auto* back = Make<GroupElement>(kKindGroup);
    ReadGroupMapEntryList(list, list.Size(), back, 4500);
    list.SetPosition(0);
    return back;
  }
};

TEST_F(GroupMapEntryChunksTest, AnEntryOfNoKindWritesOnlyItsFixedChunksAndReadsBackSo) {
  auto* g = Make<GroupElement>(kKindGroup);
  AddEntry(g)->colour = 0x11223344;
  Strm_MemoryStream entry;
  std::vector<std::string> ids;
  for (const TopChunk& c : EntryChunks(g, entry)) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"vers", "flag", "colr", "type", "size", "data"}));
  EXPECT_EQ(TopChunks(entry).back().size, 0u) << "an empty 'data'";
  Strm_MemoryStream list;
  GroupElement* back = ReadBack(g, list);
  ASSERT_NE(back->strengthMaps, nullptr);
  auto* e = static_cast<GroupMapEntry*>(back->strengthMaps);
  EXPECT_EQ(e->entryKind, 0);
  EXPECT_EQ(e->colour, 0x11223344u);
  EXPECT_EQ(e->flags & 1u, 1u);
  EXPECT_TRUE(e->data.empty());
}

// A field whose length byte and characters fill all 256 bytes: the name
// takes the 255 characters and nothing past the field is read as name.
TEST_F(GroupMapEntryChunksTest, ANameFieldWithoutATerminatorReadsAsItsFirst255Characters) {
  Strm_MemoryStream stri;
  {
    FormScope list(stri, MakeFourCC("strg"));
    FormScope form(stri, MakeFourCC("stri"));
    std::vector<std::uint8_t> field(256, 'z');
    field[0] = 255;
    WriteChunk(stri, "name", field);
    WriteChunk(stri, "type", Be32(3));
    form.Complete();
    list.Complete();
  }
  Strm_MemoryStream body;
  FormBody(stri, body);
  auto* g = Make<GroupElement>(kKindGroup);
  ReadGroupMapEntryList(body, body.Size(), g, 4500);
  ASSERT_NE(g->strengthMaps, nullptr);
  auto* e = static_cast<GroupMapEntry*>(g->strengthMaps);
  EXPECT_EQ(e->entryKind, 1);
  EXPECT_EQ(std::string(e->name.CString()), std::string(255, 'z'));
  EXPECT_EQ(e->value, 3) << "the chunk after the field is read as its own";
}

// An entry of a version this program does not write is passed over whole;
// the entries around it are read.
TEST_F(GroupMapEntryChunksTest, AnEntryOfAnotherVersionIsSkipped) {
  Strm_MemoryStream s;
  {
    FormScope list(s, MakeFourCC("strg"));
    for (const std::uint32_t version : {1u, 2u, 1u}) {
      FormScope form(s, MakeFourCC("stri"));
      WriteChunk(s, "vers", Be32(version));
      WriteChunk(s, "type", Be32(10 + version));
      WriteChunk(s, "data", {std::uint8_t(version)});
      form.Complete();
    }
    list.Complete();
  }
  Strm_MemoryStream body;
  FormBody(s, body);
  auto* g = Make<GroupElement>(kKindGroup);
  ReadGroupMapEntryList(body, body.Size(), g, 4500);
  std::vector<std::int32_t> values;
  for (Atlas::ObjectNode* n = g->strengthMaps; n; n = n->next) values.push_back(static_cast<GroupMapEntry*>(n)->value);
  EXPECT_EQ(values, (std::vector<std::int32_t>{11, 11}));
}

// The longest name fills its field exactly and comes back whole; so does a
// list of every entry kind, cut at any byte, read or fail as damage.
TEST_F(GroupMapEntryChunksTest, ALongestNameSurvivesAndEveryCutReadsOrFails) {
  auto* g = Make<GroupElement>(kKindGroup);
  GroupMapEntry* named = AddEntry(g);
  named->entryKind = 1;
  const std::string longest(255, 'n');
  named->name.Set(longest.c_str());
  named->value = 7;
  named->data = {1, 2, 3, 4, 5};
  AddEntry(g)->colour = 0xABCDEF01;
  Strm_MemoryStream entry;
  const std::vector<TopChunk> chunks = EntryChunks(g, entry);
  ASSERT_GE(chunks.size(), 2u);
  EXPECT_EQ(chunks[1].id, "name");
  EXPECT_EQ(chunks[1].size, 256u);
  Strm_MemoryStream list;
  GroupElement* back = ReadBack(g, list);
  ASSERT_NE(back->strengthMaps, nullptr);
  auto* e = static_cast<GroupMapEntry*>(back->strengthMaps);
  EXPECT_EQ(e->entryKind, 1);
  EXPECT_EQ(std::string(e->name.CString()), longest);
  EXPECT_EQ(e->value, 7);
  EXPECT_EQ(e->data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  ASSERT_NE(e->next, nullptr);
  EXPECT_EQ(static_cast<GroupMapEntry*>(e->next)->colour, 0xABCDEF01u);

  auto* reader = Make<GroupElement>(kKindGroup);
  ReadEveryCut(
      list, [&](Strm_MemoryStream& cut, std::uint32_t n) { ReadGroupMapEntryList(cut, n, reader, 4500); }, [] {});
}

}  // namespace
