/*
 * Runs a plug-in library in a separate process and talks to it in numbered frames over a socket
 * pair. Open starts the process and has it load the library, Call sends a record and waits for the
 * result, and Close asks for an orderly end before forcing one. All three wait in Await, which
 * receives into in_, watches for an abort and, during a call, passes the process's own requests to
 * Serve, which builds its answers in out_. A failure found while waiting goes through Fail, which
 * ends the process and sets stopped_, so later calls are refused until the next Open.
 */
#include "renderer/Source/host_api/BridgeClient.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/byte_order.h"
#include "renderer/bridge32/BridgeChannel.h"
#include "renderer/bridge32/ChannelSocket.h"

extern char** environ;

using namespace Bridge32;

namespace {

using Clock = std::chrono::steady_clock;
// The longest a single receive blocks, and the least time between two abort checks while frames
// keep arriving.
constexpr int kSliceMilliseconds = 100;
constexpr auto kAbortGrace = std::chrono::seconds(2);  // a hang past the abort
constexpr auto kQuitGrace = std::chrono::seconds(2);   // 'QUIT' before SIGKILL

std::string FileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so "/bin/x" gives "/bin/" and "/x" gives "/" instead of an empty
// string.
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

struct BridgeClient::Wait {
  FrameExpectation expected;
  std::uint32_t selector = 0;  // of the call that runs, for messages
  Frame frame;                 // the answer, in in_
};

BridgeClient::~BridgeClient() { Kill(); }

// Takes the next number of the client's own sequence, so the caller must send its frame with
// wait.expected.answerSequence. Only a call admits requests from the other side while it waits.
BridgeClient::Wait BridgeClient::Expect(std::uint32_t kind, std::uint32_t selector) {
  Wait wait;
  wait.expected.side = Side::kClient;
  wait.expected.answerKind = kind;
  wait.expected.answerSequence = ++ownSequence_;
  wait.expected.peerRequests = kind == kFrameCall;
  wait.selector = selector;
  return wait;
}

int BridgeClient::Start(const std::string& program, const std::vector<std::string>& arguments) {
  int ends[2];
  // SOCK_SEQPACKET keeps message boundaries, so one receive yields one frame and no reassembly is
  // needed.
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return errno;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 onto 3 clears close-on-exec there; every other descriptor of ours
  // is close-on-exec.
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  const std::string folder = Folder(program);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The pointers lead into the strings of `words`, which must be complete before this and stay
  // unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With our copy of the child's end left open, the channel would not report end of file when the
  // process dies.
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    return spawned;
  }
  socket_ = ends[0];
  process_ = pid;
  // Both counters start afresh with each process: the first frame sent carries 1, and the first
  // request from the bridge is expected to carry 1 too.
  ownSequence_ = 0;
  peerSequence_ = 1;
  in_.assign(kMaxDatagram, 0);
  out_.assign(kMaxDatagram, 0);
  return 0;
}

// May be called repeatedly, since the reset members turn a second call into a no-op. The wait
// without a time limit relies on SIGKILL, which a process cannot catch or ignore, and it also
// reaps the child. stopped_ is left alone, so an ordinary close does not count as a failure.
void BridgeClient::Kill() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (process_ > 0) {
    kill(process_, SIGKILL);
    waitpid(process_, nullptr, 0);
  }
  process_ = 0;
}

// A text that needs the exit status must be made with EndedText before this runs, because Kill
// reaps the process and drops its status.
void BridgeClient::Fail(BridgeFailure* failure, std::int32_t code, std::string text) {
  Kill();
  stopped_ = true;
  if (failure) {
    failure->code = code;
    failure->text = std::move(text);
  }
}

