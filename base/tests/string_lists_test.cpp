/*
 * Tests lookups in string lists and integer tables, and the StringTable class built on such lists,
 * against a resource file made for the purpose. List and Table encode the resource bytes, and can
 * state a count larger than what they hold. SetUp writes the resources to a scratch file and opens
 * it. The lookups name a resource by number without naming a file, so they depend on that file
 * staying open until TearDown closes it.
 */
#include "base/string_lists.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"

namespace {

using Atlas::MakeFourCC;
using Bytes = std::vector<std::uint8_t>;

// The first byte is the length and the characters follow it, with no terminator needed.
std::string Str(const PStr* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// Encodes a big-endian 16-bit count, then each string behind its length byte: List({"one"}) gives
// 0, 1, 3, 'o', 'n', 'e'. A count of 0 or more replaces the real number of strings. A string may
// have at most 255 bytes, or its length byte wraps.
Bytes List(std::initializer_list<std::string> strings, int count = -1) {
  Bytes b(2);
  Atlas::StoreBE16(b.data(), std::uint16_t(count >= 0 ? count : int(strings.size())));
  for (const std::string& s : strings) {
    b.push_back(std::uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
  return b;
}

// The default comes first, then the stated count, then the entries, all big-endian 32-bit. The
// count is independent of the entries, so a table can claim 1000 and hold one.
Bytes Table(std::int32_t defaultValue, std::uint32_t count, std::initializer_list<std::int32_t> entries) {
  Bytes b(8);
  Atlas::StoreBE32(b.data(), std::uint32_t(defaultValue));
  Atlas::StoreBE32(b.data() + 4, count);
  for (std::int32_t e : entries) {
    b.resize(b.size() + 4);
    Atlas::StoreBE32(b.data() + b.size() - 4, std::uint32_t(e));
  }
  return b;
}

class StringListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A length of 200 does not fit a signed byte. Read as signed it would be negative, and the
    // string after it would not be found.
    const std::string s200(200, 'w');
    Bytes damaged = List({"ok", "long"});
    // The list shrinks from 10 bytes to 8: the second string still states 4 characters but has 2
    // left.
    damaged.resize(damaged.size() - 2);  // the second string runs past the end
    ref_ = OpenResourceFileByName(resource_test::WriteScratchFile(
                                      "lists.rsrc", Atlas::BuildResourceFile(
                                                        "lists", {{MakeFourCC("STR#"), 3, 0, List({"one", "two", "three"})},
                                                                  {MakeFourCC("STR#"), 4, 0, List({s200, "after"})},
                                                                  {MakeFourCC("STR#"), 5, 0, damaged},
                                                                  {MakeFourCC("STR#"), 6, 0, List({"a"}, 300)},
                                                                  {MakeFourCC("STR#"), 7, 0, List({}, -1)},
                                                                  {MakeFourCC("TABL"), 1, 0, Table(-1, 3, {10, 20, 10})},
                                                                  {MakeFourCC("TABL"), 2, 0, Table(5, 1000, {7})},
                                                                  {MakeFourCC("TABL"), 3, 0, Bytes{0, 0, 0}}}))
                                      .string());
    ASSERT_NE(ref_, 0);
  }
  void TearDown() override { CloseResourceFile(ref_); }
  int ref_ = 0;
};

// The buffer has room for the length byte and 255 characters. Str copies them out before the
// buffer goes away.
std::string Ind(int list, int index) {
  std::uint8_t b[256];
  return Str(GetIndString(b, list, index));
}

TEST_F(StringListTest, CompiledListBesideTheProgram) {
  const int own = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(own, 0);
  EXPECT_EQ(Ind(14, 1), "Open the door");
  EXPECT_EQ(Ind(14, 4), "Ünïcödé bytes stay as written");
  EXPECT_EQ(Ind(14, 0), "");
  EXPECT_EQ(Ind(14, 5), "");
  EXPECT_EQ(TableResourceValue(3, 128), 30);
  // TearDown closes ref_ alone, so this second file is closed here.
  CloseResourceFile(own);
}

TEST_F(StringListTest, IndexesAndBounds) {
  EXPECT_EQ(Ind(3, 3), "three");
  EXPECT_EQ(Ind(3, 4), "");
  EXPECT_EQ(Ind(3, 0), "");
  EXPECT_EQ(Ind(3, -1), "");
  EXPECT_EQ(Ind(4, 1), std::string(200, 'w'));
  EXPECT_EQ(Ind(4, 2), "after");
  EXPECT_EQ(Ind(99, 1), "");
  // Lists that claim more than they hold never read past their end.
  EXPECT_EQ(Ind(5, 1), "ok");
  // A string that is cut short comes back empty, not as the two characters that are left.
  EXPECT_EQ(Ind(5, 2), "");
  EXPECT_EQ(Ind(6, 1), "a");
  // The list claims 300 strings but its bytes end after the first.
  EXPECT_EQ(Ind(6, 2), "");
  EXPECT_EQ(Ind(7, 1), "");  // negative count
  EXPECT_EQ(GetIndString(nullptr, 3, 1), nullptr);

  char buffer[256];
  // Starts at a wrong value to show that the call sets it. A failed lookup also writes its
  // outputs: length 0 and an empty string.
  std::uint32_t length = 99;
  EXPECT_TRUE(GetIndStringLen(buffer, length, 3, 2));
  EXPECT_EQ(length, 3u);
  EXPECT_STREQ(buffer, "two");
  EXPECT_FALSE(GetIndStringLen(buffer, length, 3, 4));
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(buffer, "");

  FWStr<255> text("old");
  text.SetFromStringList(3, 1);
  EXPECT_EQ(text, "one");
  // A failed lookup empties the text here, whereas StringTable::Get leaves it as it was.
  text.SetFromStringList(3, 9);
  EXPECT_EQ(text, "");
  GetIndStringToFWString(text, 4, 2);
  EXPECT_EQ(text, "after");
}

// Looking up a value counts entries from 1 and gives the table's default outside the range.
// Looking up an index searches the entries, and gives back the number searched for when none
// matches, as 55 does.
TEST_F(StringListTest, TablesMapBothWays) {
  EXPECT_EQ(TableResourceValue(2, 1), 20);
  for (std::int32_t outside : {0, 4, -3}) EXPECT_EQ(TableResourceValue(outside, 1), -1) << outside;
  EXPECT_EQ(TableResourceValue(7, 99), 7);  // missing table: identity
  EXPECT_EQ(TableResourceValue(7, 3), 7);   // shorter than 8 bytes
  EXPECT_EQ(TableResourceIndex(10, 1), 1);  // the first of two
  EXPECT_EQ(TableResourceIndex(20, 1), 2);
  EXPECT_EQ(TableResourceIndex(55, 1), 55);
  EXPECT_EQ(TableResourceIndex(55, 99), 55);
  // A count beyond the entries held: only the held entries count.
  EXPECT_EQ(TableResourceValue(1, 2), 7);
  EXPECT_EQ(TableResourceValue(2, 2), 5);
  EXPECT_EQ(TableResourceValue(999, 2), 5);
  EXPECT_EQ(TableResourceIndex(5, 2), 5);
}

TEST_F(StringListTest, ResourceDataAndCounts) {
  const ResourceData list(MakeFourCC("STR#"), 3);
  // The count takes 2 bytes, and each string its length plus one.
  EXPECT_EQ(list.Length(), 2u + 4 + 4 + 6);
  EXPECT_EQ(list.Id(), 3);
  std::uint8_t head[4] = {};
  ResourceData copied(MakeFourCC("STR#"), 3, head, 3);
  EXPECT_EQ(head[1], 3);
  EXPECT_EQ(head[2], 3);
  EXPECT_EQ(head[3], 0);  // only 3 bytes copied
  const ResourceData missing(MakeFourCC("NONE"), 1);
  EXPECT_EQ(missing.Length(), 0u);
  EXPECT_EQ(missing.Data(), nullptr);
  // The five lists numbered 3 to 7 lie between the bounds, which are given here with the higher
  // one first.
  EXPECT_EQ(CountResources(MakeFourCC("STR#"), 7, 2), 5);
  EXPECT_EQ(CountResources(MakeFourCC("TABL"), 1, 1), 1);
}

TEST_F(StringListTest, StringTableBufferStrings) {
  StringTable table(4);
  EXPECT_EQ(table.StringCount(), 2);
  FWStr<255> text;
  table.Get(1, text);
  EXPECT_EQ(text.Length(), 200u);
  text = "unchanged";
  table.Get(3, text);
  table.Get(0, text);
  table.Get(-1, text);
  EXPECT_EQ(text, "unchanged");
  // Adding a string that is already there returns its number and leaves the count at 2. A new one
  // is appended as 3.
  EXPECT_EQ(table.AddString(FWStr<31>("after")), 2);
  EXPECT_EQ(table.StringCount(), 2);
  EXPECT_EQ(table.AddString(FWStr<31>("new")), 3);
  std::uint8_t counted[256];
  EXPECT_EQ(table.GetPString(3, counted), 3);
  EXPECT_EQ(Str(counted), "new");
  EXPECT_EQ(table.GetPString(4, counted), 0);

  StringTable damaged(5);
  // The incomplete second string is not counted, although the list states two.
  EXPECT_EQ(damaged.StringCount(), 1);
  StringTable none(99);
  EXPECT_EQ(none.StringCount(), 0);
  // A table made from a missing resource starts out empty but can still be added to.
  EXPECT_EQ(none.AddString(FWStr<31>("x")), 1);
}

TEST_F(StringListTest, StringTableEditableEntries) {
  StringTable table(3);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(table.AddEditable(FWStr<31>(std::to_string(i).c_str())), i);
  // Entries can be freed by either sign of their number, and 99 addresses nothing. The adds that
  // follow fill the lowest free number first, 2 and then 5, before a new entry 6 is made.
  table.FreeEditable(5);
  table.FreeEditable(-2);
  table.FreeEditable(99);
  EXPECT_EQ(table.AddEditable(FWStr<31>("x")), 2);
  EXPECT_EQ(table.AddEditable(FWStr<31>("y")), 5);
  EXPECT_EQ(table.AddEditable(FWStr<31>("z")), 6);
  FWStr<255> text;
  // Get reaches editable entries through negative numbers, and the strings of the list through
  // positive ones.
  table.Get(-2, text);
  EXPECT_EQ(text, "x");

  EXPECT_EQ(table.Set(3, FWStr<31>("plus")), 3);
  table.Get(-3, text);
  EXPECT_EQ(text, "plus");
  EXPECT_EQ(table.Set(-3, FWStr<31>("minus")), 3);
  table.Get(-3, text);
  EXPECT_EQ(text, "minus");
  EXPECT_EQ(table.Set(0, FWStr<31>("no")), 0);
  // The smallest 32-bit number has no positive counterpart, so it cannot be turned into an entry
  // number by negating it.
  EXPECT_EQ(table.Set(std::numeric_limits<std::int32_t>::min(), FWStr<31>("no")), 0);
  // A number beyond the six entries returns 6 and adds none, as the later add getting 7 shows.
  EXPECT_EQ(table.Set(40, FWStr<31>("no")), 6);
  std::uint8_t counted[256] = {4, 'p', 's', 't', 'r'};
  EXPECT_EQ(table.SetPString(-1, counted), 1);
  EXPECT_EQ(table.GetPString(-1, counted), 4);
  EXPECT_EQ(table.AddEditablePString(counted), 7);
  table.Get(std::numeric_limits<std::int32_t>::min(), text);  // addresses nothing
  EXPECT_EQ(text, "minus");
}

}  // namespace
