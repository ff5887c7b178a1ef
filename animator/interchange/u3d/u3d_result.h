#pragma once
// Results of the U3D scene model and writer: 0 on success, a negative value
// on failure whose low 16 bits are the failure's code.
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

}  // namespace U3D
