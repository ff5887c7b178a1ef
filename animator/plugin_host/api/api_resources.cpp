// Resource files: opened through file references, looked up in that file
// alone.  The data handed out are the resource manager's own bytes; the
// host remembers which it handed out, so a release names one of those or
// nothing (a plug-in's pointer is never taken on trust).
#include <map>
#include <memory>

#include "animator/plugin_host/api/file_refs.h"
#include "animator/plugin_host/api/resource_files.h"
#include "base/files/resource_file.h"

using namespace HostApi;

namespace {

struct ResourceFileCell {
  int reference = 0;
};

struct HandedOut {
  Handle handle;
  int reference;
};

std::map<const void*, HandedOut>& Given() {
  static std::map<const void*, HandedOut> given;
  return given;
}

void CloseCell(void* object) {
  auto* cell = static_cast<ResourceFileCell*>(object);
  // The file's blocks go with it.
  std::erase_if(Given(), [cell](const auto& entry) { return entry.second.reference == cell->reference; });
  CloseResourceFile(cell->reference);
  delete cell;
}

}  // namespace

namespace HostApi {

int ReferenceOf(TW_ResourceFileRef file) {
  const auto* cell = Object<ResourceFileCell>(kResourceFileKind, file);
  return cell ? cell->reference : 0;
}

CurrentResourceScope::CurrentResourceScope(int referenceNumber) : previous_(CurrentResourceFile()) {
  UseResourceFile(referenceNumber);
}

CurrentResourceScope::~CurrentResourceScope() { UseResourceFile(previous_); }

}  // namespace HostApi

extern "C" {

TW_ResourceFileRef TW_OpenResourceFile(TW_FileRef file) {
  return Guarded<TW_ResourceFileRef>(nullptr, [&]() -> TW_ResourceFileRef {
    const FileRefRecord* f = FileOf(file);
    if (!f) return nullptr;
    const int previous = CurrentResourceFile();
    const int reference = OpenResourceFileAt(LocatorOf(*f));
    UseResourceFile(previous);  // opening made it current
    if (reference == 0) return nullptr;
    auto cell = std::make_unique<ResourceFileCell>();
    cell->reference = reference;
    const std::uint32_t id = HostHandleAdd(kResourceFileKind, cell.get(), CloseCell);
    if (id == 0) {
      CloseResourceFile(reference);
      return nullptr;
    }
    cell.release();
    return ToHandle<TW_ResourceFileRef>(id);
  });
}

void TW_CloseResourceFile(TW_ResourceFileRef file) {
  Guarded([&] { HostHandleDestroy(Id(file), &kResourceFileKind, 1); });
}

void* TW_GetResource(TW_ResourceFileRef file, std::uint32_t type, std::int32_t id, std::int32_t* size) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    const int reference = ReferenceOf(file);
    if (reference == 0) return nullptr;
    Handle handle = nullptr;
    {
      CurrentResourceScope current(reference);
      handle = GetResourceInCurrentFile(type, id);
    }
    if (!handle) {
      if (size) *size = 0;
      return nullptr;
    }
    Given()[handle->data] = {handle, reference};
    if (size) *size = std::int32_t(GetHandleSize(handle));
    return handle->data;
  });
}

std::int32_t TW_ReleaseResource(void* data) {
  return Guarded<std::int32_t>(0, [&]() -> std::int32_t {
    auto it = Given().find(data);
    if (it == Given().end()) return 0;
    const Handle handle = it->second.handle;
    Given().erase(it);
    ReleaseResource(handle);
    // The manager leaves an earlier lookup's error standing on success.
    return ResourceError() == kResourceNotLoadedErr ? kResourceNotLoadedErr : 0;
  });
}

}  // extern "C"
