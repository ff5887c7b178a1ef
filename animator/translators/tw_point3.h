#pragma once
// The small value types of the translator interfaces and group records: a
// point of three numbers and a colour of four bytes.
#include <cstdint>

#include "base/math/vector3.h"

template <class T>
struct TW_Point3 {
  T x = 0;
  T y = 0;
  T z = 0;

  friend bool operator==(const TW_Point3&, const TW_Point3&) = default;
};

inline TW_Point3<float> FromVector3(const Atlas::Vector3& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

namespace BabelLib {

// Alpha, red, green, blue.
struct Bab_ARGB {
  std::uint8_t a = 0;
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend bool operator==(const Bab_ARGB&, const Bab_ARGB&) = default;
};

}  // namespace BabelLib
