// The host's answers to the renderer process's requests: the dispatcher,
// the forwarded host-API calls and the path command, on command records as
// the process writes them into the shared block.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "host_api_doubles.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/process/HostApiIndex.h"
#include "renderer/services/errors/UError.h"
#include "renderer_fixture.h"

namespace {

constexpr std::uint32_t kQTMovieInfoCode = Atlas::MakeFourCC("QTRT");

// A zeroed record laid out as the handlers read it: word 0 holds the sub code or function number,
// byte 8 the length of an error text that starts at byte 9, and argument n's data offset sits at
// 16 * n + 4. Word takes byte offsets and checks no range, so offset + 4 must stay within
// kBridgeCommandRecordSize.
class CommandRecord {
 public:
  CommandRecord() : bytes_(kBridgeCommandRecordSize, 0) {}
  unsigned char* data() { return bytes_.data(); }
  std::vector<unsigned char>& bytes() { return bytes_; }
  void Word(std::uint32_t offset, std::uint32_t value) { Atlas::StoreLE32(&bytes_[offset], value); }
  std::uint32_t Word(std::uint32_t offset) const { return Atlas::LoadLE32(&bytes_[offset]); }
  // A host-API call: the number and each argument's data offset.
  void Call(std::uint32_t number, const std::vector<std::uint32_t>& offsets) {
    Word(0, number);
    // Arguments count from 1, so {120, 128} stores 120 at byte 20 and 128 at byte 36. With up to
    // four arguments the last offset word is at byte 68, which leaves the data at 120 and above
    // untouched.
    for (std::size_t i = 0; i < offsets.size(); ++i) Word(16 * static_cast<std::uint32_t>(i + 1) + 4, offsets[i]);
  }
  std::uint32_t DataOffset(int argument) const { return Word(16 * argument + 4); }
  std::string CountedError() const { return std::string(reinterpret_cast<const char*>(&bytes_[9]), bytes_[8]); }

 private:
  std::vector<unsigned char> bytes_;
};

// Opens the host on a fresh host record for each test and closes it before the base fixture goes
// down. The host gets a pointer into record_, so the vector is neither resized nor replaced
// between SetUp and TearDown.
class HostCommandTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    record_.assign(kHostRecordSize, 0);
    Atlas::StoreLE32(&record_[kHRVersion], kHostRecordVersion);
    std::snprintf(reinterpret_cast<char*>(&record_[kHRProgramPathBuffer]), kHRPathCapacity, "%sRadeda",
                  Home().c_str());
    ASSERT_TRUE(InitCameraHost(record_.data(), nullptr));
    Calls() = HostApiCalls{};
  }
  void TearDown() override {
    FinishCameraHost();
    RendererTest::TearDown();
  }
  std::vector<unsigned char> record_;
};

TEST_F(HostCommandTest, AnUnknownCommandAnswersUnknownAndLeavesTheRecord) {
  UEInternalError(Atlas::MakeFourCC("TEST"), 7, 0, nullptr);  // a failure pending
  CommandRecord r;
  // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats, so even a single
  // cleared or copied byte would show. The pending failure matters too: an error text written at
  // byte 8 would break the comparison.
  for (std::size_t i = 0; i < r.bytes().size(); ++i) r.bytes()[i] = static_cast<unsigned char>(i * 7);
  const std::vector<unsigned char> before = r.bytes();
  for (std::uint32_t code : {kCmdTask, kCmdMove, kCmdBegin, std::uint32_t{0}}) {
    EXPECT_EQ(CommandCameraHost(code, r.data()), static_cast<std::int32_t>(kCmdUnknown));
    EXPECT_EQ(r.bytes(), before);
  }
}

