/*
 * Converts between double and 80-bit extended by arithmetic on the two 32-bit halves of the
 * significand, with the 12-byte functions only moving the exponent word around the 10-byte ones.
 */
#include "base/extended_real.h"

#include <cmath>
#include <cstring>

#include "base/byte_order.h"

void ExtendedToDouble(const std::uint8_t in[10], double& value) {
  std::uint16_t word = Atlas::LoadLE16(in + 8);
  int exponent = word & 0x7FFF;
  std::uint32_t lo = Atlas::LoadLE32(in), hi = Atlas::LoadLE32(in + 4);
  if (exponent == 0 && hi == 0 && lo == 0) {
    value = 0.0;
  } else if (exponent == 0x7FFF) {
    // A NaN (integer bit and some fraction bit set) stays a NaN; every other
    // pattern of the top exponent is an infinity.
    value = (hi & 0x80000000u) && ((hi & 0x7FFFFFFFu) || lo) ? std::nan("") : HUGE_VAL;
  } else {
    // The top bit of hi stands for 1, hence the 31 and, for lo, the 63: for 1.0, exponent 16383
    // and hi 0x80000000 give 2^31 * 2^-31.
    value = std::ldexp(double(hi), exponent - 16383 - 31) + std::ldexp(double(lo), exponent - 16383 - 63);
  }
  if (word & 0x8000) value = -value;
}

void DoubleToExtended(const double& input, std::uint8_t out[10]) {
  std::memset(out, 0, 10);
  double value = input;
  std::uint16_t sign = 0;
  if (std::signbit(value) && value != 0.0) {
    sign = 0x8000;
    value = -value;
  }
  if (value == 0.0) return;
  std::uint32_t hi = 0, lo = 0;
  int exponent;
  if (std::isnan(value)) {  // a quiet NaN
    exponent = 0x7FFF;
    hi = 0xC0000000u;
  } else {
    int e = 0;
    double f = std::frexp(value, &e);
    if (e > 16384 || f >= 1.0 || std::isinf(value)) {
      exponent = 0x7FFF;
    } else {
      // frexp returns f from 0.5 up to 1, while the format's significand starts at 1, so the bias
      // is one less: 1.0 is 0.5 * 2^1 and gives 16383.
      exponent = e + 16382;
      if (exponent < 0) {  // denormal
        f = std::ldexp(f, exponent);
        exponent = 0;
      }
      double top = std::floor(std::ldexp(f, 32));
      hi = std::uint32_t(top);
      // What the upper 32 bits left over, scaled up again; a double's 53 significant bits fit into
      // the 64.
      lo = std::uint32_t(std::floor(std::ldexp(std::ldexp(f, 32) - top, 32)));
    }
  }
  Atlas::StoreLE32(out, lo);
  Atlas::StoreLE32(out + 4, hi);
  Atlas::StoreLE16(out + 8, std::uint16_t(sign | exponent));
}

void Extended96ToDouble(const std::uint8_t in[12], double& value) {
  std::uint8_t packed[10];
  std::memcpy(packed, in, 8);
  std::memcpy(packed + 8, in + 10, 2);
  ExtendedToDouble(packed, value);
}

void DoubleToExtended96(const double& value, std::uint8_t out[12]) {
  std::uint8_t packed[10];
  DoubleToExtended(value, packed);
  std::memcpy(out, packed, 8);
  out[8] = out[9] = 0;
  std::memcpy(out + 10, packed + 8, 2);
}
