/*
 * Parameter sets are written with WriteProcedureParameters and read back with
 * ReadProcedureParameters, or their chunks are laid out byte by byte where a test needs an older
 * or damaged form. A form is a HEAD chunk whose last word is the entry count, followed by one
 * chunk per parameter named after its type. Custom data has its own stream form, which
 * ShaderCustomBlock must measure by itself, so it is also tested apart from the chunks.
 */
#include "animator/files/procedure_parameter_chunks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "animator/files/tests/project_test_support.h"
#include "animator/scene/map_record.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;

namespace {

// The name is a length byte followed by the characters, with no terminator, so a 31-character name
// takes 32 bytes.
void SetName(ShaderValue& p, const std::string& name) {
  p.name[0] = std::uint8_t(name.size());
  std::memcpy(p.name + 1, name.data(), name.size());
}

// Skips the 12 bytes of FORM id, size and type. withFirstField tells the reader which of the two
// entry layouts to expect.
std::unique_ptr<ShaderValueSet> ReadBack(Strm_MemoryStream& s, bool withFirstField = true) {
  s.SetPosition(12);
  return ReadProcedureParameters(s, s.Size() - 12, withFirstField);
}

TEST(ProcedureParameterChunks, AnEmptySetWritesHeadWithCountZeroAndReadsBackEmpty) {
  ShaderValueSet set;
  set.shaderId = 4;
  set.version = 0xFFFFFFFFu;
  Strm_MemoryStream s;
  WriteProcedureParameters(s, &set);
  // The FORM header, then the HEAD chunk header, then three 32-bit words.
  EXPECT_EQ(s.Size(), 12u + 8 + 12);
  std::unique_ptr<ShaderValueSet> back = ReadBack(s);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->values.empty());
  EXPECT_EQ(back->version, 0xFFFFFFFFu);

  Strm_MemoryStream none;
  WriteProcedureParameters(none, nullptr);
  EXPECT_EQ(none.Size(), 0u);
}

TEST(ProcedureParameterChunks, EachTypeKeepsItsValuesAndALongNameSurvives) {
  ShaderValueSet set;
  const std::string longName(31, 'n');
  // The returned reference points into the vector, so it must be used up before the next add,
  // which may move the elements.
  auto add = [&](const char (&type)[5], const std::string& name) -> ShaderValue& {
    ShaderValue& p = set.values.emplace_back();
    p.type = MakeFourCC(type);
    p.channel = 70;
    p.flags = 3;
    SetName(p, name);
    return p;
  };
  ShaderValue& real = add("REAL", longName);
  real.value = std::bit_cast<std::uint32_t>(0.5f);
  real.preview = std::bit_cast<std::uint32_t>(7.0f);  // not stored
  real.maximum = std::bit_cast<std::uint32_t>(-2.25f);
  // Values are raw 32-bit words whatever the type: -9 is kept as 0xFFFFFFF7 and floats as their
  // bit pattern.
  add("SINT", "count").minimum = std::uint32_t(-9);
  add("BOOL", "on").value = 1;
  add("CRGB", "tint").value = 0x01020304;
  add("POPU", "menu").defaultValue = 5;
  Strm_MemoryStream s;
  WriteProcedureParameters(s, &set);
  std::unique_ptr<ShaderValueSet> back = ReadBack(s);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->values.size(), 5u);
  const auto& p = back->values;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p[0].name + 1), p[0].name[0]), longName);
  EXPECT_EQ(std::bit_cast<float>(p[0].value), 0.5f);
  EXPECT_EQ(p[0].preview, 0u);
  EXPECT_EQ(std::bit_cast<float>(p[0].maximum), -2.25f);
  EXPECT_EQ(p[0].channel, 70);
  EXPECT_EQ(p[0].flags, 3u);
  EXPECT_EQ(std::int32_t(p[1].minimum), -9);
  EXPECT_EQ(p[2].value, 1u);
  EXPECT_EQ(p[3].value, 0x01020304u);
  EXPECT_EQ(p[4].defaultValue, 5u);
}

TEST(ProcedureParameterChunks, TheOlderFormHasNoFirstField) {
  Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("TPRC"));
    WriteChunk(s, "HEAD", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // Only two words come before the 32-byte name, where the newer entries have three. The channel
    // therefore reads as 0, while the second word gives the flags and the first word after the
    // name gives the value.
    std::vector<std::uint8_t> entry = {0, 0, 0, 1, 0, 0, 0, 8};
    entry.resize(entry.size() + 32, 0);
    entry.insert(entry.end(), {0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    WriteChunk(s, "SINT", entry);
    form.Complete();
  }
  std::unique_ptr<ShaderValueSet> back = ReadBack(s, false);
  ASSERT_EQ(back->values.size(), 1u);
  EXPECT_EQ(back->values[0].channel, 0);
  EXPECT_EQ(back->values[0].flags, 8u);
  EXPECT_EQ(back->values[0].value, 7u);
}

TEST(ProcedureParameterChunks, AHeadCountTheBodyCannotHoldIsAReadError) {
  Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("TPRO"));
    // The count is 0x7FFFFFFF with no entry behind it, so it has to be checked against the body
    // before it is relied on.
    WriteChunk(s, "HEAD", {0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF});
    form.Complete();
  }
  EXPECT_THROW(ReadBack(s), Atlas::Strm_FormatErrorX);
}

