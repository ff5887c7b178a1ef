#pragma once
// Six-word keys: the shell's corner records and the detector's sort keys are
// ordered by them, compared as unsigned words, most significant first.
#include <cstdint>

void ZeroBlock24(uint32_t key[6]);
int CompareKey6(const uint32_t a[6], const uint32_t b[6]);
