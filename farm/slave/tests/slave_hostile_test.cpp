// The built slave ("Kestrova Slave --headless") under hostile traffic on its
// port: strangers without the farm key, replayed answers, a thousand idle
// connections, unfinished payloads of the largest size, peers that trickle
// bytes, addresses off the manager list and key files others can read.
// Attackers connect from other loopback addresses (127.0.0.2 and up) so
// that the limits per address apply as they would between hosts.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "base/byte_order.h"
#include "base/files/process_info.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "farm/manager/control_file_table.h"
#include "farm/manager/farm_key.h"
#include "farm/manager/rcp_protocol.h"
#include "farm/manager/rm_render_master.h"
#include "farm/manager/rtp_framing.h"
#include "farm/slave/rs_slave_settings.h"
#include "farm/slave_block/camera_block.h"
#include "farm/slave_block/tests/camera_block_test_ports.h"
#include "slave_test_jobs.h"

// Passed on to posix_spawn, which gives the slave this process's environment as it stands at the
// spawn; a later setenv here does not reach a slave already running.
extern char** environ;

namespace {

using namespace slave_test_jobs;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Key() writes it with a line end, while the tests hash it without one, so the two sides agree
// only when the slave leaves the line end out of the key.
const std::string kKey = "a farm key shared by this test's slave and manager";

// The slave program with its standard output and error on pipes.
class SlaveChild {
 public:
  explicit SlaveChild(const std::string& program) {
    int out[2], err[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--headless"), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // This side's write ends are closed by now; were they open, a read would never meet the end of
    // the pipe after the slave ends.
    out_ = out[0];
    // Standard error becomes non-blocking so that Errors can take what is there and return, while
    // standard output still blocks and lets WaitForLine sleep in read.
    err_ = err[0];
    ::fcntl(err_, F_SETFL, O_NONBLOCK);
  }
  ~SlaveChild() {
    // pid_ starts at -1, on which kill would signal every process it may reach; exited_ keeps the
    // signal from a number the system may have given away after waitpid.
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    ::close(out_);
    ::close(err_);
  }
  // Lines read on the way to the match are dropped, so lines must be waited for in the order the
  // slave prints them. It blocks without a time limit and gives false at the end of the pipe.
  bool WaitForLine(const std::string& line) {
    for (;;) {
      for (std::size_t nl; (nl = out_buffer_.find('\n')) != std::string::npos;) {
        const std::string got = out_buffer_.substr(0, nl);
        out_buffer_.erase(0, nl + 1);
        if (got == line) return true;
      }
      char chunk[512];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      out_buffer_.append(chunk, std::size_t(n));
    }
  }
  // What the slave wrote to standard error so far.
  const std::string& Errors() {
    char chunk[4096];
    // The read ends with -1 when the pipe is empty for now and 0 at its end; either way the text
    // gathered over earlier calls is kept and can be searched again.
    for (ssize_t n; (n = ::read(err_, chunk, sizeof chunk)) > 0;) errors_.append(chunk, std::size_t(n));
    return errors_;
  }
  // Waits (10 s at most) until standard error holds the text.
  bool WaitForError(const std::string& text) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Errors().find(text) == std::string::npos) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // Gives the exit code, or -1 when a signal ended the slave. The pipe's content outlives the
  // process, so the last Errors call still collects its final words.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    Errors();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  pid_t Pid() const { return pid_; }

  int Threads() const { return Count("/task"); }
  int Descriptors() const { return Count("/fd"); }
  // Resident memory in kB.
  long Resident() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string word;
    while (in >> word)
      if (word == "VmRSS:") {
        long kb = 0;
        in >> kb;
        return kb;
      }
    return -1;
  }

 private:
  int Count(const std::string& folder) const {
    int n = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid_) + folder, error);
         !error && it != fs::directory_iterator(); it.increment(error))
      ++n;
    return n;
  }
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  bool exited_ = false;
  std::string out_buffer_, errors_;
};

