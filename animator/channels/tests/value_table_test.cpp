// Channel value tables: writing, the growth bound, reading tables of every
// record version, text, and damaged tables as another program could hand
// them over the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "animator/channels/frame_marks.h"
#include "animator/channels/layout_grid.h"
#include "animator/channels/value_table.h"
#include "base/byte_order.h"
#include "base/number_format.h"

namespace {

// A little-endian byte block built by hand, as an older program or a
// damaged clipboard would bring it.
struct Block {
  std::vector<std::uint8_t> bytes;
  Block& I32(std::int32_t v) {
    // The position is kept as an index, because the resize may move the bytes and leave an earlier
    // pointer dangling. Returning the block lets calls be chained in the order of the record's
    // fields.
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    Atlas::StoreLE32(bytes.data() + at, std::uint32_t(v));
    return *this;
  }
  Block& I16(std::int16_t v) {
    const std::size_t at = bytes.size();
    bytes.resize(at + 2);
    Atlas::StoreLE16(bytes.data() + at, std::uint16_t(v));
    return *this;
  }
  Block& F64(double v) {
    const std::size_t at = bytes.size();
    bytes.resize(at + 8);
    // The number's bits are stored unchanged, so it reads back exactly.
    Atlas::StoreLE64(bytes.data() + at, std::bit_cast<std::uint64_t>(v));
    return *this;
  }
};

// The bytes in a heap block of exactly their size, so that the address
// sanitizer sees any read past them.
struct ExactCopy {
  // The names in the initialisers mean the parameters, so the order of the members does not
  // matter. A size beyond the source leaves zeros at the end, since make_unique clears the array;
  // a size of 0 gives an empty block.
  explicit ExactCopy(const std::vector<std::uint8_t>& from, std::size_t size)
      : bytes(std::make_unique<std::uint8_t[]>(size)), size(size) {
    std::memcpy(bytes.get(), from.data(), std::min(size, from.size()));
  }
  // The view only borrows the bytes, so the copy has to outlive it. That is why the tests keep
  // their copies in named variables.
  ValueTableBytes View() const { return {bytes.get(), size}; }
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size;
};

class ValueTableTest : public ::testing::Test {
 protected:
  // The number format is shared by the whole program, and the expected texts such as 0.5 depend on
  // it, so it is set before every test.
  void SetUp() override { SetNumberFormat(4, 0); }
};

TEST_F(ValueTableTest, TextOfTablesTabsBetweenColumnsAndReturnsBetweenRows) {
  const std::int16_t on = 1, off = 0, small = -12;
  const std::int32_t big = 70000;
  const double half = 0.5, three[3] = {1, 2, 3};
  const std::uint8_t colour[4] = {255, 1, 2, 3};
  struct Value {
    std::int16_t type;
    const void* data;
  };
  struct Case {
    const char* what;
    std::int32_t columns;
    // A row may hold fewer or more values than the table has columns; the text is still laid out
    // by the columns.
    std::vector<std::vector<Value>> rows;
    std::string text;
  } cases[] = {
      {"one on value alone", 1, {{{kTableOnOff, &on}}}, "ON"},
      {"types without data are empty cells", 3, {{{5, nullptr}, {6, nullptr}, {7, nullptr}}}, "\t\t"},
      {"integers, off and a number", 4, {{{kTableInt16, &small}, {kTableInt32, &big}, {kTableOnOff, &off},
                                          {kTableDouble, &half}}}, "-12\t70000\tOFF\t0.5"},
      {"colours and vectors have no text", 2, {{{kTableColour, colour}, {kTableThree, three}}}, "\t"},
      {"a short row still has its tabs; rows end in returns", 3,
       {{{kTableInt16, &small}}, {}, {{kTableOnOff, &on}, {kTableOnOff, &off}, {kTableOnOff, &on}}},
       "-12\t\t\r\t\t\rON\tOFF\tON"},
      {"values past the columns are left out", 1, {{{kTableOnOff, &on}, {kTableOnOff, &off}}}, "ON"},
      {"no data is zeros", 2, {{{kTableInt32, nullptr}, {kTableOnOff, nullptr}}}, "0\tOFF"},
  };
  for (const Case& c : cases) {
    ValueTable table;
    ValueTable_Start(table, std::int32_t(c.rows.size()), c.columns);
    for (const auto& row : c.rows) {
      // A row starts with its own value count, and readers go by that count. It must equal the
      // number of values appended after it.
      ValueTable_AppendInt(table, std::int32_t(row.size()));
      for (const Value& v : row) ValueTable_AppendValue(table, v.type, 0, v.data);
    }
    EXPECT_EQ(ValueTable_ToText(ValueTable_BytesOf(table)), c.text) << c.what;
  }
}

TEST_F(ValueTableTest, WritersStoreLittleEndianRecordsThatReadBack) {
  ValueTable table;
  ValueTable_Start(table, 1, 3);
  ValueTable_AppendInt(table, 3);
  const double x = -2.25, v3[3] = {1.5, -2, 1e10};
  const std::int32_t n = -5;
  ValueTable_AppendValue(table, kTableDouble, 1, &x);
  ValueTable_AppendValue(table, kTableThree, 0, v3);
  ValueTable_AppendValue(table, kTableInt32, 1, &n);
  const ValueTableBytes bytes = ValueTable_BytesOf(table);
  // The table header takes 12 bytes and the row's count 4. Each record has an 8-byte header before
  // its data, giving 16, 32 and 12 bytes, so the whole is 76.
  ASSERT_EQ(bytes.size, 12u + 4 + (8 + 8) + (8 + 24) + (8 + 4));
  // In order: version 4, 1 row, 3 columns, then the row's count of 3, and the first record's type
  // 8, flag 1 and length 8. Type and flag take two bytes each, the others four.
  const std::uint8_t header[] = {4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 8, 0, 1, 0, 8, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data, header, sizeof header), 0);
  // The first record's data begins at 12 + 4 + 8 = 24.
  EXPECT_EQ(Atlas::LoadLE64(bytes.data + 24), std::bit_cast<std::uint64_t>(x));

