#pragma once
// Small block-structured files over a framework stream: nested blocks of a
// four-character type, a 32-bit body size and the body, with sizes
// back-patched when a block ends while writing and type, size and consumed
// bytes checked when it ends while reading.  Typed blocks: 'vers' (a 32-bit
// version), 'sgtr' (a 32-bit signature) and 'strg' (a versioned string).
#include <cstdint>
#include <vector>

#include "base/files/fw_stream.h"
#include "base/fourcc.h"
#include "base/fw_exception.h"
#include "base/fw_string.h"

class IFFException : public FWException {
 protected:
  using FWException::FWException;
};

class IFFIOException : public IFFException {
 protected:
  using IFFException::IFFException;
};

#define IFF_EXCEPTION(Name, text)        \
  class Name : public IFFIOException {   \
   public:                               \
    Name() : IFFIOException(text) {}     \
  };

IFF_EXCEPTION(IFFUnexpectedMode, "attempted to change the IFF dispatcher's read/write mode")
IFF_EXCEPTION(IFFBlockNotOpen, "an unbalanced block end function was called")
IFF_EXCEPTION(IFFUnexpectedIFF, "an unexpected IFF type was encountered")
IFF_EXCEPTION(IFFUnexpectedSize, "a IFF block size mismatch occurred")
IFF_EXCEPTION(IFFUnknownVersion, "an unknown IFF block version was encountered")

#undef IFF_EXCEPTION

class IFFDispatcher {
 public:
  enum Mode : int { kIdle = 0, kWriting = 1, kReading = 2 };

  void BeginWrite(FWStream& stream, Atlas::FourCC type);
  void EndWrite(FWStream& stream, Atlas::FourCC type);
  void BeginRead(FWStream& stream, Atlas::FourCC& type, std::uint32_t& size);
  void EndRead(FWStream& stream, Atlas::FourCC type, std::uint32_t size);

  int GetMode() const { return mode_; }
  std::size_t Depth() const { return stack_.size(); }

  // A failed operation takes back what it did: blocks it opened are closed
  // again (with the mode they found) and the stream returns to where it was.
  template <typename Body>
  void Undoing(FWStream& stream, Body body);

 private:
  struct OpenBlock {
    int previousMode;
    Atlas::FourCC type;
    std::int64_t sizePosition;
    std::uint32_t declaredSize;
  };

  void DropTo(std::size_t depth);

  int mode_ = kIdle;
  std::vector<OpenBlock> stack_;
};

template <typename Body>
void IFFDispatcher::Undoing(FWStream& stream, Body body) {
  const std::size_t depth = stack_.size();
  const int mode = mode_;
  std::int64_t position = -1;
  try {
    position = stream.GetPosition();
    body();
  } catch (...) {
    DropTo(depth);
    mode_ = mode;
    try {
      if (position >= 0) stream.SetPosition(position);
    } catch (const FWException&) {
      // The original failure is the one to report.
    }
    throw;
  }
}

void IFFWriteVersion(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t version);
void IFFReadVersion(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t& version);
void IFFWriteSignature(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t signature);
void IFFReadSignature(FWStream& stream, IFFDispatcher& dispatcher, std::uint32_t& signature);
void IFFWriteString(FWStream& stream, IFFDispatcher& dispatcher, const FWString& text);
// IFFUnexpectedSize for a block too small to hold the version byte or larger
// than the data left in the stream.
void IFFReadString(FWStream& stream, IFFDispatcher& dispatcher, FWString& text);
