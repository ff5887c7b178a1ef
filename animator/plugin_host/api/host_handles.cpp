/*
 * Keeps one process-wide table from ids to objects, with a second map from owners to their
 * dependents. The public functions take gLock and the helpers ending in Locked expect it held,
 * because the mutex is not recursive. Removal works in two steps: entries leave both maps under
 * the lock, then the owned objects are destroyed after it is released, so a deleter may itself use
 * handles.
 */
#include "animator/plugin_host/api/host_handles.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct Entry {
  Atlas::FourCC kind;
  void* object;
  HostHandleDeleter destroy;
  std::uint32_t owner;
  bool inJob;  // added while a job ran
};

std::mutex gLock;
std::unordered_map<std::uint32_t, Entry> gHandles;
std::unordered_multimap<std::uint32_t, std::uint32_t> gDependents;  // owner -> handle
// Starts at 1, as 0 stands for no handle.
std::uint32_t gNext = 1;
bool gInJob = false;

// With an owner, only its dependents are searched; without one, the whole table is scanned for
// handles that have no owner. The at() relies on both maps being changed together.
std::uint32_t FindLocked(Atlas::FourCC kind, const void* object, std::uint32_t owner) {
  if (owner != 0) {
    auto [first, last] = gDependents.equal_range(owner);
    for (auto it = first; it != last; ++it) {
      const Entry& e = gHandles.at(it->second);
      if (e.kind == kind && e.object == object) return it->second;
    }
    return 0;
  }
  for (const auto& [handle, e] : gHandles)
    if (e.kind == kind && e.object == object && e.owner == 0) return handle;
  return 0;
}

std::uint32_t AddLocked(Atlas::FourCC kind, void* object, HostHandleDeleter destroy, std::uint32_t owner) {
  if (!object) return 0;
  // A dependent of a dead owner would never be swept with it, so it is refused.
  if (owner != 0 && !gHandles.count(owner)) return 0;
  // Leaves at least one nonzero id free, so the search below ends. After 0xFFFFFFFF the counter
  // wraps to 0, which is skipped.
  if (gHandles.size() >= 0xFFFFFFFEu) return 0;
  while (gNext == 0 || gHandles.count(gNext)) ++gNext;
  const std::uint32_t handle = gNext++;
  gHandles[handle] = {kind, object, destroy, owner, gInJob};
  if (owner != 0) gDependents.emplace(owner, handle);
  return handle;
}

// Takes the handle and every dependent out of the table; the owned ones
// come back, dependents first, to be destroyed outside the lock.
void RemoveLocked(std::uint32_t handle, std::vector<Entry>& owned) {
  auto it = gHandles.find(handle);
  if (it == gHandles.end()) return;
  // Copied because the erase destroys the table's entry, while owner and deleter are still needed
  // below.
  const Entry entry = it->second;
  gHandles.erase(it);
  // The ids are gathered first, since the recursive calls change gDependents too.
  std::vector<std::uint32_t> children;
  auto [first, last] = gDependents.equal_range(handle);
  for (auto d = first; d != last; ++d) children.push_back(d->second);
  gDependents.erase(handle);
  // Unlinks the handle from an owner that stays. During recursion the owner's list is already gone
  // and nothing is found.
  if (entry.owner != 0) {
    auto [f, l] = gDependents.equal_range(entry.owner);
    for (auto d = f; d != l; ++d)
      if (d->second == handle) {
        gDependents.erase(d);
        break;
      }
  }
  for (std::uint32_t child : children) RemoveLocked(child, owned);
  // Added after the children: if owned handle 5 has owned dependent 6, and 6 has owned dependent
  // 7, the order is 7, 6, 5. Borrowed entries just vanish.
  if (entry.destroy) owned.push_back(entry);
}

void DestroyAll(const std::vector<Entry>& owned) {
  for (const Entry& e : owned) e.destroy(e.object);
}

}  // namespace

std::uint32_t HostHandleAdd(Atlas::FourCC kind, void* object, HostHandleDeleter destroy, std::uint32_t owner) {
  std::lock_guard<std::mutex> lock(gLock);
  return AddLocked(kind, object, destroy, owner);
}

void* HostHandleGet(Atlas::FourCC kind, std::uint32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gHandles.find(handle);
  return it != gHandles.end() && it->second.kind == kind ? it->second.object : nullptr;
}

std::uint32_t HostHandleOwner(std::uint32_t handle) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gHandles.find(handle);
  return it != gHandles.end() ? it->second.owner : 0;
}

std::uint32_t HostHandleFind(Atlas::FourCC kind, const void* object, std::uint32_t owner) {
  std::lock_guard<std::mutex> lock(gLock);
  return FindLocked(kind, object, owner);
}

std::uint32_t HostHandleLend(Atlas::FourCC kind, void* object, std::uint32_t owner) {
  std::lock_guard<std::mutex> lock(gLock);
  // Search and add share one lock, so two simultaneous calls cannot register the same object
  // twice. The handle found may also be an owned one.
  if (const std::uint32_t found = FindLocked(kind, object, owner)) return found;
  return AddLocked(kind, object, nullptr, owner);
}

void* HostHandleRemove(Atlas::FourCC kind, std::uint32_t handle) {
  std::vector<Entry> owned;
  void* object = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gHandles.find(handle);
    if (it == gHandles.end() || it->second.kind != kind) return nullptr;
    object = it->second.object;
    it->second.destroy = nullptr;  // the caller takes the object
    RemoveLocked(handle, owned);
  }
  // Owned dependents are destroyed before the caller receives the object, which is therefore still
  // alive while their deleters run.
  DestroyAll(owned);
  return object;
}

bool HostHandleDestroy(std::uint32_t handle, const Atlas::FourCC* kinds, int kindCount) {
  std::vector<Entry> owned;
  {
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gHandles.find(handle);
    // A null deleter marks a borrowed handle, which is refused whatever its kind.
    if (it == gHandles.end() || !it->second.destroy) return false;
    bool listed = false;
    for (int i = 0; i < kindCount; ++i) listed = listed || kinds[i] == it->second.kind;
    if (!listed) return false;
    RemoveLocked(handle, owned);
  }
  DestroyAll(owned);
  return true;
}

std::size_t HostHandleCount() {
  std::lock_guard<std::mutex> lock(gLock);
  return gHandles.size();
}

void HostHandleBeginJob() {
  std::lock_guard<std::mutex> lock(gLock);
  // A flag, not a depth: AddLocked copies it into each new entry, and the next end clears it.
  gInJob = true;
}

std::size_t HostHandleEndJob() {
  std::vector<Entry> owned;
  std::size_t before = 0, after = 0;
  {
    std::lock_guard<std::mutex> lock(gLock);
    gInJob = false;
    before = gHandles.size();
    // Collected before removal, because RemoveLocked erases from the map this loop walks.
    std::vector<std::uint32_t> left;
    for (const auto& [handle, e] : gHandles)
      if (e.inJob) left.push_back(handle);
    // A handle may already have gone with its owner.
    for (std::uint32_t handle : left) RemoveLocked(handle, owned);
    after = gHandles.size();
  }
  DestroyAll(owned);
  // Counts dependents and borrowed handles as well: a leftover dialog with two lent controls gives
  // 3. Both sizes are taken under the lock, before any deleter runs.
  return before - after;
}
