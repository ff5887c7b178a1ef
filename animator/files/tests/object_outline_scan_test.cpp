// The outline of an object file: what it lists of cameras, lights and
// groups, and files cut short or claiming more than they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <string>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_format.h"
#include "animator/files/object_outline_scan.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

namespace {

using Atlas::MakeFourCC;

void Chunk(Atlas::Strm_MemoryStream& s, const char (&id)[5], std::uint32_t size) {
  ChunkWriteHeader(s, MakeFourCC(id), size);
  for (std::uint32_t i = 0; i < size; ++i) Atlas::Strm_Write8(s, 0);
}

// A camera, a group named "Chair" with 'CORD' then 'DCOR', normals and a
// nested group, and a group without a header.
std::string OutlineFixture() {
  Atlas::Strm_MemoryStream s;
  {
    FormScope camera(s, MakeFourCC("CAMR"));
    Chunk(s, "CINF", 8);
    camera.Complete();
  }
  {
    FormScope group(s, MakeFourCC("GRUP"));
    {
      FormScope header(s, MakeFourCC("GHDR"));
      ChunkScope info(s, MakeFourCC("GINF"));
      GroupInfoRecord record;
      const char name[] = "Chair";
      record.name[0] = sizeof name - 1;
      std::memcpy(record.name + 1, name, sizeof name - 1);
      TransferObjectHeader(s, &record, kGroupInfoSize, 1);
      info.Complete();
      header.Complete();
    }
    Chunk(s, "CORD", 36);
    Chunk(s, "DCOR", 48);
    Chunk(s, "NVRT", 24);
    {
      FormScope nested(s, MakeFourCC("GRUP"));
      Chunk(s, "CORD", 12);
      nested.Complete();
    }
    group.Complete();
  }
  {
    FormScope group(s, MakeFourCC("GRUP"));
    Chunk(s, "CORD", 60);
    group.Complete();
  }
  return std::string(reinterpret_cast<const char*>(s.Data()), s.GetSize());
}

ObjectOutline Scan(const std::string& bytes, std::uint32_t size) {
  Atlas::Strm_MemoryStream s;
  s.Write(bytes.data(), std::uint32_t(bytes.size()));
  s.SetPosition(0);
  ObjectOutline outline;
  ScanObjectOutline(s, outline, size);
  return outline;
}

TEST(ObjectOutlineScanTest, CamerasAndGroupsAreListedWithTheirLastCoordinates) {
  const std::string bytes = OutlineFixture();
  const ObjectOutline outline = Scan(bytes, std::uint32_t(bytes.size()));
  ASSERT_EQ(outline.size(), 3u) << "the nested group is not listed";
  EXPECT_EQ(outline[0].kind, MakeFourCC("CAMR"));
  EXPECT_EQ(outline[0].start, 12u);
  EXPECT_EQ(outline[1].kind, MakeFourCC("GRUP"));
  EXPECT_STREQ(outline[1].name.CString(), "Chair");
  EXPECT_EQ(outline[1].coordinates.id, MakeFourCC("DCOR"));
  EXPECT_EQ(outline[1].vertexCount, 2u);
  EXPECT_EQ(outline[1].normals.size, 24u);
  EXPECT_EQ(bytes.substr(outline[1].coordinates.position - 8, 4), "DCOR");
  EXPECT_EQ(outline[2].kind, MakeFourCC("????"));
  EXPECT_EQ(outline[2].name.Length(), 0u);
  EXPECT_EQ(outline[2].vertexCount, 5u);
}

TEST(ObjectOutlineScanTest, AFileCutAnywhereScansOrRaises) {
  const std::string bytes = OutlineFixture();
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::string part = bytes.substr(0, cut);
    for (std::uint32_t claimed : {std::uint32_t(cut), std::uint32_t(bytes.size())}) {
      try {
        Scan(part, claimed);
      } catch (const std::exception&) {
      }
    }
  }
}

TEST(ObjectOutlineScanTest, ACoordinateChunkClaimingMoreThanTheFileHoldsEndsTheScan) {
  Atlas::Strm_MemoryStream s;
  {
    FormScope camera(s, MakeFourCC("CAMR"));
    camera.Complete();
  }
  Atlas::WriteFourCC(s, MakeFourCC("FORM"));
  Atlas::Strm_Write32(s, 36);
  Atlas::WriteFourCC(s, MakeFourCC("GRUP"));
  ChunkWriteHeader(s, MakeFourCC("CORD"), 3000000000u);  // 250 million points in 24 bytes
  for (int i = 0; i < 24; ++i) Atlas::Strm_Write8(s, 0);
  const std::string bytes(reinterpret_cast<const char*>(s.Data()), s.GetSize());
  Atlas::Strm_MemoryStream in;
  in.Write(bytes.data(), std::uint32_t(bytes.size()));
  in.SetPosition(0);
  ObjectOutline outline;
  EXPECT_THROW(ScanObjectOutline(in, outline, std::uint32_t(bytes.size())), InvalidFactFile);
  ASSERT_EQ(outline.size(), 2u) << "the entries before stay";
  EXPECT_EQ(outline[1].vertexCount, 0u);
}

}  // namespace
