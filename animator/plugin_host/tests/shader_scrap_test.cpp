// Shader scraps: the bytes the palettes copy and drag, and what a drop
// target reads back from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/plugin_host/shader_scrap.h"
#include "base/files/strm_stream.h"

namespace {

using Atlas::MakeFourCC;

// The bytes are copied out of the scrap, so a vector taken before an add still shows the earlier
// state afterwards.
std::vector<std::uint8_t> Bytes(const ShaderScrap& scrap) {
  const void* data = nullptr;
  std::uint32_t size = 0;
  scrap.GetData(&data, &size);
  const auto* b = static_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(b, b + size);
}

// Reads a big-endian word. The bytes are widened to 32 bits before the shift because a byte of
// 0x80 or more, promoted to int, would overflow when moved up by 24: {0x80, 0, 0, 0} gives
// 0x80000000. There is no range check, so at + 3 must lie inside v.
std::uint32_t WordAt(const std::vector<std::uint8_t>& v, std::size_t at) {
  return std::uint32_t(v[at]) << 24 | std::uint32_t(v[at + 1]) << 16 | std::uint32_t(v[at + 2]) << 8 | v[at + 3];
}

Atlas::FS_Locator File(const char* path) {
  Atlas::FS_Locator f(path);
  f.SetKind(MakeFourCC("TWPS"));
  return f;
}

// A file record as the scrap writes it: kind, component count, components.
std::vector<std::uint8_t> FileRecord(const Atlas::FS_Locator& file) {
  Atlas::Strm_MemoryStream s;
  Atlas::FS_WriteLocator(s, file);
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// One REAL entry: value 0.5, minimum 0, maximum 4. These numbers are exact in binary floating
// point, so the set can be compared for equality after a round trip.
ShaderParameterSet Parameters() {
  ShaderParameterSet set{MakeFourCC("GLOW"), 2, {ShaderParameterOf(MakeFourCC("REAL"), "Size", 1)}};
  set.entries[0].real = {0.5, 0, 4};
  return set;
}

// The second shader is added with a set on purpose: a version 1 scrap takes the call but keeps
// just the file, so both records have the same form.
TEST(ShaderScrap, AVersionOneScrapHoldsTheFilesOnly) {
  ShaderScrap scrap(false);
  EXPECT_EQ(scrap.GetType(), MakeFourCC("SHD%"));
  scrap.AddShader(File("/shaders/glow.shd"));
  scrap.AddShaderWithParameters(File("/shaders/tile.shd"), Parameters());
  // Version 1 and count 2 as big-endian words; the file records follow without a gap.
  std::vector<std::uint8_t> expected{0, 0, 0, 1, 0, 0, 0, 2};
  for (const char* path : {"/shaders/glow.shd", "/shaders/tile.shd"}) {
    const std::vector<std::uint8_t> record = FileRecord(File(path));
    expected.insert(expected.end(), record.begin(), record.end());
  }
  EXPECT_EQ(Bytes(scrap), expected) << "no has-parameters words, no set";

  const std::vector<std::uint8_t> bytes = Bytes(scrap);
  const ShaderScrapContents contents(bytes.data(), std::uint32_t(bytes.size()));
  ASSERT_EQ(contents.Entries().size(), 2u);
  EXPECT_EQ(contents.Entries()[1].file.PathString(), "/shaders/tile.shd");
  EXPECT_EQ(contents.Entries()[1].file.Kind(), MakeFourCC("TWPS"));
  EXPECT_EQ(contents.Entries()[1].parameters, nullptr);
}

TEST(ShaderScrap, AVersionTwoScrapCarriesAnOptionalSetAndAlwaysItsCount) {
  ShaderScrap scrap(true);
  // The count word at offset 4 is there before the first add, so a scrap without shaders is still
  // a complete header.
  EXPECT_EQ(WordAt(Bytes(scrap), 4), 0u);
  scrap.AddShader(File("/shaders/glow.shd"));
  std::vector<std::uint8_t> bytes = Bytes(scrap);
  EXPECT_EQ(WordAt(bytes, 4), 1u) << "the count is current after an add";
  // An entry without a set ends in its has-parameters word, which makes that word the last four
  // bytes.
  EXPECT_EQ(WordAt(bytes, bytes.size() - 4), 0u) << "has-parameters word";
  scrap.AddShaderWithParameters(File("/shaders/tile.shd"), Parameters());
  bytes = Bytes(scrap);
  EXPECT_EQ(WordAt(bytes, 4), 2u);
  EXPECT_EQ(scrap.Count(), 2);

  const ShaderScrapContents contents(bytes.data(), std::uint32_t(bytes.size()));
  EXPECT_EQ(contents.Version(), 2);
  std::vector<std::pair<const Atlas::FS_Locator*, const ShaderParameterSet*>> list;
  contents.AppendTo(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].first->PathString(), "/shaders/glow.shd");
  EXPECT_EQ(list[0].second, nullptr);
  EXPECT_EQ(list[1].first->PathString(), "/shaders/tile.shd");
  ASSERT_NE(list[1].second, nullptr);
  EXPECT_EQ(*list[1].second, Parameters());
}

TEST(ShaderScrap, ALaterVersionGivesEmptyEntries) {
  // Version 3 claims two entries and no byte follows the header. The reader can't know the layout
  // of such entries, so it keeps their number and leaves them blank.
  const std::vector<std::uint8_t> bytes{0, 0, 0, 3, 0, 0, 0, 2};
  const ShaderScrapContents contents(bytes.data(), std::uint32_t(bytes.size()));
  ASSERT_EQ(contents.Entries().size(), 2u);
  for (const auto& e : contents.Entries()) {
    EXPECT_TRUE(e.file.IsEmpty());
    EXPECT_EQ(e.parameters, nullptr);
  }
}

// The bytes come from the clipboard or another view: counts are held
// against the bytes there, a cut or foreign record is a read error.
TEST(ShaderScrap, DamagedScrapsRaiseWithoutAllocatingForTheirCounts) {
  ShaderScrap scrap(true);
  scrap.AddShaderWithParameters(File("/shaders/tile.shd"), Parameters());
  const std::vector<std::uint8_t> good = Bytes(scrap);
  // Each proper prefix has to throw, from no bytes at all, through a header cut in two, to a set
  // that lacks its last byte.
  for (std::size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_ANY_THROW(ShaderScrapContents(good.data(), std::uint32_t(cut))) << cut;

  // The top byte 0x80 makes a count of 0x80000000, and 0x000F4240 is 1,000,000 components with
  // four bytes left to hold them.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"2^31 shaders", {0, 0, 0, 2, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"2^31 empty entries of a later version", {0, 0, 0, 3, 0x80, 0, 0, 0}},
      {"10^6 components", {0, 0, 0, 1, 0, 0, 0, 1, 'T', 'W', 'P', 'S', 0, 0x0F, 0x42, 0x40, 0, 0, 0, 0}},
  };
  for (const auto& c : cases)
    EXPECT_ANY_THROW(ShaderScrapContents(c.bytes.data(), std::uint32_t(c.bytes.size()))) << c.what;

  std::vector<std::uint8_t> foreign = good;
  // Counted from the end, since the length of the file record depends on the path. The set closes
  // the scrap with 12 header bytes and one entry of 52; in the entry, 32 bytes of name and 4 of id
  // come before the kind. That puts the kind 16 bytes from the end, and the assertion below stops
  // the test if the layout moves.
  const std::size_t kind = good.size() - (12 + 52) + 12 + 36;  // the one entry's kind
  ASSERT_EQ(WordAt(foreign, kind), MakeFourCC("REAL"));
  // REAL becomes REAX with the length unchanged, so the kind is the sole reason to throw.
  foreign[kind + 3] = 'X';
  EXPECT_ANY_THROW(ShaderScrapContents(foreign.data(), std::uint32_t(foreign.size())));
}

}  // namespace
