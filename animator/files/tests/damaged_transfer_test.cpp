// Damaged, cut-short and lying input through the transfer layers, and writes
// that fail part-way.  Run under the sanitizer build these also show reads
// past buffers and leaks of half-read records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/files/channel_transfer.h"
#include "animator/files/display_mesh_transfer.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/fields/field_transfer.h"
#include "base/file_info_record.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"

namespace {

using ByteList = std::vector<std::uint8_t>;

ByteList Bytes(Atlas::Strm_MemoryStream& s) { return ByteList(s.Data(), s.Data() + s.GetSize()); }

// Reads the first n bytes of `bytes` with `read` for every n short of the
// whole; each must raise a stream error, never read past what it was given.
void ReadEveryCut(const ByteList& bytes, const std::function<void(Atlas::Strm_Stream&)>& read) {
  // Stricter than the shared helper for cut bodies: the one accepted outcome is FS_EndOfDataX, and
  // a cut that reads without error fails. The whole length is left out because it must succeed.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    ByteList cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    Atlas::Strm_MemoryStream s;
    // An empty vector may give a null data pointer, so nothing is written for a cut of length
    // zero.
    if (n) s.Write(cut.data(), std::uint32_t(n));
    s.SetPosition(0);
    EXPECT_THROW(read(s), Atlas::FS_EndOfDataX) << "cut at " << n << " of " << bytes.size();
  }
}

Channel* NewChannel(std::int16_t kind, std::int32_t id, int interpolation) {
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.interpolation = interpolation;
  return Channel_Create(d);
}

TEST(DamagedTransfer, ChannelsCutAtEveryLengthRaiseAndLeakNothing) {
  // The same channel is written once for each curve type, as the data of a key may differ between
  // them.
  for (int type : {CurveWeightedBezier, CurveTCB, CurveSpeed, CurveStep}) {
    Channel* c = NewChannel(ChannelScalar, 2010, type);
    ScalarValue* part = Channel_ScalarPart(c);
    ScalarValue_InsertKey(part, 1, 0, true);
    ScalarValue_InsertKey(part, 2, 5, true);
    ScalarValue_InsertKey(part, 4, -3, true);
    // A frame table entry beside the three keys makes the cuts fall inside both sorts of curve
    // data.
    Curve_FrameTableAdd(&part->valueCurve, FrameEntry{0, 16, 42.0});
    Atlas::Strm_MemoryStream s;
    TransferChannel(s, &c, nullptr, kTransferWrite);
    Channel_Delete(c);
    const ByteList bytes = Bytes(s);
    ReadEveryCut(bytes, [](Atlas::Strm_Stream& in) {
      // The delete below is reached when the read returns. When it throws, nothing here frees a
      // half-read channel, so a leak in the transfer shows up in the sanitizer build.
      Channel* back = nullptr;
      TransferChannel(in, &back, nullptr, kTransferRead);
      Channel_Delete(back);
    });
    // Skipping walks over the same bytes without building a channel, and has to notice a missing
    // end just as reading does.
    ReadEveryCut(bytes, [](Atlas::Strm_Stream& in) {
      Channel* none = nullptr;
      TransferChannel(in, &none, nullptr, kTransferSkip);
    });
  }
}

// The size is passed on as the record size, 12, 16 or 24 here, while each value brings four
// numbers whatever the size is. The list is created at its full count first because Set fills an
// existing place.
std::unique_ptr<VertexList> List(std::int32_t size, std::vector<std::array<double, 4>> values) {
  auto list = VertexList_New(size, std::int32_t(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) list->Set(std::int32_t(i), values[i].data());
  return list;
}

std::unique_ptr<GroupDisplayMesh> Square() {
  auto mesh = std::make_unique<GroupDisplayMesh>();
  mesh->vertices = List(12, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}});
  mesh->vertexNormals = List(16, {{0, 0, 1, 0.25}, {0, 0, 1, 0.5}, {0, 0, 1, 0.75}, {0, 0, 1, 2}});
  mesh->faceNormals = List(24, {{0, 0, 1, 1}, {0, 0, -1, 1}});
  mesh->faceSet = std::make_unique<PolygonSet>();
  // The two triangles cover the square and share the diagonal from vertex 0 to vertex 2.
  mesh->faceSet->Add({0, 1, 2}, {1, 2, 3, 4}, 7, {});
  mesh->faceSet->Add({0, 2, 3}, {5, 6, 7, 8}, 9, {});
  mesh->colours = std::make_unique<VertexColorList>();
  mesh->colours->colours = {0x11223344u, 0x55667788u};
  // Must come after both polygons have been added, since the face list is built from them.
  MeshRebuildFaceList(mesh.get());
  return mesh;
}

class DisplayMeshDamageTest : public ::testing::Test {
 protected:
  // The stack of open sized blocks is shared by all transfers, so it is emptied on both sides of a
  // test; otherwise a block left open by one would count against the next.
  void SetUp() override { SizedBlockResetStack(); }
  void TearDown() override { SizedBlockResetStack(); }
};

