// The bridge channel's frames: what each side accepts, and the bridge
// process refusing damaged frames from a scripted client (one line on
// standard error, exit status 3).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "renderer/Source/host_api/BridgeClient.h"
#include "renderer/bridge32/BridgeChannel.h"
#include "renderer_fixture.h"

extern char** environ;

namespace {

using namespace Bridge32;
using Atlas::MakeFourCC;
using Atlas::StoreLE32;

// The header's length field is the real body size, so a frame from here is consistent until a test
// overwrites one of its bytes. That keeps each damaged case to a single fault.
std::vector<unsigned char> MakeFrame(std::uint32_t kind, std::uint32_t sequence, std::vector<unsigned char> body) {
  std::vector<unsigned char> f(kFrameHeaderSize + body.size());
  WriteFrameHead(f.data(), kind, sequence, static_cast<std::uint32_t>(body.size()));
  // An empty body's data() may be null, and memcpy must not be given a null pointer even for zero
  // bytes.
  if (!body.empty()) std::memcpy(f.data() + kFrameHeaderSize, body.data(), body.size());
  return f;
}

// Packs the words in little-endian order and fills up with zeros to size; a size smaller than the
// words is ignored. Words({code, 119}, 8 + 119) gives 127 bytes: two words, then 119 zero bytes
// standing for the record.
std::vector<unsigned char> Words(std::initializer_list<std::uint32_t> words, std::size_t size = 0) {
  std::vector<unsigned char> b(std::max(size, words.size() * 4), 0);
  std::size_t at = 0;
  for (std::uint32_t w : words) StoreLE32(b.data() + 4 * at++, w);
  return b;
}

// The client during a 'CALL' numbered 5, the bridge's next request being 2.
FrameExpectation ClientInCall() {
  FrameExpectation e;
  e.side = Side::kClient;
  // The kind of the request that is open, not of the frame that answers it: with this set, a
  // 'DONE' numbered 5 is accepted and an 'ANSW' is refused.
  e.answerKind = kFrameCall;
  e.answerSequence = 5;
  // During a call the bridge may send requests of its own, numbered apart from the client's. So a
  // 'PMMM' numbered 2 passes while one numbered 3 is out of turn, though the open call is number
  // 5.
  e.peerRequests = true;
  e.peerSequence = 2;
  return e;
}

// The bridge waiting for the 'ANSW' of its 'MDAT' 'ADDV' (request 3).
FrameExpectation BridgeAwaitingAddv() {
  // peerRequests keeps its default here, and a 'CALL' arriving in this state is refused as not
  // expected.
  FrameExpectation e;
  e.side = Side::kBridge;
  e.answerKind = kFrameModelData;
  e.answerSequence = 3;
  // An answer is held against the request it belongs to: with 120 asked for, one that carries 100
  // bytes is refused even though its own size field and body agree.
  e.requestCode = MakeFourCC("ADDV");
  e.requestLength = 120;
  return e;
}

// One datagram with the state it arrives in. The expected reason is matched as a part of the text,
// so wording around it may change without breaking the table.
struct Case {
  const char* name;
  std::vector<unsigned char> datagram;
  // Differs from the datagram's size only for the oversized case, which hands over a 65536-byte
  // buffer with a count of 70000. The count must therefore be refused before it is used to read
  // the buffer.
  std::size_t received;  // 0: the datagram's size
  FrameExpectation expected;
  const char* reason;    // part of the reason; null when accepted
};

TEST(BridgeChannelTest, FramesEachSideRefuses) {
  std::vector<unsigned char> wrongMagic = MakeFrame(kFrameDone, 5, std::vector<unsigned char>(268));
  wrongMagic[0] ^= 1;
  // The body stays at 268 bytes while the header claims 300 here and 200 in the copy below. Both
  // are refused, so the length has to match exactly, not merely fit.
  std::vector<unsigned char> longer = MakeFrame(kFrameDone, 5, std::vector<unsigned char>(268));
  StoreLE32(longer.data() + kFrameLengthAt, 300);
  std::vector<unsigned char> shorter = longer;
  StoreLE32(shorter.data() + kFrameLengthAt, 200);
  // A well-formed 'DONE' body with a 16-byte record. The copy below changes only the inner size,
  // so the frame's own length still agrees and the refusal must come from the record size.
  std::vector<unsigned char> doneBody(kDoneRecordAt + 16, 0);
  StoreLE32(doneBody.data() + kDoneSizeAt, 16);
  std::vector<unsigned char> doneTooBig = doneBody;
  StoreLE32(doneTooBig.data() + kDoneSizeAt, 46865);
  std::vector<unsigned char> addv = Words({MakeFourCC("MDAT")});
  const Case cases[] = {
      {"a good 'DONE'", MakeFrame(kFrameDone, 5, doneBody), 0, ClientInCall(), nullptr},
      {"15 bytes", std::vector<unsigned char>(15), 0, ClientInCall(), "15-byte datagram"},
      {"wrong magic", wrongMagic, 0, ClientInCall(), "wrong magic"},
      {"length larger", longer, 0, ClientInCall(), "body length 300"},
      {"length smaller", shorter, 0, ClientInCall(), "body length 200"},
      {"70000 bytes", std::vector<unsigned char>(65536), 70000, ClientInCall(), "70000-byte datagram"},
      {"'DONE' s = 46865", MakeFrame(kFrameDone, 5, doneTooBig), 0, ClientInCall(), "beyond the room"},
      {"'DONE' of another call", MakeFrame(kFrameDone, 4, doneBody), 0, ClientInCall(), "wrong sequence"},
      {"a request out of turn", MakeFrame(kFrameMemory, 3, Words({0, 0, 16})), 0, ClientInCall(), "wrong sequence"},
      {"'ANSW' with nothing open", MakeFrame(kFrameAnswer, 2, Words({0})), 0, ClientInCall(), "not expected"},
      {"'PMMM' 16", MakeFrame(kFrameMemory, 2, Words({0, 0, 16})), 0, ClientInCall(), nullptr},
      {"'PMMM' 0", MakeFrame(kFrameMemory, 2, Words({0, 0, 0})), 0, ClientInCall(), "memory count 0"},
      {"'PMMM' 4097", MakeFrame(kFrameMemory, 2, Words({0, 0, 4097})), 0, ClientInCall(), "memory count 4097"},
      {"'MDAT' unknown", MakeFrame(kFrameModelData, 2, Words({MakeFourCC("ZZZZ"), 0})), 0, ClientInCall(),
       "unknown model request"},
      {"'ADDV' of 119", MakeFrame(kFrameModelData, 2, Words({MakeFourCC("ADDV"), 119}, 8 + 119)), 0,
       ClientInCall(), "of length 119"},
      {"'ADDV' of 120", MakeFrame(kFrameModelData, 2, Words({MakeFourCC("ADDV"), 120}, 8 + 120)), 0,
       ClientInCall(), nullptr},
      {"'GETC' below 4", MakeFrame(kFrameModelData, 2, Words({MakeFourCC("GETC"), 3}, 8 + 3)), 0,
       ClientInCall(), "of length 3"},
      {"'ANSW' m beyond the body", MakeFrame(kFrameAnswer, 3, Words({0, 200}, 8 + 120)), 0, BridgeAwaitingAddv(),
       "beyond the body"},
      {"'ANSW' m = L", MakeFrame(kFrameAnswer, 3, Words({0, 120}, 8 + 120)), 0, BridgeAwaitingAddv(), nullptr},
      {"'ANSW' of another length", MakeFrame(kFrameAnswer, 3, Words({0, 100}, 8 + 100)), 0, BridgeAwaitingAddv(),
       "model answer length 100"},
      {"a client request while one is open", MakeFrame(kFrameCall, 1, Words({0, 0, 0, 0})), 0,
       BridgeAwaitingAddv(), "not expected"},
  };
  for (const Case& c : cases) {
    Frame f;
    std::string reason;
    const std::size_t n = c.received ? c.received : c.datagram.size();
    // The frame and the reason are fresh for each case, so a text left by an earlier refusal
    // cannot satisfy a later one.
    const bool ok = CheckFrame(c.datagram.data(), n, c.expected, &f, &reason);
    if (!c.reason) {
      EXPECT_TRUE(ok) << c.name << ": " << reason;
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
  }
}

#if defined(BRIDGE32_PATH)
// PluginBridge32 with a socket end as descriptor 3; its standard error into a file.
struct Bridge {
  pid_t pid = 0;
  int socket = -1;
  // Path of the file that receives the child's standard error, not the text itself.
  std::string errors;

  explicit Bridge(const std::string& errorFile) : errors(errorFile) {
    int ends[2];
    // Sequenced packets keep message borders, so one send arrives as one datagram and its size can
    // be judged. Both ends are close-on-exec; the duplicate placed at descriptor 3 does not
    // inherit that flag and so survives into the bridge.
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    // Truncating matters because the cases of a test reuse one path: each bridge starts with an
    // empty file, and the line count covers that bridge alone.
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* argv[] = {const_cast<char*>(BRIDGE32_PATH), nullptr};
    EXPECT_EQ(posix_spawn(&pid, BRIDGE32_PATH, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The child's end is left to the child alone, so it closes when the child ends.
    close(ends[1]);
    socket = ends[0];
  }
  // The bridge may already have exited over an earlier frame. MSG_NOSIGNAL turns that into a
  // failed send instead of a SIGPIPE that would end the test program; the result is ignored
  // because the exit status decides.
  void Send(const std::vector<unsigned char>& datagram) const {
    send(socket, datagram.data(), datagram.size(), MSG_NOSIGNAL);
  }
  // Closing comes first: a bridge still waiting for a frame then sees the end of the channel,
  // where waitpid would otherwise block. Datagrams already sent stay readable after the close.
  // Death by a signal gives 128 plus its number, such as 139 for signal 11, so it cannot pass for
  // status 0 or 3.
  int Exit() {
    close(socket);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Complete only after Exit, since the child can write until it has ended.
  std::string Errors() const {
    std::ifstream in(errors);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

class BridgeProcessTest : public RendererTest {
 protected:
  // A 'GENM' of a 32-byte record; the client's answer.
  static std::int32_t CallGenerate(BridgeClient& client, const BridgeRelay& relay, BridgeFailure* failure) {
    // The plug-in's code and text are dropped: these tests look only at the returned status and at
    // the failure record.
    unsigned char record[32] = {};
    std::int32_t code = 0;
    unsigned char text[256];
    return client.Call(MakeFourCC("GENM"), record, sizeof record, 0, relay, &code, text, failure);
  }
};

TEST_F(BridgeProcessTest, DamagedFramesEndTheBridgeWithStatus3) {
  // Number 1 is the first the bridge expects from a client, so each frame but the wrong-sequence
  // one is refused for its damage and not for its number.
  std::vector<unsigned char> wrongMagic = MakeFrame(kFrameClose, 1, {});
  wrongMagic[3] = 0;
  std::vector<unsigned char> pathWithoutZero = MakeFrame(kFrameOpen, 1, std::vector<unsigned char>(100, 'a'));
  // Claims a 46865-byte record but carries only the four words. The reason looked for is the room,
  // so the claimed size must be tested against that limit and reported as such.
  std::vector<unsigned char> hugeCall = MakeFrame(kFrameCall, 1, Words({MakeFourCC("INIT"), 46865, 0, 0}));
  const struct {
    const char* name;
    std::vector<std::vector<unsigned char>> datagrams;
    const char* reason;
  } cases[] = {
      {"15 bytes", {std::vector<unsigned char>(15)}, "15-byte datagram"},
      {"wrong magic", {wrongMagic}, "wrong magic"},
      {"70000 bytes", {std::vector<unsigned char>(70000)}, "70000-byte datagram"},
      {"path without its zero", {pathWithoutZero}, "without its terminating zero"},
      {"record size 46865", {hugeCall}, "46865 beyond the room"},
      {"wrong sequence", {MakeFrame(kFrameClose, 2, {})}, "wrong sequence"},
      {"an answer with no request open", {MakeFrame(kFrameAnswer, 1, Words({0}))}, "not expected"},
      {"the client closing", {}, "closed the channel"},
  };
  for (const auto& c : cases) {
    Bridge bridge(Scratch() + "errors.txt");
    for (const auto& d : c.datagrams) bridge.Send(d);
    // Ends the channel in both directions without a 'QUIT', which counts as an error with status
    // 3. The descriptor itself stays open for Exit to close.
    if (c.datagrams.empty()) shutdown(bridge.socket, SHUT_RDWR);
    EXPECT_EQ(bridge.Exit(), 3) << c.name;
    const std::string errors = bridge.Errors();
    EXPECT_NE(errors.find(c.reason), std::string::npos) << c.name << ": " << errors;
    // Exactly one line: the bridge must stop at the first fault, and the end of the channel that
    // Exit causes right after must not add a second message.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.name << ": " << errors;
  }
}

TEST_F(BridgeProcessTest, DamagedFramesFailTheClientsCallAndEndThePeer) {
  // The call is the client's request 2; the bridge's first request is 1.
  std::vector<unsigned char> doneBody(kDoneRecordAt + 24, 0);
  // A 24-byte record that matches the body, so the frames built from it are faulty only where they
  // are altered or numbered wrongly.
  StoreLE32(doneBody.data() + kDoneSizeAt, 24);
  std::vector<unsigned char> doneTooBig = doneBody;
  StoreLE32(doneTooBig.data() + kDoneSizeAt, 46865);
  std::vector<unsigned char> wrongMagic = MakeFrame(kFrameDone, 2, doneBody);
  wrongMagic[1] = 0;
  std::vector<unsigned char> longer = MakeFrame(kFrameDone, 2, doneBody);
  StoreLE32(longer.data() + kFrameLengthAt, 400);
  // Code 10 goes with a frame the client refuses, code 9 with a channel that ends before the
  // answer. The last case has an empty datagram, so the peer sends nothing and its exit status
  // appears in the text.
  const struct {
    const char* name;
    std::vector<unsigned char> datagram;
    std::int32_t code;
    const char* text;
  } cases[] = {
      {"15 bytes", std::vector<unsigned char>(15), 10, "(15-byte datagram)"},
      {"wrong magic", wrongMagic, 10, "(wrong magic)"},
      {"length larger", longer, 10, "body length 400"},
      {"70000 bytes", std::vector<unsigned char>(70000), 10, "(70000-byte datagram)"},
      {"'DONE' s = 46865", MakeFrame(kFrameDone, 2, doneTooBig), 10, "46865 beyond the room"},
      {"'DONE' of another call", MakeFrame(kFrameDone, 7, doneBody), 10, "wrong sequence"},
      {"'ANSW' with no request open", MakeFrame(kFrameAnswer, 1, Words({0})), 10, "not expected"},
      {"'PMMM' 0", MakeFrame(kFrameMemory, 1, Words({0, 0, 0})), 10, "memory count 0"},
      {"'PMMM' 4097", MakeFrame(kFrameMemory, 1, Words({0, 0, 4097})), 10, "memory count 4097"},
      {"'MDAT' unknown", MakeFrame(kFrameModelData, 1, Words({MakeFourCC("ZZZZ"), 0})), 10, "unknown model request"},
      {"'ADDV' of 119", MakeFrame(kFrameModelData, 1, Words({MakeFourCC("ADDV"), 119}, 8 + 119)), 10,
       "of length 119"},
      {"closing midway", {}, 9, "stopped in the 32-bit bridge during 'GENM' (exit status 0)."},
  };
  for (const auto& c : cases) {
    const std::string script = Scratch() + "frame.bin";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Open starts the peer that is given its path.
    std::ofstream(script, std::ios::binary).write(reinterpret_cast<const char*>(c.datagram.data()),
                                                  static_cast<std::streamsize>(c.datagram.size()));
    BridgeClient client;
    std::string reason;
    ASSERT_EQ(client.Open(SCRIPTED_PEER_PATH, "peer.plm", &reason, {script}), 0) << c.name;
    // Taken before the failing call, so the check for the process below does not depend on what
    // the client still holds afterwards.
    const pid_t peer = client.Process();
    BridgeFailure failure;
    EXPECT_EQ(CallGenerate(client, BridgeRelay{}, &failure), kBridgeStopped) << c.name;
    EXPECT_EQ(failure.code, c.code) << c.name;
    EXPECT_NE(failure.text.find(c.text), std::string::npos) << c.name << ": " << failure.text;
    // Signal 0 sends nothing and only asks whether the process exists. A child that has ended but
    // was not waited for still exists, so -1 shows it was reaped as well as ended.
    EXPECT_EQ(kill(peer, 0), -1) << c.name << ": the peer is ended and reaped";
    // After a failed call the client has already dealt with the peer, and closing it must still
    // report success.
    EXPECT_EQ(client.Close(), 0);
  }
}

// A bridge that stops answering in its library's code, or keeps asking,
// holds the host only until the abort's grace has passed.
TEST_F(BridgeProcessTest, ABridgeThatHangsOrLoopsIsEndedOnceTheAbortIsAsked) {
  // The stage at which the peer misbehaves: a failed opening ends the case early, while a hang in
  // closing skips the call and is met in Close itself.
  enum Where { kOpening, kCalling, kClosing };
  const struct {
    const char* name;
    const char* option;
    Where where;
    const char* text;
  } cases[] = {
      {"a hang in opening", "--silent-open=10", kOpening, "The plug-in peer.plm did not answer in 'OPLG' and was ended."},
      {"requests without end", "--status-loop=10", kCalling, "The plug-in peer.plm did not answer in 'GENM' and was ended."},
      {"a hang in closing", "--silent-close=10", kClosing, nullptr},
  };
  for (const auto& c : cases) {
    BridgeClient client;
    // Open and Close take no relay, so the abort question reaches them through this check; the
    // call below gets its own in the relay. Both answer yes at once, leaving only the grace to
    // wait for.
    client.SetAbortCheck([] { return true; });
    std::string reason;
    const std::int32_t opened = client.Open(SCRIPTED_PEER_PATH, "peer.plm", &reason, {c.option});
    const pid_t peer = client.Process();
    // The opening itself fails with 2 and its message comes back in reason, as there is no call
    // and so no failure record. This must be handled before the assertion that the opening
    // succeeded.
    if (c.where == kOpening) {
      EXPECT_EQ(opened, 2) << c.name;
      EXPECT_EQ(reason, c.text) << c.name;
      EXPECT_FALSE(client.Running()) << c.name;
      continue;  // the client's end ends what is left
    }
    ASSERT_EQ(opened, 0) << c.name;
    if (c.where == kCalling) {
      BridgeRelay relay;
      // This peer is never silent, it keeps sending requests. A limit that started anew with each
      // frame would not end it, so the abort has to hold while requests are still arriving.
      relay.abortRequested = [] { return true; };
      BridgeFailure failure;
      EXPECT_EQ(CallGenerate(client, relay, &failure), kBridgeStopped) << c.name;
      // Code 11 marks a peer ended after an abort, apart from 9 for a channel that closed and 10
      // for a bad frame.
      EXPECT_EQ(failure.code, 11) << c.name;
      EXPECT_EQ(failure.text, c.text) << c.name;
    }
    // Ended, not answered: the late status -1 never arrives.
    EXPECT_EQ(client.Close(), 0) << c.name;
    EXPECT_FALSE(client.Running()) << c.name;
    EXPECT_EQ(kill(peer, 0), -1) << c.name << ": the peer is ended and reaped";
  }
}

// The channel's end of file from a bridge that lives on: it is ended, not
// waited for.
TEST_F(BridgeProcessTest, ABridgeThatClosesItsChannelAndLivesOnIsEnded) {
  // With an empty script the peer sends no frame, and the stay option keeps its process alive
  // after the channel has closed. Waiting for a normal exit would hold the host for that time.
  const std::string script = Scratch() + "empty.bin";
  std::ofstream(script, std::ios::binary).close();
  BridgeClient client;
  std::string reason;
  ASSERT_EQ(client.Open(SCRIPTED_PEER_PATH, "peer.plm", &reason, {"--stay=10", script}), 0);
  const pid_t peer = client.Process();
  BridgeFailure failure;
  EXPECT_EQ(CallGenerate(client, BridgeRelay{}, &failure), kBridgeStopped);
  // Same code as for a peer that closes and exits by itself. The 9 in the text is something else:
  // signal 9, SIGKILL, in place of an exit status, which shows that the peer was killed.
  EXPECT_EQ(failure.code, 9);
  EXPECT_EQ(failure.text, "The plug-in peer.plm stopped in the 32-bit bridge during 'GENM' (signal 9).");
  EXPECT_EQ(kill(peer, 0), -1) << "the peer is ended and reaped";
  EXPECT_EQ(client.Close(), 0);
}

TEST_F(BridgeProcessTest, QuitEndsTheBridgeWithStatus0) {
  Bridge bridge(Scratch() + "errors.txt");
  // The counterpart to the client just closing: here Exit closes the channel straight after the
  // frame, and the bridge must act on the queued 'QUIT' first to end with 0 and no message.
  bridge.Send(MakeFrame(kFrameQuit, 1, {}));
  EXPECT_EQ(bridge.Exit(), 0);
  EXPECT_EQ(bridge.Errors(), "");
}
#endif

}  // namespace
