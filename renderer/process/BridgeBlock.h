#pragma once
// The 64 KB block shared by the host (the front end) and the renderer
// process.  Every field has a fixed width and offset and is stored
// little-endian; four-character codes are 32-bit values whose first character
// is the most significant byte.
#include <cstdint>

#include "base/fourcc.h"

constexpr std::uint32_t kBridgeBlockSize = 65536;

enum BridgeBlockOffset : std::uint32_t {
  kBBHostId = 0,
  kBBClientId = 4,
  kBBTurn = 8,
  kBBCommand = 12,
  kBBArgument = 16,
  kBBHostTexts = 20,        // 260 bytes, the host's own
  kBBHostRecord = 280,      // the job record, kHostRecordSize bytes
  kBBCommandRecord = 18396  // to the block's end
};
constexpr std::uint32_t kBridgeCommandRecordSize = kBridgeBlockSize - kBBCommandRecord;

// Commands of the link.
using BridgeCommandCode = Atlas::FourCC;
inline constexpr BridgeCommandCode kCmdBegin = Atlas::MakeFourCC("BEGN");
inline constexpr BridgeCommandCode kCmdContinue = Atlas::MakeFourCC("CONT");
inline constexpr BridgeCommandCode kCmdTask = Atlas::MakeFourCC("TASK");
inline constexpr BridgeCommandCode kCmdText = Atlas::MakeFourCC("RETR");
inline constexpr BridgeCommandCode kCmdEnd = Atlas::MakeFourCC("ENDR");
inline constexpr BridgeCommandCode kCmdError = Atlas::MakeFourCC("EROR");
inline constexpr BridgeCommandCode kCmdMove = Atlas::MakeFourCC("MOVE");
inline constexpr BridgeCommandCode kCmdHostApi = Atlas::MakeFourCC("CAPI");
inline constexpr BridgeCommandCode kCmdPlugin = Atlas::MakeFourCC("PLUG");
inline constexpr BridgeCommandCode kCmdQuickTime = Atlas::MakeFourCC("QTIM");
inline constexpr BridgeCommandCode kCmdPing = Atlas::MakeFourCC("PING");
inline constexpr BridgeCommandCode kCmdCallback = Atlas::MakeFourCC("PCMD");
inline constexpr BridgeCommandCode kCmdCallbackDone = Atlas::MakeFourCC("CCNT");
inline constexpr BridgeCommandCode kCmdUnknown = Atlas::MakeFourCC("UNKN");

// Head of the command record of 'PLUG' and 'QTIM' requests.
enum BridgeRecordOffset : std::uint32_t {
  kBRSubCode = 0,
  kBRErrorCode = 4,
  kBRErrorText = 8,  // counted string, 256 bytes
};

// 'MOVE': the destination is a byte offset into the host's preview image
// (the record's preview handle says whether it has one), never an address.
enum BridgeMoveOffset : std::uint32_t {
  kMoveDestination = 0,
  kMoveCount = 4,
  kMoveBytes = 8,
};
constexpr std::uint32_t kMoveCapacity = kBridgeCommandRecordSize - kMoveBytes;
