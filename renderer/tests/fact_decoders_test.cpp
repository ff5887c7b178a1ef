/*
 * Feeds generated big-endian records to the decoders and compares what a buffered stream, a
 * directly read file and a memory cursor make of the same bytes. AllForms does the comparison
 * runs: it stores the bytes in a scratch file, runs the three decoders on copies of one starting
 * record and returns the results in the order stream, file, memory. The tests then check chosen
 * fields against the raw bytes at their offsets, and shorten or lengthen the record to see which
 * fields keep their starting values. A decoder that allocates leaves the block to the test, which
 * releases it. Other tests cover the 12-byte reals, lengths the file cannot hold and the readers
 * of single values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "renderer/Source/UMemory.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer_fixture.h"

namespace {

// The factor 37 is odd, so within any 256 consecutive bytes no value repeats, and a field read
// from a wrong offset or in the wrong byte order shows up. Pattern(3) is 1, 38, 75. The same
// arguments give the same bytes, so tests call it again for expected values.
std::vector<std::uint8_t> Pattern(std::size_t n, int seed = 1) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + seed);
  return bytes;
}

// Does no range check: `at + 3` must lie inside the vector. With Pattern bytes, offset 14 gives 7,
// 44, 81, 118, that is 0x072C5176.
std::uint32_t BE32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Decodes the same bytes through the stream, file and memory forms; each
// record starts from `initial` and each source must end `length` bytes on.
class FactTest : public RendererTest {
 protected:
  // `length` is the length the decoder is told and may differ from bytes.size(). It may exceed it
  // by up to 16, the padding added here. Blocks the decoders allocate are not freed here; the
  // caller releases them from all three results.
  template <class Record>
  std::vector<Record> AllForms(const std::vector<std::uint8_t>& bytes, const Record& initial, std::int64_t length,
                               void (*stream)(UFFileRec*, Record*, std::int64_t),
                               void (*file)(UFFileRec*, Record*, std::int64_t),
                               void (*memory)(const unsigned char**, Record*, std::int64_t)) {
    std::vector<std::uint8_t> padded = bytes;
    padded.resize(bytes.size() + 16, 0xEE);  // what follows the record
    WriteBytes(Scratch() + "record", padded);
    std::vector<Record> out(3, initial);

    UFFileRec* rec = nullptr;
    UFGetPathFile((Scratch() + "record").c_str(), &rec);
    EXPECT_TRUE(OpenInFile(rec));
    stream(rec, &out[0], length);
    // The position must follow the stated length, not the size of the fields decoded: a 300-byte
    // record with 260 known bytes ends at 300, and a 1-byte record ends at 1. Otherwise whatever
    // follows the record would be read from the wrong place.
    EXPECT_EQ(GetInFilePos(rec), length);
    CloseInFile(rec);

    // The same file record is opened a second time, so the buffered reader has to be closed first.
    // This form has its own position function.
    UFOpenR(rec);
    file(rec, &out[1], length);
    EXPECT_EQ(UFGetPos(rec), length);
    UFReleaseFile(rec);

    const unsigned char* cursor = padded.data();
    memory(&cursor, &out[2], length);
    EXPECT_EQ(cursor, padded.data() + length);
    return out;
  }
};

// The first two bytes hold the sign and a 15-bit exponent biased by 0x3FFF; the mantissa starts at
// byte 4 with an explicit integer bit. For {0xC0, 0x00, 0xC0} the sign is set, the exponent is
// 0x4000 - 0x3FFF = 1 and the mantissa is 1.5, giving -3.0. An exponent of all ones gives an
// infinity even with the nonzero mantissa 0x12, not a NaN.
TEST(ExtendedRealTest, DecodesTheStoredForm) {
  struct Case {
    std::uint8_t b0, b1, b4;
    double want;
  } cases[] = {
      {0x3F, 0xFF, 0x80, 1.0},
      {0x40, 0x00, 0x80, 2.0},
      {0xC0, 0x00, 0xC0, -3.0},
      {0x80, 0x00, 0x00, 0.0},
      {0x7F, 0xFF, 0x12, HUGE_VAL},
      {0xFF, 0xFF, 0x00, -HUGE_VAL},
  };
  for (const Case& c : cases) {
    unsigned char b[12] = {c.b0, c.b1, 0xAA, 0xBB, c.b4, 0, 0, 0, 0, 0, 0, 0};  // bytes 2-3 unused
    double v = ConvertFloat12To8(b);
    EXPECT_EQ(v, c.want);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is tested apart: the stored negative
    // zero {0x80, 0x00, 0x00} must come out as plain zero.
    EXPECT_FALSE(v == 0.0 && std::signbit(v));
  }
  // Exponent 0x3FFD means 2^-2 and the mantissa is about 1.3333, so the value is about 0.3333. All
  // eight mantissa bytes matter here, unlike in the table above.
  unsigned char third[12] = {0x3F, 0xFD, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAB};
  EXPECT_NEAR(ConvertFloat12To8(third), 1.0 / 3.0, 1e-15);
}

TEST_F(FactTest, TheThreeFormsAgreeOnAGroupAttributeRecord) {
  std::vector<std::uint8_t> bytes = Pattern(260);
  GATRRecord defaults;
  InitGATR(&defaults);
  auto records = AllForms<GATRRecord>(bytes, defaults, 260, ReadGATR, ReadFileGATR, UnpackGATR);
  EXPECT_EQ(std::memcmp(&records[0], &records[1], sizeof(GATRRecord)), 0);
  EXPECT_EQ(std::memcmp(&records[0], &records[2], sizeof(GATRRecord)), 0);
  const GATRRecord& r = records[0];
  // Bytes 1 and 38 give 0x0126, which also differs from the default 0x2200; the next test relies
  // on that difference.
  EXPECT_EQ(r.flags0, static_cast<std::int16_t>((bytes[0] << 8) | bytes[1]));
  EXPECT_EQ(r.colour2.alpha, bytes[2]);  // colours as stored
  EXPECT_EQ(r.colour2.blue, bytes[5]);
  // Reals are compared by their bits because arbitrary pattern bytes may form a NaN, which does
  // not compare equal to itself.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(r.real14), BE32At(bytes, 14));
  EXPECT_EQ(static_cast<std::uint32_t>(r.int132), BE32At(bytes, 132));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(r.real256), BE32At(bytes, 256));
  EXPECT_FALSE(UEAborted());
}

TEST_F(FactTest, ShortRecordsKeepDefaultsAndLongOnesSkipTheExcess) {
  GATRRecord defaults;
  InitGATR(&defaults);
  EXPECT_EQ(defaults.flags0, 0x2200);
  EXPECT_EQ(defaults.colour196.red, 128);
  EXPECT_FLOAT_EQ(defaults.real256, 0.2f);
  std::vector<std::uint8_t> bytes = Pattern(300);
  // The lengths sit on field edges: 1 cuts the first 16-bit field, 78 ends just after real74, 79
  // cuts flags78 in half, 80 completes it, and 300 leaves 40 bytes to skip.
  for (std::int64_t length : {1, 78, 79, 80, 300}) {
    std::vector<std::uint8_t> stored(bytes.begin(), bytes.begin() + length);
    auto records = AllForms<GATRRecord>(stored, defaults, length, ReadGATR, ReadFileGATR, UnpackGATR);
    EXPECT_EQ(std::memcmp(&records[0], &records[2], sizeof(GATRRecord)), 0) << length;
    EXPECT_EQ(std::memcmp(&records[1], &records[2], sizeof(GATRRecord)), 0) << length;
    const GATRRecord& r = records[0];
    // Each of these lines checks both directions: a field equals its default exactly when the
    // record ends before the field does. This works only while the pattern bytes at that offset
    // differ from the default.
    EXPECT_EQ(r.flags0 == defaults.flags0, length < 2) << length;
    EXPECT_EQ(r.real74 == defaults.real74, length < 78) << length;
    EXPECT_EQ(r.flags78 == defaults.flags78, length < 80) << length;
    EXPECT_EQ(std::memcmp(&r.colour80, &defaults.colour80, 4) == 0, length < 84) << length;
    EXPECT_EQ(r.real256 == defaults.real256, length < 260) << length;
  }
}

TEST_F(FactTest, GroupInformationMatricesAreReadWholeOrNotAtAll) {
  GINFRecord defaults;
  InitGINF(&defaults);
  EXPECT_EQ(defaults.infoFlags, 0x40000000u);
  EXPECT_EQ(defaults.matrix3[2][2], 1.0);
  std::vector<std::uint8_t> bytes = Pattern(858);
  // Sixteen 12-byte values take 192 bytes, so a matrix following value76 runs from 78 to 270.
  // Length 100 holds 22 bytes of it and 269 lacks one byte; in both cases the whole matrix stays
  // at its default, though the bytes still count as consumed.
  for (std::int64_t length : {100, 269, 270, 858}) {
    std::vector<std::uint8_t> stored(bytes.begin(), bytes.begin() + length);
    auto records = AllForms<GINFRecord>(stored, defaults, length, ReadGINF, ReadFileGINF, UnpackGINF);
    EXPECT_EQ(std::memcmp(&records[0], &records[2], sizeof(GINFRecord)), 0);
    EXPECT_EQ(std::memcmp(&records[1], &records[2], sizeof(GINFRecord)), 0);
    const GINFRecord& r = records[0];
    // Bytes 253 and 34 give 0xFD22, which is -734 as a signed 16-bit value.
    EXPECT_EQ(r.value76, static_cast<std::int16_t>((bytes[76] << 8) | bytes[77]));
    EXPECT_EQ(std::memcmp(&r.matrix1, &defaults.matrix1, sizeof(XMatrix4)) == 0, length < 270) << length;
    EXPECT_EQ(r.value854 == defaults.value854, length < 858) << length;
    EXPECT_EQ(std::memcmp(r.name, bytes.data() + 40, 32), 0);
  }
  // Here the starting values come from the test and not from an Init function: 127 bytes are too
  // few to reach infoFlags, so the 5 must survive.
  GIMNRecord gimn{};
  gimn.infoFlags = 5;
  auto shortRecords = AllForms<GIMNRecord>(Pattern(127), gimn, 127, ReadGIMN, ReadFileGIMN, UnpackGIMN);
  EXPECT_EQ(shortRecords[0].infoFlags, 5u);
  EXPECT_EQ(shortRecords[0].matrix1[0][0], 0.0);
}

TEST_F(FactTest, ExtendedMatrixValuesConvert) {
  // A TMAP whose first matrix holds 1.0 on its diagonal and -3.0 elsewhere.
  ByteWriter w;
  // The matrix starts at offset 70 and ends at 70 + 192 = 262.
  w.Zeros(70);
  for (int i = 0; i < 16; ++i) {
    // Multiples of 5 (0, 5, 10, 15) are the diagonal of a 4 by 4 matrix stored as one run.
    if (i % 5 == 0) {
      w.BE16(0x3FFF).BE16(0).BE32(0x80000000u).BE32(0);
    } else {
      w.BE16(0xC000).BE16(0).BE32(0xC0000000u).BE32(0);
    }
  }
  std::vector<std::uint8_t> bytes = w.Bytes();
  // Fills up to 988 bytes with 726 pattern bytes; the resize to 1000 then adds 12 excess bytes for
  // the decoders to skip.
  std::vector<std::uint8_t> rest = Pattern(988 - bytes.size());
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  bytes.resize(1000, 0x55);
  TMAPRecord defaults;
  InitTMAP(&defaults);
  EXPECT_EQ(defaults.triple664[0], 1.0);
  EXPECT_EQ(defaults.triple952[2], 1.0);
  EXPECT_EQ(defaults.triple916[1], 0.0);
  EXPECT_EQ(defaults.int614, 1);
  auto records = AllForms<TMAPRecord>(bytes, defaults, 1000, ReadTMAP, ReadFileTMAP, UnpackTMAP);
  EXPECT_EQ(std::memcmp(&records[0], &records[1], sizeof(TMAPRecord)), 0);
  EXPECT_EQ(std::memcmp(&records[0], &records[2], sizeof(TMAPRecord)), 0);
  EXPECT_EQ(records[0].matrix1[0][0], 1.0);
  EXPECT_EQ(records[0].matrix1[0][1], -3.0);
  EXPECT_EQ(records[0].matrix1[3][3], 1.0);
  Matrix4 plain;
  XMatrix4ToMatrix4(&records[0].matrix1, &plain);
  EXPECT_EQ(plain[2][1], -3.0);
  XMatrix4 back;
  Matrix4ToXMatrix4(&plain, &back);
  EXPECT_EQ(std::memcmp(&back, &records[0].matrix1, sizeof back), 0);
}

TEST_F(FactTest, ShaderDataIsAllocatedOnlyWhenTheRecordHoldsIt) {
  ByteWriter fixed;
  // After the 64 matrix bytes come 2.0, 1.0, 7, 8 and, at offset 80, a data length of 40. The
  // record ends at 84, so the stated 40 bytes are not there and the decoded dataLength must be 0.
  fixed.Zeros(64).BE32(0x40000000).BE32(0x3F800000).BE32(7).BE32(8).BE32(40);
  std::vector<std::uint8_t> noData = fixed.Bytes();
  SHADRecord seed{};
  std::uint64_t countBefore;
  GetMemoryStats(nullptr, nullptr, nullptr, &countBefore);
  auto records = AllForms<SHADRecord>(noData, seed, 84, ReadSHAD, ReadFileSHAD, UnpackSHAD);
  for (const SHADRecord& r : records) {
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.dataLength, 0u);
    EXPECT_EQ(r.real64, 2.0f);
    EXPECT_EQ(r.value76, 8);
  }
  std::uint64_t countAfter;
  GetMemoryStats(nullptr, nullptr, nullptr, &countAfter);
  // Covers all three forms, so opening and closing their files must leave the count unchanged too.
  EXPECT_EQ(countAfter, countBefore);

  std::vector<std::uint8_t> withData = noData;
  std::vector<std::uint8_t> data = Pattern(40, 9);
  withData.insert(withData.end(), data.begin(), data.end());
  // 84 fixed and 40 data bytes make 124; the last 6 of the 130 come from the padding in AllForms
  // and must be skipped.
  records = AllForms<SHADRecord>(withData, seed, 130, ReadSHAD, ReadFileSHAD, UnpackSHAD);
  for (const SHADRecord& r : records) {
    ASSERT_NE(r.data, nullptr);
    EXPECT_EQ(r.dataLength, 40u);
    EXPECT_EQ(GetBlockSize(r.data), 40u);
    EXPECT_EQ(std::memcmp(r.data, data.data(), 40), 0);
    ReleaseMemoryBlock(r.data);
  }

  // 70 bytes: the fixed part is incomplete, the defaults stand and no data is read.
  records = AllForms<SHADRecord>(withData, seed, 70, ReadSHAD, ReadFileSHAD, UnpackSHAD);
  for (const SHADRecord& r : records) {
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.dataLength, 0u);
    EXPECT_EQ(r.real64, 2.0f);
    EXPECT_EQ(r.real68, 1.0f);
    // The stored bytes hold 7 here, so 0 shows that the field was not read.
    EXPECT_EQ(r.value72, 0);
    EXPECT_EQ(r.matrix[3][3], 0.0f);  // the matrix group fitted
  }
}

TEST_F(FactTest, VariableRecords) {
  // Entries take 20 bytes each, so 45 bytes hold two and leave 5 over, which are consumed but not
  // decoded. The count comes from the length alone; 19 bytes give no entry and no allocation.
  std::vector<std::uint8_t> bytes = Pattern(45);
  MORFRecord morf{};
  auto morfs = AllForms<MORFRecord>(bytes, morf, 45, ReadMORF, ReadFileMORF, UnpackMORF);
  for (const MORFRecord& r : morfs) {
    EXPECT_EQ(r.count, 2);
    ASSERT_NE(r.entries, nullptr);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.entries[1].weight), BE32At(bytes, 20));
    EXPECT_EQ(static_cast<std::uint32_t>(r.entries[1].normalOffset), BE32At(bytes, 36));
    ReleaseMemoryBlock(r.entries);
  }
  morfs = AllForms<MORFRecord>(bytes, morf, 19, ReadMORF, ReadFileMORF, UnpackMORF);
  for (const MORFRecord& r : morfs) {
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.entries, nullptr);
  }

  // GLEX takes an unsigned length; run its forms by hand.
  WriteBytes(Scratch() + "glex", Pattern(12));
  UFFileRec* file = nullptr;
  UFGetPathFile((Scratch() + "glex").c_str(), &file);
  ASSERT_TRUE(OpenInFile(file));
  GLEXRecord glex{};
  // A zero length must neither allocate nor move the position; the next read therefore still
  // starts at byte 0.
  ReadGLEX(file, &glex, 0);
  EXPECT_EQ(glex.data, nullptr);
  EXPECT_EQ(GetInFilePos(file), 0);
  ReadGLEX(file, &glex, 12);
  ASSERT_NE(glex.data, nullptr);
  EXPECT_EQ(glex.length, 12u);
  EXPECT_EQ(glex.data[11], Pattern(12)[11]);
  // The next decode stores a new block in the same record, so this one has to be released before
  // its pointer is overwritten.
  ReleaseMemoryBlock(glex.data);
  CloseInFile(file);
  UFOpenR(file);
  ReadFileGLEX(file, &glex, 12);
  EXPECT_EQ(glex.data[0], Pattern(12)[0]);
  ReleaseMemoryBlock(glex.data);
  UFReleaseFile(file);
  std::vector<std::uint8_t> mem = Pattern(12);
  const unsigned char* cursor = mem.data();
  UnpackGLEX(&cursor, &glex, 12);
  EXPECT_EQ(cursor, mem.data() + 12);
  EXPECT_EQ(glex.data[5], mem[5]);
  ReleaseMemoryBlock(glex.data);
}

// A length from the file that the file cannot hold is a short read, reported
// before anything is allocated for it.
TEST_F(FactTest, LengthsBeyondTheDataAllocateNothing) {
  constexpr std::uint32_t kHuge = 64u << 20;  // fits the budget, not the file
  struct Case {
    const char* name;
    // Wraps decoders of different record types in one signature; each wrapper also checks that its
    // record was left without a block.
    void (*decode)(UFFileRec*, std::uint32_t);
    bool stream;
    const char* id;
  } cases[] = {
      {"GLEX stream",
       [](UFFileRec* f, std::uint32_t n) {
         GLEXRecord r{};
         ReadGLEX(f, &r, n);
         EXPECT_EQ(r.data, nullptr);
         EXPECT_EQ(r.length, 0u);
       },
       true, "BFIO 3"},
      {"GLEX file",
       [](UFFileRec* f, std::uint32_t n) {
         GLEXRecord r{};
         ReadFileGLEX(f, &r, n);
         EXPECT_EQ(r.data, nullptr);
       },
       false, "ANIO 15"},
      {"MORF stream",
       [](UFFileRec* f, std::uint32_t n) {
         MORFRecord r{};
         ReadMORF(f, &r, n);
         EXPECT_EQ(r.entries, nullptr);
         EXPECT_EQ(r.count, 0);
       },
       true, "BFIO 6"},
      {"MORF file",
       [](UFFileRec* f, std::uint32_t n) {
         MORFRecord r{};
         ReadFileMORF(f, &r, n);
         EXPECT_EQ(r.entries, nullptr);
       },
       false, "ANIO 15"},
      {"SHAD data stream",
       [](UFFileRec* f, std::uint32_t n) {
         SHADRecord r{};
         ReadSHAD(f, &r, n);
         EXPECT_EQ(r.data, nullptr);
       },
       true, "BFIO 3"},
  };
  for (const Case& c : cases) {
    // The previous case ended in an error, and the id compared below must belong to this case
    // alone.
    UEInitialize();
    // A SHAD record's data length word stands at offset 80 of its fixed part.
    std::vector<std::uint8_t> bytes = Pattern(16);
    if (std::string(c.name).rfind("SHAD", 0) == 0) {
      ByteWriter fixed;
      fixed.Zeros(80).BE32(kHuge);
      bytes = fixed.Bytes();
    }
    WriteBytes(Scratch() + "short", bytes);
    UFFileRec* file = nullptr;
    UFGetPathFile((Scratch() + "short").c_str(), &file);
    if (c.stream) {
      ASSERT_TRUE(OpenInFile(file));
    } else {
      UFOpenR(file);
    }
    std::uint64_t before = 0, after = 0;
    // Taken after the file is open and again before it is closed, so that only what the decoder
    // allocates can change the figure.
    GetMemoryStats(nullptr, nullptr, &before, nullptr);
    // The extra 84 covers the SHAD fixed part, leaving exactly kHuge for its data, which matches
    // the length word. For the other decoders it is just a length far beyond the 16 bytes in the
    // file.
    c.decode(file, kHuge + 84);
    GetMemoryStats(nullptr, nullptr, &after, nullptr);
    EXPECT_EQ(after, before) << c.name;
    EXPECT_EQ(ErrorId(), c.id) << c.name;
    if (c.stream) CloseInFile(file);
    UFReleaseFile(file);
  }
}

TEST_F(FactTest, OutlineAndBlurDefaults) {
  GOUTRecord gout;
  InitGOUT(&gout);
  EXPECT_EQ(gout.colour12.alpha, 255);
  EXPECT_EQ(gout.colour12.red, 0);
  EXPECT_EQ(gout.real24, 1.0f);
  GBLRRecord gblr;
  InitGBLR(&gblr);
  EXPECT_EQ(gblr.matrix[1][1], 1.0);
  EXPECT_EQ(gblr.matrix[1][2], 0.0);
  auto blurs = AllForms<GBLRRecord>(Pattern(204), gblr, 204, ReadGBLR, ReadFileGBLR, UnpackGBLR);
  EXPECT_EQ(std::memcmp(&blurs[0], &blurs[1], sizeof gblr), 0);
  EXPECT_EQ(std::memcmp(&blurs[0], &blurs[2], sizeof gblr), 0);
  GBMNRecord gbmn{};
  auto shortBlurs = AllForms<GBMNRecord>(Pattern(140), gbmn, 140, ReadGBMN, ReadFileGBMN, UnpackGBMN);
  EXPECT_EQ(std::memcmp(&shortBlurs[0], &shortBlurs[2], sizeof gbmn), 0);
  TMMNRecord tmmn{};
  auto shortMaps = AllForms<TMMNRecord>(Pattern(256), tmmn, 256, ReadTMMN, ReadFileTMMN, UnpackTMMN);
  EXPECT_EQ(std::memcmp(&shortMaps[0], &shortMaps[1], sizeof tmmn), 0);
  // In this shorter record value626 is stored in the last two of the 256 bytes, 0xB7 and 0xDC, so
  // the number in its name is not its offset here.
  EXPECT_EQ(shortMaps[0].value626, static_cast<std::int16_t>((Pattern(256)[254] << 8) | Pattern(256)[255]));
}

TEST_F(FactTest, ValueReadersAndTheirStreamErrors) {
  UFFileRec* out = nullptr;
  UFGetPathFile((Scratch() + "values").c_str(), &out);
  ASSERT_TRUE(CreateOutFile(out, 0, 0));
  WriteType(out, Atlas::MakeFourCC("GATR"));
  Matrix4 m;
  IdentityMatrix4(&m);
  // An entry off the diagonal makes the matrix asymmetric, so a swap of rows and columns would not
  // pass.
  m[3][0] = -7.5;
  WriteMatrix4(out, &m);
  // What follows has no markers between values: the readers below must consume it in exactly this
  // order, a 16-bit and a 32-bit value, three floats, then four 16-bit values for the rectangle.
  WriteInt(out, 3);
  WriteLong(out, 99);
  WriteReal(out, 1.0f);
  WriteReal(out, 2.0f);
  WriteReal(out, 3.0f);
  WriteInt(out, -1);
  WriteInt(out, 2);
  WriteInt(out, 3);
  WriteInt(out, 4);
  CloseOutFile(out);
  UFReleaseFile(out);

  UFFileRec* in = nullptr;
  UFGetPathFile((Scratch() + "values").c_str(), &in);
  ASSERT_TRUE(OpenInFile(in));
  EXPECT_EQ(ReadType(in), Atlas::MakeFourCC("GATR"));
  Matrix4 back;
  ReadMatrix4(in, &back);
  EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0);
  std::int16_t kind;
  std::int32_t value;
  ReadImageHeader(in, &kind, &value);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(value, 99);
  float xyz[3];
  ReadCoordinate(in, xyz);
  EXPECT_EQ(xyz[2], 3.0f);
  SRect r;
  ReadSRect(in, &r);
  EXPECT_EQ(r.top, -1);
  EXPECT_EQ(r.right, 4);
  // Shows that everything up to here was read without error; the rectangle used up the file, so
  // the read below finds no bytes left.
  EXPECT_FALSE(UEAborted());
  double more[3];
  ReadDCoordinate(in, more);
  EXPECT_EQ(ErrorId(), "BFIO 6");  // a short source is reported by the stream
  CloseInFile(in);
  UFReleaseFile(in);

  std::vector<std::uint8_t> mem = ByteWriter().BE64(std::bit_cast<std::uint64_t>(2.5)).BE32(0x3F800000).Bytes();
  const unsigned char* cursor = mem.data();
  double d;
  // The backward form reverses the 8 stored bytes, turning a big-endian double into a
  // little-endian host's own order. The forward form below keeps the order, so 0x3F stays first.
  // Together they move the cursor by 8 + 4 = 12.
  UnpackBlockBackward(&cursor, &d, 8);
  EXPECT_EQ(d, 2.5);
  unsigned char raw[4];
  UnpackBlockForward(&cursor, raw, 4);
  EXPECT_EQ(raw[0], 0x3F);
  EXPECT_EQ(cursor, mem.data() + 12);
}

}  // namespace
