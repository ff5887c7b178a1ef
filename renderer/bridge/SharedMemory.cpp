/*
 * Creates, opens and maps POSIX shared memory objects, tracked in one process-wide table of names,
 * descriptors and views. InitSharedMemFile only creates an object; MapSharedFile maps it through
 * the stored descriptor, or opens by name an object another process created. AllocateTempSharedMem
 * does both steps for the temporary block. Views are released by address, which also frees the
 * slot, while removing the system name is a separate step. The table has no lock, so calls from
 * several threads must not overlap.
 */
#include "renderer/bridge/SharedMemory.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

struct MappingSlot {
  void* view = nullptr;
  std::uint64_t size = 0;
  int handle = -1;
  std::string name;
};

struct MapFileTable {
  MappingSlot slots[kMappingSlots];
  int used = 0;
  std::string home;
};

MapFileTable& Table() {
  static MapFileTable table;
  return table;
}

// Object names are files of one folder: "/" plus at most NAME_MAX bytes,
// and semaphores take four more for their "sem." prefix.
constexpr std::size_t kMaxObjectName = NAME_MAX - 4;

// The hash becomes part of long object names, so processes that share a block must use the same
// constants.
std::uint64_t Fnv1a(const char* s) {
  std::uint64_t h = 1469598103934665603ull;
  for (; *s; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 1099511628211ull;
  return h;
}

// With 4096-byte pages 5000 becomes 8192 and 0 stays 0. A size so large that the addition wraps
// also gives 0, which AllocateTempSharedMem refuses.
std::uint64_t PageRounded(std::uint64_t size) {
  std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

int FindSlot(const char* name) {
  MapFileTable& t = Table();
  for (int i = 0; i < t.used; ++i)
    if (t.slots[i].name == name) return i;
  return -1;
}

int FindView(const void* view) {
  MapFileTable& t = Table();
  // Slots that are created but not yet mapped hold a null view, so null must not be searched for.
  if (!view) return -1;
  for (int i = 0; i < t.used; ++i)
    if (t.slots[i].view == view) return i;
  return -1;
}

// The caller must have checked that a slot is free; there is no bounds check here.
int AddSlot(const char* name, int handle) {
  MapFileTable& t = Table();
  MappingSlot& s = t.slots[t.used];
  s = MappingSlot{};
  s.handle = handle;
  s.name = name;
  return t.used++;
}

// The other process sizes the block: a view reaching past its end would
// fault on first access, so a block (or an earlier view) smaller than the
// request gives null.
bool BlockHolds(int handle, std::uint64_t size) {
  struct stat st;
  return fstat(handle, &st) == 0 && st.st_size >= 0 && static_cast<std::uint64_t>(st.st_size) >= size;
}

// A slot is mapped once, at the size of the first request. Later requests up to that size get the
// same view, and a larger one gets null: after 4096 bytes, asking for 8192 fails.
void* MapSlot(int index, std::uint64_t size) {
  MappingSlot& s = Table().slots[index];
  if (!s.view) {
    if (!BlockHolds(s.handle, size)) return nullptr;
    void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, s.handle, 0);
    if (view != MAP_FAILED) {
      s.view = view;
      s.size = size;
    }
  }
  return s.size >= size ? s.view : nullptr;
}

void DropSlot(int index) {
  MapFileTable& t = Table();
  MappingSlot& s = t.slots[index];
  if (s.view) munmap(s.view, s.size);
  if (s.handle >= 0) close(s.handle);
  // Closing the gap keeps the used slots contiguous for the searches, but moves the later ones:
  // after slot 0 is dropped, slot 1 becomes 0. A slot number kept from before is then out of date.
  for (int i = index; i + 1 < t.used; ++i) t.slots[i] = std::move(t.slots[i + 1]);
  t.slots[--t.used] = MappingSlot{};
}

}  // namespace

