// The farm's framing on loopback: request bytes, checksums, the client's
// tries against misbehaving slaves, aborts, and the serving end's drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/thds_thread.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/rtp_client.h"
#include "farm/manager/rtp_server.h"
#include "farm_test_support.h"

namespace {

using farm_test::Bytes;
using farm_test::ByteBuilder;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Response(std::int32_t id, std::int32_t sequence, const Bytes& payload) {
  return RTP_BuildResponse(id, sequence, payload.data(), std::uint32_t(payload.size()));
}

// A slave on 127.0.0.1 that reads framed requests and answers each with
// what `reply` gives (nothing: no answer).  It notes every request's
// sequence number and counts connections.  A slave that hangs up closes
// each connection after its first answer, as a killed process would.
class FakeSlave {
 public:
  using Reply = std::function<Bytes(std::size_t request, const RTP_HeaderFields& header, const Bytes& payload)>;

  // Port 0 lets the system pick a free port, which Address() later reads back. The thread starts
  // in the body rather than the initializer list because Serve uses members declared after
  // thread_, and those must be constructed first.
  explicit FakeSlave(Reply reply, bool hangUp = false) : reply_(std::move(reply)), hangUp_(hangUp) {
    listener_.Listen(Net_Address(kNetLoopback, 0));
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeSlave() {
    // stop_ is set before the aborts, so a Serve loop woken from Accept or Receive finds it
    // already true and does not go back to accepting. The join comes last because the thread uses
    // the members.
    stop_ = true;
    listener_.Abort();
    if (Net_Socket* c = current_.load()) c->Abort();
    thread_.join();
  }
  Net_Address Address() const { return Net_Address(kNetLoopback, listener_.LocalAddress().port); }
  // Returns a copy made under the lock, so a test can poll it while the slave's thread is still
  // appending.
  std::vector<std::int32_t> Sequences() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sequences_;
  }
  int Connections() const { return connections_; }
  // Waits (bounded) until n connections have ended: a connection ends once
  // the slave has read all that its client sent before closing it.
  void WaitEnded(int n) {
    // The result of the wait is dropped: after 20 seconds the test simply goes on, and its checks
    // on sequences and connections report what is missing.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return ended_ >= n; });
  }

 private:
  void Serve() {
    while (!stop_) {
      Net_Address peer;
      std::unique_ptr<Net_Socket> connection = listener_.Accept(peer);
      if (!connection) return;
      current_ = connection.get();
      // The pointer is published before stop_ is read, while the destructor sets stop_ before it
      // reads the pointer. Whichever runs first, either this check ends the loop or the destructor
      // finds a connection to abort.
      if (stop_) return;
      ++connections_;
      try {
        // One connection carries any number of requests. The loop ends by an exception from the
        // socket or, for a slave that hangs up, by the break after its first answer.
        for (;;) {
          std::uint8_t header[kRtpHeaderSize];
          connection->Receive(header, kRtpHeaderSize);
          const RTP_HeaderFields f = RTP_ParseHeader(header);
          Bytes payload(f.length);
          if (f.length) connection->Receive(payload.data(), f.length);
          std::size_t index;
          {
            std::lock_guard<std::mutex> lock(mutex_);
            sequences_.push_back(f.sequence);
            // The index is taken after the push, so it counts from 1, and it runs across
            // connections: the first request after a reconnect is number 2, not 1 again. The reply
            // lambdas rely on this when they test n == 1.
            index = sequences_.size();
          }
          // The reply runs on the slave's thread and outside the lock, so Sequences() already
          // shows this request while the answer is still being made.
          const Bytes answer = reply_(index, f, payload);
          if (!answer.empty()) connection->Send(answer.data(), std::uint32_t(answer.size()));
          if (hangUp_) break;
        }
      } catch (const Net_ExceptionX&) {
        // The client closed this connection (or the test ended).
      }
      current_ = nullptr;
      std::lock_guard<std::mutex> lock(mutex_);
      // Reached both after an exception and after a hang-up, so each served connection counts
      // once. The counter changes under the mutex that WaitEnded holds while testing it, so the
      // wake-up cannot be lost.
      ++ended_;
      changed_.notify_all();
    }
  }

