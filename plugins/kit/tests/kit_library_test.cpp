// The kit's counted strings, library services, arrays, matrices and streams,
// called directly.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "base/ticks.h"
#include "plugins/kit/library_services.h"
#include "plugins/kit/matrix_utils.h"
#include "plugins/kit/plugin_memory.h"
#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/pstr255.h"
#include "plugins/kit/tag_stream.h"
#include "plugins/kit/tvector.h"

namespace {

// Takes the length from the count and not from a closing zero, so a wrong count shows up as a
// wrong text.
std::string Text(const PStr255& s) { return std::string(PStrChars(s), s.Length()); }
PStr255 P(const std::string& text) { return PStrFrom(text.c_str()); }

// ---------------------------------------------------------------- counted strings

TEST(PStr255Test, FromDoubleTexts) {
  // A whole number gets ".0" unless the precision is 0: 2 gives "2.0" but 10 at precision 0 gives
  // "10". A value that rounds to zero keeps its sign, as in "-0.0".
  struct Case {
    double value;
    int precision;
    const char* text;
  } cases[] = {{0.5, 5, "0.5"},       {2, 5, "2.0"},          {-0.000001, 5, "-0.0"},
               {1234567, 5, "1.23457e+06"}, {1000000, 5, "1000000.0"}, {0.1, -1, "0.1"},
               {10, 0, "10"},         {-1.25, 5, "-1.25"}};
  for (const Case& c : cases) {
    PStr255 s;
    PStrFromDouble(s, c.value, c.precision);
    EXPECT_EQ(Text(s), c.text) << c.value;
    // A zero byte follows the counted characters, so the same bytes also read as a C string.
    EXPECT_EQ(s.bytes[s.Length() + 1], 0) << c.value;
  }
}

TEST(PStr255Test, FromDoubleIgnoresTheNumericLocale) {
  const char* locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (!locale) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  PStr255 s;
  PStrFromDouble(s, 0.5, 5);
  // The locale belongs to the whole process, so it goes back to "C" before anything is checked.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(Text(s), "0.5");
}

// Reading stops at the first character that does not fit, and what was read so far is stored even
// when the answer is false: "1.2.3" stores 1.2. A lone sign or point counts as a good 0.
TEST(PStr255Test, ToDoubleGrammar) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"-1.25", true, -1.25}, {"1.2.3", false, 1.2}, {"1e5", false, 1}, {"+", true, 0},
               {"-", true, 0},        {".", true, 0},        {"1,5", false, 1}, {"2+", false, 2}};
  for (const Case& c : cases) {
    double out = 99;
    EXPECT_EQ(PStrToDouble(P(c.text), out), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(out, c.value) << c.text;
  }
  // Empty text is the one failure here that leaves the output alone.
  double untouched = 7;
  EXPECT_FALSE(PStrToDouble(P(""), untouched));
  EXPECT_EQ(untouched, 7);
}