// A raw peer: a blocking TCP connection from a chosen loopback address.
class Peer {
 public:
  // Binding with port 0 lets the system pick a port while the source address stays the chosen one,
  // which is what the slave's limits per address and its manager list go by. A failed bind leaves
  // connected_ false.
  Peer(std::uint32_t from, std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(0x7F000001);
    to.sin_port = htons(port);
    // On Linux the send timeout also bounds connect, so a slave that stops accepting or reading
    // costs 5 s a call rather than hanging the test.
    timeval limit{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Peer() { Close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool Connected() const { return connected_; }
  bool Send(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // send may take only part of a large frame, hence the loop; MSG_NOSIGNAL turns a connection
      // the slave has closed into a false result instead of a SIGPIPE that would end the test
      // program.
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += std::size_t(n);
    }
    return true;
  }
  bool SendRequest(const RCP_Bytes& command, std::int32_t sequence = 1) {
    return Send(RTP_BuildRequest(9, sequence, command.data(), std::uint32_t(command.size())));
  }
  // The next response's payload; none when the slave closed the connection
  // or said nothing within the wait.
  std::optional<Bytes> Response(int waitMs = 10000) {
    std::uint8_t header[kRtpHeaderSize];
    // The wait applies to the header and again to the payload, so a slow answer may take up to
    // twice waitMs.
    if (!Receive(header, kRtpHeaderSize, waitMs)) return std::nullopt;
    const RTP_HeaderFields f = RTP_ParseHeader(header);
    if (!f.response || f.length > kRtpMaxPayload) return std::nullopt;
    Bytes payload(f.length);
    if (f.length && !Receive(payload.data(), f.length, waitMs)) return std::nullopt;
    return payload;
  }
  std::optional<Bytes> Exchange(const RCP_Bytes& command) {
    if (!SendRequest(command)) return std::nullopt;
    return Response();
  }
  // Whether the slave closed the connection within the wait.
  bool ClosedBySlave(int waitMs) {
    // Reads and drops whatever still arrives, so a response not yet taken is lost. Both an orderly
    // end and a reset count as closed. The deadline is fixed at the start: bytes that keep coming
    // do not prolong it.
    const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0) return false;
      if (::poll(&p, 1, left) <= 0) return false;
      char byte;
      const ssize_t n = ::recv(fd_, &byte, 1, 0);
      if (n <= 0) return true;
    }
  }

 private:
  bool Receive(void* buffer, std::size_t n, int waitMs) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    // One deadline covers all n bytes, and left shrinks with each round; a failure midway leaves
    // the stream inside a frame, so no further response can be read from this peer.
    const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
    while (done < n) {
      pollfd pf{fd_, POLLIN, 0};
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0 || ::poll(&pf, 1, left) <= 0) return false;
      const ssize_t got = ::recv(fd_, p + done, n - done, 0);
      if (got <= 0) return false;
      done += std::size_t(got);
    }
    return true;
  }
  int fd_ = -1;
  bool connected_ = false;
};

constexpr std::uint32_t kManager = 0x7F000001;                      // 127.0.0.1
// Host byte order, which Peer converts. The tests that use i / 8 for i up to 999 reach
// Stranger(124), 0x7F00007E.
std::uint32_t Stranger(std::uint32_t n) { return 0x7F000002 + n; }  // 127.0.0.2 and up

// The result code of a response payload.
std::uint16_t Code(const Bytes& payload) { return payload.size() >= 11 ? Atlas::LoadBE16(payload.data() + 9) : 0xFFFF; }
// Whether the payload is a challenge (result 9 with a 32-byte nonce); the nonce.
std::optional<Bytes> Nonce(const Bytes& payload) {
  RCP_Reader reader(payload.data(), payload.size(), false);
  try {
    // A challenge arrives as an exception, so only that catch gives a nonce; a plain result and
    // any other exception end in none.
    RCP_ParseResult(reader);
  } catch (const RCP_ChallengeX& c) {
    return c.Nonce();
  } catch (...) {
  }
  return std::nullopt;
}

// Holds only the newest outcome as text, which the tests compare whole. File events leave it
// alone, so a returned file does not hide the state before it.
struct LastOutcome : Rm_MainEventHandler {
  void HandleSlaveBusy(Rm_MainEventSlaveBusy&) override { last = "Busy"; }
  void HandleFile(Rm_MainEventFile&) override {}
  void HandleError(Rm_MainEventError& e) override { last = "Error " + e.text; }
  void HandleRendering(Rm_MainEventRendering& e) override { last = "Rendering " + std::to_string(e.progress); }
  void HandleIdle(Rm_MainEventIdle&) override { last = "Idle"; }
  std::string last;
};

class SlaveHostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = MakeScratchHome("hostile");
    ASSERT_FALSE(scratch_.empty());
    fs::create_directories(scratch_ + "home/.config/Kestrova Slave/Preferences");
    fs::create_directories(scratch_ + "programs");
    // A copy in a folder of its own: the slave looks for the front end beside itself, so a test
    // decides whether a Radeda is there and can find its process by full path.
    program_ = scratch_ + "programs/Kestrova Slave";
    fs::copy_file(SLAVE_PROGRAM_PATH, program_);
    port_ = slave_test::ReservedPort();
    WriteSlavePort(port_);
    // A thousand peers need more descriptors than the usual 1,024.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // The soft limit may rise only as far as the hard one; the slave spawned later inherits the
    // raised limit.
    if (files.rlim_cur < 4096 && files.rlim_max >= 4096) {
      files.rlim_cur = 4096;
      ::setrlimit(RLIMIT_NOFILE, &files);
    }
  }
  void TearDown() override {
    // The master key is set for the whole process, so a test that left one would hand it to the
    // next.
    Farm_SetMasterKey(std::nullopt);
    // The stub front end is a process of its own and may outlive the slave, which ended with the
    // test body; it must stop before its folder is removed.
    const std::int32_t stub = FindRunningAppByName((scratch_ + "programs/Radeda").c_str());
    if (stub) TerminateProcess(stub);
    ::unsetenv("STUB_RADEDA_IDLE_MS");
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }
  std::string Preferences() { return scratch_ + "home/.config/Kestrova Slave/Preferences/"; }
  // The temporary stream closes at the end of the statement, so the file is whole when Start
  // follows. The slave reads it at start only, so call this before.
  void Settings(const std::string& text) { std::ofstream(Preferences() + "SlaveSettings") << text; }
  void Key(const std::string& key, mode_t mode = 0600) {
    const std::string path = Preferences() + "FarmKey";
    std::ofstream(path) << key << "\n";
    ::chmod(path.c_str(), mode);
  }
  std::unique_ptr<SlaveChild> Start() {
    auto slave = std::make_unique<SlaveChild>(program_);
    // Use this only where the slave is expected to come up; tests of a refused start build
    // SlaveChild themselves and wait for the exit code.
    EXPECT_TRUE(slave->WaitForLine("Status:  Waiting")) << slave->Errors();
    return slave;
  }
  std::string WorkFiles() {
    std::string all;
    // An absent folder ends the loop at once through error, so an empty result means no files
    // whether or not the folder exists.
    const fs::path work = scratch_ + "home/.local/share/Kestrova Slave";
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(work, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
      if (it->is_regular_file()) all += it->path().filename().string() + " ";
    return all;
  }
  // One frame through the manager's driver; the last outcome it posted.
  std::string RenderOneFrame() {
    // Two calls in one test share the copy, since copy_file fails on a target that exists.
    if (!fs::exists(scratch_ + "programs/Radeda")) fs::copy_file(STUB_RADEDA_PATH, scratch_ + "programs/Radeda");
    ::setenv("STUB_RADEDA_IDLE_MS", "3000", 1);
    fs::create_directories(scratch_ + "master/Output");
    const std::string control = scratch_ + "master/CameraTemp0000001";
    WriteControl(control, {{1, scratch_ + "master/Output/Frame0000001", ""}});
    Comm_EventQueue mainQueue;
    Rm_RenderMaster driver(mainQueue, "127.0.0.1", port_);
    driver.SetPollInterval(5);
    driver.SetResponseWait(10000);
    driver.SetTempFolder(Atlas::FS_Locator((scratch_ + "managertemp").c_str()));
    EXPECT_TRUE(driver.Start());
    driver.PostEvent(FrameEvent(control, scratch_ + "master/Output/Frame0000001"));
    LastOutcome outcome;
    for (;;) {
      mainQueue.Wait();
      mainQueue.Pop()->Dispatch(outcome);
      // Progress short of 1000 and idle events keep the loop going; it ends on progress 1000, an
      // error or a busy slave, and the text returned tells a failed test which.
      if (outcome.last == "Rendering 1000" || outcome.last.rfind("Error", 0) == 0 || outcome.last == "Busy") break;
    }
    return outcome.last;
  }

  std::string scratch_;
  std::string program_;
  std::uint16_t port_ = 0;
};

const RCP_Master kStrangerMaster{0x0A0000FE, "Stolen 20261218000000", "Stolen"};

