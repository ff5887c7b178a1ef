#include "base/record_pool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/container_exceptions.h"

namespace Atlas {

namespace {

constexpr std::int32_t kGrowth = 32;

std::size_t Offset(const RecordPool& pool, std::int32_t slot) { return std::size_t(slot - 1) * std::size_t(pool.recordSize); }

// Grows the handle table and the record buffer by 32 each; the new handles
// are free and reserve new slots.
void AddHandles(RecordPool& pool) {
  std::vector<std::int32_t> handles = pool.handles;
  handles.reserve(handles.size() + kGrowth);
  for (std::int32_t i = 1; i <= kGrowth; ++i) handles.push_back(-(pool.slotCapacity + i));
  pool.records.resize(pool.records.size() + std::size_t(kGrowth) * std::size_t(pool.recordSize));
  pool.handles.swap(handles);
  pool.slotCapacity += kGrowth;
  pool.hint = pool.handleCapacity + 1;
  pool.handleCapacity += kGrowth;
  pool.free += kGrowth;
}

std::int32_t FirstFreeFrom(const RecordPool& pool, std::int32_t handle) {
  for (std::int32_t h = std::max(handle, 1); h <= pool.handleCapacity; ++h)
    if (pool.handles[std::size_t(h - 1)] < 1) return h;
  return 0;
}

}  // namespace

RecordPool* RecordPool_Create(std::int32_t recordSize) {
  try {
    auto* pool = new RecordPool;
    pool->recordSize = std::max(recordSize, 0);
    if (recordSize > 0) AddHandles(*pool);
    return pool;
  } catch (const std::bad_alloc&) {
    throw PoolException(1);
  }
}

RecordPool* RecordPool_Destroy(RecordPool* pool) {
  delete pool;
  return nullptr;
}

std::int32_t RecordPool_Alloc(RecordPool* pool) {
  try {
    if (pool->free == 0) AddHandles(*pool);
    if (pool->hint == 0) pool->hint = FirstFreeFrom(*pool, 1);
    std::int32_t& entry = pool->handles[std::size_t(pool->hint - 1)];
    if (entry == 0) {
      // Give slots to this and the next slotless free handles in one growth.
      std::vector<std::int32_t*> slotless;
      for (std::int32_t h = pool->hint; h <= pool->handleCapacity && slotless.size() < 33; ++h)
        if (pool->handles[std::size_t(h - 1)] == 0) slotless.push_back(&pool->handles[std::size_t(h - 1)]);
      pool->records.resize(pool->records.size() + slotless.size() * std::size_t(pool->recordSize));
      for (std::int32_t* e : slotless) *e = -(++pool->slotCapacity);
    }
    const std::int32_t handle = pool->hint;
    entry = -entry;
    pool->hint = FirstFreeFrom(*pool, handle + 1);
    --pool->free;
    ++pool->inUse;
    return handle;
  } catch (const std::bad_alloc&) {
    throw PoolException(2);
  }
}

void RecordPool_Free(RecordPool* pool, std::int32_t handle) {
  if (!pool || handle < 1 || handle > pool->handleCapacity) return;
  std::int32_t& entry = pool->handles[std::size_t(handle - 1)];
  if (entry <= 0) return;
  entry = -entry;
  if (pool->hint == 0 || handle < pool->hint) pool->hint = handle;
  ++pool->free;
  --pool->inUse;
}

void* RecordPool_Record(RecordPool* pool, std::int32_t handle) {
  if (!pool || handle < 1 || handle > pool->handleCapacity) return nullptr;
  const std::int32_t slot = pool->handles[std::size_t(handle - 1)];
  if (slot <= 0 || pool->recordSize == 0) return nullptr;
  return pool->records.data() + Offset(*pool, slot);
}

void RecordPool_Compact(RecordPool* pool) {
  try {
    std::vector<unsigned char> records(std::size_t(pool->inUse) * std::size_t(pool->recordSize));
    std::vector<std::int32_t> handles = pool->handles;
    std::int32_t next = 0;
    for (std::int32_t& entry : handles) {
      if (entry > 0) {
        ++next;
        std::memcpy(records.data() + std::size_t(next - 1) * std::size_t(pool->recordSize),
                    pool->records.data() + Offset(*pool, entry), std::size_t(pool->recordSize));
        entry = next;
      } else {
        entry = 0;
      }
    }
    pool->records.swap(records);
    pool->handles.swap(handles);
    pool->slotCapacity = next;
  } catch (const std::bad_alloc&) {
    throw PoolException(3);
  }
}

void RecordPool_Resize(RecordPool* pool, std::int32_t recordSize) {
  recordSize = std::max(recordSize, 0);
  if (recordSize == pool->recordSize) return;
  try {
    std::vector<unsigned char> records(std::size_t(pool->slotCapacity) * std::size_t(recordSize));
    const std::size_t kept = std::size_t(std::min(recordSize, pool->recordSize));
    for (std::int32_t slot : pool->handles)
      if (slot > 0)
        std::memcpy(records.data() + std::size_t(slot - 1) * std::size_t(recordSize),
                    pool->records.data() + Offset(*pool, slot), kept);
    pool->records.swap(records);
    pool->recordSize = recordSize;
  } catch (const std::bad_alloc&) {
    throw PoolException(3);
  }
}

}  // namespace Atlas
