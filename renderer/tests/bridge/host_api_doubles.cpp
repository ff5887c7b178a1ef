/*
 * Stands in for a set of TW_ functions and notes what they were given in the one record that
 * Calls() returns. Handles, numbers and text overwrite the value of the call before, so a test
 * reads them before it makes another call. The typed write functions answer different results,
 * while the getters answer from bytes and strings the test put into the record first. Stream bytes
 * gather across calls until the record is replaced by a fresh HostApiCalls.
 */
#include "host_api_doubles.h"

#include <cstdlib>
#include <cstring>

HostApiCalls& Calls() {
  static HostApiCalls calls;
  return calls;
}

// The program exports these as the front end exports its host API.
extern "C" {

__attribute__((visibility("default"))) std::int32_t TW_GetAPIVersion() {
  ++Calls().count;
  return 0x0900;
}

// The four typed writers answer 1, 2, 3 and 4, so the result alone tells which of them was
// reached.
__attribute__((visibility("default"))) std::int32_t TW_WriteUInt8(std::uint32_t stream, std::uint8_t value) {
  ++Calls().count;
  Calls().handle = stream;
  Calls().integer = value;
  return 1;
}

__attribute__((visibility("default"))) std::int32_t TW_WriteSInt16(std::uint32_t stream, std::int16_t value) {
  ++Calls().count;
  Calls().handle = stream;
  // Widening to 64 bits keeps the sign: a value of -2 is noted as -2, not as 65534.
  Calls().integer = value;
  return 2;
}

__attribute__((visibility("default"))) std::int32_t TW_WriteUInt16(std::uint32_t stream, std::uint16_t value) {
  ++Calls().count;
  Calls().handle = stream;
  Calls().integer = value;
  return 3;
}

__attribute__((visibility("default"))) std::int32_t TW_WriteFloat64(std::uint32_t stream, double value) {
  ++Calls().count;
  Calls().handle = stream;
  Calls().real = value;
  return 4;
}

__attribute__((visibility("default"))) std::int32_t TW_SetHomePath(const char* path) {
  ++Calls().count;
  Calls().text = path;
  return 1;
}

__attribute__((visibility("default"))) void TW_SetControlTitle(std::uint32_t control, const char* title) {
  ++Calls().count;
  Calls().handle = control;
  Calls().text = title;
}

__attribute__((visibility("default"))) void TW_GetControlTitle(std::uint32_t control, void* buffer,
                                                               std::int32_t* size) {
  ++Calls().count;
  Calls().handle = control;
  const char title[] = "Glow";
  // The title's closing zero is left out of both the copy and the size, so four bytes are written
  // and four reported.
  std::memcpy(buffer, title, sizeof title - 1);
  *size = sizeof title - 1;
}

__attribute__((visibility("default"))) void* TW_GetResource(std::uint32_t file, std::uint32_t type,
                                                            std::int32_t number, std::int32_t* size) {
  ++Calls().count;
  Calls().handle = file;
  Calls().integer = number;
  // An empty resource is answered like a wrong type, so malloc is not asked for zero bytes.
  if (type != Calls().resourceType || Calls().resource.empty()) {
    *size = 0;
    return nullptr;
  }
  // The caller owns this copy until TW_ReleaseResource frees it.
  void* copy = std::malloc(Calls().resource.size());
  std::memcpy(copy, Calls().resource.data(), Calls().resource.size());
  *size = static_cast<std::int32_t>(Calls().resource.size());
  return copy;
}

__attribute__((visibility("default"))) std::int32_t TW_ReleaseResource(void* data) {
  if (data) ++Calls().released;
  std::free(data);
  return 0;
}

__attribute__((visibility("default"))) std::int32_t TW_GetRectWidth(const std::int32_t* rect) {
  ++Calls().count;
  return rect[2] - rect[0];
}

__attribute__((visibility("default"))) std::int32_t TW_GetFilePathNameSize(std::uint32_t file) {
  ++Calls().count;
  Calls().handle = file;
  return static_cast<std::int32_t>(Calls().filePath.size() + 1);
}

__attribute__((visibility("default"))) std::int32_t TW_GetFileRefExtensionSize(std::uint32_t) {
  ++Calls().count;
  return static_cast<std::int32_t>(Calls().fileExtension.size() + 1);
}

namespace {
// *size is the buffer's capacity with the closing zero and is left unchanged. "abcd" with a size
// of 3 copies two letters and ends them: "ab".
void CopyOut(const std::string& text, void* buffer, std::int32_t* size) {
  if (!buffer || !size || *size <= 0) return;
  const std::size_t n = text.size() < std::size_t(*size - 1) ? text.size() : std::size_t(*size - 1);
  std::memcpy(buffer, text.data(), n);
  static_cast<char*>(buffer)[n] = 0;
}
}  // namespace

__attribute__((visibility("default"))) void TW_GetFilePathName(std::uint32_t, void* buffer, std::int32_t* size) {
  ++Calls().count;
  CopyOut(Calls().filePath, buffer, size);
}

__attribute__((visibility("default"))) void TW_GetFileRefExtension(std::uint32_t, void* buffer, std::int32_t* size) {
  ++Calls().count;
  CopyOut(Calls().fileExtension, buffer, size);
}

__attribute__((visibility("default"))) std::int32_t TW_WriteStream(std::uint32_t, const void* buffer,
                                                                 std::int32_t* count) {
  ++Calls().count;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  Calls().streamBytes.insert(Calls().streamBytes.end(), bytes, bytes + *count);
  return 0;
}

__attribute__((visibility("default"))) std::int32_t TW_ReadStream(std::uint32_t, void* buffer, std::int32_t* count) {
  ++Calls().count;
  HostApiCalls& c = Calls();
  // A read is all or nothing: with 10 bytes stored and 8 read, asking for 4 answers 1 and leaves
  // the position at 8.
  if (c.streamRead + std::size_t(*count) > c.streamBytes.size()) return 1;
  std::memcpy(buffer, c.streamBytes.data() + c.streamRead, std::size_t(*count));
  c.streamRead += std::size_t(*count);
  return 0;
}

}  // extern "C"
