/*
 * Reads a raw value by its type code and converts it to the form a channel needs. ScalarOf is the
 * shared table for single numbers, and the three readers treat vectors, colours and booleans
 * themselves where one number would lose something.
 */
#include "base/param_value.h"

#include <cstring>

#include "base/math/scalar.h"

namespace Atlas {

namespace {

// Raw values may sit anywhere in a record: read them by copying.
template <typename T>
T Read(const void* value) {
  T v;
  std::memcpy(&v, value, sizeof v);
  return v;
}

// The scalar reading of every type but colours and vectors; false for types
// it does not know.
bool ScalarOf(std::int32_t type, const void* value, double& result) {
  switch (type) {
    case 1:
    case 4:
    case 9: result = Read<double>(value); return true;
    case 2:
    case 3: result = Read<ColorARGB>(value).red; return true;
    case 5: result = Read<std::int32_t>(value); return true;
    case 6: result = Read<std::int16_t>(value); return true;
    case 8: result = Read<std::uint8_t>(value) != 0 ? 1.0 : 0.0; return true;
    default: return false;
  }
}

}  // namespace

void ParamValueAsDouble(std::int32_t type, const void* value, double& result) {
  // ScalarOf leaves result alone when it does not know the type, so the zero is set here.
  if (!value || !ScalarOf(type, value, result)) result = 0.0;
}

void ParamValueAsVector(std::int32_t type, const void* value, Vector3& result) {
  if (value && type == 9) {
    // The pointer only steps through the three reals; Read still copies each one, so alignment
    // does not matter.
    const double* v = static_cast<const double*>(value);
    result.Set(Read<double>(v), Read<double>(v + 1), Read<double>(v + 2));
    return;
  }
  double s;
  if (!value || !ScalarOf(type, value, s)) {
    result = Vector3{};
    return;
  }
  result.Set(s, s, s);
}

void ParamValueAsColor(std::int32_t type, const void* value, ColorARGB& result) {
  ColorARGB color;  // opaque white
  double s = 0.0;
  if (value && (type == 2 || type == 3)) {
    color = Read<ColorARGB>(value);
    if (type == 3) color.alpha = 255;
  } else if (value && type == 8) {
    // Any nonzero byte keeps the starting white.
    if (Read<std::uint8_t>(value) == 0) color.red = color.green = color.blue = 0;
  } else if (value && ScalarOf(type, value, s)) {
    // A type 9 vector arrives here too and gives a grey from its first real.
    color.red = color.green = color.blue = std::uint8_t(RoundToByte(s));
  } else {
    // Alpha keeps its starting 255, which makes the black opaque.
    color.red = color.green = color.blue = 0;
  }
  result = color;
}

}  // namespace Atlas