// Unlike the reader of doubles, this one stores 0 for empty text, so the 99 put in beforehand is
// replaced in each case.
TEST(PStr255Test, ToLongGrammar) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {{"12x", false, 12}, {"-", true, 0}, {"", false, 0}, {"-42", true, -42}, {"7", true, 7}};
  for (const Case& c : cases) {
    std::int32_t out = 99;
    EXPECT_EQ(PStrToLong(P(c.text), out), c.ok) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

TEST(PStr255Test, EditingOperations) {
  struct Ext {
    const char *name, *ext, *result;
  } exts[] = {{"frame.GNM", ".gnm", "frame.GNM"}, {"frame.tmp", "gnm", "frame.gnm"}, {"frame", "gnm", "frame.gnm"},
              {"frame", "", "frame"}};
  // The extension matches without regard to case, and a match keeps the name as written. Its
  // leading dot is optional, and an empty extension adds no dot.
  for (const Ext& e : exts) {
    PStr255 s = P(e.name);
    PStrSetExtension(s, P(e.ext));
    EXPECT_EQ(Text(s), e.result) << e.name;
  }
  // Positions count from 1, and 0 acts as 1. A count of -1 deletes to the end, a count that is too
  // large is cut, and a position past the end changes nothing.
  struct Del {
    int pos, count;
    const char* result;
  } dels[] = {{3, 2, "abef"}, {7, 1, "abcdef"}, {3, -1, "ab"}, {0, 1, "bcdef"}, {5, 10, "abcd"}};
  for (const Del& d : dels) {
    PStr255 s = P("abcdef");
    PStrDelete(s, d.pos, d.count);
    EXPECT_EQ(Text(s), d.result) << d.pos << "," << d.count;
    EXPECT_EQ(s.bytes[s.Length() + 1], 0);
  }
  // The answer is the position, from 1, where the suffix starts: "gnm" starts at 3 in "a.gnm". 0
  // means no match, which is also the answer for an empty suffix. A last argument of 1 ignores
  // case.
  EXPECT_EQ(PStrEndsWith(P("a.gnm"), "gnm", 0), 3);
  EXPECT_EQ(PStrEndsWith(P("a.gnm"), "a.gnm.x", 0), 0);
  EXPECT_EQ(PStrEndsWith(P("a.GNM"), "gnm", 1), 3);
  EXPECT_EQ(PStrEndsWith(P("a.GNM"), "gnm", 0), 0);
  EXPECT_EQ(PStrEndsWith(P("a"), "", 0), 0);

  // Percent signs are plain characters to these routines; passing the text on as a format would
  // garble it.
  PStr255 pct = P("100%d%s");
  EXPECT_EQ(Text(PStrMid(pct, 4, 2)), "%d");
  EXPECT_EQ(Text(PStrMid(pct, 4, -1)), "%d%s");
  // Position 8 is just past the seven characters, so the rest is empty.
  EXPECT_EQ(Text(PStrMid(pct, 8, -1)), "");
  PStrInsert(pct, "%n", 4);
  EXPECT_EQ(Text(pct), "100%n%d%s");
  EXPECT_EQ(PStrEndsWith(pct, "%s", 0), 8);
  EXPECT_TRUE(PStrRemoveSuffix(pct, "%s", 0));
  EXPECT_EQ(Text(pct), "100%n%d");

  PStr255 trim = P("  xx  ");
  PStrTrimLeft(trim, " ");
  PStrTrimRight(trim, " ");
  EXPECT_EQ(Text(trim), "xx");
  // The third argument picks the case of the answer: 0 leaves it, 1 gives lower and 2 gives upper.
  // A position past the end, or the mode 3, gives 0.
  EXPECT_EQ(PStrCharAt(P("aB"), 2, 1), 'b');
  EXPECT_EQ(PStrCharAt(P("aB"), 1, 2), 'A');
  EXPECT_EQ(PStrCharAt(P("aB"), 3, 0), 0);
  EXPECT_EQ(PStrCharAt(P("aB"), 1, 3), 0);
  EXPECT_EQ(PStrFindLast(P("a.b.c"), '.'), 4);
  EXPECT_TRUE(PStrEqualNoCase(P("Frame"), P("fRAME")));
  EXPECT_FALSE(PStrEqualNoCase(P("Frame"), P("Frames")));
}

TEST(PStr255Test, BuiltTextsStopAt254) {
  // 250 characters leave room for four more below the limit of 254, so of "bcdefgh" only "bcde" is
  // kept and byte 255 stays free for the closing zero.
  PStr255 s = P(std::string(250, 'a'));
  PStrAppend(s, "bcdefgh");
  EXPECT_EQ(s.Length(), 254);
  EXPECT_EQ(Text(s).substr(250), "bcde");
  EXPECT_EQ(s.bytes[255], 0);
  PStrAppend(s, "x");
  EXPECT_EQ(s.Length(), 254);
  // Appending null changes nothing.
  PStrAppend(s, nullptr);
  EXPECT_EQ(s.Length(), 254);
  PStrPrintf(s, "%s", std::string(300, 'z').c_str());
  EXPECT_EQ(s.Length(), 254);

  PStr255 full;
  // A text of 255 characters fills the record to its last byte, and a copy may still carry it
  // whole although built texts stop one short.
  std::memset(full.bytes + 1, 'q', 255);
  full.bytes[0] = 255;
  PStr255 copy;
  PStrCopy(copy, full, 256);
  EXPECT_EQ(copy.Length(), 255);
  PStr255 shortCopy = P("zzzzzz");
  // The size given to the copy includes the count byte, so 3 leaves room for two characters.
  PStrCopy(shortCopy, P("abc"), 3);
  EXPECT_EQ(shortCopy.Length(), 2);
  EXPECT_EQ(Text(shortCopy), "ab");
}

// ---------------------------------------------------------------- library services

TEST(LibraryServicesTest, SharedErrorTexts) {
  PStr255 s;
  SharedErrorText(7, s);
  EXPECT_EQ(Text(s), "unknown error (7)");
  // A known code may have an empty text, which differs from the "unknown error" given for 7.
  SharedErrorText(301, s);
  EXPECT_EQ(Text(s), "");
  SharedErrorText(304, s);
  EXPECT_EQ(Text(s), "All profile groups should have same topology");
  SharedErrorText(102, s);
  EXPECT_EQ(Text(s), "temporary file write error");
  SharedErrorText(100, s);
  EXPECT_NE(Text(s).find('0'), std::string::npos);
  SharedErrorText(101, s);
  EXPECT_GT(s.Length(), 0);
}

// At namespace scope, so the clock lambda below can read it without a capture.
std::uint64_t gNowNs = 0;
TEST(LibraryServicesTest, TickCountWrapsInThirtyTwoBits) {
  EXPECT_EQ(TickCount60FromMs(1000), 60u);
  // The product wraps before the division: 100000000 * 60 is 6000000000, which leaves 1705032704
  // in 32 bits, and a thousandth of that is 1705032. Without the wrap it would be 6000000.
  EXPECT_EQ(TickCount60FromMs(100000000), 1705032u);
  // The tick source is shared by the program, so the previous one is kept and put back below.
  const FWTickSource old = FWSetTickSource({[] { return gNowNs; }, [](std::uint64_t) {}});
  gNowNs = 100000000ull * 1000000ull;
  EXPECT_EQ(TickCount60(), 1705032u);
  FWSetTickSource(old);
}

// ---------------------------------------------------------------- growable arrays

// The hooks a call installs, over counted malloc.
std::map<void*, std::int64_t> gBlocks;
int gAllocs = 0, gFrees = 0;
// Stands in for an open call while it lives. Declare it before the arrays or pools of a test:
// locals are destroyed in reverse order, so the hooks are then still there when an array gives its
// block back.
struct CountingHooks {
  CountingHooks() {
    gBlocks.clear();
    gAllocs = gFrees = 0;
    HostAllocHook = [](std::int64_t size) {
      ++gAllocs;
      void* p = std::malloc(std::size_t(size));
      gBlocks[p] = size;
      return p;
    };
    HostFreeHook = [](void* p) {
      ++gFrees;
      // Erasing finds nothing for a block that was freed before or never handed out, so either one
      // fails the test.
      EXPECT_EQ(gBlocks.erase(p), 1u);
      std::free(p);
    };
  }
  // Null hooks are the state outside a call, which the test of the raised allocation needs.
  ~CountingHooks() {
    HostAllocHook = nullptr;
    HostFreeHook = nullptr;
  }
};

// Each step adds half, rounded down: 16, 24, 36, 54, 81, then 81 + 40 = 121. The 82nd element is
// the first that needs the last step.
TEST(TVectorTest, GrowsByHalfFromSixteen) {
  CountingHooks hooks;
  TVector<std::int32_t> v;
  std::vector<std::int32_t> capacities;
  for (int i = 0; i < 82; ++i) {
    *v.ElemNew() = i;
    if (capacities.empty() || capacities.back() != v.Capacity()) capacities.push_back(v.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<std::int32_t>{16, 24, 36, 54, 81, 121}));
  for (int i = 0; i < 82; ++i) EXPECT_EQ(v.At(i), i);
  // Freed by hand so that the counts can be compared before the destructor runs.
  v.Free();
  EXPECT_EQ(gAllocs, gFrees);
  EXPECT_TRUE(gBlocks.empty());
}

TEST(TVectorTest, AllocateKeepsAndShrinks) {
  CountingHooks hooks;
  TVector<std::int32_t> v;
  for (int i = 0; i < 22; ++i) *v.ElemNew() = i;
  ASSERT_EQ(v.Capacity(), 24);
  const int before = gAllocs;
  // The capacity is already 24, so no new block is asked for.
  EXPECT_TRUE(v.Allocate(24));
  EXPECT_EQ(gAllocs, before);
  // A smaller capacity cuts the count to fit, here from 22 to 20, and keeps the elements in front.
  EXPECT_TRUE(v.Allocate(20));
  EXPECT_EQ(v.Count(), 20);
  EXPECT_EQ(v.At(19), 19);
  // 16 is the smallest capacity, so a request for 5 leaves 16 elements and not 5.
  EXPECT_TRUE(v.Allocate(5));
  EXPECT_EQ(v.Capacity(), 16);
  EXPECT_EQ(v.Count(), 16);

  TVector<std::int32_t> big(100);
  EXPECT_TRUE(big.Allocate(200));
  EXPECT_EQ(gBlocks.size(), 2u);  // v's and big's second array: big's first was freed

  TVector<std::int32_t> never, target;
  *target.ElemNew() = 1;
  // Assigning an array that never held anything leaves the target without a block, not with an
  // empty one.
  target = never;
  EXPECT_EQ(target.Count(), 0);
  EXPECT_EQ(target.Data(), nullptr);
  TVector<std::int32_t> copy(v);
  EXPECT_NE(copy.Data(), v.Data());
  EXPECT_EQ(copy.Count(), 16);
}

TEST(TVectorTest, OutsideACallAllocationRaises) {
  TVector<std::int32_t> v;
  // No hooks are installed here, so the first element raises; callers get no null pointer to test
  // for.
  EXPECT_THROW(v.ElemNew(), PlugInOutOfMemory);
}

// ---------------------------------------------------------------- matrices

TEST(MatrixTest, InverseNeedsARowSwap) {
  // The first diagonal entry is 0, so elimination cannot start without exchanging the first two
  // rows.
  const double m[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 3, 4, 5, 1};
  const double expected[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0.5, 0, -4, -3, -2.5, 1};
  double out[16];
  ASSERT_TRUE(InvertMatrix(out, m));
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(out[i], expected[i], 1e-12) << i;
  double product[16], identity[16];
  MultiplyMatrices(m, out, product);
  SetIdentity(identity);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], identity[i], 1e-12) << i;
}

