/*
 * Stores numbers in a stated byte order, then checks single bytes as well as the value read back,
 * since a store and a load with the same mistake would pass a round trip.
 */
#include "base/byte_order.h"
#include "base/fourcc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FourCC, FirstCharacterIsMostSignificant) {
  static_assert(Atlas::MakeFourCC("FORM") == 0x464F524Du);
  EXPECT_EQ(Atlas::FourCCText(0x57494E54u), "WINT");
  EXPECT_EQ(Atlas::FourCCText(Atlas::MakeFourCC("a b\xff")), std::string("a b\xff"));
}

TEST(ByteOrder, BigAndLittleEndianRoundTrip) {
  unsigned char b[8];
  Atlas::StoreBE32(b, 0x01020304u);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[3], 4);
  EXPECT_EQ(Atlas::LoadBE32(b), 0x01020304u);
  // The stored bytes are 1, 2, 3, 4; with the first as the lowest they make 0x04030201.
  EXPECT_EQ(Atlas::LoadLE32(b), 0x04030201u);
  Atlas::StoreBE64(b, 0x0102030405060708ull);
  EXPECT_EQ(b[7], 8);
  EXPECT_EQ(Atlas::LoadBE64(b), 0x0102030405060708ull);
  Atlas::StoreLE16(b, 0xABCD);
  EXPECT_EQ(Atlas::LoadBE16(b), 0xCDAB);
  EXPECT_EQ(Atlas::ByteSwap16(0xABCD), 0xCDAB);
}

TEST(ByteOrder, FloatsKeepEveryBit) {
  unsigned char b[8];
  for (double v : {0.0, -0.0, 1.0, -3.5, 1e300, std::numeric_limits<double>::infinity()}) {
    Atlas::StoreBEDouble(b, v);
    // 0.0 == -0.0 holds, so comparing values alone would miss a lost sign.
    EXPECT_EQ(std::signbit(Atlas::LoadBEDouble(b)), std::signbit(v));
    EXPECT_EQ(Atlas::LoadBEDouble(b), v);
  }
  Atlas::StoreBEFloat(b, 1.0f);
  EXPECT_EQ(b[0], 0x3F);
  EXPECT_EQ(b[1], 0x80);
}

}  // namespace