  std::int32_t columns = 0, rows = 0;
  // The columns come out first here, although the header stores the rows first.
  ASSERT_TRUE(ValueTable_Size(bytes, &columns, &rows));
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(rows, 1);
  const std::size_t row = ValueTable_Row(bytes, 1);
  // Rows and values are named by their offset from the start of the block. The table header
  // occupies offset 0, so no row or value can begin there and 0 is free to mean missing.
  ASSERT_EQ(row, 12u);
  const std::size_t second = ValueTable_Value(bytes, row, 4, 2);
  // Reaching a value by number and stepping to it from the one before must give the same offset.
  EXPECT_EQ(second, ValueTable_NextValue(bytes, ValueTable_Value(bytes, row, 4, 1), 4));
  EXPECT_EQ(ValueTable_Type(bytes, second), kTableThree);
  EXPECT_EQ(ValueTable_DataSize(bytes, second), 24);
  double back[3] = {};
  EXPECT_EQ(ValueTable_CopyData(bytes, second, 4, back), 24);
  EXPECT_EQ(back[0], 1.5);
  EXPECT_EQ(back[2], 1e10);
  const std::size_t third = ValueTable_Value(bytes, row, 4, 3);
  EXPECT_EQ(ValueTable_Flag(bytes, third, 4), 1);
  std::int32_t m = 0;
  EXPECT_EQ(ValueTable_CopyData(bytes, third, 4, &m), 4);
  EXPECT_EQ(m, -5);
  // After the last row the answer is the end of the block, which is a valid end but not a place to
  // read from.
  EXPECT_EQ(ValueTable_SkipRow(bytes, row, 4), bytes.size);
  EXPECT_TRUE(ValueTable_Fits(bytes));
  EXPECT_EQ(ValueTable_Value(bytes, row, 4, 4), 0u) << "past the row's count";
  EXPECT_EQ(ValueTable_Row(bytes, 2), 0u) << "past the header's rows";
  EXPECT_EQ(ValueTable_Row(bytes, 0), 0u);
}

