#include "farm/slave/rs_listener.h"

#include <algorithm>
#include <vector>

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
                                         std::uint32_t peer, Rs_CameraBlock& block, const Rs_ServeLimits& limits)
    : queue_(queue),
      connection_(std::move(connection)),
      peer_(peer),
      block_(block),
      limits_(limits),
      lastComplete_(Net_NowMs()),
      handle_(connection_->Handle()) {
  verified_ = !limits_.key;
  verifiedFlag_ = verified_;
}

void Rs_SlaveTransaction::Evict() {
  evicted_ = true;
  connection_->Abort();
}

Rs_SlaveTransaction::~Rs_SlaveTransaction() {
  RequestStop();
  Join();
}

void Rs_SlaveTransaction::RequestStop() {
  Thds_Thread::RequestStop();
  connection_->Abort();
}

bool Rs_SlaveTransaction::Challenge(RTP_Server& server, const RTP_IncomingRequest& request) {
  if (++challenges_ > kRsChallengesPerConnection) {
    Rs_LogRefusal(Rs_Refusal::kFarmKey, "closed a connection from " + Net_AddressToText(Net_Address(peer_, 0)) +
                  ": it sent commands without answering the farm-key challenge");
    return false;
  }
  nonce_ = Farm_RandomBytes(kRcpNonceSize);
  RCP_SendPayload(server, request, RCP_EncodeChallenge(*nonce_));
  return true;
}

bool Rs_SlaveTransaction::Verify(RTP_Server& server, const RTP_IncomingRequest& request, RCP_Reader& reader) {
  // An answer with no challenge open here (a replay, or a challenge lost
  // with an earlier connection) earns a challenge, never access.
  if (!nonce_) return Challenge(server, request);
  const Farm_KeyBytes nonce = std::move(*nonce_);
  nonce_.reset();  // one answer per challenge
  bool good = false;
  try {
    const std::uint32_t n = reader.U32();
    const std::uint8_t* answer = reader.Bytes(n);
    good = Farm_AnswerMatches(*limits_.key, nonce, answer, n);
  } catch (const RCP_ExceptionX&) {
  }
  if (!good) {
    Rs_LogRefusal(Rs_Refusal::kFarmKey,
                  "a wrong farm-key answer came from " + Net_AddressToText(Net_Address(peer_, 0)) + ": connection closed");
    RCP_SendResult(server, request, kRcpNoPrivilege);
    return false;
  }
  verified_ = true;
  verifiedFlag_ = true;
  RCP_SendResult(server, request, kRcpSuccess);
  return true;
}