TEST_F(SlaveHostileTest, AStrangerWithoutTheKeyIsRefusedAllButStatusAndTheManagerThenRenders) {
  Key(kKey);
  auto slave = Start();
  EXPECT_EQ(slave->Errors().find("trusted network"), std::string::npos) << "a slave with a key says nothing of it";

  // Connected before the others and kept for the later status query and the wrong answer, so it
  // has spent none of its challenges on the commands below.
  Peer stranger(Stranger(0), port_);
  ASSERT_TRUE(stranger.Connected());
  const RCP_FileDate date{2026, 12, 18, 0, 0, 0};
  const Bytes block(1000, 'x');
  const std::vector<RCP_Bytes> commands = {
      RCP_EncodeSimple(kStrangerMaster, kRcpAcquire),
      RCP_EncodePutFileBlock(kStrangerMaster, "Camera_temp", 0, date, 0, block.data(), std::uint32_t(block.size())),
      RCP_EncodeCheckFile(kStrangerMaster, "a.bin", 0, 3, date),
      RCP_EncodeGetFileBlock(kStrangerMaster, "a.bin", 0, 0, kRcpBlockSize),
      RCP_EncodeSimple(kStrangerMaster, kRcpRender),
      RCP_EncodeSimple(kStrangerMaster, kRcpRelease),
      RCP_EncodeListOutputFiles(kStrangerMaster, 0, 0, kRcpBlockSize),
      RCP_EncodeSimple(kStrangerMaster, kRcpEndSession),
  };
  // Each command is met with a challenge; the status query is answered
  // (3: the slave has no owner of the stranger's id).
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(i);
    // A connection each: eight commands on one would go past the kRsChallengesPerConnection limit
    // of 4 and be closed halfway.
    Peer peer(Stranger(1), port_);
    const auto answer = peer.Exchange(commands[i]);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(Nonce(*answer).has_value());
  }
  const auto status = stranger.Exchange(RCP_EncodeSimple(kStrangerMaster, kRcpStatus));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(Code(*status), kRcpSlaveBusy);
  // A wrong answer closes the connection and is logged with the address.
  const auto challenge = stranger.Exchange(RCP_EncodeSimple(kStrangerMaster, kRcpAcquire));
  ASSERT_TRUE(challenge && Nonce(*challenge));
  // The right nonce hashed with the key less its last character, so only the key differs from a
  // good answer.
  const Bytes wrong = Farm_Hmac(Bytes(kKey.begin(), kKey.end() - 1), Nonce(*challenge)->data(), kRcpNonceSize);
  const auto refused = stranger.Exchange(RCP_EncodeAnswerChallenge(kStrangerMaster, wrong));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(Code(*refused), kRcpNoPrivilege);
  EXPECT_FALSE(Nonce(*refused).has_value());
  EXPECT_TRUE(stranger.ClosedBySlave(5000));
  EXPECT_TRUE(slave->WaitForError("wrong farm-key answer came from 127.0.0.2"));
  EXPECT_EQ(WorkFiles(), "") << "nothing was written for the stranger";

  // The manager with the key acquires and renders.
  Farm_SetMasterKey(Bytes(kKey.begin(), kKey.end()));
  EXPECT_EQ(RenderOneFrame(), "Rendering 1000");
  EXPECT_TRUE(fs::exists(scratch_ + "master/Output/Frame0000001"));
}

TEST_F(SlaveHostileTest, AReplayedAnswerEarnsAChallengeNotAccess) {
  Key(kKey);
  auto slave = Start();
  const Bytes key(kKey.begin(), kKey.end());
  // A listener saw a manager answer its challenge...
  Bytes seen;
  {
    Peer manager(kManager, port_);
    // Release serves only to draw a challenge; the answer to it earns success by itself, without
    // the command being sent again.
    const auto challenge = manager.Exchange(RCP_EncodeSimple(kStrangerMaster, kRcpRelease));
    ASSERT_TRUE(challenge && Nonce(*challenge));
    // The hash covers this connection's nonce, which is what makes the kept answer worthless
    // elsewhere.
    seen = RCP_EncodeAnswerChallenge(kStrangerMaster, Farm_Hmac(key, Nonce(*challenge)->data(), kRcpNonceSize));
    const auto ok = manager.Exchange(seen);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(Code(*ok), kRcpSuccess);
  }
  // An answer cut short, or with no hash at all, is a wrong answer.
  for (const RCP_Bytes& cut : {RCP_EncodeSimple(kStrangerMaster, kRcpAnswerChallenge),
                               RCP_EncodeAnswerChallenge(kStrangerMaster, Bytes(5, 1))}) {
    // A fresh connection for each cut answer, as a wrong one closes the connection it came on.
    Peer peer(Stranger(2), port_);
    const auto c = peer.Exchange(RCP_EncodeSimple(kStrangerMaster, kRcpAcquire));
    ASSERT_TRUE(c && Nonce(*c));
    const auto refused = peer.Exchange(cut);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(Code(*refused), kRcpNoPrivilege);
    EXPECT_TRUE(peer.ClosedBySlave(5000));
  }
  // ...and sends it again on a connection of its own: first, then after a
  // challenge of its own.
  Peer replay(kManager, port_);
  // Nothing was asked on this connection yet, so the answer is met like a command, with a
  // challenge.
  auto answer = replay.Exchange(seen);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(Nonce(*answer).has_value());
  // Now a challenge is open, but its nonce differs from the recorded one, so the same bytes count
  // as a wrong answer.
  answer = replay.Exchange(seen);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(Code(*answer), kRcpNoPrivilege);
  EXPECT_FALSE(Nonce(*answer).has_value());
  EXPECT_TRUE(replay.ClosedBySlave(5000));
  // A peer that only ever sends commands is closed after a few challenges.
  Peer pest(Stranger(0), port_);
  for (int i = 0; i < kRsChallengesPerConnection; ++i) {
    const auto c = pest.Exchange(RCP_EncodeSimple(kStrangerMaster, kRcpAcquire));
    ASSERT_TRUE(c && Nonce(*c)) << i;
  }
  // Four challenges went out, so the fifth command gets no response at all.
  EXPECT_FALSE(pest.Exchange(RCP_EncodeSimple(kStrangerMaster, kRcpAcquire)).has_value());
}

