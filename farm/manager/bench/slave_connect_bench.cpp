// 300 sequential TCP connects on loopback against the slave program
// ("Kestrova Slave --headless") and against a plain accept loop that only
// accepts and closes, each with the system's largest listen queue
// (SOMAXCONN) and, for comparison, with the old queue of 5.  "Closed": each
// peer closes right after its connect; "Held": the peers keep their
// connections open, from 38 addresses, so that the slave meets its limits.
// Then a master's connect and status exchange while the 300 are held (after
// 0.3 s: at its limit the slave lets a new connection take the place of one
// silent 250 ms or more).
// Reports the milliseconds per 300 connects; the goal for the slave is 2x
// of the plain loop at most.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "farm/manager/control/tests/support/farm_programs.h"
#include "farm/manager/rcp_protocol.h"
#include "farm/manager/rtp_framing.h"

namespace {

using namespace control_test;
using Clock = std::chrono::steady_clock;

constexpr int kConnects = 300;

// A listener that accepts and closes at once, on a thread of its own.
class PlainAcceptLoop {
 public:
  explicit PlainAcceptLoop(int backlog) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd_, backlog) != 0)
      throw std::runtime_error("no listener");
    socklen_t length = sizeof at;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &length);
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0) continue;
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) ::close(c);
      }
    });
  }
  ~PlainAcceptLoop() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

int ConnectFrom(std::uint32_t from, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(from);
  ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// 300 connects one after another; the held ones are returned open.
std::vector<int> Connects(std::uint16_t port, bool hold) {
  std::vector<int> held;
  for (int i = 0; i < kConnects; ++i) {
    const int fd = ConnectFrom(0x7F000002 + std::uint32_t(i / 8), port);
    if (fd < 0) throw std::runtime_error("a connect failed");
    if (hold) {
      held.push_back(fd);
    } else {
      ::close(fd);
    }
  }
  return held;
}

// A master's connect and status exchange, in milliseconds; negative when
// the master got no answer.
double MasterExchange(std::uint16_t port) {
  const auto start = Clock::now();
  const int fd = ConnectFrom(INADDR_LOOPBACK, port);
  if (fd < 0) return -1;
  const RCP_Bytes status = RCP_EncodeSimple({0x7F000001, "JobA 1", "JobA"}, kRcpStatus);
  const std::vector<std::uint8_t> framed = RTP_BuildRequest(1, 1, status.data(), std::uint32_t(status.size()));
  ::send(fd, framed.data(), framed.size(), MSG_NOSIGNAL);
  std::uint8_t header[kRtpHeaderSize];
  std::size_t got = 0;
  while (got < sizeof header) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = ::recv(fd, header + got, sizeof header - got, 0);
    if (n <= 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  if (got < sizeof header) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void RaiseDescriptorLimit() {
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < 4096 && files.rlim_max >= 4096) {
    files.rlim_cur = 4096;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
}

void Measure(benchmark::State& state, std::uint16_t port, bool hold, bool master) {
  RaiseDescriptorLimit();
  double total = 0, masterMs = 0;
  int unanswered = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<int> held = Connects(port, hold);
    total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (master) {
      if (hold) std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const double ms = MasterExchange(port);
      if (ms < 0) {
        ++unanswered;
      } else {
        masterMs += ms;
      }
    }
    for (int fd : held) ::close(fd);
    // The closes settle before the next round.
    std::this_thread::sleep_for(std::chrono::milliseconds(hold ? 1200 : 50));
  }
  state.counters["ms_per_300"] = total / double(state.iterations());
  if (master) {
    const int answered = int(state.iterations()) - unanswered;
    state.counters["master_ms"] = answered ? masterMs / answered : -1;
    state.counters["master_unanswered"] = unanswered;
  }
}

void BM_PlainAcceptLoop(benchmark::State& state) {
  PlainAcceptLoop loop(int(state.range(0)));
  Measure(state, loop.Port(), state.range(1) != 0, false);
}
BENCHMARK(BM_PlainAcceptLoop)
    ->ArgNames({"backlog", "held"})
    ->Args({SOMAXCONN, 0})
    ->Args({SOMAXCONN, 1})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_Slave(benchmark::State& state) {
  std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/connbenchXXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
  FarmMachine m = MakeFarmMachine(pattern + "/", "Kestrova Slave", SLAVE_PROGRAM_PATH, STUB_RADEDA_PATH);
  {
    FarmProgram slave(m.program, {"--headless"}, m.env);
    if (!slave.WaitForLine("Status:  Waiting")) throw std::runtime_error("the slave did not start");
    Measure(state, m.port, state.range(0) != 0, true);
  }
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
}
BENCHMARK(BM_Slave)->ArgNames({"held"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