int Rs_SlaveTransaction::Run() {
  RTP_Server server(*connection_);
  const std::uint32_t ownerExpiryMs = std::uint32_t(kRcpOwnerExpiryNs / 1000000);
  std::uint64_t lastComplete = lastComplete_.load();
  try {
    for (;;) {
      CheckStop();
      // The owner's connections keep the owner's expiry; any other must
      // complete a request within the idle limit, however it trickles bytes.
      const RCP_OwnerInfo current = RCP_GetOwner();
      const bool ofOwner = verified_ && current.id != 0 && current.peer == peer_;
      ofOwner_ = ofOwner;
      if (ofOwner) {
        server.SetIdleLimit(ownerExpiryMs);
        connection_->SetDeadline(0);
      } else {
        server.SetIdleLimit(limits_.idleLimitMs);
        connection_->SetDeadline(lastComplete + limits_.idleLimitMs);
      }
      // An unverified peer's long payload cannot be a status query: it is
      // dropped as it comes, and costs no memory.
      server.SetKeepLimit(verified_ ? 0 : kRsUnverifiedPayload);
      // Peers other than the owner leave room for one of the owner's file
      // blocks: filling the buffer limit keeps no job out.
      server.SetBudgetReserve(ofOwner ? 0 : kRtpMaxPayload);
      const RTP_IncomingRequest request = server.ReadRequest();
      lastComplete = Net_NowMs();
      lastComplete_ = lastComplete;
      if (request.skipped) {
        if (!Challenge(server, request)) break;
        continue;
      }
      RCP_Reader reader(request.payload.data(), request.payload.size(), true);
      RCP_ParsedCommand command;
      try {
        command = RCP_ParseCommand(reader);
      } catch (const RCP_BadCommandHeaderX&) {
        break;  // closed unanswered
      }
      if (!verified_) {
        if (command.code == kRcpAnswerChallenge) {
          if (!Verify(server, request, reader)) break;
          continue;
        }
        // The status query is answered unverified, but only as to a
        // stranger: one that passes for the owner could take the owner's
        // render state, so it is challenged like any other command.
        const RCP_OwnerInfo owner = RCP_GetOwner();
        const bool passesForOwner = owner.id != 0 && owner.id == command.master.id && owner.peer == peer_;
        if (command.code != kRcpStatus || passesForOwner) {
          if (!Challenge(server, request)) break;
          continue;
        }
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
  } catch (const RTP_BufferLimitX&) {
    Rs_LogRefusal(Rs_Refusal::kBufferLimit, "refused a payload from " + Net_AddressToText(Net_Address(peer_, 0)) +
                  ": the connections hold the buffer limit (" + std::to_string(limits_.payloadBudget >> 20) +
                  " MB); connection closed");
  } catch (...) {
    // The peer left, the connection failed or a stop was asked for.
  }
  // Counted as closed first: a peer that saw the close and connects again
  // finds its place free.
  finished_ = true;
  // The descriptor goes now, not when the next connection reaps this one:
  // a peer that closed leaves the socket in the listening state.
  if (connection_->State() == kNetAccepted) {
    connection_->Disconnect();
  } else if (connection_->State() == kNetListening) {
    connection_->Close();
  }
  return 0;
}

Rs_Listener::Rs_Listener(Comm_EventQueue& queue, const Rs_SlaveSetup& setup, std::uint16_t port,
                         Rs_ServeLimits limits)
    : queue_(queue), setup_(setup), limits_(std::move(limits)) {
  socket_.Listen(Net_Address(0, port));
  RTP_SetPayloadBudget(limits_.payloadBudget);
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
    // Only threads that have ended: the accept loop never waits on one.
    if (all || (*it)->HasEnded()) {
      (*it)->RequestStop();
      (*it)->Join();
      it = transactions_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Rs_Listener::Admit(std::uint32_t address) {
  const std::string from = Net_AddressToText(Net_Address(address, 0));
  if (!limits_.managers.empty() &&
      std::find(limits_.managers.begin(), limits_.managers.end(), address) == limits_.managers.end()) {
    Rs_LogRefusal(Rs_Refusal::kManagerList, "refused a connection from " + from + ": not on the manager list");
    return false;
  }
  std::uint32_t open = 0, fromAddress = 0, inFlight = 0;
  std::vector<Rs_SlaveTransaction*> live;
  for (const auto& t : transactions_) {
    if (t->Evicted() && !t->HasEnded()) ++inFlight;
    if (t->Finished() || t->Evicted()) continue;
    ++open;
    if (t->Peer() == address) ++fromAddress;
    live.push_back(t.get());
  }
  if (open < limits_.maxConnections && fromAddress < limits_.maxPerAddress) return true;
  // At a limit: connections their peers have left already (their threads
  // have not seen it yet) make room first.
  for (Rs_SlaveTransaction* t : live) {
    if (inFlight >= kRsEvictionsInFlight) break;
    if (!t->PeerHasClosed()) continue;
    t->Evict();
    ++inFlight;
    --open;
    if (t->Peer() == address) --fromAddress;
  }
  if (fromAddress >= limits_.maxPerAddress) {
    Rs_LogRefusal(Rs_Refusal::kConnectionLimit, "refused a connection from " + from + ": " +
                                                    std::to_string(fromAddress) +
                                                    " connections from that address are open, the limit");
    return false;
  }
  if (open < limits_.maxConnections) return true;
  // Then the one silent longest (unverified first), not the owner's, silent
  // long enough that its request would have come.
  const std::uint64_t now = Net_NowMs();
  Rs_SlaveTransaction* victim = nullptr;
  for (Rs_SlaveTransaction* t : live) {
    if (inFlight >= kRsEvictionsInFlight) break;
    if (t->Evicted() || t->OfOwner()) continue;
    const std::uint64_t last = t->LastComplete();  // read once: a request completed since `now` must not look ancient
    if (last + kRsEvictAfterMs > now) continue;
    if (!victim || (victim->Verified() && !t->Verified()) ||
        (victim->Verified() == t->Verified() && last < victim->LastComplete()))
      victim = t;
  }
  if (!victim) {
    Rs_LogRefusal(Rs_Refusal::kConnectionLimit, "refused a connection from " + from + ": " + std::to_string(open) +
                                                    " connections are open, the limit");
    return false;
  }
  Rs_LogRefusal(Rs_Refusal::kConnectionLimit,
                "closed a silent connection from " + Net_AddressToText(Net_Address(victim->Peer(), 0)) +
                    " to serve one from " + from + ": " + std::to_string(open) + " connections are open, the limit");
  victim->Evict();
  return true;
}

int Rs_Listener::Run() {
  try {
    for (;;) {
      CheckStop();
      Reap(false);
      Net_Address peer;
      std::unique_ptr<Net_Socket> connection = socket_.Accept(peer);
      if (!connection) break;
      if (!Admit(peer.address)) {
        connection->Disconnect();  // at once: no thread, no wait
        continue;
      }
      auto transaction = std::make_unique<Rs_SlaveTransaction>(queue_, std::move(connection), peer.address,
                                                               *setup_.block, limits_);
      // A connection no thread can serve is closed at once, not kept open unserved.
      if (!transaction->Start()) continue;
      transactions_.push_back(std::move(transaction));
    }
  } catch (...) {
  }
  Reap(true);
  return 0;
}
