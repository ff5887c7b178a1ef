#include "base/files/resource_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/files/resource_fork.h"

namespace {

using Atlas::FourCC;
using Atlas::ResourceForkLayout;
using Atlas::ResourceTypeList;

class FileSource final : public Atlas::ResourceByteSource {
 public:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const override {
    auto* p = static_cast<std::uint8_t*>(out);
    while (n > 0) {
      const ssize_t got = ::pread(fd_, p, n, off_t(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;  // error, or the file ended early
      p += got;
      offset += std::uint64_t(got);
      n -= std::size_t(got);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
};

struct OpenResourceFile {
  std::string path;
  std::unique_ptr<FileSource> source;
  ResourceForkLayout layout;
  // Loaded data per reference, parallel to layout.types[t].references.
  std::vector<std::vector<Handle>> loaded;
  // References that name the same data share one loaded block.
  std::unordered_map<std::uint32_t, Handle> byDataOffset;
  // Bytes of the distinct blocks loaded, held within a few times the file's size.
  std::uint64_t claimed = 0;
};

std::unique_ptr<OpenResourceFile> g_files[kMaxOpenResourceFiles];
int g_currentSlot = 0;
std::int16_t g_resourceError = 0;
std::int16_t g_memoryError = 0;
// Blocks made by NewHandle and not yet freed, so that releasing one twice is harmless.
std::unordered_set<Handle> g_liveHandles;

// Frees a block made by NewHandle; false, freeing nothing, for one freed before.
bool FreeLiveHandle(Handle handle) {
  if (g_liveHandles.erase(handle) == 0) return false;
  std::free(handle);
  return true;
}

// The handle of one reference's data, read from the file on first use and kept.
Handle LoadReference(OpenResourceFile& file, std::size_t typeIndex, std::size_t refIndex) {
  Handle& slot = file.loaded[typeIndex][refIndex];
  if (slot) return slot;
  const Atlas::ResourceReference& reference = file.layout.types[typeIndex].references[refIndex];
  if (const auto shared = file.byDataOffset.find(reference.dataOffset); shared != file.byDataOffset.end())
    return slot = shared->second;
  const std::optional<Atlas::ResourceDataExtent> extent = Atlas::LocateResourceData(*file.source, file.layout, reference);
  if (!extent) return nullptr;
  // Overlapping blocks could otherwise claim far more memory than the file holds.
  if (file.claimed + extent->length > Atlas::ResourceClaimLimit(file.source->Size())) return nullptr;
  Handle handle = NewHandle(extent->length);
  if (MemoryError() != 0 || !handle) return nullptr;
  if (!file.source->ReadAt(extent->offset, handle->data, extent->length)) {
    FreeLiveHandle(handle);
    return nullptr;
  }
  file.claimed += extent->length;
  file.byDataOffset.emplace(reference.dataOffset, handle);
  slot = handle;
  return handle;
}

// Takes a loaded block out of a file's tables; true when the file held it.
bool Forget(OpenResourceFile& file, Handle handle) {
  bool held = false;
  for (std::vector<Handle>& handles : file.loaded)
    for (Handle& slot : handles)
      if (slot == handle) {
        slot = nullptr;
        held = true;
      }
  if (held) {
    file.claimed -= handle->size;
    std::erase_if(file.byDataOffset, [handle](const auto& entry) { return entry.second == handle; });
  }
  return held;
}

std::optional<std::size_t> FindType(const OpenResourceFile& file, FourCC type) {
  for (std::size_t t = 0; t < file.layout.types.size(); ++t)
    if (file.layout.types[t].type == type) return t;
  return std::nullopt;
}

std::optional<std::size_t> FindId(const ResourceTypeList& list, int id) {
  for (std::size_t i = 0; i < list.references.size(); ++i)
    if (list.references[i].id == id) return i;
  return std::nullopt;
}

}  // namespace

int OpenResourceFileByName(const std::string& path) {
  g_resourceError = 0;
  struct stat st;
  int slot = 0;
  while (slot < kMaxOpenResourceFiles && g_files[slot]) ++slot;
  // Ten open files is the table's limit: this open fails, the program goes on.
  if (slot == kMaxOpenResourceFiles || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    g_resourceError = kResourceFileOpenErr;
    return 0;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    g_resourceError = kResourceFileOpenErr;
    return 0;
  }
  auto file = std::make_unique<OpenResourceFile>();
  file->path = path;
  struct stat opened;
  ::fstat(fd, &opened);
  file->source = std::make_unique<FileSource>(fd, std::uint64_t(opened.st_size));
  std::optional<ResourceForkLayout> layout = Atlas::ReadResourceForkLayout(*file->source);
  if (!layout) {
    g_resourceError = kResourceFileOpenErr;
    return 0;
  }
  file->layout = std::move(*layout);
  file->loaded.resize(file->layout.types.size());
  for (std::size_t t = 0; t < file->layout.types.size(); ++t) {
    file->loaded[t].assign(file->layout.types[t].references.size(), nullptr);
    for (std::size_t i = 0; i < file->loaded[t].size(); ++i)
      if (file->layout.types[t].references[i].attributes & Atlas::kResourcePreload) LoadReference(*file, t, i);
  }
  g_files[slot] = std::move(file);
  g_currentSlot = slot;
  return slot + 1;
}

int OpenResourceFileAt(const Atlas::FS_Locator& file) { return OpenResourceFileByName(file.PathString()); }

ResourceFileScope::ResourceFileScope(const Atlas::FS_Locator& file)
    : previous_(CurrentResourceFile()), reference_(OpenResourceFileAt(file)) {}

ResourceFileScope::~ResourceFileScope() {
  if (reference_ != 0) CloseResourceFile(reference_);
  UseResourceFile(previous_);
}

void CloseResourceFile(int referenceNumber) {
  if (referenceNumber < 1 || referenceNumber > kMaxOpenResourceFiles) return;
  std::unique_ptr<OpenResourceFile>& file = g_files[referenceNumber - 1];
  if (!file) return;
  for (const auto& [offset, handle] : file->byDataOffset) FreeLiveHandle(handle);
  file.reset();
}

void UseResourceFile(int referenceNumber) {
  if (referenceNumber >= 1 && referenceNumber <= kMaxOpenResourceFiles) g_currentSlot = referenceNumber - 1;
}

int CurrentResourceFile() { return g_currentSlot + 1; }

Handle GetResourceInCurrentFile(FourCC type, int id) {
  g_resourceError = 0;
  OpenResourceFile* file = g_files[g_currentSlot].get();
  if (file) {
    if (const auto t = FindType(*file, type)) {
      if (const auto i = FindId(file->layout.types[*t], id)) return LoadReference(*file, *t, *i);
    }
  }
  g_resourceError = kResourceNotFoundErr;
  return nullptr;
}

Handle GetResource(FourCC type, int id) {
  for (int slot = kMaxOpenResourceFiles - 1; slot >= 0; --slot) {
    OpenResourceFile* file = g_files[slot].get();
    if (!file) continue;
    const auto t = FindType(*file, type);
    if (!t) continue;
    const auto i = FindId(file->layout.types[*t], id);
    if (!i) continue;
    Handle handle = LoadReference(*file, *t, *i);
    if (!handle) g_resourceError = kResourceBadDataErr;
    return handle;
  }
  g_resourceError = kResourceNotFoundErr;
  return nullptr;
}

Handle GetResourceCurrentFile(FourCC type, int index) {
  OpenResourceFile* file = g_files[g_currentSlot].get();
  if (!file || index < 1) return nullptr;
  const auto t = FindType(*file, type);
  if (!t || std::size_t(index) > file->layout.types[*t].references.size()) return nullptr;
  return LoadReference(*file, *t, std::size_t(index - 1));
}

Handle GetResourceAllFiles(FourCC type, int index) {
  if (index < 1) return nullptr;
  std::size_t remaining = std::size_t(index);
  for (auto& file : g_files) {
    if (!file) continue;
    const auto t = FindType(*file, type);
    if (!t) continue;
    const std::size_t count = file->layout.types[*t].references.size();
    if (remaining <= count) return LoadReference(*file, *t, remaining - 1);
    remaining -= count;
  }
  return nullptr;
}

void ReleaseResource(Handle handle) {
  bool held = false;
  if (handle) {
    for (auto& file : g_files)
      if (file && Forget(*file, handle)) held = true;
  }
  if (!held) g_resourceError = kResourceNotLoadedErr;
  // A block released before is gone already: releasing it again does nothing.
  FreeLiveHandle(handle);
}

Handle NewHandle(std::uint32_t size) {
  void* block = std::malloc(sizeof(HandleHeader) + size);
  Handle handle = static_cast<Handle>(block);
  if (block) {
    try {
      g_liveHandles.insert(handle);
    } catch (const std::bad_alloc&) {
      std::free(block);
      block = nullptr;
    }
  }
  if (!block) {
    g_memoryError = kMemFullErr;
    return nullptr;
  }
  handle->data = reinterpret_cast<std::uint8_t*>(handle + 1);
  handle->size = size;
  g_memoryError = 0;
  return handle;
}

std::uint32_t GetHandleSize(Handle handle) {
  if (!handle) {
    g_memoryError = kNilHandleErr;
    return 0;
  }
  return handle->size;
}

std::int16_t DisposeHandle(Handle handle) {
  // A null block, or one freed before, is reported and left alone.
  if (!handle || !g_liveHandles.contains(handle)) {
    g_memoryError = kMemWZErr;
    return kMemWZErr;
  }
  // A resource disposed of directly is not handed out again.
  for (auto& file : g_files)
    if (file) Forget(*file, handle);
  FreeLiveHandle(handle);
  return 0;
}

Handle ResourceOfData(const void* data) {
  if (!data) return nullptr;
  return reinterpret_cast<Handle>(const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(data)) - sizeof(HandleHeader));
}

std::int16_t ResourceError() { return g_resourceError; }
std::int16_t MemoryError() { return g_memoryError; }
