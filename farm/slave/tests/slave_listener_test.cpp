// The slave's listener and transactions on loopback: status lines, a
// second master turned away and disconnected, the port in use, and a stop
// that ends waiting transactions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/files/fs_folders.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/rcp_render_control.h"
#include "farm/manager/rtp_framing.h"
#include "farm/manager/tests/farm_test_support.h"
#include "farm/slave/rs_listener.h"
#include "farm/slave_block/tests/camera_block_test_ports.h"
#include "slave_test_jobs.h"

namespace {

using namespace slave_test_jobs;

namespace fs = std::filesystem;
constexpr std::uint32_t kMasterId = 0xC0A80114;

struct Lines : Rs_SlaveEventHandler {
  void HandleStatus(Rs_SlaveEventStatus& e) override {
    if (e.master) masters.push_back(*e.master);
    if (e.job) jobs.push_back(*e.job);
    if (e.status) statuses.push_back(*e.status);
  }
  std::vector<std::string> masters, jobs, statuses;
};

class SlaveListenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Folders of this test's own: the port file, the block and "Radeda.ccn"
    // are not shared with tests running beside it.
    scratch_ = MakeScratchHome("listen");
    ASSERT_FALSE(scratch_.empty());
    WriteSlavePort(slave_test::ReservedPort());
    Rs_CameraBlock_Open(block_);
    Rs_CameraBlock_AttachSlave(block_);
    RCP_ResetServingState();
    RCP_SetWorkRoot(Atlas::FS_Locator((scratch_ + "work").c_str()));
    setup_.block = &block_;
    setup_.programFolder = Atlas::FS_Locator((scratch_ + "programs").c_str());
    Atlas::FS_RendererFolder(setup_.rendererFolder);
  }
  void TearDown() override {
    RCP_ResetServingState();
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  Lines Drain() {
    Lines lines;
    Comm_DrainQueue(queue_, lines);
    return lines;
  }

  std::string scratch_;
  Rs_CameraBlock block_;
  Rs_SlaveSetup setup_;
  Comm_EventQueue queue_;
};

class Control : public RCP_RenderControl {
 public:
  Control(const Net_Address& a, std::uint32_t id) : RCP_RenderControl(a) {
    SetMasterId(id);
    Framing().SetResponseWait(5000);
  }
  void TransferProgress(const std::string&, bool, std::uint32_t, std::uint32_t) override {}
};

TEST_F(SlaveListenerTest, AMastersSessionShowsItsLinesAndASecondMasterIsTurnedAway) {
  auto listener = std::make_unique<Rs_Listener>(queue_, setup_, 0);
  ASSERT_TRUE(listener->Start());
  const Net_Address address(kNetLoopback, listener->Port());
  {
    Control owner(address, kMasterId);
    owner.Acquire("JobA 20261218000000", "JobA");
    RCP_FileDate date{};
    RCP_RequestPutFileBlock(owner.Framing(), owner.Master(), "a.bin", 0, date, 0, "abc", 3);

    // The second master's Acquire gets 3, then the slave closes its connection.
    Net_Socket raw;
    raw.Create(Net_Address(0, 0));
    raw.Connect(address);
    const RCP_Bytes acquire = RCP_EncodeSimple({0x0A000001, "B", "JobB"}, kRcpAcquire);
    const std::vector<std::uint8_t> framed = RTP_BuildRequest(77, 1, acquire.data(), std::uint32_t(acquire.size()));
    raw.Send(framed.data(), std::uint32_t(framed.size()));
    std::uint8_t header[kRtpHeaderSize];
    raw.Receive(header, kRtpHeaderSize, 5000);
    const RTP_HeaderFields f = RTP_ParseHeader(header);
    std::vector<std::uint8_t> payload(f.length);
    raw.Receive(payload.data(), f.length, 5000);
    RCP_Reader reader(payload.data(), payload.size(), false);
    EXPECT_THROW(RCP_ParseResult(reader), RCP_SlaveIsBusyX);
    std::uint8_t more;
    EXPECT_THROW(raw.Receive(&more, 1, 5000), Net_DisconnectedX);

    owner.Release();
  }
  listener.reset();  // every transaction has posted its lines
  const Lines lines = Drain();
  EXPECT_EQ(lines.masters, (std::vector<std::string>{"192.168.1.20", "None"}));
  EXPECT_EQ(lines.jobs, (std::vector<std::string>{"JobA", "None"}));
  EXPECT_EQ(lines.statuses, (std::vector<std::string>{"Acquired by a master", "Receiving file a.bin, block 0",
                                                      "Released from last master"}));
}

