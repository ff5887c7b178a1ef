// Lost or spoiled answers between the remote driver and a slave: a proxy spoils one
// answer (closing that connection, as a lost answer looks to the master);
// the framing's retry repeats the command, and the frame still completes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "base/byte_order.h"
#include "base/files/fs_folders.h"
#include "base/files/process_info.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "farm/manager/control_file_table.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/rm_render_master.h"
#include "farm/manager/rtp_framing.h"
#include "farm/manager/tests/farm_test_proxy.h"
#include "farm/slave/rs_listener.h"
#include "farm/slave_block/tests/camera_block_test_ports.h"
#include "slave_test_jobs.h"

namespace {

using namespace slave_test_jobs;

namespace fs = std::filesystem;

// Spoils one answer per run, chosen by `drop`: it goes out as `mangle`
// makes it (nothing: lost), and its connection is closed.
class DroppingProxy {
 public:
  using Drop = std::function<bool(const std::vector<std::uint8_t>& request, const std::vector<std::uint8_t>& answer)>;
  using Mangle = std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t> framed)>;
  DroppingProxy(Net_Address slave, Drop drop, Mangle mangle)
      : proxy_(slave, [this, drop = std::move(drop), mangle = std::move(mangle)](
                          const Proxy::Message& request, Proxy::Message& answer) {
          if (dropped_ || !drop(request.Payload(), answer.Payload())) return Proxy::kForward;
          dropped_ = true;
          answer.bytes = mangle(answer.bytes);
          return Proxy::kSendAndClose;
        }) {}
  Net_Address Address() const { return proxy_.Address(); }
  bool Dropped() const { return dropped_; }

 private:
  using Proxy = farm_test::FarmTestProxy;
  std::atomic<bool> dropped_{false};
  Proxy proxy_;
};

// The command code of a request payload.
std::uint8_t CodeOf(const std::vector<std::uint8_t>& p) {
  RCP_Reader r(p.data(), p.size(), true);
  return RCP_ParseCommand(r).code;
}

bool IsControlBlock(const std::vector<std::uint8_t>& p) {
  if (CodeOf(p) != kRcpPutFileBlock) return false;
  RCP_Reader r(p.data(), p.size(), true);
  RCP_ParseCommand(r);
  return r.Text() == "Camera_temp";
}

struct Outcome : Rm_MainEventHandler {
  void HandleSlaveBusy(Rm_MainEventSlaveBusy& e) override { last = "Busy " + e.ownerText; }
  void HandleFile(Rm_MainEventFile&) override {}
  void HandleError(Rm_MainEventError& e) override { last = "Error " + e.text; }
  void HandleRendering(Rm_MainEventRendering& e) override { last = "Rendering " + std::to_string(e.progress); }
  void HandleIdle(Rm_MainEventIdle&) override { last = "Idle"; }
  std::string last;
};

class SlaveRetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = MakeScratchHome("retry");
    ASSERT_FALSE(scratch_.empty());
    fs::create_directories(scratch_ + "programs");
    fs::create_directories(scratch_ + "master/Output");
    fs::copy_file(STUB_RADEDA_PATH, scratch_ + "programs/Radeda");
    ::setenv("STUB_RADEDA_MODE", "", 1);
    WriteSlavePort(slave_test::ReservedPort());
    Rs_CameraBlock_Open(block_);
    RCP_ResetServingState();
    RCP_SetWorkRoot(Atlas::FS_Locator((scratch_ + "work").c_str()));
    setup_.block = &block_;
    setup_.programFolder = Atlas::FS_Locator((scratch_ + "programs").c_str());
    Atlas::FS_RendererFolder(setup_.rendererFolder);
  }
  void TearDown() override {
    if (const std::int32_t stub = FindRunningAppByName((scratch_ + "programs/Radeda").c_str())) TerminateProcess(stub);
    RCP_ResetServingState();
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  std::string scratch_;
  Rs_CameraBlock block_;
  Rs_SlaveSetup setup_;
};

TEST_F(SlaveRetryTest, AFrameCompletesWhenOneAnswerIsLostOrSpoiled) {
  struct Case {
    const char* what;
    DroppingProxy::Drop drop;
  };
  const Case cases[] = {
      {"Render", [](const auto& q, const auto&) { return CodeOf(q) == kRcpRender; }},
      {"final Status",
       [](const auto& q, const auto& a) { return CodeOf(q) == kRcpStatus && a.size() >= 15 && Atlas::LoadBE16(a.data() + 13) == 1000; }},
      {"last control block", [](const auto& q, const auto&) { return IsControlBlock(q); }},
  };
  const std::string control = scratch_ + "master/CameraTemp0000001";
  WriteControl(control, {{1, scratch_ + "master/Output/Frame0000001", ""}});
  using Bytes = std::vector<std::uint8_t>;
  const std::pair<const char*, DroppingProxy::Mangle> spoils[] = {
      {"lost", [](Bytes) { return Bytes{}; }},
      {"a byte flipped", [](Bytes b) { b.back() ^= 0x40; return b; }},
      {"cut after 20 bytes", [](Bytes b) { b.resize(20); return b; }},
  };
  for (const auto& [how, mangle] : spoils)
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + how);
    fs::remove(scratch_ + "master/Output/Frame0000001");
    Comm_EventQueue statusQueue;
    Rs_Listener listener(statusQueue, setup_, 0);
    ASSERT_TRUE(listener.Start());
    DroppingProxy proxy(Net_Address(kNetLoopback, listener.Port()), c.drop, mangle);
    Comm_EventQueue mainQueue;
    Rm_RenderMaster driver(mainQueue, "127.0.0.1", proxy.Address().port);
    driver.SetPollInterval(5);
    driver.SetMasterId(0xC0A80114);
    driver.SetResponseWait(300);
    driver.SetTempFolder(Atlas::FS_Locator((scratch_ + "managertemp").c_str()));
    ASSERT_TRUE(driver.Start());
    driver.PostEvent(FrameEvent(control, scratch_ + "master/Output/Frame0000001"));
    Outcome outcome;
    for (;;) {
      mainQueue.Wait();
      mainQueue.Pop()->Dispatch(outcome);
      if (outcome.last == "Rendering 1000" || outcome.last.rfind("Error", 0) == 0) break;
    }
    EXPECT_EQ(outcome.last, "Rendering 1000");
    EXPECT_TRUE(proxy.Dropped());
    std::ifstream in(scratch_ + "master/Output/Frame0000001");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "STUB IMAGE frame 1");
  }
}

}  // namespace