TEST_F(DisplayMeshDamageTest, MeshesCutAtEveryLengthRaise) {
  auto mesh = Square();
  Atlas::Strm_MemoryStream s;
  TransferDisplayMesh(s, mesh.get(), kTransferWrite);
  ReadEveryCut(Bytes(s), [](Atlas::Strm_Stream& in) {
    // A new mesh for each cut, so nothing read from a longer or shorter one is carried over.
    GroupDisplayMesh back;
    TransferDisplayMesh(in, &back, kTransferRead);
  });
}


// Lengths and counts skipped over must lie inside the data: one that points
// back into the record makes skipping go round in circles, one that wraps
// round 32 bits leaves the stream out of step.
TEST(DamagedTransfer, SkippedLengthsStayInsideTheData) {
  Atlas::Strm_MemoryStream locator;
  Atlas::Strm_Write32Native(locator, 0);   // kind
  Atlas::Strm_Write32Native(locator, 3);   // components
  // After three words the position is 12, and a step of -4 leads back to 8, where this same length
  // would be read again.
  Atlas::Strm_Write32Native(locator, 0xFFFFFFFCu);  // "-4"
  locator.SetPosition(0);
  Atlas::FS_Locator unused;
  EXPECT_THROW(TransferLocator(locator, &unused, kTransferSkip), Atlas::FS_EndOfDataX);

  // Taken as signed numbers these are -4 and the lowest 32-bit value, so a check for counts that
  // are too large would miss both if it compared them signed.
  for (std::uint32_t count : {0xFFFFFFFCu, 0x80000000u}) {
    Atlas::Strm_MemoryStream block;
    Atlas::Strm_Write32Native(block, count);
    Atlas::Strm_Write32Native(block, 0);
    block.SetPosition(0);
    EXPECT_THROW(BeginSizedBlock(block, kTransferSkip), Atlas::FS_EndOfDataX) << count;
    block.SetPosition(0);
    // Reading hands the count back without judging it, and the error comes when the block is
    // skipped. A throw from this line would fail the test, as it stands outside EXPECT_THROW.
    const std::int32_t read = BeginSizedBlock(block, kTransferRead);
    EXPECT_THROW(SkipSizedBlock(block, read), Atlas::FS_EndOfDataX) << count;
  }

  Atlas::Strm_MemoryStream table;
  // In 32 bits the product wraps to 0, so a skip computed that way would move nowhere and seem to
  // succeed. The four words below supply 16 bytes, room for a single entry.
  Atlas::Strm_Write32Native(table, 0x10000000u);  // 16 times that is 2^32
  for (int i = 0; i < 4; ++i) Atlas::Strm_Write32Native(table, 0);
  table.SetPosition(0);
  CurveBlock scratch;
  EXPECT_THROW(TransferFrameTable(table, &scratch, kTransferSkip), Atlas::FS_EndOfDataX);
}

// A writer over a block of n bytes: writing past it raises.
TEST_F(DisplayMeshDamageTest, AWriteFailingPartWayLeavesNoBlockOpen) {
  auto mesh = Square();
  Atlas::Strm_MemoryStream whole;
  TransferDisplayMesh(whole, mesh.get(), kTransferWrite);
  // Half the room makes the write fail in the middle of the record, after blocks have been begun.
  ByteList room(whole.GetSize() / 2);
  // Runs one time more than the stack is deep. If each failed write left just one block open, the
  // stack would be overrun by the last attempt.
  for (int attempt = 0; attempt <= kSizedBlockDepth; ++attempt) {
    // The stream lies over storage of fixed size and cannot grow. A new one each time starts again
    // at the first byte.
    Atlas::Strm_MemoryStream full(room.data(), std::uint32_t(room.size()));
    EXPECT_THROW(TransferDisplayMesh(full, mesh.get(), kTransferWrite), Atlas::FS_WriteErrorX);
  }
  EXPECT_EQ(SizedBlockDepth(), 0);
  // The next record still writes whole, with its own count.
  Atlas::Strm_MemoryStream next;
  TransferDisplayMesh(next, mesh.get(), kTransferWrite);
  // Equal bytes show that the counts inside the record are right too; a leftover block would have
  // received a count meant for another.
  EXPECT_EQ(Bytes(next), Bytes(whole));
}

