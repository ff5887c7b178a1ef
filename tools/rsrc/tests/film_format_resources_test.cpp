// The film formats' source form: 48-byte records, dumped back to the same
// text, and the formats the animation program ships.
#include <gtest/gtest.h>

#include "animator/handoff/film_formats/cine_record.h"
#include "base/byte_order.h"
#include "tools/rsrc/registered_encoders.h"
#include "tools/rsrc/resource_compiler.h"

namespace {

using Atlas::MakeFourCC;

Atlas::ResourceEncoderRegistry Encoders() {
  Atlas::ResourceEncoderRegistry registry;
  RegisterAllResourceEncoders(registry);
  return registry;
}

TEST(FilmFormatSources, EncodeAndDumpTheRecord) {
  const Atlas::ResourceEncoderRegistry encoders = Encoders();
  const auto blocks = Atlas::CompileResourceText(R"(
      resource 'Cine' 5 { name "35 mm" width 36000000 height 24000000 }
      resource 'Cine' 6 { name "x" width 1 height 2 third -3 fourth 4 }
  )", "cine.r", encoders);
  ASSERT_EQ(blocks.size(), 2u);
  const auto& b = blocks[0].data;
  // The name takes the first 32 bytes, a length byte and up to 31 characters, so "35 mm" gives 5
  // and then its text. Width and height follow at offsets 32 and 36, high byte first.
  ASSERT_EQ(b.size(), kCineRecordSize);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 6), "35 mm");
  EXPECT_EQ(Atlas::LoadBE32(&b[32]), 36000000u);
  EXPECT_EQ(Atlas::LoadBE32(&b[36]), 24000000u);
  // The second record gives the two optional values, and -3 shows that they are read back with
  // their sign.
  CineRecord r;
  ReadCineRecord(blocks[1].data, &r);
  EXPECT_EQ(r.third, -3);
  EXPECT_EQ(r.fourth, 4);
  const Atlas::ResourceEncoder* cine = encoders.Find(MakeFourCC("Cine"));
  ASSERT_NE(cine, nullptr);
  // The decoder returns the text of the body alone, so a header is put round it before compiling.
  // The id can be 1 for both because it is not part of the record's bytes.
  for (const auto& block : blocks) {
    const auto text = cine->decode(block.data);
    ASSERT_TRUE(text.has_value());
    const auto again = Atlas::CompileResourceText("resource 'Cine' 1 { " + *text + " }", "again.r", encoders);
    EXPECT_EQ(again.at(0).data, block.data);
  }
}

TEST(FilmFormatSources, BadRecordsAreRefused) {
  const Atlas::ResourceEncoderRegistry encoders = Encoders();
  // In order: a name of 32 characters, one over the limit; a width of zero; no height; and a third
  // value without the fourth.
  for (const char* bad : {
           "resource 'Cine' 1 { name \"01234567890123456789012345678901\" width 1 height 1 }",
           "resource 'Cine' 1 { name \"a\" width 0 height 1 }",
           "resource 'Cine' 1 { name \"a\" width 1 }",
           "resource 'Cine' 1 { name \"a\" width 1 height 1 third 2 }",
       })
    EXPECT_ANY_THROW(Atlas::CompileResourceText(bad, "bad.r", encoders)) << bad;
  const Atlas::ResourceEncoder* cine = encoders.Find(MakeFourCC("Cine"));
  std::vector<std::uint8_t> longName(kCineRecordSize, 0);
  // A length of 40 cannot come from any source text, so the decoder declines it, as it does a
  // record of 47 bytes, one short of the full size.
  longName[0] = 40;
  EXPECT_FALSE(cine->decode(longName).has_value());
  EXPECT_FALSE(cine->decode(std::vector<std::uint8_t>(47, 0)).has_value());
  // A length byte past 31 is cut when read, so the name never runs into the sizes.
  CineRecord r;
  ReadCineRecord(longName, &r);
  EXPECT_EQ(r.name[0], 31);
  // Twelve bytes are too few for a record. The reader then gives zeros throughout and takes none
  // of the sevens.
  ReadCineRecord(std::vector<std::uint8_t>(12, 7), &r);
  EXPECT_EQ(r.name[0], 0);
  EXPECT_EQ(r.first, 0);
}

}  // namespace
