// The program's FACT record writers against the renderer's decoders of the
// same records: every field written must come back where the renderer looks
// for it, and each record must be exactly as long as the renderer expects.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_format.h"
#include "base/files/strm_memory_stream.h"
#include "renderer/Source/FactReading.h"
#include "renderer/services/fact_records/FactRecords.h"

namespace {

using ByteList = std::vector<std::uint8_t>;

template <class Write>
ByteList Written(Write write) {
  Atlas::Strm_MemoryStream s;
  write(s);
  return ByteList(s.Data(), s.Data() + s.GetSize());
}

// Decodes the whole record and checks the cursor moved over all of it.
template <class Record, class Unpack>
Record Decoded(const ByteList& bytes, std::int64_t size, Unpack unpack) {
  EXPECT_EQ(std::int64_t(bytes.size()), size);
  Record r;
  std::memset(&r, 0, sizeof r);
  const unsigned char* cursor = bytes.data();
  unpack(&cursor, &r, size);
  EXPECT_EQ(cursor, bytes.data() + bytes.size());
  return r;
}

void FillMatrix(Atlas::Matrix4& m, double base) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = base + i * 4 + j + 0.125;
}

template <class Renderer>
void ExpectSameMatrix(const Atlas::Matrix4& written, const Renderer& read, int rows = 4) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < rows; ++j) EXPECT_EQ(read.m[i][j], written.m[i][j]) << i << "," << j;
}

void ExpectSameColour(const Atlas::ColorARGB& written, const ARGB& read) {
  EXPECT_EQ(read.alpha, written.alpha);
  EXPECT_EQ(read.red, written.red);
  EXPECT_EQ(read.green, written.green);
  EXPECT_EQ(read.blue, written.blue);
}

GroupInfoRecord SampleGroup() {
  GroupInfoRecord g;
  g.coordinateCount = 8;
  g.polygonCount = 6;
  g.reserved8 = 77;
  for (int i = 0; i < 6; ++i) g.box[i] = float(i) - 2.5f;
  g.flags = 0x40000007;
  g.name[0] = 4;
  std::memcpy(g.name + 1, "Cube", 4);
  g.modeWord = 1234567;
  g.modeValue = -3;
  FillMatrix(g.matrix1, 100);
  FillMatrix(g.matrix2, -200);
  FillMatrix(g.matrix3, 1e-3);
  FillMatrix(g.matrix4, 4e6);
  g.fileNumber1 = 3;
  g.fileNumber2 = 4;
  g.reserved854 = 99;
  return g;
}

TEST(FactRendererInterop, GroupHeadersFullAndShort) {
  GroupInfoRecord g = SampleGroup();
  const auto ginf = Decoded<GINFRecord>(Written([&](auto& s) { TransferObjectHeader(s, &g, 0, 1); }), kGINFSize,
                                        [](auto c, auto r, auto n) { UnpackGINF(c, r, n); });
  EXPECT_EQ(ginf.value0, 8);
  EXPECT_EQ(ginf.value4, 6);
  EXPECT_EQ(ginf.value8, 77);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::bit_cast<float>(ginf.values12[i]), g.box[i]);
  EXPECT_EQ(ginf.infoFlags, 0x40000007u);
  EXPECT_EQ(std::memcmp(ginf.name, g.name, 32), 0);
  EXPECT_EQ(ginf.timeStamp, 1234567u);
  EXPECT_EQ(ginf.value76, -3);
  ExpectSameMatrix(g.matrix1, ginf.matrix1);
  ExpectSameMatrix(g.matrix2, ginf.matrix2);
  ExpectSameMatrix(g.matrix3, ginf.matrix3);
  ExpectSameMatrix(g.matrix4, ginf.matrix4);
  EXPECT_EQ(ginf.value846, 3);
  EXPECT_EQ(ginf.value850, 4);
  EXPECT_EQ(ginf.value854, 99);

  const auto gimn =
      Decoded<GIMNRecord>(Written([&](auto& s) { TransferInstanceRecord(s, &g, kInstanceRecordSize, 1); }),
                          kGIMNSize, [](auto c, auto r, auto n) { UnpackGIMN(c, r, n); });
  ExpectSameMatrix(g.matrix1, gimn.matrix1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::bit_cast<float>(gimn.values12[i]), g.box[i]);
  EXPECT_EQ(gimn.infoFlags, 0x40000007u);
  EXPECT_EQ(std::memcmp(gimn.name, g.name, 32), 0);
  EXPECT_EQ(gimn.value846, 3);
  EXPECT_EQ(gimn.value850, 4);
}

