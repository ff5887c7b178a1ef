// The render-control protocol end to end on loopback: the client against
// the real serving side, hostile requests against the serving side, and
// hostile answers against the client.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "base/byte_order.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/fourcc.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/rcp_render_control.h"
#include "farm/manager/rcp_serving.h"
#include "farm/manager/rtp_server.h"
#include "farm_test_support.h"

namespace {

using farm_test::Bytes;
namespace fs = std::filesystem;

// The serving side names a master's folder after this id, with underscores between the numbers, as
// Work() spells it.
constexpr std::uint32_t kMasterId = 0xC0A80114;  // 192.168.1.20
constexpr std::uint32_t kOtherId = 0x0A000005;
constexpr std::uint32_t kBlock = kRcpBlockSize;

// The serving side on 127.0.0.1, one thread per connection.  `peer`, when
// set, is the address the connections are taken to come from.
class ServingSlave {
 public:
  // The socket listens before the thread starts, so Address() is valid once the constructor
  // returns, and a client may connect before the first Accept.
  explicit ServingSlave(std::uint32_t peer = 0) : peer_(peer) {
    listener_.Listen(Net_Address(kNetLoopback, 0));
    accepter_ = std::thread([this] { Accept(); });
  }
  // The order matters. The accepter is ended and joined first, so no connection can be added
  // afterwards. Then the connections are aborted, which ends the threads serving them, and those
  // are joined before the sockets they use are destroyed.
  ~ServingSlave() {
    listener_.Abort();
    accepter_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : connections_) c->Abort();
    for (auto& t : threads_) t.join();
  }
  Net_Address Address() const { return Net_Address(kNetLoopback, listener_.LocalAddress().port); }

 private:
  void Accept() {
    for (;;) {
      Net_Address from;
      std::unique_ptr<Net_Socket> c = listener_.Accept(from);
      // Null is the sign of the abort in the destructor and the way out of this loop.
      if (!c) return;
      std::lock_guard<std::mutex> lock(mutex_);
      // The plain pointer is taken before the move. The list keeps the socket until the destructor
      // has joined the thread that uses it.
      Net_Socket* socket = c.get();
      connections_.push_back(std::move(c));
      // The override makes a loopback connection look as if it came from another machine, for the
      // tests of the owner check.
      const std::uint32_t peer = peer_ ? peer_ : from.address;
      threads_.emplace_back([socket, peer] { RCP_ServeConnection(*socket, peer); });
    }
  }
  std::uint32_t peer_;
  Net_Socket listener_;
  std::thread accepter_;
  std::mutex mutex_;
  std::list<std::unique_ptr<Net_Socket>> connections_;
  std::list<std::thread> threads_;
};

struct Progress {
  std::string name;
  bool sending;
  std::uint32_t done, total;
  bool operator==(const Progress&) const = default;
};

class TestControl : public RCP_RenderControl {
 public:
  // Sets the id the slave sees as the owner and bounds the wait for an answer, so a lost answer
  // cannot hang a test.
  explicit TestControl(const Net_Address& slave, std::uint32_t id = kMasterId) : RCP_RenderControl(slave) {
    SetMasterId(id);
    Framing().SetResponseWait(5000);
  }
  // Keeps the reports in their order, so a test can compare the steps of a transfer and also see
  // that none took place.
  void TransferProgress(const std::string& name, bool sending, std::uint32_t done, std::uint32_t total) override {
    progress.push_back({name, sending, done, total});
  }
  bool JobRendersSubFrames() override { return subFrames; }
  bool subFrames = false;
  std::vector<Progress> progress;
};

Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  // The seed tells files apart, and i >> 13 tells blocks of 8192 bytes apart that would otherwise
  // repeat.
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i * 31 + seed + (i >> 13));
  return b;
}

// The result code of a raw command.
std::uint16_t CodeOf(RTP_Client& client, const RCP_Bytes& command, Bytes* answer = nullptr) {
  Bytes a = client.Transact(command.data(), std::uint32_t(command.size()));
  if (answer) *answer = a;
  // A result starts with an eight-byte tag and a version byte, so its big-endian code is at offset
  // 9 and the shortest answer has 11 bytes. Anything shorter gives 0xFFFF, which differs from the
  // codes expected here.
  return a.size() >= 11 ? Atlas::LoadBE16(a.data() + 9) : 0xFFFF;
}

