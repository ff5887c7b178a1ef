// The deformer stream as the writer lays it out, and the differences
// between two streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "renderer/DeformMgr/tests/support/stream_fixtures.h"

namespace {

// Neither helper checks its range, so a test asserts the stream's length before reading at fixed
// offsets. Words are loaded as big-endian, which keeps the expected values the same on any host.
std::string TagAt(const std::vector<std::uint8_t>& s, std::size_t at) { return std::string(s.begin() + at, s.begin() + at + 4); }
std::uint32_t WordAt(const std::vector<std::uint8_t>& s, std::size_t at) { return Atlas::LoadBE32(s.data() + at); }

TEST(DeformStreamTest, GoldenBendStreamLayout) {
  const std::vector<std::uint8_t> s = GoldenBendStream();
  ASSERT_EQ(s.size(), 1076u);
  EXPECT_EQ(WordAt(s, 0), 4u);
  EXPECT_EQ(WordAt(s, 4), 0u);
  // The header states the whole length, 0x434 = 1076, its own 16 bytes included.
  EXPECT_EQ(WordAt(s, 8), 0x434u);
  EXPECT_EQ(WordAt(s, 12), 0u);
  // Tag, size and where each chunk starts, in order.
  const struct {
    std::size_t at;
    const char* tag;
    std::uint32_t size;
  } chunks[] = {{16, "OBCT", 1052}, {24, "HEAD", 1036}, {32, "HCLS", 32},  {72, "REGN", 980}, {80, "RCLS", 392},
                {480, "DFRM", 564}, {488, "DCLS", 548}, {1044, "DPRC", 0}, {1052, "RPRC", 0}, {1060, "HPRC", 0},
                {1068, "OPRC", 0}};
  // A chunk's size counts what follows its 8-byte tag and size, nested chunks included. DFRM at
  // 480 therefore ends at 480 + 8 + 564 = 1052, with the empty DPRC as its last 8 bytes, and RPRC
  // begins right there.
  for (const auto& c : chunks) {
    EXPECT_EQ(TagAt(s, c.at), c.tag) << c.at;
    EXPECT_EQ(WordAt(s, c.at + 4), c.size) << c.tag;
  }
  const std::size_t rcls = 88, dcls = 496;
  for (std::size_t i = 4; i < 36; ++i) EXPECT_EQ(s[rcls + i], 0) << "name byte " << i;
  EXPECT_EQ(Atlas::LoadBE16(s.data() + dcls + 8), 4);
  // 90.0 as a big-endian double.
  const std::uint8_t amount[8] = {0x40, 0x56, 0x80, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(s.data() + dcls + 16, amount, 8), 0);
  EXPECT_EQ(s[dcls + 24], 1);
  EXPECT_EQ(s[dcls + 25], 1);
  EXPECT_EQ(s[dcls + 26], 0);
  EXPECT_EQ(s[dcls + 27], 0);
}

TEST(DeformStreamTest, SwitchedOffPartsAndTheObjectMatrixChangeTheLength) {
  DeformerSettings off = TestBend();
  off.flags |= kDeformerOff;
  // The whole DFRM chunk is left out: 1076 - (8 + 564) = 504. Switching the region off drops REGN
  // with the deformer inside it, 1076 - (8 + 980) = 88.
  EXPECT_EQ(TestStream(TestRegion(), {off}).size(), 504u);
  DeformRegionSettings region = TestRegion();
  region.flags |= kRegionOff;
  EXPECT_EQ(TestStream(region, {TestBend()}).size(), 88u);
  Atlas::Matrix4 m;
  m.m[3][1] = 2;
  const std::vector<std::uint8_t> moved = TestStream(TestRegion(), {TestBend()}, &m);
  // The extra chunk is 8 bytes of tag and size plus two matrices of 16 doubles, 256 bytes. It
  // comes first inside OBCT, at 24, and pushes everything after it back.
  ASSERT_EQ(moved.size(), 1076u + 264u);
  EXPECT_EQ(TagAt(moved, 24), "OCLS");
  EXPECT_EQ(WordAt(moved, 28), 256u);
  // The second matrix is the inverse: translation -2 on y.
  EXPECT_EQ(Atlas::LoadBEDouble(moved.data() + 32 + 128 + 13 * 8), -2.0);
}

TEST(DeformStreamTest, TheHundredAndFirstOpenChunkRaises) {
  GeometryBuffer b;
  for (int i = 0; i < 100; ++i) b.BeginChunk(Atlas::MakeFourCC("HEAD"));
  EXPECT_THROW(b.BeginChunk(Atlas::MakeFourCC("HEAD")), GeometryBufferNestingX);
  // The refused call must leave the depth alone, or the hundred EndChunk calls below would no
  // longer match the open chunks. The outermost chunk then holds the 99 others, 8 bytes each.
  EXPECT_EQ(b.depth(), 100u);
  for (int i = 0; i < 100; ++i) b.EndChunk();
  EXPECT_EQ(WordAt(b.bytes(), 16 + 4), 99u * 8u);
}

TEST(DeformStreamTest, DifferencesOfTwoStreams) {
  const std::vector<std::uint8_t> old = GoldenBendStream();
  std::vector<std::uint8_t> record;
  EXPECT_EQ(GeometryBufferDiff(old, old, &record), StreamDiff::kSame);
  EXPECT_TRUE(record.empty());
  // An empty first stream leaves nothing to compare with and counts as no difference, not as
  // another length.
  EXPECT_EQ(GeometryBufferDiff({}, old, &record), StreamDiff::kSame);

  const struct {
    std::size_t changed;
    std::size_t entry;
  } runs[] = {{1, 16}, {8, 24}, {9, 24}, {16, 32}};
  for (const auto& run : runs) {
    std::vector<std::uint8_t> now = old;
    // Flipping every bit guarantees that each byte differs, so the run is unbroken and gives a
    // single entry.
    for (std::size_t i = 0; i < run.changed; ++i) now[600 + i] ^= 0xFF;
    ASSERT_EQ(GeometryBufferDiff(old, now, &record), StreamDiff::kDifferent);
    ASSERT_EQ(record.size(), run.entry) << run.changed;
    EXPECT_EQ(Atlas::LoadBE32(record.data()), 600u);
    EXPECT_EQ(Atlas::LoadBE32(record.data() + 4), run.changed);
    // The record carries the bytes of the newer stream, not the old ones.
    EXPECT_EQ(std::memcmp(record.data() + 8, now.data() + 600, run.changed), 0);
    for (std::size_t i = 8 + run.changed; i < run.entry; ++i) EXPECT_EQ(record[i], 0);
  }
  // Another length, shorter or longer: no record, never a read past either.
  std::vector<std::uint8_t> longer = old;
  longer.resize(old.size() + 264, 1);
  EXPECT_EQ(GeometryBufferDiff(old, longer, &record), StreamDiff::kLengthsDiffer);
  EXPECT_EQ(GeometryBufferDiff(longer, old, &record), StreamDiff::kLengthsDiffer);
  // The record still held the last run's entry, so it must have been emptied.
  EXPECT_TRUE(record.empty());
  // A stream converted in place holds native bytes: refused either way round.
  std::vector<std::uint8_t> converted = old;
  // Byte 4 marks a converted stream. The length is unchanged, so the mark alone decides the
  // answer.
  converted[4] = 1;
  EXPECT_EQ(GeometryBufferDiff(old, converted, &record), StreamDiff::kConverted);
  EXPECT_EQ(GeometryBufferDiff(converted, old, &record), StreamDiff::kConverted);
}

}  // namespace
