#pragma once
// Small value records the project transfers fill before they append them to
// their lists; each initialiser fills the caller's record and answers it.
#include <cstdint>

// Two references with the word between them cleared.
struct PointerPairRecord {
  void* first = nullptr;
  std::int32_t between = 0;
  void* second = nullptr;
};
PointerPairRecord* PointerPairRecordInit(PointerPairRecord* record, void* first, void* second);

struct IntTripleRecord {
  std::int32_t values[3] = {};
};
IntTripleRecord* IntTripleRecordInit(IntTripleRecord* record, std::int32_t a, std::int32_t b, std::int32_t c);