TEST(FactRendererInterop, MaterialUnitColourAndBlurRecords) {
  MaterialAttributes a;
  a.flags1 = 0x1234;
  a.colour1 = {1, 2, 3, 4};
  a.real14 = 12.5f;
  a.colour30 = {9, 8, 7, 6};
  a.real34 = -0.75f;
  a.reals50[6] = 0.5f;
  a.flags2 = 0x8001;
  a.colour88 = {10, 20, 30, 40};
  a.word132 = 17;
  a.reals148[5] = 3.25f;
  a.colour172 = {50, 60, 70, 80};
  a.reals176[3] = 2.0f;
  a.colour196 = {90, 100, 110, 120};
  a.word212 = -5;
  a.reals216[7] = 6.5f;
  a.flags3 = 1u << 13 | 5;
  a.real252 = 0.25f;
  a.real256 = 1e9f;
  const auto gatr = Decoded<GATRRecord>(Written([&](auto& s) { TransferMaterialAttributes(s, &a, 0, 1); }),
                                        kGATRSize, [](auto c, auto r, auto n) { UnpackGATR(c, r, n); });
  EXPECT_EQ(std::uint16_t(gatr.flags0), 0x1234);
  ExpectSameColour(a.colour1, gatr.colour2);
  EXPECT_EQ(gatr.real14, 12.5f);
  ExpectSameColour(a.colour30, gatr.colour30);
  EXPECT_EQ(std::bit_cast<float>(gatr.value34), -0.75f);
  EXPECT_EQ(gatr.real74, 0.5f);
  EXPECT_EQ(std::uint16_t(gatr.flags78), 0x8001);
  ExpectSameColour(a.colour88, gatr.colour88);
  EXPECT_EQ(gatr.int132, 17);
  EXPECT_EQ(gatr.value168, std::bit_cast<std::int32_t>(3.25f));
  ExpectSameColour(a.colour172, gatr.colour172);
  EXPECT_EQ(gatr.value188, std::bit_cast<std::int32_t>(2.0f));
  ExpectSameColour(a.colour196, gatr.colour196);
  EXPECT_EQ(gatr.value212, -5);
  EXPECT_EQ(gatr.real244, 6.5f);
  EXPECT_EQ(gatr.value248, std::int32_t(1u << 13 | 5));
  EXPECT_EQ(gatr.real252, 0.25f);
  EXPECT_EQ(gatr.real256, 1e9f);

  UnitColorRecord u;
  u.flags = 0x80000001u;
  u.pairs[1] = {{11, 22, 33, 44}, 2.5f};
  u.pairs[2] = {{55, 66, 77, 88}, -1.0f};
  const auto gout = Decoded<GOUTRecord>(Written([&](auto& s) { TransferUnitColorRecord(s, &u, 0, 1); }), kGOUTSize,
                                        [](auto c, auto r, auto n) { UnpackGOUT(c, r, n); });
  EXPECT_EQ(std::uint32_t(gout.value0), 0x80000001u);
  ExpectSameColour(u.pairs[1].colour, gout.colour12);
  EXPECT_EQ(gout.real16, 2.5f);
  ExpectSameColour(u.pairs[2].colour, gout.colour20);
  EXPECT_EQ(gout.real24, -1.0f);

  MatrixRecord m;
  m.flags = 1u << 31 | 1u << 28;
  m.threshold = 0.125f;
  m.layers = 6;
  FillMatrix(m.matrix, -7);
  const auto gblr = Decoded<GBLRRecord>(Written([&](auto& s) { TransferMatrixRecord(s, &m, 0, 1); }), kGBLRSize,
                                        [](auto c, auto r, auto n) { UnpackGBLR(c, r, n); });
  EXPECT_EQ(std::uint32_t(gblr.value0), m.flags);
  EXPECT_EQ(std::bit_cast<float>(gblr.value4), 0.125f);
  EXPECT_EQ(gblr.value8, 6);
  ExpectSameMatrix(m.matrix, gblr.matrix);
}

TEST(FactRendererInterop, ShortTextureMaps) {
  MapRecordBody t;
  t.flags = 0x0102;
  t.mode = 3;
  t.projection = 7;
  FillMatrix(t.matrix, 40);
  t.rect[0] = 1, t.rect[1] = -2, t.rect[2] = 300, t.rect[3] = 400;
  t.centre[0] = 0.5, t.centre[2] = -4;
  t.scale[1] = 8;
  t.fileIndex = 12;
  t.value = 0.75;
  FillMatrix(t.matrix2, -1);
  t.frameIndex = 33;
  t.minBlur = 0.0625f;
  t.blurSamples = 9;
  const auto tmmn =
      Decoded<TMMNRecord>(Written([&](auto& s) { TransferMapRecordShort(s, &t, kMapRecordShortSize, 1); }),
                          kTMMNSize, [](auto c, auto r, auto n) { UnpackTMMN(c, r, n); });
  EXPECT_EQ(tmmn.value0, 0x0102);
  EXPECT_EQ(tmmn.value2, 3);
  EXPECT_EQ(tmmn.value36, 7);
  ExpectSameMatrix(t.matrix, tmmn.matrix1);
  EXPECT_EQ(tmmn.rect294.top, 1);
  EXPECT_EQ(tmmn.rect294.left, -2);
  EXPECT_EQ(tmmn.rect294.bottom, 300);
  EXPECT_EQ(tmmn.rect294.right, 400);
  EXPECT_EQ(tmmn.triple302[0], 0.5f);
  EXPECT_EQ(tmmn.triple302[2], -4.0f);
  EXPECT_EQ(tmmn.triple338[1], 8.0f);
  EXPECT_EQ(tmmn.int374, 12);
  EXPECT_EQ(tmmn.real410, 0.75f);
  ExpectSameMatrix(t.matrix2, tmmn.matrix2, 3);
  EXPECT_EQ(tmmn.int614, 33);
  EXPECT_EQ(tmmn.real622, 0.0625f);
  EXPECT_EQ(tmmn.value626, 9);
}

// The 'ELEM' indices the program writes are as wide as the renderer reads them.
TEST(FactDecode, IndexWidthsAgree) {
  for (std::uint32_t n : {0u, 1u, 255u, 256u, 65535u, 65536u, 16777215u, 16777216u, 0xFFFFFFFFu})
    EXPECT_EQ(ObjectIndexWidth(n), IndexWidth(n)) << n;
}

}  // namespace