class RcpTest : public farm_test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // Owner, job state and work root belong to the process and not to a ServingSlave. They are
    // reset before and after each test, or an owner left by one test would make the next one busy.
    RCP_ResetServingState();
    RCP_SetWorkRoot(farm_test::Loc(Scratch() + "slave"));
  }
  void TearDown() override {
    RCP_ResetServingState();
    ScratchTest::TearDown();
  }
  std::string Work() const { return Scratch() + "slave/192_168_1_20/JobA/"; }
  RCP_Master Master(std::uint32_t id = kMasterId) const { return {id, "JobA 20261218000000", "JobA"}; }
};

std::time_t MTime(const std::string& path) {
  // Goes from the file system's clock to time_t, so dates are compared in whole seconds.
  return std::chrono::system_clock::to_time_t(
      std::chrono::file_clock::to_sys(fs::last_write_time(path)));
}

TEST_F(RcpTest, FilesArriveWholeWithTheirDatesAndThenCountAsCurrent) {
  ServingSlave slave;
  TestControl control(slave.Address());
  // The slave refuses files from a master that does not hold it, so acquiring comes before the
  // first SendFile.
  control.Acquire("JobA 20261218000000", "JobA");
  // The progress to expect: a start at 0, then the bytes done. One byte over a block gives kBlock
  // and kBlock + 1. A file of exactly one block gets no third report for its closing empty block,
  // and the empty file reports 0 twice.
  struct Case {
    std::size_t size;
    std::vector<std::uint32_t> progress;
  };
  // Whole blocks and the empty file end with a short (empty) block too.
  const Case cases[] = {{kBlock + 1, {0, kBlock, kBlock + 1}}, {kBlock, {0, kBlock}}, {0, {0, 0}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // n is already one higher when the pattern is made. The same value is used for writing and for
    // comparing, so the seeds match.
    const std::string name = "in" + std::to_string(n++) + ".bin";
    const std::string local = Scratch() + "master/" + name;
    farm_test::WriteFile(local, Pattern(c.size, std::uint8_t(n)));
    // Fifty hours back, so the equal dates below can only come from the transfer and not from the
    // file having just been written.
    fs::last_write_time(local, fs::last_write_time(local) - std::chrono::hours(50));
    control.progress.clear();
    control.SendFile(farm_test::Loc(local), name);
    std::vector<std::uint32_t> done;
    for (const Progress& p : control.progress) done.push_back(p.done);
    EXPECT_EQ(done, c.progress);
    ASSERT_TRUE(fs::exists(Work() + name));
    EXPECT_EQ(farm_test::ReadFile(Work() + name), Pattern(c.size, std::uint8_t(n)));
    EXPECT_EQ(MTime(Work() + name), MTime(local));
    // Current now: nothing is sent again.
    control.progress.clear();
    control.SendFile(farm_test::Loc(local), name);
    EXPECT_TRUE(control.progress.empty());
    RCP_FileDate date;
    Atlas::FS_GetModificationDate(farm_test::Loc(local), date);
    // Asks the slave directly: same size and same date make the file current, which is what let
    // the second SendFile skip it.
    EXPECT_TRUE(RCP_RequestCheckFile(control.Framing(), control.Master(), name, 0, std::uint32_t(c.size), date));
  }
  EXPECT_TRUE(fs::is_directory(Work() + "Temp"));
  control.Release();
  // Id 0 stands for no owner.
  EXPECT_EQ(RCP_GetOwnerId(), 0u);
}

TEST_F(RcpTest, AFileBeyondFourGigabytesIsRefusedBeforeAnythingIsSent) {
  ServingSlave slave;
  TestControl control(slave.Address());
  control.Acquire("JobA 20261218000000", "JobA");
  const std::string local = Scratch() + "master/huge.bin";
  farm_test::WriteFile(local, Bytes{});
  // 2^32 + 1 bytes. Sizes travel as 32-bit numbers, in which this one would turn into 1, so it has
  // to be refused before the first block.
  fs::resize_file(local, 0x100000000ull + 1);  // sparse: no disk is used
  EXPECT_THROW(control.SendFile(farm_test::Loc(local), "huge.bin"), Atlas::FS_ReadErrorX);
  EXPECT_FALSE(fs::exists(Work() + "huge.bin"));
  EXPECT_TRUE(control.progress.empty());
}

TEST_F(RcpTest, TheControlFileCarriesItsFrameAndARepeatOfItsLastBlockIsAnsweredUnwritten) {
  ServingSlave slave;
  TestControl control(slave.Address());
  control.Acquire("JobA 20261218000000", "JobA");
  const std::string local = Scratch() + "master/CameraTemp0000012";
  farm_test::WriteFile(local, std::string("control v1"));
  // The slave gets the file under another name, so the frame number 12 has to be taken from the
  // local name. Its arrival also moves the job state on.
  control.SendFile(farm_test::Loc(local, Atlas::MakeFourCC("TWDC")), "Camera_temp");
  EXPECT_EQ(RCP_GetJobState(), kRcpJobControlFile);
  EXPECT_EQ(farm_test::ReadFile(Work() + "Camera_temp"), Bytes({'c', 'o', 'n', 't', 'r', 'o', 'l', ' ', 'v', '1'}));

  RCP_FileDate date;
  // The repeat below uses the same frame, date and bytes as the first transfer. That is how the
  // slave can tell it from a new control file.
  Atlas::FS_GetModificationDate(farm_test::Loc(local), date);
  // The answer to the last block was lost: the master sends it again.
  EXPECT_NO_THROW(RCP_RequestPutFileBlock(control.Framing(), control.Master(), "Camera_temp", 12, date, 0,
                                          "control v1", 10));
  // Another control file while one waits is refused and changes nothing.
  EXPECT_THROW(RCP_RequestPutFileBlock(control.Framing(), control.Master(), "Camera_temp", 12, date, 0,
                                       "control v2", 10),
               RCP_BadRequestX);
  // "control v2" matched in name, frame, date and length. The old content staying shows that the
  // bytes themselves are compared.
  EXPECT_EQ(farm_test::ReadFile(Work() + "Camera_temp"), Bytes({'c', 'o', 'n', 't', 'r', 'o', 'l', ' ', 'v', '1'}));
  // An empty control file is complete too.
  RCP_SetJobState(kRcpJobReady);
  // Back in the ready state a new control file is taken again. One block of length 0 is both the
  // first and the last one, so it completes the file and moves the state.
  RCP_RequestPutFileBlock(control.Framing(), control.Master(), "Camera_temp", 12, date, 0, "", 0);
  EXPECT_EQ(RCP_GetJobState(), kRcpJobControlFile);
  EXPECT_EQ(fs::file_size(Work() + "Camera_temp"), 0u);
}

TEST_F(RcpTest, ReleaseOrANewAcquireClosesTheFrameAndASilentOwnerExpires) {
  farm_test::ShiftedClock clock;
  ServingSlave slave;
  int closed = 0;
  RCP_SetFrameCloser([&] { ++closed; });
  RTP_Client client(slave.Address());
  RCP_RequestAcquire(client, Master());
  // The state is set by hand; no renderer is running. The release then has to bring it back to
  // ready and call the closer once.
  RCP_SetJobState(kRcpJobRendering);
  RCP_RequestRelease(client, Master());
  EXPECT_EQ(RCP_GetJobState(), kRcpJobReady);
  EXPECT_EQ(closed, 1);

  RCP_RequestAcquire(client, Master());
  RCP_SetJobState(kRcpJobControlFile);
  // The owner is not refused by its own hold. The waiting control file belongs to a frame that is
  // given up, so the closer runs here too.
  RCP_RequestAcquire(client, Master());  // the owner starts a new frame
  EXPECT_EQ(RCP_GetJobState(), kRcpJobReady);
  EXPECT_EQ(closed, 2);

  RCP_Master other{kOtherId, "B", "JobB"};
  // A plain try instead of EXPECT_THROW, because the exception's owner fields are checked: the id
  // and the job name of the holder.
  try {
    RCP_RequestAcquire(client, other);
    ADD_FAILURE() << "a held slave was granted";
  } catch (const RCP_SlaveIsBusyX& busy) {
    EXPECT_EQ(busy.OwnerId(), kMasterId);
    EXPECT_EQ(busy.OwnerText(), "JobA");
  }
  // Nine minutes of silence do not free the slave. After eleven more the owner has expired and the
  // other master gets it.
  farm_test::ShiftedClock::Advance(9 * 60);
  EXPECT_THROW(RCP_RequestAcquire(client, other), RCP_SlaveIsBusyX);
  farm_test::ShiftedClock::Advance(11 * 60);
  RCP_RequestAcquire(client, other);
  EXPECT_EQ(RCP_GetOwnerId(), kOtherId);
}

TEST_F(RcpTest, TheOwnersIdFromAnotherAddressIsAStranger) {
  ServingSlave slave;
  // Both slaves share the process's one serving state. This one reports a different peer address,
  // so the same owner id arrives from two machines.
  ServingSlave elsewhere(0x7F000002);
  RTP_Client owner(slave.Address());
  RTP_Client stranger(elsewhere.Address());
  RCP_RequestAcquire(owner, Master());
  RCP_FileDate date{};
  // A matching id is not enough: check, write, release and acquire are refused alike, and the
  // recorded peer stays that of the first acquire.
  EXPECT_THROW(RCP_RequestCheckFile(stranger, Master(), "a.bin", 0, 0, date), RCP_SlaveIsBusyX);
  EXPECT_THROW(RCP_RequestPutFileBlock(stranger, Master(), "a.bin", 0, date, 0, "x", 1), RCP_SlaveIsBusyX);
  EXPECT_THROW(RCP_RequestRelease(stranger, Master()), RCP_SlaveIsBusyX);
  EXPECT_THROW(RCP_RequestAcquire(stranger, Master()), RCP_SlaveIsBusyX);
  EXPECT_EQ(RCP_GetOwner().peer, kNetLoopback);
  EXPECT_FALSE(fs::exists(Work() + "a.bin"));
}

TEST_F(RcpTest, HostileRequestsAreAnsweredWithTheirCodeAndTouchNothing) {
  ServingSlave slave;
  RTP_Client client(slave.Address());
  client.SetResponseWait(2000);
  const RCP_Master m = Master();
  RCP_FileDate date{};
  // Before any Acquire: busy with owner 0 and an empty text.
  Bytes answer;
  EXPECT_EQ(CodeOf(client, RCP_EncodeCheckFile(m, "a", 0, 0, date), &answer), kRcpSlaveBusy);
  // Eleven bytes of header, then the owner's id and the length of its text, both 0 while nobody
  // holds the slave.
  EXPECT_EQ(answer.size(), 11u + 8u);
  EXPECT_EQ(farm_test::Word(answer, 11), 0u);
  EXPECT_EQ(farm_test::Word(answer, 15), 0u);
  // Id 0 equals the stored value for no owner, so a bare comparison of ids would let this request
  // through.
  EXPECT_EQ(CodeOf(client, RCP_EncodeCheckFile({0, "", ""}, "a", 0, 0, date)), kRcpSlaveBusy);

  // Names that would leave the job's folder or name no file in it. The last one needs its length
  // spelled out, as the zero byte would end a plain literal after the a.
  const std::string badNames[] = {"..", ".", "/", "a/b", "..\\x", "C:x", "", std::string("a\0b", 3)};
  for (const std::string& bad : badNames) {
    SCOPED_TRACE(bad);
    // The bad name is the job's name here, which becomes a folder on the slave and needs the same
    // check as a file's.
    EXPECT_EQ(CodeOf(client, RCP_EncodeSimple({kMasterId, "f", bad}, kRcpAcquire)), kRcpBadRequest);
  }
  // Id 0 means "no owner": granting it would report a slave held that stays free.
  EXPECT_EQ(CodeOf(client, RCP_EncodeSimple({0, "f", "JobA"}, kRcpAcquire)), kRcpBadRequest);
  // The refused requests must not leave half an owner behind, neither an id nor a peer.
  EXPECT_EQ(RCP_GetOwnerId(), 0u);
  EXPECT_EQ(RCP_GetOwner().peer, 0u);
  ASSERT_EQ(CodeOf(client, RCP_EncodeSimple(m, kRcpAcquire)), kRcpSuccess);
  const Bytes data(16, 7);
  for (const std::string& bad : badNames) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(CodeOf(client, RCP_EncodeCheckFile(m, bad, 0, 0, date)), kRcpBadRequest);
    EXPECT_EQ(CodeOf(client, RCP_EncodePutFileBlock(m, bad, 0, date, 0, data.data(), 16)), kRcpBadRequest);
    EXPECT_EQ(CodeOf(client, RCP_EncodeGetFileBlock(m, bad, 0, 0, 16)), kRcpBadRequest);
  }
  // Codes outside the protocol, and two commands that are refused when sent with nothing but the
  // master's fields.
  for (std::uint8_t code : {0, 10, 255, int(kRcpRender), int(kRcpStatus)}) {
    SCOPED_TRACE(int(code));
    EXPECT_EQ(CodeOf(client, RCP_EncodeSimple(m, code)), kRcpBadRequest);
  }
  // Block sizes and lengths the streams cannot honour.
  RCP_Bytes put = RCP_EncodePutFileBlock(m, "p.bin", 0, date, 0, data.data(), 16);
  RCP_Bytes smallBlock = put;
  // The request ends with the block size, the data length and then 16 data bytes. The size
  // therefore sits 24 bytes before the end and the length 20.
  Atlas::StoreBE32(smallBlock.data() + put.size() - 16 - 8, 4096);
  EXPECT_EQ(CodeOf(client, smallBlock), kRcpBadRequest);
  RCP_Bytes pastPayload = put;
  // Claims 17 bytes where 16 follow; taken at its word, the slave would read past the request.
  Atlas::StoreBE32(pastPayload.data() + put.size() - 16 - 4, 17);
  EXPECT_EQ(CodeOf(client, pastPayload), kRcpBadRequest);
  EXPECT_EQ(CodeOf(client, RCP_EncodePutFileBlock(m, "p.bin", 0, date, 512, data.data(), 16)), kRcpBadRequest);
  // p.bin does not exist, yet the answer is a bad request and not a missing file: the count must
  // be from 1 to kBlock, and that is checked first. The next missing name with a good count gets
  // the file code.
  EXPECT_EQ(CodeOf(client, RCP_EncodeGetFileBlock(m, "p.bin", 0, 0, 0)), kRcpBadRequest);
  EXPECT_EQ(CodeOf(client, RCP_EncodeGetFileBlock(m, "p.bin", 0, 0, kBlock + 1)), kRcpBadRequest);
  EXPECT_EQ(CodeOf(client, RCP_EncodeGetFileBlock(m, "missing.bin", 0, 0, 16)), kRcpFileNotFound);
  EXPECT_FALSE(fs::exists(Work() + "p.bin"));
  EXPECT_EQ(fs::directory_iterator(Scratch() + "slave")->path().filename(), "192_168_1_20");

  // A malformed command header closes the connection unanswered; the slave serves on.
  RCP_Bytes badTag = RCP_EncodeSimple(m, kRcpAcquire);
  // The tag fills the first eight bytes, so index 8 below is the version.
  badTag[0] = 'X';
  RCP_Bytes badVersion = RCP_EncodeSimple(m, kRcpAcquire);
  badVersion[8] = 2;
  for (const RCP_Bytes& bad : {badTag, badVersion, RCP_Bytes{'R', 'C', 'P'}}) {
    // A client of its own for each try, because the slave closes the connection. With no answer
    // coming, the client gives up with its retry limit.
    RTP_Client once(slave.Address());
    once.SetResponseWait(2000);
    EXPECT_THROW(once.Transact(bad.data(), std::uint32_t(bad.size())), RTP_RetryLimitX);
  }
  EXPECT_EQ(RCP_GetOwnerId(), kMasterId);
  // The first client's connection has to work still, and its master has to be the owner still.
  EXPECT_EQ(CodeOf(client, RCP_EncodeSimple(m, kRcpAcquire)), kRcpSuccess);
}

