#pragma once
// The program's table of pseudo-random numbers in [0, 1), filled once at
// start-up so that every run draws the same sequence.
#include <cstdint>

constexpr std::int32_t kRandomTableSize = 4097;

// Allocates the table and fills it from the generator
// x = x * 1103515245 + 12345 (mod 2^32), starting from *state (1 without a
// state), each entry the new x / 2^32; the last x goes back into *state.
// Answers 1, or 0 (and keeps no table) when the allocation fails.
int CreateRandomTable(bool allocate, std::uint32_t* state);
// Frees the table.
void FreeRandomTable(bool free);
// The table; null while there is none.
const float* RandomTable();
