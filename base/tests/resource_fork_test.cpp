#include "base/files/resource_fork.h"

#include <gtest/gtest.h>

#include <random>

#include "base/byte_order.h"
#include "base/tests/resource_test_files.h"

namespace {

using Atlas::ResourceBufferSource;
using resource_test::SampleFile;

std::uint64_t MapStart(const std::vector<std::uint8_t>& file) { return 128 + Atlas::LoadBE32(&file[128 + 4]); }

TEST(ResourceFork, BuiltFileReadsBackSortedAndDeterministic) {
  const std::vector<std::uint8_t> file = SampleFile();
  EXPECT_EQ(file, SampleFile());
  EXPECT_EQ(file.size() % 128, 0u);
  EXPECT_EQ(file[1], 11);  // "sample.rsrc"
  EXPECT_EQ(file[122], 129);

  const ResourceBufferSource source(file);
  const auto contents = Atlas::ReadResourceFileContents(source);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->fileName, "sample.rsrc");
  EXPECT_EQ(contents->skipped, 0u);
  ASSERT_EQ(contents->blocks.size(), 4u);
  const std::vector<std::pair<std::string, int>> order{{"ABCD", -3}, {"STR#", 1}, {"STR#", 2}, {"TABL", 5}};
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(Atlas::FourCCText(contents->blocks[i].type), order[i].first);
    EXPECT_EQ(contents->blocks[i].id, order[i].second);
  }
  EXPECT_EQ(contents->blocks[3].attributes, Atlas::kResourcePreload);
  EXPECT_EQ(contents->blocks[0].data, resource_test::Bytes("raw"));
}

TEST(ResourceFork, BuildRefusesDuplicatesAndEmptyData) {
  auto blocks = resource_test::SampleBlocks();
  blocks.push_back(blocks[0]);
  EXPECT_THROW(Atlas::BuildResourceFile("x", blocks), std::invalid_argument);
  EXPECT_THROW(Atlas::BuildResourceFile("x", {{Atlas::MakeFourCC("EMPT"), 1, 0, {}}}), std::invalid_argument);
  // A file with no resources at all is still a valid, empty map.
  const std::vector<std::uint8_t> empty = Atlas::BuildResourceFile("x", {});
  const auto layout = Atlas::ReadResourceForkLayout(ResourceBufferSource(empty));
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->types.empty());
}

TEST(ResourceFork, ForkStartSkipsRoundedSecondaryHeaderAndDataFork) {
  std::uint8_t header[128] = {};
  Atlas::StoreBE32(&header[83], 130);
  EXPECT_EQ(Atlas::ResourceForkStart(header), 384u);
  Atlas::StoreBE16(&header[120], 1);
  EXPECT_EQ(Atlas::ResourceForkStart(header), 512u);

  // A real data fork in front of the resource fork moves everything.
  std::vector<std::uint8_t> file = SampleFile();
  std::vector<std::uint8_t> moved(file.begin(), file.begin() + 128);
  Atlas::StoreBE32(&moved[83], 130);
  moved.resize(384, 0xAA);
  moved.insert(moved.end(), file.begin() + 128, file.end());
  const auto contents = Atlas::ReadResourceFileContents(ResourceBufferSource(moved));
  ASSERT_TRUE(contents);
  ASSERT_EQ(contents->blocks.size(), 4u);
  EXPECT_EQ(contents->blocks[0].data, resource_test::Bytes("raw"));
}

TEST(ResourceFork, MacBinaryHeaderTests) {
  const std::vector<std::uint8_t> good = SampleFile();
  struct Case {
    std::size_t offset;
    std::uint8_t value;
  };
  for (const Case c : {Case{74, 1}, Case{82, 1}, Case{102, 1}, Case{115, 1}, Case{1, 64}}) {
    std::vector<std::uint8_t> file = good;
    file[c.offset] = c.value;
    std::span<const std::uint8_t, 128> header(file.data(), 128);
    EXPECT_FALSE(Atlas::IsMacBinaryHeader(header)) << "byte " << c.offset;
    EXPECT_FALSE(Atlas::ReadResourceForkLayout(ResourceBufferSource(file)));
  }
  std::vector<std::uint8_t> file = good;
  file[1] = 63;
  EXPECT_TRUE(Atlas::IsMacBinaryHeader(std::span<const std::uint8_t, 128>(file.data(), 128)));
}

