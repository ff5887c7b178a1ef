// The TCP layer on loopback: states, exact transfers, aborts, names, and
// what a child program inherits.
#include "farm/manager/net_socket.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/thds_thread.h"
#include "farm/manager/net_exceptions.h"

// POSIX leaves the declaration of environ to the program. It is passed on to the child below.
extern char** environ;

namespace {

// Port 0 lets the system choose a free port, so tests running side by side do not collide.
// LocalAddress() tells the chosen one after Listen.
const Net_Address kLoopbackAnyPort(kNetLoopback, 0);

// A listener on 127.0.0.1, a client connected to it and the accepted end.
struct Connection {
  // One thread can do all the steps because the kernel completes the connection in the listener's
  // queue; Connect returns before Accept is called. Listen has to come first. A constructor cannot
  // use ASSERT macros, so the tests check the server pointer themselves where they need to.
  Connection() {
    listener.Listen(kLoopbackAnyPort);
    client.Create(Net_Address());
    client.Connect(Net_Address(kNetLoopback, listener.LocalAddress().port));
    Net_Address peer;
    server = listener.Accept(peer);
    EXPECT_EQ(peer.address, kNetLoopback);
  }
  Net_Socket listener;
  Net_Socket client;
  std::unique_ptr<Net_Socket> server;
};

TEST(NetSocket, ExactCountsCrossInBothDirections) {
  Connection c;
  ASSERT_TRUE(c.server);
  EXPECT_EQ(c.client.State(), kNetConnected);
  // The two ends differ: the accepted one has its own state, and IsConnected() is true for the
  // connecting end alone.
  EXPECT_EQ(c.server->State(), kNetAccepted);
  EXPECT_TRUE(c.client.IsConnected());
  EXPECT_FALSE(c.server->IsConnected());

  // Larger than the socket buffers, so both ends must poll.
  std::vector<std::uint8_t> out(4 << 20), in(out.size());
  // i * 7 alone repeats after 256 bytes. Adding i >> 13 changes the pattern every 8192 bytes, so a
  // block that is lost, doubled or swapped with its neighbour shows: byte 0 is 0, byte 8192 is 1.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::uint8_t(i * 7 + (i >> 13));
  // Send returns when the last byte is taken. On a single thread it would wait for ever, as the
  // Receive that makes room would never start.
  std::thread sender([&] { c.client.Send(out.data(), std::uint32_t(out.size())); });
  c.server->Receive(in.data(), std::uint32_t(in.size()));
  sender.join();
  EXPECT_EQ(in, out);
  c.server->Send("pong", 4);
  char back[4];
  c.client.Receive(back, 4);
  EXPECT_EQ(std::string(back, 4), "pong");
}

// The edge cases of the layer, one row each.
TEST(NetSocket, EdgeCases) {
  // The rows share nothing: each lambda makes its own sockets, and having no captures it fits a
  // plain function pointer.
  const struct {
    const char* what;
    void (*run)();
  } cases[] = {
      {"a port in use cannot be listened on",
       [] {
         Net_Socket first, second;
         first.Listen(kLoopbackAnyPort);
         // The first listener keeps the port while the second tries it. A failed Listen must leave
         // the second socket closed, not half made.
         EXPECT_THROW(second.Listen(Net_Address(kNetLoopback, first.LocalAddress().port)),
                      Net_BindAddressUnavailableX);
         EXPECT_EQ(second.State(), kNetClosed);
       }},
      {"a peer that sends 10 of 32 bytes and closes disconnects the receive",
       [] {
         Connection c;
         c.server->Send("0123456789", 10);
         c.server->Disconnect();
         char buffer[32];
         // Ten bytes did arrive, but a receive is for the exact count or fails. The client falls
         // back to the created state, from which it could connect again.
         EXPECT_THROW(c.client.Receive(buffer, 32), Net_DisconnectedX);
         EXPECT_EQ(c.client.State(), kNetCreated);
       }},
      {"the accepted end falls back to the listening state",
       [] {
         Connection c;
         c.client.Disconnect();
         char buffer[4];
         EXPECT_THROW(c.server->Receive(buffer, 4), Net_DisconnectedX);
         // The accepted end does not go to the created state as a client does, but to the
         // listening one.
         EXPECT_EQ(c.server->State(), kNetListening);
       }},
      {"sending in state 1 is refused",
       [] {
         Net_Socket s;
         // After Create the socket has a descriptor but no connection. Send and ShutDown need a
         // connection, and Listen wants a socket that is still closed, as the other rows use it.
         s.Create(Net_Address());
         EXPECT_THROW(s.Send("x", 1), Net_BadStateX);
         EXPECT_THROW(s.Listen(kLoopbackAnyPort), Net_BadStateX);
         EXPECT_THROW(s.ShutDown(), Net_BadStateX);
       }},
      {"a closed socket neither connects nor closes again",
       [] {
         Net_Socket s;
         EXPECT_THROW(s.Connect(Net_Address(kNetLoopback, 1)), Net_BadStateX);
         EXPECT_THROW(s.Close(), Net_BadStateX);
       }},
      {"a connection refused is a socket error",
       [] {
         Net_Socket probe;
         probe.Listen(kLoopbackAnyPort);
         const std::uint16_t port = probe.LocalAddress().port;
         // Listening and closing again yields a port number that was free a moment ago, so the
         // connect below meets no listener.
         probe.Close();
         Net_Socket s;
         s.Create(Net_Address());
         EXPECT_THROW(s.Connect(Net_Address(kNetLoopback, port)), Net_ExceptionX);
         EXPECT_EQ(s.State(), kNetCreated);
       }},
      {"shutdown and disconnect leave a client that connects again",
       [] {
         Connection c;
         c.client.ShutDown();
         EXPECT_EQ(c.client.State(), kNetCreated);
         // The listener's queue takes the new connection while the first accepted end still exists
         // in c.server. The second Accept therefore returns the end that belongs to this connect.
         c.client.Connect(Net_Address(kNetLoopback, c.listener.LocalAddress().port));
         Net_Address peer;
         auto second = c.listener.Accept(peer);
         ASSERT_TRUE(second);
         c.client.Send("again", 5);
         char buffer[5];
         second->Receive(buffer, 5);
         EXPECT_EQ(std::string(buffer, 5), "again");
         c.client.Disconnect();
         EXPECT_EQ(c.client.State(), kNetCreated);
         c.client.Close();
         EXPECT_EQ(c.client.State(), kNetClosed);
       }},
      {"sending to a closed peer raises instead of killing the process by SIGPIPE",
       [] {
         Connection c;
         c.server.reset();
         // The first sends may succeed, because the kernel takes the bytes before the peer's reset
         // arrives. Up to 100 blocks of 65536 bytes give the error time to appear.
         std::vector<std::uint8_t> block(1 << 16);
         EXPECT_THROW(
             for (int i = 0; i < 100; ++i) c.client.Send(block.data(), std::uint32_t(block.size())),
             Net_ExceptionX);
       }},
      {"a receive without a byte for its limit times out",
       [] {
         Connection c;
         char buffer[4];
         EXPECT_THROW(c.client.Receive(buffer, 4, 30), Net_TimeOutX);
         // A time-out does not end the connection, unlike a disconnect or an abort.
         EXPECT_EQ(c.client.State(), kNetConnected);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

TEST(NetSocket, AbortEndsAWaitingAcceptWhichThenServesAgain) {
  Net_Socket listener;
  listener.Listen(kLoopbackAnyPort);
  std::unique_ptr<Net_Socket> accepted;
  bool returned = false;
  std::thread waiter([&] {
    Net_Address peer;
    accepted = listener.Accept(peer);
    returned = true;
  });
  // Gives the other thread time to get into Accept, so that the abort meets a waiting call.
  Atlas::Thds_Sleep(20);
  EXPECT_FALSE(returned);
  listener.Abort();
  waiter.join();
  // An aborted Accept returns null instead of raising, and the listener keeps listening.
  EXPECT_FALSE(accepted);
  EXPECT_EQ(listener.State(), kNetListening);

  Net_Socket client;
  client.Create(Net_Address());
  client.Connect(Net_Address(kNetLoopback, listener.LocalAddress().port));
  Net_Address peer;
  // Would return null again if the abort were still pending after the first Accept took it.
  EXPECT_TRUE(listener.Accept(peer));
}

TEST(NetSocket, RunningOutOfDescriptorsOnlyDelaysAnAccept) {
  Net_Socket listener;
  listener.Listen(kLoopbackAnyPort);
  // This thread's state is read through a descriptor opened while there are some.
  const int stat = ::open(("/proc/self/task/" + std::to_string(::gettid()) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(stat, 0);
  // The stat line reads "id (name) state ...". The name may itself contain a parenthesis, so the
  // last one is searched, and the state stands two characters after it. S means asleep. pread from
  // offset 0 reads afresh and needs no new descriptor.
  auto waiting = [stat] {
    char text[512];
    const ssize_t n = ::pread(stat, text, sizeof text - 1, 0);
    if (n <= 0) return false;
    const std::string line(text, std::size_t(n));
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
  };
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  // The system hands out the lowest free number, so this tells which one comes next. It is closed
  // at once and only the number is kept.
  const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  // Made while descriptors are plenty (the sanitizers need some for a new thread).
  std::atomic<bool> armed{false}, returned{false};
  // Waits until the main thread sleeps inside Accept, then raises the limit again. Without it the
  // accept would wait for a descriptor that never comes.
  std::thread restorer([&] {
    while (!armed) std::this_thread::yield();
    // Descriptors come back once the accept waits for them (or has given up).
    while (!returned && !waiting()) std::this_thread::yield();
    ::setrlimit(RLIMIT_NOFILE, &old);
  });
  // One descriptor more may be made: the client takes it and the accept finds none.
  rlimit tight = old;
  // The limit is one above the highest number allowed. If the lowest free one is 7, the limit is
  // 8: the client gets 7 and the accept would need 8.
  tight.rlim_cur = rlim_t(lowest) + 1;
  std::unique_ptr<Net_Socket> accepted;
  Net_Socket client;
  if (::setrlimit(RLIMIT_NOFILE, &tight) == 0) {
    try {
      client.Create(Net_Address());
      client.Connect(Net_Address(kNetLoopback, listener.LocalAddress().port));
      // Set only after the connect, since a sleep inside Create or Connect would make the restorer
      // lift the limit too early.
      armed = true;
      Net_Address peer;
      accepted = listener.Accept(peer);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // Both flags are set on every path, also after an exception or a refused limit. Otherwise the
  // restorer would spin on and the join would hang.
  returned = true;
  armed = true;
  restorer.join();
  ::setrlimit(RLIMIT_NOFILE, &old);
  ::close(stat);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(listener.State(), kNetListening);
}

TEST(NetSocket, AbortEndsAWaitingReceiveAndClosesTheSocket) {
  Connection c;
  std::thread aborter([&] {
    Atlas::Thds_Sleep(20);
    c.client.Abort();
  });
  char buffer[8];
  // A receive that is aborted raises and closes the socket, while an aborted listener stays in
  // use.
  EXPECT_THROW(c.client.Receive(buffer, 8), Net_AbortedX);
  aborter.join();
  EXPECT_EQ(c.client.State(), kNetClosed);
  // The flag was taken: the socket can be made and used again.
  c.client.Create(Net_Address());
  c.client.Connect(Net_Address(kNetLoopback, c.listener.LocalAddress().port));
  EXPECT_TRUE(c.client.IsConnected());
}

// A program that a farm process starts (the renderer front end) must not keep
// the farm's ports open.
TEST(NetSocket, AProgramStartedByAFarmProcessHoldsNoneOfItsSockets) {
  Connection c;
  ASSERT_TRUE(std::filesystem::exists("/bin/sleep"));
  pid_t child = 0;
  // The argument list takes pointers to writable characters, so literals will not do. The five
  // seconds bound the child's life should the test end early.
  char sleep[] = "/bin/sleep", seconds[] = "5";
  char* argv[] = {sleep, seconds, nullptr};
  ASSERT_EQ(posix_spawn(&child, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
  std::vector<std::string> sockets;
  const std::string fds = "/proc/" + std::to_string(child) + "/fd";
  for (int tries = 0; tries < 200; ++tries) {
    // Wait until the child runs its own program (its fds are final then).
    std::error_code e;
    // Until the child has replaced its program it may still show the parent's descriptors,
    // including those marked close-on-exec. Up to 200 tries of 5 ms are given to it.
    if (std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", e).filename() == "sleep") break;
    Atlas::Thds_Sleep(5);
  }
  for (const auto& entry : std::filesystem::directory_iterator(fds)) {
    std::error_code e;
    const std::string target = std::filesystem::read_symlink(entry.path(), e).string();
    // Linux shows a socket descriptor as a link whose text starts with "socket:".
    if (target.rfind("socket:", 0) == 0) sockets.push_back(target);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(sockets.empty()) << sockets.front();
}

TEST(NetAddress, DottedTextsNeedNoLookupAndNamesAreLookedUpOnce) {
  Net_Address a;
  const std::uint64_t before = Net_SystemLookups();
  Net_Resolve("127.0.0.1", a);
  EXPECT_EQ(a.address, kNetLoopback);
  Net_Resolve("10.1.2.3", a);
  EXPECT_EQ(a.address, 0x0A010203u);
  EXPECT_EQ(Net_SystemLookups(), before);

  // The cache is the process's: an earlier test, or an earlier run of this
  // one, may have looked the name up already.
  Net_Resolve("localhost", a);
  EXPECT_EQ(a.address >> 24, 127u);
  const std::uint64_t looked = Net_SystemLookups();
  // At most one more, not exactly one, because the name may already be cached. The second call
  // must then add nothing.
  EXPECT_LE(looked, before + 1);
  Net_Resolve("localhost", a);
  EXPECT_EQ(Net_SystemLookups(), looked);

  // Address 0 and the empty text are refused as names, although the first is a well-formed dotted
  // text.
  EXPECT_THROW(Net_Resolve("0.0.0.0", a), Net_BadNameX);
  EXPECT_THROW(Net_Resolve("", a), Net_BadNameX);
  EXPECT_EQ(Net_Address("127.0.0.1", 1616), Net_Address(kNetLoopback, 1616));
}

// Only names the hosts file answers: the tests send nothing to a name server.
TEST(NetAddress, TextsAndNames) {
  // The highest byte is the first number: 0xC0 is 192, 0xA8 is 168, 0x0A is 10.
  EXPECT_EQ(Net_AddressToText(Net_Address(0xC0A80A05, 0)), "192.168.10.5");
  EXPECT_EQ(Net_AddressToText(Net_Address(0, 0)), "0.0.0.0");
  EXPECT_EQ(Net_AddressToText(Net_Address(0xFFFFFFFF, 0)), "255.255.255.255");
  EXPECT_FALSE(Net_AddressToName(Net_Address(kNetLoopback, 0)).empty());
  EXPECT_NE(Net_LocalAddress().address, 0u);
}

}  // namespace
