#pragma once
// Fixed-size records behind stable 1-based handles (the channels keep their
// key data here).  A freed handle keeps its record slot reserved until the
// pool is compacted.  Record pointers are valid until the next allocation,
// compaction or resize.
#include <cstdint>
#include <vector>

namespace Atlas {

struct RecordPool {
  std::int32_t handleCapacity = 0;
  std::int32_t inUse = 0;
  std::int32_t free = 0;
  std::int32_t hint = 0;  // handle to try first; 0 when unknown
  // Per handle: > 0 in use with that slot; < 0 free with slot -entry reserved;
  // 0 free without a slot.
  std::vector<std::int32_t> handles;
  std::int32_t recordSize = 0;
  std::int32_t slotCapacity = 0;
  std::vector<unsigned char> records;  // slot s at (s - 1) * recordSize
};

// A pool of 32 handles and slots; with record size 0 an empty pool without
// buffers.  Throws PoolException 1.
RecordPool* RecordPool_Create(std::int32_t recordSize);
// Frees the pool; returns null.
RecordPool* RecordPool_Destroy(RecordPool* pool);
// A handle whose record is now in use (its bytes are those last stored in
// the slot, zero for a new slot).  Throws PoolException 2 when the pool
// cannot grow, leaving it as it was.
std::int32_t RecordPool_Alloc(RecordPool* pool);
// Frees a handle in use; other handles are ignored.
void RecordPool_Free(RecordPool* pool, std::int32_t handle);
// The record of a handle in use; null otherwise.
void* RecordPool_Record(RecordPool* pool, std::int32_t handle);
// Packs the records in use into exactly as many slots, in handle order; free
// handles lose their slots.  Throws PoolException 3.
void RecordPool_Compact(RecordPool* pool);
// Gives every record the new size, keeping the first min(old, new) bytes.
// Throws PoolException 3.
void RecordPool_Resize(RecordPool* pool, std::int32_t recordSize);

}  // namespace Atlas
