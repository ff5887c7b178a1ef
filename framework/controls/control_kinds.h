#pragma once
// The control kind codes a layout tool asks a view for: nine codes pairing
// a horizontal class with a vertical one (class 3 keeps the size along its
// axis).  Free controls answer the request, fixed ones 9, wide ones keep the
// horizontal class and force vertical class 3, tall ones the reverse.
#include <cstdint>

inline std::int32_t FWFixedControlKind(std::int32_t) { return 9; }

inline std::int32_t FWWideControlKind(std::int32_t n) {
  if (n < 1 || n > 9) return n;
  if (n >= 7) return 9;
  return (n % 2 == 1) ? 5 : 6;
}

inline std::int32_t FWTallControlKind(std::int32_t n) {
  switch (n) {
    case 1: case 2: case 7: return 7;
    case 3: case 4: case 8: return 8;
    case 5: case 6: case 9: return 9;
    default: return n;
  }
}
