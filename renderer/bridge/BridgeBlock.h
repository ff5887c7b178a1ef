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
  kBBReserved = 20,         // 4 bytes, zero
  kBBDiagText1 = 24,        // 32 bytes, the host's zero-terminated "  received = %d  "
  kBBDiagText2 = 56,        // 224 bytes, the host's zero-terminated "  pings = %d  "
  kBBHostRecord = 280,      // the job record, kHostRecordSize bytes
  kBBCommandRecord = 18396  // to the block's end
};
constexpr std::uint32_t kBridgeCommandRecordSize = kBridgeBlockSize - kBBCommandRecord;
constexpr std::uint32_t kBBDiagText1Size = 32, kBBDiagText2Size = 224;

// The link's one table of codes.  Turn-taking and the client's requests:
using BridgeCommandCode = Atlas::FourCC;
inline constexpr BridgeCommandCode kCmdUnknown = Atlas::MakeFourCC("UNKN");
inline constexpr BridgeCommandCode kCmdBegin = Atlas::MakeFourCC("BEGN");
inline constexpr BridgeCommandCode kCmdContinue = Atlas::MakeFourCC("CONT");
inline constexpr BridgeCommandCode kCmdAbort = Atlas::MakeFourCC("ABRT");
inline constexpr BridgeCommandCode kCmdCallback = Atlas::MakeFourCC("PCMD");
inline constexpr BridgeCommandCode kCmdEnd = Atlas::MakeFourCC("ENDR");
inline constexpr BridgeCommandCode kCmdError = Atlas::MakeFourCC("EROR");
inline constexpr BridgeCommandCode kCmdPing = Atlas::MakeFourCC("PING");
inline constexpr BridgeCommandCode kCmdMove = Atlas::MakeFourCC("MOVE");
inline constexpr BridgeCommandCode kCmdTask = Atlas::MakeFourCC("TASK");
inline constexpr BridgeCommandCode kCmdText = Atlas::MakeFourCC("RETR");
inline constexpr BridgeCommandCode kCmdQuickTime = Atlas::MakeFourCC("QTIM");
inline constexpr BridgeCommandCode kCmdPath = Atlas::MakeFourCC("STMT");
inline constexpr BridgeCommandCode kCmdHostApi = Atlas::MakeFourCC("CAPI");
inline constexpr BridgeCommandCode kCmdPlugin = Atlas::MakeFourCC("PLUG");
inline constexpr BridgeCommandCode kCmdCallbackDone = Atlas::MakeFourCC("CCNT");
// 'QTIM' services:
inline constexpr BridgeCommandCode kQTFinish = Atlas::MakeFourCC("FINI");
inline constexpr BridgeCommandCode kQTMovieInfo = Atlas::MakeFourCC("QTRT");
inline constexpr BridgeCommandCode kQTGraphicsInfo = Atlas::MakeFourCC("GRRT");
inline constexpr BridgeCommandCode kQTLoadGraphics = Atlas::MakeFourCC("GFRM");
inline constexpr BridgeCommandCode kQTPictInfo = Atlas::MakeFourCC("PCRT");
inline constexpr BridgeCommandCode kQTLoadPict = Atlas::MakeFourCC("PCRM");
inline constexpr BridgeCommandCode kQTLoadMovieFrame = Atlas::MakeFourCC("QTRM");
inline constexpr BridgeCommandCode kQTExrInfo = Atlas::MakeFourCC("EXRT");
inline constexpr BridgeCommandCode kQTLoadExr = Atlas::MakeFourCC("EXRM");
inline constexpr BridgeCommandCode kQTAskCompression = Atlas::MakeFourCC("CMPC");
inline constexpr BridgeCommandCode kQTImagesToMovie = Atlas::MakeFourCC("I2QT");
inline constexpr BridgeCommandCode kQTPanorama = Atlas::MakeFourCC("QTVR");
inline constexpr BridgeCommandCode kQTAddSound = Atlas::MakeFourCC("SOND");
inline constexpr BridgeCommandCode kQTObjectMovie = Atlas::MakeFourCC("Q2OM");
// 'PLUG' library commands and the plug-in runs' model-data call:
inline constexpr BridgeCommandCode kPlugOpenLibrary = Atlas::MakeFourCC("OPLG");
inline constexpr BridgeCommandCode kPlugCloseLibrary = Atlas::MakeFourCC("CPLG");
inline constexpr BridgeCommandCode kPlugModelMemory = Atlas::MakeFourCC("PMMM");

// Head of the command record of 'PLUG' and 'QTIM' requests.
enum BridgeRecordOffset : std::uint32_t {
  kBRSubCode = 0,
  kBRErrorCode = 4,
  kBRErrorText = 8,  // counted string, 256 bytes
  kBRBody = 264,
  kBRPath = 1032,    // 'STMT': the zero-terminated path
};

// The 'PLUG' record past its head: 'OPLG' the library's path; a selector
// call its 32-bit parameter record, sized at kBRBody, and the request area
// of the callbacks the plug-in makes meanwhile ('PCMD').
enum BridgePluginOffset : std::uint32_t {
  kPlugPath = 268,             // 'OPLG': zero-terminated, inside kPlugPathRoom bytes
  kPlugInstance = 268,         // selectors: the renderer's address of the instance data, 8 bytes
  kPlugRecord = 276,           // selectors: the 32-bit parameter record
  kPlugRequestCode = 1024,     // the callback's code
  kPlugRequestLength = 1028,   // its record's size ('PMMM': the byte count)
  kPlugRequestRecord = 1032,   // the callback record in the renderer's layout ('PMMM': the address)
  kPlugMemoryBytes = 1040,     // 'PMMM': the bytes copied out of the renderer
  kPlugReply = 1056,           // the group record a record request points to
};
constexpr std::uint32_t kPlugPathRoom = 260;
constexpr std::uint32_t kPlugMemoryRoom = 4096;

// 'MOVE': the destination is a byte offset into the host's preview image
// (the record's preview handle says whether it has one), never an address.
enum BridgeMoveOffset : std::uint32_t {
  kMoveDestination = 0,
  kMoveCount = 4,
  kMoveBytes = 8,
};
constexpr std::uint32_t kMoveCapacity = kBridgeCommandRecordSize - kMoveBytes;

// Whether a 'MOVE' of count bytes to the destination offset lies inside the
// preview image the record describes (previewRowBytes for each row of
// previewRect); both numbers come from the other process.
bool MoveFitsPreview(const unsigned char* hostRecord, std::uint64_t destination, std::uint64_t count);
