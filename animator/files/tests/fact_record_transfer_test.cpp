/*
 * Checks how fixed-layout records and 12-byte extended reals go to a stream and come back. Each
 * transfer function serves both directions: a last argument of 1 writes and 0 reads. When reading
 * a record, the size argument is the length its chunk claims: fields that fit are filled, fields
 * past it keep their defaults or a derived value, and the stream must end exactly at that size.
 * The tests therefore write a record whole, cut or lengthen its bytes, read it again and check
 * both fields and position.
 */
#include "animator/files/fact_record_transfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "animator/files/fact_fields.h"
#include "base/file_info_record.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

namespace {

using ByteList = std::vector<std::uint8_t>;

// Copies the stream's whole contents from the start, wherever its position stands, so it can be
// called straight after writing.
ByteList Bytes(Atlas::Strm_MemoryStream& s) { return ByteList(s.Data(), s.Data() + s.GetSize()); }

// A stream over the first n bytes of what was written, followed by a marker
// the reader must not touch.
struct Chunk {
  ByteList bytes;
  Atlas::Strm_MemoryStream stream;
  // n must not exceed written.size(), since the range is taken without a check. With the four
  // marker bytes behind it, a reader that runs over does not hit the end of data; it shows up as a
  // position past n, which is why the tests compare GetPosition().
  Chunk(const ByteList& written, std::size_t n) : bytes(written.begin(), written.begin() + n) {
    for (int i = 0; i < 4; ++i) bytes.push_back(0xEE);
    stream.Write(bytes.data(), std::uint32_t(bytes.size()));
    stream.SetPosition(0);
  }
};

TEST(FactExtended, LayoutAndExactRoundTrips) {
  Atlas::Strm_MemoryStream s;
  double one = 1.0;
  TransferExtended(s, &one, 1);
  // Big-endian layout: sign and 15-bit exponent in two bytes, two zero bytes, then a 64-bit
  // mantissa whose top bit is the explicit integer bit. For 1.0 the exponent is the bias, 0x3FFF,
  // and the mantissa is 0x80 followed by zeros.
  EXPECT_EQ(Bytes(s), (ByteList{0x3F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}));

  // Worked by hand so that reading is checked independently of the writer: -3 is -1.5 times 2^1,
  // so the exponent is 0x3FFF + 1 = 0x4000, the sign bit makes it 0xC000, and the mantissa 1.5
  // starts with 0xC0.
  const ByteList minusThree = {0xC0, 0x00, 0x00, 0x00, 0xC0, 0, 0, 0, 0, 0, 0, 0};
  Atlas::Strm_MemoryStream m;
  m.Write(minusThree.data(), 12);
  m.SetPosition(0);
  double value = 0;
  TransferExtended(m, &value, 0);
  EXPECT_EQ(value, -3.0);

  // Exact equality is fair because the 64-bit mantissa holds all 53 bits of a double and the
  // exponent range is wider. The subnormal entries, denorm_min and -1e-310, exercise the values
  // that have no implicit leading bit in a double.
  const double cases[] = {0.1,
                          -2.5,
                          3.141592653589793,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          -1e-310,
                          6.02214076e23};
  for (double v : cases) {
    Atlas::Strm_MemoryStream r;
    double in = v, out = 0;
    TransferExtended(r, &in, 1);
    r.SetPosition(0);
    TransferExtended(r, &out, 0);
    EXPECT_EQ(out, v);
  }
  // Infinities keep their sign, a NaN stays a NaN.
  for (double v : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    Atlas::Strm_MemoryStream r;
    double in = v, out = 0;
    TransferExtended(r, &in, 1);
    r.SetPosition(0);
    TransferExtended(r, &out, 0);
    EXPECT_EQ(std::isnan(out), std::isnan(v));
    EXPECT_EQ(std::isinf(out), std::isinf(v));
    // Only infinities are compared by value, because a NaN is unequal even to itself.
    if (std::isinf(v)) EXPECT_EQ(out, v);
  }
}

TEST(FactRecords, EveryRecordIsWrittenAtItsSize) {
  // The callbacks capture the records below by reference and run inside this test, so the records
  // must stay alive until the loop ends. Most writers get a size of 0 and still write the whole
  // record; the GIMN and TMMN ones are handed their own size as a limit.
  struct Case {
    const char* name;
    std::int32_t size;
    std::function<void(Atlas::Strm_Stream&)> write;
  };
  GroupInfoRecord ginf;
  MaterialAttributes gatr;
  UnitColorRecord gout;
  MatrixRecord gblr;
  LinkFileRecord glnk;
  JointFileRecord cnst;
  ScaleRecord gstr;
  FileInfoRecord finf;
  MapRecordBody tmap;
  MapExtraRecord tmei;
  CameraInfoRecord cinf;
  LightInfoRecord linf;
  LightAttributesRecord latr;
  LightGlowFogRecord lglw;
  LightShadowRecord lshd;
  SmokeSettingsRecord sinf;
  SmokeAttributeRecord satr;
  SmokeParticleRecord sstt;
  MeshRangesRecord dply;
  const Case cases[] = {
      {"GINF", kGroupInfoSize, [&](auto& s) { TransferObjectHeader(s, &ginf, 0, 1); }},
      {"GATR", kMaterialAttributesSize, [&](auto& s) { TransferMaterialAttributes(s, &gatr, 0, 1); }},
      {"GOUT", kUnitColorSize, [&](auto& s) { TransferUnitColorRecord(s, &gout, 0, 1); }},
      {"GBLR", kMatrixRecordSize, [&](auto& s) { TransferMatrixRecord(s, &gblr, 0, 1); }},
      {"GLNK", kObjectTransformSize, [&](auto& s) { TransferObjectTransformRecord(s, &glnk, 0, 1); }},
      {"CNST", kJointRecordSize, [&](auto& s) { TransferJointRecord(s, &cnst, 0, 1); }},
      {"GSTR", kScaleRecordSize, [&](auto& s) { TransferScaleRecord(s, &gstr, 0, 1); }},
      {"FINF", kFileInfoSize, [&](auto& s) { TransferFileInfo(s, &finf, 0, 1); }},
      {"TMAP", kTextureMapSize, [&](auto& s) { TransferTextureMap(s, &tmap, 0, 1); }},
      {"TMEI", kTextureMapExtraSize, [&](auto& s) { TransferTextureMapExtra(s, &tmei, 0, 1); }},
      {"CINF", kCameraInfoSize, [&](auto& s) { TransferCameraInfo(s, &cinf, 0, 1); }},
      {"LINF", kLightInfoSize, [&](auto& s) { TransferLightInfo(s, &linf, 0, 1); }},
      {"LATR", kLightAttributesSize, [&](auto& s) { TransferLightAttributes(s, &latr, 0, 1); }},
      {"LGLW", kLightEffectSize, [&](auto& s) { TransferLightEffect(s, &lglw, 0, 1); }},
      {"LSHD", kLightShadowSize, [&](auto& s) { TransferLightShadow(s, &lshd, 0, 1); }},
      {"SINF", kSmokeInfoSize, [&](auto& s) { TransferSmokeInfo(s, &sinf, 0, 1); }},
      {"SATR", kSmokeAttributesSize, [&](auto& s) { TransferSmokeAttributes(s, &satr, 0, 1); }},
      {"SSTT", kSmokeStateSize, [&](auto& s) { TransferSmokeState(s, &sstt, 0, 1); }},
      {"GIMN", kInstanceRecordSize, [&](auto& s) { TransferInstanceRecord(s, &ginf, kInstanceRecordSize, 1); }},
      {"TMMN", kMapRecordShortSize, [&](auto& s) { TransferMapRecordShort(s, &tmap, kMapRecordShortSize, 1); }},
      {"dply", kMeshRangesSize, [&](auto& s) { TransferMeshRanges(s, &dply, 0, 1); }},
  };
  for (const Case& c : cases) {
    Atlas::Strm_MemoryStream s;
    c.write(s);
    EXPECT_EQ(std::int32_t(s.GetSize()), c.size) << c.name;
  }
  // A size-bounded writer stops at the first field that does not fit.
  Atlas::Strm_MemoryStream bounded;
  // With a limit of 160 the output stops at 128 + 24 + 4 = 156 bytes. The four bytes left over
  // stay unwritten: the writer neither splits the next field nor pads up to the limit.
  TransferInstanceRecord(bounded, &ginf, 160, 1);
  EXPECT_EQ(bounded.GetSize(), 128u + 24 + 4);
}

// Gives the compared fields recognisable values, so that a field read out of step is likely to
// differ. The reals are exactly representable, which allows comparison without a tolerance. The
// name is a counted string: the length 4 in the first byte, then the letters with no terminator.
GroupInfoRecord SampleHeader() {
  GroupInfoRecord g;
  g.coordinateCount = 8;
  g.polygonCount = 6;
  for (int i = 0; i < 6; ++i) g.box[i] = float(i) - 2.5f;
  g.flags = 0x40000007;
  g.name[0] = 4;
  std::memcpy(g.name + 1, "Cube", 4);
  g.modeWord = 1234567;
  g.modeValue = -3;
  g.matrix1.m[3][0] = 10;
  g.matrix2.m[0][1] = 0.5;
  g.matrix3.m[3][2] = -7.25;
  g.matrix4.m[2][2] = 2;
  g.fileNumber1 = 3;
  g.fileNumber2 = 4;
  g.reserved854 = 99;
  return g;
}

// Leaves out reserved854 on purpose, since a short record does not deliver it and the caller
// checks it separately. All 32 name bytes are compared, including those after the counted letters,
// so the unused tail has to match too.
bool SameHeader(const GroupInfoRecord& a, const GroupInfoRecord& b) {
  return a.coordinateCount == b.coordinateCount && a.polygonCount == b.polygonCount &&
         std::memcmp(a.box, b.box, sizeof a.box) == 0 && a.flags == b.flags &&
         std::memcmp(a.name, b.name, 32) == 0 && a.modeWord == b.modeWord && a.modeValue == b.modeValue &&
         a.matrix1.Equals(b.matrix1) && a.matrix2.Equals(b.matrix2) && a.matrix3.Equals(b.matrix3) &&
         a.matrix4.Equals(b.matrix4) && a.fileNumber1 == b.fileNumber1 && a.fileNumber2 == b.fileNumber2;
}

TEST(FactRecords, ShortAndLongRecordsAreReadFieldByFieldAndConsumedExactly) {
  GroupInfoRecord written = SampleHeader();
  Atlas::Strm_MemoryStream s;
  TransferObjectHeader(s, &written, 0, 1);
  ByteList bytes = Bytes(s);

  // 857 bytes: everything but the last reserved word.
  Chunk shorter(bytes, 857);
  GroupInfoRecord read;
  // A value other than the written 99, so that it can be seen whether the reader touched the word.
  // It must stay -1 although the position still advances to 857: a remainder too short for a field
  // is consumed but not stored.
  read.reserved854 = -1;
  TransferObjectHeader(shorter.stream, &read, 857, 0);
  EXPECT_TRUE(SameHeader(read, written));
  EXPECT_EQ(read.reserved854, -1);
  EXPECT_EQ(shorter.stream.GetPosition(), 857u);

  // A longer, newer record: the excess is skipped.
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6});
  Chunk longer(bytes, bytes.size());
  GroupInfoRecord all;
  TransferObjectHeader(longer.stream, &all, std::int32_t(bytes.size()), 0);
  EXPECT_TRUE(SameHeader(all, written));
  EXPECT_EQ(all.reserved854, 99);
  EXPECT_EQ(longer.stream.GetPosition(), bytes.size());

  // A chunk that says more than the stream holds raises the stream's error.
  Atlas::Strm_MemoryStream cut(bytes.data(), 100);
  GroupInfoRecord partial;
  EXPECT_THROW(TransferObjectHeader(cut, &partial, kGroupInfoSize, 0), Atlas::FS_EndOfDataX);
}

