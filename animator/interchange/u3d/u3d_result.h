#pragma once
// Results of the U3D scene model and writer: 0 on success, a negative value
// on failure whose low 16 bits are the failure's code.
#include <cmath>
#include <cstdint>

namespace U3D {

using Result = std::int32_t;

inline constexpr Result kOk = 0;

enum Code : std::uint16_t {
  kCodeUnsupported = 1,
  kCodeOutOfMemory = 2,
  kCodeInvalidFile = 3,
  kCodeInvalidRange = 6,
  kCodeWriteFailed = 11,
  kCodeReadFailed = 12,
  kCodeNotFound = 13,
};

constexpr Result Failure(std::uint16_t code) { return Result(0x80000000u | code); }
constexpr bool Failed(Result r) { return r < 0; }
constexpr std::uint16_t CodeOf(Result r) { return std::uint16_t(std::uint32_t(r) & 0xFFFFu); }

// Values the file holds must be finite: a NaN or an infinity has no place
// in a mesh, a matrix or a quantised key.
inline bool Finite(const float* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

}  // namespace U3D
