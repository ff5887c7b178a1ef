/*
 * Keeps one table from 32-bit ids to object pointers, shared by all three functions under one
 * mutex. An entry stays until it is removed with the kind it was added under; the table holds bare
 * pointers and frees no object.
 */
#include "plugins/api/host_handles.h"

#include <mutex>
#include <unordered_map>

namespace {

struct Entry {
  Atlas::FourCC kind;
  void* object;
};

std::mutex gLock;
std::unordered_map<std::uint32_t, Entry> gHandles;
std::uint32_t gNext = 1;

}  // namespace

std::uint32_t HostHandleAdd(Atlas::FourCC kind, void* object) {
  if (!object) return 0;
  std::lock_guard<std::mutex> lock(gLock);
  // Guarantees that a nonzero id is still free, so the search below ends.
  if (gHandles.size() >= 0xFFFFFFFEu) return 0;
  // Ids are not reused at once: a stale handle finds nothing.
  while (gNext == 0 || gHandles.count(gNext)) ++gNext;
  const std::uint32_t handle = gNext++;
  gHandles[handle] = {kind, object};
  return handle;
}

void* HostHandleGet(Atlas::FourCC kind, std::uint32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gHandles.find(handle);
  return it != gHandles.end() && it->second.kind == kind ? it->second.object : nullptr;
}

void* HostHandleRemove(Atlas::FourCC kind, std::uint32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gHandles.find(handle);
  if (it == gHandles.end() || it->second.kind != kind) return nullptr;
  void* object = it->second.object;
  gHandles.erase(it);
  return object;
}
