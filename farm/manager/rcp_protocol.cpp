/*
 * Builds and takes apart the payloads of commands and results. The encoders chain appends on a
 * Writer that Command or Result has started with the header; the receiving end walks the same
 * fields with an RCP_Reader, so both must agree on order and width. RCP_ParseCommand and
 * RCP_ParseResult consume the header and leave the reader at what follows. Failures travel as a
 * code, chosen by RCP_CodeForException and turned back into an exception by RCP_ThrowForResult.
 */
#include "farm/manager/rcp_protocol.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/files/fs_exceptions.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/rtp_framing.h"

namespace {

// The arrays end in a NUL that is never sent: writing and comparing both use 8 bytes.
constexpr char kCommandTag[] = "RCP Cmnd";
constexpr char kResultTag[] = "RCP Rslt";

// Collects a payload from front to back. Wider numbers are split high half first down to U8, which
// keeps the low 8 bits: U16(0x1234) appends 0x12, then 0x34.
class Writer {
 public:
  Writer& U8(std::uint32_t v) {
    bytes.push_back(std::uint8_t(v));
    return *this;
  }
  Writer& U16(std::uint32_t v) { return U8(v >> 8).U8(v); }
  Writer& U32(std::uint32_t v) { return U16(v >> 16).U16(v); }
  Writer& Raw(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + n);
    return *this;
  }
  Writer& Text(const std::string& s) { return U32(std::uint32_t(s.size())).Raw(s.data(), s.size()); }
  // Must stay the same seven bytes that RCP_Reader::Date takes apart.
  Writer& Date(const RCP_FileDate& d) { return U16(d.year).U8(d.month).U8(d.day).U8(d.hour).U8(d.minute).U8(d.second); }
  RCP_Bytes bytes;
};

Writer Command(const RCP_Master& master, std::uint8_t code) {
  Writer w;
  // The first 1 is the header's version, checked in RCP_ParseCommand; the last is the version of
  // the command itself.
  w.Raw(kCommandTag, 8).U8(1).U32(master.id).Text(master.first).Text(master.second).U8(code).U8(1);
  return w;
}

Writer Result(std::uint16_t code) {
  Writer w;
  w.Raw(kResultTag, 8).U8(1).U16(code);
  return w;
}

}  // namespace

bool RCP_IsValidName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 4 keeps the NUL in the set; without it the literal would end after ':'.
  return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

RCP_Bytes RCP_EncodeSimple(const RCP_Master& master, std::uint8_t code) { return Command(master, code).bytes; }

RCP_Bytes RCP_EncodeCheckFile(const RCP_Master& master, const std::string& name, std::uint32_t type,
                              std::uint32_t size, const RCP_FileDate& date) {
  return Command(master, kRcpCheckFile).Text(name).U32(type).U32(size).Date(date).bytes;
}

RCP_Bytes RCP_EncodePutFileBlock(const RCP_Master& master, const std::string& name, std::uint32_t type,
                                 const RCP_FileDate& date, std::uint32_t block, const void* data,
                                 std::uint32_t length) {
  Writer w = Command(master, kRcpPutFileBlock);
  // The block size goes out beside the length because the last block may be shorter, or even
  // empty.
  w.Text(name).U32(type).Date(date).U32(block).U32(kRcpBlockSize).U32(length).Raw(data, length);
  // A member of a local is not moved implicitly; without the move a block of up to 8 MB would be
  // copied once more.
  return std::move(w.bytes);
}

RCP_Bytes RCP_EncodeGetFileBlock(const RCP_Master& master, const std::string& name, std::uint32_t type,
                                 std::uint32_t block, std::uint32_t blockSize) {
  return Command(master, kRcpGetFileBlock).Text(name).U32(type).U32(block).U32(blockSize).bytes;
}

RCP_Bytes RCP_EncodeListOutputFiles(const RCP_Master& master, std::uint32_t fileIndex, std::uint32_t block,
                                    std::uint32_t blockSize) {
  return Command(master, kRcpListOutputFiles).U32(fileIndex).U32(block).U32(blockSize).bytes;
}

