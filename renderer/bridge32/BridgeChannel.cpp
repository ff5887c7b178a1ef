/*
 * Decides whether a received datagram may be acted on, and writes the head of outgoing frames.
 * CheckFrame works from the outside in: the head and total length, then whether kind and sequence
 * fit what the receiver expects now, then the kind's largest body, then its inner lengths. Each
 * stage relies on the ones before it, so the inner checks read a body field only once the length
 * covering it is known to hold. Nothing is kept between calls; the caller carries the sequence
 * numbers in FrameExpectation.
 */
#include "renderer/bridge32/BridgeChannel.h"

#include "base/byte_order.h"

namespace Bridge32 {
namespace {

using Atlas::LoadLE32;
using Atlas::MakeFourCC;

// Returns false so that a check can refuse and give its reason in one statement; with a null
// reason the text is dropped.
bool Fail(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

bool IsClientRequest(std::uint32_t kind) {
  return kind == kFrameOpen || kind == kFrameClose || kind == kFrameCall || kind == kFrameQuit;
}

// 'DONE' and 'ANSW' are in neither request list, so they pass only as the answer to an open
// request. CheckFrame also uses this list to tell which requests 'ANSW' answers.
bool IsBridgeRequest(std::uint32_t kind) {
  return kind == kFrameMemory || kind == kFrameModelData || kind == kFrameHostApi ||
         kind == kFrameStatus;
}

// The largest body of each kind.
std::uint32_t MaxBody(std::uint32_t kind) {
  switch (kind) {
    case kFrameOpen: return kMaxPathBody;  // a request; its answer is checked exactly
    case kFrameClose: return kCloseAnswerSize;
    case kFrameCall: return kCallRecordAt + kPluginRecordRoom;
    case kFrameQuit: return 0;
    case kFrameDone: return kDoneRecordAt + kPluginRecordRoom;
    case kFrameMemory: return kMemoryRequestSize;
    case kFrameModelData: return kModelRecordAt + kModelRequestRoom;
    case kFrameHostApi: return kHostCallRoom;
    case kFrameStatus: return kStatusRecordSize;
    // One bound for the three shapes of 'ANSW': 8 + 47140 = 47148 bytes. CheckAnswer then applies
    // the narrower limit of the request that was asked.
    case kFrameAnswer: return kAnswerDataAt + kHostCallRoom;
    default: return 0;
  }
}

bool CountedTextFits(const unsigned char* text) { return text[0] < kErrorTextSize; }

// A zero anywhere in the body is enough, and an empty body is refused. The bridge hands the body
// on as a C string, which would run past the datagram without one.
bool CheckOpenRequest(const Frame& f, std::string* reason) {
  for (std::uint32_t i = 0; i < f.length; ++i)
    if (f.body[i] == 0) return true;
  return Fail(reason, "path without its terminating zero");
}

bool CheckCall(const Frame& f, std::string* reason) {
  if (f.length < kCallRecordAt) return Fail(reason, "call shorter than its head");
  const std::uint32_t s = LoadLE32(f.body + kCallSizeAt);
  // Bounding s first keeps the sum below from wrapping in the 32-bit build. A body of 116 bytes
  // must state s = 100.
  if (s > kPluginRecordRoom) return Fail(reason, "record size " + std::to_string(s) + " beyond the room");
  if (kCallRecordAt + s != f.length) return Fail(reason, "record size does not match the body");
  return true;
}

bool CheckDone(const Frame& f, std::string* reason) {
  // The head is 8 + 256 + 4 = 268 bytes, so this test covers both the text and the size word at
  // 264. A body of exactly 268 carries an empty record.
  if (f.length < kDoneRecordAt) return Fail(reason, "answer shorter than its head");
  if (!CountedTextFits(f.body + kDoneTextAt)) return Fail(reason, "error text longer than its field");
  const std::uint32_t s = LoadLE32(f.body + kDoneSizeAt);
  if (s > kPluginRecordRoom) return Fail(reason, "record size " + std::to_string(s) + " beyond the room");
  if (kDoneRecordAt + s != f.length) return Fail(reason, "record size does not match the body");
  return true;
}

bool CheckModelData(const Frame& f, std::string* reason) {
  if (f.length < kModelRecordAt) return Fail(reason, "model request shorter than its head");
  const std::uint32_t code = LoadLE32(f.body + kModelCodeAt);
  const std::uint32_t length = LoadLE32(f.body + kModelLengthAt);
  const std::int32_t wanted = ModelRequestLength(code);
  // Must come before the length comparison, where -2 cast to unsigned would become a required
  // length of 4294967294.
  if (wanted == -2) return Fail(reason, "unknown model request '" + Atlas::FourCCText(code) + "'");
  if (length > kModelRequestRoom || kModelRecordAt + length != f.length)
    return Fail(reason, "model request length does not match the body");
  // 'GETC' needs only its first 4 bytes here; the other codes need their exact length, so 'GETV'
  // takes 120 and a body of 128.
  if (wanted == -1 ? length < 4 : length != std::uint32_t(wanted))
    return Fail(reason, "model request '" + Atlas::FourCCText(code) + "' of length " + std::to_string(length));
  return true;
}

bool CheckMemoryRequest(const Frame& f, std::string* reason) {
  if (f.length != kMemoryRequestSize) return Fail(reason, "memory request of the wrong size");
  const std::uint32_t count = LoadLE32(f.body + kMemoryCountAt);
  // The upper limit also bounds the answer, 4 + count bytes, at 4100.
  if (count < 1 || count > kMaxMemoryCount) return Fail(reason, "memory count " + std::to_string(count));
  return true;
}

// An 'ANSW' to the receiver's open request, by that request's kind.
bool CheckAnswer(const Frame& f, const FrameExpectation& e, std::string* reason) {
  if (e.answerKind == kFrameMemory) {
    // A memory answer carries no length of its own, so the count of the open request decides: 100
    // bytes asked for means a body of 104.
    if (f.length != kAnswerMemoryAt + e.requestCount) return Fail(reason, "memory answer of the wrong size");
    return true;
  }
  if (e.answerKind == kFrameStatus) {
    if (f.length != 4) return Fail(reason, "status answer of the wrong size");
    return true;
  }
  if (f.length < kAnswerDataAt) return Fail(reason, "answer shorter than its head");
  const std::uint32_t m = LoadLE32(f.body + kAnswerLengthAt);
  // The subtraction cannot go below zero after the test above, and it keeps a huge m from wrapping
  // the sum that follows.
  if (m > f.length - kAnswerDataAt || kAnswerDataAt + m != f.length)
    return Fail(reason, "answer length " + std::to_string(m) + " beyond the body");
  if (e.answerKind == kFrameHostApi) {
    if (m > kHostCallRoom) return Fail(reason, "host call answer beyond the record");
    return true;
  }
  // 'MDAT': the request record back, or for a group record request its
  // head and the record.
  const std::uint32_t recordSize = ModelRecordReplySize(e.requestCode);
  // 'GATR', sent with 24 bytes, may come back with 24 or with 24 + 264 = 288. Without the test for
  // 0, a 16-byte 'DELG' would also accept an answer of 24.
  const bool fits = m == e.requestLength || (recordSize != 0 && m == 24 + recordSize);
  if (!fits || m > kModelRequestRoom) return Fail(reason, "model answer length " + std::to_string(m));
  return true;
}

}  // namespace

std::int32_t ModelRequestLength(std::uint32_t code) {
  switch (code) {
    case MakeFourCC("ADDF"):
    case MakeFourCC("ADDG"):
    case MakeFourCC("CPYG"): return 32;
    case MakeFourCC("ADDV"):
    case MakeFourCC("GETV"): return 120;
    case MakeFourCC("DELG"): return 16;
    case MakeFourCC("DUPG"): return 280;
    case MakeFourCC("GETF"): return 48;
    case MakeFourCC("GETG"): return 424;
    case MakeFourCC("GETD"):
    case MakeFourCC("SETD"): return 0;
    case MakeFourCC("GETC"): return -1;
    // Group record requests are recognised by having a reply size, so a code added to
    // ModelRecordReplySize is accepted here too, with length 24.
    default: return ModelRecordReplySize(code) != 0 ? 24 : -2;
  }
}

std::uint32_t ModelRecordReplySize(std::uint32_t code) {
  switch (code) {
    case MakeFourCC("GATR"):
    case MakeFourCC("TATR"):
    case MakeFourCC("BATR"): return 264;
    case MakeFourCC("TMAP"):
    case MakeFourCC("RMAP"):
    case MakeFourCC("BMAP"): return 720;
    case MakeFourCC("GBLR"): return 144;
    case MakeFourCC("GINF"): return 608;
    default: return 0;
  }
}

// On success frame->body points into data, not to a copy, so it holds only until that buffer is
// reused. On failure *frame is left as it was; it may be null when only the verdict matters.
bool CheckFrame(const unsigned char* data, std::size_t received, const FrameExpectation& e,
                Frame* frame, std::string* reason) {
  if (received < kFrameHeaderSize) return Fail(reason, std::to_string(received) + "-byte datagram");
  if (received > kMaxDatagram) return Fail(reason, std::to_string(received) + "-byte datagram");
  if (LoadLE32(data + kFrameMagicAt) != kFrameMagic) return Fail(reason, "wrong magic");
  Frame f;
  f.kind = LoadLE32(data + kFrameKindAt);
  f.sequence = LoadLE32(data + kFrameSequenceAt);
  f.length = LoadLE32(data + kFrameLengthAt);
  f.body = data + kFrameHeaderSize;
  const std::string kind = "'" + Atlas::FourCCText(f.kind) + "' ";
  // Makes sure that f.length bytes really lie behind f.body: a 20-byte datagram must state 4.
  if (f.length != received - kFrameHeaderSize)
    return Fail(reason, kind + "body length " + std::to_string(f.length) + " in a datagram of " +
                            std::to_string(received));

  // Allowed now: an answer of the open request's kind, or a request of the peer.
  const bool peerRequest = e.side == Side::kBridge ? IsClientRequest(f.kind) : IsBridgeRequest(f.kind);
  // The kind that answers the open request: 'DONE' for the client's 'CALL', 'ANSW' for the
  // bridge's requests, and the same kind again for 'OPLG' and 'CPLG'.
  const std::uint32_t answerKind =
      e.answerKind == 0 ? 0
      : e.side == Side::kClient && e.answerKind == kFrameCall ? kFrameDone
      : IsBridgeRequest(e.answerKind) ? kFrameAnswer
                                      : e.answerKind;
  // With no request open answerKind is 0, and the first test keeps a frame of kind 0 from passing
  // as an answer.
  const bool isAnswer = answerKind != 0 && f.kind == answerKind;
  if (isAnswer) {
    if (f.sequence != e.answerSequence) return Fail(reason, kind + "answer with the wrong sequence");
  } else if (peerRequest && e.peerRequests) {
    // The number is only compared here; the caller must advance peerSequence after accepting a
    // request, or the next one is refused.
    if (f.sequence != e.peerSequence) return Fail(reason, kind + "request with the wrong sequence");
  } else {
    return Fail(reason, kind + "not expected now");
  }
  if (f.length > MaxBody(f.kind)) return Fail(reason, kind + "body of " + std::to_string(f.length) + " bytes");

  bool ok = true;
  std::string why;
  switch (f.kind) {
    case kFrameOpen:
      // 'OPLG' travels both ways, as a path to the bridge and as a fixed 260-byte answer to the
      // client.
      if (isAnswer) {
        ok = f.length == kOpenAnswerSize && CountedTextFits(f.body + kOpenTextAt);
        if (!ok) why = "open answer of the wrong size";
      } else {
        ok = CheckOpenRequest(f, &why);
      }
      break;
    case kFrameClose:
      ok = f.length == (isAnswer ? kCloseAnswerSize : 0);
      if (!ok) why = "close frame of the wrong size";
      break;
    case kFrameQuit:
      break;  // its maximum of 0 was checked
    case kFrameCall: ok = CheckCall(f, &why); break;
    case kFrameDone: ok = CheckDone(f, &why); break;
    case kFrameMemory: ok = CheckMemoryRequest(f, &why); break;
    case kFrameModelData: ok = CheckModelData(f, &why); break;
    case kFrameHostApi:
      ok = f.length >= 4;
      if (!ok) why = "host call shorter than its code";
      break;
    case kFrameStatus:
      ok = f.length == kStatusRecordSize;
      if (!ok) why = "status record of the wrong size";
      break;
    case kFrameAnswer: ok = CheckAnswer(f, e, &why); break;
  }
  if (!ok) return Fail(reason, kind + why);
  if (frame) *frame = f;
  return true;
}

// Writes the 16 head bytes only; the returned size also counts the body, which the caller
// supplies.
std::size_t WriteFrameHead(unsigned char* out, std::uint32_t kind, std::uint32_t sequence,
                           std::uint32_t bodyLength) {
  Atlas::StoreLE32(out + kFrameMagicAt, kFrameMagic);
  Atlas::StoreLE32(out + kFrameKindAt, kind);
  Atlas::StoreLE32(out + kFrameSequenceAt, sequence);
  Atlas::StoreLE32(out + kFrameLengthAt, bodyLength);
  return kFrameHeaderSize + bodyLength;
}

}  // namespace Bridge32