TEST_F(SlaveHostileTest, AnUnverifiedStatusQueryIsAnsweredOnlyAsToAStranger) {
  Key(kKey);
  auto slave = Start();
  const Bytes key(kKey.begin(), kKey.end());
  const RCP_Master master{kManager, "JobA 20261218000000", "JobA"};
  Peer owner(kManager, port_);
  const auto challenge = owner.Exchange(RCP_EncodeSimple(master, kRcpAcquire));
  ASSERT_TRUE(challenge && Nonce(*challenge));
  const auto verified =
      owner.Exchange(RCP_EncodeAnswerChallenge(master, Farm_Hmac(key, Nonce(*challenge)->data(), kRcpNonceSize)));
  ASSERT_TRUE(verified && Code(*verified) == kRcpSuccess);
  // The answer verifies the connection; the Acquire that drew the challenge is sent again to take
  // the slave.
  const auto acquired = owner.Exchange(RCP_EncodeSimple(master, kRcpAcquire));
  ASSERT_TRUE(acquired && Code(*acquired) == kRcpSuccess);
  // From another host the query is told the slave is busy...
  Peer elsewhere(Stranger(0), port_);
  // The id is the owner's and the address is not; no challenge is spent and the answer says no
  // more than busy.
  const auto busy = elsewhere.Exchange(RCP_EncodeSimple(master, kRcpStatus));
  ASSERT_TRUE(busy.has_value());
  EXPECT_EQ(Code(*busy), kRcpSlaveBusy);
  // ...and one that passes for the owner (its id, its host) must answer first.
  Peer lookalike(kManager, port_);
  const auto asked = lookalike.Exchange(RCP_EncodeSimple(master, kRcpStatus));
  ASSERT_TRUE(asked.has_value());
  // Verification belongs to a connection, not to an id or address: owner is verified from the same
  // host, yet this one is asked.
  EXPECT_TRUE(Nonce(*asked).has_value());
}

TEST_F(SlaveHostileTest, AManagerWithoutTheKeyOrWithAnotherOneIsToldSo) {
  Key(kKey);
  auto slave = Start();
  EXPECT_EQ(RenderOneFrame(), "Error The slave asks for the farm key, and this manager has none");
  Farm_SetMasterKey(Bytes(40, 'w'));
  EXPECT_EQ(RenderOneFrame(), "Error The slave refused this manager's farm key");
  EXPECT_TRUE(slave->WaitForError("wrong farm-key answer came from 127.0.0.1"));
  // A manager with a key works with a slave without one, as before.
  slave.reset();
  // The old slave is gone first, as it held the port and had read the key at its start; the new
  // one finds no key file.
  fs::remove(Preferences() + "FarmKey");
  slave = Start();
  EXPECT_TRUE(slave->WaitForError("trusted network"));
  Farm_SetMasterKey(Bytes(kKey.begin(), kKey.end()));
  EXPECT_EQ(RenderOneFrame(), "Rendering 1000");
}

TEST_F(SlaveHostileTest, AKeyFileOthersCanReadStopsTheSlaveWithAClearMessage) {
  Key(kKey, 0644);
  SlaveChild slave(program_);
  EXPECT_EQ(slave.Wait(), 1);
  EXPECT_NE(slave.Errors().find("readable by its owner only"), std::string::npos) << slave.Errors();
  EXPECT_NE(slave.Errors().find("FarmKey"), std::string::npos) << slave.Errors();
}

