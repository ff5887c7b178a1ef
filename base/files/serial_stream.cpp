/*
 * Wraps an FWStream with typed reads and writes that report progress at intervals, and adds
 * numbering of shared objects on top. Each SerialStream starts a new pass, and objects carry the
 * pass stamp and index they were given. A writing GlobalSerialStream reserves room for the object
 * count, numbers objects as they are registered, and fills the count in through FinishWriting. A
 * reading one sizes its table from that count, and RegisterObject fills it so that references can
 * be resolved.
 */
#include "base/files/serial_stream.h"

#include "base/ticks.h"

namespace {

constexpr std::uint32_t kProgressInterval = 500;  // ticks
std::uint32_t g_pass = 0;

// Kinds other than 4 and 6 are big-endian, including the 0 that SerialStream passes.
std::int32_t ByteOrderOf(int platformKind) {
  return (platformKind == 4 || platformKind == 6) ? FWStream::kLittleEndian : FWStream::kBigEndian;
}

}  // namespace

FWIOStream::FWIOStream(const void* data, std::uint32_t size, int platformKind)
    : stream_(FWStream::kReadWrite, ByteOrderOf(platformKind), data, size) {}

// Reports completion even if the stream was not read to its end. Whatever the callback captures
// must outlive the stream.
FWIOStream::~FWIOStream() {
  if (progress_) progress_(100, 100);
}

void FWIOStream::SetProgressCallback(std::function<void(std::int32_t, std::int32_t)> callback) {
  progress_ = std::move(callback);
  // A due time of 0 makes the next check report at once.
  nextProgressTick_ = 0;
}

void FWIOStream::CheckProgress() {
  if (!progress_) return;
  const std::uint32_t now = FWTickCount();
  if (now < nextProgressTick_) return;
  // These are bytes done and bytes in all, whereas the destructor sends 100 of 100, so a callback
  // should treat the pair as a ratio. After a report at tick 1000 the next is due at 1500.
  progress_(std::int32_t(stream_.GetPosition()), std::int32_t(stream_.GetSize()));
  nextProgressTick_ = now + kProgressInterval;
}

// The value is held while progress is checked, so the reported position already includes this
// read. The macro returns and thus forms a whole function body.
#define WITH_PROGRESS(expression) \
  auto value = expression;        \
  CheckProgress();                \
  return value;

std::uint8_t FWIOStream::ReadUInt8() { WITH_PROGRESS(stream_.ReadUInt8()) }
std::uint8_t FWIOStream::ReadUInt8(const char*) { WITH_PROGRESS(stream_.ReadUInt8()) }
std::int16_t FWIOStream::ReadInt16() { WITH_PROGRESS(stream_.ReadInt16()) }
std::int32_t FWIOStream::ReadInt32() { WITH_PROGRESS(stream_.ReadInt32()) }
float FWIOStream::ReadFloat() { WITH_PROGRESS(stream_.ReadFloat()) }
double FWIOStream::ReadDouble() { WITH_PROGRESS(stream_.ReadDouble()) }

#undef WITH_PROGRESS

void FWIOStream::WriteUInt8(std::uint8_t value) {
  stream_.WriteUInt8(value);
  CheckProgress();
}
void FWIOStream::WriteUInt8(std::uint8_t value, const char*) { WriteUInt8(value); }
void FWIOStream::WriteInt16(std::int16_t value) {
  stream_.WriteInt16(value);
  CheckProgress();
}
void FWIOStream::WriteInt32(std::int32_t value) {
  stream_.WriteInt32(value);
  CheckProgress();
}
void FWIOStream::WriteFloat(float value) {
  stream_.WriteFloat(value);
  CheckProgress();
}

void FWIOStream::Read(void* buffer, std::uint32_t n) {
  stream_.Read(buffer, n);
  CheckProgress();
}

void FWIOStream::Skip(std::int32_t n) {
  stream_.Skip(n);
  CheckProgress();
}

void FWIOStream::ReadInt32Array(std::int32_t* values, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) values[i] = ReadInt32();
}

void FWIOStream::WriteInt32Array(const std::int32_t* values, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) WriteInt32(values[i]);
}

// Assembled byte by byte, highest first, so a code reads the same whatever the stream's byte
// order. WriteFourCC mirrors this: 0x41424344 goes out as 41 42 43 44.
Atlas::FourCC FWIOStream::ReadFourCC() {
  Atlas::FourCC code = 0;
  for (int i = 0; i < 4; ++i) code = (code << 8) | ReadUInt8();
  return code;
}

void FWIOStream::WriteFourCC(Atlas::FourCC code) {
  for (int shift = 24; shift >= 0; shift -= 8) WriteUInt8(std::uint8_t(code >> shift));
}