TEST_F(HostCommandTest, WithoutAnOpenBridgeNothingIsServed) {
  // An open without a library opens no bridge; a selector with no bridge
  // open is unsupported (not a stopped plug-in), and no failure is stored.
  CommandRecord open, close, selector;
  open.Word(kBRSubCode, kPlugOpenLibrary);
  EXPECT_EQ(CommandCameraHost(kCmdPlugin, open.data()), 0);
  EXPECT_EQ(open.Word(kBRBody), 2u);
  close.Word(kBRSubCode, kPlugCloseLibrary);
  close.Word(kBRBody, 9);
  EXPECT_EQ(CommandCameraHost(kCmdPlugin, close.data()), 0);
  EXPECT_EQ(close.Word(kBRBody), 0u);
  selector.Word(kBRSubCode, Atlas::MakeFourCC("GENM"));
  EXPECT_EQ(CommandCameraHost(kCmdPlugin, selector.data()), 2);
  for (CommandRecord* r : {&open, &close, &selector}) EXPECT_EQ(r->Word(kBRErrorCode), 0u);
}

TEST_F(HostCommandTest, AFailureOfOneCommandReappearsInTheNext) {
  // A stored failure is not cleared by being reported: each of the three replies below has to show
  // the same text, though they go through two commands and three sub codes.
  UEInternalError(Atlas::MakeFourCC("TEST"), 51, 0, nullptr);
  CommandRecord open;
  open.Word(kBRSubCode, kPlugOpenLibrary);
  EXPECT_EQ(CommandCameraHost(kCmdPlugin, open.data()), 0);
  EXPECT_EQ(open.Word(kBRBody), 2u);
  EXPECT_EQ(open.Word(kBRErrorCode), 51u);
  const std::string text = open.CountedError();
  EXPECT_FALSE(text.empty());
  // The next 'QTIM' of the job carries the same failure; 'FINI' answers 0.
  CommandRecord quickTime;
  quickTime.Word(kBRSubCode, kQTFinish);
  EXPECT_EQ(CommandCameraHost(kCmdQuickTime, quickTime.data()), 0);
  EXPECT_EQ(quickTime.Word(kBRErrorCode), 51u);
  EXPECT_EQ(quickTime.CountedError(), text);
  CommandRecord info;
  info.Word(kBRSubCode, kQTMovieInfoCode);
  EXPECT_EQ(CommandCameraHost(kCmdQuickTime, info.data()), 0);
  EXPECT_EQ(info.CountedError(), text);
  // A 'CAPI' reply carries no error fields.
  CommandRecord call;
  call.Call(26, {});
  // The failure is still pending here, so an unchanged record proves that this reply leaves the
  // error bytes from 8 on alone.
  const std::vector<unsigned char> before = call.bytes();
  EXPECT_EQ(CommandCameraHost(kCmdHostApi, call.data()), 0);
  EXPECT_EQ(call.bytes(), before);
}

TEST_F(HostCommandTest, ALongErrorTextIsCopiedWhole) {
  std::string text(255, 'e');
  text.front() = 'A';
  text.back() = 'Z';
  PString message;
  message[0] = 255;
  std::memcpy(message + 1, text.data(), 255);
  UECustomError(Atlas::MakeFourCC("TEST"), 3, message, nullptr);
  CommandRecord r;
  EXPECT_EQ(CommandCameraHost(kCmdPath, r.data()), 0);
  EXPECT_EQ(r.bytes()[8], 255);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.bytes()[9]), 255),
            std::string(reinterpret_cast<const char*>(Error().text + 1), 255));
}

TEST_F(HostCommandTest, ThePathCommandAnswersZeroAndReleasesItsFile) {
  WriteBytes(Scratch() + "there.txt", {1, 2, 3});
  WriteBytes(Home() + "bare.txt", {1});
  std::uint64_t budget = 0, before = 0, after = 0, requested = 0, count = 0;
  GetMemoryStats(&budget, &before, &requested, &count);
  for (const std::string& path : {Scratch() + "there.txt", Scratch() + "missing.txt", std::string("bare.txt")}) {
    SCOPED_TRACE(path);
    // The second figure of GetMemoryStats must come back to its starting value, so whatever a
    // round takes it has to give back, also when the file is missing or the path has no directory.
    for (int i = 0; i < 1000; ++i) {
      CommandRecord r;
      std::memcpy(r.data() + kBRPath, path.c_str(), path.size() + 1);
      const std::vector<unsigned char> sent = r.bytes();
      ASSERT_EQ(CommandCameraHost(kCmdPath, r.data()), 0);
      ASSERT_EQ(r.bytes(), sent);
    }
  }
  GetMemoryStats(&budget, &after, &requested, &count);
  EXPECT_EQ(after, before);
  // A path that fills the record to its end without a zero is read no further.
  CommandRecord full;
  std::memset(full.data() + kBRPath, 'p', kBridgeCommandRecordSize - kBRPath);
  EXPECT_EQ(CommandCameraHost(kCmdPath, full.data()), 0);
}

