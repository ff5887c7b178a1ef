// The control file's file-name table: loading it and turning entries into records.
//
// An entry stores a path as components.  They are joined with "/"; a folder
// entry gets a trailing "/".  A drive component ("C:") of a file written on
// Windows stands for the root: it is dropped and its separator kept, so
// C:\job\a.img reads as /job/a.img.  An absolute POSIX path is stored with an
// empty first component.  The writer is animator/handoff/file_table_builder.cpp;
// of its usage word only the low byte's bits 0-2 are read here (output,
// folder, temporary), so plug-in and shader data entries are input files.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFileInternal.h"

namespace {

constexpr std::uint32_t kTableMark = 1002;
constexpr std::uint8_t kEntryFolder = 0x02;
constexpr std::uint8_t kEntryRelative = 0x04;

bool IsDrive(const unsigned char* bytes, std::uint32_t length) {
  return length == 2 && bytes[1] == ':' &&
         ((bytes[0] >= 'A' && bytes[0] <= 'Z') || (bytes[0] >= 'a' && bytes[0] <= 'z'));
}

// Joins count components starting at pos; false when one runs past the table.
bool JoinComponents(const unsigned char* table, std::uint64_t size, std::uint64_t* pos, std::uint32_t count,
                    bool folder, std::string* out) {
  out->clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (*pos + 2 > size) return false;
    std::uint32_t length = Atlas::LoadBE16(table + *pos);
    if (*pos + 2 + length > size) return false;
    const unsigned char* bytes = table + *pos + 2;
    if (i > 0) out->push_back('/');
    if (!(i == 0 && IsDrive(bytes, length))) out->append(reinterpret_cast<const char*>(bytes), length);
    *pos += 2 + length;
  }
  if (folder) out->push_back('/');
  return true;
}

struct ResolvedEntry {
  std::string path;  // resolved path
  std::string name;  // the first path when a replacement path exists, else empty
  bool hasName = false;
};

bool ResolveEntry(const UFFileRec* control, std::int32_t index, ResolvedEntry* entry) {
  const unsigned char* table = control ? control->table : nullptr;
  std::uint64_t size = GetBlockSize(table);
  if (size < 8 || Atlas::LoadBE32(table) != kTableMark) return false;
  std::uint32_t count = Atlas::LoadBE32(table + 4);
  if (index < 0 || static_cast<std::uint32_t>(index) >= count) return false;
  std::uint64_t slot = 8 + 4 * std::uint64_t(index);
  if (slot + 4 > size) return false;
  std::uint64_t offset = Atlas::LoadBE32(table + slot);
  if (offset + 31 >= size) return false;
  std::uint8_t flags = table[offset + 7];
  std::uint32_t components = Atlas::LoadBE32(table + offset + 23);
  std::uint64_t pos = offset + 27;
  std::string first;
  if (!JoinComponents(table, size, &pos, components, flags & kEntryFolder, &first)) return false;
  std::string entryPath = first;
  entry->hasName = false;
  if (size - pos >= 5) {
    std::uint32_t replacement = Atlas::LoadBE32(table + pos);
    pos += 4;
    if (replacement != 0) {
      if (!JoinComponents(table, size, &pos, replacement, flags & kEntryFolder, &entryPath)) return false;
      entry->name = first;
      entry->hasName = true;
    }
  }
  if (flags & kEntryRelative) {
    const char* temp = UFGetTempFolderPath();
    const char* slash = std::strrchr(temp, '/');
    entry->path.assign(temp, slash ? static_cast<std::size_t>(slash - temp) + 1 : 0);
    entry->path += UFLastComponent(entryPath.c_str());
  } else if (entryPath.empty() || UFHasFolderPart(entryPath.c_str())) {
    entry->path = entryPath;
  } else {
    entry->path = std::string(UFGetDefaultPath()) + entryPath;  // a bare name lies in the home folder
  }
  return true;
}

UFFileRec* RecordFor(const ResolvedEntry& entry) {
  UFFileRec* file = UFAllocateFile();
  if (!file) return nullptr;
  file->path = UFDupString(entry.path.c_str(), 2);
  file->name = file->path ? UFDupString(entry.hasName ? entry.name.c_str() : entry.path.c_str(), 1) : nullptr;
  if (!file->name) {
    UFReleaseFile(file);
    return nullptr;
  }
  UFPathToFSSpec(file);
  return file;
}

}  // namespace

bool UFGetReference(const UFFileRec* control, std::int32_t index, UFFileRec** out) {
  *out = nullptr;
  ResolvedEntry entry;
  if (!ResolveEntry(control, index, &entry)) {
    UEInternalError(kFileLayerTag, 26, index, control);
    return false;
  }
  *out = RecordFor(entry);
  return *out != nullptr;
}

bool UFGetTempFolder(const UFFileRec* control, std::int32_t index, UFFileRec** out) {
  return UFGetReference(control, index, out);
}

bool UFDeleteReference(const UFFileRec* control, std::int32_t index, UFFileRec** out) {
  if (out) *out = nullptr;
  ResolvedEntry entry;
  if (!ResolveEntry(control, index, &entry)) return false;
  UFFileRec* file = RecordFor(entry);
  if (!file) return false;
  const bool removed = unlink(file->path) == 0;
  if (removed) UFNoteDeleted(file->path);
  bool deleted = removed || errno == ENOENT;
  if (!deleted) UFReportErrno(30, file);
  if (out) {
    *out = file;
  } else {
    UFReleaseFile(file);
  }
  return deleted;
}

bool UFSetupControlFile(UFFileRec* control) {
  UFOpenR(control);
  if (UEAborted()) return false;
  unsigned char header[56];
  std::uint64_t n = UFRead(control, header, sizeof header);
  if (!UEAborted() && n < sizeof header) UESystemError(kFileLayerTag, 15, static_cast<std::int32_t>(n), control);
  if (!UEAborted()) {
    std::uint32_t creator = Atlas::LoadBE32(header + 44);
    if (creator != Atlas::MakeFourCC("TWDC")) UEInternalError(kFileLayerTag, 18, static_cast<std::int32_t>(creator), control);
  }
  if (!UEAborted()) {
    std::uint32_t length = Atlas::LoadBE32(header + 16);
    std::uint32_t offset = Atlas::LoadBE32(header + 20);
    UFSetPos(control, offset);
    // The length comes from the file: what the file cannot hold is never allocated.
    const std::int64_t size = UFGetSize(control);
    const std::uint64_t available = size > offset ? static_cast<std::uint64_t>(size - offset) : 0;
    if (!UEAborted() && length > available)
      UESystemError(kFileLayerTag, 15, static_cast<std::int32_t>(available), control);
    if (!UEAborted() && length != 0) {
      control->table = static_cast<unsigned char*>(AllocateMemoryBlock(length));
      if (!control->table) {
        UEMemoryError(kFileLayerTag, 19, length, control);
      } else {
        n = UFRead(control, control->table, length);
        if (!UEAborted() && n < length) UESystemError(kFileLayerTag, 15, static_cast<std::int32_t>(n), control);
      }
    }
    if (UEAborted()) {
      ReleaseMemoryBlock(control->table);
      control->table = nullptr;
    }
  }
  UFClose(control);
  return !UEAborted();
}