  Reply reply_;
  bool hangUp_;
  Net_Socket listener_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<Net_Socket*> current_{nullptr};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::int32_t> sequences_;
  int ended_ = 0;
};

// Answers every request with its payload reversed.
Bytes Echo(std::size_t, const RTP_HeaderFields& f, const Bytes& payload) {
  return Response(f.clientId, f.sequence, Bytes(payload.rbegin(), payload.rend()));
}

TEST(RTPFraming, ARequestIsAHeaderOf32BytesBeforeItsPayload) {
  const Bytes request = RTP_BuildRequest(1, 1, "12345", 5);
  // The offsets that other tests patch by hand follow from this layout: tag at 0 to 7, one byte at
  // 8, client id at 9, sequence at 13, checksum at 17, length at 21, and seven filler bytes at 25
  // to 31.
  const Bytes expected = ByteBuilder()
                             .Text("RTPReqst")
                             .U8(1)
                             .U32(1)
                             .U32(1)
                             .U32(RTP_Checksum("12345", 5))
                             .U32(5)
                             .Text("1234567")
                             .Text("12345")
                             .Get();
  EXPECT_EQ(request, expected);
  EXPECT_EQ(request.size(), 37u);
  // The checksum is Adler-32, and this is its well-known value for "Wikipedia". An empty input
  // leaves a at 1 and b at 0, which gives 1.
  EXPECT_EQ(RTP_Checksum("Wikipedia", 9), 0x11E60398u);
  EXPECT_EQ(RTP_Checksum(nullptr, 0), 1u);
  // Long runs reduce modulo 65521 on the way.
  const Bytes ones(100000, 0xFF);
  // A plain one-byte-at-a-time reference. For 100000 bytes of 255 the unreduced b would be about
  // 1.275e12, far past 32 bits, so an implementation that reduced only at the end would give a
  // different result.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : ones) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(RTP_Checksum(ones.data(), std::uint32_t(ones.size())), (b << 16) | a);

  // A negative id shows that the sign survives the trip through the header's four bytes, and the
  // empty payload gives checksum 1 and length 0.
  const Bytes response = RTP_BuildResponse(-2, 7, "", 0);
  EXPECT_EQ(std::string(response.begin(), response.begin() + 8), "RTPRspns");
  std::uint8_t header[kRtpHeaderSize];
  std::memcpy(header, response.data(), kRtpHeaderSize);
  const RTP_HeaderFields f = RTP_ParseHeader(header);
  EXPECT_TRUE(f.response);
  EXPECT_FALSE(f.request);
  EXPECT_EQ(f.clientId, -2);
  EXPECT_EQ(f.sequence, 7);
  EXPECT_EQ(f.checksum, 1u);
  EXPECT_EQ(f.length, 0u);
}

// Ids come from one counter per process: a fresh process shows where it starts.
TEST(RTPClientDeathTest, TheFirstTwoClientsOfAProcessHaveIds1And2) {
  // The threadsafe style runs the test binary again for the child instead of only forking, so the
  // id counter has not been moved by tests that ran earlier in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto firstTwo = [] {
    RTP_Client a(Net_Address(kNetLoopback, 1));
    RTP_Client b(Net_Address(kNetLoopback, 1));
    // The child can report only through its exit code, so both ids are folded into 0 or 1.
    std::exit(a.Id() == 1 && b.Id() == 2 ? 0 : 1);
  };
  EXPECT_EXIT(firstTwo(), ::testing::ExitedWithCode(0), "");
}

