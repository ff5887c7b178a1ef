#pragma once
// The render-control protocol spoken inside the farm's framed messages: the
// command and result payloads, the result codes and the exceptions they
// stand for.  Every length and count of a received payload is checked
// against the bytes received before anything is allocated or trusted.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "farm/manager/rcp_basics.h"

constexpr std::uint32_t kRcpBlockSize = 8388608;

enum RCP_CommandCode : std::uint8_t {
  kRcpAcquire = 1,
  kRcpRelease = 2,
  kRcpCheckFile = 3,
  kRcpPutFileBlock = 4,
  kRcpGetFileBlock = 5,
  kRcpRender = 6,
  kRcpStatus = 7,
  kRcpEndSession = 8,
  kRcpListOutputFiles = 9,
  // The answer to a slave's farm-key challenge (see RCP_EncodeChallenge);
  // sent only to a slave that challenged, so a slave of an earlier version
  // never sees it.
  kRcpAnswerChallenge = 10,
};

// The farm-key challenge: a slave with a farm key answers a connection's
// first command other than Status with result 9 followed by a counted
// random nonce of kRcpNonceSize bytes.  The master sends AnswerChallenge
// with the HMAC-SHA256 of the nonce under the key (counted), and sends its
// command again once that is answered with 0.  A wrong answer is answered
// with 9 alone and the connection closed; an answer on a connection that
// has no challenge open is met with a new challenge.
constexpr std::uint32_t kRcpNonceSize = 32;
constexpr std::uint32_t kRcpAnswerSize = 32;

enum RCP_ResultCode : std::uint16_t {
  kRcpSuccess = 0,
  kRcpGeneralError = 1,
  kRcpBadRequest = 2,
  kRcpSlaveBusy = 3,
  kRcpFileNotFound = 4,
  kRcpDiskFull = 5,
  kRcpEndOfData = 6,
  kRcpReadError = 7,
  kRcpWriteError = 8,
  kRcpNoPrivilege = 9,
  kRcpCameraNotFound = 10,
  kRcpCantLaunchCamera = 11,
  kRcpCameraError = 12,
  kRcpCameraAborted = 13,
};