TEST(FactRecords, MaterialAttributesEndingBeforeFlagWordThree) {
  // When the record ends before flags3, the reader derives the word from the fourth real: 2.5 is
  // positive and gives 0x2000, while 0 and -1 give 0. In the last case flags3 itself is present,
  // so 0x0100 is kept and 0x2000 is not added, although the real is again 2.5.
  struct Case {
    std::int32_t size;
    float fourth;
    std::uint32_t stored, expected;
  } cases[] = {
      {200, 0.0f, 0, 0},
      {200, 2.5f, 0, 0x2000},
      {250, -1.0f, 0, 0},
      {kMaterialAttributesSize, 2.5f, 0x0100, 0x0100},  // a whole record keeps its own word
  };
  for (const Case& c : cases) {
    MaterialAttributes written;
    written.reals176[3] = c.fourth;
    written.flags3 = c.stored;
    Atlas::Strm_MemoryStream s;
    TransferMaterialAttributes(s, &written, 0, 1);
    Chunk chunk(Bytes(s), std::size_t(c.size));
    MaterialAttributes read;
    TransferMaterialAttributes(chunk.stream, &read, c.size, 0);
    EXPECT_EQ(read.flags3, c.expected) << c.size << " " << c.fourth;
    EXPECT_EQ(read.reals176[3], c.fourth);
    EXPECT_EQ(chunk.stream.GetPosition(), std::uint32_t(c.size));
  }

  // Stopping after the first field keeps every later default.
  MaterialAttributes written;
  written.flags1 = 0x1234;
  written.real14 = 3;
  written.word132 = 77;
  Atlas::Strm_MemoryStream s;
  TransferMaterialAttributes(s, &written, 0, 1);
  // Two bytes cover flags1 and nothing else, so the 3 and the 77 written after it must not arrive.
  Chunk chunk(Bytes(s), 2);
  MaterialAttributes read;
  TransferMaterialAttributes(chunk.stream, &read, 2, 0);
  MaterialAttributes expected;
  expected.flags1 = 0x1234;
  Atlas::Strm_MemoryStream a, b;
  // Writing both records out again and comparing the bytes covers every stored field at once,
  // without naming each one.
  TransferMaterialAttributes(a, &read, 0, 1);
  TransferMaterialAttributes(b, &expected, 0, 1);
  EXPECT_EQ(Bytes(a), Bytes(b));
}