TEST(RTPClient, ATransactionRoundTripsAndNumbersItsRequests) {
  FakeSlave slave(Echo);
  RTP_Client client(slave.Address());
  EXPECT_EQ(client.Transact("abc", 3), Text("cba"));
  EXPECT_EQ(client.Transact("xy", 2), Text("yx"));
  EXPECT_EQ(slave.Sequences(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(slave.Connections(), 1) << "one connection for both";
}

// How a transaction ends against each kind of slave.
TEST(RTPClient, FailuresOfATransaction) {
  // Forty bytes cover a whole 32-byte header, so the client can reject the answer by its content
  // at once instead of waiting for more bytes.
  const Bytes garbage(40, 'x');
  struct Case {
    const char* what;
    FakeSlave::Reply reply;
    // Cases that answer or hang up use 60000, so a client that wrongly sat out the wait would be
    // noticed as a very slow test. Only the silent slave uses 50, because there the wait itself
    // has to run out, once for each of three tries.
    std::uint32_t waitMs;
    // Each try takes a fresh sequence number, so {1, 2, 3} means three tries of a single Transact
    // call.
    std::vector<std::int32_t> sequences;
    int connections;
    const char* raised;  // null: success
    Bytes payload;
    bool hangUp = false;
  };
  const Case cases[] = {
      {"garbage answers", [&](std::size_t, const RTP_HeaderFields&, const Bytes&) { return garbage; }, 60000,
       {1, 2, 3}, 3, "RTP_RetryLimitX", {}},
      {"accepts and never answers", [](std::size_t, const RTP_HeaderFields&, const Bytes&) { return Bytes(); }, 50,
       {1, 2, 3}, 3, "RTP_RetryLimitX", {}},
      {"an earlier try's sequence number",
       [](std::size_t n, const RTP_HeaderFields& f, const Bytes&) {
         // Request 1 gets garbage, request 2 gets a well-formed answer carrying sequence 1, and
         // request 3 gets its own number. The second answer must be refused as stale, hence three
         // tries before "ok".
         return n == 1 ? Bytes(40, 'x') : Response(f.clientId, n == 2 ? 1 : f.sequence, Text("ok"));
       },
       60000, {1, 2, 3}, 3, nullptr, Text("ok")},
      {"another client's id",
       [](std::size_t n, const RTP_HeaderFields& f, const Bytes&) {
         return Response(n == 1 ? f.clientId + 1 : f.clientId, f.sequence, Text("ok"));
       },
       60000, {1, 2}, 2, nullptr, Text("ok")},
      {"a wrong checksum",
       [](std::size_t n, const RTP_HeaderFields& f, const Bytes&) {
         Bytes r = Response(f.clientId, f.sequence, Text("ok"));
         // Byte 17 is the first byte of the checksum field, so the header still parses and only
         // the comparison with the payload can fail.
         if (n == 1) r[17] ^= 1;
         return r;
       },
       60000, {1, 2}, 2, nullptr, Text("ok")},
      {"response length 0", [](std::size_t, const RTP_HeaderFields& f, const Bytes&) { return Response(f.clientId, f.sequence, {}); },
       60000, {1}, 1, nullptr, {}},
      // Whole and well formed, yet past the bound: never taken in.
      {"a response announcing 9 MB",
       [](std::size_t n, const RTP_HeaderFields& f, const Bytes&) {
         // The client may close while most of the 9 MB is still being sent. The slave's Send can
         // then throw, which Serve catches and counts as an ended connection.
         return Response(f.clientId, f.sequence, n == 1 ? Bytes(9 << 20, 'm') : Text("small"));
       },
       60000, {1, 2}, 2, nullptr, Text("small")},
      {"a slave that dies in the middle of its answer",
       [](std::size_t n, const RTP_HeaderFields& f, const Bytes&) {
         Bytes r = Response(f.clientId, f.sequence, Text(n == 1 ? "cut short" : "whole"));
         // This leaves 35 bytes: a full header announcing 9 bytes of payload, then only 3 of them
         // before the slave hangs up.
         if (n == 1) r.resize(kRtpHeaderSize + 3);
         return r;
       },
       60000, {1, 2}, 2, nullptr, Text("whole"), true},
      {"a slave that dies inside the header",
       [](std::size_t, const RTP_HeaderFields& f, const Bytes&) {
         Bytes r = Response(f.clientId, f.sequence, Text("ok"));
         // Ten bytes end inside the client id field. Every answer is cut this way, so all three
         // tries fail, unlike the case above where the second answer is whole.
         r.resize(10);
         return r;
       },
       60000, {1, 2, 3}, 3, "RTP_RetryLimitX", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSlave slave(c.reply, c.hangUp);
    std::string raised;
    Bytes payload;
    {
      // The client lives in an inner scope because a connection that ended in success stays open
      // until the client is destroyed. Waiting for it to end with the client still alive would use
      // up the whole bound in WaitEnded.
      RTP_Client client(slave.Address());
      client.SetResponseWait(c.waitMs);
      try {
        payload = client.Transact("request", 7);
      } catch (const std::exception& e) {
        raised = e.what();
      }
    }
    // A try the client gave up on may not have been read by the slave yet;
    // with the client gone, its connections end once the slave has.
    slave.WaitEnded(c.connections);
    // The text of what() is compared with the exception's name. An empty string stands for
    // success, which is how a null in the table is mapped.
    EXPECT_EQ(raised, c.raised ? c.raised : "");
    EXPECT_EQ(payload, c.payload);
    EXPECT_EQ(slave.Sequences(), c.sequences);
    EXPECT_EQ(slave.Connections(), c.connections) << "each failed try reconnects";
  }
}

TEST(RTPClient, ASlaveThatNeverListensFailsAtOnce) {
  Net_Socket probe;
  // Listening on port 0 and closing again yields a port number that was free a moment ago, so
  // nothing should be listening there when the client connects.
  probe.Listen(Net_Address(kNetLoopback, 0));
  const std::uint16_t port = probe.LocalAddress().port;
  probe.Close();
  RTP_Client client(Net_Address(kNetLoopback, port));
  EXPECT_THROW(client.Transact("x", 1), RTP_CantConnectX);
}

// The overall limit is tested after a failed try, on the base tick source.
TEST(RTPClient, ATryFailingPastThreeHundredSecondsEndsInATimeOut) {
  // Declared before the slave, so it is destroyed after the slave's thread, which calls Advance,
  // has been joined.
  farm_test::ShiftedClock clock;
  FakeSlave slave([](std::size_t, const RTP_HeaderFields&, const Bytes&) {
    // The clock jumps before the answer goes out, so by the time the client rejects the garbage
    // the 300-second limit has already passed and no second try may start.
    farm_test::ShiftedClock::Advance(301);
    return Bytes(40, 'x');
  });
  RTP_Client client(slave.Address());
  EXPECT_THROW(client.Transact("x", 1), RTP_TimeOutX);
  EXPECT_EQ(slave.Sequences(), std::vector<std::int32_t>{1}) << "no second try";
}

TEST(RTPClient, AnAbortDuringAReceiveEndsTheTransactionWithoutAnotherTry) {
  FakeSlave slave([](std::size_t, const RTP_HeaderFields&, const Bytes&) { return Bytes(); });
  RTP_Client client(slave.Address());
  std::thread stopper([&] {
    while (slave.Sequences().empty()) Atlas::Thds_Sleep(1);
    // The slave has noted the request, so the client is done sending; the short sleep gives it
    // time to settle into waiting for the answer that never comes.
    Atlas::Thds_Sleep(20);
    client.Abort();
  });
  EXPECT_THROW(client.Transact("x", 1), Net_AbortedX);
  stopper.join();
  EXPECT_EQ(slave.Sequences(), std::vector<std::int32_t>{1});
  EXPECT_EQ(slave.Connections(), 1);
}

// The serving end against a raw client on the same connection.
class ServingEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    listener.Listen(Net_Address(kNetLoopback, 0));
    client.Create(Net_Address());
    Reconnect();
  }
  void Reconnect() {
    // Connect can come before Accept on one thread because the system completes the handshake in
    // the listen queue. Assigning accepted then destroys the previous server-side socket, if there
    // was one.
    client.Connect(Net_Address(kNetLoopback, listener.LocalAddress().port));
    Net_Address peer;
    accepted = listener.Accept(peer);
    ASSERT_TRUE(accepted);
  }
  void Send(const Bytes& b) { client.Send(b.data(), std::uint32_t(b.size())); }

  Net_Socket listener, client;
  std::unique_ptr<Net_Socket> accepted;
};

TEST_F(ServingEnd, MalformedRequestsAreDroppedUnansweredAndTheNextOneServed) {
  Bytes wrongTag = RTP_BuildRequest(4, 1, "hello", 5);
  std::memcpy(wrongTag.data(), "RTPRspns", 8);
  Bytes badChecksum = RTP_BuildRequest(4, 3, "hello", 5);
  // Byte 20 is the last byte of the checksum, so the payload is intact and only the check fails.
  badChecksum[20] ^= 0x40;
  Send(wrongTag);
  // A request with no payload counts as malformed, whereas an empty response is a valid answer for
  // the client.
  Send(RTP_BuildRequest(4, 2, "", 0));
  Send(badChecksum);
  Send(RTP_BuildRequest(4, 9, "hello", 5));

  RTP_Server server(*accepted);
  // A single call passes over the three bad requests and returns the fourth. It can find that one
  // only if the payloads of the dropped requests were consumed too.
  const RTP_IncomingRequest request = server.ReadRequest();
  EXPECT_EQ(request.clientId, 4);
  EXPECT_EQ(request.sequence, 9);
  EXPECT_EQ(Bytes(request.payload.begin(), request.payload.end()), Text("hello"));
  server.SendResponse(request, "done", 4);

  // Exactly one answer came: the next bytes are its header and payload.
  std::uint8_t header[kRtpHeaderSize];
  client.Receive(header, kRtpHeaderSize, 2000);
  const RTP_HeaderFields f = RTP_ParseHeader(header);
  EXPECT_TRUE(f.response);
  EXPECT_EQ(f.clientId, 4);
  EXPECT_EQ(f.sequence, 9);
  ASSERT_EQ(f.length, 4u);
  char payload[4];
  client.Receive(payload, 4, 2000);
  EXPECT_EQ(std::string(payload, 4), "done");
  EXPECT_THROW(client.Receive(header, 1, 50), Net_TimeOutX) << "nothing else was answered";
}

TEST_F(ServingEnd, AClientThatDiesInTheMiddleOfARequestEndsTheRead) {
  const Bytes whole = RTP_BuildRequest(4, 1, "hello", 5);
  // The first cut falls inside the header, the second at byte 34, two bytes into the payload, so
  // both of the reads that make up a request are interrupted.
  for (std::size_t cut : {std::size_t(10), std::size_t(kRtpHeaderSize) + 2}) {
    SCOPED_TRACE(cut);
    Send(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
    client.Disconnect();
    RTP_Server server(*accepted);
    EXPECT_THROW(server.ReadRequest(), Net_DisconnectedX);
    Reconnect();
  }
}

TEST_F(ServingEnd, AHeaderAnnouncingFourGigabytesClosesTheConnection) {
  Bytes huge = RTP_BuildRequest(4, 1, "", 0);
  // Bytes 21 to 24 hold the length, which becomes 4294967295.
  for (int i = 21; i < 25; ++i) huge[std::size_t(i)] = 0xFF;
  Send(huge);
  RTP_Server server(*accepted);
  EXPECT_THROW(server.ReadRequest(), RTP_PayloadTooLongX);
  std::uint8_t byte;
  // Both the server and the accepted socket object are still alive here, so the end the client
  // sees comes from the connection being closed during ReadRequest and not from a destructor.
  EXPECT_THROW(client.Receive(&byte, 1, 2000), Net_DisconnectedX);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                        void (*)(const volatile void*));

// The largest single allocation while watching, seen through the address
// sanitizer's allocation hooks.
std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gLargest{0};

// Runs inside the allocator, on whichever thread allocates, so it must not allocate or lock; it
// touches only atomics.
void NoteAllocation(const volatile void*, std::size_t size) {
  if (!gWatching.load(std::memory_order_relaxed)) return;
  std::size_t seen = gLargest.load();
  // A failed exchange reloads seen with the current maximum, so the loop ends either when size is
  // stored or when another thread has recorded something at least as large.
  while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
  }
}
void NoteFree(const volatile void*) {}
#endif

// The payload's buffer is reserved once at its announced length, in pages
// mapped for it (touched only as bytes come): no heap block grows with it.
TEST_F(ServingEnd, ALengthLargerThanWhatArrivesIsNeverAllocatedAhead) {
#if defined(__SANITIZE_ADDRESS__)
  // The static makes the installation happen once per process, even when the test is repeated.
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
  ASSERT_TRUE(hooked);
  // The header announces the largest payload; 100 bytes come, then the peer leaves.
  Bytes lying = RTP_BuildRequest(4, 1, "", 0);
  // Writes the length with its highest byte first: i = 21 shifts by 24 and i = 24 shifts by 0.
  for (int i = 21; i < 25; ++i) lying[std::size_t(i)] = std::uint8_t(kRtpMaxPayload >> (8 * (24 - i)));
  Send(lying);
  Send(Bytes(100, 7));
  client.Disconnect();
  RTP_Server server(*accepted);
  // Watching starts only now, so allocations made while building and sending the request do not
  // count.
  gLargest = 0;
  gWatching = true;
  EXPECT_THROW(server.ReadRequest(), Net_DisconnectedX);
  gWatching = false;
  EXPECT_LE(gLargest.load(), 1u << 20);
#else
  GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
#endif
}


Bytes MaxLengthHeader(std::uint32_t length) {
  Bytes header = RTP_BuildRequest(4, 1, "", 0);
  // The checksum stays that of an empty payload, so this header suits only tests where the request
  // is refused before its checksum matters. A length of 2000 becomes the bytes 00 00 07 D0.
  for (int i = 21; i < 25; ++i) header[std::size_t(i)] = std::uint8_t(length >> (8 * (24 - i)));
  return header;
}

TEST_F(ServingEnd, APayloadIsReservedOnceAndItsBudgetShareGoesBackWithIt) {
  const Bytes block(300000, 9);
  // All of it is sent before anything reads, on the same thread, so the block has to fit in the
  // sockets' buffers. A much larger one would need a sending thread.
  Send(RTP_BuildRequest(4, 1, block.data(), std::uint32_t(block.size())));
  RTP_Server server(*accepted);
  {
    const RTP_IncomingRequest request = server.ReadRequest();
    EXPECT_EQ(request.payload.size(), block.size());
    // A buffer grown step by step would normally end with spare capacity, so equality shows the
    // single reservation.
    EXPECT_EQ(request.payload.capacity(), block.size()) << "one reservation at the announced length";
    EXPECT_EQ(RTP_PayloadBytesHeld(), block.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), request.payload.begin()));
  }
  EXPECT_EQ(RTP_PayloadBytesHeld(), 0u);
}