#define FARM_RCP_EXCEPTION(Name)                                    \
  class Name : public RCP_ExceptionX {                              \
   public:                                                          \
    const char* what() const noexcept override { return #Name; }   \
  };
FARM_RCP_EXCEPTION(RCP_BadRequestX)
FARM_RCP_EXCEPTION(RCP_BadResponseX)
FARM_RCP_EXCEPTION(RCP_BadFileNameX)
FARM_RCP_EXCEPTION(RCP_CameraNotFoundX)
FARM_RCP_EXCEPTION(RCP_CantLaunchCameraX)
FARM_RCP_EXCEPTION(RCP_CameraErrorX)
FARM_RCP_EXCEPTION(RCP_CameraWasAbortedX)
#undef FARM_RCP_EXCEPTION

// A malformed "RCP Cmnd" header: the serving end closes the connection
// without an answer.
class RCP_BadCommandHeaderX : public RCP_BadRequestX {
 public:
  const char* what() const noexcept override { return "RCP_BadCommandHeaderX"; }
};

// A slave's challenge for the farm key, with its nonce.
class RCP_ChallengeX : public RCP_ExceptionX {
 public:
  explicit RCP_ChallengeX(std::vector<std::uint8_t> nonce) : nonce_(std::move(nonce)) {}
  const char* what() const noexcept override { return "RCP_ChallengeX"; }
  const std::vector<std::uint8_t>& Nonce() const { return nonce_; }

 private:
  std::vector<std::uint8_t> nonce_;
};
// The slave refused the answer to its challenge: the farm keys differ.
class RCP_FarmKeyRefusedX : public RCP_ExceptionX {
 public:
  const char* what() const noexcept override { return "RCP_FarmKeyRefusedX"; }
};

class RCP_SlaveIsBusyX : public RCP_ExceptionX {
 public:
  RCP_SlaveIsBusyX(std::uint32_t ownerId, std::string ownerText)
      : ownerId_(ownerId), ownerText_(ownerText.substr(0, 255)) {}
  const char* what() const noexcept override { return "RCP_SlaveIsBusyX"; }
  std::uint32_t OwnerId() const { return ownerId_; }
  const std::string& OwnerText() const { return ownerText_; }

 private:
  std::uint32_t ownerId_;
  std::string ownerText_;
};

// Who sends a command: the master id (its IPv4 address) and its two texts.
struct RCP_Master {
  std::uint32_t id = 0;
  std::string first;
  std::string second;
};

// A file name of a command is one folder entry: not empty, not "." or
// "..", and without '/', '\\', ':' or NUL.
bool RCP_IsValidName(const std::string& name);

// Command payloads.
using RCP_Bytes = std::vector<std::uint8_t>;
RCP_Bytes RCP_EncodeSimple(const RCP_Master& master, std::uint8_t code);
RCP_Bytes RCP_EncodeCheckFile(const RCP_Master& master, const std::string& name, std::uint32_t type,
                              std::uint32_t size, const RCP_FileDate& date);
RCP_Bytes RCP_EncodePutFileBlock(const RCP_Master& master, const std::string& name, std::uint32_t type,
                                 const RCP_FileDate& date, std::uint32_t block, const void* data,
                                 std::uint32_t length);
RCP_Bytes RCP_EncodeGetFileBlock(const RCP_Master& master, const std::string& name, std::uint32_t type,
                                 std::uint32_t block, std::uint32_t blockSize);
RCP_Bytes RCP_EncodeListOutputFiles(const RCP_Master& master, std::uint32_t fileIndex, std::uint32_t block,
                                    std::uint32_t blockSize);
RCP_Bytes RCP_EncodeAnswerChallenge(const RCP_Master& master, const std::vector<std::uint8_t>& answer);

// A reader over a received payload: every read past its end raises the
// given exception kind (bad request on the serving side, bad response on
// the client side).
class RCP_Reader {
 public:
  RCP_Reader(const std::uint8_t* data, std::size_t size, bool request) : data_(data), size_(size), request_(request) {}
  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::string Text();  // counted; the count is checked before anything is copied
  RCP_FileDate Date();
  const std::uint8_t* Bytes(std::uint32_t n);
  std::size_t Position() const { return at_; }
  std::size_t Left() const { return size_ - at_; }
  [[noreturn]] void Fail() const;

 private:
  void Need(std::size_t n) const;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool request_;
};

// Parses "RCP Cmnd", version 1, the master id and texts, the command code
// and version; the reader is left at the command's fields.  A malformed
// header raises RCP_BadCommandHeaderX.
struct RCP_ParsedCommand {
  RCP_Master master;
  std::uint8_t code = 0;
  std::uint8_t version = 0;
};
RCP_ParsedCommand RCP_ParseCommand(RCP_Reader& reader);

// Result payloads.
RCP_Bytes RCP_EncodeResult(std::uint16_t code);
RCP_Bytes RCP_EncodeBusy(std::uint32_t ownerId, const std::string& ownerText);
// Result 9 with the counted nonce.
RCP_Bytes RCP_EncodeChallenge(const std::vector<std::uint8_t>& nonce);
RCP_Bytes RCP_EncodeRenderState(bool rendering, bool done, bool error, bool aborted);

// Checks the result header of a response and raises for a non-zero code
// (RCP_ChallengeX for result 9 carrying a nonce); the reader is left at the
// result's fields.
void RCP_ParseResult(RCP_Reader& reader);
[[noreturn]] void RCP_ThrowForResult(std::uint16_t code, RCP_Reader& reader);

// The one table from a caught exception to a result code (the inverse of
// RCP_ThrowForResult).  Framing and socket failures are not answered: they
// are rethrown.
std::uint16_t RCP_CodeForException(std::exception_ptr error);
