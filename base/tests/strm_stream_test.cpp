/*
 * Tests the streams over memory, files and temporary files, the one that merely counts, and the
 * helpers that read and write values through them. Most tests write, seek back and compare the
 * bytes, the position and the exception raised. File streams often sit in an inner block, because
 * leaving it destroys the stream before the file on disk is examined. The last test runs a second
 * thread that makes and deletes the same file.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <filesystem>

#include <string>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "scratch_folder.h"

namespace {

using namespace Atlas;

// Widened to int so that the bytes compare with plain number lists and print as numbers when a
// test fails.
std::vector<int> Bytes(const Strm_MemoryStream& s) { return std::vector<int>(s.Data(), s.Data() + s.Size()); }

TEST(StrmValues, BigEndianAndNativeLayouts) {
  Strm_MemoryStream s;
  Strm_Write32(s, 0x01020304);
  Strm_Write32Native(s, 0x01020304);
  // The second half is in the machine's own order, so these values hold on a little-endian
  // machine.
  EXPECT_EQ(Bytes(s), (std::vector<int>{1, 2, 3, 4, 4, 3, 2, 1}));

  Strm_MemoryStream t;
  Strm_Write64(t, 0x0102030405060708ull);
  Strm_WriteDouble(t, 1.0);
  Strm_Write16(t, 0xFFFE);
  WriteFourCC(t, MakeFourCC("TEST"));
  EXPECT_EQ(Bytes(t), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 'T', 'E',
                                        'S', 'T'}));
  t.SetPosition(0);
  EXPECT_EQ(Strm_Read64(t), 0x0102030405060708ull);
  EXPECT_EQ(Strm_ReadDouble(t), 1.0);
  EXPECT_EQ(Strm_Read16(t), 65534);
  EXPECT_EQ(ReadFourCC(t), MakeFourCC("TEST"));
  EXPECT_TRUE(Strm_AtEnd(t));

  Strm_MemoryStream u;
  // The second member selects the order, 0 for big-endian and 1 for native. Values are written in
  // one order and read in the other: 0A 0B 0C 0D read natively gives 0x0D0C0B0A.
  Strm_ByteOrderAdapter big{&u, 0}, native{&u, 1};
  big.Write32(0x0A0B0C0D);
  native.Write16(0x0102);
  // The double is stored by its bits and not converted to the integer 2, since ReadDouble gets 2.0
  // back.
  big.Write64(2.0);
  u.SetPosition(0);
  EXPECT_EQ(native.Read32(), 0x0D0C0B0Au);
  EXPECT_EQ(big.Read16(), 0x0201);
  EXPECT_EQ(big.ReadDouble(), 2.0);
}

// The second argument is a mask of the checks to make: infinity passes with 6, which lacks the
// lowest bit. The checks compare whole patterns, so negative infinity and the NaN 0x7FC00002 pass
// even with 7.
TEST(StrmValues, FloatChecksMatchExactPatterns) {
  auto bits = [](std::uint32_t b) { return std::bit_cast<float>(b); };
  EXPECT_THROW(Strm_CheckFloat(bits(0x7F800000), 7), Strm_BadFloatInfinityX);
  EXPECT_THROW(Strm_CheckFloat(bits(0x7FC00000), 7), Strm_BadFloatNanX);
  EXPECT_THROW(Strm_CheckFloat(bits(0x7F800001), 7), Strm_BadFloatSigNanX);
  EXPECT_THROW(Strm_CheckFloat(bits(0x7FC00001), 4), Strm_BadFloatSigNanX);
  EXPECT_NO_THROW(Strm_CheckFloat(bits(0xFF800000), 7));
  EXPECT_NO_THROW(Strm_CheckFloat(bits(0x7FC00002), 7));
  EXPECT_NO_THROW(Strm_CheckFloat(bits(0x7F800000), 6));
  Strm_MemoryStream s;
  Strm_WriteFloat(s, bits(0x7FC00000));
  s.SetPosition(0);
  EXPECT_THROW(Strm_ReadFloatChecked(s, kRejectQuietNan), Strm_BadFloatX);
  EXPECT_EQ(s.GetPosition(), 4u);  // consumed
}

TEST(StrmMemory, GrowsIn32ByteStepsAndRaisesPastTheEnd) {
  Strm_MemoryStream s;
  EXPECT_EQ(s.Capacity(), 32u);
  for (int i = 1; i <= 100; ++i) {
    Strm_Write8(s, std::uint8_t(i));
    // The capacity is the size rounded up to a multiple of 32: 32 bytes need 32, and 33 need 64.
    EXPECT_EQ(s.Capacity(), (s.Size() + 31) / 32 * 32);
  }
  Strm_MemoryStream r;
  r.Reserve(4096);
  EXPECT_EQ(r.Capacity(), 4096u);
  r.Write("0123456789", 10);
  // A reservation does not outlast the next write, which fits the capacity to the 10 bytes held.
  EXPECT_EQ(r.Capacity(), 32u);
  // The position just after the last byte is valid, as appending needs it. One further is not.
  EXPECT_NO_THROW(r.SetPosition(10));
  EXPECT_THROW(r.SetPosition(11), FS_EndOfDataX);
  EXPECT_THROW(Strm_Read8(r), FS_EndOfDataX);
  r.SetPosition(8);
  char two[3] = {};
  // A read is all or nothing: 2 of the 3 bytes are there, yet the position stays at 8.
  EXPECT_THROW(r.Read(two, 3), FS_EndOfDataX);
  EXPECT_EQ(r.GetPosition(), 8u);
  r.Read(two, 2);  // exactly up to the end
  EXPECT_EQ(std::string(two, 2), "89");
  StreamSkip(r, -10);
  EXPECT_EQ(r.GetPosition(), 0u);

  r.SetContents("abc", 3);
  EXPECT_EQ(r.Size(), 3u);
  EXPECT_EQ(r.Capacity(), 32u);
  EXPECT_EQ(r.GetPosition(), 0u);
}

TEST(StrmMemory, CallersBlockIsOverwrittenNeverGrown) {
  char block[4] = {'a', 'b', 'c', 'd'};
  {
    Strm_MemoryStream s(block, 4);
    s.SetPosition(1);
    s.Write("XY", 2);
    // After "XY" the position is 3, so two more bytes would end at 5 in a block of 4. The write
    // raises and stores neither, which leaves the 'd' in place.
    EXPECT_THROW(s.Write("12", 2), FS_WriteErrorX);
  }
  EXPECT_EQ(std::string(block, 4), "aXYd");
}

TEST(StrmCounting, MeasuresWithoutStoring) {
  Strm_CountingStream c;
  // The data pointer can be null because this stream counts the length and stores nothing.
  c.Write(nullptr, 10);
  c.Write(nullptr, 4);
  c.SetPosition(2);
  c.Write(nullptr, 3);
  // The size is the furthest position reached: 10 + 4 = 14. The 3 bytes written from position 2
  // end at 5 and do not change it.
  EXPECT_EQ(c.GetSize(), 14u);
  EXPECT_EQ(c.GetPosition(), 5u);
  EXPECT_THROW(c.SetPosition(15), FS_EndOfDataX);
}

TEST(StrmCopy, CopiesInBlocks) {
  Strm_MemoryStream from, to;
  std::string data(10000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  from.Write(data.data(), std::uint32_t(data.size()));
  from.SetPosition(0);
  Strm_CopyBytes(from, to, 10000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(to.Data()), to.Size()), data);
}

TEST(StrmFile, OpenModes) {
  ScratchFolder dir;
  EXPECT_THROW(Strm_FileStream(dir.Locator("missing"), kStrmRead), FS_FileNotFoundX);
  {
    Strm_FileStream w(dir.Locator("new"), kStrmWrite);  // creates it
    w.Write("hello", 5);
  }
  EXPECT_EQ(dir.ReadFile("new"), "hello");
  {
    Strm_FileStream rw(dir.Locator("new"), kStrmReadWrite);  // keeps the contents
    EXPECT_EQ(rw.GetSize(), 5u);
    rw.SetPosition(5);
    rw.Write("!", 1);
  }
  EXPECT_EQ(dir.ReadFile("new"), "hello!");
  { Strm_FileStream w(dir.Locator("new"), kStrmWrite); }  // empties it
  EXPECT_EQ(dir.ReadFile("new"), "");
  // 7 is not one of the modes, so the open is refused although the file exists.
  EXPECT_THROW(Strm_FileStream(dir.Locator("new"), 7), FS_FileNotOpenX);
}

TEST(StrmFile, ReadingPastTheEndRaisesAndKeepsThePosition) {
  ScratchFolder dir;
  dir.WriteFile("f", "abcdef");
  Strm_FileStream s(dir.Locator("f"), kStrmRead);
  char buffer[8];
  s.Read(buffer, 4);
  // The failed read leaves the position at 4, so the two remaining bytes can still be read.
  EXPECT_THROW(s.Read(buffer, 4), FS_EndOfDataX);
  EXPECT_EQ(s.GetPosition(), 4u);
  s.Read(buffer, 2);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_THROW(Strm_Read8(s), FS_EndOfDataX);
  EXPECT_THROW(s.Write("x", 1), FS_InvalidAccessX);
  // Unlike the memory stream, a file stream can be placed beyond its end.
  s.SetPosition(100);  // accepted; reading there is not
  EXPECT_THROW(Strm_Read8(s), FS_EndOfDataX);

  Strm_FileStream w(dir.Locator("g"), kStrmWrite);
  EXPECT_THROW(Strm_Read8(w), FS_InvalidAccessX);
}

TEST(StrmFile, MixedReadsWritesAndSeeksAcrossTheBuffer) {
  ScratchFolder dir;
  // Mirrors each write made to the stream, so the final comparison covers the whole file.
  std::string expected(200000, '\0');
  {
    Strm_FileStream s(dir.Locator("f"), kStrmReadWrite);
    for (std::uint32_t i = 0; i < 50000; ++i) Strm_Write32(s, i);
    for (std::uint32_t i = 0; i < 50000; ++i) StoreBE32(&expected[i * 4], i);
    EXPECT_EQ(s.GetSize(), 200000u);
    // Overwrite a stretch in the middle and one at the start, reading between.
    s.SetPosition(100000);
    // Each number takes 4 bytes, so position 100000 holds 100000 / 4 = 25000.
    EXPECT_EQ(Strm_Read32(s), 25000u);
    s.SetPosition(4);
    Strm_Write32(s, 0xDEADBEEF);
    StoreBE32(&expected[4], 0xDEADBEEF);
    std::string big(70000, 'q');
    // The stretch covers 120000 up to 190000. The numbers in the last 10000 bytes have to survive
    // it.
    s.SetPosition(120000);
    s.Write(big.data(), std::uint32_t(big.size()));
    expected.replace(120000, big.size(), big);
    s.SetPosition(4);
    EXPECT_EQ(Strm_Read32(s), 0xDEADBEEFu);
    // The read straddles the edge of the stretch: two bytes of the number 29999, then the first
    // two of the new data.
    s.SetPosition(119998);
    char around[4];
    s.Read(around, 4);
    EXPECT_EQ(std::string(around + 2, 2), "qq");
    s.Flush();
  }
  EXPECT_EQ(dir.ReadFile("f"), expected);
}

TEST(StrmFile, DiskFullIsRaisedWhenTheDataReachesTheDiskAndStays) {
  // On Linux each write to this device fails as if the disk were full.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Strm_FileStream s(FS_Locator("/dev/full"), kStrmWrite);
  s.Write("abc", 3);
  // Three bytes stay in the stream's buffer, so the error cannot show before the flush.
  EXPECT_FALSE(s.Failed());
  EXPECT_THROW(s.Flush(), FS_DiskFullX);
  // The bytes are lost: every later flush, sync and write says so again.
  EXPECT_TRUE(s.Failed());
  EXPECT_THROW(s.Flush(), FS_DiskFullX);
  EXPECT_THROW(s.Sync(), FS_DiskFullX);
  EXPECT_THROW(s.Write("d", 1), FS_DiskFullX);
}

// Positions are 32-bit: a write that would cross 4 GiB raises instead of
// wrapping to the start of the file, and a larger file has no size here.
TEST(StrmFile, FourGibibytesIsAClearLimit) {
  ScratchFolder dir;
  {
    Strm_FileStream s(dir.Locator("sparse"), kStrmReadWrite);
    // Seeking far ahead leaves a hole, so the file takes little space on file systems that support
    // sparse files. 0xFFFFFFF0 + 15 is 0xFFFFFFFF, the largest 32-bit position.
    s.SetPosition(0xFFFFFFF0u);
    s.Write("0123456789ABCDE", 15);  // ends exactly at the last position
    EXPECT_EQ(s.GetPosition(), 0xFFFFFFFFu);
    EXPECT_EQ(s.GetSize(), 0xFFFFFFFFu);
    s.Flush();
    EXPECT_THROW(s.Write("F", 1), FS_WriteErrorX);
    EXPECT_EQ(s.GetPosition(), 0xFFFFFFFFu);
    EXPECT_TRUE(s.Failed());  // the document lacks that byte
    s.SetPosition(0);
    // Position 0 is well within the limit. The write raises because the earlier failure stays with
    // the stream.
    EXPECT_THROW(s.Write("x", 1), FS_WriteErrorX);
  }
  EXPECT_EQ(std::filesystem::file_size(dir.Path("sparse")), 0xFFFFFFFFu);
  // Makes the file 4 GiB and 16 bytes long, so its size no longer fits 32 bits.
  std::filesystem::resize_file(dir.Path("sparse"), 0x100000010u);
  Strm_FileStream r(dir.Locator("sparse"), kStrmRead);
  EXPECT_THROW(r.GetSize(), FS_ReadErrorX);
  r.SetPosition(0xFFFFFFF0u);
  char bytes[16];
  // The file holds these 16 bytes, but reading them would end at 4 GiB. That is a read error and
  // not the end of the data, and 15 bytes from the same place still work.
  EXPECT_THROW(r.Read(bytes, 16), FS_ReadErrorX);
  r.Read(bytes, 15);
  EXPECT_EQ(std::string(bytes, 15), "0123456789ABCDE");
  EXPECT_THROW(StreamSkip(r, 1), FS_EndOfDataX);  // no position 4 GiB to skip to
  EXPECT_EQ(r.GetPosition(), 0xFFFFFFFFu);

  Strm_CountingStream c;
  c.Write(nullptr, 0xFFFFFFF0u);
  // 0xFFFFFFF0 + 16 is exactly 4 GiB, which would wrap to 0. The size stays as it was.
  EXPECT_THROW(c.Write(nullptr, 16), FS_WriteErrorX);
  EXPECT_EQ(c.GetSize(), 0xFFFFFFF0u);
}

TEST(StrmTempFile, DeletesItsFile) {
  ScratchFolder dir;
  {
    Strm_TempFileStream t(dir.Locator("tmp"), kStrmReadWrite);
    Strm_Write32(t, 7);
    t.SetPosition(0);
    EXPECT_EQ(Strm_Read32(t), 7u);
    EXPECT_TRUE(dir.Exists("tmp"));
  }
  EXPECT_FALSE(dir.Exists("tmp"));
}

TEST(StrmGuard, RestoresThePosition) {
  Strm_MemoryStream s;
  s.Write("0123456789", 10);
  {
    // The guard moves to position 2 at once. Leaving the block returns to 10, although the read
    // has moved on to 3.
    Strm_PositionGuard guard(s, 2);
    EXPECT_EQ(Strm_Read8(s), '2');
  }
  EXPECT_EQ(s.GetPosition(), 10u);
}

}  // namespace

// Another process may make the file between the look and the create: the
// writing modes then take the file as it is, as they take any existing one.
TEST(StrmFileStream, AFileMadeMeanwhileByAnotherIsOpenedAsItIs) {
  ScratchFolder dir;
  const std::string path = dir.Path("shared");
  std::atomic<bool> stop{false};
  std::thread other([&] {
    while (!stop) {
      // Without O_EXCL this takes an existing file too, so the thread keeps going whichever side
      // made it.
      if (const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666); fd >= 0) ::close(fd);
      ::unlink(path.c_str());
    }
  });
  int duplicates = 0;
  // Whether the file appears between the look and the create is a matter of timing, hence the many
  // rounds. They alternate between the two writing modes.
  for (int i = 0; i < 20000; ++i) {
    try {
      Atlas::Strm_FileStream s(dir.Locator("shared"), i % 2 ? Atlas::kStrmReadWrite : Atlas::kStrmWrite);
    } catch (const Atlas::FS_DuplicateFileX&) {
      // Handlers are tried in order, so this one stands before the general one, which ignores the
      // file having gone.
      ++duplicates;
    } catch (const Atlas::FS_Exception&) {
      // Gone again before the open: the other side deleted it.
    }
  }
  // The thread loops until it sees this, so a join before it would not return.
  stop = true;
  other.join();
  EXPECT_EQ(duplicates, 0);
}
