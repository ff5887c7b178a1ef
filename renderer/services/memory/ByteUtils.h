#pragma once
// Byte-level copy, fill and reversal routines, and the renderer's in-place heap sort.
#include <cstdint>

// Copies n bytes from the lowest address upwards; overlapping ranges are safe
// only when the destination lies below the source.
void CopySmallBlockForwards(const void* source, void* destination, std::uint64_t n);
// Zero every one of the n bytes.
void ZeroMem(void* address, std::uint64_t n);
// Repeats the value's four bytes (in memory order) over all n bytes.
void FillMem(void* address, std::uint64_t n, std::uint32_t value);
// Reverses n bytes in place (big-endian field <-> native value).
void ReverseField(void* address, std::int32_t n);

// Heap sort with the argument list of qsort; not stable, uses no extra memory.
void qsort_ii(void* base, std::uint64_t count, std::uint64_t size, int (*compare)(const void*, const void*));
