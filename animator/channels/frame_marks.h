#pragma once
// Frame marks of the layout grid: one bit set per sheet-values cell, kept in
// its pane's record pool and named by a handle in the cell's state.  A set is
// its item count, a word that is 1 at creation, then the bits: item n
// (1-based) is bit (n - 1) mod 32 of word (n - 1) / 32.  Every record of a
// pool has room for the pool's largest item count.
#include <cstdint>

#include "base/record_pool.h"

struct LayoutCell;

using FrameMarkPool = Atlas::RecordPool;

// A pool of sets for up to 64 items; grown by FrameMarks_Alloc and
// LayoutPool_ResizeFrameMarks.
FrameMarkPool* FrameMarks_Create();
FrameMarkPool* FrameMarks_Destroy(FrameMarkPool* pool);  // answers null

// A new set of the count with every bit clear; its handle.  Throws the
// pool's exception when it cannot grow.
std::int32_t FrameMarks_Alloc(FrameMarkPool* pool, std::int32_t itemCount);
void FrameMarks_Free(FrameMarkPool* pool, std::int32_t handle);

// On the set a sheet-values cell names; nothing (false, 0) for other cells,
// a missing set, or an item outside 1..count.
void FrameMarks_Set(FrameMarkPool* pool, const LayoutCell* cell, std::int32_t item, bool on);
void FrameMarks_SetAll(FrameMarkPool* pool, const LayoutCell* cell, bool on);
bool FrameMarks_Test(FrameMarkPool* pool, const LayoutCell* cell, std::int32_t item);
std::int32_t FrameMarks_Count(FrameMarkPool* pool, const LayoutCell* cell);
bool FrameMarks_Any(FrameMarkPool* pool, const LayoutCell* cell);

// Every live set gets the new count; new words and the bits above the old
// count in the old last word are cleared.  True when some set changed its
// word count.
bool LayoutPool_ResizeFrameMarks(FrameMarkPool* pool, std::int32_t itemCount);