TEST_F(ValueTableTest, OlderRecordHeadersRead) {
  // Two rows: an int16 and a number, then an on value.
  auto table = [](std::int32_t version) {
    Block b;
    b.I32(version).I32(2).I32(2);
    auto head = [&](std::int16_t type, std::int16_t flag, std::int32_t length) {
      b.I16(type);
      // A version 1 record has only its type. Version 2 adds the flag and version 3 the length, so
      // the headers take 2, 4 and 8 bytes.
      if (version >= 2) b.I16(flag);
      if (version >= 3) b.I32(length);
    };
    b.I32(2);
    head(kTableInt16, 1, 2);
    b.I16(7);
    head(kTableDouble, 0, 8);
    b.F64(0.25);
    b.I32(1);
    head(kTableOnOff, 1, 2);
    b.I16(1);
    return b.bytes;
  };
  for (std::int32_t version : {1, 2, 3}) {
    const std::vector<std::uint8_t> bytes = table(version);
    // The exact copy matters here, because a reader that assumed the longer header of a later
    // version would run past the end.
    const ExactCopy copy(bytes, bytes.size());
    const ValueTableBytes t = copy.View();
    EXPECT_EQ(ValueTable_Version(t), version);
    EXPECT_TRUE(ValueTable_Fits(t)) << version;
    const std::size_t row1 = ValueTable_Row(t, 1), row2 = ValueTable_Row(t, 2);
    const std::size_t first = ValueTable_Value(t, row1, version, 1);
    const std::size_t second = ValueTable_NextValue(t, first, version);
    EXPECT_EQ(second, ValueTable_Value(t, row1, version, 2)) << version;
    EXPECT_EQ(ValueTable_Type(t, first), kTableInt16);
    EXPECT_EQ(ValueTable_Type(t, second), kTableDouble);
    // Version 1 has no place for a flag, so the answer is 0 although the row was described with 1.
    EXPECT_EQ(ValueTable_Flag(t, first, version), version == 1 ? 0 : 1) << version;
    double d = 0;
    EXPECT_EQ(ValueTable_CopyData(t, second, version, &d), 8);
    EXPECT_EQ(d, 0.25) << version;
    // Without a stored length the size has to come from the type. In version 1, row 1 takes 4 + (2
    // + 2) + (2 + 8) = 18 bytes, so row 2 starts at 30.
    EXPECT_EQ(ValueTable_SkipRow(t, row1, version), row2) << version;
    // Row 2 holds one value in a table of two columns, hence the tab at its end.
    EXPECT_EQ(ValueTable_ToText(t), "7\t0.25\rON\t") << version;
  }
}

