#pragma once
// Object streams: FWIOStream wraps a memory stream over a copy of some data
// with convenience reads and writes and an optional progress callback;
// SerialStream and GlobalSerialStream write and read graphs of objects (the
// window layouts) in which objects refer to each other by serial index.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/files/fw_memory_stream.h"
#include "base/fourcc.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"

// The two fields an object keeps to take part in a serial stream.  Readers
// tell the kind of a registered object by its dynamic type.
struct SerialObject {
  std::int32_t serialIndex = 0;
  std::uint16_t serialPass = 0;  // low 16 bits of the pass that numbered it

  virtual ~SerialObject() = default;
};

class FWIOStream {
 public:
  // Platform kinds 4 and 6 were written little-endian, 0-3 and 5 big-endian.
  FWIOStream(const void* data, std::uint32_t size, int platformKind);
  // Calls the progress callback a last time with (100, 100).
  virtual ~FWIOStream();
  FWIOStream(const FWIOStream&) = delete;
  FWIOStream& operator=(const FWIOStream&) = delete;

  // Called with (position, size) at most once every 500 ticks while data moves.
  void SetProgressCallback(std::function<void(std::int32_t position, std::int32_t size)> callback);

  std::uint8_t ReadUInt8();
  std::uint8_t ReadUInt8(const char* fieldName);
  std::int16_t ReadInt16();
  std::int32_t ReadInt32();
  float ReadFloat();
  double ReadDouble();
  void WriteUInt8(std::uint8_t value);
  void WriteUInt8(std::uint8_t value, const char* fieldName);
  void WriteInt16(std::int16_t value);
  void WriteInt32(std::int32_t value);
  void WriteFloat(float value);
  void Read(void* buffer, std::uint32_t n);
  void Skip(std::int32_t n);
  void ReadInt32Array(std::int32_t* values, std::uint32_t n);
  void WriteInt32Array(const std::int32_t* values, std::uint32_t n);
  Atlas::FourCC ReadFourCC();
  void WriteFourCC(Atlas::FourCC code);

  // The bytes up to n or the first NUL, then one NUL.
  void WriteCString(const char* bytes, std::uint32_t n);
  void WriteString(const FWString& text);
  // Bytes up to a NUL; at the end of the data the bytes read so far are kept.
  void ReadString(FWString& text);
  void ReadPoint(FWPoint& point);  // v, then h
  void WritePoint(const FWPoint& point);
  void ReadRect(FWRect& rect);  // top, left, bottom, right
  void WriteRect(const FWRect& rect);
  std::int64_t WriteSizePlaceholder() { return stream_.WriteSizePlaceholder(); }
  void PatchInt32At(std::int64_t position, std::int32_t value) { stream_.PatchInt32At(position, value); }

  FWMemoryStream& Stream() { return stream_; }

 private:
  void CheckProgress();

  FWMemoryStream stream_;
  std::function<void(std::int32_t, std::int32_t)> progress_;
  std::uint32_t nextProgressTick_ = 0;
};

class SerialStream : public FWIOStream {
 public:
  enum Mode : int { kWriting = 0, kReading = 1 };

  // Big-endian; every stream made starts a new numbering pass.
  SerialStream(const void* data, std::uint32_t size, int mode);

  virtual void WriteObjectRef(SerialObject* object);
  virtual std::uintptr_t ReadObjectRef();
  virtual bool IsObjectRef(std::uintptr_t value) const;
  virtual SerialObject* ResolveObjectRef(std::uintptr_t value) const;
  virtual SerialObject* RegisterObject(SerialObject* object);

  int GetMode() const { return mode_; }
  static std::uint32_t CurrentPass();
  // The format word of the layout being read or written, for the classes
  // whose records differ between formats.
  std::int32_t GetLayoutFormat() const { return layoutFormat_; }
  void SetLayoutFormat(std::int32_t format) { layoutFormat_ = format; }

 private:
  int mode_;
  std::int32_t layoutFormat_ = 0;
};

// Header: a version byte 1, then the 32-bit number of numbered objects.
class GlobalSerialStream : public SerialStream {
 public:
  // Reading: FWReadFailedException when the object count is negative or
  // larger than the data could describe.
  GlobalSerialStream(const void* data, std::uint32_t size, int mode);

  // Writes the object's index (0 for none), numbering it first.
  void WriteObjectRef(SerialObject* object) override;
  // The stored index v as the tagged reference 2v + 1, 0 for none.
  std::uintptr_t ReadObjectRef() override;
  bool IsObjectRef(std::uintptr_t value) const override { return (value & 1) != 0; }
  // The object registered under the index of an odd value above 1; none for
  // other values and for indexes outside the table.
  SerialObject* ResolveObjectRef(std::uintptr_t value) const override;
  // Reading: enters the object in the table under its serialIndex
  // (FWReadFailedException when that lies outside the table).  Writing: gives
  // the object the next index unless this pass numbered it already.
  SerialObject* RegisterObject(SerialObject* object) override;

  // Writing: stores the table size the reader needs (the highest index + 1)
  // in the header.
  void FinishWriting();
  std::size_t TableSize() const { return table_.size(); }

 private:
  std::int64_t countPosition_ = 0;
  std::int32_t nextIndex_ = 1;
  std::vector<SerialObject*> table_;
};

// The lowest bit of a reference field: 1 while it still holds a tagged serial
// reference, 0 once it holds an object's address.
inline std::uintptr_t LowBit(std::uintptr_t value) { return value & 1; }