TEST_F(HostCommandTest, ThePathCommandOpensNoFifo) {
  // Opening a FIFO would release a writer waiting on it; the check only looks.
  const std::string fifo = Scratch() + "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // IN_NONBLOCK turns an absence of events into a read that returns -1 at once; a blocking read
  // would hang exactly when the test should pass. The watch has to be in place before the command
  // runs, because inotify reports only what happens after it is added.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);
  CommandRecord r;
  std::memcpy(r.data() + kBRPath, fifo.c_str(), fifo.size() + 1);
  EXPECT_EQ(CommandCameraHost(kCmdPath, r.data()), 0);
  alignas(inotify_event) char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "the FIFO was opened";
  close(watch);
}

TEST_F(HostCommandTest, UnknownFunctionNumbersRaise) {
  // Read as signed, 0x80000000 and 0xFFFFFFFF are negative and would pass a check for an upper
  // limit alone.
  for (std::uint32_t number : {221u, 0x80000000u, 0xFFFFFFFFu}) {
    CommandRecord r;
    r.Call(number, {});
    const std::vector<unsigned char> before = r.bytes();
    EXPECT_THROW(CommandCameraHost(kCmdHostApi, r.data()), HostApiUnknownCommand);
    EXPECT_EQ(r.bytes(), before);
  }
  EXPECT_EQ(Calls().count, 0);
}

TEST_F(HostCommandTest, ArgumentsAreTakenAtTheirWidths) {
  struct Case {
    std::uint32_t number;
    std::vector<unsigned char> data;  // argument 2's bytes at offset 128
    std::int32_t result;
    std::int64_t integer;
  };
  // The 0xAA bytes behind each value show up if more than the argument's width is read. Bytes 34
  // F2 are 0xF234: 62004 as an unsigned argument, -3532 as a signed one, while F1 must arrive as
  // 241 and not -15. The results 1 to 4 differ per function, so a call that reaches the wrong one
  // fails too.
  const Case cases[] = {
      {kHostApi_WriteUInt8, {0xF1, 0xAA, 0xAA, 0xAA}, 1, 0xF1},
      {kHostApi_WriteSInt16, {0x34, 0xF2, 0xAA, 0xAA}, 2, static_cast<std::int16_t>(0xF234)},
      {kHostApi_WriteUInt16, {0x34, 0xF2, 0xAA, 0xAA}, 3, 0xF234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    CommandRecord r;
    r.Call(c.number, {120, 128});
    r.Word(120, 77);
    std::memcpy(r.data() + 128, c.data.data(), c.data.size());
    EXPECT_EQ(HostAPI(r.data()), c.result);
    EXPECT_EQ(Calls().handle, 77u);
    EXPECT_EQ(Calls().integer, c.integer);
  }
  CommandRecord r;
  r.Call(kHostApi_WriteFloat64, {120, 128});
  Atlas::StoreLE64(r.data() + 128, std::bit_cast<std::uint64_t>(-2.75));
  EXPECT_EQ(HostAPI(r.data()), 4);
  EXPECT_EQ(Calls().real, -2.75);
}

TEST_F(HostCommandTest, ReservedNumbersAndVersionReadNoDescriptor) {
  CommandRecord r;
  // A handler that fetched an argument for these two numbers would look 0xFFFFFFF0 bytes into the
  // record. Number 26 answers 0 without reaching a double, while the version call reaches one.
  for (int i = 1; i <= 14; ++i) r.Word(16 * i + 4, 0xFFFFFFF0u);  // offsets far outside
  r.Word(0, 26);
  EXPECT_EQ(HostAPI(r.data()), 0);
  EXPECT_EQ(Calls().count, 0);
  r.Word(0, kHostApi_GetAPIVersion);
  EXPECT_EQ(HostAPI(r.data()), 0x0900);
  EXPECT_EQ(Calls().count, 1);
}

TEST_F(HostCommandTest, OutParametersAreWrittenInsideTheRecord) {
  CommandRecord r;
  r.Call(kHostApi_GetControlTitle, {120, 128, 200});
  r.Word(120, 5);
  // The size word goes both ways: 64 bytes of room on the way in, the title's length 4 on the way
  // out. The room spans 128 to 191 and so ends before the size word at 200.
  r.Word(200, 64);
  EXPECT_EQ(HostAPI(r.data()), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 128), 4), "Glow");
  EXPECT_EQ(r.Word(200), 4u);
}