TEST_F(ValueTableTest, GrowthFirstAllocatesTheLengthAnd1024AndStopsAtTheLimit) {
  ValueTable table;
  const std::uint8_t ten[10] = {};
  EXPECT_EQ(ValueTable_AppendBytes(table, ten, 10), 10u);
  // The first allocation is the 10 bytes asked for and 1024 spare.
  EXPECT_EQ(table.Capacity(), 1034u);
  std::vector<std::uint8_t> more(2034);
  ValueTable_AppendBytes(table, more.data(), 2000);
  EXPECT_EQ(table.Capacity(), 1034u + 2000 + 1024) << "the old capacity, the length and 1024";
  EXPECT_EQ(table.Size(), 2010u);

  // Near the limit, and near the 32-bit limit a 32-bit size would wrap at.
  const std::size_t limit = kValueTableMaxBytes;
  // Adding 50 bytes fits, but the usual 1024 spare would not, so the capacity stops at the limit
  // instead of being refused.
  EXPECT_EQ(ValueTable_GrownCapacity(limit - 100, limit - 100, 50, limit), limit);
  // 100 bytes are left, so 101 is the first length that is refused.
  EXPECT_THROW(ValueTable_GrownCapacity(limit - 100, limit - 100, 101, limit), std::bad_alloc);
  // In 32 bits this sum would wrap round to 0x1000 and look small enough.
  EXPECT_THROW(ValueTable_GrownCapacity(0xFFFFF000u, 0xFFFFF000u, 0x2000, limit), std::bad_alloc);
  // Adding anything to the largest size wraps, so the length has to be checked before it is added.
  EXPECT_THROW(ValueTable_GrownCapacity(0, 0, std::size_t(-1), limit), std::bad_alloc);

  // A refused append leaves the table as it was.
  ValueTable small(2048);
  // This table's limit is 2048 bytes. The 12-byte header and 2034 more leave 2 bytes, too few for
  // the 4 of an integer or the 16 of a number's record.
  ValueTable_Start(small, 1, 1);
  ValueTable_AppendBytes(small, more.data(), 2034);  // 2046 bytes
  const std::vector<std::uint8_t> before(small.Bytes(), small.Bytes() + small.Size());
  const std::size_t capacity = small.Capacity();
  EXPECT_THROW(ValueTable_AppendInt(small, 1), std::bad_alloc);
  EXPECT_THROW(ValueTable_AppendValue(small, kTableDouble, 0, &capacity), std::bad_alloc);
  // Size and content are compared together: a record written in part before the refusal would show
  // here.
  EXPECT_EQ(std::vector<std::uint8_t>(small.Bytes(), small.Bytes() + small.Size()), before);
  EXPECT_EQ(small.Capacity(), capacity);
}

