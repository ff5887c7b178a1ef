/*
 * Fills records the caller owns and returns the same pointer, so a call can be passed straight on
 * as an argument.
 */
#include "animator/translators/translator_helpers.h"

PointerPairRecord* PointerPairRecordInit(PointerPairRecord* record, void* first, void* second) {
  record->first = first;
  record->between = 0;
  record->second = second;
  return record;
}

IntTripleRecord* IntTripleRecordInit(IntTripleRecord* record, std::int32_t a, std::int32_t b, std::int32_t c) {
  record->values[0] = a;
  record->values[1] = b;
  record->values[2] = c;
  return record;
}
