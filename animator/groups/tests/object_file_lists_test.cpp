/*
 * Round trips and fixed byte layouts for the routines that turn polygons, vertices and colours
 * into big-endian blocks and back. Each writer fills a memory stream, the test compares size or
 * bytes, rewinds, and hands the same stream to the matching reader. The surface record has no
 * writer here, so its test starts from literal bytes.
 */
#include "animator/groups/object_file_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "animator/groups/vertex_data_readers.h"
#include "base/files/strm_memory_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the whole stream whatever its current position, so it can be called straight after a
// write.
Bytes Contents(Atlas::Strm_MemoryStream& s) { return Bytes(s.Data(), s.Data() + s.Size()); }

TEST(VertexNumbers, WidthsOneToFourHighByteFirst) {
  struct Case {
    std::uint32_t value;
    std::int32_t width;
    Bytes bytes;
  };
  const Case cases[] = {
      {0xAB, 1, {0xAB}},
      {0x1234, 2, {0x12, 0x34}},
      {1193046, 3, {0x12, 0x34, 0x56}},
      {0x80000001u, 4, {0x80, 0, 0, 1}},
      {7, 0, {}},
      {7, 5, {}},
  };
  // Widths 0 and 5 are outside the supported 1 to 4: writing adds no bytes, and reading consumes
  // none and answers the width itself, so width 5 reads back as 5 and not as the 7 that was passed
  // in.
  for (const Case& c : cases) {
    Atlas::Strm_MemoryStream s;
    WriteVertexNumber(s, c.value, c.width);
    EXPECT_EQ(Contents(s), c.bytes) << c.width;
    s.SetPosition(0);
    EXPECT_EQ(ReadVertexNumber(s, c.width), c.bytes.empty() ? std::uint32_t(c.width) : c.value) << c.width;
    EXPECT_EQ(s.GetPosition(), c.bytes.size());
  }
}

TEST(ElemWriter, FixedRecordsReadBackAlike) {
  PolygonSet set;
  PolygonSetAddPolygonIndices(&set, std::vector<std::int32_t>{0, 1, 299}.data(), 3, {1, 2, 3, 4});
  PolygonSetAddPolygonIndices(&set, std::vector<std::int32_t>{5, 6, 7, 8}.data(), 4, {0x10, 0x20, 0x30, 0x40});
  PolygonSetAddPolygonIndices(&set, std::vector<std::int32_t>{0, 1, 2, 3, 4}.data(), 5, {9, 9, 9, 9});
  // A record is 2 bytes of kind, 4 of colour and four vertex numbers. With 300 vertices a number
  // needs 2 bytes, giving 14; with 255 it fits in 1, giving 10. The five-cornered polygon still
  // takes one record.
  ASSERT_EQ(ElemChunkSize(&set, 300), 3u * 14);
  EXPECT_EQ(ElemChunkSize(&set, 255), 3u * 10);
  EXPECT_EQ(ElemChunkSize(nullptr, 300), 0u);

  Atlas::Strm_MemoryStream s;
  WriteElemChunk(s, &set, 300);
  const Bytes bytes = Contents(s);
  ASSERT_EQ(bytes.size(), 42u);
  // Kind 0, colour byte 0 written 255, a triangle's fourth number 0.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14),
            (Bytes{0, 0, 255, 2, 3, 4, 0, 1, 0, 2, 0x01, 0x2C, 0, 0}));

  s.SetPosition(0);
  // Numbers are stored one higher than the index, which leaves 0 free to mean "no vertex": index
  // 299 is written as 300, 0x012C. Reading subtracts the one again and drops the zero slot, so the
  // triangle comes back with three corners.
  auto back = PolygonSetFromElemChunk(s, s.GetSize(), 300, -1);
  ASSERT_EQ(back->PolygonCount(), 3);
  EXPECT_EQ(back->indices[0], set.indices[0]);
  EXPECT_EQ(back->indices[1], set.indices[1]);
  // Four slots: a larger polygon keeps its first four vertices.
  EXPECT_EQ(back->indices[2], (std::vector<std::int32_t>{0, 1, 2, 3}));
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(back->colours[p][0], 255);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(back->colours[p][k], set.colours[p][k]);
  }
}

