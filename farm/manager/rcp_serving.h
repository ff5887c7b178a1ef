#pragma once
// The slave's half of the render-control protocol: the one owner of the
// slave, the job state that orders control file, render and polling, the
// owner's work folder and the handlers of the file and session commands.
// The owner is a master id together with the address its requests come
// from: another host sending the same id is a stranger.
#include <cstdint>
#include <functional>
#include <string>

#include "base/files/fs_locator.h"
#include "farm/manager/net_socket.h"
#include "farm/manager/rcp_protocol.h"
#include "farm/manager/rtp_server.h"

enum RCP_SlaveJobState : std::int32_t {
  kRcpJobReady = 1,
  kRcpJobControlFile = 2,
  kRcpJobRendering = 3,
};

struct RCP_OwnerInfo {
  std::uint32_t id = 0;
  std::uint32_t peer = 0;  // the IPv4 address the owner's requests come from
  std::string first;
  std::string second;
};

// An owner silent this long loses the slave to the next Acquire.
constexpr std::uint64_t kRcpOwnerExpiryNs = 10ull * 60 * 1000000000ull;

// The folder that holds the masters' work folders (the slave's per-user data
// folder unless set).
void RCP_SetWorkRoot(const Atlas::FS_Locator& root);
Atlas::FS_Locator RCP_WorkRoot();

RCP_OwnerInfo RCP_GetOwner();
std::uint32_t RCP_GetOwnerId();
std::string RCP_GetOwnerSecondText();
// Frees the slave and closes its frame.
void RCP_ClearOwner();
// Grants the slave when it is free, held by the same master (id and
// address) or its owner has been silent for kRcpOwnerExpiryNs; a grant
// closes the earlier frame.  Otherwise answers false with the owner's
// id and texts in `busy`.
bool RCP_TryAcquire(const RCP_Master& master, std::uint32_t peer, RCP_OwnerInfo& busy);
// Raises RCP_SlaveIsBusyX unless the master (id and address) owns the
// slave; notes the owner's contact.
void RCP_CheckOwner(const RCP_Master& master, std::uint32_t peer);

RCP_SlaveJobState RCP_GetJobState();
void RCP_SetJobState(RCP_SlaveJobState state);
// The job state with the number of its frame: Release and a granted Acquire
// close the frame and number the next.  Requests of one frame are served on
// connections of their own, so a handler that takes the state (sets it
// ready while it works) and puts it back later sets it for its own frame
// only: a frame closed meanwhile saw no render to abort, and the handler
// stops what it started itself.
struct RCP_JobTurn {
  RCP_SlaveJobState state = kRcpJobReady;
  std::uint64_t frame = 0;
};
RCP_JobTurn RCP_GetJobTurn();
// Sets the state when the frame is still `frame`; false, changing nothing,
// when it was closed since.
bool RCP_SetJobStateOf(std::uint64_t frame, RCP_SlaveJobState state);
// Called (outside the lock) when a frame is closed by Release or a granted
// Acquire while the job state was not ready: the serving program aborts a
// running render there.
void RCP_SetFrameCloser(std::function<void()> closer);

// The owner's work folder ("a_b_c_d/second" in the work root) with an
// emptied "Temp"; created as needed.
Atlas::FS_Locator RCP_WorkFolder();

// Replaces the type by the one registered for the name's extension.
void RCP_ResolveFileType(const std::string& name, std::uint32_t& type);

// The serving program's handler of Render and Status; without one they are
// answered with 2.
using RCP_RenderHandler = std::function<void(RTP_Server& server, const RTP_IncomingRequest& request,
                                             const RCP_ParsedCommand& command, std::uint32_t peer)>;
void RCP_SetRenderHandler(RCP_RenderHandler handler);

// Sends a result payload as the answer to the request.
void RCP_SendPayload(RTP_Server& server, const RTP_IncomingRequest& request, const RCP_Bytes& payload);
void RCP_SendResult(RTP_Server& server, const RTP_IncomingRequest& request, std::uint16_t code);
// The answer for a caught exception (3 with the owner for a busy slave);
// framing and socket failures are rethrown.
void RCP_SendForException(RTP_Server& server, const RTP_IncomingRequest& request, std::exception_ptr error);

// Answers one request; false when the connection is to be closed (a
// malformed command header, unanswered, or EndSession, answered).
bool RCP_HandleRequest(RTP_Server& server, const RTP_IncomingRequest& request, std::uint32_t peer);
// Reads and answers requests until the peer leaves, the connection fails
// or a request closes it.
void RCP_ServeConnection(Net_Socket& connection, std::uint32_t peer);

// Back to no owner, job state ready, no handlers (for a new serving run).
void RCP_ResetServingState();