TEST(FactRecords, LinkAndJointRecordsUnderTheSizeRule) {
  LinkFileRecord link;
  link.jointType = 5;
  link.loff[1] = 2.5;
  link.pres[2] = 3;
  Atlas::Strm_MemoryStream s;
  TransferObjectTransformRecord(s, &link, 0, 1);
  Chunk two(Bytes(s), 2);
  LinkFileRecord read;
  TransferObjectTransformRecord(two.stream, &read, 2, 0);
  EXPECT_EQ(read.jointType, 5);
  EXPECT_EQ(read.loff[1], 0);
  // 1 is the default of this element, not something read: the written record held 3, which lies
  // beyond the two bytes given.
  EXPECT_EQ(read.pres[2], 1);
  EXPECT_EQ(two.stream.GetPosition(), 2u);
  // A vector is read whole or not at all.
  Chunk partVector(Bytes(s), 2 + 36 * 4 + 20);
  LinkFileRecord read2;
  TransferObjectTransformRecord(partVector.stream, &read2, 2 + 36 * 4 + 20, 0);
  EXPECT_EQ(read2.loff[0], 0);
  EXPECT_EQ(read2.loff[1], 0);

  JointFileRecord joint;
  joint.jointType = 3;
  joint.jointFlags = 1u << 7;
  joint.grvt[2] = -9.81;
  Atlas::Strm_MemoryStream j;
  TransferJointRecord(j, &joint, 0, 1);
  ByteList bytes = Bytes(j);
  // Eight bytes of a pattern no field should show stand for a longer record; the reader must step
  // over them to reach 208.
  bytes.insert(bytes.end(), 8, 0xAB);
  Chunk longer(bytes, 208);
  JointFileRecord back;
  TransferJointRecord(longer.stream, &back, 208, 0);
  EXPECT_EQ(back.jointType, 3);
  EXPECT_EQ(back.jointFlags, 1u << 7);
  EXPECT_EQ(back.grvt[2], -9.81);
  EXPECT_EQ(longer.stream.GetPosition(), 208u);
}

