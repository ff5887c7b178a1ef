#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "renderer/services/files/BufferedFile.h"
#include "renderer_fixture.h"

namespace {

std::string Str(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class StreamTest : public RendererTest {
 protected:
  UFFileRec* Input(const std::vector<std::uint8_t>& bytes) {
    WriteBytes(Scratch() + "in", bytes);
    UFFileRec* file = nullptr;
    UFGetPathFile((Scratch() + "in").c_str(), &file);
    EXPECT_TRUE(OpenInFile(file));
    return file;
  }
  UFFileRec* Output() {
    UFFileRec* file = nullptr;
    UFGetPathFile((Scratch() + "out").c_str(), &file);
    EXPECT_TRUE(CreateOutFile(file, Atlas::MakeFourCC("TWAR"), Atlas::MakeFourCC("TWDI")));
    return file;
  }
  void CloseInput(UFFileRec* file) {
    CloseInFile(file);
    UFReleaseFile(file);
  }
  std::vector<std::uint8_t> CloseOutput(UFFileRec* file) {
    CloseOutFile(file);
    UFReleaseFile(file);
    return ReadBytes(Scratch() + "out");
  }
};

TEST_F(StreamTest, BigEndianWritesReadBack) {
  UFFileRec* out = Output();
  WriteInt(out, -2);
  WriteLong(out, 0x12345678);
  std::int64_t patched = GetOutFilePos(out);
  WriteLong(out, 0);  // patched below
  WriteReal(out, 1.5f);
  WriteReal(out, std::numeric_limits<float>::infinity());
  WriteReal(out, std::nanf(""));
  WriteDouble(out, -2.25);
  WriteDouble(out, -std::numeric_limits<double>::infinity());
  WriteMedium(out, 0xAABBCCDD);
  WriteByte(out, 0x1FF);
  WriteLong2(out, 0x01020304);
  WriteLongLong2(out, 0x0102030405060708LL);
  WriteReal2(out, 2.0f);
  WriteDouble2(out, 4.0);
  WriteText(out, PS("name"));
  WriteString(out, PS("raw"));
  InsertLong(out, -77, patched);
  EXPECT_EQ(GetOutFilePos(out), 2 + 4 + 4 + 4 * 3 + 8 * 2 + 3 + 1 + 4 + 8 + 4 + 8 + 5 + 3);
  std::vector<std::uint8_t> bytes = CloseOutput(out);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(bytes[2], 0x12);  // most significant byte first

  UFFileRec* in = Input(bytes);
  EXPECT_EQ(ReadInt(in), -2);
  EXPECT_EQ(ReadLong(in), 0x12345678);
  EXPECT_EQ(ReadLong(in), -77);
  EXPECT_EQ(ReadReal(in), 1.5f);
  EXPECT_EQ(ReadUnsignedLong(in), 0u);  // infinity was written as 0.0
  EXPECT_EQ(ReadReal(in), 0.0f);        // and so was NaN
  EXPECT_EQ(ReadDouble(in), -2.25);
  EXPECT_EQ(ReadDouble(in), 0.0);
  EXPECT_EQ(ReadMedium(in), 0xBBCCDDu);
  EXPECT_EQ(ReadByte(in), 0xFF);
  EXPECT_EQ(ReadLong2(in), 0x01020304);
  EXPECT_EQ(ReadNum(in, -4), 0x05060708u);
  EXPECT_EQ(ReadNum(in, -4), 0x01020304u);
  unsigned char real2[4];
  ReadSmallBlockForward(in, real2, 4);
  float f;
  std::memcpy(&f, real2, 4);
  EXPECT_EQ(f, 2.0f);
  unsigned char double2[8];
  ReadSmallBlockForward(in, double2, 8);
  double d;
  std::memcpy(&d, double2, 8);
  EXPECT_EQ(d, 4.0);
  EXPECT_EQ(Str(ReadText(in)), "name");
  EXPECT_EQ(NextByte(in), 'r');
  EXPECT_EQ(ReadNum(in, 3), (std::uint32_t('r') << 16) | ('a' << 8) | 'w');
  EXPECT_TRUE(EndOfInput(in));
  EXPECT_FALSE(UEAborted());
  CloseInput(in);
}

TEST_F(StreamTest, ShortLongReportsItsModuleTagWhereverThePositionLies) {
  for (int size : {6, 31, 33, 34, 62, 70}) {
    UEInitialize();
    UFFileRec* in = Input(std::vector<std::uint8_t>(size, 1));
    SetInFilePos(in, size - 2);
    EXPECT_EQ(ReadLong(in), 0) << size;
    EXPECT_EQ(ErrorId(), "BFIO 6");
    EXPECT_NE(ErrorText().find("Error value: " + std::to_string(size - 2)), std::string::npos);
    UESetAborted(false);
    EXPECT_EQ(GetInFilePos(in), size - 2);
    EXPECT_EQ(ReadInt(in), 0x0101);  // the stream did not move
    CloseInput(in);
  }
}

TEST_F(StreamTest, EndOfStreamReadersAndPeeks) {
  UFFileRec* in = Input({1, 2, 3, 4, 5, 6, 7});
  SetInFilePos(in, 4);
  EXPECT_EQ(NextLong(in), 0u);  // 3 bytes left: no report
  SetInFilePos(in, 3);
  EXPECT_EQ(NextLong(in), 0x04050607u);
  EXPECT_EQ(GetInFilePos(in), 3);
  SetInFilePos(in, 100);
  EXPECT_EQ(GetInFilePos(in), 7);
  EXPECT_TRUE(EndOfInput(in));
  EXPECT_EQ(NextByte(in), 0);
  EXPECT_FALSE(UEAborted());
  EXPECT_EQ(ReadByte(in), 0);
  EXPECT_EQ(ErrorId(), "BFIO 7");
  CloseInput(in);
}

TEST_F(StreamTest, ShortDataCodesFollowTheByteOrder) {
  struct Case {
    int width;
    const char* code;
  } cases[] = {{1, "BFIO 7"}, {-1, "BFIO 7"}, {2, "BFIO 6"}, {4, "BFIO 6"}, {-2, "BFIO 5"}, {-4, "BFIO 5"}};
  for (const Case& c : cases) {
    UEInitialize();
    UFFileRec* in = Input({});
    EXPECT_EQ(ReadNum(in, c.width), 0u);
    EXPECT_EQ(ErrorId(), c.code) << c.width;
    CloseInput(in);
  }
  UEInitialize();
  UFFileRec* in = Input({1, 2, 3});
  EXPECT_EQ(ReadNum(in, 5), 0u);
  EXPECT_FALSE(UEAborted());
  ReadInt2(in);
  unsigned char b[2];
  ReadSmallBlockForward(in, b, 2);
  EXPECT_EQ(ErrorId(), "BFIO 5");
  CloseInput(in);
}

TEST_F(StreamTest, NonFiniteRealsReadAsZero) {
  UFFileRec* in = Input({0x7F, 0x80, 0, 0, 0x7F, 0xC0, 0, 0, 0xFF, 0x80, 0, 0, 0x3F, 0x80, 0, 0,
                         0x7F, 0xF0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ReadReal(in), 0.0f);
  EXPECT_EQ(ReadReal(in), 0.0f);
  EXPECT_EQ(ReadReal(in), 0.0f);
  EXPECT_EQ(ReadReal(in), 1.0f);
  EXPECT_EQ(ReadDouble(in), 0.0);
  CloseInput(in);
}

TEST_F(StreamTest, InsertRealKeepsTheBits) {
  UFFileRec* out = Output();
  WriteLong(out, 0);
  InsertReal(out, std::numeric_limits<float>::infinity(), 0);
  std::vector<std::uint8_t> bytes = CloseOutput(out);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x7F, 0x80, 0, 0}));
}