TEST_F(SlaveListenerTest, APortInUseIsRefusedAndAStopEndsWaitingTransactions) {
  auto listener = std::make_unique<Rs_Listener>(queue_, setup_, 0);
  ASSERT_TRUE(listener->Start());
  EXPECT_THROW(Rs_Listener(queue_, setup_, listener->Port()), Net_BindAddressUnavailableX);
  Control owner(Net_Address(kNetLoopback, listener->Port()), kMasterId);
  owner.Acquire("JobA 20261218000000", "JobA");
  // The owner's connection stays open and idle; stopping must not wait on it.
  listener.reset();
  bool rendering;
  std::uint16_t progress;
  owner.Framing().SetConnectLimit(1000);
  EXPECT_THROW(owner.GetStatus(rendering, progress), RTP_ExceptionX);
}

TEST_F(SlaveListenerTest, IdleAndCutConnectionsHoldUpNoMasterAndNamesCannotForgeLines) {
  auto listener = std::make_unique<Rs_Listener>(queue_, setup_, 0);
  ASSERT_TRUE(listener->Start());
  const Net_Address address(kNetLoopback, listener->Port());
  // One peer connects and says nothing; another announces more than it sends.
  Net_Socket idle, cut;
  idle.Create(Net_Address(0, 0));
  idle.Connect(address);
  cut.Create(Net_Address(0, 0));
  cut.Connect(address);
  const RCP_Bytes acquire = RCP_EncodeSimple({0x0A000001, "B", "JobB"}, kRcpAcquire);
  std::vector<std::uint8_t> framed = RTP_BuildRequest(77, 1, acquire.data(), std::uint32_t(acquire.size()));
  framed[24] = 0xF0;  // the length's low byte: more than the payload
  cut.Send(framed.data(), std::uint32_t(framed.size()));
  {
    // A job name with a line break must not write lines of its own.
    Control owner(address, kMasterId);
    owner.Acquire("JobA 20261218000000", "JobA\nMaster  \r\x1b[2J");
    RCP_FileDate date{};
    RCP_RequestPutFileBlock(owner.Framing(), owner.Master(), "a\nb", 0, date, 0, "abc", 3);
    owner.Release();
  }
  listener.reset();  // also ends the idle and the cut connections' waits
  const Lines lines = Drain();
  EXPECT_EQ(lines.jobs, (std::vector<std::string>{"JobA?Master  ??[2J", "None"}));
  EXPECT_EQ(lines.statuses, (std::vector<std::string>{"Acquired by a master", "Receiving file a?b, block 0",
                                                      "Released from last master"}));
}

TEST_F(SlaveListenerTest, AConnectionSilentAsLongAsAnOwnerMayBeIsClosed) {
  farm_test::ShiftedClock clock;
  auto listener = std::make_unique<Rs_Listener>(queue_, setup_, 0);
  ASSERT_TRUE(listener->Start());
  Net_Socket silent;
  silent.Create(Net_Address(0, 0));
  silent.Connect(Net_Address(kNetLoopback, listener->Port()));
  // Each step moves the clock past the limit; the slave's wait may have
  // begun after the first.
  bool closed = false;
  for (int step = 0; step < 20 && !closed; ++step) {
    farm_test::ShiftedClock::Advance(11 * 60);
    std::uint8_t byte;
    try {
      silent.Receive(&byte, 1, 200);
    } catch (const Net_DisconnectedX&) {
      closed = true;
    } catch (const Net_TimeOutX&) {
    }
  }
  EXPECT_TRUE(closed);
}

}  // namespace