TEST(FactRecords, ABoxHoldingAnUndefinedFloatIsTheUnitBox) {
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    FileInfoRecord info;
    info.coordinateCount = 12;
    // Only boxMin[1] is undefined, yet the good 1 and 4 are discarded as well: the box is replaced
    // as a whole, never repaired one float at a time.
    info.boxMin[0] = 1;
    info.boxMin[1] = bad;
    info.boxMax[2] = 4;
    info.reserved = 0;
    Atlas::Strm_MemoryStream s;
    TransferFileInfo(s, &info, 0, 1);
    ASSERT_EQ(s.GetSize(), std::uint32_t(kFileInfoSize));
    s.SetPosition(0);
    FileInfoRecord read;
    // The written record holds 0 here, so the 5 disappears only if reading carries on past the
    // replaced box.
    read.reservedFloats[2] = 5;
    TransferFileInfo(s, &read, kFileInfoSize, 0);
    EXPECT_EQ(read.coordinateCount, 12);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(read.boxMin[i], -0.5f);
      EXPECT_EQ(read.boxMax[i], 0.5f);
    }
    // The fields after the box are read in step.
    EXPECT_EQ(read.reservedFloats[2], 0.0f);
    EXPECT_EQ(s.GetPosition(), s.GetSize());
  }
}

TEST(FactRecords, MeshRangesReadOnlyWholeTriples) {
  MeshRangesRecord ranges;
  ranges.word0 = 2;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) ranges.triples[i][j] = 10 * i + j + 1;
  Atlas::Strm_MemoryStream s;
  TransferMeshRanges(s, &ranges, 0, 1);
  // 4 + 12 + 8 = 24 bytes: the leading word, one whole triple and two thirds of the next. The
  // bytes of 11 and 12 are there, but triples[1] stays at 0 because its third number is missing;
  // the 8 bytes are still consumed.
  Chunk chunk(Bytes(s), 4 + 12 + 8);
  MeshRangesRecord read;
  TransferMeshRanges(chunk.stream, &read, 24, 0);
  EXPECT_EQ(read.triples[0][2], 3);
  EXPECT_EQ(read.triples[1][0], 0);
  EXPECT_EQ(chunk.stream.GetPosition(), 24u);
}

}  // namespace
