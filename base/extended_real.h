#pragma once
// IEEE 754 80-bit extended values in the processor's (little-endian) order:
// bytes 0-7 the significand with its explicit integer bit, bytes 8-9 the sign
// and the exponent biased by 16383. The 12-byte layout puts two zero bytes
// before the exponent word; reversing it gives the big-endian 96-bit field.
#include <cstdint>

void ExtendedToDouble(const std::uint8_t in[10], double& value);
void DoubleToExtended(const double& value, std::uint8_t out[10]);
void Extended96ToDouble(const std::uint8_t in[12], double& value);
void DoubleToExtended96(const double& value, std::uint8_t out[12]);