TEST_F(ServingEnd, APayloadPastTheBudgetIsRefusedAndTheConnectionClosed) {
  const std::uint64_t before = RTP_PayloadBudget();
  // The budget is not tied to a server object, so it is saved first and put back at the end for
  // the tests that follow.
  RTP_SetPayloadBudget(1000);
  Send(RTP_BuildRequest(4, 1, "hello", 5));
  Send(MaxLengthHeader(2000));
  Send(Bytes(2000, 1));
  RTP_Server server(*accepted);
  {
    const RTP_IncomingRequest first = server.ReadRequest();  // 5 bytes fit
    // first stays alive during the second read, so its 5 bytes are still charged when the 2000 are
    // refused. The count of 0 after the scope shows that the refused request left nothing behind.
    EXPECT_EQ(RTP_PayloadBytesHeld(), 5u);
    EXPECT_THROW(server.ReadRequest(), RTP_BufferLimitX);
  }
  EXPECT_EQ(RTP_PayloadBytesHeld(), 0u);
  std::uint8_t byte;
  // Closed with the payload unread: the peer sees a reset or the end.
  EXPECT_THROW(client.Receive(&byte, 1, 2000), Net_ExceptionX);
  RTP_SetPayloadBudget(before);
}

TEST_F(ServingEnd, APayloadPastTheKeepLimitIsReadThroughAndDropped) {
  const Bytes block(100000, 3);
  Send(RTP_BuildRequest(4, 7, block.data(), std::uint32_t(block.size())));
  Send(RTP_BuildRequest(4, 8, "hello", 5));
  RTP_Server server(*accepted);
  // The limit lies below the 100000 bytes of the first request and above the 5 of the second, so
  // only the first is skipped. It still reports its sequence and announced length.
  server.SetKeepLimit(65536);
  const RTP_IncomingRequest skipped = server.ReadRequest();
  EXPECT_TRUE(skipped.skipped);
  EXPECT_EQ(skipped.sequence, 7);
  EXPECT_EQ(skipped.announced, block.size());
  EXPECT_TRUE(skipped.payload.empty());
  EXPECT_EQ(RTP_PayloadBytesHeld(), 0u);
  const RTP_IncomingRequest next = server.ReadRequest();  // the stream stays in step
  EXPECT_FALSE(next.skipped);
  EXPECT_EQ(next.sequence, 8);
}