// Every record read from a chunk of any size up to its own and past it takes
// exactly the chunk's bytes.
TEST(DamagedTransfer, FactRecordsOfEverySizeConsumeExactlyTheirChunk) {
  // The function takes the stream, the chunk size and the mode, where 1 writes and 0 reads.
  // Wrapping each transfer this way lets records of different types share one table.
  struct Case {
    const char* name;
    std::int32_t size;
    std::function<void(Atlas::Strm_Stream&, std::int32_t, int)> transfer;
  };
  const Case cases[] = {
      {"GINF", kGroupInfoSize, [](auto& s, auto n, int m) { GroupInfoRecord r; TransferObjectHeader(s, &r, n, m); }},
      {"GATR", kMaterialAttributesSize,
       [](auto& s, auto n, int m) { MaterialAttributes r; TransferMaterialAttributes(s, &r, n, m); }},
      {"GOUT", kUnitColorSize, [](auto& s, auto n, int m) { UnitColorRecord r; TransferUnitColorRecord(s, &r, n, m); }},
      {"GBLR", kMatrixRecordSize, [](auto& s, auto n, int m) { MatrixRecord r; TransferMatrixRecord(s, &r, n, m); }},
      {"GLNK", kObjectTransformSize,
       [](auto& s, auto n, int m) { LinkFileRecord r; TransferObjectTransformRecord(s, &r, n, m); }},
      {"CNST", kJointRecordSize, [](auto& s, auto n, int m) { JointFileRecord r; TransferJointRecord(s, &r, n, m); }},
      {"GSTR", kScaleRecordSize, [](auto& s, auto n, int m) { ScaleRecord r; TransferScaleRecord(s, &r, n, m); }},
      {"FINF", kFileInfoSize, [](auto& s, auto n, int m) { FileInfoRecord r; TransferFileInfo(s, &r, n, m); }},
      {"TMAP", kTextureMapSize, [](auto& s, auto n, int m) { MapRecordBody r; TransferTextureMap(s, &r, n, m); }},
      {"TMEI", kTextureMapExtraSize,
       [](auto& s, auto n, int m) { MapExtraRecord r; TransferTextureMapExtra(s, &r, n, m); }},
      {"CINF", kCameraInfoSize, [](auto& s, auto n, int m) { CameraInfoRecord r; TransferCameraInfo(s, &r, n, m); }},
      {"LINF", kLightInfoSize, [](auto& s, auto n, int m) { LightInfoRecord r; TransferLightInfo(s, &r, n, m); }},
      {"LATR", kLightAttributesSize,
       [](auto& s, auto n, int m) { LightAttributesRecord r; TransferLightAttributes(s, &r, n, m); }},
      {"LGLW", kLightEffectSize, [](auto& s, auto n, int m) { LightGlowFogRecord r; TransferLightEffect(s, &r, n, m); }},
      {"LSHD", kLightShadowSize, [](auto& s, auto n, int m) { LightShadowRecord r; TransferLightShadow(s, &r, n, m); }},
      {"SINF", kSmokeInfoSize, [](auto& s, auto n, int m) { SmokeSettingsRecord r; TransferSmokeInfo(s, &r, n, m); }},
      {"SATR", kSmokeAttributesSize,
       [](auto& s, auto n, int m) { SmokeAttributeRecord r; TransferSmokeAttributes(s, &r, n, m); }},
      {"SSTT", kSmokeStateSize, [](auto& s, auto n, int m) { SmokeParticleRecord r; TransferSmokeState(s, &r, n, m); }},
      {"GIMN", kInstanceRecordSize,
       [](auto& s, auto n, int m) { GroupInfoRecord r; TransferInstanceRecord(s, &r, m == 1 ? kInstanceRecordSize : n, m); }},
      {"TMMN", kMapRecordShortSize,
       [](auto& s, auto n, int m) { MapRecordBody r; TransferMapRecordShort(s, &r, m == 1 ? kMapRecordShortSize : n, m); }},
      {"dply", kMeshRangesSize, [](auto& s, auto n, int m) { MeshRangesRecord r; TransferMeshRanges(s, &r, n, m); }},
  };
  for (const Case& c : cases) {
    Atlas::Strm_MemoryStream written;
    // Writes a record with its default values as the source bytes. The size 0 suits most rows;
    // GIMN and TMMN put their full size in its place when writing.
    c.transfer(written, 0, 1);
    ByteList bytes = Bytes(written);
    // Undefined floats everywhere a box or value may stand.
    ByteList nans(bytes.size(), 0xFF);
    // Each record is read from its own bytes and from bytes that are all 0xFF, at sizes from
    // nothing to eight bytes past its full length.
    for (const ByteList* source : {&bytes, &nans})
      for (std::int32_t size = 0; size <= c.size + 8; ++size) {
        ByteList chunk(source->begin(), source->begin() + std::min<std::size_t>(std::size_t(size), source->size()));
        // Sizes beyond the source are filled up with zeros, so the chunk really has the length it
        // claims.
        chunk.resize(std::size_t(size), 0);
        // Four more bytes follow the chunk. A record that reads too far then finds data instead of
        // raising an error, and its position gives it away: at size 10 the stream holds 14 bytes
        // and must stop at 10.
        chunk.insert(chunk.end(), 4, 0xEE);
        Atlas::Strm_MemoryStream s;
        s.Write(chunk.data(), std::uint32_t(chunk.size()));
        s.SetPosition(0);
        c.transfer(s, size, 0);
        EXPECT_EQ(s.GetPosition(), std::uint32_t(size)) << c.name << " of " << size;
      }
  }
}

}  // namespace
