#pragma once
// The application resource file: a table of up to ten open MacBinary II
// resource files, lookups by type and id or by index, and the memory handles
// that carry resource data.  The executable's resource file sits beside it as
// "<program>.rsrc"; plug-ins open their own ".rsc" files the same way.
//
// Not synchronised: used from the user-interface thread only.
#include <cstdint>
#include <string>

#include "base/files/fs_locator.h"
#include "base/fourcc.h"

// A block of memory with its size recorded in front of the data: the handle
// points at the header, the header's data pointer just behind it.
struct HandleHeader {
  std::uint8_t* data;
  std::uint32_t size;
};
using Handle = HandleHeader*;

// Error words of the resource table and of handle memory.
constexpr std::int16_t kResourceNotFoundErr = -199;    // no resource of that type and id
constexpr std::int16_t kResourceBadDataErr = -1;       // invalid data length, or no memory for it
constexpr std::int16_t kResourceNotLoadedErr = -192;   // released handle was no loaded resource
constexpr std::int16_t kResourceFileOpenErr = -193;    // the file could not be opened as a resource file
constexpr std::int16_t kMemFullErr = -108;
constexpr std::int16_t kNilHandleErr = -109;
constexpr std::int16_t kMemWZErr = -111;

constexpr int kMaxOpenResourceFiles = 10;

// Opens a MacBinary II resource file; its reference number (1-10) or 0 when
// the path does not exist, is not such a file, its map points outside the
// file, or ten files are open already.  The opened file becomes current.
int OpenResourceFileByName(const std::string& path);
int OpenResourceFileAt(const Atlas::FS_Locator& file);
void CloseResourceFile(int referenceNumber);
void UseResourceFile(int referenceNumber);
int CurrentResourceFile();

Handle GetResourceInCurrentFile(Atlas::FourCC type, int id);
Handle GetResource(Atlas::FourCC type, int id);
Handle GetResourceCurrentFile(Atlas::FourCC type, int index);
Handle GetResourceAllFiles(Atlas::FourCC type, int index);
void ReleaseResource(Handle handle);

Handle NewHandle(std::uint32_t size);
std::uint32_t GetHandleSize(Handle handle);
std::int16_t DisposeHandle(Handle handle);
Handle ResourceOfData(const void* data);

std::int16_t ResourceError();
std::int16_t MemoryError();

// Kept for callers that still make the call; it has nothing to do.
inline void DoNothingOnModuleCall() {}

// Opens a locator's resource file for a while: the file is closed again (when
// it opened) and the previously current file made current on destruction.
class ResourceFileScope {
 public:
  explicit ResourceFileScope(const Atlas::FS_Locator& file);
  ~ResourceFileScope();
  ResourceFileScope(const ResourceFileScope&) = delete;
  ResourceFileScope& operator=(const ResourceFileScope&) = delete;

  int ReferenceNumber() const { return reference_; }

 private:
  int previous_;
  int reference_;
};