TEST_F(HostCommandTest, ArgumentsOutsideTheRecordCallNothing) {
  struct Case {
    const char* what;
    std::uint32_t number;
    std::vector<std::uint32_t> offsets;
  };
  const std::uint32_t end = kBridgeCommandRecordSize;
  // Each case breaks one range. At end - 4 only half of an 8-byte double is inside, and at end - 2
  // half of the size word. 0xFFFFFFFE + 2 wraps to 0 in 32 bits, so a check on that sum would
  // accept it. The buffer at end - 8 has 8 bytes left where the size word claims 64.
  const Case cases[] = {
      {"handle past the end", kHostApi_WriteUInt8, {end, 128}},
      {"byte at the end", kHostApi_WriteUInt8, {120, end}},
      {"double across the end", kHostApi_WriteFloat64, {120, end - 4}},
      {"negative offset", kHostApi_WriteUInt16, {120, 0xFFFFFFFEu}},
      {"buffer larger than the rest", kHostApi_GetControlTitle, {120, end - 8, 200}},
      {"size word past the end", kHostApi_GetControlTitle, {120, 128, end - 2}},
      {"text without its zero", kHostApi_SetControlTitle, {120, end - 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandRecord r;
    r.Call(c.number, c.offsets);
    r.Word(200, 64);
    std::memset(r.data() + end - 16, 'x', 16);
    EXPECT_EQ(HostAPI(r.data()), 0);
    EXPECT_EQ(Calls().count, 0);
  }
  // The same text with its zero is passed.
  CommandRecord r;
  r.Call(kHostApi_SetControlTitle, {120, end - 16});
  // One 'x' fewer leaves the record's last byte at 0, so the terminator is the final byte that may
  // be read.
  std::memset(r.data() + end - 16, 'x', 15);
  HostAPI(r.data());
  EXPECT_EQ(Calls().text, std::string(15, 'x'));
}

TEST_F(HostCommandTest, NamesAreLookedUpOnceAndMissingOnesAnswerZero) {
  CommandRecord r;
  r.Call(kHostApi_GetControlID, {120});
  r.Word(120, 9);
  const int before = HostApiLookups();
  EXPECT_EQ(HostAPI(r.data()), 0);  // the program does not export it
  const int afterFirst = HostApiLookups();
  // The bound allows for no new lookup at all, in case the name was already tried in this process.
  EXPECT_LE(afterFirst, before + 1);
  r.Call(kHostApi_GetAPIVersion, {});
  HostAPI(r.data());
  const int bound = HostApiLookups();
  // A failed lookup has to be remembered like a successful one: the missing name is asked for
  // again here and the count must stand still.
  for (std::uint32_t number : {std::uint32_t{kHostApi_GetControlID}, std::uint32_t{kHostApi_GetAPIVersion}}) {
    r.Word(0, number);
    HostAPI(r.data());
  }
  EXPECT_EQ(HostApiLookups(), bound);
}

TEST_F(HostCommandTest, ResourcesAreCopiedBehindTheirSizeWhenTheyFit) {
  const std::uint32_t type = Atlas::MakeFourCC("TEXT");
  struct Case {
    const char* what;
    std::size_t size;
    bool found;
    std::uint32_t sizeOffset;
  };
  // The bytes go 8 past the size word, at 256 + 8 = 264, so the largest resource that fits is
  // kBridgeCommandRecordSize - 264, and one byte more is refused.
  const Case cases[] = {
      {"missing", 0, false, 256},
      {"ten bytes", 10, true, 256},
      {"just fits", kBridgeCommandRecordSize - 256 - 8, true, 256},
      {"one byte too large", kBridgeCommandRecordSize - 256 - 7, false, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Calls() = HostApiCalls{};
    Calls().resourceType = type;
    for (std::size_t i = 0; i < c.size; ++i) Calls().resource.push_back(static_cast<unsigned char>(i * 3 + 1));
    CommandRecord r;
    r.Call(kHostApiGetResource, {120, 128, 136, c.sizeOffset});
    r.Word(120, 3);
    r.Word(128, type);
    r.Word(136, 128);
    r.Word(c.sizeOffset, 0x55555555u);
    EXPECT_EQ(HostAPI(r.data()), 0);
    EXPECT_EQ(Calls().count, 1);
    // The host's copy goes back to the host, whether it fitted or not.
    EXPECT_EQ(Calls().released, c.size > 0 ? 1 : 0);
    if (c.found) {
      EXPECT_EQ(r.Word(c.sizeOffset), c.size);
      // Argument 2's offset is redirected to the copy: it went in as 128 and comes back as 264.
      EXPECT_EQ(r.DataOffset(2), c.sizeOffset + 8);
      EXPECT_TRUE(std::equal(Calls().resource.begin(), Calls().resource.end(), r.data() + c.sizeOffset + 8));
    } else {
      EXPECT_EQ(r.Word(c.sizeOffset), 0u);
      EXPECT_EQ(r.DataOffset(2), 128u);  // left as it was
      // The pattern starts 1, 4, 7, 10, so the start of a refused resource copied here would make
      // this word nonzero.
      EXPECT_EQ(r.Word(c.sizeOffset + 8), 0u);
    }
  }
}

}  // namespace

namespace {

// 'MOVE' from the renderer process and the in-process copy share one bound:
// the preview's row bytes times its rows.
TEST(PreviewMoveTest, OnlyMovesInsideThePreviewFit) {
  std::vector<unsigned char> record(kHostRecordSize, 0);
  const std::int32_t rect[4] = {0, 10, 240, 190};  // 180 rows
  for (int i = 0; i < 4; ++i) Atlas::StoreLE32(&record[kHRPreviewRect + 4 * i], static_cast<std::uint32_t>(rect[i]));
  Atlas::StoreLE32(&record[kHRPreviewRowBytes], 960);
  const std::uint64_t size = 960 * 180;
  struct Case {
    std::uint64_t destination, count;
    bool fits;
  };
  // The bound is 960 * 180 = 172800 bytes. A move may end exactly on it but not one byte past:
  // size - 4 plus 4 fits, size - 3 plus 4 does not. The destination 0xFFFFFFFF plus 4 is 3 in
  // 32-bit arithmetic, so the sum needs more bits. An empty move at the very end still fits.
  const Case cases[] = {
      {0, 960, true},           {size - 4, 4, true},       {size - 3, 4, false}, {size, 1, false},
      {0, kMoveCapacity, true}, {0, kMoveCapacity + 1, false}, {0xFFFFFFFFull, 4, false}, {size, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.destination << " " << c.count);
    EXPECT_EQ(MoveFitsPreview(record.data(), c.destination, c.count), c.fits);
  }
  // No rows, or no row bytes: nothing fits.
  Atlas::StoreLE32(&record[kHRPreviewRect + 12], 10);
  EXPECT_FALSE(MoveFitsPreview(record.data(), 0, 1));
  // The rows are restored first, so the second refusal can come only from the row bytes. Taken as
  // unsigned, -960 would be 4294966336 and give a huge bound.
  Atlas::StoreLE32(&record[kHRPreviewRect + 12], 190);
  Atlas::StoreLE32(&record[kHRPreviewRowBytes], static_cast<std::uint32_t>(-960));
  EXPECT_FALSE(MoveFitsPreview(record.data(), 0, 1));
}

}  // namespace
