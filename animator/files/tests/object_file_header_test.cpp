/*
 * Pins the byte layout of an object file's header and how it is read when 'FINF' is short or
 * absent. The first test compares written bytes with literals, then reads them back; the second
 * cuts the 'FINF' body at each length from 0 to 52. Both work in memory streams and touch no disk.
 */
#include "animator/files/object_file_header.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/files/object_file_format.h"
#include "base/file_info_record.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ObjectFileHeader, WrittenAsTverThenFinfAndReadBack) {
  FileInfoRecord info;
  info.coordinateCount = 8;
  info.polygonCount = 6;
  info.objectCount = 1;
  for (int i = 0; i < 3; ++i) {
    info.boxMin[i] = -1;
    info.boxMax[i] = 1;
  }
  Atlas::Strm_MemoryStream s;
  WriteObjectFileHeader(s, info);
  const Bytes bytes(s.Data(), s.Data() + s.Size());
  // FORM, size, 'FHDR'; 'TVER' 8 with two zero words; 'FINF' 52.
  ASSERT_EQ(bytes.size(), 12u + 16u + 60u);
  // The form's size leaves out its own id and size word: 4 + 16 + 60 = 80 of the 88 bytes.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12), (Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 80, 'F', 'H', 'D', 'R'}));
  EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 28),
            (Bytes{'T', 'V', 'E', 'R', 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(bytes.begin() + 28, bytes.begin() + 40), (Bytes{'F', 'I', 'N', 'F', 0, 0, 0, 52, 0, 0, 0, 8}));
  const auto header = [&] {
    Atlas::Strm_MemoryStream file;
    {
      // The writer makes the header form alone, so it is wrapped in a file form for
      // ReadObjectFileHeader.
      FormScope top(file, FactIds::k3DFL);
      file.Write(bytes.data(), std::uint32_t(bytes.size()));
      top.Complete();
    }
    return ReadObjectFileHeader(file);
  }();
  ASSERT_TRUE(header);
  EXPECT_EQ(header->version, kObjectVersionCurrent);

  s.SetPosition(12);
  FileInfoRecord back;
  // A stale value, so that the 1 found below must come from the file.
  back.objectCount = 99;
  ASSERT_TRUE(ReadObjectFileInfo(s, s.Size() - 12, back));
  EXPECT_EQ(back.coordinateCount, 8);
  EXPECT_EQ(back.polygonCount, 6);
  EXPECT_EQ(back.objectCount, 1);
  EXPECT_EQ(back.boxMax[2], 1.0f);
  EXPECT_EQ(s.GetPosition(), s.Size());

  // A header without 'FINF' leaves the record alone.
  Atlas::Strm_MemoryStream bare;
  ChunkWriteHeader(bare, FactIds::kTVER, 8);
  Atlas::Strm_Write32(bare, 0);
  Atlas::Strm_Write32(bare, 0);
  bare.SetPosition(0);
  EXPECT_FALSE(ReadObjectFileInfo(bare, bare.Size(), back));
  EXPECT_EQ(back.objectCount, 1);
}

TEST(ObjectFileHeader, AShortFinfGivesTheFieldsItHoldsAndNoMore) {
  FileInfoRecord full;
  full.coordinateCount = 8;
  full.polygonCount = 6;
  full.objectCount = 1;
  Atlas::Strm_MemoryStream record;
  WriteObjectFileHeader(record, full);
  // The body starts after the form's 12 bytes, 16 of 'TVER' and the 8-byte chunk header of 'FINF'.
  const Bytes finf(record.Data() + 36, record.Data() + 36 + 52);  // the 'FINF' body
  for (std::uint32_t length = 0; length <= 52; ++length) {
    SCOPED_TRACE(length);
    Atlas::Strm_MemoryStream s;
    ChunkWriteHeader(s, FactIds::kFINF, length);
    if (length) s.Write(finf.data(), length);
    // A chunk after the short one: its bytes must not be read as fields.
    ChunkWriteHeader(s, Atlas::MakeFourCC("XXXX"), 4);
    Atlas::Strm_Write32(s, 0x7F7F7F7F);
    const std::uint32_t size = s.Size();
    s.SetPosition(0);
    FileInfoRecord back;
    back.objectCount = 99;
    // An empty 'FINF' still counts as found; the chunk's presence decides the result, not its
    // length.
    ASSERT_TRUE(ReadObjectFileInfo(s, size, back));
    EXPECT_EQ(s.GetPosition(), size);
    // A count needs all four of its bytes: at length 7 the coordinates read 8 and the polygons 0.
    // The stale 99 must become 0 as well, so fields past the end are cleared, not kept.
    EXPECT_EQ(back.coordinateCount, length >= 4 ? 8 : 0);
    EXPECT_EQ(back.polygonCount, length >= 8 ? 6 : 0);
    EXPECT_EQ(back.objectCount, length >= 12 ? 1 : 0);
  }
}

}  // namespace
