// The shader parameter set: stream form, comparison, copying values, values
// set from outside types and the packed block the shader's entries read.
#include <gtest/gtest.h>

#include <limits>

#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "animator/plugin_host/shader_parameters.h"
#include "base/files/strm_memory_stream.h"

namespace {

using Atlas::FourCC;
using Atlas::MakeFourCC;

// Spells each word as four bytes, highest first, so expected bytes do not depend on the machine's
// byte order: 0x12345678 gives 12 34 56 78.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> v;
  for (std::uint32_t w : words)
    for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(w >> (24 - 8 * i)));
  return v;
}
// Gives the bit pattern of a float so that it can stand in a list of words: 0.5f is 0x3F000000.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The array reference takes exactly four characters and the closing zero, so a kind of another
// length does not compile. The same literal also serves as the name.
ShaderParameter Entry(const char (&kind)[5], std::int32_t value = 0, std::int32_t low = 0, std::int32_t high = 0) {
  ShaderParameter e = ShaderParameterOf(MakeFourCC(kind), kind, 3);
  e.whole = {value, low, high};
  return e;
}
ShaderParameter Real(double value, double low = 0, double high = 1) {
  ShaderParameter e = ShaderParameterOf(MakeFourCC("REAL"), "r", 4);
  e.real = {value, low, high};
  return e;
}
ShaderParameter Colour(const char (&kind)[5], std::array<std::uint8_t, 4> argb) {
  ShaderParameter e = ShaderParameterOf(MakeFourCC(kind), "c", 5);
  e.SetColourBytes(argb);
  return e;
}