// Cutting the file anywhere before the end of its map makes it unreadable;
// the padding after the map is not needed.
TEST(ResourceFork, APackedHeaderPutsEveryFieldAtItsMacBinaryIIOffset) {
  Atlas::MacBinary2Rec r;
  r.fileName = "Plugin.rsrc";
  r.type = Atlas::MakeFourCC("rsrc");
  r.creator = Atlas::MakeFourCC("ORVN");
  r.finderFlagsHigh = 0x21;
  r.vertical = 0x0102;
  r.horizontal = 0x0304;
  r.folderId = 0x0506;
  r.protectedFlag = 1;
  r.dataLength = 0x11121314;
  r.resourceLength = 0x21222324;
  r.created = 0x31323334;
  r.modified = 0x41424344;
  r.commentLength = 0x5152;
  r.finderFlagsLow = 0x61;
  r.unpackedLength = 0x71727374;
  r.secondaryHeaderLength = 0x8182;
  r.crc = 0x9192;
  std::uint8_t h[Atlas::kMacBinaryHeaderSize];
  std::fill(std::begin(h), std::end(h), 0xEE);
  EXPECT_EQ(Atlas::CompactMacBinary2Rec(r, h), 126u);
  struct Field {
    std::size_t at, size;
    std::uint32_t value;
  };
  const Field fields[] = {{0, 1, 0},         {1, 1, 11},          {65, 4, r.type},     {69, 4, r.creator},
                          {73, 1, 0x21},     {74, 1, 0},          {75, 2, 0x0102},     {77, 2, 0x0304},
                          {79, 2, 0x0506},   {81, 1, 1},          {82, 1, 0},          {83, 4, 0x11121314},
                          {87, 4, 0x21222324}, {91, 4, 0x31323334}, {95, 4, 0x41424344}, {99, 2, 0x5152},
                          {101, 1, 0x61},    {116, 4, 0x71727374}, {120, 2, 0x8182},   {122, 1, 129},
                          {123, 1, 129},     {124, 2, 0x9192},    {126, 2, 0}};
  for (const Field& f : fields) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < f.size; ++i) v = v << 8 | h[f.at + i];
    EXPECT_EQ(v, f.value) << "offset " << f.at;
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 2), 11), "Plugin.rsrc");
  for (std::size_t i = 102; i < 116; ++i) EXPECT_EQ(h[i], 0) << i;
  EXPECT_TRUE(Atlas::IsMacBinaryHeader(h));
}

TEST(ResourceFork, EveryTruncationIsRefusedOrComplete) {
  const std::vector<std::uint8_t> file = SampleFile();
  const std::uint64_t mapEnd = MapStart(file) + Atlas::LoadBE32(&file[128 + 12]);
  for (std::size_t n = 0; n <= file.size(); ++n) {
    const std::span<const std::uint8_t> cut(file.data(), n);
    const auto contents = Atlas::ReadResourceFileContents(ResourceBufferSource(cut));
    if (n < mapEnd) {
      EXPECT_FALSE(contents) << n;
    } else {
      ASSERT_TRUE(contents) << n;
      EXPECT_EQ(contents->blocks.size(), 4u);
    }
  }
}

// Reference lists that overlap could make a small map claim millions of
// references; a map is refused when its lists claim more than it holds.
TEST(ResourceFork, ReferenceListsMustFitTheMapTogether) {
  constexpr std::size_t kTypes = 64, kReferences = 65536;
  const std::size_t typeListSize = 2 + kTypes * 8;
  const std::size_t mapLength = 28 + typeListSize + kReferences * 12;
  std::vector<std::uint8_t> file(128 + 16 + mapLength, 0);
  std::uint8_t* fork = &file[128];
  Atlas::StoreBE32(fork, 16);  // data: empty, right after the fork header
  Atlas::StoreBE32(fork + 4, 16);
  Atlas::StoreBE32(fork + 12, std::uint32_t(mapLength));
  std::uint8_t* map = fork + 16;
  Atlas::StoreBE16(map + 24, 28);
  std::uint8_t* typeList = map + 28;
  Atlas::StoreBE16(typeList, kTypes - 1);
  for (std::size_t t = 0; t < kTypes; ++t) {
    Atlas::StoreBE32(typeList + 2 + t * 8, Atlas::MakeFourCC("TY00") + std::uint32_t(t));
    Atlas::StoreBE16(typeList + 2 + t * 8 + 4, kReferences - 1);
    Atlas::StoreBE16(typeList + 2 + t * 8 + 6, std::uint16_t(typeListSize));  // every type: the same list
  }
  EXPECT_FALSE(Atlas::ReadResourceForkLayout(ResourceBufferSource(file)));

  // One type using that list is what the map really holds.
  Atlas::StoreBE16(typeList, 0);
  const auto layout = Atlas::ReadResourceForkLayout(ResourceBufferSource(file));
  ASSERT_TRUE(layout);
  ASSERT_EQ(layout->types.size(), 1u);
  EXPECT_EQ(layout->types[0].references.size(), kReferences);
}

// Random damage to the fork never reads outside the file, and whatever the
// parser accepts lies inside the data area it checked.
TEST(ResourceFork, RandomDamageStaysInBounds) {
  const std::vector<std::uint8_t> good = SampleFile();
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> position(128, good.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255), flips(1, 4);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> file = good;
    for (int i = flips(random); i > 0; --i) file[position(random)] = std::uint8_t(byte(random));
    const ResourceBufferSource source(file);
    const auto layout = Atlas::ReadResourceForkLayout(source);
    if (!layout) continue;
    ++accepted;
    const std::uint64_t dataStart = layout->forkStart + layout->dataOffset;
    for (const auto& list : layout->types) {
      for (const auto& reference : list.references) {
        const auto extent = Atlas::LocateResourceData(source, *layout, reference);
        if (!extent) continue;
        EXPECT_GE(extent->offset, dataStart + 4);
        EXPECT_LE(extent->offset + extent->length, dataStart + layout->dataLength);
        EXPECT_LE(extent->offset + extent->length, file.size());
      }
    }
  }
  EXPECT_GT(accepted, 0);  // some damage (in data bytes) leaves the map readable
}

}  // namespace