TEST_F(StreamTest, LinesEndAtEveryPairAndAreCutAt255) {
  UFFileRec* in = Input({'A', 'B', '\r', '\n', 'C', 'D', '\n', '\r', 'E', 'F'});
  EXPECT_EQ(Str(ReadLine(in)), "AB");
  EXPECT_EQ(Str(ReadLine(in)), "CD");
  EXPECT_EQ(Str(ReadLine(in)), "EF");
  EXPECT_TRUE(EndOfInput(in));
  CloseInput(in);
  std::vector<std::uint8_t> longLine(300, 'x');
  longLine.push_back('\n');
  longLine.push_back('\n');
  in = Input(longLine);
  EXPECT_EQ(ReadLine(in)[0], 255);
  EXPECT_EQ(ReadLine(in)[0], 45);
  EXPECT_EQ(ReadLine(in)[0], 0);  // the empty line
  CloseInput(in);
}

TEST_F(StreamTest, BlockReadsCrossWindowsAndZeroFillWhatIsMissing) {
  std::vector<std::uint8_t> bytes(kStreamWindowSize * 2 + 100);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  UFFileRec* in = Input(bytes);
  SkipBytes(in, 5);
  std::vector<std::uint8_t> got(bytes.size() - 5);
  ReadBlock(in, got.data(), got.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + 5));
  EXPECT_FALSE(UEAborted());
  SetInFilePos(in, static_cast<std::int64_t>(bytes.size()) - 4);
  unsigned char tail[10];
  std::memset(tail, 0xEE, sizeof tail);
  ReadBlock(in, tail, 10);
  EXPECT_EQ(tail[3], bytes.back());
  for (int i = 4; i < 10; ++i) EXPECT_EQ(tail[i], 0);
  EXPECT_EQ(ErrorId(), "BFIO 3");
  CloseInput(in);
}