TEST_F(SlaveHostileTest, ABadSettingStopsTheSlaveNamingItsLine) {
  Settings("connections 64\nconections 8\n");
  SlaveChild slave(program_);
  EXPECT_EQ(slave.Wait(), 1);
  EXPECT_NE(slave.Errors().find("SlaveSettings, line 2: unknown setting \"conections\""), std::string::npos)
      << slave.Errors();
}

TEST_F(SlaveHostileTest, AThousandIdleConnectionsLeaveTheSlaveAtItsCapAndAStatusQueryAnswered) {
  auto slave = Start();
  EXPECT_TRUE(
      slave->WaitForError("no farm key is set: any host that reaches the farm can command it; run the farm "
                          "on a trusted network only."));
  const int threads = slave->Threads(), descriptors = slave->Descriptors();
  // 1,000 peers from 125 addresses, 8 each; none says a word.
  std::vector<std::unique_ptr<Peer>> idle;
  // 8 an address is the default limit per address, so it is the limit of 64 in all that is put to
  // work here.
  for (int i = 0; i < 1000; ++i) {
    idle.push_back(std::make_unique<Peer>(Stranger(std::uint32_t(i / 8)), port_));
    // The kernel completes connections from the listen queue, so even a peer the slave drops at
    // once counts as connected.
    ASSERT_TRUE(idle.back()->Connected()) << i;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int heldThreads = slave->Threads(), heldDescriptors = slave->Descriptors();
  std::printf("idle peers: threads %d -> %d, descriptors %d -> %d\n", threads, heldThreads, descriptors,
              heldDescriptors);
  // The cap, and the connections given way whose threads are ending.
  const int bound = 64 + int(kRsEvictionsInFlight) + 2;
  // bound comes to 64 + 8 + 2 = 74 above the baseline, with one thread and one descriptor reckoned
  // for each connection.
  EXPECT_LE(heldThreads, threads + bound);
  EXPECT_LE(heldDescriptors, descriptors + bound);
  // Without a lower bound, a slave that held no connections at all would pass.
  EXPECT_GE(heldDescriptors, descriptors + 60) << "the slave holds connections up to its cap";
  // Silent past kRsEvictAfterMs, they give way to a peer that speaks.
  std::this_thread::sleep_for(std::chrono::milliseconds(kRsEvictAfterMs + 200));
  // (A few tries, as a manager's client makes: while connections given way
  // are still ending, a new one may be closed at once.)
  std::optional<Bytes> status;
  for (int tries = 0; tries < 10 && !status; ++tries) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Peer manager(kManager, port_);
    status = manager.Exchange(RCP_EncodeSimple({kManager, "JobA 1", "JobA"}, kRcpStatus));
  }
  ASSERT_TRUE(status.has_value()) << slave->Errors().substr(0, 2000);
  EXPECT_EQ(Code(*status), kRcpSlaveBusy);
  EXPECT_NE(slave->Errors().find("connections are open, the limit"), std::string::npos);
  EXPECT_LE(slave->Threads(), threads + bound);
  // When the peers leave, the slave gives back their threads and
  // descriptors at once, with no new connection to reap them.
  idle.clear();
  int left = slave->Descriptors();
  for (int i = 0; i < 200 && (left > descriptors || slave->Threads() > threads); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    left = slave->Descriptors();
  }
  EXPECT_EQ(left, descriptors);
  EXPECT_EQ(slave->Threads(), threads);
}

// The slave is of this test's build: a sanitizer's shadow of the memory it
// watches comes on top (an eighth with the address sanitizer).
#if defined(__SANITIZE_ADDRESS__)
constexpr long kShadowPerKb = 8;
#else
constexpr long kShadowPerKb = 0;
#endif

