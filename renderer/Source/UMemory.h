#pragma once
// The renderer's budgeted allocator.  Every block is charged against the job's
// byte budget and lives on one of three lists (general, temporary for plug-in
// memory, permanent for what outlives a frame) so a generation can be dropped
// at once.  A request that does not fit asks the purge callback to free memory
// and retries.  Allocation never reports: it returns null and the caller
// reports UEMemoryError with its own tag.
#include <cstdint>

// Frees memory for a request of the given size; non-zero asks for a retry.
using MemoryPurgeCallback = std::uint64_t (*)(std::uint64_t size);

constexpr std::uint64_t kMemoryBlockHeaderSize = 32;

// General list.
void* AllocateMemoryBlock(std::uint64_t size);
void ReleaseMemoryBlock(void* block);
void* ReallocateMemoryBlock(void* block, std::uint64_t size);
void PurgeMemoryBlocks(void* downTo);

// Temporary list (memory handed to plug-ins).
void* AllocateTempBlock(std::uint64_t size);
void ReleaseTempBlock(void* block);
void* ReallocateTempBlock(void* block, std::uint64_t size);
void PurgeTempBlocks(void* downTo);

// Permanent list (cache pages, maps, the noise table).
void* AllocatePermBlock(std::uint64_t size);
void ReleasePermBlock(void* block);

// Budget and figures.
void InitMemory(std::uint64_t budget);
void SetMemoryCallback(MemoryPurgeCallback callback);
std::uint64_t MaxFreeSize();
void GetMemoryStats(std::uint64_t* budget, std::uint64_t* charged, std::uint64_t* requested, std::uint64_t* count);
std::uint64_t GetBlockSize(const void* block);
std::uint64_t GetAllocationSize(std::uint64_t size);
std::uint64_t GetTotalMemorySize();
std::uint64_t GetPhysicalMemorySize();
void FinishMemory();
// Test hook: the allocation after the next `successes` ones fails, once
// (allocations and growing reallocations count); a negative value disarms it.
// The allocations that were still to succeed: negative once the failure
// happened or when none was armed.
std::int64_t FailAllocationAfter(std::int64_t successes);

// Plain heap layer.
void* UMAllocate(std::uint64_t size);
void* UMRealloc(void* address, std::uint64_t size);
void UMFree(void* address);
std::uint64_t UMPhysicalMemorySize();
// Memory the renderer may use; computed by the first call, later reserves are ignored.
std::uint64_t UMFreeMemorySize(std::uint64_t reserve);

// The figures above as functions of the machine's physical memory.
std::uint64_t UMFreeMemoryFor(std::uint64_t physical, std::uint64_t reserve);
std::uint64_t UMPhysicalFigureFor(std::uint64_t physical);

