#pragma once
// The channel between the renderer's bridge client and the 32-bit bridge
// process: one datagram of a SOCK_SEQPACKET pair per frame, little-endian,
// read and written field by field so both builds (i386 and x86-64) agree.
//
//   0 u32 magic "BR32"   4 u32 kind   8 u32 sequence   12 u32 body length n
//   16 n bytes of body; n is the datagram's length less 16.
//
// Each side numbers its own requests from 1; an answer carries the number of
// the request it answers.  Every received frame passes CheckFrame before
// anything acts on it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/fourcc.h"

namespace Bridge32 {

inline constexpr std::uint32_t kFrameMagic = 0x32335242;  // "BR32" in memory order
inline constexpr std::size_t kFrameMagicAt = 0, kFrameKindAt = 4, kFrameSequenceAt = 8,
                             kFrameLengthAt = 12, kFrameHeaderSize = 16;
inline constexpr std::size_t kMaxDatagram = 65536;

// The client's requests.
inline constexpr std::uint32_t kFrameOpen = Atlas::MakeFourCC("OPLG");
inline constexpr std::uint32_t kFrameClose = Atlas::MakeFourCC("CPLG");
inline constexpr std::uint32_t kFrameCall = Atlas::MakeFourCC("CALL");
inline constexpr std::uint32_t kFrameQuit = Atlas::MakeFourCC("QUIT");
inline constexpr std::uint32_t kFrameDone = Atlas::MakeFourCC("DONE");  // answers 'CALL'
// The bridge's requests while a call runs, each answered with 'ANSW'.
inline constexpr std::uint32_t kFrameMemory = Atlas::MakeFourCC("PMMM");
inline constexpr std::uint32_t kFrameModelData = Atlas::MakeFourCC("MDAT");
inline constexpr std::uint32_t kFrameHostApi = Atlas::MakeFourCC("HAPI");
inline constexpr std::uint32_t kFrameStatus = Atlas::MakeFourCC("STAT");
inline constexpr std::uint32_t kFrameAnswer = Atlas::MakeFourCC("ANSW");

// Record rooms the inner lengths land in.
inline constexpr std::uint32_t kPluginRecordRoom = 46864;     // the 32-bit selector record
inline constexpr std::uint32_t kModelRequestRoom = 46108;     // the request record from 1032
inline constexpr std::uint32_t kHostCallRoom = 47140;         // the host-call record
inline constexpr std::uint32_t kErrorTextSize = 256;          // counted text, length byte first
inline constexpr std::uint32_t kMaxPathBody = 4096;
inline constexpr std::uint32_t kMaxMemoryCount = 4096;
inline constexpr std::uint32_t kStatusRecordSize = 544;

// Body offsets.
// 'OPLG' answer: i32 status, counted error text.
inline constexpr std::size_t kOpenStatusAt = 0, kOpenTextAt = 4, kOpenAnswerSize = 4 + kErrorTextSize;
// 'CPLG' answer: i32 status.
inline constexpr std::size_t kCloseAnswerSize = 4;
// 'CALL': u32 selector, u32 record size s, u64 renderer address of the
// instance data, s bytes of the 32-bit record.
inline constexpr std::size_t kCallSelectorAt = 0, kCallSizeAt = 4, kCallInstanceAt = 8, kCallRecordAt = 16;
// 'DONE': i32 result, i32 error code, counted error text, u32 s, s bytes.
inline constexpr std::size_t kDoneResultAt = 0, kDoneErrorAt = 4, kDoneTextAt = 8,
                             kDoneSizeAt = 8 + kErrorTextSize, kDoneRecordAt = 12 + kErrorTextSize;
// 'PMMM': u64 renderer address, u32 count.
inline constexpr std::size_t kMemoryAddressAt = 0, kMemoryCountAt = 8, kMemoryRequestSize = 12;
// 'MDAT': u32 request code, u32 length L, L bytes of the 64-bit request record.
inline constexpr std::size_t kModelCodeAt = 0, kModelLengthAt = 4, kModelRecordAt = 8;
// 'ANSW': i32 result; after 'MDAT' and 'HAPI' u32 m and m bytes, after
// 'PMMM' the count bytes asked for.
inline constexpr std::size_t kAnswerResultAt = 0, kAnswerLengthAt = 4, kAnswerDataAt = 8,
                             kAnswerMemoryAt = 4;

// The twenty model-data requests the bridge may carry, with the length of
// their 64-bit request record (-1: 'GETC', whose length follows the
// plug-in's record; -2: not one of them).
std::int32_t ModelRequestLength(std::uint32_t code);
// The size of the answer the eight group record requests bring back at
// request offset 24 (0 for every other code).
std::uint32_t ModelRecordReplySize(std::uint32_t code);

enum class Side { kClient, kBridge };  // the receiving side

// What the receiver may accept next.
struct FrameExpectation {
  Side side = Side::kBridge;
  // An answer to the receiver's own open request: its kind and sequence (0 when none is open).
  std::uint32_t answerKind = 0;
  std::uint32_t answerSequence = 0;
  // For an 'ANSW' to 'PMMM' the count asked for, to 'MDAT' its code and length.
  std::uint32_t requestCount = 0;
  std::uint32_t requestCode = 0;
  std::uint32_t requestLength = 0;
  // Whether the peer may send a request now, and the number it must carry.
  bool peerRequests = false;
  std::uint32_t peerSequence = 1;
};

struct Frame {
  std::uint32_t kind = 0;
  std::uint32_t sequence = 0;
  const unsigned char* body = nullptr;
  std::uint32_t length = 0;
};

// Checks a received datagram of `received` bytes (as MSG_TRUNC reports it,
// so it may exceed what the buffer kept) against the frame layout, the
// expectation and the kind's inner lengths.  False with `reason` set when
// the frame must not be acted on.
bool CheckFrame(const unsigned char* data, std::size_t received, const FrameExpectation& expected,
                Frame* frame, std::string* reason);

// Writes a frame's 16-byte head before its body; returns the datagram size.
std::size_t WriteFrameHead(unsigned char* out, std::uint32_t kind, std::uint32_t sequence,
                           std::uint32_t bodyLength);

}  // namespace Bridge32
