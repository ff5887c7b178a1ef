/*
 * Checks a block of bytes that owns its storage, starting from one five-byte name. Comparison must
 * take both length and content into account, and copies must not depend on their source. Blocks
 * made without bytes or with a length of 0 or below are tested as one group: they report length 0
 * and write nothing.
 */
#include "base/byte_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace Atlas {
namespace {

const std::uint8_t kName[] = {'b', 'r', 'i', 'c', 'k'};

TEST(ByteBlock, MatchesOnlyTheSameLengthAndBytes) {
  const ByteBlock block(kName, 5);
  std::uint8_t differing[5];
  std::memcpy(differing, kName, 5);
  differing[4] = 'x';
  struct Case {
    const char* what;
    const ByteBlock& block;
    const void* bytes;
    std::int32_t length;
    bool matches;
  };
  const ByteBlock empty;
  const Case cases[] = {
      {"equal bytes", block, kName, 5, true},
      {"the last byte differs", block, differing, 5, false},
      {"a shorter length", block, kName, 4, false},
      {"a longer length", block, kName, 6, false},
      {"no bytes", block, nullptr, 5, false},
      {"an empty block, length 0", empty, kName, 0, false},
      {"an empty block, no bytes", empty, nullptr, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.block.Matches(c.bytes, c.length), c.matches) << c.what;
}

TEST(ByteBlock, KeepsItsOwnCopy) {
  std::uint8_t source[5];
  std::memcpy(source, kName, 5);
  ByteBlock block(source, 5);
  source[0] = 'X';  // the block copied the bytes when made
  EXPECT_TRUE(block.Matches(kName, 5));

  ByteBlock copy(block);
  // Equal contents at different addresses show that the copy has storage of its own.
  EXPECT_NE(copy.Bytes(), block.Bytes());
  EXPECT_TRUE(copy.Matches(kName, 5));
  ByteBlock moved(std::move(copy));
  EXPECT_TRUE(moved.Matches(kName, 5));
  EXPECT_EQ(copy.Length(), 0);  // NOLINT(bugprone-use-after-move): a moved-from block is empty
  // Copy assignment has to replace the bytes the target already holds.
  moved = block;
  EXPECT_TRUE(moved.Matches(kName, 5));
}

TEST(ByteBlock, CopyOutWritesTheBytesAndAnswersTheirNumber) {
  std::array<std::uint8_t, 8> out;
  // The fill value differs from the bytes of the name, so a write past the fifth one would show.
  out.fill(0xEE);
  EXPECT_EQ(ByteBlockCopyOut(ByteBlock(kName, 5), out.data()), 5);
  EXPECT_EQ(std::memcmp(out.data(), kName, 5), 0);
  EXPECT_EQ(out[5], 0xEE);  // nothing past the length

  // Empty blocks (no bytes, a length of 0 or below) write nothing.
  out.fill(0xEE);
  for (const ByteBlock& empty : {ByteBlock(), ByteBlock(kName, 0), ByteBlock(kName, -3), ByteBlock(nullptr, 5)}) {
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(ByteBlockCopyOut(empty, out.data()), 0);
  }
  EXPECT_EQ(ByteBlockCopyOut(ByteBlock(kName, 5), nullptr), 0);
  // The buffer was refilled before the loop, so a byte written for an empty block would show here.
  for (std::uint8_t b : out) EXPECT_EQ(b, 0xEE);
}

}  // namespace
}  // namespace Atlas