// Each caller also checks the count that Write returns, since the expectation here compares it
// with the stream's size. The bytes are copied out because the stream ends with this function.
std::vector<std::uint8_t> Written(const ShaderParameterSet& set) {
  Atlas::Strm_MemoryStream s;
  const std::uint32_t n = set.Write(s);
  EXPECT_EQ(n, s.Size());
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// One entry of every kind, a custom block among them.
ShaderParameterSet EveryKind() {
  // The tests pick entries by index, so the order matters: 3 is the popup and 4 the 'UREL'. The
  // custom entry must stay last: one test pops it off, and another expects its address after the
  // words of the other seven.
  ShaderParameterSet set{0x43484B52, 1, {}};
  set.entries = {Colour("ARGB", {0x80, 1, 2, 3}), Colour("CRGB", {0xFF, 4, 5, 6}), Entry("BOOL", 1),
                 Entry("POPU", 2),                Real(0.5, -1, 2),                  Entry("SINT", -3, -10, 10),
                 Entry("UINT", 7, 0, 99),         Entry("CUST")};
  set.entries[1].colour[3] = 0;  // as a read gives it
  set.entries[3].popupWord = 0x1234;
  set.entries[4].kind = MakeFourCC("UREL");
  set.entries[2].id = 0x80000001;
  set.entries[7].custom.Reset(CustomShaderData::kMemory);
  const std::uint8_t block[] = {1, 2, 3, 4, 5, 6, 7, 8};
  const CustomMemoryRecord record{8, block, MakeFourCC("MEMO")};
  set.entries[7].custom.SetFromMemory(&record);
  return set;
}

TEST(ShaderParameterSet, TheStreamFormReadsBackToTheSameBytes) {
  const ShaderParameterSet set = EveryKind();
  const std::vector<std::uint8_t> bytes = Written(set);
  // Three header words make 12 bytes, eight entries of 52 make 416, and the custom value adds 16
  // after them, 8 of these being its block: 444 in all.
  EXPECT_EQ(bytes.size(), 12u + 8 * 52 + 8 + 8);
  ShaderParameterSet back;
  ASSERT_TRUE(back.ReadBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(back, set);
  EXPECT_EQ(Written(back), bytes);
  // The value fields of a few kinds, as the template resource stores them.
  const auto field = [&](std::size_t entry) {
    // An entry's kind lies at offset 36 and its twelve value bytes at 40. For entry 1 that is 12 +
    // 52 + 40 = 104.
    const std::size_t at = 12 + 52 * entry + 40;
    return std::vector<std::uint8_t>(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + 12));
  };
  EXPECT_EQ(field(1), (std::vector<std::uint8_t>{4, 4, 5, 5, 6, 6, 0, 0, 0, 0, 0, 0})) << "'CRGB' stores no alpha";
  // The choice fills the first four bytes and the popup's word the next two.
  EXPECT_EQ(field(3), (std::vector<std::uint8_t>{0, 0, 0, 2, 0x12, 0x34, 0, 0, 0, 0, 0, 0}));
  // Reals are held as doubles but stored as floats. 0.5, -1 and 2 are exact in both; a value such
  // as 0.1 would come back changed and fail the comparison of the sets above.
  EXPECT_EQ(field(4), Words({Bits(0.5f), Bits(-1), Bits(2)}));
  EXPECT_EQ(field(7), Words({1, 0, 1})) << "the custom value follows";
}

// Counts and lengths come from files beside the shader: each is held
// against the bytes that are there before anything is allocated.
TEST(ShaderParameterSet, CountsTheBytesCannotHoldAreReadErrors) {
  const std::vector<std::uint8_t> good = Written(EveryKind());
  // In turn: nothing, one byte short of the header, a header announcing eight entries with none
  // behind it, one byte short of the first entry (12 + 51), and a custom value lacking its last
  // byte.
  for (std::size_t cut : {0ul, 11ul, 12ul, 63ul, good.size() - 1}) {
    ShaderParameterSet set;
    EXPECT_FALSE(set.ReadBytes(good.data(), cut)) << cut;
  }
  // The first two are negative as signed numbers, and 0x80000000 x 52 wraps to 0 in 32 bits, so a
  // length check done in that width would let it pass. The last is one more than the single entry
  // supplied.
  for (std::uint32_t count : {0x80000000u, 0xFFFFFFFFu, 2u}) {
    std::vector<std::uint8_t> bytes = Words({1, 1, count});
    const std::vector<std::uint8_t> one(good.begin() + 12, good.begin() + 12 + 52);
    bytes.insert(bytes.end(), one.begin(), one.end());
    // The nines differ from the stream's leading 1, so a header taken over before the refusal
    // would show.
    ShaderParameterSet set{9, 9, {}};
    EXPECT_FALSE(set.ReadBytes(bytes.data(), bytes.size())) << count;
    EXPECT_EQ(set.header1, 9u) << "a refused stream leaves the set";
  }
  std::vector<std::uint8_t> foreign = good;
  foreign[12 + 36 + 3] = 'X';  // the first kind becomes 'ARGX'
  ShaderParameterSet set;
  EXPECT_FALSE(set.ReadBytes(foreign.data(), foreign.size()));
}

TEST(ShaderParameterSet, DiffersComparesTheValuesTheKindsUse) {
  // The custom entry has to go because it differs even from its own copy, which would make every
  // row expecting no difference fail.
  const ShaderParameterSet base = [] {
    ShaderParameterSet s = EveryKind();
    s.entries.pop_back();  // without the custom entry
    return s;
  }();
  EXPECT_FALSE(base.Differs(base));
  // Each row makes one change to a copy of the base. Limits, names, a popup's word and a 'CRGB'
  // alpha do not count: raising the real's maximum from 2 to 5 is no difference, lowering its
  // value from 0.5 to 0.25 is one. A changed kind counts even when the number stays 7.
  const struct {
    const char* what;
    void (*change)(ShaderParameterSet&);
    bool differs;
  } cases[] = {
      {"other first word", [](ShaderParameterSet& s) { s.header1 ^= 1; }, true},
      {"other second word", [](ShaderParameterSet& s) { s.header2 ^= 1; }, true},
      {"other count", [](ShaderParameterSet& s) { s.entries.pop_back(); }, true},
      {"other kind", [](ShaderParameterSet& s) { s.entries[6].kind = MakeFourCC("SINT"); }, true},
      {"an 'ARGB' alpha", [](ShaderParameterSet& s) { s.entries[0].colour[3] ^= 1; }, true},
      {"a 'CRGB' blue", [](ShaderParameterSet& s) { s.entries[1].colour[2] ^= 1; }, true},
      {"a 'CRGB' alpha", [](ShaderParameterSet& s) { s.entries[1].colour[3] = 65535; }, false},
      {"a popup's word", [](ShaderParameterSet& s) { s.entries[3].popupWord = 0; }, false},
      {"a popup's choice", [](ShaderParameterSet& s) { s.entries[3].whole[0] = 5; }, true},
      {"a real's maximum", [](ShaderParameterSet& s) { s.entries[4].real[2] = 5; }, false},
      {"a real's value", [](ShaderParameterSet& s) { s.entries[4].real[0] = 0.25; }, true},
      {"an integer's minimum", [](ShaderParameterSet& s) { s.entries[5].whole[1] = 0; }, false},
      {"a name", [](ShaderParameterSet& s) { s.entries[2].SetName("other"); }, false},
  };
  for (const auto& c : cases) {
    ShaderParameterSet changed = base;
    c.change(changed);
    // Asked both ways round, since the answer must not depend on which set is the caller.
    EXPECT_EQ(base.Differs(changed), c.differs) << c.what;
    EXPECT_EQ(changed.Differs(base), c.differs) << c.what;
  }
  const ShaderParameterSet withCustom = EveryKind();
  EXPECT_TRUE(withCustom.Differs(ShaderParameterSet(withCustom))) << "a custom value always differs";

  // A file may hold a NaN: the same bytes read twice are the same value.
  ShaderParameterSet undefined = base;
  // NaN is unequal to itself under ==, so a plain comparison of values would report a difference
  // between the set and its copy.
  undefined.entries[4].real[0] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(undefined.Differs(ShaderParameterSet(undefined)));
  // NaN against 0.5 must still differ, in either order; a test built on < and > would miss it, as
  // both are false for NaN.
  EXPECT_TRUE(undefined.Differs(base));
  EXPECT_TRUE(base.Differs(undefined));
}

TEST(ShaderParameterSet, CopyValuesFromTakesOnlyEntriesOfTheSameKind) {
  ShaderParameterSet target{1, 2, {Real(0.1), Entry("SINT", 1), Entry("BOOL", 0)}};
  ShaderParameterSet source{1, 2, {Real(0.9), Entry("UINT", 8), Entry("BOOL", 1)}};
  // The new name shows that the whole entry is taken over, not just its value.
  source.entries[0].SetName("new");
  target.CopyValuesFrom(source);
  EXPECT_EQ(target.entries[0], source.entries[0]) << "name, id, kind and value";
  EXPECT_EQ(target.entries[1].whole[0], 1) << "another kind";
  EXPECT_EQ(target.entries[2].whole[0], 1);

  // The kinds match the target's one by one and the values differ, so the second header word, 3
  // against 2, is all that can stop the copy.
  ShaderParameterSet other{1, 3, {Real(0.5), Entry("SINT", 5), Entry("BOOL", 0)}};
  const ShaderParameterSet before = target;
  target.CopyValuesFrom(other);
  EXPECT_EQ(target, before) << "another layout gives nothing";
}

TEST(ShaderParameterSet, SetValueByTypeConvertsAndLimitsByKind) {
  // The value travels as an untyped pointer, so its C++ type must fit the type code: std::int32_t
  // for 'LONG', float for 'REAL', four bytes for 'COLR'. A double literal, 2.7 for 2.7f, would
  // compile and hand over the wrong bytes.
  const auto set = [](ShaderParameter entry, const char (&type)[5], auto value) {
    ShaderParameterSet s{1, 1, {std::move(entry)}};
    const bool done = s.SetValueByType(0, MakeFourCC(type), &value);
    return std::make_pair(done, s.entries[0]);
  };
  // Reals round down on whole kinds, so 2.7 gives 2 and -1.5 gives -2, and are held to the 32-bit
  // range; 'UINT' stops at 0. The entry's own limits are not applied: -5 stays on a 'SINT' whose
  // limits are both 0, and 4 on a 'REAL' whose maximum is 1.
  const struct {
    const char* what;
    std::pair<bool, ShaderParameter> result;
    std::int32_t whole;
    double real;
  } cases[] = {
      {"'LONG' -5 on 'UINT'", set(Entry("UINT", 3), "LONG", std::int32_t(-5)), 0, 0},
      {"'LONG' -5 on 'SINT'", set(Entry("SINT", 3), "LONG", std::int32_t(-5)), -5, 0},
      {"'REAL' 2.7 on 'SINT'", set(Entry("SINT", 3), "REAL", 2.7f), 2, 0},
      {"'REAL' -1.5 on 'SINT'", set(Entry("SINT", 3), "REAL", -1.5f), -2, 0},
      {"'REAL' -1.5 on 'UINT'", set(Entry("UINT", 3), "REAL", -1.5f), 0, 0},
      {"'REAL' 1e20 on 'SINT'", set(Entry("SINT", 3), "REAL", 1e20f), 2147483647, 0},
      {"'REAL' -1e20 on 'SINT'", set(Entry("SINT", 3), "REAL", -1e20f), -2147483647 - 1, 0},
      {"'LONG' 4 on 'REAL'", set(Real(0), "LONG", std::int32_t(4)), 0, 4},
      {"'REAL' -0.25 on 'REAL'", set(Real(0), "REAL", -0.25f), 0, -0.25},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.result.first) << c.what;
    EXPECT_EQ(c.result.second.whole[0], c.whole) << c.what;
    EXPECT_EQ(c.result.second.real[0], c.real) << c.what;
  }
  ShaderParameter urel = Real(1);
  urel.kind = MakeFourCC("UREL");
  // The entry starts at 1, so the 0 comes from limiting -3 and not from a call that did nothing.
  EXPECT_EQ(set(urel, "REAL", -3.0f).second.real[0], 0.0);

  const std::array<std::uint8_t, 4> argb{0x40, 1, 2, 3};
  const auto crgb = set(Colour("CRGB", {0, 0, 0, 0}), "COLR", argb);
  ASSERT_TRUE(crgb.first);
  // Alpha comes first in the bytes handed over but last in the entry. Multiplying by 257 repeats
  // the byte in both halves, 2 becoming 0x0202 = 514, so 255 reaches the full 65535.
  EXPECT_EQ(crgb.second.colour, (std::array<std::uint16_t, 4>{257, 514, 771, 0x40 * 257})) << "alpha x 257 too";

  // Types a kind does not take, kinds without outside values, outside the set.
  EXPECT_FALSE(set(Colour("ARGB", argb), "LONG", std::int32_t(1)).first);
  EXPECT_FALSE(set(Real(0.5), "COLR", argb).first);
  EXPECT_FALSE(set(Entry("BOOL", 0), "LONG", std::int32_t(1)).first);
  EXPECT_EQ(set(Entry("POPU", 2), "LONG", std::int32_t(1)).second.whole[0], 2);
  ShaderParameterSet s{1, 1, {Real(0)}};
  const std::int32_t one = 1;
  EXPECT_FALSE(s.SetValueByType(1, MakeFourCC("LONG"), &one));
  EXPECT_FALSE(s.SetValueByType(-1, MakeFourCC("LONG"), &one));
}