RCP_Bytes RCP_EncodeAnswerChallenge(const RCP_Master& master, const std::vector<std::uint8_t>& answer) {
  return Command(master, kRcpAnswerChallenge).U32(std::uint32_t(answer.size())).Raw(answer.data(), answer.size()).bytes;
}

void RCP_Reader::Fail() const {
  if (request_) throw RCP_BadRequestX();
  throw RCP_BadResponseX();
}

void RCP_Reader::Need(std::size_t n) const {
  // at_ never passes size_, so the subtraction cannot wrap, whereas at_ + n could for a huge
  // count.
  if (n > size_ - at_) Fail();
}

std::uint8_t RCP_Reader::U8() {
  Need(1);
  return data_[at_++];
}

std::uint16_t RCP_Reader::U16() {
  Need(2);
  at_ += 2;
  return Atlas::LoadBE16(data_ + at_ - 2);
}

std::uint32_t RCP_Reader::U32() {
  Need(4);
  at_ += 4;
  return Atlas::LoadBE32(data_ + at_ - 4);
}

std::string RCP_Reader::Text() {
  const std::uint32_t n = U32();
  const std::uint8_t* p = Bytes(n);
  return std::string(reinterpret_cast<const char*>(p), n);
}

RCP_FileDate RCP_Reader::Date() {
  RCP_FileDate d;
  d.year = U16();
  d.month = U8();
  d.day = U8();
  d.hour = U8();
  d.minute = U8();
  d.second = U8();
  return d;
}

// The pointer leads into the payload itself, so it is good only as long as the payload lives.
const std::uint8_t* RCP_Reader::Bytes(std::uint32_t n) {
  Need(n);
  at_ += n;
  return data_ + at_ - n;
}

RCP_ParsedCommand RCP_ParseCommand(RCP_Reader& reader) {
  RCP_ParsedCommand c;
  try {
    if (std::memcmp(reader.Bytes(8), kCommandTag, 8) != 0 || reader.U8() != 1) throw RCP_BadCommandHeaderX();
    c.master.id = reader.U32();
    c.master.first = reader.Text();
    c.master.second = reader.Text();
    c.code = reader.U8();
    c.version = reader.U8();
  } catch (const RCP_BadCommandHeaderX&) {
    throw;
  } catch (const RCP_ExceptionX&) {
    // A header that ends early raises the reader's own kind of exception; turning it into this one
    // lets the caller tell a broken header from bad fields after it.
    throw RCP_BadCommandHeaderX();
  }
  return c;
}

RCP_Bytes RCP_EncodeResult(std::uint16_t code) {
  Writer w = Result(code);
  // Errors of the renderer carry the Status fields, as a finished render does.
  if (code == kRcpCameraError || code == kRcpCameraAborted) w.U8(1).U8(0).U16(0);
  return std::move(w.bytes);
}

RCP_Bytes RCP_EncodeBusy(std::uint32_t ownerId, const std::string& ownerText) {
  // RCP_SlaveIsBusyX cuts the text to the same 255 characters on the receiving end.
  return Result(kRcpSlaveBusy).U32(ownerId).Text(ownerText.substr(0, 255)).bytes;
}

RCP_Bytes RCP_EncodeChallenge(const std::vector<std::uint8_t>& nonce) {
  return Result(kRcpNoPrivilege).U32(std::uint32_t(nonce.size())).Raw(nonce.data(), nonce.size()).bytes;
}

RCP_Bytes RCP_EncodeRenderState(bool rendering, bool done, bool error, bool aborted) {
  // An error outranks an abort when both flags are set.
  const std::uint16_t code = error ? kRcpCameraError : aborted ? kRcpCameraAborted : kRcpSuccess;
  const bool still = rendering && !done && !error && !aborted;
  // While rendering the fields are 1 and 0; once done they are 0 and 1000, which RCP_RequestStatus
  // accepts as the end.
  return Result(code).U8(1).U8(still ? 1 : 0).U16(done ? 1000 : 0).bytes;
}

void RCP_ParseResult(RCP_Reader& reader) {
  // The header takes 8 + 1 + 2 = 11 bytes, so 10 or fewer cannot hold a result.
  if (reader.Left() <= 10) throw RCP_BadResponseX();
  if (std::memcmp(reader.Bytes(8), kResultTag, 8) != 0 || reader.U8() != 1) throw RCP_BadResponseX();
  const std::uint16_t code = reader.U16();
  if (code != kRcpSuccess) RCP_ThrowForResult(code, reader);
}