TEST_F(RcpTest, FetchingTakesTheOutputWholeAndEveryExtraUpToAnEmptyName) {
  ServingSlave slave;
  TestControl control(slave.Address());
  control.Acquire("JobA 20261218000000", "JobA");
  fs::create_directories(Work() + "ExtraOut");
  // Exactly one block long, so the end shows only in the empty block after it.
  farm_test::WriteFile(Work() + "Kestrova_Output.img", Pattern(kBlock, 3));
  farm_test::WriteFile(Work() + "ExtraOut/empty.tif", Bytes{});
  farm_test::WriteFile(Work() + "ExtraOut/depth.tif", Pattern(kBlock + 5, 4));
  const std::string target = Scratch() + "master/Output/Frame0000001";
  fs::create_directories(Scratch() + "master/Output");
  // One call brings the frame and then the extras, which go into an ExtraOut folder beside the
  // target.
  control.FetchFile(farm_test::Loc(target), "Kestrova_Output.img");
  EXPECT_EQ(farm_test::ReadFile(target), Pattern(kBlock, 3));
  EXPECT_EQ(farm_test::ReadFile(Scratch() + "master/Output/ExtraOut/depth.tif"), Pattern(kBlock + 5, 4));
  ASSERT_TRUE(fs::exists(Scratch() + "master/Output/ExtraOut/empty.tif"));
  EXPECT_EQ(fs::file_size(Scratch() + "master/Output/ExtraOut/empty.tif"), 0u);
  std::size_t entries = std::distance(fs::directory_iterator(Scratch() + "master/Output"), fs::directory_iterator());
  EXPECT_EQ(entries, 2u);  // the frame and ExtraOut: no temporary file stays

  // A sub-frame job's extras carry the frame's suffix.
  control.subFrames = true;
  // Strips of several frames would overwrite each other's extras, so the frame number is put
  // before the extension: Frame0000012 makes depth.tif into depth_12.tif.
  control.FetchFile(farm_test::Loc(Scratch() + "master/Output/Frame0000012"), "Kestrova_Output.img");
  EXPECT_EQ(farm_test::ReadFile(Scratch() + "master/Output/ExtraOut/depth_12.tif"), Pattern(kBlock + 5, 4));
  EXPECT_TRUE(fs::exists(Scratch() + "master/Output/ExtraOut/empty_12.tif"));
  // Taken away so that the count at the end is again the first frame and ExtraOut.
  fs::remove(Scratch() + "master/Output/Frame0000012");

  // A failed fetch leaves no partial frame behind.
  const std::string second = Scratch() + "master/Output/Frame0000002";
  EXPECT_THROW(control.FetchFile(farm_test::Loc(second), "missing.img"), Atlas::FS_FileNotFoundX);
  EXPECT_FALSE(fs::exists(second));
  // Counting the entries also finds a temporary file under a name the test does not know.
  entries = std::distance(fs::directory_iterator(Scratch() + "master/Output"), fs::directory_iterator());
  EXPECT_EQ(entries, 2u);
}

