#pragma once
// The framework exception family: thrown by value, each carrying a constant
// English message and a flag set once the failure has been shown to the user.

class FWException {
 public:
  explicit FWException(const char* message) : message_(message) {}
  virtual ~FWException() = default;

  virtual const char* GetMessage() const { return message_; }
  bool IsReported() const { return reported_; }
  void SetReported(bool reported = true) { reported_ = reported; }

 protected:
  const char* message_;  // never owned
  bool reported_ = false;
};

// Base of the stream exceptions; never thrown itself.
class FWStreamException : public FWException {
 protected:
  using FWException::FWException;
};

#define FW_STREAM_EXCEPTION(Name, text)            \
  class Name : public FWStreamException {          \
   public:                                         \
    Name() : FWStreamException(text) {}            \
  };

FW_STREAM_EXCEPTION(FWOpenFailedException, "an error occurred opening a stream")
FW_STREAM_EXCEPTION(FWReadFailedException, "an error occurred reading from a stream")
FW_STREAM_EXCEPTION(FWWriteFailedException, "an error occurred writing to a stream")
FW_STREAM_EXCEPTION(FWDiskFullException, "The disk is full")
FW_STREAM_EXCEPTION(FWGetPositionFailedException, "an error occurred while trying to get a stream's position")
FW_STREAM_EXCEPTION(FWSetPositionFailedException, "an error occurred while trying to set a stream's position")
FW_STREAM_EXCEPTION(FWGetSizeFailedException, "an error occurred during a \"GetStreamSize\" operation")
FW_STREAM_EXCEPTION(FWReadAccessException, "there was an attempt to read from a write-only stream")
FW_STREAM_EXCEPTION(FWWriteAccessException, "there was an attempt to write to a read-only stream")

#undef FW_STREAM_EXCEPTION
