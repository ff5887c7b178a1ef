#pragma once
// What a byte of UTF-8 text is, for code that steps through text typed one
// byte at a time.
#include <cstdint>

enum FWCharByteKindCode : int {
  kFWSingleByteChar = 1,  // ASCII
  kFWLeadByte = 2,        // starts a sequence of 2 to 4 bytes
  kFWContinuationByte = 3,
  kFWStrayByte = 4,       // never valid in UTF-8 (0xC0, 0xC1, 0xF5-0xFF)
};

inline int FWCharByteKind(std::uint8_t b) {
  if (b < 0x80) return kFWSingleByteChar;
  if (b < 0xC0) return kFWContinuationByte;
  if (b >= 0xC2 && b <= 0xF4) return kFWLeadByte;
  return kFWStrayByte;
}

// Bytes of the sequence a lead byte starts; 1 for any other byte.
inline int FWSequenceLength(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 1;
}