TEST(RcpCodes, OneTableTurnsExceptionsIntoResultCodes) {
  // The lambda's parameter has the exact class, so the pointer holds the same type that a throw
  // would.
  auto code = [](auto exception) { return RCP_CodeForException(std::make_exception_ptr(exception)); };
  EXPECT_EQ(code(RCP_BadRequestX()), kRcpBadRequest);
  EXPECT_EQ(code(RCP_SlaveIsBusyX(1, "x")), kRcpSlaveBusy);
  EXPECT_EQ(code(RCP_BadResponseX()), kRcpGeneralError);
  EXPECT_EQ(code(RCP_CameraNotFoundX()), kRcpCameraNotFound);
  EXPECT_EQ(code(RCP_CantLaunchCameraX()), kRcpCantLaunchCamera);
  EXPECT_EQ(code(RCP_CameraErrorX()), kRcpCameraError);
  EXPECT_EQ(code(RCP_CameraWasAbortedX()), kRcpCameraAborted);
  EXPECT_EQ(code(Atlas::FS_FileNotFoundX()), kRcpFileNotFound);
  EXPECT_EQ(code(Atlas::FS_DirectoryNotFoundX()), kRcpFileNotFound);
  EXPECT_EQ(code(Atlas::FS_DuplicateFileX()), kRcpWriteError);
  EXPECT_EQ(code(Atlas::FS_DiskFullX()), kRcpDiskFull);
  EXPECT_EQ(code(Atlas::FS_EndOfDataX()), kRcpEndOfData);
  EXPECT_EQ(code(Atlas::FS_ReadErrorX()), kRcpReadError);
  EXPECT_EQ(code(Atlas::FS_InvalidAccessX()), kRcpNoPrivilege);
  // File errors without a code of their own and foreign exceptions fall back to the general error.
  EXPECT_EQ(code(Atlas::FS_BadPathNameX()), kRcpGeneralError);
  EXPECT_EQ(code(std::runtime_error("other")), kRcpGeneralError);
  // These two are raised again instead of turned into a code: they mean the connection itself
  // failed, so there is no one to answer.
  EXPECT_THROW(code(Net_DisconnectedX()), Net_DisconnectedX);
  EXPECT_THROW(code(RTP_RetryLimitX()), RTP_RetryLimitX);
  // Renderer errors carry the Status fields.
  EXPECT_EQ(RCP_EncodeResult(kRcpCameraError), (RCP_Bytes{'R', 'C', 'P', ' ', 'R', 's', 'l', 't', 1, 0, 12, 1, 0, 0, 0}));
}

