#pragma once
// The 536-byte block through which a render slave (or the manager, for its
// own machine) drives the renderer front end: requests and aborts one way;
// attachment, progress, the result and the user's abort the other.  Fields
// are native bytes at fixed offsets; every accessor holds the block's lock.
#include <cstdint>
#include <string>

#include "farm/slave_block/comm_exceptions.h"
#include "farm/slave_block/comm_shared_mem.h"

// An attached side of another block format.
class Rs_ExceptionX : public Atlas::Env_ExceptionX {
 public:
  const char* what() const noexcept override { return "Rs_ExceptionX"; }
};

constexpr std::uint32_t kCameraBlockSize = 536;
constexpr std::uint8_t kCameraBlockFormat = 4;
constexpr std::uint16_t kDefaultSlavePort = 1616;
constexpr std::int32_t kCameraBlockKeyBase = 13159;
// The render slave's program name, whose preferences folder holds the port.
constexpr const char* kSlaveProgramName = "Kestrova Slave";
constexpr const char* kSlavePrefsName = "KestrovaSlavePrefs";

// Byte offsets in the payload.
enum CameraBlockOffset : std::uint32_t {
  kCBSlaveFormat = 0,
  kCBSlaveAttached = 1,
  kCBAbortRequest = 2,
  kCBRendererFormat = 3,
  kCBRendererAttached = 4,
  kCBProgressText = 5,  // counted, 256 bytes
  kCBRendererAborted = 261,
  kCBErrorCode = 264,
  kCBErrorValue1 = 268,
  kCBErrorValue2 = 272,
  kCBErrorText = 276,  // counted, 256 bytes
  kCBRenderRequested = 532,
  kCBRenderDone = 533,
};

struct Rs_CameraBlock {
  Comm_SharedMem mem;
};

struct Rs_CameraBlockResult {
  bool renderRequested = false;
  bool rendererAttached = false;
  std::int32_t errorCode = 0;
  std::int32_t errorValue1 = 0;
  std::int32_t errorValue2 = 0;
  std::string errorText;
  std::string progressText;
};

enum Rs_RenderState : std::int32_t { kRenderError = 1, kRenderAborted = 2, kRenderDone = 3, kRenderRunning = 4 };

// The port in "KestrovaSlavePrefs" of the slave's preferences folder, 1616
// when the file does not exist; a file of another version or cut short
// raises Rs_ExceptionX.
std::uint16_t ReadSlavePort();
// Writes version 1 and the port through the safe-save path.
void WriteSlavePort(std::uint16_t port);
std::int32_t Rs_CameraBlockKey(std::uint16_t port);

// Opens the block of the slave's port (Comm_SharedMemX, Rs_ExceptionX).
void Rs_CameraBlock_Open(Rs_CameraBlock& block);
void Rs_CameraBlock_OpenKey(Rs_CameraBlock& block, std::int32_t key);

void Rs_CameraBlock_AttachSlave(Rs_CameraBlock& block);
void Rs_CameraBlock_AttachRenderer(Rs_CameraBlock& block);
void Rs_CameraBlock_SetSlaveAttached(Rs_CameraBlock& block, bool flag);
bool Rs_CameraBlock_IsSlaveAttached(Rs_CameraBlock& block);
void Rs_CameraBlock_SetRendererAttached(Rs_CameraBlock& block, bool flag);
void Rs_CameraBlock_RequestRender(Rs_CameraBlock& block, bool flag);
bool Rs_CameraBlock_IsRenderRequested(Rs_CameraBlock& block);
void Rs_CameraBlock_SetRenderDone(Rs_CameraBlock& block, bool flag);
void Rs_CameraBlock_SetAbort(Rs_CameraBlock& block, bool flag);
bool Rs_CameraBlock_IsAbortRequested(Rs_CameraBlock& block);
void Rs_CameraBlock_SetRendererAborted(Rs_CameraBlock& block);
// The front end clears an earlier render's outcome before the next one.
void Rs_CameraBlock_ClearOutcome(Rs_CameraBlock& block);
// `text` is counted (length byte first); null stores an empty text.
void Rs_CameraBlock_SetResult(Rs_CameraBlock& block, std::int32_t code, std::int32_t value1, std::int32_t value2,
                              const unsigned char* text);
void Rs_CameraBlock_SetProgressText(Rs_CameraBlock& block, const unsigned char* text);
Rs_RenderState Rs_CameraBlock_ReadResult(Rs_CameraBlock& block, Rs_CameraBlockResult& out);