std::string BridgeClient::EndedText(std::uint32_t selector) {
  // The channel's end of file: the process has ended or is ending, or it
  // closed its end and lives on, which must not hold the host.
  int status = 0;
  pid_t pid = process_;
  // The process is taken over here, so the Kill that follows in Fail does not signal a pid that
  // has been reaped and may belong to another process by then.
  process_ = 0;
  std::string how = "(exit status ?)";
  bool reaped = false;
  // Polls every 5 ms for up to two seconds, which lets a process that is just ending report its
  // real status; one that lives on is killed below.
  for (const auto end = Clock::now() + kQuitGrace; pid > 0 && !reaped;) {
    reaped = waitpid(pid, &status, WNOHANG) == pid;
    if (reaped || Clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (pid > 0 && !reaped) {
    kill(pid, SIGKILL);
    reaped = waitpid(pid, &status, 0) == pid;
  }
  if (reaped) {
    how = WIFSIGNALED(status) ? "(signal " + std::to_string(WTERMSIG(status)) + ")"
                              : "(exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  }
  return "The plug-in " + FileName(library_) + " stopped in the 32-bit bridge during '" +
         Atlas::FourCCText(selector) + "' " + how + ".";
}

bool BridgeClient::Await(Wait& wait, const BridgeRelay* relay, BridgeFailure* failure) {
  // The relay's own check goes first; Open and Close pass no relay and so use the one given to
  // SetAbortCheck.
  const std::function<bool()>& abortRequested = relay && relay->abortRequested ? relay->abortRequested : abortCheck_;
  Clock::time_point abortSince{};
  Clock::time_point checked = Clock::now();
  bool aborting = false;
  for (;;) {
    const long n = ReceiveDatagram(socket_, in_.data(), kSliceMilliseconds);
    // Asked at every slice, also while requests keep coming: a plug-in that
    // loops on callbacks answers no more than one that sleeps.
    const Clock::time_point now = Clock::now();
    // With a request every 10 ms no receive times out, yet the time test still has the check asked
    // about every 100 ms.
    if (abortRequested && (n == kReceiveTimedOut || now - checked >= std::chrono::milliseconds(kSliceMilliseconds))) {
      checked = now;
      if (abortRequested()) {
        // The time of the first positive check is kept and not renewed, so the grace runs from
        // there: an abort first seen at 1.0 s ends the bridge at the first check from 3.0 s on.
        if (!aborting) abortSince = now;
        aborting = true;
        if (now - abortSince >= kAbortGrace) {
          Fail(failure, 11, "The plug-in " + FileName(library_) + " did not answer in '" +
                                Atlas::FourCCText(wait.selector) + "' and was ended.");
          return false;
        }
      }
    }
    if (n == kReceiveTimedOut) continue;
    if (n == kReceiveClosed || n == kReceiveFailed) {
      const std::string text = EndedText(wait.selector);
      Fail(failure, 9, text);
      return false;
    }
    // Set again for each frame, because every request served moves the expected number on by one.
    wait.expected.peerSequence = peerSequence_;
    std::string reason;
    if (!CheckFrame(in_.data(), static_cast<std::size_t>(n), wait.expected, &wait.frame, &reason)) {
      std::fprintf(stderr, "Radeda: the 32-bit bridge sent a damaged message: %s\n", reason.c_str());
      Fail(failure, 10, "The 32-bit bridge sent a damaged message (" + reason + ").");
      return false;
    }
    // Any other kind that passed CheckFrame is the answer, and its body stays in in_ until the
    // next receive overwrites it.
    if (wait.frame.kind != kFrameMemory && wait.frame.kind != kFrameModelData && wait.frame.kind != kFrameHostApi &&
        wait.frame.kind != kFrameStatus)
      return true;
    ++peerSequence_;
    if (!relay || !Serve(in_.data(), *relay, wait.selector, failure)) return false;
  }
}

// Answers one request and echoes its sequence number. Writing to out_ is possible in the middle of
// a call because the call's own frame has been sent by then.
bool BridgeClient::Serve(const unsigned char* data, const BridgeRelay& relay, std::uint32_t selector,
                         BridgeFailure* failure) {
  const std::uint32_t kind = Atlas::LoadLE32(data + kFrameKindAt);
  const std::uint32_t sequence = Atlas::LoadLE32(data + kFrameSequenceAt);
  const std::uint32_t length = Atlas::LoadLE32(data + kFrameLengthAt);
  const unsigned char* body = data + kFrameHeaderSize;
  unsigned char* out = out_.data();
  std::size_t answerLength = 4;
  std::int32_t result = 2;
  if (kind == kFrameMemory) {
    const std::uint64_t address = Atlas::LoadLE64(body + kMemoryAddressAt);
    const std::uint32_t count = Atlas::LoadLE32(body + kMemoryCountAt);
    // The room is cleared before the relay fills it and again if the relay fails, so neither old
    // buffer contents nor a partial copy goes out. The answer keeps its full length of count bytes
    // either way.
    std::memset(out + kAnswerMemoryAt, 0, count);
    result = relay.memory ? relay.memory(address, count, out + kAnswerMemoryAt) : 3;
    if (result != 0) std::memset(out + kAnswerMemoryAt, 0, count);
    answerLength = kAnswerMemoryAt + count;
  } else if (kind == kFrameStatus) {
    static unsigned char status[kStatusRecordSize];
    // The relay gets a writable copy, and being static it keeps its address after this call
    // returns.
    std::memcpy(status, body, kStatusRecordSize);
    result = relay.status ? relay.status(status) : 0;
  } else {
    // 'MDAT' and 'HAPI' are answered in place, in the room of their record.
    const bool model = kind == kFrameModelData;
    const std::uint32_t code = model ? Atlas::LoadLE32(body + kModelCodeAt) : 0;
    const std::uint32_t inner = model ? Atlas::LoadLE32(body + kModelLengthAt) : length;
    const unsigned char* source = model ? body + kModelRecordAt : body;
    const std::uint32_t room = model ? kModelRequestRoom : kHostCallRoom;
    unsigned char* record = out + kAnswerDataAt;
    // Clearing the whole room first makes the bytes behind a short request read as zero to the
    // handler, which may answer with more than it was sent.
    std::memset(record, 0, room);
    std::memcpy(record, source, inner);
    // A handler that does not set the reply length sends back as many bytes as came in.
    std::uint32_t reply = inner;
    if (model)
      result = relay.modelData ? relay.modelData(code, record, inner, &reply) : 2;
    else
      result = relay.hostApi ? relay.hostApi(record, inner, &reply) : 0;
    // The length is held to the room, because the answer is sent straight from out_ and a larger
    // value would take in bytes behind the record.
    if (reply > room) reply = room;
    Atlas::StoreLE32(out + kAnswerLengthAt, reply);
    answerLength = kAnswerDataAt + reply;
  }
  Atlas::StoreLE32(out + kAnswerResultAt, static_cast<std::uint32_t>(result));
  if (!SendFrame(socket_, kFrameAnswer, sequence, out, answerLength)) {
    Fail(failure, 9, EndedText(selector));
    return false;
  }
  return true;
}

std::int32_t BridgeClient::Open(const std::string& program, const std::string& library, std::string* reason,
                                const std::vector<std::string>& arguments) {
  // One process per plug-in run: a second open ends the first.
  Kill();
  stopped_ = false;
  library_ = library;
  if (reason) reason->clear();
  // One byte is left for the terminating zero that is sent along: the longest path has
  // kMaxPathBody - 1 characters. A path refused here starts no process.
  if (library.empty() || library.size() >= kMaxPathBody) return 2;
  if (const int error = Start(program, arguments); error != 0) {
    // Named here: the renderer only learns that the plug-in did not load.
    const std::string why = "the 32-bit bridge " + program + " did not start (" + std::strerror(error) + ")";
    std::fprintf(stderr, "Radeda: %s: %s\n", library.c_str(), why.c_str());
    if (reason) *reason = why;
    return 2;
  }
  Wait wait = Expect(kFrameOpen, kFrameOpen);
  BridgeFailure failure;
  if (!SendFrame(socket_, kFrameOpen, wait.expected.answerSequence,
                 reinterpret_cast<const unsigned char*>(library.c_str()), library.size() + 1) ||
      !Await(wait, nullptr, &failure)) {
    if (reason) *reason = failure.text;
    Kill();
    return 2;
  }
  const auto status = static_cast<std::int32_t>(Atlas::LoadLE32(wait.frame.body + kOpenStatusAt));
  const unsigned char* text = wait.frame.body + kOpenTextAt;
  // The text starts with its length byte. It has to be copied before the Close below, whose own
  // answer overwrites in_, where the body lies.
  if (reason) reason->assign(reinterpret_cast<const char*>(text + 1), text[0]);
  if (status == 2) {
    std::fprintf(stderr, "Radeda: %s: %s\n", library.c_str(), reason ? reason->c_str() : "");
    Close();
  }
  return status;
}

std::int32_t BridgeClient::Close() {
  if (stopped_ || socket_ < 0) {
    Kill();
    return 0;
  }
  std::int32_t status = 0;
  Wait wait = Expect(kFrameClose, kFrameClose);
  BridgeFailure failure;
  if (SendFrame(socket_, kFrameClose, wait.expected.answerSequence, nullptr, 0) && Await(wait, nullptr, &failure))
    status = static_cast<std::int32_t>(Atlas::LoadLE32(wait.frame.body));
  // A failed wait has already closed the socket, so only a live channel is asked to quit.
  if (socket_ >= 0) {
    SendFrame(socket_, kFrameQuit, ++ownSequence_, nullptr, 0);
    const auto end = Clock::now() + kQuitGrace;
    while (process_ > 0 && Clock::now() < end) {
      // Clearing process_ once it is reaped keeps the Kill below from signalling it; a process
      // still there after the grace is killed by it.
      if (waitpid(process_, nullptr, WNOHANG) == process_) process_ = 0;
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  Kill();
  return status;
}

std::int32_t BridgeClient::Call(std::uint32_t selector, unsigned char* record, std::uint32_t size,
                                std::uint64_t instance, const BridgeRelay& relay, std::int32_t* errorCode,
                                unsigned char errorText[256], BridgeFailure* failure) {
  *errorCode = 0;
  errorText[0] = 0;
  if (stopped_) return kBridgeStopped;
  // No bridge open (never opened, or closed): the selector is not served,
  // which does not end the run as a stopped plug-in does.
  if (socket_ < 0) return 2;
  // A record too large for the frame is refused before anything is sent, and the run goes on.
  if (size > kPluginRecordRoom) return 3;
  unsigned char* out = out_.data();
  Atlas::StoreLE32(out + kCallSelectorAt, selector);
  Atlas::StoreLE32(out + kCallSizeAt, size);
  Atlas::StoreLE64(out + kCallInstanceAt, instance);
  std::memcpy(out + kCallRecordAt, record, size);
  Wait wait = Expect(kFrameCall, selector);
  if (!SendFrame(socket_, kFrameCall, wait.expected.answerSequence, out, kCallRecordAt + size)) {
    Fail(failure, 9, EndedText(selector));
    return kBridgeStopped;
  }
  if (!Await(wait, &relay, failure)) return kBridgeStopped;
  const unsigned char* body = wait.frame.body;
  const std::uint32_t back = Atlas::LoadLE32(body + kDoneSizeAt);
  // The record comes back at the size it was sent, never larger.
  std::memcpy(record, body + kDoneRecordAt, back < size ? back : size);
  *errorCode = static_cast<std::int32_t>(Atlas::LoadLE32(body + kDoneErrorAt));
  // The length byte is at most 255, so with it the copy takes at most 256 bytes, the size of
  // errorText.
  std::memcpy(errorText, body + kDoneTextAt, std::size_t(body[kDoneTextAt]) + 1);
  return static_cast<std::int32_t>(Atlas::LoadLE32(body + kDoneResultAt));
}
