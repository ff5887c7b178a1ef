// The byte streams of custom shader data.
#include "base/custom_streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(CustomStreams, ThreeBytesGiveNoTagAndAnOverrunIsSticky) {
  std::uint8_t bytes[3] = {1, 2, 3};
  CMemStream s(bytes, 3);
  EXPECT_FALSE(s.NextTag(0x01020300));
  EXPECT_EQ(s.GetSize(), 3);
  EXPECT_EQ(s.GetPos(), 0);
  std::uint32_t v = 7;
  s.Read(&v, 4);
  EXPECT_EQ(s.Error(), CStream::kReadPastEnd);
  EXPECT_EQ(v, 7u);
  std::uint8_t b = 9;
  s.ReadBlk(&b, 1);  // would fit, but the stream is in error
  EXPECT_EQ(b, 9);
  EXPECT_EQ(s.GetSize(), 3);
}

TEST(CustomStreams, ValuesAreBigEndianAndBlocksMoveAsTheyAre) {
  std::uint8_t bytes[8] = {0, 0, 0, 0x2A, 'a', 'b', 'c', 'd'};
  CMemStream s(bytes, 8);
  std::int32_t v = 0;
  s.Read(&v, 4);
  EXPECT_EQ(v, 42);
  char text[4];
  s.ReadBlk(text, 4);
  EXPECT_EQ(std::string(text, 4), "abcd");
  EXPECT_EQ(s.GetPos(), 8);

  std::uint8_t out[6] = {};
  CMemStream w(out, 6);
  w.WriteValue(std::uint16_t(0x0102));
  w.WriteBlk("xy", 2);
  w.WriteValue(std::uint32_t(5));  // two bytes left: refused whole
  EXPECT_EQ(w.Error(), CStream::kWritePastEnd);
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6), (std::vector<std::uint8_t>{1, 2, 'x', 'y', 0, 0}));
}

// A tag that does not match is given back: the cursor and the position both
// move back, so the next read sees the same bytes.
TEST(CustomStreams, AMismatchedTagMovesTheCursorAndThePositionBack) {
  std::uint8_t bytes[8] = {'G', 'R', 'A', 'F', 0, 0, 0, 1};
  CMemStream s(bytes, 8);
  EXPECT_FALSE(s.NextTag(0x47524144));  // 'GRAD'
  EXPECT_EQ(s.GetPos(), 0);
  EXPECT_EQ(s.GetSize(), 8);
  EXPECT_TRUE(s.NextTag(0x47524146));  // 'GRAF'
  EXPECT_EQ(s.GetPos(), 4);
  std::uint32_t version = 0;
  s.ReadValue(&version);
  EXPECT_EQ(version, 1u);
}

TEST(CustomStreams, TheCountingStreamCountsWhatAWriterWouldWrite) {
  CStream c;
  c.WriteValue(std::uint32_t(0x54414721));
  c.WriteValue(2.5);
  c.WriteBlk("twelve bytes", 12);
  EXPECT_EQ(c.GetPos(), 4 + 8 + 12);
  EXPECT_EQ(c.GetSize(), 0);
  c.Seek(3);
  EXPECT_EQ(c.GetPos(), 3);
  EXPECT_FALSE(c.NextTag(0));
}

}  // namespace