std::string ConvertName(const char* name) {
  std::string converted = "/";
  for (const char* p = name; *p; ++p) converted.push_back(*p == '/' ? '_' : *p);
  if (converted.size() <= kMaxObjectName) return converted;
  char hash[24];
  std::snprintf(hash, sizeof hash, "/%016llx", static_cast<unsigned long long>(Fnv1a(name)));
  // With a limit of 251 the hash part takes 17 characters and the underscore 1, leaving the last
  // 233 of the name. The hash covers the whole unconverted name, so long names with equal endings
  // still differ.
  std::size_t keep = kMaxObjectName - std::strlen(hash) - 1;
  return std::string(hash) + "_" + converted.substr(converted.size() - keep);
}

void SetHomePathSharedMem(const char* path) { Table().home = path ? path : ""; }
const char* GetHomePathSharedMem() { return Table().home.c_str(); }
std::string TempSharedMemName() { return Table().home + "Temp64"; }

bool InitSharedMemFile(const char* name, std::uint64_t size) {
  MapFileTable& t = Table();
  // A name already in the table counts as created, and its block keeps its size.
  if (FindSlot(name) >= 0) return true;
  if (t.used == kMappingSlots || size == 0) return false;
  const std::string object = ConvertName(name);
  // Removes a leftover object so that O_EXCL can succeed. A process that still maps the old one
  // keeps its memory but no longer shares it with new openers.
  shm_unlink(object.c_str());
  int handle = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (handle < 0) return false;
  if (ftruncate(handle, static_cast<off_t>(size)) != 0) {
    close(handle);
    shm_unlink(object.c_str());
    return false;
  }
  AddSlot(name, handle);
  return true;
}

void* MapSharedFile(const char* name, std::uint64_t size, int* slot) {
  MapFileTable& t = Table();
  int index = FindSlot(name);
  // Stays -1 if the object cannot be opened or is too small. If only the mapping fails, the slot
  // is valid although the result is null.
  if (slot) *slot = index;
  if (index < 0) {
    if (t.used == kMappingSlots) return nullptr;
    int handle = shm_open(ConvertName(name).c_str(), O_RDWR, 0);
    if (handle < 0) return nullptr;
    if (!BlockHolds(handle, size)) {
      close(handle);
      return nullptr;
    }
    index = AddSlot(name, handle);
    if (slot) *slot = index;
  }
  return MapSlot(index, size);
}

void* AllocateTempSharedMem(std::uint64_t size) {
  MapFileTable& t = Table();
  std::string name = TempSharedMemName();
  std::uint64_t rounded = PageRounded(size);
  if (rounded == 0 || rounded > 0xFFFFFFFFull) return nullptr;  // the host maps it with a 32-bit size
  // While the temporary block is still held, a second call gets the same view, or null if it asks
  // for more than was mapped.
  int index = FindSlot(name.c_str());
  if (index < 0) {
    if (t.used == kMappingSlots) return nullptr;
    std::string object = ConvertName(name.c_str());
    int handle = shm_open(object.c_str(), O_RDWR | O_CREAT, 0600);
    if (handle < 0) return nullptr;
    if (ftruncate(handle, static_cast<off_t>(rounded)) != 0) {
      close(handle);
      shm_unlink(object.c_str());
      return nullptr;
    }
    index = AddSlot(name.c_str(), handle);
  }
  return MapSlot(index, rounded);
}

void UnmapSharedMem(void* view) {
  int index = FindView(view);
  if (index >= 0) DropSlot(index);
}

void ReleaseTempSharedMem(void* view) {
  int index = FindView(view);
  if (index < 0) return;
  // The name is copied because DropSlot overwrites the slot. Taking it from there also finds the
  // right object if the home path has changed since.
  std::string name = Table().slots[index].name;
  DropSlot(index);
  UnlinkSharedMem(name.c_str());
}

int DeleteSharedMemFile(int slot) {
  if (slot < 0 || slot >= Table().used) return -1;
  // Only the system name goes; the slot, its descriptor and its view stay usable until
  // UnmapSharedMem. The result is 0, an errno value, or -1 for a slot not in use.
  return shm_unlink(ConvertName(Table().slots[slot].name.c_str()).c_str()) == 0 ? 0 : errno;
}

int SharedMemSlotsInUse() { return Table().used; }

bool UnlinkSharedMem(const char* name) { return shm_unlink(ConvertName(name).c_str()) == 0; }
