#include "animator/plugin_host/plugin_libraries.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "animator/plugin_host/host_callbacks.h"
#include "base/files/shared_library.h"

namespace {
std::vector<PlugInRecord>& Records() {
  static std::vector<PlugInRecord> records;
  return records;
}

const PlugInRecord* RecordAt(std::int32_t index) {
  if (index < 1 || index > std::int32_t(Records().size())) return nullptr;
  return &Records()[std::size_t(index - 1)];
}
}  // namespace

std::int32_t PlugInFindLibrary(std::uint32_t kind, const Atlas::FS_Locator& location) {
  const std::vector<PlugInRecord>& records = Records();
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].kind == kind && records[i].location.Equals(location)) return std::int32_t(i + 1);
  return 0;
}

namespace {
// Opening a named pipe or a device would wait on it, possibly for ever; a
// name that does not resolve is left to the loader's own words.
bool NotARegularFile(const Atlas::FS_Locator& location) {
  struct stat st;
  return ::stat(location.PathString().c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}
}  // namespace

bool PlugInLoadLibrary(const Atlas::FS_Locator& location, PlugInRecord& record, std::string* reason) {
  if (NotARegularFile(location)) {
    if (reason) *reason = "not a regular file";
    return false;
  }
  try {
    record.library = std::make_unique<Atlas::SharedLibrary>(location);
  } catch (const std::exception&) {
    // The loader's own words: the last dl failure of this thread.
    const char* error = ::dlerror();
    if (reason) *reason = error ? error : "the library could not be loaded";
    return false;
  }
  for (const char* name : {"Main", "main", "MAIN"}) {
    if (void* address = record.library->GetProcAddress(name)) {
      record.entry = reinterpret_cast<PlugInEntryProc>(address);
      break;
    }
  }
  if (!record.entry) {
    if (reason) *reason = "the library exports no entry \"Main\", \"main\" or \"MAIN\"";
    return false;
  }
  record.location = location;
  record.homeFolder = location;
  record.homeFolder.RemoveLeaf();
  return true;
}

std::int32_t PlugInAddLibrary(std::uint32_t kind, const Atlas::FS_Locator& location) {
  PlugInRecord record;
  std::string reason;
  if (!PlugInLoadLibrary(location, record, &reason)) {
    std::fprintf(stderr, "plug-in %s not loaded: %s\n", location.PathString().c_str(), reason.c_str());
    return 0;
  }
  record.kind = kind;
  Records().push_back(std::move(record));
  return std::int32_t(Records().size());
}

std::int32_t PlugInLibraryFor(std::uint32_t kind, const Atlas::FS_Locator& location) {
  if (const std::int32_t index = PlugInFindLibrary(kind, location)) return index;
  return PlugInAddLibrary(kind, location);
}

PlugInEntryProc PlugInGetEntry(std::int32_t libraryIndex) {
  const PlugInRecord* record = RecordAt(libraryIndex);
  return record ? record->entry : nullptr;
}

const Atlas::FS_Locator* PlugInGetHomeFolder(std::int32_t libraryIndex) {
  const PlugInRecord* record = RecordAt(libraryIndex);
  return record ? &record->homeFolder : nullptr;
}

std::int32_t PlugInLibraryCount() { return std::int32_t(Records().size()); }

void PlugInUnloadAll() {
  PlugInStatusClose();
  Records().clear();
}
