/*
 * Checks small helpers against fixed values: shared-exponent colours, hue conversions,
 * extended-precision reals, integer rectangles, a file record and counted strings. Several outputs
 * start with values that differ from the expected ones, so a call that writes nothing fails the
 * test. The string tests rest on a ring of twenty temporary slots per thread: a result taken from
 * it lasts only until the ring comes round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "base/byte_order.h"
#include "base/extended_real.h"
#include "base/file_info_record.h"
#include "base/int_rect.h"
#include "base/pixel_utils.h"
#include "base/pstring_ring.h"

namespace {

struct PackCase {
  float r, g, b;
  std::uint8_t bytes[4];
};

TEST(SharedExponentRGB, PacksAndUnpacks) {
  const PackCase cases[] = {
      {1.0f, 0.5f, 0.25f, {0x91, 0x00, 0x80, 0x40}},
      {0.9f, 0.5f, 0.1f, {0xD0, 0xCC, 0x00, 0x33}},
      {1e6f, 1.0f, 0.0f, {0x9F, 0xFF, 0x00, 0x00}},
      {1e-6f, 0.0f, 0.0f, {0, 0, 0, 0}},
      {0.0f, 0.0f, 0.0f, {0, 0, 0, 0}},
  };
  for (const PackCase& c : cases) {
    std::uint8_t out[4];
    PackSharedExponentRGB(out, c.r, c.g, c.b);
    EXPECT_EQ(std::memcmp(out, c.bytes, 4), 0) << c.r << " " << c.g << " " << c.b;
  }
  const std::uint8_t first[4] = {0x91, 0x00, 0x80, 0x40};
  float r, g, b;
  UnpackSharedExponentRGB(first, r, g, b);
  // The three results lie about 1/512 above the packed inputs 1, 0.5 and 0.25: unpacking returns
  // the middle of a step of 1/256, not its lower edge.
  EXPECT_NEAR(r, 1.00195, 1e-5);
  EXPECT_NEAR(g, 0.50195, 1e-5);
  EXPECT_NEAR(b, 0.25195, 1e-5);
  const std::uint8_t bright[4] = {0x9F, 0xFF, 0x00, 0x00};
  UnpackSharedExponentRGB(bright, r, g, b);
  EXPECT_EQ(g, 32.0f);  // half a step, not 0
  const std::uint8_t black[4] = {0, 9, 9, 9};
  UnpackSharedExponentRGB(black, r, g, b);
  EXPECT_EQ(r + g + b, 0.0f);
}

TEST(HSV, ConversionsBothWays) {
  // Hue counts sixths of the circle. Pure red comes out as 6 rather than 0, and a grey gets hue 0
  // with saturation 0.
  struct {
    float in[3], out[3];
  } toHsv[] = {{{1, 0, 0}, {6, 1, 1}}, {{1, 0.5f, 0}, {0.5f, 1, 1}}, {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
               {{0, 0, 0}, {0, 0, 0}},   {{0, 1, 0}, {2, 1, 1}}};
  for (auto& c : toHsv) {
    float a = c.in[0], b = c.in[1], d = c.in[2];
    RGBToHSV(a, b, d);
    EXPECT_FLOAT_EQ(a, c.out[0]);
    EXPECT_FLOAT_EQ(b, c.out[1]);
    EXPECT_FLOAT_EQ(d, c.out[2]);
  }
  // Hue 8.5 gives the colour of 2.5, one turn less: the largest channel is 0.8, the smallest 0.8 *
  // (1 - 0.5) = 0.4, the middle one 0.6. For hues 12 and -0.5 the three values stay as they were.
  struct {
    float in[3], out[3];
  } toRgb[] = {{{6, 1, 1}, {1, 0, 0}},
               {{2.5f, 0.5f, 0.8f}, {0.4f, 0.8f, 0.6f}},
               {{8.5f, 0.5f, 0.8f}, {0.4f, 0.8f, 0.6f}},
               {{12, 1, 1}, {12, 1, 1}},
               {{-0.5f, 1, 1}, {-0.5f, 1, 1}}};
  for (auto& c : toRgb) {
    float a = c.in[0], b = c.in[1], d = c.in[2];
    HSVToRGB(a, b, d);
    EXPECT_NEAR(a, c.out[0], 1e-6);
    EXPECT_NEAR(b, c.out[1], 1e-6);
    EXPECT_NEAR(d, c.out[2], 1e-6);
  }
}

TEST(ExtendedReal, KnownLayoutsAndRoundTrips) {
  std::uint8_t bytes[12];
  DoubleToExtended96(1.0, bytes);
  // The expected bytes run in the reverse of the order that DoubleToExtended96 stores.
  Atlas::ReverseBytes(bytes, 12);
  const std::uint8_t one[12] = {0x3F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, one, 12), 0);

  for (double v : {1.0, -2.5, 3.141592653589793, 1e-300, 6.02e23, -0.0, 0.0, 1e308}) {
    std::uint8_t ext[10];
    DoubleToExtended(v, ext);
    double back = -1;
    ExtendedToDouble(ext, back);
    // The round trip must be exact. -0.0 compares equal to 0.0, so the sign of a zero is not
    // tested.
    EXPECT_EQ(back, v == 0 ? 0.0 : v);
  }
  std::uint8_t inf[10];
  DoubleToExtended(std::numeric_limits<double>::infinity(), inf);
  EXPECT_EQ(Atlas::LoadLE16(inf + 8), 0x7FFF);
  inf[0] = 1;  // any significand: still infinity
  double value;
  ExtendedToDouble(inf, value);
  EXPECT_TRUE(std::isinf(value));
}

TEST(IntRect, SetOffsetIntersect) {
  IntRect a, b, out;
  a.Set(0, 0, 10, 10);
  b.Set(10, 0, 20, 10);
  // A stale, non-empty rectangle shows that a failed Intersect resets its output. Here a and b
  // only touch at x = 10, which does not count as overlap.
  out.Set(1, 1, 2, 2);
  EXPECT_FALSE(IntRect::Intersect(a, b, out));
  EXPECT_EQ(out, IntRect());
  b.Set(5, 5, 20, 20);
  EXPECT_TRUE(IntRect::Intersect(a, b, out));
  EXPECT_EQ(out, IntRect().Set(5, 5, 10, 10));
  EXPECT_EQ(out.width, 5);
  EXPECT_EQ(out.height, 5);
  out.Offset(3, 4);
  EXPECT_EQ(out.left, 8);
  EXPECT_EQ(out.top, 9);
  EXPECT_EQ(out.width, 5);
  FileInfoRecord info;
  info.objectCount = 3;
  info.boxMax[2] = 1;
  EXPECT_EQ(ClearFileInfoRecord(info).objectCount, 0);
  EXPECT_EQ(info.boxMax[2], 0.0f);
}

std::string Text(const PStr* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

TEST(CountedStrings, ConversionsAndTheRing) {
  EXPECT_EQ(Text(IntToPStringTemp(-2147483647 - 1)), "-2147483648");
  EXPECT_EQ(Text(IntToPStringTemp(0)), "0");
  std::string longText(300, 'x');
  EXPECT_EQ(CToPStringTemp(longText.c_str())[0], 255);
  EXPECT_STREQ(PToCStringTemp(CToPStringTemp("abc")), "abc");

  char inPlace[256] = "hello";
  // The text moves up by one byte to make room for the length, so a plain forward copy would
  // overwrite characters not yet read.
  PStr* p = CToPString(inPlace, reinterpret_cast<PStr*>(inPlace));  // converts its own buffer
  EXPECT_EQ(Text(p), "hello");
  EXPECT_STREQ(PToCString(p, inPlace), "hello");

  PStr a[256], b[256];
  CToCountedString(a, std::string(250, 'a').c_str());
  CToCountedString(b, "bbbbbbbbbb");
  PStringAppendTemp(a, b);
  // 250 + 10 would be 260, more than the length byte can hold; the append stops at 255.
  EXPECT_EQ(a[0], 255);
  EXPECT_EQ(Text(PStringConcatTemp(CToPStringTemp("x"), CToPStringTemp("y"), CToPStringTemp("z"))), "xyz");
  // A null source reads as the empty string, as everywhere else.
  EXPECT_EQ(PStringCopyTemp(nullptr, nullptr)[0], 0);
  EXPECT_EQ(PStringCopyTemp(b, nullptr)[0], 0);
  EXPECT_EQ(PStringAppendTemp(nullptr, nullptr)[0], 0);

  void* first = PStringRingSlot();
  for (int i = 0; i < 19; ++i) PStringRingSlot();
  EXPECT_EQ(PStringRingSlot(), first);  // the twenty-first slot is the first again
}

TEST(CountedStrings, EachThreadHasItsOwnRing) {
  PStr* mine = CToPString("mine", nullptr);
  // Another thread going round its ring many times never takes this slot.
  std::thread other([] {
    // 45 calls go round a ring of twenty slots more than twice.
    for (int i = 0; i < 45; ++i) CToPString("other", nullptr);
  });
  other.join();
  EXPECT_EQ(std::string(PToCString(mine, nullptr)), "mine");
}

}  // namespace
