#include "farm/slave/rs_listener.h"

#include "farm/manager/net_exceptions.h"
#include "farm/manager/rtp_framing.h"
#include "farm/manager/rtp_server.h"

namespace {

// Names in the lines come from the masters: a control character (a line
// break above all) would forge or garble the lines a user or a log reads.
std::optional<std::string> Shown(std::optional<std::string> text) {
  if (text)
    for (char& c : *text)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

}  // namespace

void Rs_PostStatus(Comm_EventQueue& queue, std::optional<std::string> master, std::optional<std::string> job,
                   std::optional<std::string> status) {
  queue.Post(std::make_unique<Rs_SlaveEventStatus>(Shown(std::move(master)), Shown(std::move(job)),
                                                   Shown(std::move(status))));
}

Rs_SlaveTransaction::Rs_SlaveTransaction(Comm_EventQueue& queue, std::unique_ptr<Net_Socket> connection,
                                         std::uint32_t peer, Rs_CameraBlock& block)
    : queue_(queue), connection_(std::move(connection)), peer_(peer), block_(block) {}

Rs_SlaveTransaction::~Rs_SlaveTransaction() {
  RequestStop();
  Join();
}

void Rs_SlaveTransaction::RequestStop() {
  Thds_Thread::RequestStop();
  connection_->Abort();
}

int Rs_SlaveTransaction::Run() {
  // A connection silent as long as an owner may be is closed: peers that
  // connect and say nothing must not hold a thread and a descriptor for ever.
  RTP_Server server(*connection_, std::uint32_t(kRcpOwnerExpiryNs / 1000000));
  try {
    for (;;) {
      CheckStop();
      const RTP_IncomingRequest request = server.ReadRequest();
      RCP_Reader reader(request.payload.data(), request.payload.size(), true);
      RCP_ParsedCommand command;
      try {
        command = RCP_ParseCommand(reader);
      } catch (const RCP_BadCommandHeaderX&) {
        break;  // closed unanswered
      }
      const bool keep = RCP_HandleRequest(server, request, peer_);
      const RCP_OwnerInfo owner = RCP_GetOwner();
      const bool fromOwner = owner.id == command.master.id && owner.peer == peer_;
      if (command.code == kRcpAcquire) {
        if (!fromOwner) break;
        Rs_PostStatus(queue_, Net_AddressToText(Net_Address(command.master.id, 0)), command.master.second,
                      "Acquired by a master");
      } else if (command.code == kRcpRelease) {
        if (owner.id == 0) Rs_PostStatus(queue_, "None", "None", "Released from last master");
        break;
      } else if ((command.code == kRcpPutFileBlock || command.code == kRcpGetFileBlock) && fromOwner) {
        try {
          const std::string name = reader.Text();
          reader.U32();  // type
          if (command.code == kRcpPutFileBlock) reader.Date();
          const std::uint32_t block = reader.U32();
          Rs_PostStatus(queue_, std::nullopt, std::nullopt,
                        std::string(command.code == kRcpPutFileBlock ? "Receiving file " : "Sending file ") + name +
                            ", block " + std::to_string(block));
        } catch (const RCP_ExceptionX&) {
        }
      } else if (command.code == kRcpEndSession) {
        if (!keep) Rs_CameraBlock_SetAbort(block_, true);
        break;
      }
      if (!keep) break;
    }
  } catch (...) {
    // The peer left, the connection failed or a stop was asked for.
  }
  if (connection_->State() == kNetAccepted) connection_->Disconnect();
  finished_ = true;
  return 0;
}

Rs_Listener::Rs_Listener(Comm_EventQueue& queue, const Rs_SlaveSetup& setup, std::uint16_t port)
    : queue_(queue), setup_(setup) {
  socket_.Listen(Net_Address(0, port));
  Rs_SlaveSetup withStatus = setup_;
  Comm_EventQueue* q = &queue_;
  withStatus.status = [q](const std::string& text) { Rs_PostStatus(*q, std::nullopt, std::nullopt, text); };
  Rs_InstallRenderHandlers(withStatus);
}

Rs_Listener::~Rs_Listener() {
  RequestStop();
  Join();
  Reap(true);
}

void Rs_Listener::RequestStop() {
  Thds_Thread::RequestStop();
  socket_.Abort();
}

void Rs_Listener::Reap(bool all) {
  for (auto it = transactions_.begin(); it != transactions_.end();) {
    if (all || (*it)->Finished()) {
      (*it)->RequestStop();
      (*it)->Join();
      it = transactions_.erase(it);
    } else {
      ++it;
    }
  }
}

int Rs_Listener::Run() {
  try {
    for (;;) {
      CheckStop();
      Reap(false);
      Net_Address peer;
      std::unique_ptr<Net_Socket> connection = socket_.Accept(peer);
      if (!connection) break;
      auto transaction = std::make_unique<Rs_SlaveTransaction>(queue_, std::move(connection), peer.address,
                                                               *setup_.block);
      // A connection no thread can serve is closed at once, not kept open unserved.
      if (!transaction->Start()) continue;
      transactions_.push_back(std::move(transaction));
    }
  } catch (...) {
  }
  Reap(true);
  return 0;
}
