/*
 * Exercises the typed stream interface over memory, files and a checksum wrapper, checking both
 * the values read back and the raw bytes stored. Typed writes go through the stream's byte order,
 * so the expected bytes differ with the order given at construction. The file tests also follow
 * the life of an error: a failed write is reported again by later calls, while a failed read
 * leaves the stream usable after repositioning.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "base/files/fw_checksum_stream.h"
#include "base/files/fw_file_stream.h"
#include "base/files/fw_memory_stream.h"
#include "scratch_folder.h"

namespace {

// Takes GetSize() bytes, not Capacity(), since the buffer is usually larger than what was written.
std::vector<std::uint8_t> Contents(FWMemoryStream& s) { return {s.Data(), s.Data() + s.GetSize()}; }

// The process id in the name keeps test runs going on at the same time from using each other's
// files.
std::string ScratchPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FWStream, ByteOrderSwapsOnlyBigEndian) {
  struct Case {
    std::int32_t order;
    std::vector<std::uint8_t> one;
  };
  // Native order is expected to match little-endian, so this case holds only on a little-endian
  // machine.
  for (const Case& c : {Case{FWStream::kBigEndian, {0, 0, 0, 1}}, Case{FWStream::kLittleEndian, {1, 0, 0, 0}},
                        Case{FWStream::kNativeOrder, {1, 0, 0, 0}}}) {
    FWMemoryStream s(FWStream::kReadWrite, c.order);
    s.WriteInt32(1);
    EXPECT_EQ(Contents(s), c.one) << c.order;
  }
}

TEST(FWStream, TypedValuesRoundTripBigEndian) {
  FWMemoryStream s(FWStream::kReadWrite, FWStream::kBigEndian);
  s.WriteBoolean(true);
  s.WriteChar('x');
  s.WriteInt8(-2);
  s.WriteInt16(-300);
  s.WriteUInt16(0xBEEF);
  s.WriteUInt32(0xDEADBEEF);
  s.WriteFloat(1.0f);
  s.WriteDouble(-2.5);
  // A long double is stored in 8 bytes, like a double, so its size in the stream does not follow
  // the platform's type; 3.25 fits exactly and survives the trip.
  s.WriteLongDouble(3.25);
  s.WriteRect(FWRect(2, 1, 4, 3));  // left, top, right, bottom
  const std::vector<std::uint8_t> bytes = Contents(s);
  EXPECT_EQ(bytes[0], 1);
  // Offsets follow from the sizes before them: 1 + 1 + 1 + 2 = 5 for the 16-bit value, and 5 + 2 +
  // 4 = 11 for the float.
  EXPECT_EQ(bytes[5], 0xBE);
  EXPECT_EQ(bytes[11], 0x3F);  // float 1.0 = 3F 80 00 00
  EXPECT_EQ(bytes.size(), 1u + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 8);
  // A rectangle is stored as top, left, bottom, right, which is not the order of the constructor's
  // arguments.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 8, bytes.end()), (std::vector<std::uint8_t>{0, 1, 0, 2, 0, 3, 0, 4}));

  s.SetPosition(0);
  EXPECT_TRUE(s.ReadBoolean());
  EXPECT_EQ(s.ReadChar(), 'x');
  EXPECT_EQ(s.ReadInt8(), -2);
  EXPECT_EQ(s.ReadInt16(), -300);
  EXPECT_EQ(s.ReadUInt16(), 0xBEEF);
  EXPECT_EQ(s.ReadUInt32(), 0xDEADBEEFu);
  EXPECT_EQ(s.ReadFloat(), 1.0f);
  EXPECT_EQ(s.ReadDouble(), -2.5);
  EXPECT_EQ(s.ReadLongDouble(), 3.25);
  FWRect r;
  s.ReadRect(r);
  EXPECT_EQ(r, FWRect(2, 1, 4, 3));

  const std::uint8_t two = 2;
  FWMemoryStream b(FWStream::kReadOnly, FWStream::kBigEndian, &two, 1);
  // Any nonzero byte is meant to read as true; here 2 stands for the values WriteBoolean does not
  // produce.
  EXPECT_TRUE(b.ReadBoolean());
}

TEST(FWStream, PlaceholderAndPatchComeBack) {
  FWMemoryStream s(FWStream::kReadWrite, FWStream::kBigEndian);
  s.WriteUInt8(9);
  const std::int64_t at = s.WriteSizePlaceholder();
  EXPECT_EQ(at, 1);
  s.WriteUInt8(7);
  s.PatchInt32At(at, 0x01020304);
  // The patch overwrites bytes 1 to 4 and then returns to the end, 1 + 4 + 1 = 6, so writing can
  // go on as if nothing had happened.
  EXPECT_EQ(s.GetPosition(), 6);
  EXPECT_EQ(Contents(s), (std::vector<std::uint8_t>{9, 1, 2, 3, 4, 7}));
  s.Skip(-2);
  EXPECT_EQ(s.GetPosition(), 4);
}

TEST(FWMemoryStream, AccessModesAndBounds) {
  FWMemoryStream readOnly(FWStream::kReadOnly, FWStream::kBigEndian, "0123456789", 10);
  try {
    readOnly.WriteUInt8(1);
    ADD_FAILURE();
  } catch (const FWWriteAccessException& e) {
    EXPECT_STREQ(e.GetMessage(), "there was an attempt to write to a read-only stream");
  }
  FWMemoryStream writeOnly(FWStream::kWriteOnly, FWStream::kBigEndian);
  EXPECT_THROW(writeOnly.ReadUInt8(), FWReadAccessException);

  // The position just after the last byte is valid, as appending needs it; one further is refused.
  readOnly.SetPosition(10);
  EXPECT_THROW(readOnly.SetPosition(11), FWSetPositionFailedException);
  EXPECT_THROW(readOnly.SetPosition(-1), FWSetPositionFailedException);
  EXPECT_THROW(readOnly.ReadUInt8(), FWReadFailedException);
  readOnly.SetPosition(8);
  // Two bytes are left and four are wanted. The read is all or nothing, so the position stays at
  // 8.
  EXPECT_THROW(readOnly.ReadInt32(), FWReadFailedException);
  EXPECT_EQ(readOnly.GetPosition(), 8);  // nothing read
}

TEST(FWMemoryStream, GrowsInKilobyteBlocks) {
  std::vector<std::uint8_t> k(1024, 0xAB);
  FWMemoryStream s(FWStream::kReadWrite, FWStream::kBigEndian, k.data(), 1024);
  EXPECT_EQ(s.Capacity(), 1024u);
  // Moving to the end makes the next write an append; the full 1024-byte block then has to grow,
  // and the old bytes must survive the move.
  s.SetPosition(1024);
  s.WriteUInt8(1);
  EXPECT_EQ(s.Capacity(), 2048u);
  EXPECT_EQ(s.GetSize(), 1025);
  EXPECT_EQ(s.Data()[1023], 0xAB);
  std::vector<std::uint8_t> big(1025);
  EXPECT_EQ(FWMemoryStream(FWStream::kReadOnly, FWStream::kBigEndian, big.data(), 1025).Capacity(), 2048u);
  EXPECT_EQ(FWMemoryStream(FWStream::kReadOnly, FWStream::kBigEndian).Capacity(), 1024u);
}

TEST(FWFileStream, ReadPastTheEndRaises) {
  const std::string path = ScratchPath("short.bin");
  std::ofstream(path) << "abc";
  FWFileStream s(FWStream::kReadOnly, FWStream::kBigEndian, path.c_str());
  char buffer[8] = {};
  s.Read(buffer, 2);
  EXPECT_THROW(s.Read(buffer, 4), FWReadFailedException);
  s.SetPosition(0);
  s.Read(buffer, 3);  // usable again after the failure
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_THROW(s.WriteUInt8(1), FWWriteAccessException);
}

TEST(FWFileStream, ReadWriteKeepsAnExistingFile) {
  const std::string path = ScratchPath("update.bin");
  std::ofstream(path) << "hello world";
  {
    FWFileStream s(FWStream::kReadWrite, FWStream::kBigEndian, path.c_str());
    EXPECT_EQ(s.GetSize(), 11);
    s.SetPosition(6);
    s.Write("W", 1);
    char c;
    // No SetPosition comes between the two calls, so the stream itself has to switch from writing
    // to reading. Position 7 holds the 'o' of "world".
    s.Read(&c, 1);  // a read straight after a write
    EXPECT_EQ(c, 'o');
    s.Close();
  }
  EXPECT_EQ(FileText(path), "hello World");

  // Write-only still starts a new file; read-write creates a missing one.
  { FWFileStream s(FWStream::kWriteOnly, FWStream::kBigEndian, path.c_str()); }
  EXPECT_EQ(FileText(path), "");
  const std::string fresh = ScratchPath("fresh.bin");
  std::filesystem::remove(fresh);
  { FWFileStream(FWStream::kReadWrite, FWStream::kBigEndian, fresh.c_str()).WriteInt16(1); }
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once.
  EXPECT_EQ(FileText(fresh), std::string("\0\1", 2));
}

TEST(FWFileStream, SizePositionAndReopening) {
  const std::string path = ScratchPath("size.bin");
  FWFileStream s(FWStream::kWriteOnly, FWStream::kLittleEndian, path.c_str());
  s.WriteInt32(0x01020304);
  s.WriteInt32(5);
  s.SetPosition(3);
  // Asking for the size must not disturb the position, which the next check finds still at 3.
  EXPECT_EQ(s.GetSize(), 8);
  EXPECT_EQ(s.GetPosition(), 3);
  s.Close();
  EXPECT_EQ(FileText(path).substr(0, 4), "\x04\x03\x02\x01");
  // After Close the next operation opens the file again, keeping its content.
  s.SetPosition(4);
  // Reopening must not truncate as the constructor does for a write-only stream, or the first four
  // bytes would be lost.
  s.WriteInt32(6);
  s.Close();
  EXPECT_EQ(FileText(path), std::string("\x04\x03\x02\x01\x06\0\0\0", 8));
  EXPECT_EQ(s.Path(), path.c_str());
}

TEST(FWFileStream, OpenFailuresAndFullDisk) {
  EXPECT_THROW(FWFileStream(FWStream::kReadOnly, FWStream::kBigEndian, ScratchPath("absent").c_str()),
               FWOpenFailedException);
  EXPECT_THROW(FWFileStream(FWStream::kWriteOnly, FWStream::kBigEndian, "/no-such-folder/x"), FWOpenFailedException);
  // The skip ends the test here, after the two open failures above have been checked.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  FWFileStream full(FWStream::kWriteOnly, FWStream::kBigEndian, "/dev/full");
  full.WriteInt32(1);  // buffered
  EXPECT_THROW(full.Close(), FWDiskFullException);
  // The lost bytes are not forgotten by closing again or writing on.
  EXPECT_THROW(full.Close(), FWDiskFullException);
  // One byte more than the buffer holds, so the data cannot simply wait in memory.
  std::vector<char> big(FWFileStream::kBufferSize + 1);
  EXPECT_THROW(full.Write(big.data(), std::uint32_t(big.size())), FWDiskFullException);
  // A single byte would fit the buffer, yet it is refused too: once bytes are lost, the stream
  // keeps failing.
  EXPECT_THROW(full.WriteInt8(1), FWDiskFullException);
}

// Positions are 64-bit: a write across 4 GiB lands where it was asked to.
TEST(FWFileStream, WritesAcrossFourGibibytes) {
  ScratchFolder dir;  // removes the sparse file whatever happens
  const std::string path = dir.Path("sparse.bin");
  // Eight bytes below 4 GiB, so the 16-byte write puts half its data on each side of the boundary.
  const std::int64_t start = 0xFFFFFFF8LL;
  {
    FWFileStream s(FWStream::kReadWrite, FWStream::kBigEndian, path.c_str());
    s.SetPosition(start);
    s.Write("0123456789abcdef", 16);
    EXPECT_EQ(s.GetPosition(), start + 16);
    EXPECT_EQ(s.GetSize(), start + 16);
    s.WriteInt32(0x01020304);
    s.SetPosition(start + 8);
    char back[8];
    s.Read(back, 8);
    // Reading from start + 8, exactly 4 GiB, gives the second half of the text, and the integer
    // follows directly.
    EXPECT_EQ(std::string(back, 8), "89abcdef");
    EXPECT_EQ(s.ReadInt32(), 0x01020304);
    s.Close();
  }
  EXPECT_EQ(std::filesystem::file_size(path), std::uintmax_t(start + 20));
  std::ifstream in(path, std::ios::binary);
  in.seekg(16);
  EXPECT_EQ(in.get(), 0);  // nothing wrapped round to the start

  // No position lies past the 64-bit range: such a write is refused for good.
  FWFileStream far(FWStream::kWriteOnly, FWStream::kBigEndian, dir.Path("far.bin").c_str());
  // Unlike the memory stream, a file stream accepts a position past the end. The four bytes would
  // finish at the maximum + 2, so it is the write that fails.
  far.SetPosition(std::numeric_limits<std::int64_t>::max() - 2);
  EXPECT_THROW(far.Write("0123", 4), FWWriteFailedException);
  EXPECT_THROW(far.Close(), FWWriteFailedException);
}

// A patch whose write fails comes back to where the stream was, so a later
// write cannot land on the field.
TEST(FWStream, FailedPatchPutsThePositionBack) {
  const std::uint8_t data[8] = {};
  FWMemoryStream s(FWStream::kReadOnly, FWStream::kBigEndian, data, 8);
  s.SetPosition(6);
  // The patch has to move to 0 before the write is refused, so the position must be restored on
  // the error path as well.
  EXPECT_THROW(s.PatchInt32At(0, 5), FWWriteAccessException);
  EXPECT_EQ(s.GetPosition(), 6);
}

}  // namespace

TEST(FWChecksumStreamTest, SumsEveryByteBothWaysAndAShortReadCountsNothing) {
  FWMemoryStream memory(FWStream::kReadWrite, FWStream::kBigEndian);
  // The wrapper keeps no position of its own: moving it moves the memory stream, which must
  // outlive it.
  FWChecksumStream sums(memory);
  sums.WriteUInt32(0x01020304);  // 1 + 2 + 3 + 4
  sums.WriteUInt8(0xFF);         // unsigned: 255, not -1
  EXPECT_EQ(sums.Checksum(), 10u + 255u);
  EXPECT_EQ(sums.GetPosition(), 5);
  EXPECT_EQ(sums.GetSize(), memory.GetSize());
  sums.ClearChecksum();
  sums.SetPosition(0);
  EXPECT_EQ(memory.GetPosition(), 0);
  EXPECT_EQ(sums.ReadUInt32(), 0x01020304u);
  EXPECT_EQ(sums.Checksum(), 10u);
  // Four bytes are wanted and one is left. Neither the sum nor the position changes, so the last
  // byte can still be read and counted below.
  EXPECT_ANY_THROW(sums.ReadUInt32());  // one byte left
  EXPECT_EQ(sums.Checksum(), 10u);
  EXPECT_EQ(sums.ReadUInt8(), 0xFF);
  EXPECT_EQ(sums.Checksum(), 265u);
}