TEST(ProcedureParameterChunks, CustomDataTravelsAsItsStreamFormAndACutOneIsRefused) {
  // A first word of 1, a length of 3, then the three bytes. Bytes() returns the whole form, with
  // those two words included.
  const std::vector<std::uint8_t> form = {0, 0, 0, 1, 0, 0, 0, 3, 7, 8, 9};
  ShaderValueSet set;
  ShaderValue& custom = set.values.emplace_back();
  custom.type = MakeFourCC("CUST");
  custom.custom = std::make_unique<ShaderCustomBlock>(form);
  set.values.emplace_back().type = MakeFourCC("CUST");  // no data: the chunk ends after the name
  Strm_MemoryStream s;
  WriteProcedureParameters(s, &set);
  std::unique_ptr<ShaderValueSet> back = ReadBack(s);
  ASSERT_EQ(back->values.size(), 2u);
  ASSERT_NE(back->values[0].custom, nullptr);
  EXPECT_EQ(static_cast<const ShaderCustomBlock&>(*back->values[0].custom).Bytes(), form);
  EXPECT_EQ(back->values[1].custom, nullptr);

  // A block whose length runs past its chunk.
  Strm_MemoryStream cut;
  {
    FormScope outer(cut, MakeFourCC("TPRO"));
    WriteChunk(cut, "HEAD", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    std::vector<std::uint8_t> entry = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    entry.resize(entry.size() + 32, 0);
    // The length word says 0x1000 = 4096 bytes, but only two follow in the chunk.
    entry.insert(entry.end(), {0, 0, 0, 1, 0, 0, 0x10, 0, 1, 2});
    WriteChunk(cut, "CUST", entry);
    outer.Complete();
  }
  EXPECT_THROW(ReadBack(cut), Atlas::FS_EndOfDataX);
}

TEST(ProcedureParameterChunks, ACustomBlockReadsExactlyItsOwnFormFromALongerStream) {
  auto word = [](std::vector<std::uint8_t>& v, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(w >> (24 - 8 * i)));
  };
  // After two opening words come lead words, the count, and count * per words. The graph takes 2 +
  // 12 + 1 + 2 * 3 = 21 words; a lead of 0 means the form ends after the first two.
  struct Case {
    const char* what;
    std::uint32_t kind, lead, count, per;
  };
  const Case cases[] = {{"a graph of two points", 2, 12, 2, 3},
                        {"a gradient of three keys", 3, 13, 3, 6},
                        {"a kind that carries nothing", 7, 0, 0, 0}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> form;
    word(form, c.kind);
    word(form, 0);
    if (c.lead) {
      for (std::uint32_t i = 0; i < c.lead; ++i) word(form, i);
      word(form, c.count);
      for (std::uint32_t i = 0; i < c.count * c.per; ++i) word(form, 100 + i);
    }
    std::vector<std::uint8_t> stream = form;
    // This marker must be the next word read, which fails if the block takes one byte too many or
    // too few.
    word(stream, 0xCAFEF00D);
    Strm_MemoryStream s(stream.data(), std::uint32_t(stream.size()));
    ShaderCustomBlock block;
    block.Transfer(s, 0);
    EXPECT_EQ(block.Bytes(), form) << c.what;
    EXPECT_EQ(Atlas::Strm_Read32(s), 0xCAFEF00Du) << c.what;
  }
  // A point count the stream cannot hold is refused and the block keeps what it held.
  std::vector<std::uint8_t> damaged;
  word(damaged, 2);
  word(damaged, 0);
  for (int i = 0; i < 12; ++i) word(damaged, 0);
  // 0x40000000 points of three words make 3 * 2^32 bytes, which wraps to 0 in 32-bit arithmetic
  // and would then seem to fit.
  word(damaged, 0x40000000);
  Strm_MemoryStream s(damaged.data(), std::uint32_t(damaged.size()));
  ShaderCustomBlock block({1, 2});
  EXPECT_THROW(block.Transfer(s, 0), Atlas::FS_EndOfDataX);
  EXPECT_EQ(block.Bytes(), (std::vector<std::uint8_t>{1, 2}));
}

}  // namespace