TEST_F(ValueTableTest, DamagedTablesReadAsMissingAndAreRefusedWhole) {
  ValueTable good;
  // Offsets in this table: row 1's count at 12 and its record at 16, row 2's count at 32 and its
  // records at 36 and 52, with the end at 68. The damage below is placed by them.
  ValueTable_Start(good, 2, 2);
  const double x = 1;
  ValueTable_AppendInt(good, 1);
  ValueTable_AppendValue(good, kTableDouble, 0, &x);
  ValueTable_AppendInt(good, 2);
  ValueTable_AppendValue(good, kTableDouble, 0, &x);
  ValueTable_AppendValue(good, kTableDouble, 1, &x);
  const std::vector<std::uint8_t> bytes(good.Bytes(), good.Bytes() + good.Size());
  // The last record is an 8-byte header and 8 bytes of data.
  const std::size_t lastRecord = bytes.size() - 16;

  {
    // The last record's length runs 3 bytes past the block.
    const ExactCopy cut(bytes, bytes.size() - 3);
    const ValueTableBytes t = cut.View();
    EXPECT_FALSE(ValueTable_Fits(t));
    EXPECT_THROW(ValueTable_ToText(t), ValueTableDamagedX);
    const std::size_t row2 = ValueTable_Row(t, 2);
    EXPECT_NE(row2, 0u) << "the row's count is still there";
    // The record's header is whole, but a value counts as present only when all its data is inside
    // the block.
    EXPECT_EQ(ValueTable_Value(t, row2, 4, 2), 0u);
    EXPECT_EQ(ValueTable_NextValue(t, lastRecord, 4), 0u);
    EXPECT_EQ(ValueTable_SkipRow(t, row2, 4), 0u);
    double d = 7;
    // A refused copy returns 0 and leaves the target alone, so d keeps its 7.
    EXPECT_EQ(ValueTable_CopyData(t, lastRecord, 4, &d), 0);
    EXPECT_EQ(d, 7);
  }
  // Overwrites one 32-bit field in a fresh copy of the good table: 0 is the version, 4 the rows, 8
  // the columns, 12 row 1's count, 20 the first record's length and 32 row 2's count.
  auto damaged = [&](std::size_t at, std::int32_t value) {
    std::vector<std::uint8_t> b = bytes;
    Atlas::StoreLE32(b.data() + at, std::uint32_t(value));
    return b;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"a record length of 2^31", damaged(12 + 4 + 4, 0x7FFFFFFF)},
      {"a record length of 2^32 - 1", damaged(12 + 4 + 4, -1)},
      {"a record shorter than its type", damaged(12 + 4 + 4, 4)},
      {"more rows than the block holds", damaged(4, 3)},
      {"a negative row count", damaged(4, -1)},
      {"a negative column count", damaged(8, -2)},
      {"a row count past the block", damaged(12 + 4 + 16, 1000000)},
      {"a negative value count", damaged(12, -1)},
      {"an unknown version", damaged(0, 5)},
      {"a header cut short", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 11)},
  };
  for (const Case& c : cases) {
    const ExactCopy copy(c.bytes, c.bytes.size());
    EXPECT_FALSE(ValueTable_Fits(copy.View())) << c.what;
    // The text is refused as a whole; no part of it is returned for the rows before the damage.
    EXPECT_THROW(ValueTable_ToText(copy.View()), ValueTableDamagedX) << c.what;
    // The readers answer within the block.
    const std::size_t row = ValueTable_Row(copy.View(), 1);
    double d = 0;
    ValueTable_CopyData(copy.View(), ValueTable_Value(copy.View(), row, 4, 1), 4, &d);
    ValueTable_SkipRow(copy.View(), row, 4);
  }

  // A version-1 record whose type asks for more data than is left.
  Block v1;
  // The type calls for 24 bytes and only 8 follow. A version 1 record has no length to compare, so
  // the type's size alone shows the shortage.
  v1.I32(1).I32(1).I32(1).I32(1).I16(kTableThree).F64(1);
  const ExactCopy old(v1.bytes, v1.bytes.size());
  EXPECT_FALSE(ValueTable_Fits(old.View()));
  EXPECT_EQ(ValueTable_Value(old.View(), ValueTable_Row(old.View(), 1), 1, 1), 0u);

  // A header asking for two thousand million columns of a few bytes' rows:
  // refused before its tabs are gathered.
  ValueTable wide;
  // The table is well formed: two rows of no values, 20 bytes in all. Its text would need a tab
  // for all but one of the columns in both rows, over four thousand million bytes, so it fails for
  // memory and not as damaged.
  ValueTable_Start(wide, 2, 0x7FFFFFFF);
  ValueTable_AppendInt(wide, 0);
  ValueTable_AppendInt(wide, 0);
  EXPECT_TRUE(ValueTable_Fits(ValueTable_BytesOf(wide)));
  EXPECT_THROW(ValueTable_ToText(ValueTable_BytesOf(wide)), std::bad_alloc);
  EXPECT_FALSE(ValueTable_Fits(ValueTableBytes{}));
}