TEST(MatrixTest, SingularMatrixGivesFalseAndTheIdentity) {
  // One matrix has a row of zeros, the other a second row twice its first; neither has an inverse.
  const double zeroRow[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const double sameRows[16] = {1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Not a number, or infinite, in an entry: no inverse to have either.
  const double notANumber[16] = {1, std::nan(""), 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The bad entry sits in the last row while the upper three rows are those of the identity, so
  // looking at those rows alone would miss it.
  const double infinite[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, HUGE_VAL, 0, 0, 1};
  const double notANumberMoved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, std::nan(""), 0, 0, 1};
  const double notANumberOnly[16] = {std::nan(""), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const double* m : {zeroRow, sameRows, notANumber, infinite, notANumberMoved, notANumberOnly}) {
    double out[16];
    EXPECT_FALSE(InvertMatrix(out, m));
    // The output is written on failure too: entries 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], i % 5 == 0 ? 1.0 : 0.0);
  }
}

TEST(MatrixTest, PointsAreRowVectors) {
  double m[16];
  SetIdentity(m);
  // With row vectors the translation is in the last row, entries 12 to 14.
  m[12] = 10, m[13] = 20, m[14] = 30;
  double p[3] = {1, 2, 3};
  TransformPoint(p, m);
  EXPECT_EQ(p[0], 11);
  EXPECT_EQ(p[1], 22);
  EXPECT_EQ(p[2], 33);
  const double v[3] = {2, 3, 4};
  double s[16], q[3] = {1, 1, 1};
  MakeScale(s, v);
  TransformPoint(q, s);
  EXPECT_EQ(q[0], 2);
  EXPECT_EQ(q[1], 3);
  EXPECT_EQ(q[2], 4);
  // First the scale, then the translation.
  double both[16], r[3] = {1, 1, 1};
  // The left matrix applies first: 1 * 2 + 10 = 12, where the other order would give (1 + 10) * 2
  // = 22.
  MultiplyMatrices(s, m, both);
  TransformPoint(r, both);
  EXPECT_EQ(r[0], 12);
  // The product replaces the first argument.
  MultiplyInPlace(s, m);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s[i], both[i]);
}

// The fourth element needs a second block. Elements are not freed one by one; FreeAll gives back
// both blocks.
TEST(BlockPoolTest, ThreePerBlockHandsOutFourFromTwoBlocks) {
  CountingHooks hooks;
  BlockPool pool;
  BlockPool::Init(pool, 12, 3);
  void* e[4];
  for (void*& p : e) {
    p = BlockPool::Alloc(pool);
    // Writes each element to its full 12 bytes, so one that reached past its block would do damage
    // here.
    std::memset(p, 0xAB, 12);
  }
  EXPECT_EQ(gAllocs, 2);
  EXPECT_EQ(static_cast<char*>(e[1]) - static_cast<char*>(e[0]), 12);
  BlockPool::FreeAll(pool);
  EXPECT_EQ(gFrees, 2);
  EXPECT_TRUE(gBlocks.empty());
}

// ---------------------------------------------------------------- streams

TEST(TagStreamTest, ValuesAreBigEndian) {
  std::uint8_t bytes[8] = {};
  CMemStream out(bytes, bytes + 8);
  out.WriteU32(0x01020304);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[3], 4);
  out.WriteBlk("ab", 2);
  EXPECT_EQ(bytes[4], 'a');
  CMemStream in(bytes, bytes + 8);
  std::uint32_t v = 0;
  in.ReadU32(v);
  EXPECT_EQ(v, 0x01020304u);
  // The next four bytes are 'a', 'b', 0, 0, that is 0x61620000. A tag that differs is not
  // consumed, so the right one can still be tried; a match is consumed, and the third try finds
  // the end.
  EXPECT_FALSE(in.NextTag(0x61620001));
  EXPECT_TRUE(in.NextTag(0x61620000));
  EXPECT_FALSE(in.NextTag(0x61620000));
  EXPECT_EQ(in.count, 8);
  EXPECT_EQ(in.Remaining(), 0);
}

