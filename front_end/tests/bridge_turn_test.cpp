// The host's half of the turn protocol against a renderer process of its
// own: calls back into the process while one of its requests is served.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/byte_order.h"
#include "front_end/camera64_process.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/BridgeHost.h"
#include "renderer/bridge/BridgeSemaphore.h"
#include "renderer/bridge/SharedMemory.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a live renderer process, run from a scripted client, with this program as its
// host. After SetUp the handshake is done, and the test serves the client's requests through
// Side(). A test that collects the process itself must set ended_, or TearDown will signal and
// wait for a process that is gone.
class BridgeTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // Test name and process id keep the folders of tests running side by side apart.
    folder_ = fs::path(tmp && *tmp ? tmp : "/tmp") /
              ("turn-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "bin");
    // Resolved only after the folder is created, since canonical fails on a path that does not
    // exist.
    folder_ = fs::canonical(folder_);
    // The process checks that its host is the "Radeda" beside it: this program.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), folder_ / "bin" / "Radeda");
    fs::copy_file(SCRIPTED_CLIENT_PATH, folder_ / "bin" / "Rezaro_64");
    fs::permissions(folder_ / "bin" / "Rezaro_64", fs::perms::owner_all);
    // The client's requests in order: a ping, then the end. The call back test expects just these
    // two.
    std::ofstream(folder_ / "client-script.txt") << "PING\nENDR 1\n";

    name_ = folder_.string() + "/Mem64";
    ASSERT_TRUE(InitSharedMemFile(name_.c_str(), kBridgeBlockSize));
    block_ = static_cast<unsigned char*>(MapSharedFile(name_.c_str(), kBridgeBlockSize, nullptr));
    ASSERT_NE(block_, nullptr);
    const std::uint32_t self = static_cast<std::uint32_t>(::getpid());
    // The block must be complete before the process starts: this host's id, no client yet, the
    // begin command, and the turn with the host.
    SetBridgeWord(block_, kBBHostId, self);
    SetBridgeWord(block_, kBBClientId, 0);
    SetBridgeWord(block_, kBBCommand, kCmdBegin);
    SetBridgeWord(block_, kBBTurn, self);
    hostName_ = "Host" + std::to_string(self);
    ASSERT_TRUE(host_.Create(hostName_.c_str()));

    const std::string program = (folder_ / "bin" / "Rezaro_64").string();
    ASSERT_EQ(Radeda::StartCamera64Process(program, folder_.string(), &client_), 0);
    // The client's semaphore name contains its process id, so it can be opened only after the
    // start; waiting for the client's first signal comes before that. Signalling the semaphore
    // afterwards lets the client go on.
    ASSERT_TRUE(HostAwaitSignal(Side(), Alive()));
    clientName_ = "Client" + std::to_string(client_) + " (" + std::to_string(self) + ")";
    ASSERT_TRUE(client_semaphore_.Open(clientName_.c_str()));
    client_semaphore_.Signal();
  }

  void TearDown() override {
    // GoogleTest also runs this when SetUp failed, perhaps before a process existed; client_ is
    // then still 0, and a kill with 0 would hit the test's own process group.
    if (client_ > 0 && !ended_) {
      ::kill(client_, SIGKILL);
      ::waitpid(client_, nullptr, 0);
    }
    host_.Destroy();
    client_semaphore_.Destroy();
    BridgeSemaphore::Unlink(hostName_.c_str());
    BridgeSemaphore::Unlink(clientName_.c_str());
    UnmapSharedMem(block_);
    UnlinkSharedMem(name_.c_str());
    UnlinkSharedMem((folder_.string() + "/Temp64").c_str());
    fs::remove_all(folder_);
  }

  BridgeHostSide Side() { return {block_, &host_, &client_semaphore_}; }
  // Once the process is seen to have ended, the answer stays false and its id is not asked about
  // again. The function captures the fixture, so it must not outlive the test.
  BridgeBetweenSlices Alive() {
    return [this] {
      if (ended_ || Radeda::ChildEnded(client_)) ended_ = true;
      return !ended_;
    };
  }
  std::string ClientLog() {
    std::ifstream in(folder_ / "client-log.txt");
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  fs::path folder_;
  std::string name_, hostName_, clientName_;
  unsigned char* block_ = nullptr;
  BridgeSemaphore host_, client_semaphore_;
  std::int32_t client_ = 0;
  bool ended_ = false;
};

// The renderer's idle threads sleep: the process starts with the passive
// wait policy unless the host's environment names one.
TEST_F(BridgeTurnTest, TheProcessStartsWithThePassiveWaitPolicy) {
  std::ifstream in("/proc/" + std::to_string(client_) + "/environ", std::ios::binary);
  std::string entry, policy;
  // Entries in environ are separated by zero bytes, and the prefix "OMP_WAIT_POLICY=" is 16
  // characters long.
  while (std::getline(in, entry, '\0'))
    if (entry.rfind("OMP_WAIT_POLICY=", 0) == 0) policy = entry.substr(16);
  const char* own = std::getenv("OMP_WAIT_POLICY");
  EXPECT_EQ(policy, own ? own : "PASSIVE");
}

TEST_F(BridgeTurnTest, ACallBackReturnsTheProcessesAnswerAfterItsProgress) {
  ASSERT_TRUE(HostAwaitRequest(Side(), Alive()));
  EXPECT_EQ(BridgeWord(block_, kBBCommand), kCmdPing);
  // The call is placed while the ping is still unanswered: the first word carries the argument
  // that the client returns, the second the command.
  Atlas::StoreLE32(block_ + kBBCommandRecord, 4711);
  Atlas::StoreLE32(block_ + kBBCommandRecord + 4, kCmdTask);
  int progress = 0;
  EXPECT_EQ(HostCallClient(Side(), [&] { ++progress; }, Alive()), 4711);
  EXPECT_EQ(progress, 1);
  // Answers the ping only now, after the nested call. The log line "CALL 4711" directly before
  // "PING CONT 5" shows that the client served the call while waiting for this answer.
  HostAnswer(Side(), 5);
  ASSERT_TRUE(HostAwaitRequest(Side(), Alive()));
  EXPECT_EQ(BridgeWord(block_, kBBCommand), kCmdEnd);
  HostAnswer(Side(), 0);
  int status = 0;
  // Waiting here makes the client's log complete before it is read, and ended_ tells TearDown that
  // the process is already collected.
  ASSERT_EQ(::waitpid(client_, &status, 0), client_);
  ended_ = true;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string log = ClientLog();
  EXPECT_NE(log.find("CALL 4711\nPING CONT 5\n"), std::string::npos) << log;
}

TEST_F(BridgeTurnTest, AProcessThatDiesDuringACallBackEndsIt) {
  ASSERT_TRUE(HostAwaitRequest(Side(), Alive()));
  Atlas::StoreLE32(block_ + kBBCommandRecord + 4, Atlas::MakeFourCC("HANG"));
  bool killed = false;
  const BridgeBetweenSlices alive = Alive();
  // The kill comes from the liveness check itself, so the process dies while the host is already
  // waiting for the answer. The same check then reports the death, and the call has to return the
  // crash code instead of waiting on.
  EXPECT_EQ(HostCallClient(Side(), nullptr,
                           [&] {
                             if (!killed) killed = ::kill(client_, SIGKILL) == 0;
                             return alive();
                           }),
            kLinkClientCrashed);
  EXPECT_TRUE(killed);
}

}  // namespace
