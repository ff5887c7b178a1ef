// Byte-range copies and the number parsing of file names.
#include "farm/manager/range_copier.h"

#include <gtest/gtest.h>

#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "farm_test_support.h"

namespace {

using farm_test::Bytes;

// A memory stream that notes the size of every read and write.
class NotingStream : public Atlas::Strm_MemoryStream {
 public:
  // The size is noted before the base class runs, so a read that raises is in the list too.
  void Read(void* buffer, std::uint32_t count) override {
    reads.push_back(count);
    Strm_MemoryStream::Read(buffer, count);
  }
  void Write(const void* buffer, std::uint32_t count) override {
    writes.push_back(count);
    Strm_MemoryStream::Write(buffer, count);
  }
  std::vector<std::uint32_t> reads, writes;
};

TEST(RangeCopier, CopiesABufferAtATime) {
  NotingStream source, target;
  source.SetContents("0123456789abc", 13);
  source.reads.clear();
  // The copy starts at the source's current position. Ten bytes through a buffer of four make 4, 4
  // and 2, so the last read must not ask for a full buffer.
  source.SetPosition(2);
  std::uint8_t buffer[4];
  RangeCopier(target, buffer, sizeof buffer).CopyFromStream(source, 10);
  EXPECT_EQ(source.reads, (std::vector<std::uint32_t>{4, 4, 2}));
  EXPECT_EQ(target.writes, (std::vector<std::uint32_t>{4, 4, 2}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.Data()), target.Size()), "23456789ab");

  // Past the source's end: what was copied stays, the error propagates.
  NotingStream short_;
  short_.SetContents("xyz", 3);
  EXPECT_THROW(RangeCopier(target, buffer, 2).CopyFromStream(short_, 4), Atlas::FS_EndOfDataX);
  // Ten bytes from the first copy plus "xy". The second read wants two bytes, finds one and raises
  // before anything of it is written.
  EXPECT_EQ(target.Size(), 12u);
}

class RangeCopierFiles : public farm_test::ScratchTest {};

TEST_F(RangeCopierFiles, CopiesARangeOfAFile) {
  farm_test::WriteFile(Scratch() + "f", "hello, world");
  Atlas::Strm_MemoryStream target;
  std::uint8_t buffer[5];
  RangeCopier copier(target, buffer, sizeof buffer);
  // Offset 7 is the w, and 5 bytes reach exactly to the end. From offset 10 the same length would
  // need 15 of 12 bytes.
  copier.CopyFileRange(farm_test::Loc(Scratch() + "f"), 7, 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.Data()), target.Size()), "world");
  EXPECT_THROW(copier.CopyFileRange(farm_test::Loc(Scratch() + "missing"), 0, 1), Atlas::FS_FileNotFoundX);
  EXPECT_THROW(copier.CopyFileRange(farm_test::Loc(Scratch() + "f"), 10, 5), Atlas::FS_EndOfDataX);
}

TEST(NameNumbers, LowerCaseTouchesOnlyAToZ) {
  // The neighbours of both letter ranges: @ and [ around A to Z, ` and { around a to z. The two
  // bytes of a non-ASCII letter must stay as they are.
  std::string text = "@AZ[az`{\xC3\x84\x7F";
  LowerCaseAscii(text);
  EXPECT_EQ(text, "@az[az`{\xC3\x84\x7F");
}

TEST(NameNumbers, WholeNumbersAndNumbersAfterACharacter) {
  // An empty text counts as the number 0, but a lone sign does not. Twenty nines exceed 64 bits
  // and are refused instead of wrapped.
  const struct {
    const char* text;
    bool whole;
    std::int64_t value;
  } whole[] = {
      {"12", true, 12}, {"-7", true, -7}, {"+3", true, 3}, {"0012", true, 12}, {"", true, 0},
      {"12x", false, 0}, {"x", false, 0}, {"-", false, 0}, {"99999999999999999999", false, 0},
  };
  for (const auto& c : whole) {
    std::int64_t v = -99;
    EXPECT_EQ(ParseWholeInt(c.text, v), c.whole) << c.text;
    if (c.whole) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // Only what follows the last separator matters. Nothing after it gives 0 by the rule for empty
  // texts; no separator at all is a failure.
  const struct {
    const char* text;
    bool found;
    std::int64_t value;
  } after[] = {
      {"a_b_0012", true, 12}, {"a_b_12x", false, 0}, {"abc", false, 0}, {"abc_", true, 0}, {"_5", true, 5},
  };
  for (const auto& c : after) {
    std::int64_t v = -99;
    EXPECT_EQ(ParseNumberAfterLast(c.text, '_', v), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