TEST_F(SlaveHostileTest, UnfinishedLargestPayloadsKeepTheSlaveUnderItsBufferLimitAndItFallsBack) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer's shadow is several times the memory it watches";
#endif
  auto slave = Start();
  const long baseline = slave->Resident();
  // 100 peers from 13 addresses announce the largest payload and send all
  // but its last byte.
  const RCP_Bytes command(kRtpMaxPayload, 'p');
  // One frame shared by all senders, which only read it; a copy each would cost this process 100
  // times the largest payload.
  Bytes framed = RTP_BuildRequest(9, 1, command.data(), kRtpMaxPayload);
  // With the last byte held back the request never completes, so the slave must keep what it has
  // received.
  framed.pop_back();
  std::vector<std::unique_ptr<Peer>> peers;
  std::vector<std::thread> senders;
  for (int i = 0; i < 100; ++i) peers.push_back(std::make_unique<Peer>(Stranger(std::uint32_t(i / 8)), port_));
  // A thread each, as a send stalls when the slave stops reading. The result is ignored, for
  // refused connections are expected. p refers into peers, so the join must come before peers
  // changes.
  for (auto& p : peers) senders.emplace_back([&p, &framed] { p->Send(framed); });
  for (std::thread& t : senders) t.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long held = slave->Resident();
  const long limitKb = long(kRtpDefaultPayloadBudget >> 10);
  std::printf("unfinished payloads: resident %ld kB -> %ld kB (limit %ld kB)\n", baseline, held, limitKb);
  // With the 256 MB default, 262144 kB, the shadow allowance is 32768 kB under the address
  // sanitizer and 0 without; the test on kShadowPerKb also keeps the division from 0.
  const long shadowKb = kShadowPerKb ? limitKb / kShadowPerKb : 0;
  // 16384 kB is allowed for what is not payload, such as thread stacks.
  EXPECT_LE(held, baseline + limitKb + shadowKb + 16384);
  EXPECT_GE(held, baseline + limitKb / 2) << "the payloads were held up to the limit";
  EXPECT_TRUE(slave->WaitForError("buffer limit"));
  peers.clear();
  // Each connection's thread gives its buffer back as it sees the close.
  long after = slave->Resident();
  for (int i = 0; i < 200 && after > baseline + shadowKb + 16384; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    after = slave->Resident();
  }
  std::printf("after they closed: resident %ld kB\n", after);
  EXPECT_LE(after, baseline + shadowKb + 16384);
  // And it serves.
  Peer manager(kManager, port_);
  EXPECT_TRUE(manager.Exchange(RCP_EncodeSimple({kManager, "JobA 1", "JobA"}, kRcpStatus)).has_value());
}

TEST_F(SlaveHostileTest, StrangersFillingTheBufferLimitLeaveRoomForTheOwnersFileBlock) {
  // 24 MB is above the least of 17 yet low enough for four peers to reach.
  Settings("buffer-limit-mb 24\n");
  auto slave = Start();
  const RCP_Bytes command(kRtpMaxPayload, 'p');
  Bytes framed = RTP_BuildRequest(9, 1, command.data(), kRtpMaxPayload);
  framed.pop_back();
  std::vector<std::unique_ptr<Peer>> peers;
  for (int i = 0; i < 4; ++i) {
    peers.push_back(std::make_unique<Peer>(Stranger(std::uint32_t(i)), port_));
    peers.back()->Send(framed);
  }
  EXPECT_TRUE(slave->WaitForError("buffer limit (24 MB)"));
  Peer owner(kManager, port_);
  const RCP_Master master{kManager, "JobA 20261218000000", "JobA"};
  // Acquiring comes first: the room kept back is for the owner, and a peer becomes that only here.
  const auto acquired = owner.Exchange(RCP_EncodeSimple(master, kRcpAcquire));
  ASSERT_TRUE(acquired && Code(*acquired) == kRcpSuccess);
  const Bytes block(kRcpBlockSize, 'b');
  const RCP_FileDate date{2026, 12, 18, 0, 0, 0};
  const auto put = owner.Exchange(RCP_EncodePutFileBlock(master, "big.bin", 0, date, 0, block.data(), kRcpBlockSize));
  ASSERT_TRUE(put.has_value());
  EXPECT_EQ(Code(*put), kRcpSuccess);
}

