// Streams and resource files.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "animator/plugin_host/api/api_support.h"
#include "animator/plugin_host/api/tests/host_api_fixture.h"
#include "base/files/resource_file.h"

namespace host_api_test {
namespace {

using Streams = HostApiTest;

// A file that cannot be opened reads as an empty string, so comparing it with expected contents
// fails instead of stopping the test.
std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The writes make 2 + 2 + 1 + 4 + 4 + 3 = 16 bytes, and the second half reads the same bytes back
// by seeking in them.
TEST_F(Streams, ValuesAreBigEndianAndReadsPastTheEndLeaveTheirOutput) {
  TW_FileRef file = ScratchFile("values");
  TW_Stream out = TW_OpenFileStream(file, 1);
  ASSERT_NE(out, nullptr);
  // Values wider than the field lose their high bits: 0x12345 is stored as 23 45, and 0x1FF below
  // as FF.
  EXPECT_EQ(TW_WriteUInt16(out, 0x12345), 0);
  EXPECT_EQ(TW_WriteSInt16(out, -2), 0);
  EXPECT_EQ(TW_WriteUInt8(out, 0x1FF), 0);
  EXPECT_EQ(TW_WriteUInt32(out, 0x01020304u), 0);
  EXPECT_EQ(TW_WriteFloat32(out, 1.0f), 0);
  std::int32_t count = 3;
  EXPECT_EQ(TW_WriteStream(out, "abc", &count), 0);
  EXPECT_EQ(count, 3);
  // Without a count there is no length to write, so the call fails and adds nothing; the file
  // stays at 16 bytes.
  EXPECT_EQ(TW_WriteStream(out, "abc", nullptr), -1);
  TW_CloseStream(out);
  // The explicit length keeps the zero bytes of the float, where a plain C string would end. "abc"
  // is a literal of its own because a, b and c would otherwise be read as more digits of the last
  // hex escape.
  EXPECT_EQ(Bytes(dir_ / "values"), std::string("\x23\x45\xFF\xFE\xFF\x01\x02\x03\x04\x3F\x80\x00\x00" "abc", 16));

  TW_Stream in = TW_OpenFileStream(file, 0);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(TW_GetStreamSize(in), 16);
  // Position 14 leaves two of the 16 bytes, too few for the four-byte read and for the three-byte
  // block below. Both must fail whole, without handing over the two bytes.
  EXPECT_EQ(TW_SetStreamPosition(in, 14), 0);
  std::uint32_t value = 0xAAAAAAAAu;
  EXPECT_EQ(TW_ReadUInt32(in, &value), -1);
  EXPECT_EQ(value, 0xAAAAAAAAu);
  EXPECT_EQ(TW_GetStreamPosition(in), 14);
  char buffer[8] = "xxxxxxx";
  count = 3;
  EXPECT_EQ(TW_ReadStream(in, buffer, &count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(std::string(buffer), "xxxxxxx");
  EXPECT_EQ(TW_SetStreamPosition(in, 0), 0);
  std::int16_t s16 = 0;
  // This read only steps over 23 45; the next one overwrites s16 with FF FE, which is -2.
  EXPECT_EQ(TW_ReadUInt16(in, reinterpret_cast<std::uint16_t*>(&s16)), 0);
  EXPECT_EQ(TW_ReadSInt16(in, &s16), 0);
  EXPECT_EQ(s16, -2);
  std::uint8_t byte = 0;
  // A null output is refused before the byte is consumed, so the next read still finds FF at
  // offset 4.
  EXPECT_EQ(TW_ReadUInt8(in, nullptr), -1);
  EXPECT_EQ(TW_ReadUInt8(in, &byte), 0);
  EXPECT_EQ(byte, 0xFF);
  std::int32_t s32 = 0;
  EXPECT_EQ(TW_ReadSInt32(in, &s32), 0);
  EXPECT_EQ(s32, 0x01020304);
  float f = 0;
  EXPECT_EQ(TW_ReadFloat32(in, &f), 0);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(TW_SetStreamPosition(in, -1), -1);
  // A write to a reading stream fails.
  EXPECT_EQ(TW_WriteUInt8(in, 1), -1);
  TW_CloseStream(in);
  TW_DestroyFileRef(file);
}

TEST_F(Streams, ModeThreeAndAMissingFileGiveNoStreamAndLeaveTheFile) {
  // The temporary stream closes at the end of the statement, so the contents are on disk before
  // the file is opened again.
  std::ofstream(dir_ / "kept") << "contents";
  TW_FileRef kept = ScratchFile("kept"), missing = ScratchFile("missing");
  // A refused mode must be turned down before the file is opened for writing, or "kept" would be
  // emptied.
  EXPECT_EQ(TW_OpenFileStream(kept, 3), nullptr);
  EXPECT_EQ(TW_OpenFileStream(kept, -1), nullptr);
  EXPECT_EQ(Bytes(dir_ / "kept"), "contents");
  EXPECT_EQ(TW_OpenFileStream(missing, 0), nullptr);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  TW_DestroyFileRef(kept);
  TW_DestroyFileRef(missing);
}

TEST_F(Streams, AStreamFreedByAnyOfTheSharedNamesIsClosed) {
  for (int name = 0; name < 4; ++name) {
    TW_FileRef file = ScratchFile("closed" + std::to_string(name));
    TW_Stream stream = TW_OpenFileStream(file, 1);
    ASSERT_EQ(TW_WriteUInt32(stream, 7), 0);
    // The id is taken while the stream is alive and then dressed as other handle types: the four
    // destroy calls work on one shared set of ids, whatever type the handle claims.
    const std::uint32_t id = HostApi::Id(stream);
    switch (name) {
      case 0: TW_CloseStream(stream); break;
      case 1: TW_DestroyContext(HostApi::ToHandle<TW_Context>(id)); break;
      case 2: TW_DestroyDialog(HostApi::ToHandle<TW_Dialog>(id)); break;
      default: TW_DestroyImageBuffer(HostApi::ToHandle<TW_ImageBuffer>(id)); break;
    }
    // The stale handle must be recognised and answered with -1. A stream still registered would
    // also raise the count below to 2.
    EXPECT_EQ(TW_GetStreamSize(stream), -1) << name;
    EXPECT_EQ(HostHandleCount(), 1u) << name;  // the file reference only
    TW_DestroyFileRef(file);
  }
}

// A full disk: a child limited to 4 bytes of file writes sees the write
// refused by the call that made it, not lost when the stream closes.
TEST_F(Streams, AWriteTheDiskRefusesIsReportedByItsCall) {
  // The limit and the signal setting belong to a process, so a child takes them and the test
  // process keeps its own.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process; ignored, it lets the oversized write return an
    // error.
    std::signal(SIGXFSZ, SIG_IGN);
    // The first four-byte value fills the allowance exactly, and the second would start at offset
    // 4, past it.
    rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    TW_FileRef file = ScratchFile("full");
    TW_Stream stream = TW_OpenFileStream(file, 1);
    const bool first = TW_WriteUInt32(stream, 1) == 0;
    const bool second = TW_WriteUInt32(stream, 2) == -1;
    // A block of which only a part fits is refused as a whole, its count 0.
    std::int32_t count = 6;
    // From position 2 only two of the six bytes fit under the limit. The seek, the write and the
    // count are checked in that order because each relies on the one before.
    const bool partial = TW_SetStreamPosition(stream, 2) == 0 && TW_WriteStream(stream, "abcdef", &count) == -1 &&
                         count == 0;
    // The exit code is the child's only report, as a failed expectation here would not reach the
    // parent. _exit also skips the exit handlers copied from the test process.
    _exit(first && second && partial ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

using Resources = HostApiTest;

TEST_F(Resources, LookupsStayInTheHandlesFileAndTheCurrentFileIsRestored) {
  TW_ResourceFileRef probe = OpenProbeResources();
  ASSERT_NE(probe, nullptr);
  const int current = CurrentResourceFile();
  // Starting at -1 tells two failures apart: a miss in a valid file sets the size to 0, while a
  // null file leaves it alone.
  std::int32_t size = -1;
  void* picture = TW_GetResource(probe, Atlas::MakeFourCC("PICT"), 128, &size);
  ASSERT_NE(picture, nullptr);
  EXPECT_GT(size, 0);
  EXPECT_EQ(CurrentResourceFile(), current);
  // The program's own strings are not the plug-in's.
  size = -1;
  // The program can find this resource itself, so the null from the next call shows that the
  // lookup does not go on to other open files.
  EXPECT_EQ(GetResource(Atlas::MakeFourCC("STR#"), 25119) != nullptr, true);
  EXPECT_EQ(TW_GetResource(probe, Atlas::MakeFourCC("STR#"), 25119, &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(CurrentResourceFile(), current);
  size = -1;
  EXPECT_EQ(TW_GetResource(nullptr, Atlas::MakeFourCC("PICT"), 128, &size), nullptr);
  EXPECT_EQ(size, -1);
  // Only what was handed out is released; a pointer of another's is left.
  char other[16];
  EXPECT_EQ(TW_ReleaseResource(other + 8), 0);
  EXPECT_EQ(TW_ReleaseResource(picture), 0);
  EXPECT_EQ(TW_ReleaseResource(picture), 0);
  TW_CloseResourceFile(probe);
  EXPECT_EQ(CurrentResourceFile(), current);
}

TEST_F(Resources, WithEveryReferenceNumberTakenOpeningGivesNull) {
  std::vector<TW_ResourceFileRef> opened;
  // Twelve tries are more than the numbers available, so the loop ends at the first null: nine
  // files plus the program's own make ten.
  for (int i = 0; i < 12; ++i) {
    TW_ResourceFileRef file = OpenProbeResources();
    if (!file) break;
    opened.push_back(file);
  }
  EXPECT_EQ(opened.size(), 9u);  // the program's own file holds one number
  EXPECT_EQ(OpenProbeResources(), nullptr);
  for (TW_ResourceFileRef file : opened) TW_CloseResourceFile(file);
  // Opening succeeds again only if closing gave the numbers back.
  TW_ResourceFileRef again = OpenProbeResources();
  EXPECT_NE(again, nullptr);
  TW_CloseResourceFile(again);
}

// A plug-in's resource file is outside input: cut short or with bytes
// damaged, it gives no file, or lookups and dialog builds that fail or
// succeed, never a fault; whatever was made can be freed.
TEST_F(Resources, ADamagedResourceFileFaultsNothing) {
  // The intact bytes are kept in memory because the loop below overwrites the file on each round.
  const std::string good = Bytes(dir_ / "probe.rsc");
  ASSERT_GT(good.size(), 256u);
  std::vector<std::string> damaged;
  for (std::size_t cut : {std::size_t(0), std::size_t(127), good.size() / 2, good.size() - 1})
    damaged.push_back(good.substr(0, cut));
  for (std::size_t stride : {7u, 31u, 251u}) {
    std::string flipped = good;
    // XOR with a nonzero value changes each byte it touches; a larger stride damages fewer of
    // them.
    for (std::size_t i = 128; i < flipped.size(); i += stride) flipped[i] = char(flipped[i] ^ 0xA5);
    damaged.push_back(flipped);
  }
  const int current = CurrentResourceFile();
  for (std::size_t n = 0; n < damaged.size(); ++n) {
    std::ofstream(dir_ / "probe.rsc", std::ios::binary | std::ios::trunc) << damaged[n];
    TW_ResourceFileRef file = OpenProbeResources();
    if (file) {
      std::int32_t size = 0;
      TW_GetResource(file, Atlas::MakeFourCC("PICT"), 128, &size);
      EXPECT_GE(size, 0) << n;
      // The result goes straight to its destroy call, so a build that failed must be accepted
      // there too.
      TW_DestroyDialog(TW_MakeDialog(file, 1000));
      TW_DestroyDiskImage(TW_MakeDiskImage(file, Atlas::MakeFourCC("PICT"), 128));
      TW_CloseResourceFile(file);
    }
    EXPECT_EQ(CurrentResourceFile(), current) << n;
    EXPECT_EQ(HostHandleCount(), 0u) << n;
  }
}

}  // namespace
}  // namespace host_api_test
