#pragma once
// The slave's listener and its transactions: one thread accepts masters on
// the slave's port, one thread per connection serves its requests, and
// what happens is posted to the window's queue as status lines.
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
  Rs_SlaveTransaction(Comm_EventQueue& queue, std::unique_ptr<Net_Socket> connection, std::uint32_t peer,
                      Rs_CameraBlock& block);
  ~Rs_SlaveTransaction() override;
  // Also ends a wait for the next request.
  void RequestStop() override;
  bool Finished() const { return finished_.load(); }

 protected:
  int Run() override;

 private:
  Comm_EventQueue& queue_;
  std::unique_ptr<Net_Socket> connection_;
  std::uint32_t peer_;
  Rs_CameraBlock& block_;
  std::atomic<bool> finished_{false};
};

class Rs_Listener : public Atlas::Thds_Thread {
 public:
  // Listens on every interface at the port; a port in use raises
  // Net_BindAddressUnavailableX.  Installs the slave's Render and Status.
  Rs_Listener(Comm_EventQueue& queue, const Rs_SlaveSetup& setup, std::uint16_t port);
  ~Rs_Listener() override;
  void RequestStop() override;
  std::uint16_t Port() const { return socket_.LocalAddress().port; }

 protected:
  int Run() override;

 private:
  void Reap(bool all);

  Comm_EventQueue& queue_;
  Rs_SlaveSetup setup_;
  Net_Socket socket_;
  std::list<std::unique_ptr<Rs_SlaveTransaction>> transactions_;
};
