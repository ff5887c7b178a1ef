#include "base/bit_fields.h"

#include <gtest/gtest.h>

namespace Atlas {
namespace {

struct SetCase {
  std::uint32_t word;
  int first, width;
  std::uint32_t bits, expected;
};

TEST(BitFields, SetReplacesOnlyTheField) {
  const SetCase cases[] = {
      {0, 3, 1, 1, 8},                   // single bit set
      {0, 3, 1, 2, 0},                   // single bit: only exactly 1 sets it
      {0xFF, 3, 0, 1, 0xFF},             // width 0 is a single bit
      {0xFF, 3, -4, 0, 0xF7},            // negative width is a single bit
      {0, 8, 2, 3, 768},                 // two-bit field
      {0, 30, 4, 15, 3221225472u},       // field cut at bit 31
      {0xFFFFFFFF, 4, 4, 0x35, 0xFFFFFF5F},  // bits above the field ignored
      {0x12345678, 0, 32, 0xCAFEBABE, 0xCAFEBABE},
      {7, 32, 2, 1, 7},                  // field beyond bit 31: unchanged
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetBitField(c.word, c.first, c.width, c.bits), c.expected)
        << "first " << c.first << " width " << c.width << " bits " << c.bits;
  }
}

TEST(BitFields, GetReadsRightAligned) {
  EXPECT_EQ(GetBitField(768, 8, 2), 3u);
  EXPECT_EQ(GetBitField(768, 9, 1), 1u);
  EXPECT_EQ(GetBitField(768, 7, 1), 0u);
  EXPECT_EQ(GetBitField(3221225472u, 30, 4), 3u);
  EXPECT_EQ(GetBitField(0xFFFFFFFF, 0, 32), 0xFFFFFFFFu);
  EXPECT_EQ(GetBitField(0xFFFFFFFF, 32, 4), 0u);
}

TEST(BitFields, NarrowWordsAreCutToTheirWidth) {
  std::uint8_t byte = 0;
  EXPECT_EQ(SetBitField8(&byte, 7, 1, 1), 128);
  EXPECT_EQ(byte, 128);
  std::uint8_t low = 0;
  EXPECT_EQ(SetBitField8(&low, 4, 0xFF, 8), 0xF0);  // bits past the byte are dropped
  std::uint16_t half = 0x00FF;
  EXPECT_EQ(SetBitField16(&half, 4, 0, 8), 0x000F);
  std::uint32_t word = 0;
  EXPECT_EQ(SetBitField32(&word, 31, 1, 1), 0x80000000u);
  EXPECT_EQ(word, 0x80000000u);

  EXPECT_EQ(GetBitField16(65535, 0, 16), 65535);
  EXPECT_EQ(GetBitField8(255, 4, 8), 15);
  EXPECT_EQ(GetBitField32(0x80000000u, 31, 1), 1u);
}

}  // namespace
}  // namespace Atlas
