// The renderer process's file streams: TW_OpenFileStream asks the host only
// for the file's full path and opens the file on the renderer's file layer;
// every other stream function works on that local file.  Each operation
// runs with the abort flag cleared and the quiet flag set, so that a failure
// only shows in its result, and gives both flags back afterwards.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "plugins/abi/host_api.h"
#include "renderer/process/FileRefPath.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

// The abort and quiet flags as an operation found them, given back when it
// ends, by an exception too.
class QuietOperation {
 public:
  QuietOperation() : aborted_(UEAborted()), quiet_(UEQuiet()) {
    UESetAborted(false);
    UESetQuiet(true);
  }
  ~QuietOperation() {
    UESetAborted(aborted_);
    UESetQuiet(quiet_);
  }
  QuietOperation(const QuietOperation&) = delete;
  QuietOperation& operator=(const QuietOperation&) = delete;
  // 1 when the operation set the abort flag.
  static std::int32_t Failed() { return UEAborted() ? 1 : 0; }

 private:
  bool aborted_, quiet_;
};

UFFileRec* Record(TW_Stream stream) { return reinterpret_cast<UFFileRec*>(stream); }

template <class T>
std::int32_t ReadValue(TW_Stream stream, T* out) {
  if (!stream) return -1;
  QuietOperation quiet;
  T value{};
  if constexpr (sizeof(T) == 1) UFRead(Record(stream), &value, 1);
  else UFReadEndian(Record(stream), &value, sizeof value);
  if (out) *out = value;
  return QuietOperation::Failed();
}

template <class T>
std::int32_t WriteValue(TW_Stream stream, T value) {
  if (!stream) return -1;
  QuietOperation quiet;
  if constexpr (sizeof(T) == 1) UFWrite(Record(stream), &value, 1);
  else UFWriteEndian(Record(stream), &value, sizeof value);
  return QuietOperation::Failed();
}

// The file's full path with its extension, from four host calls; a heap text
// the caller frees.
char* GetFileRefFullPath(TW_FileRef file) {
  const std::int32_t n = TW_GetFilePathNameSize(file);
  const std::int32_t e = TW_GetFileRefExtensionSize(file);
  if (n < 0 || e < 0) return nullptr;
  std::int32_t size = n + e + 9;
  char* path = static_cast<char*>(std::calloc(static_cast<std::size_t>(size), 1));
  if (!path) return nullptr;
  TW_GetFilePathName(file, path, &size);
  if (e <= 1) return path;
  std::int32_t extensionSize = e + 8;
  std::string extension(static_cast<std::size_t>(extensionSize), '\0');
  TW_GetFileRefExtension(file, extension.data(), &extensionSize);
  extension.resize(std::strlen(extension.c_str()));
  const std::string full = JoinFileExtension(path, extension);
  char* joined = static_cast<char*>(std::realloc(path, full.size() + 1));
  if (!joined) {
    std::free(path);
    return nullptr;
  }
  std::memcpy(joined, full.c_str(), full.size() + 1);
  return joined;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) TW_Stream TW_OpenFileStream(TW_FileRef file, int32_t mode) {
  if (!file) return nullptr;
  char* path = GetFileRefFullPath(file);
  // A reference the host does not know has no path: no file of the home folder stands for it.
  if (!path || !path[0]) {
    std::free(path);
    return nullptr;
  }
  QuietOperation quiet;
  UFFileRec* record = nullptr;
  const bool exists = UFGetPathFile(path, &record);
  std::free(path);
  if (!record) return nullptr;
  // Types are not stored on Linux: mode 1 needs nothing more of the host.
  if (mode == 1) {
    UFCreateW(record);
  } else if (!exists) {
    UFReleaseFile(record);
    return nullptr;
  } else if (mode == 0) {
    UFOpenR(record);
  } else if (mode == 2) {
    UFOpen(record);
  } else {
    UESetAborted(true);
  }
  if (UEAborted()) {
    UFReleaseFile(record);
    return nullptr;
  }
  return reinterpret_cast<TW_Stream>(record);
}

