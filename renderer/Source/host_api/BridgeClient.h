#pragma once
// The renderer's client of the 32-bit bridge process: it starts
// PluginBridge32 with one end of a socket pair as its descriptor 3, opens a
// 32-bit plug-in library in it, sends it selector calls and serves the
// requests the bridge makes while a call runs.  A bridge that ends, hangs
// past an abort or sends a damaged frame is ended, and the run stops.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What a call needs of the side that owns the plug-in's data.
struct BridgeRelay {
  // 'PMMM': count bytes of the renderer's memory at address into out.
  std::function<std::int32_t(std::uint64_t address, std::uint32_t count, unsigned char* out)> memory;
  // 'MDAT': the 64-bit request record of `length` bytes, answered in place
  // (room for kModelRequestRoom bytes); sets the reply's length.
  std::function<std::int32_t(std::uint32_t code, unsigned char* record, std::uint32_t length,
                             std::uint32_t* replyLength)>
      modelData;
  // 'STAT': the plug-in's status block in the 64-bit layout.
  std::function<std::int32_t(unsigned char* status)> status;
  // 'HAPI': a host-call record of `length` bytes (room for a whole record).
  std::function<std::int32_t(unsigned char* call, std::uint32_t length, std::uint32_t* replyLength)> hostApi;
  // Asked between waits of at most 100 ms: true while the job's abort is asked for.
  std::function<bool()> abortRequested;
};

// Why a call stopped the run: 'RPLG' 9 (the bridge ended), 10 (a damaged
// frame) or 11 (a hang ended by the abort), with the message.
struct BridgeFailure {
  std::int32_t code = 0;
  std::string text;
};

inline constexpr std::int32_t kBridgeStopped = -2;  // the plug-in stopped; the run ends

class BridgeClient {
 public:
  BridgeClient() = default;
  BridgeClient(const BridgeClient&) = delete;
  BridgeClient& operator=(const BridgeClient&) = delete;
  ~BridgeClient();

  // Starts a bridge (ending one still open) and opens the library in it:
  // status 0, 1 (no entry) or 2 (not loaded; the bridge's reason in
  // `reason`).  `arguments` follow the program's name.
  std::int32_t Open(const std::string& program, const std::string& library, std::string* reason,
                    const std::vector<std::string>& arguments = {});
  // Closes the library and ends the process: 0, or -1 when the library
  // could not be freed.  0 after a run that stopped.
  std::int32_t Close();
  // One selector call on the 32-bit record (size bytes, room for the
  // largest).  Answers the plug-in's result with the bridge's own error code
  // and text, or kBridgeStopped with `failure` set; every later call of the
  // run answers kBridgeStopped at once.
  std::int32_t Call(std::uint32_t selector, unsigned char* record, std::uint32_t size, std::uint64_t instance,
                    const BridgeRelay& relay, std::int32_t* errorCode, unsigned char errorText[256],
                    BridgeFailure* failure);

  // Asked between waits of 'OPLG' and 'CPLG', whose library code (its
  // initialisers and finalisers) may hang too, and of calls whose relay
  // gives none.
  void SetAbortCheck(std::function<bool()> check) { abortCheck_ = std::move(check); }

  bool Running() const { return process_ > 0; }
  bool Stopped() const { return stopped_; }
  pid_t Process() const { return process_; }

 private:
  struct Wait;
  // The answer to the client's next request of that kind.
  Wait Expect(std::uint32_t kind, std::uint32_t selector);
  // 0, or the system's error number when the process did not start.
  int Start(const std::string& program, const std::vector<std::string>& arguments);
  void Kill();
  // The frame the client waits for; false with `failure` set.
  bool Await(Wait& wait, const BridgeRelay* relay, BridgeFailure* failure);
  bool Serve(const unsigned char* frame, const BridgeRelay& relay, std::uint32_t selector, BridgeFailure* failure);
  void Fail(BridgeFailure* failure, std::int32_t code, std::string text);
  std::string EndedText(std::uint32_t selector);

  int socket_ = -1;
  pid_t process_ = 0;
  std::uint32_t ownSequence_ = 0;
  std::uint32_t peerSequence_ = 1;
  bool stopped_ = false;
  std::string library_;
  std::function<bool()> abortCheck_;
  std::vector<unsigned char> in_, out_;
};
