// Custom shader values: their stream form, copies and the memory record a
// shader hands in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animator/plugin_host/custom_shader_data.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

namespace {

using Atlas::MakeFourCC;

// The bytes are copied out while the local stream still exists, so the result does not depend on
// the stream's buffer.
std::vector<std::uint8_t> Written(const CustomShaderData& d) {
  Atlas::Strm_MemoryStream s;
  d.Write(s);
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// The value starts default-made and takes its kind from the bytes. The position check catches a
// reader that stops early, which a comparison of values alone could miss.
CustomShaderData ReadBack(const std::vector<std::uint8_t>& bytes) {
  Atlas::Strm_MemoryStream s;
  s.SetContents(bytes.data(), std::uint32_t(bytes.size()));
  CustomShaderData d;
  d.Read(s);
  EXPECT_EQ(s.GetPosition(), s.GetSize()) << "the whole form is read";
  return d;
}

// The record only points at the caller's bytes. Tests use the returned value after that vector is
// gone, so they rely on the value holding its own block.
CustomShaderData Memory(const std::vector<std::uint8_t>& bytes) {
  CustomShaderData d(CustomShaderData::kMemory);
  const CustomMemoryRecord record{std::uint32_t(bytes.size()), bytes.data(), MakeFourCC("MEMO")};
  EXPECT_TRUE(d.SetFromMemory(&record));
  return d;
}

// Spells out words with the highest byte first, the order of the stream form: 0x01020304 becomes
// 1, 2, 3, 4.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> v;
  for (std::uint32_t w : words)
    for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(w >> (24 - 8 * i)));
  return v;
}

TEST(CustomShaderData, StreamFormsRoundTripByteForByte) {
  EXPECT_EQ(Written(CustomShaderData(CustomShaderData::kMemory)), Words({1, 0})) << "an empty block is its head";
  EXPECT_EQ(Written(Memory({1, 2, 3})), (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 3, 1, 2, 3}));

  const CustomShaderData later = ReadBack(Words({7, 0}));
  EXPECT_EQ(later.Kind(), 7u) << "an unknown kind is kept";
  // A null size pointer must be accepted here, as the caller may want only the data.
  EXPECT_EQ(later.DataAndSize(nullptr), nullptr);
  EXPECT_EQ(Written(later), Words({7, 0}));

  CustomShaderData graph(CustomShaderData::kGraph);
  ASSERT_TRUE(graph.Graph()->SetCount(3));
  graph.Graph()->points[1] = {0.25f, 0.75f, kGraphSelected};
  // A reserved word is set to something other than zero, so a reader that skipped it would show up
  // in the second writing.
  graph.Graph()->reserved[3] = 0xABCD;
  CustomShaderData gradient(CustomShaderData::kGradient);
  gradient.Gradient()->keys[1].component[2] = 0.5f;
  gradient.Gradient()->smoothness = 0.125f;
  for (const CustomShaderData* d : {&graph, &gradient}) {
    SCOPED_TRACE(d->Kind());
    const std::vector<std::uint8_t> bytes = Written(*d);
    EXPECT_EQ(Written(ReadBack(bytes)), bytes);
  }
  // Two head words take 8 bytes, then come 52 fixed bytes and 12 for each of the three points, 96
  // in all. The round trip alone would not notice a changed layout.
  EXPECT_EQ(Written(graph).size(), 8u + 52 + 3 * 12);
  EXPECT_EQ(Written(gradient).size(), 8u + 56 + 2 * 24);
}

// A copy of a memory block is rounded up to whole words; the added bytes
// reach project and variance files, so they are zero.
TEST(CustomShaderData, ACopiedBlockIsPaddedWithZeros) {
  const CustomShaderData five = Memory({1, 2, 3, 4, 5});
  CustomShaderData copy;
  copy.Assign(five);
  // Five bytes round up to two words, and the stored length becomes 8 too, so the copy no longer
  // tells where the source's bytes ended.
  ASSERT_EQ(copy.Length(), 8);
  EXPECT_EQ(Written(copy), (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 8, 1, 2, 3, 4, 5, 0, 0, 0}));
  std::int32_t size = 0;
  EXPECT_EQ(copy.DataAndSize(&size), copy.Block());
  EXPECT_EQ(size, 8);

  const CustomShaderData empty(CustomShaderData::kMemory);
  // This goes through the copy constructor rather than Assign; nothing to copy must give a null
  // block.
  const CustomShaderData none(empty);
  EXPECT_EQ(none.Length(), 0);
  EXPECT_EQ(none.Block(), nullptr);
}

TEST(CustomShaderData, OnlyAMemoRecordFillsAMemoryValue) {
  CustomShaderData d = Memory({9, 9});
  const std::uint8_t bytes[] = {4, 5, 6};
  // Size and bytes match the accepted record below, so only the signature can cause the refusal.
  const CustomMemoryRecord wrong{3, bytes, MakeFourCC("MEMX")};
  EXPECT_FALSE(d.SetFromMemory(&wrong));
  EXPECT_FALSE(d.SetFromMemory(nullptr));
  EXPECT_EQ(Written(d), Written(Memory({9, 9}))) << "unchanged";
  CustomShaderData graph(CustomShaderData::kGraph);
  const CustomMemoryRecord right{3, bytes, MakeFourCC("MEMO")};
  EXPECT_FALSE(graph.SetFromMemory(&right)) << "a graph value takes no block";
  EXPECT_TRUE(d.SetFromMemory(&right));
  EXPECT_EQ(Written(d), (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 3, 4, 5, 6}));
}

// A length from a file is checked against the bytes before a block is
// made; the record keeps what it had.
TEST(CustomShaderData, ABlockLongerThanItsStreamIsAReadError) {
  // The lengths are the largest positive signed 32-bit value, the first that turns negative when
  // read as signed, and 5, just one more than the four bytes that follow.
  for (std::uint32_t length : {0x7FFFFFFFu, 0x80000000u, 5u}) {
    SCOPED_TRACE(length);
    std::vector<std::uint8_t> bytes = Words({1, length});
    bytes.insert(bytes.end(), {1, 2, 3, 4});
    Atlas::Strm_MemoryStream s;
    s.SetContents(bytes.data(), std::uint32_t(bytes.size()));
    // The value starts with a block of its own, so a read that fails halfway cannot pass as
    // unchanged.
    CustomShaderData d = Memory({7});
    EXPECT_ANY_THROW(d.Read(s));
    EXPECT_EQ(Written(d), Written(Memory({7})));
  }
}

}  // namespace