__attribute__((visibility("default"))) void TW_CloseStream(TW_Stream stream) {
  if (!stream) return;
  QuietOperation quiet;
  UFReleaseFile(Record(stream));
}

__attribute__((visibility("default"))) int32_t TW_SetStreamPosition(TW_Stream stream, int32_t position) {
  if (!stream) return -1;
  QuietOperation quiet;
  UFSetPos(Record(stream), position);
  return UEAborted() ? -1 : 0;
}

// The kit declares 32-bit positions and sizes: one beyond them answers -1.
__attribute__((visibility("default"))) int32_t TW_GetStreamPosition(TW_Stream stream) {
  if (!stream) return -1;
  QuietOperation quiet;
  const std::int64_t at = UFGetPos(Record(stream));
  return at > INT32_MAX ? -1 : static_cast<std::int32_t>(at);
}

__attribute__((visibility("default"))) int32_t TW_GetStreamSize(TW_Stream stream) {
  if (!stream) return -1;
  QuietOperation quiet;
  const std::int64_t size = UFGetSize(Record(stream));
  return size > INT32_MAX ? -1 : static_cast<std::int32_t>(size);
}

__attribute__((visibility("default"))) int32_t TW_ReadStream(TW_Stream stream, void* buffer, int32_t* count) {
  if (!stream) return -1;
  QuietOperation quiet;
  if (buffer && count && *count > 0) UFRead(Record(stream), buffer, static_cast<std::uint64_t>(*count));
  return QuietOperation::Failed();
}

__attribute__((visibility("default"))) int32_t TW_WriteStream(TW_Stream stream, const void* buffer, int32_t* count) {
  if (!stream) return -1;
  QuietOperation quiet;
  if (buffer && count && *count > 0) UFWrite(Record(stream), buffer, static_cast<std::uint64_t>(*count));
  return QuietOperation::Failed();
}

__attribute__((visibility("default"))) int32_t TW_ReadUInt8(TW_Stream s, uint8_t* out) { return ReadValue(s, out); }
__attribute__((visibility("default"))) int32_t TW_ReadSInt16(TW_Stream s, int16_t* out) { return ReadValue(s, out); }
__attribute__((visibility("default"))) int32_t TW_ReadUInt16(TW_Stream s, uint16_t* out) { return ReadValue(s, out); }
__attribute__((visibility("default"))) int32_t TW_ReadSInt32(TW_Stream s, int32_t* out) { return ReadValue(s, out); }
__attribute__((visibility("default"))) int32_t TW_ReadUInt32(TW_Stream s, uint32_t* out) { return ReadValue(s, out); }
__attribute__((visibility("default"))) int32_t TW_ReadFloat32(TW_Stream s, float* out) { return ReadValue(s, out); }
__attribute__((visibility("default"))) int32_t TW_ReadFloat64(TW_Stream s, double* out) { return ReadValue(s, out); }
__attribute__((visibility("default"))) int32_t TW_WriteUInt8(TW_Stream s, uint32_t v) {
  return WriteValue(s, static_cast<std::uint8_t>(v));
}
__attribute__((visibility("default"))) int32_t TW_WriteSInt16(TW_Stream s, int32_t v) {
  return WriteValue(s, static_cast<std::int16_t>(v));
}
__attribute__((visibility("default"))) int32_t TW_WriteUInt16(TW_Stream s, uint32_t v) {
  return WriteValue(s, static_cast<std::uint16_t>(v));
}
__attribute__((visibility("default"))) int32_t TW_WriteSInt32(TW_Stream s, int32_t v) { return WriteValue(s, v); }
__attribute__((visibility("default"))) int32_t TW_WriteUInt32(TW_Stream s, uint32_t v) { return WriteValue(s, v); }
__attribute__((visibility("default"))) int32_t TW_WriteFloat32(TW_Stream s, float v) { return WriteValue(s, v); }
__attribute__((visibility("default"))) int32_t TW_WriteFloat64(TW_Stream s, double v) { return WriteValue(s, v); }

}  // extern "C"