void RCP_ThrowForResult(std::uint16_t code, RCP_Reader& reader) {
  switch (code) {
    case kRcpBadRequest: throw RCP_BadRequestX();
    case kRcpSlaveBusy: {
      // Read in separate statements because the order in which constructor arguments are evaluated
      // is not fixed.
      const std::uint32_t id = reader.U32();
      const std::string text = reader.Text();
      throw RCP_SlaveIsBusyX(id, text);
    }
    case kRcpFileNotFound: throw Atlas::FS_FileNotFoundX();
    case kRcpDiskFull: throw Atlas::FS_DiskFullX();
    case kRcpEndOfData: throw Atlas::FS_EndOfDataX();
    case kRcpReadError: throw Atlas::FS_ReadErrorX();
    case kRcpWriteError: throw Atlas::FS_WriteErrorX();
    case kRcpNoPrivilege:
      // A challenge needs 4 bytes of count and 32 of nonce. With fewer than 36 left, or another
      // count, code 9 is a plain refusal.
      if (reader.Left() >= 4 + kRcpNonceSize) {
        const std::uint32_t n = reader.U32();
        if (n == kRcpNonceSize) {
          const std::uint8_t* nonce = reader.Bytes(n);
          // The nonce is copied because the exception may outlive the payload.
          throw RCP_ChallengeX(std::vector<std::uint8_t>(nonce, nonce + n));
        }
      }
      throw Atlas::FS_InvalidPrivilegeX();
    case kRcpCameraNotFound: throw RCP_CameraNotFoundX();
    case kRcpCantLaunchCamera: throw RCP_CantLaunchCameraX();
    case kRcpCameraError: throw RCP_CameraErrorX();
    case kRcpCameraAborted: throw RCP_CameraWasAbortedX();
    default: throw RCP_ExceptionX();
  }
}

// Throws the exception again so that the handlers can sort it by type; error must not be null.
// Several types share a code, so the other end may see a different one: a duplicate file comes
// back as FS_WriteErrorX.
std::uint16_t RCP_CodeForException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const RTP_ExceptionX&) {
    throw;
  } catch (const Net_ExceptionX&) {
    throw;
  } catch (const RCP_BadRequestX&) {
    // Takes RCP_BadCommandHeaderX too, which derives from it.
    return kRcpBadRequest;
  } catch (const RCP_SlaveIsBusyX&) {
    return kRcpSlaveBusy;
  } catch (const RCP_CameraNotFoundX&) {
    return kRcpCameraNotFound;
  } catch (const RCP_CantLaunchCameraX&) {
    return kRcpCantLaunchCamera;
  } catch (const RCP_CameraErrorX&) {
    return kRcpCameraError;
  } catch (const RCP_CameraWasAbortedX&) {
    return kRcpCameraAborted;
  } catch (const Atlas::FS_FileNotFoundX&) {
    return kRcpFileNotFound;
  } catch (const Atlas::FS_DirectoryNotFoundX&) {
    return kRcpFileNotFound;
  } catch (const Atlas::FS_DuplicateFileX&) {
    return kRcpWriteError;
  } catch (const Atlas::FS_DuplicateDirectoryX&) {
    return kRcpWriteError;
  } catch (const Atlas::FS_DiskFullX&) {
    return kRcpDiskFull;
  } catch (const Atlas::FS_EndOfDataX&) {
    return kRcpEndOfData;
  } catch (const Atlas::FS_ReadErrorX&) {
    return kRcpReadError;
  } catch (const Atlas::FS_WriteErrorX&) {
    return kRcpWriteError;
  } catch (const Atlas::FS_InvalidPrivilegeX&) {
    return kRcpNoPrivilege;
  } catch (const Atlas::FS_InvalidAccessX&) {
    return kRcpNoPrivilege;
  } catch (...) {
    // Whatever has no handler above, RCP_BadResponseX for one, becomes 1 and arrives as a bare
    // RCP_ExceptionX.
    return kRcpGeneralError;
  }
}