TEST(RcpNames, TheFrameNumberOfAControlFileFollowsItsTenthCharacter) {
  // "CameraTemp" is ten characters long. The rest, "0000012", is read as 12, and an empty rest as
  // 0.
  EXPECT_EQ(RCP_FrameOfControlFile("CameraTemp0000012"), 12u);
  EXPECT_EQ(RCP_FrameOfControlFile("CameraTemp"), 0u);
}

// A slave whose answers a test writes, for the client's checks of them.
class ScriptedSlave {
 public:
  using Reply = std::function<RCP_Bytes(std::uint8_t code, RCP_Reader& fields)>;
  // Serves a single connection on its own thread. The real command parser runs first, so the
  // script gets the command's code and a reader that stands at the fields after the common ones.
  explicit ScriptedSlave(Reply reply) : reply_(std::move(reply)) {
    listener_.Listen(Net_Address(kNetLoopback, 0));
    thread_ = std::thread([this] {
      Net_Address from;
      connection_ = listener_.Accept(from);
      if (!connection_) return;
      RTP_Server server(*connection_);
      try {
        for (;;) {
          const RTP_IncomingRequest request = server.ReadRequest();
          RCP_Reader reader(request.payload.data(), request.payload.size(), true);
          const RCP_ParsedCommand c = RCP_ParseCommand(reader);
          const RCP_Bytes answer = reply_(c.code, reader);
          server.SendResponse(request, answer.data(), std::uint32_t(answer.size()));
        }
      } catch (const std::exception&) {
      }
    });
  }
  ~ScriptedSlave() {
    // The listener's abort frees the thread if no client came, the connection's abort if it waits
    // for a request. The resulting exception ends the loop quietly.
    listener_.Abort();
    if (connection_) connection_->Abort();
    thread_.join();
  }
  Net_Address Address() const { return Net_Address(kNetLoopback, listener_.LocalAddress().port); }