TEST_F(SlaveHostileTest, StrangersAreClosedAfterTheIdleLimitAndTheOwnerKeepsItsConnection) {
  Settings("idle-limit 0.5\n");
  auto slave = Start();
  Peer silent(Stranger(0), port_);
  Peer trickle(Stranger(1), port_);
  Peer owner(kManager, port_);
  const RCP_Master master{kManager, "JobA 20261218000000", "JobA"};
  const auto acquired = owner.Exchange(RCP_EncodeSimple(master, kRcpAcquire));
  ASSERT_TRUE(acquired.has_value());
  EXPECT_EQ(Code(*acquired), kRcpSuccess);
  // A byte every 100 ms is never idle, and never completes a request.
  const RCP_Bytes status = RCP_EncodeSimple(kStrangerMaster, kRcpStatus);
  const Bytes framed = RTP_BuildRequest(9, 1, status.data(), std::uint32_t(status.size()));
  const auto start = Clock::now();
  bool trickleClosed = false;
  for (std::size_t i = 0; i < framed.size() && !trickleClosed; ++i) {
    // ClosedBySlave doubles as the 100 ms pause between bytes; either a failed send or a seen
    // close ends the loop.
    trickleClosed = !trickle.Send(Bytes{framed[i]}) || trickle.ClosedBySlave(100);
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_TRUE(trickleClosed);
  EXPECT_LT(took, 3000);
  EXPECT_TRUE(silent.ClosedBySlave(3000));
  // The owner's connection outlives the strangers' limit.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // 1.5 s of silence is three times the limit; a Release still goes through on the same
  // connection.
  const auto released = owner.Exchange(RCP_EncodeSimple(master, kRcpRelease));
  ASSERT_TRUE(released.has_value());
  EXPECT_EQ(Code(*released), kRcpSuccess);
}

TEST_F(SlaveHostileTest, AnAddressOffTheManagerListIsClosedAtOnce) {
  Settings("manager 127.0.0.1\n");
  auto slave = Start();
  EXPECT_TRUE(slave->WaitForError("only the manager list"));
  Peer stranger(Stranger(0), port_);
  EXPECT_TRUE(stranger.ClosedBySlave(3000));
  EXPECT_TRUE(slave->WaitForError("refused a connection from 127.0.0.2: not on the manager list"));
  Peer manager(kManager, port_);
  EXPECT_TRUE(manager.Exchange(RCP_EncodeSimple({kManager, "JobA 1", "JobA"}, kRcpStatus)).has_value());
}

// Whether the slave's port listens with the system's largest backlog (ss
// shows a listening socket's backlog as its Send-Q).
int ListenBacklog(std::uint16_t port) {
  // The errors are thrown away, so where ss is absent nothing is printed and the caller gets -1
  // and skips.
  const std::string command = "ss -ltnH 'sport = :" + std::to_string(port) + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[512] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  if (!got) return -1;
  char state[64];
  int recvQ = 0, sendQ = 0;
  // The first three columns are state, Recv-Q and Send-Q; %63s leaves room in state for the final
  // zero.
  if (std::sscanf(line, "%63s %d %d", state, &recvQ, &sendQ) != 3) return -1;
  return sendQ;
}

TEST_F(SlaveHostileTest, TheListenQueueIsTheSystemsLargestAndAcceptsNeverWaitOnAConnectionsWork) {
  auto slave = Start();
  // Stands when the file cannot be opened.
  int somaxconn = 4096;
  std::ifstream("/proc/sys/net/core/somaxconn") >> somaxconn;
  const int backlog = ListenBacklog(port_);
  if (backlog < 0) GTEST_SKIP() << "ss (iproute2) is needed to read the backlog";
  EXPECT_EQ(backlog, std::min(somaxconn, int(SOMAXCONN))) << "the system clamps the queue to its own limit";
  // 56 connections stuck in the middle of a request hold their threads...
  const RCP_Bytes command(100000, 'p');
  Bytes framed = RTP_BuildRequest(9, 1, command.data(), std::uint32_t(command.size()));
  // Half a frame: its header announces more than will come, so the slave goes on reading.
  framed.resize(framed.size() / 2);
  std::vector<std::unique_ptr<Peer>> stuck;
  // 56 of the 64 places, 8 each from Stranger(1) to Stranger(7); 8 places stay free, and
  // Stranger(0) keeps its own count of 8 for the peers below.
  for (int i = 0; i < 56; ++i) {
    stuck.push_back(std::make_unique<Peer>(Stranger(std::uint32_t(1 + i / 8)), port_));
    ASSERT_TRUE(stuck.back()->Send(framed));
  }
  // ...while 300 peers connect one after another, each asking for the
  // status and ending its session: every one is served.
  int served = 0;
  for (int i = 0; i < 300; ++i) {
    Peer peer(Stranger(0), port_);
    if (!peer.Connected()) continue;
    const auto status = peer.Exchange(RCP_EncodeSimple(kStrangerMaster, kRcpStatus));
    const auto ended = peer.Exchange(RCP_EncodeSimple(kStrangerMaster, kRcpEndSession));
    // Waiting for the close hands the place back before the next peer connects, so the 300 do not
    // pile up against the limit of 8 an address.
    if (status && ended && Code(*ended) == kRcpSuccess && peer.ClosedBySlave(5000)) ++served;
  }
  EXPECT_EQ(served, 300);
}

}  // namespace