TEST(TagStreamTest, ShortReadSetsTheErrorAndLeavesTheDestination) {
  std::uint8_t bytes[3] = {1, 2, 3};
  CMemStream in(bytes, bytes + 3);
  std::uint32_t v = 0xDEADBEEF;
  in.ReadU32(v);
  EXPECT_EQ(in.error, kStreamReadPastEnd);
  EXPECT_EQ(v, 0xDEADBEEFu);
  std::uint8_t one = 9;
  // One byte would fit, but the error sticks: later reads do nothing and the count stays 0.
  in.ReadBlk(&one, 1);
  EXPECT_EQ(one, 9);
  EXPECT_EQ(in.count, 0);
  CMemStream out(bytes, bytes + 3);
  // A value that does not fit is not written in part.
  out.WriteU32(5);
  EXPECT_EQ(out.error, kStreamWritePastEnd);
  EXPECT_EQ(bytes[0], 1);
  // An end before the start counts as no room at all.
  CMemStream backwards(bytes + 3, bytes);
  backwards.ReadBlk(&one, 1);
  EXPECT_EQ(backwards.error, kStreamReadPastEnd);
}

TEST(TagStreamTest, SeekStaysInsideTheRangeAndWritesGoWhereItPoints) {
  std::uint8_t bytes[12] = {};
  CMemStream s(bytes, bytes + 12);
  EXPECT_EQ(s.GetSize(), 12);
  // Pairs of the position asked for and the one reached: both ends clamp to 0 and 12.
  const int seeks[][2] = {{-4, 0}, {20, 12}, {8, 8}};
  for (const auto& seek : seeks) {
    s.Seek(seek[0]);
    EXPECT_EQ(s.GetPos(), seek[1]) << seek[0];
  }
  s.WriteU32(0x0A0B0C0D);
  EXPECT_EQ(bytes[8], 0x0A);
  EXPECT_EQ(s.GetPos(), 12);
  s.WriteU32(1);
  EXPECT_EQ(s.error, kStreamWritePastEnd);
  // A stream without a buffer only counts, so its seek is not held to its size of 0: 40 + 4 = 44.
  CStream counter;
  EXPECT_EQ(counter.GetSize(), 0);
  counter.Seek(40);
  counter.WriteU32(1);
  EXPECT_EQ(counter.GetPos(), 44);
}

TEST(TagStreamTest, CountingStreamMeasures) {
  CStream counter;
  counter.WriteU32(1);
  counter.WriteBlk("abc", 3);
  EXPECT_EQ(counter.count, 7);
  // There are no bytes to compare with, so even the tag 0 does not match.
  EXPECT_FALSE(counter.NextTag(0));
}

}  // namespace