 private:
  Reply reply_;
  Net_Socket listener_;
  std::unique_ptr<Net_Socket> connection_;
  std::thread thread_;
};

RCP_Bytes Ok(const Bytes& fields) {
  // Code 0 is success; the fields go straight after the header.
  RCP_Bytes b = RCP_EncodeResult(0);
  b.insert(b.end(), fields.begin(), fields.end());
  return b;
}

class RcpClientTest : public farm_test::ScratchTest {};

TEST_F(RcpClientTest, NamesAndSizesFromTheSlaveAreChecked) {
  struct Case {
    const char* what;
    Bytes mainBlock;   // the GetFileBlock answer's fields
    Bytes listAnswer;  // the first ListOutputFiles answer's fields
  };
  // An empty main file fetches without error, so the client goes on to the list of extras, where
  // the wrong answer waits.
  const Bytes emptyMain = farm_test::ByteBuilder().U32(0).Get();
  const Case cases[] = {
      {"extra named ../x", emptyMain, farm_test::ByteBuilder().U32(4).Text("../x").U32(1).U32(0).U32(1).U8(9).Get()},
      {"short first block of a larger file", emptyMain,
       farm_test::ByteBuilder().U32(5).Text("d.tif").U32(100).U32(0).U32(10).Zeros(10).Get()},
      {"block longer than asked", farm_test::ByteBuilder().U32(kBlock + 1).Get(), Bytes{}},
      {"count past the payload", farm_test::ByteBuilder().U32(20).Zeros(10).Get(), Bytes{}},
      // Listed at every index: without a check the list never ends.
      {"the same extra listed again", emptyMain,
       farm_test::ByteBuilder().U32(5).Text("e.tif").U32(1).U32(0).U32(1).U8(9).Get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSlave slave([&](std::uint8_t code, RCP_Reader& fields) {
      if (code == kRcpGetFileBlock) return Ok(c.mainBlock);
      if (code == kRcpListOutputFiles) {
        const std::uint32_t index = fields.U32();
        // The list ends at index 3 in any case. A client that does not notice the repeated name
        // then finishes and fails the test instead of running on.
        const bool none = c.listAnswer.empty() || index >= 3;
        return Ok(none ? farm_test::ByteBuilder().U32(0).Zeros(12).Get() : c.listAnswer);
      }
      return Ok({});
    });
    TestControl control(slave.Address());
    control.Framing().SetResponseWait(2000);
    EXPECT_THROW(control.FetchFile(farm_test::Loc(Scratch() + "Frame0000001"), "out.img"), RCP_BadResponseX);
    // "../x" taken from ExtraOut would land here, one folder up.
    EXPECT_FALSE(fs::exists(Scratch() + "x"));
    EXPECT_FALSE(fs::exists(Scratch() + "ExtraOut/d.tif"));
  }
}

TEST_F(RcpClientTest, StatusAndResultHeadersAreChecked) {
  // The answer to give and the text of the exception to expect; an empty text means the answer is
  // accepted.
  struct Case {
    RCP_Bytes answer;
    const char* expected;
  };
  const Case cases[] = {
      {Ok({1, 2, 0, 0}), "RCP_BadResponseX"},
      {Ok({0, 0, 0, 0}), "RCP_BadResponseX"},
      {Ok({1, 0, 0, 0}), "RCP_BadResponseX"},  // neither rendering nor done: polled for ever
      {Ok({1, 1, 0x03, 0xE8}), ""},
      {RCP_EncodeResult(kRcpCameraError), "RCP_CameraErrorX"},
      {RCP_Bytes{'R', 'C', 'P', ' ', 'R', 's', 'l', 't', 1, 0, 13}, "RCP_CameraWasAbortedX"},  // no Status fields
      {RCP_Bytes{'R', 'C', 'P', ' ', 'R', 's', 'l', 't', 2, 0, 0, 1}, "RCP_BadResponseX"},
      {RCP_Bytes{'R', 'C', 'P', ' ', 'R', 's', 'l', 't', 1, 0}, "RCP_BadResponseX"},
      {RCP_EncodeBusy(0x01020304, "Owner job"), "RCP_SlaveIsBusyX"},
  };
  for (const Case& c : cases) {
    ScriptedSlave slave([&](std::uint8_t, RCP_Reader&) { return c.answer; });
    TestControl control(slave.Address());
    std::string raised;
    bool rendering = false;
    std::uint16_t progress = 0;
    try {
      control.GetStatus(rendering, progress);
    } catch (const RCP_SlaveIsBusyX& busy) {
      // Caught before the general case, which would match as well but has no owner fields to
      // check.
      raised = busy.what();
      EXPECT_EQ(busy.OwnerId(), 0x01020304u);
      EXPECT_EQ(busy.OwnerText(), "Owner job");
    } catch (const std::exception& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, c.expected);
    // The values are looked at only after an accepted answer. Its last two bytes, 0x03 and 0xE8,
    // make 1000 when read high byte first.
    if (raised.empty()) {
      EXPECT_TRUE(rendering);
      EXPECT_EQ(progress, 1000);
    }
  }
}

}  // namespace
