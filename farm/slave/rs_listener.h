#pragma once
// The slave's listener and its transactions: one thread accepts masters on
// the slave's port, one thread per connection serves its requests, and
// what happens is posted to the window's queue as status lines.  The
// accept loop does no connection's work: it counts the open connections,
// closes at once one from an address not on the manager list or past the
// limit per address, and hands the others to threads of their own.  At the
// limit of all connections, a new one takes the place of one whose peer has
// closed it already (its thread not done yet), else of the connection that
// has gone longest without completing a request (unverified ones first),
// when that one is not the owner's and has been silent 250 ms or more
// (kRsEvictAfterMs); else it is closed at once.  So peers that only hold connections
// open cannot keep a manager out.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "base/thds_thread.h"
#include "farm/manager/comm_events.h"
#include "farm/manager/net_socket.h"
#include "farm/slave/rs_slave_render.h"
#include "farm/slave/rs_slave_settings.h"

class Rs_SlaveEventStatus;

class Rs_SlaveEventHandler : public Comm_EventHandler {
 public:
  virtual void HandleStatus(Rs_SlaveEventStatus& event) = 0;
};

// Three optional lines; an absent one leaves the window's line unchanged.
class Rs_SlaveEventStatus : public Comm_Event {
 public:
  Rs_SlaveEventStatus(std::optional<std::string> master, std::optional<std::string> job,
                      std::optional<std::string> status)
      : master(std::move(master)), job(std::move(job)), status(std::move(status)) {}
  void Dispatch(Comm_EventHandler& handler) override {
    Comm_DispatchTo<Rs_SlaveEventHandler>(handler, *this, &Rs_SlaveEventHandler::HandleStatus);
  }
  std::optional<std::string> master, job, status;
};

void Rs_PostStatus(Comm_EventQueue& queue, std::optional<std::string> master, std::optional<std::string> job,
                   std::optional<std::string> status);

class Rs_SlaveTransaction : public Atlas::Thds_Thread {
 public:
  // A connection not of the owner that completes no request within the
  // limits' idle limit is closed; with a key, a peer must answer the
  // challenge before any command but Status.
  Rs_SlaveTransaction(Comm_EventQueue& queue, std::unique_ptr<Net_Socket> connection, std::uint32_t peer,
                      Rs_CameraBlock& block, const Rs_ServeLimits& limits = {});
  ~Rs_SlaveTransaction() override;
  // Also ends a wait for the next request.
  void RequestStop() override;
  bool Finished() const { return finished_.load(); }
  std::uint32_t Peer() const { return peer_; }
  // When the connection last completed a request (or was accepted).
  std::uint64_t LastComplete() const { return lastComplete_.load(); }
  bool OfOwner() const { return ofOwner_.load(); }
  bool Verified() const { return verifiedFlag_.load(); }
  // Whether the peer has closed its side (asked of the descriptor the
  // connection had when it came: at worst a stale answer about one that is
  // ending anyway).
  bool PeerHasClosed() const { return Net_PeerHasClosed(handle_); }
  // Closes the connection to make room for another; it counts no more.
  void Evict();
  bool Evicted() const { return evicted_.load(); }

 protected:
  int Run() override;

 private:
  // Sends a new challenge; false when this connection had its share.
  bool Challenge(RTP_Server& server, const RTP_IncomingRequest& request);
  // Serves AnswerChallenge of an unverified peer; false closes the connection.
  bool Verify(RTP_Server& server, const RTP_IncomingRequest& request, RCP_Reader& reader);

  Comm_EventQueue& queue_;
  std::unique_ptr<Net_Socket> connection_;
  std::uint32_t peer_;
  Rs_CameraBlock& block_;
  const Rs_ServeLimits& limits_;
  std::atomic<bool> finished_{false};
  std::atomic<bool> evicted_{false};
  std::atomic<bool> ofOwner_{false};
  std::atomic<bool> verifiedFlag_{false};
  std::atomic<std::uint64_t> lastComplete_;
  const int handle_;
  bool verified_ = false;
  std::optional<Farm_KeyBytes> nonce_;  // the challenge open on this connection
  int challenges_ = 0;
};

class Rs_Listener : public Atlas::Thds_Thread {
 public:
  // Listens on every interface at the port; a port in use raises
  // Net_BindAddressUnavailableX.  Installs the slave's Render and Status.
  Rs_Listener(Comm_EventQueue& queue, const Rs_SlaveSetup& setup, std::uint16_t port,
              Rs_ServeLimits limits = {});
  ~Rs_Listener() override;
  void RequestStop() override;
  std::uint16_t Port() const { return socket_.LocalAddress().port; }
  const Rs_ServeLimits& Limits() const { return limits_; }

 protected:
  int Run() override;

 private:
  void Reap(bool all);
  // Whether a connection from the address may be served now.
  bool Admit(std::uint32_t address);

  Comm_EventQueue& queue_;
  Rs_SlaveSetup setup_;
  Rs_ServeLimits limits_;
  Net_Socket socket_;
  std::list<std::unique_ptr<Rs_SlaveTransaction>> transactions_;
};