TEST_F(StreamTest, ExtractLeavesTheStreamWhereItWas) {
  UFFileRec* in = Input({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(ReadInt(in), 0x0102);
  unsigned char b[3];
  ExtractBlock(in, b, 3, 5);
  EXPECT_EQ(b[0], 6);
  EXPECT_EQ(GetInFilePos(in), 2);
  EXPECT_EQ(ReadInt(in), 0x0304);
  CloseInput(in);
}

TEST_F(StreamTest, IffBlocks) {
  ByteWriter w;
  w.Text("FORM").BE32(100).Text("GRUP").BE32(100).Zeros(100).Text("NEXT");
  UFFileRec* in = Input(w.Bytes());
  std::int64_t remaining = 0;
  std::uint32_t tag = 0;
  EXPECT_FALSE(ParseIFF(in, &remaining, &tag));
  EXPECT_EQ(GetInFilePos(in), 0);
  remaining = 12;
  EXPECT_TRUE(ParseIFF(in, &remaining, &tag));
  EXPECT_EQ(tag, Atlas::MakeFourCC("FORM"));
  EXPECT_EQ(remaining, 8);
  std::uint32_t size, type;
  ReadFORM(in, &size, &type);
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(type, Atlas::MakeFourCC("GRUP"));
  EXPECT_EQ(SkipIFFBlock(in), 104u);
  EXPECT_EQ(ReadUnsignedLong(in), Atlas::MakeFourCC("NEXT"));
  CloseInput(in);
  in = Input(ByteWriter().BE32(1000).Zeros(10).Bytes());
  EXPECT_EQ(SkipIFFBlock(in), 1004u);
  EXPECT_TRUE(EndOfInput(in));
  CloseInput(in);
}

TEST_F(StreamTest, PatchesInsideAndBeforeTheBuffer) {
  UFFileRec* out = Output();
  std::vector<std::uint8_t> big(kStreamWindowSize + 10, 0xAB);
  WriteBlock(out, big.data(), big.size());  // straight to the file
  WriteLong(out, 1);                       // buffered
  std::int64_t buffered = GetOutFilePos(out) - 4;
  InsertLong(out, 0x0A0B0C0D, buffered);   // only the buffer changes
  InsertLong(out, 0x01020304, 8);          // before the buffer: straight to the file
  InsertLong2(out, 0x05060708, 16);
  InsertInt(out, 0x0E0F, 20);
  InsertLongLong2(out, 1, 24);
  WriteLong(out, 2);
  InsertLong(out, 3, GetOutFilePos(out) - 2);  // reaches past the position
  std::vector<std::uint8_t> bytes = CloseOutput(out);
  ASSERT_EQ(bytes.size(), big.size() + 10);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(bytes[11], 4);
  EXPECT_EQ(bytes[16], 8);  // little-endian
  EXPECT_EQ(bytes[20], 0x0E);
  EXPECT_EQ(bytes[24], 1);
  EXPECT_EQ(bytes[buffered], 0x0A);
  EXPECT_EQ(bytes[buffered + 3], 0x0D);
  EXPECT_EQ(bytes[buffered + 4], 0);
  EXPECT_EQ(bytes[buffered + 6], 0);
  EXPECT_EQ(bytes[buffered + 9], 3);
  EXPECT_EQ(bytes[12], 0xAB);
}

TEST_F(StreamTest, BlanksAndSizes) {
  UFFileRec* out = Output();
  WriteByte(out, 1);
  WriteBlank(out, 600000);
  WriteByte(out, 2);
  WriteBlank(out, 10);
  EXPECT_EQ(GetOutFileSize(out), 600012);
  SetOutFileSize(out, 600001);  // cut back to a saved length
  WriteByte(out, 3);
  std::vector<std::uint8_t> bytes = CloseOutput(out);
  ASSERT_EQ(bytes.size(), 600002u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[600000], 0);
  EXPECT_EQ(bytes[600001], 3);
}

TEST_F(StreamTest, OpenKeepsTheRestAndCreateEmpties) {
  WriteBytes(Scratch() + "out", std::vector<std::uint8_t>(1000, 9));
  UFFileRec* out = nullptr;
  UFGetPathFile((Scratch() + "out").c_str(), &out);
  ASSERT_TRUE(OpenOutFile(out));
  WriteBlock(out, "0123456789", 10);
  std::vector<std::uint8_t> bytes = CloseOutput(out);
  ASSERT_EQ(bytes.size(), 1000u);
  EXPECT_EQ(bytes[0], '0');
  EXPECT_EQ(bytes[10], 9);
  out = Output();
  WriteBlock(out, "0123456789", 10);
  EXPECT_EQ(CloseOutput(out).size(), 10u);
}

TEST_F(StreamTest, PartialOutputNeverReplacesAGoodFile) {
  std::vector<std::uint8_t> good = {'g', 'o', 'o', 'd'};
  WriteBytes(Scratch() + "out", good);
  UFFileRec* out = Output();
  WriteBlock(out, "partial", 7);
  FlushOutFile(out);
  EXPECT_EQ(ReadBytes(Scratch() + "out"), good);  // written beside it meanwhile
  UEInternalError(Atlas::MakeFourCC("WRTI"), 1, 0, nullptr);  // the job fails
  EXPECT_EQ(CloseOutput(out), good);

  UEInitialize();
  out = Output();
  WriteBlock(out, "discarded", 9);
  DeleteOutFile(out);
  UFReleaseFile(out);
  EXPECT_EQ(ReadBytes(Scratch() + "out"), good);

  out = Output();
  WriteBlock(out, "new", 3);
  EXPECT_EQ(CloseOutput(out), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Scratch())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);  // no sibling left behind
}

// A job's frames: the first replaces the old file only once it is complete,
// later ones are added to the job's new file, and the next job starts afresh.
TEST_F(StreamTest, AJobsOutputReplacesTheOldFileOnceThenGrows) {
  const std::string path = Scratch() + "movie.out";
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  WriteBytes(path, old);
  auto frame = [&](const char* bytes, bool fail) {
    UFFileRec* out = nullptr;
    UFGetPathFile(path.c_str(), &out);
    EXPECT_TRUE(OpenJobOutFile(out, 0, 0));
    WriteBlock(out, bytes, std::strlen(bytes));
    FlushOutFile(out);
    if (fail) UEInternalError(Atlas::MakeFourCC("WRTI"), 1, 0, nullptr);
    CloseOutFile(out);
    UFReleaseFile(out);
  };
  auto text = [&] {
    std::vector<std::uint8_t> b = ReadBytes(path);
    return std::string(b.begin(), b.end());
  };
  frame("first", true);  // the job fails in its first frame
  EXPECT_EQ(text(), "old");
  UEInitialize();
  frame("one", false);
  EXPECT_EQ(text(), "one");
  frame("two", false);
  EXPECT_EQ(text(), "onetwo");
  UFInitialize();  // the next job
  UFSetDefaultPath((Home() + "Rezaro_64").c_str());
  frame("new", false);
  EXPECT_EQ(text(), "new");
}

TEST_F(StreamTest, TransferCopiesAcrossWindows) {
  std::vector<std::uint8_t> bytes(kStreamWindowSize + 5000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  UFFileRec* in = Input(bytes);
  UFFileRec* out = Output();
  EXPECT_EQ(ReadByte(in), 0);
  TransferBytes(in, out, 10);
  TransferBytes(in, out, bytes.size() - 11);
  EXPECT_TRUE(EndOfInput(in));
  std::vector<std::uint8_t> copied = CloseOutput(out);
  EXPECT_TRUE(std::equal(copied.begin(), copied.end(), bytes.begin() + 1));
  EXPECT_EQ(copied.size(), bytes.size() - 1);
  CloseInput(in);
}

TEST_F(StreamTest, EveryOperationIsANoOpAfterAnAbort) {
  UFFileRec* in = Input({1, 2, 3, 4, 5, 6, 7, 8});
  UFFileRec* out = Output();
  UESetAborted(true);
  EXPECT_EQ(ReadLong(in), 0);
  EXPECT_EQ(ReadByte(in), 0);
  EXPECT_EQ(ReadDouble(in), 0.0);
  EXPECT_EQ(NextLong(in), 0u);
  EXPECT_EQ(ReadText(in)[0], 0);
  EXPECT_EQ(ReadLine(in)[0], 0);
  unsigned char b[4] = {9, 9, 9, 9};
  ReadSmallBlockBackward(in, b, 4);
  EXPECT_EQ(b[0], 0);
  EXPECT_TRUE(EndOfInput(in));
  EXPECT_EQ(Error().kind, 0);  // nothing was reported
  WriteLong(out, 5);
  WriteBlank(out, 10);
  EXPECT_EQ(GetOutFilePos(out), 0);
  UFFileRec* fresh = nullptr;
  UFGetPathFile((Scratch() + "in").c_str(), &fresh);
  EXPECT_FALSE(OpenInFile(fresh));
  EXPECT_FALSE(fresh->isOpen);
  UFReleaseFile(fresh);
  UESetAborted(false);
  EXPECT_EQ(GetInFilePos(in), 0);
  EXPECT_EQ(GetOutFilePos(out), 0);
  CloseInput(in);
  EXPECT_TRUE(CloseOutput(out).empty());
}

TEST_F(StreamTest, DeleteClosesAndRemovesTheFile) {
  UFFileRec* out = Output();
  WriteLong(out, 1);
  DeleteOutFile(out);
  EXPECT_EQ(out->stream, nullptr);
  EXPECT_FALSE(Exists(Scratch() + "out"));
  UFReleaseFile(out);
  UFFileRec* in = Input({1});
  DeleteInFile(in);
  EXPECT_FALSE(Exists(Scratch() + "in"));
  UFReleaseFile(in);
  UFFileRec* missing = nullptr;
  UFGetPathFile((Scratch() + "missing").c_str(), &missing);
  EXPECT_FALSE(OpenInFile(missing));
  EXPECT_EQ(ErrorId(), "ANIO 9");
  UFReleaseFile(missing);
}

}  // namespace