TEST_F(ServingEnd, ADeadlineEndsARequestThatTricklesInByteByByte) {
  const Bytes whole = RTP_BuildRequest(4, 1, "hello", 5);
  // The whole request is 37 bytes, about 1.85 seconds at one byte every 50 ms, so a deadline 300
  // ms away falls well before its end.
  accepted->SetDeadline(Net_NowMs() + 300);
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    // A byte every 50 ms: never idle for long, never complete in time.
    for (std::size_t i = 0; i < whole.size() && !done; ++i) {
      try {
        client.Send(&whole[i], 1);
      } catch (const Net_ExceptionX&) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  // The 200 ms given here is longer than the gap between bytes, so it should not run out while
  // they keep coming; only the deadline can end the read.
  RTP_Server server(*accepted, 200);
  const std::uint64_t start = Net_NowMs();
  EXPECT_THROW(server.ReadRequest(), Net_TimeOutX);
  const std::uint64_t took = Net_NowMs() - start;
  done = true;
  trickle.join();
  // The lower bound is under 300 because the deadline was set before the timer started, yet above
  // 200 to tell it from the server's own wait. The upper bound stays below the 1.85 seconds a
  // complete request would take.
  EXPECT_GE(took, 250u);
  EXPECT_LT(took, 1500u);
}

TEST(ListenQueue, AListenerQueuesAsManyConnectionsAsTheSystemAllows) {
  // Connections wait, handshake done, while nothing accepts them: far more
  // than the 5 of an old-style backlog.
  Net_Socket listener;
  listener.Listen(Net_Address(kNetLoopback, 0));
  std::vector<std::unique_ptr<Net_Socket>> clients;
  for (int i = 0; i < 64; ++i) {
    auto c = std::make_unique<Net_Socket>();
    c->Create(Net_Address());
    // With a full queue a connect could hang for long; the limit turns that into an exception
    // which names the connection's index.
    c->SetConnectLimit(500);
    ASSERT_NO_THROW(c->Connect(Net_Address(kNetLoopback, listener.LocalAddress().port))) << i;
    // Keeping the sockets in the vector keeps their connections open, so all 64 wait in the queue
    // together.
    clients.push_back(std::move(c));
  }
}

}  // namespace