// Every cut of a table of every record version, and every byte of it
// overwritten, read whole by each reader inside an exact block.
TEST_F(ValueTableTest, EveryCutOrOverwrittenByteStaysInsideTheBlock) {
  // These three versions cover the record headers of 2, 4 and 8 bytes.
  for (std::int32_t version : {1, 2, 4}) {
    Block b;
    b.I32(version).I32(2).I32(3).I32(2);
    auto head = [&](std::int16_t type, std::int32_t length) {
      b.I16(type);
      if (version >= 2) b.I16(1);
      if (version >= 3) b.I32(length);
    };
    head(kTableDouble, 8);
    b.F64(2.5);
    head(kTableOnOff, 2);
    b.I16(1);
    b.I32(1);
    head(kTableThree, 24);
    b.F64(1).F64(2).F64(3);
    // Ties the two whole-table readers together: text comes out only if the table fits, and the
    // damaged exception only if it does not. Running out of memory is allowed for a table that
    // fits, since an overwritten column count can be huge.
    auto readAll = [&](const ValueTableBytes& t) {
      const bool fits = ValueTable_Fits(t);
      try {
        ValueTable_ToText(t);
        EXPECT_TRUE(fits);
      } catch (const ValueTableDamagedX&) {
        EXPECT_FALSE(fits);
      } catch (const std::bad_alloc&) {
        EXPECT_TRUE(fits) << "a header of very many columns";
      }
      // Rows and values are asked for up to 3, while the table has 2 rows of at most 2 values, so
      // missing offsets reach every reader too.
      for (std::int32_t r = 1; r <= 3; ++r) {
        const std::size_t row = ValueTable_Row(t, r);
        // The version passed is the one the table was built with, even when the overwritten byte
        // has changed the version in the block.
        ValueTable_SkipRow(t, row, version);
        for (std::int32_t n = 1; n <= 3; ++n) {
          const std::size_t v = ValueTable_Value(t, row, version, n);
          // CopyData is told no size for its target, so this has room for three doubles, the
          // largest type in the table.
          double data[3];
          ValueTable_CopyData(t, v, version, data);
          ValueTable_Flag(t, v, version);
          ValueTable_DataSize(t, v);
          ValueTable_NextValue(t, v, version);
        }
      }
    };
    // Cuts start at an empty block and stop one byte short of the whole, and none of them may fit.
    for (std::size_t size = 0; size < b.bytes.size(); ++size) {
      const ExactCopy cut(b.bytes, size);
      EXPECT_FALSE(ValueTable_Fits(cut.View())) << version << " cut to " << size;
      readAll(cut.View());
    }
    for (std::size_t at = 0; at < b.bytes.size(); ++at) {
      // In the top byte of a count or length, 0x7F gives a huge positive number, while 0x80 and
      // 0xFF give negative ones. Whether the table still fits is left open, as a changed data byte
      // does no harm to its structure.
      for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
        std::vector<std::uint8_t> bytes = b.bytes;
        bytes[at] = value;
        const ExactCopy copy(bytes, bytes.size());
        readAll(copy.View());
      }
    }
  }
}

TEST(FrameMarksTest, SettingItemZeroOrPastTheCountChangesNothing) {
  FrameMarkPool* pool = FrameMarks_Create();
  LayoutCell cell;
  LayoutCell_Set(cell, kCellSheetValues, 0, nullptr, 0, 0, 0, FWRect());
  LayoutCell_AttachFrameMarks(pool, cell, 40);
  FrameMarks_Set(pool, &cell, 3, true);
  // Compares the raw pool record, because a bit set outside the counted items would not show
  // through FrameMarks_Test.
  auto record = [&] {
    const auto* p = static_cast<const std::uint8_t*>(Atlas::RecordPool_Record(pool, cell.state));
    return std::vector<std::uint8_t>(p, p + pool->recordSize);
  };
  const std::vector<std::uint8_t> before = record();
  // Forty items take two words, so item 41 falls in storage that exists and only the count can
  // stop it. 64 and 65 lie around the end of the second word, 0 and -1 before the first item.
  for (std::int32_t item : {0, -1, 41, 64, 65})
    for (bool on : {true, false}) FrameMarks_Set(pool, &cell, item, on);
  EXPECT_EQ(record(), before);
  EXPECT_EQ(FrameMarks_Count(pool, &cell), 40);
  EXPECT_TRUE(FrameMarks_Test(pool, &cell, 3));
  EXPECT_TRUE(FrameMarks_Any(pool, &cell));
  // The set goes back to its pool first, as the pool must still exist to take it.
  FrameMarks_Free(pool, cell.state);
  FrameMarks_Destroy(pool);
}

}  // namespace