TEST(ShaderParameterSet, EntriesOutsideTheSetAreNoneAndTheirKindUnknown) {
  ShaderParameterSet set = EveryKind();
  for (std::int32_t index : {-1, set.Count(), 1 << 30}) {
    EXPECT_EQ(set.EntryAt(index), nullptr) << index;
    EXPECT_EQ(set.KindOf(index), MakeFourCC("????")) << index;
  }
  // The pointer leads to the set's own entry, not to a copy.
  EXPECT_EQ(set.EntryAt(2), &set.entries[2]);
  EXPECT_EQ(set.KindOf(4), MakeFourCC("UREL"));
}

// The block the shader reads: every word big-endian, switches sharing words
// from bit 31 down.  A run still open at the end is big-endian too, as in
// the render's block of a shader map.
TEST(ShaderParameterSet, ThePackedBlockIsBigEndianWithSwitchesSharingWords) {
  std::vector<ShaderParameter> many;
  // Only the first and the last switch are on: number 0 takes bit 31 of the first word, and number
  // 32 no longer fits there and takes bit 31 of a second.
  for (int i = 0; i < 33; ++i) many.push_back(Entry("BOOL", i == 0 || i == 32));
  // The words listed leave out the two header words, which the loop puts in front. Switches 0, 1,
  // 1 fill bits 31, 30 and 29, giving 0x60000000. After a popup the next switch opens a new word
  // at bit 31. A 'CRGB' is packed with alpha 0xFF although the entry was given 0.
  const struct {
    const char* what;
    std::vector<ShaderParameter> entries;
    std::vector<std::uint32_t> words;
  } cases[] = {
      {"an empty set gives its two words", {}, {}},
      {"33 switches take two words", many, {0x80000000, 0x80000000}},
      {"a set ending in three switches",
       {Real(2), Entry("BOOL", 0), Entry("BOOL", 1), Entry("BOOL", 1)},
       {Bits(2), 0x60000000}},
      {"a popup closes the run",
       {Entry("BOOL", 1), Entry("POPU", 3), Entry("BOOL", 1)},
       {0x80000000, 3, 0x80000000}},
      {"colours, integers",
       {Colour("ARGB", {0x10, 0x20, 0x30, 0x40}), Colour("CRGB", {0, 1, 2, 3}), Entry("SINT", -2), Entry("UINT", 9)},
       {0x10203040, 0xFF010203, 0xFFFFFFFE, 9}},
  };
  for (const auto& c : cases) {
    const ShaderParameterSet set{0x11223344, 0x55667788, c.entries};
    std::vector<std::uint32_t> all{0x11223344, 0x55667788};
    all.insert(all.end(), c.words.begin(), c.words.end());
    std::vector<std::uint8_t> expected;
    for (std::uint32_t w : all) {
      const std::vector<std::uint8_t> b = Words({w});
      expected.insert(expected.end(), b.begin(), b.end());
    }
    // The size is checked apart from the bytes, so the two answers cannot drift from each other
    // unnoticed.
    EXPECT_EQ(set.PackedSize(), expected.size()) << c.what;
    EXPECT_EQ(set.Packed(), expected) << c.what;
  }
}

TEST(ShaderParameterSet, ACustomValueIsPackedAsTheAddressOfItsData) {
  const ShaderParameterSet set = EveryKind();
  const std::vector<std::uint8_t> block = set.Packed();
  // Two header words, one word for each of the first seven entries (the lone switch fills a word
  // of its own), then eight bytes of address: 44.
  ASSERT_EQ(block.size(), 8u + 4 * 7 + 8);
  std::uint64_t address = 0;
  // The address starts at byte 36, which is no multiple of eight, so it is copied out rather than
  // read through a cast pointer. Unlike the words before it, it is in the machine's own byte
  // order.
  std::memcpy(&address, block.data() + 8 + 4 * 7, sizeof address);
  EXPECT_EQ(address, std::uint64_t(reinterpret_cast<std::uintptr_t>(set.entries[7].custom.Block())));
}

}  // namespace