void FWIOStream::WriteCString(const char* bytes, std::uint32_t n) {
  // Stops at n or the first zero byte, because ReadString would end there too: "ab\0c" with n = 4
  // is written as 61 62 00.
  std::uint32_t length = 0;
  while (length < n && bytes[length] != '\0') ++length;
  stream_.Write(bytes, length);
  stream_.WriteUInt8(0);
}

void FWIOStream::WriteString(const FWString& text) { WriteCString(text.Data(), text.Length()); }

void FWIOStream::ReadString(FWString& text) {
  text.SetLength(0);
  // The end of the stream also ends the string, so text without a terminator is kept as far as it
  // goes.
  while (stream_.GetPosition() < stream_.GetSize()) {
    const char c = char(stream_.ReadUInt8());
    if (c == '\0') return;
    text.AppendChar(c);
  }
}

void FWIOStream::ReadPoint(FWPoint& point) {
  // v precedes h in the data, and WritePoint must keep the same order.
  point.v = stream_.ReadInt16();
  point.h = stream_.ReadInt16();
}

void FWIOStream::WritePoint(const FWPoint& point) {
  stream_.WriteInt16(point.v);
  stream_.WriteInt16(point.h);
}

void FWIOStream::ReadRect(FWRect& rect) { stream_.ReadRect(rect); }
void FWIOStream::WriteRect(const FWRect& rect) { stream_.WriteRect(rect); }

// After pass 0xFFFF the counter reaches 0x10000, whose low bits are 0, so it moves on to 0x10001.
SerialStream::SerialStream(const void* data, std::uint32_t size, int mode) : FWIOStream(data, size, 0), mode_(mode) {
  // Objects start with stamp 0, so no pass may stamp 0 in its low 16 bits.
  if ((++g_pass & 0xFFFF) == 0) ++g_pass;
}

std::uint32_t SerialStream::CurrentPass() { return g_pass; }

// These base versions leave references out of the data: nothing is written or consumed, and
// reading gives 0.
void SerialStream::WriteObjectRef(SerialObject*) {}
std::uintptr_t SerialStream::ReadObjectRef() { return 0; }
bool SerialStream::IsObjectRef(std::uintptr_t) const { return false; }
SerialObject* SerialStream::ResolveObjectRef(std::uintptr_t) const { return nullptr; }
SerialObject* SerialStream::RegisterObject(SerialObject*) { return nullptr; }

GlobalSerialStream::GlobalSerialStream(const void* data, std::uint32_t size, int mode)
    : SerialStream(data, size, mode) {
  if (mode == kWriting) {
    WriteUInt8(1);
    countPosition_ = WriteSizePlaceholder();
    return;
  }
  // Steps past the leading byte that the writing branch puts before the count.
  ReadUInt8();
  const std::int32_t count = ReadInt32();
  // Each numbered object takes at least one byte of what follows.
  if (count < 0 || count > Stream().GetSize() - Stream().GetPosition()) throw FWReadFailedException();
  // Entries stay null until their object is registered, so an earlier lookup of that index gives
  // null.
  table_.assign(std::size_t(count), nullptr);
}

void GlobalSerialStream::WriteObjectRef(SerialObject* object) {
  // Must come before the write, since registering is what gives a new object its index. A null
  // object is written as 0.
  RegisterObject(object);
  WriteInt32(object ? object->serialIndex : 0);
}

std::uintptr_t GlobalSerialStream::ReadObjectRef() {
  const std::uint32_t v = std::uint32_t(ReadInt32());
  // The odd result cannot equal the address of an aligned object. Index 3 becomes 7, and
  // ResolveObjectRef gets 3 back from 7 / 2.
  return v == 0 ? 0 : 2 * std::uintptr_t(v) + 1;
}

SerialObject* GlobalSerialStream::ResolveObjectRef(std::uintptr_t value) const {
  if (!IsObjectRef(value) || value <= 1) return nullptr;
  const std::uintptr_t index = value / 2;
  return index < table_.size() ? table_[index] : nullptr;
}

// When reading, the caller must have set serialIndex already; the object is entered in the table
// there. When writing, an object gets the next index on first sight in a pass and keeps it on
// later calls. The pass is that of the newest SerialStream, so finish one writer before
// constructing another stream.
SerialObject* GlobalSerialStream::RegisterObject(SerialObject* object) {
  if (!object) return nullptr;
  if (GetMode() == kReading) {
    if (object->serialIndex < 0 || std::size_t(object->serialIndex) >= table_.size()) throw FWReadFailedException();
    table_[std::size_t(object->serialIndex)] = object;
    return object;
  }
  const std::uint16_t pass = std::uint16_t(CurrentPass());
  if (object->serialPass != pass) {
    object->serialIndex = nextIndex_++;
    object->serialPass = pass;
  }
  return object;
}

// Call after the last object is registered: the reader sizes its table from this number, and each
// index given out lies below it.
void GlobalSerialStream::FinishWriting() { PatchInt32At(countPosition_, nextIndex_); }
