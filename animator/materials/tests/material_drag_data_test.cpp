/*
 * Checks how a material's location travels in a drag: MaterialScrap turns a locator into
 * big-endian bytes, and MaterialDropData parses such bytes back into a locator. The tests pin the
 * exact layout, the round trip with the state after Free, and the refusal of cut or overlong
 * input.
 */
#include "animator/materials/material_drag_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes out, so the result does not depend on the scrap's storage afterwards.
Bytes DataOf(const MaterialScrap& scrap) {
  const void* bytes = nullptr;
  std::uint32_t length = 0;
  scrap.GetData(&bytes, &length);
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  return Bytes(b, b + length);
}

Atlas::FS_Locator Location(std::uint32_t kind, std::initializer_list<const char*> components) {
  Atlas::FS_Locator l;
  for (const char* c : components) l.Append(c);
  l.SetKind(kind);
  return l;
}

TEST(MaterialDragData, TheItemsBytesAreTheLeadingWordKindCountAndCountedComponents) {
  MaterialScrap scrap;
  scrap.SetLocation(Location(0x41424344, {"lib", "Gold.mtr"}));
  const Bytes expected = {0, 0, 0, 1,                         // leading word
                          0x41, 0x42, 0x43, 0x44,             // kind
                          0, 0, 0, 2,                         // components
                          0, 0, 0, 3, 'l', 'i', 'b',          //
                          0, 0, 0, 8, 'G', 'o', 'l', 'd', '.', 'm', 't', 'r'};
  EXPECT_EQ(DataOf(scrap), expected);
  EXPECT_EQ(scrap.GetType(), kMaterialDragType);

  MaterialScrap store;
  // A location without components still gives twelve bytes: the word 1, the kind 7 and a count of
  // 0.
  store.SetLibraryLocation(Location(7, {}));
  EXPECT_EQ(store.GetType(), Atlas::MakeFourCC("MAS%"));
  EXPECT_EQ(DataOf(store), (Bytes{0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0}));
  EXPECT_EQ(MaterialScrap().GetType(), Atlas::MakeFourCC("MAT%"));
}

TEST(MaterialDragData, ADropReadsBackTheLocationAndItsKind) {
  for (const Atlas::FS_Locator& sent : {Location(5, {"home", "m", "Brass.mtr"}), Location(9, {})}) {
    MaterialScrap scrap;
    scrap.SetLocation(sent);
    const Bytes data = DataOf(scrap);
    MaterialDropData drop;
    ASSERT_TRUE(drop.Read(data.data(), std::uint32_t(data.size())));
    EXPECT_EQ(drop.Leading(), 1u);
    // The target starts with a kind and a component of its own, so the checks fail if GetLocation
    // appends to it or leaves old content.
    Atlas::FS_Locator got = Location(99, {"stale"});
    drop.GetLocation(got);
    EXPECT_TRUE(got.Equals(sent)) << got.PathString();
    EXPECT_EQ(got.Count(), sent.Count());
    EXPECT_EQ(got.Kind(), sent.Kind());
    drop.Free();
    // The locator still holds the location just read, so this call has to clear it.
    drop.GetLocation(got);
    EXPECT_TRUE(got.IsEmpty());
    EXPECT_EQ(got.Kind(), 0u);
  }
}

// Drop bytes come from outside the reader: a component longer than the
// bytes left, or bytes cut anywhere, give no location rather than a read
// past the end or an allocation of the claimed length.
TEST(MaterialDragData, DamagedBytesGiveNoLocation) {
  MaterialScrap scrap;
  scrap.SetLocation(Location(3, {"a", "b.mtr"}));
  const Bytes data = DataOf(scrap);
  // The data is 26 bytes: 12 of header, 5 for "a" and 9 for "b.mtr". Cuts 0 to 25 cover every
  // shorter length.
  for (std::size_t cut = 0; cut < data.size(); ++cut) {
    MaterialDropData drop;
    EXPECT_FALSE(drop.Read(data.data(), std::uint32_t(cut))) << cut;
    Atlas::FS_Locator got = Location(1, {"x"});
    drop.GetLocation(got);
    EXPECT_TRUE(got.IsEmpty()) << cut;
  }
  // One component claims 0xfffffff0 bytes with one byte left. Its text starts at offset 16, and 16
  // + 0xfffffff0 wraps to 0 in 32 bits, so a bounds check by plain addition would let it through.
  Bytes huge = {0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0xff, 0xff, 0xff, 0xf0, 'a'};
  MaterialDropData drop;
  EXPECT_FALSE(drop.Read(huge.data(), std::uint32_t(huge.size())));
  EXPECT_FALSE(drop.Read(nullptr, 4));
}

}  // namespace