TEST(VertexListWriters, DoublesAndFloatsBigEndian) {
  CVertexListVec<Cxyz> list(2);
  list.Items()[0] = {1, 2, 3};
  list.Items()[1] = {-1.5, 0, 1e10};
  // Two vertices of three coordinates: 2 * 3 * 8 bytes as doubles, 2 * 3 * 4 as floats.
  EXPECT_EQ(VertexListDoubleSize(&list), 48u);
  EXPECT_EQ(VertexListFloatSize(&list), 24u);
  EXPECT_EQ(VertexListFloatSize(nullptr), 0u);
  Atlas::Strm_MemoryStream doubles, floats;
  WriteVertexListDoubles(doubles, &list);
  WriteVertexListFloats(floats, &list);
  ASSERT_EQ(doubles.Size(), 48u);
  ASSERT_EQ(floats.Size(), 24u);
  doubles.SetPosition(0);
  floats.SetPosition(0);
  auto d = DoubleVertexListFromBlock(doubles, 48);
  auto f = VertexListFromBlock(floats, 24);
  for (std::int32_t i = 0; i < 2; ++i) {
    double a[4], b[4], c[4];
    list.Get(i, a);
    d->Get(i, b);
    f->Get(i, c);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(a[k], b[k]);
      EXPECT_FLOAT_EQ(float(a[k]), float(c[k]));
    }
  }
}

VertexColorList Colours(std::initializer_list<std::array<std::uint8_t, 4>> entries) {
  VertexColorList list;
  for (const auto& e : entries) {
    // Copying the bytes in memory order keeps the expected results independent of the host's byte
    // order.
    std::uint32_t word;
    std::memcpy(&word, e.data(), 4);
    list.colours.push_back(word);
  }
  return list;
}

TEST(ColourListWriters, ByteThreeGoesFirst) {
  const VertexColorList list = Colours({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  EXPECT_EQ(ColorListSize(&list), 12u);
  EXPECT_EQ(ColorListSize(nullptr), 0u);
  std::uint8_t buffer[12] = {};
  // Five entries are asked for from index 1 but two remain, so the count is cut to two and the
  // last four buffer bytes stay 0. Start index 3, equal to the size, is allowed and copies
  // nothing; 4 throws.
  ColorListGetBytes(&list, 1, buffer, 5);  // two left from index 1
  EXPECT_EQ(Bytes(buffer, buffer + 12), (Bytes{8, 5, 6, 7, 12, 9, 10, 11, 0, 0, 0, 0}));
  std::uint8_t untouched[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  ColorListGetBytes(&list, 3, untouched, 1);  // the end: nothing
  EXPECT_EQ(untouched[0], 0xEE);
  EXPECT_THROW(ColorListGetBytes(&list, 4, untouched, 1), std::out_of_range);

  // Written and read back as 'CVRT': the same memory entries.
  Atlas::Strm_MemoryStream s;
  WriteColorList(s, &list);
  EXPECT_EQ(Contents(s), (Bytes{4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11}));
  s.SetPosition(0);
  EXPECT_EQ(VertexColorListFromBlock(s, 12)->colours, list.colours);
}

TEST(SurfRecords, FieldsInOrder) {
  const Bytes bytes = {0x12, 0x34, 1, 2, 3, 4, 0, 1, 0, 2, 0, 3, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
  Atlas::Strm_MemoryStream s;
  s.SetContents(bytes.data(), std::uint32_t(bytes.size()));
  SurfRecord record;
  // 2 + 4 + 6 * 2 = 18 bytes are consumed; values[5] is the last pair, 0xCC 0xDD.
  ReadSurfRecord(s, &record);
  EXPECT_EQ(record.first, 0x1234);
  EXPECT_EQ(Bytes(record.colour, record.colour + 4), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(record.values[2], 3);
  EXPECT_EQ(record.values[5], 0xCCDD);
  EXPECT_EQ(s.GetPosition(), 18u);
}

}  // namespace
