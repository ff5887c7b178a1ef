/*
 * Plays both ends of a loopback connection for one input: a writer thread sends the bytes as the
 * peer, while the calling thread reads requests, decodes them and has them handled as the slave
 * does. Initialize must come before Run, since it opens the listener that the runs share. Runs
 * also share the folder, the serving state and the payload budget, so they must follow one another
 * and not overlap. A broken rule is noted and the run still cleans up before it reports.
 */
#include "farm_wire_fuzz_driver.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "base/files/atlas_modules.h"
#include "base/files/fs_exceptions.h"
#include "farm/manager/farm_file_types.h"
#include "farm/manager/farm_key.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/net_socket.h"
#include "farm/manager/rcp_protocol.h"
#include "farm/manager/rcp_serving.h"
#include "farm/manager/rtp_framing.h"
#include "farm/manager/rtp_server.h"

namespace FarmWireFuzz {
namespace {

namespace fs = std::filesystem;

struct State {
  std::string folder;
  Net_Socket listener;
};

State& Global() {
  static State state;
  return state;
}

// Reads a command's fields as the slave's handlers do; false when they do
// not decode.
bool DecodeFields(const RCP_ParsedCommand& c, RCP_Reader& r) {
  try {
    switch (c.code) {
      case kRcpAcquire:
      case kRcpRelease:
      case kRcpRender:
      case kRcpStatus:
      // These commands have no fields to read here, so a valid header is enough.
      case kRcpEndSession: return true;
      case kRcpCheckFile: {
        const std::string name = r.Text();
        r.U32();
        r.U32();
        r.Date();
        return RCP_IsValidName(name);
      }
      case kRcpPutFileBlock: {
        const std::string name = r.Text();
        r.U32();
        r.Date();
        r.U32();
        r.U32();
        // The inner call reads the count, the outer one that many bytes.
        r.Bytes(r.U32());
        return RCP_IsValidName(name);
      }
      case kRcpGetFileBlock: {
        const std::string name = r.Text();
        r.U32();
        r.U32();
        r.U32();
        return RCP_IsValidName(name);
      }
      case kRcpListOutputFiles:
        r.U32();
        r.U32();
        r.U32();
        return true;
      case kRcpAnswerChallenge: {
        const std::uint32_t n = r.U32();
        const std::uint8_t* answer = r.Bytes(n);
        static const Farm_KeyBytes key(32, 'k');
        static const Farm_KeyBytes nonce(kRcpNonceSize, 'n');
        // The result is dropped on purpose: a wrong answer is still a decoded one. The call is
        // here to run the comparison on lengths the input chooses.
        Farm_AnswerMatches(key, nonce, answer, n);
        return true;
      }
      default: return false;
    }
  } catch (const RCP_ExceptionX&) {
    return false;
  }
}

// The same bytes as a slave's answer: the result header, and a challenge.
void DecodeAsAnswer(const RTP_PayloadBytes& payload) {
  RCP_Reader r(payload.data(), payload.size(), false);
  try {
    RCP_ParseResult(r);
  } catch (const RCP_ChallengeX& c) {
    // This function has no result to report through, so a nonce of the wrong size ends the
    // process, which a fuzz run records as a crash.
    if (c.Nonce().size() != kRcpNonceSize) std::abort();
  } catch (const RCP_ExceptionX&) {
  } catch (const Atlas::FS_Exception&) {
  }
}

// Nothing but the work folder in the run's folder, and nothing in it that
// leads out.
bool StaysInWorkFolder(const fs::path& run) {
  std::error_code error;
  for (auto it = fs::directory_iterator(run, error); !error && it != fs::directory_iterator(); it.increment(error))
    if (it->path().filename() != "work") return false;
  // The recursive iterator does not follow links to folders by default, so a link shows up as an
  // entry of its own and is_symlink can see it.
  for (auto it = fs::recursive_directory_iterator(run / "work", error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error))
    if (it->is_symlink()) return false;
  return true;
}

}  // namespace

void Initialize(const std::string& folder) {
  static std::once_flag once;
  // Later calls do nothing, even with another folder: the first caller's folder stays in use for
  // the whole process.
  std::call_once(once, [&] {
    AtlasEnvStartup();
    Farm_RegisterFileTypes();
    Global().folder = folder;
    fs::create_directories(folder);
    Global().listener.Listen(Net_Address(kNetLoopback, 0));
  });
}

Outcome Run(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return Outcome::kRefused;
  const std::uint8_t mode = data[0];
  ++data;
  --size;
  const fs::path run = fs::path(Global().folder) / "run";
  std::error_code ignored;
  // Starts from an empty folder, so whatever StaysInWorkFolder finds at the end was made by this
  // run.
  fs::remove_all(run, ignored);
  fs::create_directories(run / "work");
  RCP_ResetServingState();
  RCP_SetWorkRoot(Atlas::FS_Locator((run / "work").string().c_str()));
  const std::uint64_t budget = RTP_PayloadBudget();
  if (mode & 2) RTP_SetPayloadBudget(65536);

  Net_Socket client;
  client.Create(Net_Address());
  // Connecting before Accept works on one thread because the system completes the connection in
  // the listener's queue.
  client.Connect(Net_Address(kNetLoopback, Global().listener.LocalAddress().port));
  Net_Address peer;
  std::unique_ptr<Net_Socket> accepted = Global().listener.Accept(peer);
  // The peer sends its bytes, ends its side and reads what comes back.
  std::thread writer([&] {
    try {
      if (size) client.Send(data, std::uint32_t(size), 2000);
      // Ending the sending side lets ReadRequest see the end of the stream; otherwise it would
      // wait for its timeout on every input.
      client.ShutDown();
      std::uint8_t sink;
      // Reads until the other end closes or the timeout throws, so the slave's answers do not pile
      // up and block its sends.
      for (;;) client.Receive(&sink, 1, 2000);
    } catch (const Net_ExceptionX&) {
    }
  });

  Outcome outcome = Outcome::kRefused;
  bool broken = false;
  RTP_Server server(*accepted, 2000);
  if (mode & 1) server.SetKeepLimit(65536);
  try {
    for (;;) {
      const RTP_IncomingRequest request = server.ReadRequest();
      if (request.skipped) {
        // A skipped request must hold no payload and must have announced more than 64 KB: skipping
        // one of 65536 bytes breaks the rule, one of 65537 does not.
        if (!request.payload.empty() || request.announced <= 65536) broken = true;
        continue;
      }
      // A payload that was kept must be complete and counted in the bytes held.
      if (request.payload.size() != request.announced || RTP_PayloadBytesHeld() < request.payload.size()) broken = true;
      DecodeAsAnswer(request.payload);
      RCP_Reader reader(request.payload.data(), request.payload.size(), true);
      try {
        const RCP_ParsedCommand command = RCP_ParseCommand(reader);
        if (DecodeFields(command, reader)) outcome = Outcome::kAccepted;
      } catch (const RCP_BadCommandHeaderX&) {
      }
      // Gets the request and not the reader, which the decoding above has used up. Requests with a
      // bad header come here too.
      if (!RCP_HandleRequest(server, request, peer.address)) break;
    }
  } catch (const Net_ExceptionX&) {
  } catch (const RTP_ExceptionX&) {
  } catch (...) {
    broken = true;
  }
  // Must come before the join: the writer is still reading and would otherwise stay until its
  // timeout.
  if (accepted->State() == kNetAccepted) accepted->Disconnect();
  writer.join();
  // Each request went out of scope with its turn of the loop, so no payload may still be counted.
  if (RTP_PayloadBytesHeld() != 0) broken = true;
  RTP_SetPayloadBudget(budget);
  if (!StaysInWorkFolder(run)) broken = true;
  RCP_ResetServingState();
  return broken ? Outcome::kBroken : outcome;
}

}  // namespace FarmWireFuzz
