/*
 * Listens on a free loopback port and gives each accepted connection a second socket to the slave
 * and a thread that carries messages between the two. Exchanges run strictly in turn: one request
 * is read and passed on, one answer is read, the rule sees both, and the answer goes back. The
 * proxy owns the sockets and threads until its destructor, which aborts the sockets so that the
 * threads can be joined.
 */
#pragma once
// A proxy between a master and a slave for the farm's tests: it forwards
// each request and its answer, and the test's rule may replace an answer and
// end the connection after it.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "farm/manager/net_socket.h"
#include "farm/manager/rtp_framing.h"

namespace farm_test {

class FarmTestProxy {
 public:
  // Pipe sends `bytes` alone. A rule that alters `header` changes nothing on the wire, and one
  // that resizes the payload must also rewrite the length inside `bytes`.
  struct Message {
    std::vector<std::uint8_t> bytes;  // header and payload
    RTP_HeaderFields header;
    std::vector<std::uint8_t> Payload() const { return {bytes.begin() + kRtpHeaderSize, bytes.end()}; }
  };
  enum Outcome { kForward, kSend, kSendAndClose };
  // Called for every exchange; kSend and kSendAndClose send `answer.bytes`
  // as the rule left them (nothing when empty).
  using Rule = std::function<Outcome(const Message& request, Message& answer)>;

  // Listening starts before the thread does, so Address() has its port as soon as the constructor
  // returns. The rule runs on the connections' threads and must guard what it shares.
  FarmTestProxy(Net_Address slave, Rule rule) : slave_(slave), rule_(std::move(rule)) {
    listener_.Listen(Net_Address(kNetLoopback, 0));
    thread_ = std::thread([this] {
      for (;;) {
        Net_Address from;
        std::unique_ptr<Net_Socket> client = listener_.Accept(from);
        // Accept returns null once the destructor has aborted the listener, which ends this
        // thread.
        if (!client) return;
        std::lock_guard<std::mutex> lock(mutex_);
        Net_Socket* c = client.get();
        sockets_.push_back(std::move(client));
        sockets_.push_back(std::make_unique<Net_Socket>());
        Net_Socket* s = sockets_.back().get();
        threads_.emplace_back([this, c, s] { Pipe(*c, *s); });
      }
    });
  }
  // The accepting thread is joined first, so no connection can be added while the lists are
  // walked. Pipe does not take the mutex, so joining its threads under the lock cannot deadlock.
  ~FarmTestProxy() {
    listener_.Abort();
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& s : sockets_) s->Abort();
    for (auto& t : threads_) t.join();
  }
  FarmTestProxy(const FarmTestProxy&) = delete;
  FarmTestProxy& operator=(const FarmTestProxy&) = delete;

  Net_Address Address() const { return Net_Address(kNetLoopback, listener_.LocalAddress().port); }

  static Message Read(Net_Socket& s) {
    Message m;
    std::uint8_t header[kRtpHeaderSize];
    s.Receive(header, kRtpHeaderSize, 10000);
    m.header = RTP_ParseHeader(header);
    m.bytes.assign(header, header + kRtpHeaderSize);
    // The header announces the payload's size: a length of 5 makes the message kRtpHeaderSize + 5
    // bytes long.
    m.bytes.resize(kRtpHeaderSize + m.header.length);
    if (m.header.length) s.Receive(m.bytes.data() + kRtpHeaderSize, m.header.length, 10000);
    return m;
  }

 private:
  void Pipe(Net_Socket& client, Net_Socket& slave) {
    try {
      slave.Create(Net_Address(0, 0));
      slave.Connect(slave_);
      for (;;) {
        const Message request = Read(client);
        slave.Send(request.bytes.data(), std::uint32_t(request.bytes.size()));
        Message answer = Read(slave);
        const Outcome outcome = rule_(request, answer);
        if (!answer.bytes.empty()) client.Send(answer.bytes.data(), std::uint32_t(answer.bytes.size()));
        if (outcome == kSendAndClose) break;
      }
    } catch (const std::exception&) {
    }
    // The loop may have ended before the slave was connected, hence the check of each state.
    if (client.State() == kNetAccepted) client.Disconnect();
    if (slave.State() == kNetConnected) slave.Disconnect();
  }

  Net_Address slave_;
  Rule rule_;
  Net_Socket listener_;
  std::thread thread_;
  std::mutex mutex_;
  std::list<std::unique_ptr<Net_Socket>> sockets_;
  std::list<std::thread> threads_;
};

}  // namespace farm_test
