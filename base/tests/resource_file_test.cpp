#include "base/files/resource_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "base/byte_order.h"
#include "base/tests/resource_test_files.h"

namespace {

using Atlas::MakeFourCC;
using resource_test::Bytes;
using resource_test::SampleFile;
using resource_test::WriteScratchFile;

class ResourceFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int ref = 1; ref <= kMaxOpenResourceFiles; ++ref) CloseResourceFile(ref);
    UseResourceFile(1);
  }
  static int OpenBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return OpenResourceFileByName(WriteScratchFile(name, bytes).string());
  }
};

std::string Text(Handle h) { return h ? std::string(reinterpret_cast<char*>(h->data), h->size) : "<null>"; }

TEST_F(ResourceFileTest, CompiledFileBesideTheProgramOpens) {
  const int ref = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(ref, 0);
  EXPECT_EQ(CurrentResourceFile(), ref);
  Handle list = GetResource(MakeFourCC("STR#"), 14);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Atlas::LoadBE16(list->data), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(list->data) + 3, 13), "Open the door");
}

TEST_F(ResourceFileTest, LookupsCacheUntilReleased) {
  const int ref = OpenBytes("cache.rsrc", SampleFile());
  ASSERT_EQ(ref, 1);
  Handle first = GetResourceInCurrentFile(MakeFourCC("ABCD"), -3);
  EXPECT_EQ(ResourceError(), 0);
  EXPECT_EQ(Text(first), "raw");
  EXPECT_EQ(GetResource(MakeFourCC("ABCD"), -3), first);
  EXPECT_EQ(GetResourceCurrentFile(MakeFourCC("ABCD"), 1), first);
  EXPECT_EQ(ResourceOfData(first->data), first);
  EXPECT_EQ(GetHandleSize(first), 3u);

  ReleaseResource(first);
  EXPECT_EQ(ResourceError(), 0);
  Handle again = GetResource(MakeFourCC("ABCD"), -3);
  EXPECT_EQ(Text(again), "raw");

  Handle loose = NewHandle(4);
  ReleaseResource(loose);  // freed, though no file held it
  EXPECT_EQ(ResourceError(), kResourceNotLoadedErr);
}

TEST_F(ResourceFileTest, MissingResourcesAndIndexes) {
  ASSERT_NE(OpenBytes("missing.rsrc", SampleFile()), 0);
  EXPECT_EQ(GetResourceInCurrentFile(MakeFourCC("STR#"), 3), nullptr);
  EXPECT_EQ(ResourceError(), kResourceNotFoundErr);
  EXPECT_EQ(GetResource(MakeFourCC("NONE"), 1), nullptr);
  EXPECT_EQ(ResourceError(), kResourceNotFoundErr);
  EXPECT_EQ(GetResource(MakeFourCC("STR#"), 1 + 65536), nullptr);

  EXPECT_EQ(Text(GetResourceCurrentFile(MakeFourCC("STR#"), 2)), std::string("\0\1\3bye", 6));
  EXPECT_EQ(GetResourceCurrentFile(MakeFourCC("STR#"), 3), nullptr);
  EXPECT_EQ(GetResourceCurrentFile(MakeFourCC("STR#"), 0), nullptr);
  EXPECT_EQ(GetResourceAllFiles(MakeFourCC("STR#"), -1), nullptr);
}

TEST_F(ResourceFileTest, SeveralFilesSearchOrderAndCurrentFile) {
  const int a = OpenBytes("a.rsrc", Atlas::BuildResourceFile("a", {{MakeFourCC("TEXT"), 1, 0, Bytes("from a")},
                                                                   {MakeFourCC("ONLY"), 7, 0, Bytes("a only")}}));
  const int b = OpenBytes("b.rsrc", Atlas::BuildResourceFile("b", {{MakeFourCC("TEXT"), 1, 0, Bytes("from b")},
                                                                   {MakeFourCC("TEXT"), 2, 0, Bytes("b two")}}));
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  EXPECT_EQ(CurrentResourceFile(), b);
  EXPECT_EQ(Text(GetResource(MakeFourCC("TEXT"), 1)), "from b");  // highest slot first
  EXPECT_EQ(Text(GetResource(MakeFourCC("ONLY"), 7)), "a only");
  EXPECT_EQ(GetResourceInCurrentFile(MakeFourCC("ONLY"), 7), nullptr);
  UseResourceFile(a);
  EXPECT_EQ(Text(GetResourceInCurrentFile(MakeFourCC("ONLY"), 7)), "a only");
  // Indexes count across files from the lowest slot up.
  EXPECT_EQ(Text(GetResourceAllFiles(MakeFourCC("TEXT"), 1)), "from a");
  EXPECT_EQ(Text(GetResourceAllFiles(MakeFourCC("TEXT"), 2)), "from b");
  EXPECT_EQ(Text(GetResourceAllFiles(MakeFourCC("TEXT"), 3)), "b two");
  EXPECT_EQ(GetResourceAllFiles(MakeFourCC("TEXT"), 4), nullptr);

  CloseResourceFile(a);  // closing keeps the current slot, which is now empty
  EXPECT_EQ(CurrentResourceFile(), a);
  EXPECT_EQ(GetResourceInCurrentFile(MakeFourCC("TEXT"), 1), nullptr);
  EXPECT_EQ(Text(GetResource(MakeFourCC("TEXT"), 1)), "from b");
  UseResourceFile(0);  // out of range: ignored
  UseResourceFile(11);
  EXPECT_EQ(CurrentResourceFile(), a);
}

TEST_F(ResourceFileTest, EleventhOpenFailsAndTheProgramGoesOn) {
  const std::string path = WriteScratchFile("ten.rsrc", SampleFile()).string();
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(OpenResourceFileByName(path), i);
  EXPECT_EQ(OpenResourceFileByName(path), 0);
  EXPECT_EQ(ResourceError(), kResourceFileOpenErr);
  EXPECT_EQ(CurrentResourceFile(), 10);
  CloseResourceFile(4);
  EXPECT_EQ(OpenResourceFileByName(path), 4);
}

TEST_F(ResourceFileTest, FilesThatAreNoResourceFiles) {
  const auto dir = std::filesystem::temp_directory_path();
  EXPECT_EQ(OpenResourceFileByName((dir / "does-not-exist.rsrc").string()), 0);
  EXPECT_EQ(ResourceError(), kResourceFileOpenErr);
  EXPECT_EQ(OpenResourceFileByName(dir.string()), 0);
  EXPECT_EQ(OpenBytes("text.rsrc", std::vector<std::uint8_t>(300, 'x')), 0);
  EXPECT_EQ(OpenBytes("short.rsrc", std::vector<std::uint8_t>(20, 0)), 0);
  EXPECT_EQ(OpenBytes("good.rsrc", SampleFile()), 1);
  EXPECT_EQ(ResourceError(), 0);
}

TEST_F(ResourceFileTest, PreloadedResourceIsInMemoryAtOpen) {
  const std::string path = WriteScratchFile("preload.rsrc", SampleFile()).string();
  ASSERT_NE(OpenResourceFileByName(path), 0);
  std::filesystem::remove(path);  // the file name is gone; the open file and the preloaded data remain
  Handle table = GetResource(MakeFourCC("TABL"), 5);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Atlas::LoadBE32(table->data + 8), 42u);
}

TEST_F(ResourceFileTest, DataLengthLimitIsEightMebibytes) {
  std::vector<std::uint8_t> big(Atlas::kResourceDataLengthLimit - 1, 0x5A);
  std::vector<std::uint8_t> file = Atlas::BuildResourceFile(
      "big", {{MakeFourCC("BIG "), 1, 0, big}, {MakeFourCC("BIG "), 2, 0, Bytes("after")}});
  ASSERT_EQ(OpenBytes("big.rsrc", file), 1);
  Handle h = GetResource(MakeFourCC("BIG "), 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), Atlas::kResourceDataLengthLimit - 1);
  CloseResourceFile(1);

  // One byte more (borrowed from the next resource, so it stays inside the data area) is refused.
  Atlas::StoreBE32(&file[128 + 256], Atlas::kResourceDataLengthLimit);
  ASSERT_EQ(OpenBytes("big.rsrc", file), 1);
  EXPECT_EQ(GetResource(MakeFourCC("BIG "), 1), nullptr);
  EXPECT_EQ(ResourceError(), kResourceBadDataErr);
}

// Damaged maps and data from outside: every case either fails to open or
// opens with the damaged resource missing; nothing reads outside the file.
TEST_F(ResourceFileTest, DamagedFilesTable) {
  const std::vector<std::uint8_t> good = SampleFile();
  const std::size_t map = 128 + Atlas::LoadBE32(&good[132]);
  const std::size_t typeList = map + 28;
  const std::size_t firstRef = typeList + 2 + 3 * 8;  // 'ABCD' -3
  const std::size_t dataStart = 128 + 256;
  const std::size_t tableData = dataStart + 7 + 11 + 10;  // 'TABL' 5, preloaded
  auto be32 = [](std::size_t at, std::uint32_t v) { return [=](std::vector<std::uint8_t>& f) { Atlas::StoreBE32(&f[at], v); }; };
  auto be16 = [](std::size_t at, std::uint16_t v) { return [=](std::vector<std::uint8_t>& f) { Atlas::StoreBE16(&f[at], v); }; };
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    bool opens;
    Atlas::FourCC lost;  // the resource that must then be missing
    int lostId;
  };
  const Case cases[] = {
      {"data fork length past the end", be32(83, 0x7FFFFFFF), false, 0, 0},
      {"secondary header past the end", be16(120, 0xFFFF), false, 0, 0},
      {"map offset past the end", be32(132, 0xFFFFFF00), false, 0, 0},
      {"map length past the end", be32(140, 0xFFFFFFFF), false, 0, 0},
      {"map shorter than its header", be32(140, 20), false, 0, 0},
      {"data area past the end", be32(136, 0xFFFFFFF0), false, 0, 0},
      {"type list outside the map", be16(map + 24, 0xFFF0), false, 0, 0},
      {"type count beyond the map", be16(typeList, 0x7FFF), false, 0, 0},
      {"reference count beyond the map", be16(typeList + 2 + 4, 0x7FFF), false, 0, 0},
      {"reference list outside the map", be16(typeList + 2 + 6, 0xFFFF), false, 0, 0},
      {"data offset outside the data area", [&](auto& f) { f[firstRef + 5] = f[firstRef + 6] = f[firstRef + 7] = 0xFF; }, true, MakeFourCC("ABCD"), -3},
      {"data length runs past the data area", be32(dataStart, 0x00100000), true, MakeFourCC("ABCD"), -3},
      {"data length zero", be32(dataStart, 0), true, MakeFourCC("ABCD"), -3},
      {"data length at the limit", be32(dataStart, 0x00800000), true, MakeFourCC("ABCD"), -3},
      {"preloaded data length damaged", be32(tableData, 0xFFFFFFFF), true, MakeFourCC("TABL"), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> file = good;
    c.damage(file);
    const int ref = OpenBytes("damaged.rsrc", file);
    if (!c.opens) {
      EXPECT_EQ(ref, 0);
      EXPECT_EQ(ResourceError(), kResourceFileOpenErr);
      continue;
    }
    ASSERT_NE(ref, 0);
    EXPECT_EQ(GetResource(c.lost, c.lostId), nullptr);
    EXPECT_EQ(ResourceError(), kResourceBadDataErr);
    EXPECT_NE(GetResource(MakeFourCC("STR#"), 2), nullptr);  // the rest stays readable
    CloseResourceFile(ref);
  }
}

// References that name the same data share one loaded block: 200 of them
// to one 8 MiB block take 8 MiB, not 1.6 GB.
TEST_F(ResourceFileTest, ReferencesToOneBlockShareItsMemory) {
  const int n = 200;
  ASSERT_EQ(OpenBytes("shared.rsrc", resource_test::SharedBlockFile(n, Atlas::kResourceDataLengthLimit - 1)), 1);
  Handle first = GetResource(MakeFourCC("DATA"), 1);
  ASSERT_NE(first, nullptr);
  for (int id = 2; id <= n; ++id) ASSERT_EQ(GetResource(MakeFourCC("DATA"), id), first) << id;
  EXPECT_EQ(GetResourceCurrentFile(MakeFourCC("DATA"), n), first);

  // Releasing it releases it for every reference; the next lookup loads it anew.
  ReleaseResource(first);
  EXPECT_EQ(ResourceError(), 0);
  Handle again = GetResource(MakeFourCC("DATA"), n);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetResource(MakeFourCC("DATA"), 1), again);
}

// Overlapping blocks at distinct offsets cannot be shared: what a file loads
// in all is bounded by a few times its size.
TEST_F(ResourceFileTest, OverlappingBlocksAreBoundedByTheFileSize) {
  constexpr std::uint32_t kLength = 1 << 20;
  std::vector<std::uint8_t> pattern(2 * kLength);
  for (std::size_t at = 0; at < pattern.size(); at += 4) Atlas::StoreBE32(&pattern[at], kLength);
  const int n = 200;
  // Reference i > 0 starts inside the block, where every word reads as a length of 1 MiB.
  const auto file = resource_test::FileWithReferencesInto(pattern, n, [](int i) { return i == 0 ? 0u : 4u * i + 4; });
  ASSERT_EQ(OpenBytes("overlap.rsrc", file), 1);
  std::uint64_t loaded = 0;
  int refused = 0;
  Handle some = nullptr;
  for (int id = 1; id <= n; ++id) {
    Handle h = GetResource(MakeFourCC("DATA"), id);
    if (!h) {
      ++refused;
      EXPECT_EQ(ResourceError(), kResourceBadDataErr);
      continue;
    }
    loaded += GetHandleSize(h);
    if (id > 1) some = h;
  }
  EXPECT_LE(loaded, Atlas::ResourceClaimLimit(file.size()));
  EXPECT_GT(refused, 150);
  // Released memory may be claimed again.
  ASSERT_NE(some, nullptr);
  ReleaseResource(some);
  EXPECT_NE(GetResource(MakeFourCC("DATA"), n), nullptr);
}

TEST_F(ResourceFileTest, ReleasingTwiceIsHarmless) {
  ASSERT_EQ(OpenBytes("twice.rsrc", SampleFile()), 1);
  Handle h = GetResource(MakeFourCC("ABCD"), -3);
  ASSERT_NE(h, nullptr);
  ReleaseResource(h);
  EXPECT_EQ(ResourceError(), 0);
  ReleaseResource(h);  // already freed: nothing is freed again
  EXPECT_EQ(ResourceError(), kResourceNotLoadedErr);
  EXPECT_EQ(Text(GetResource(MakeFourCC("ABCD"), -3)), "raw");

  Handle loose = NewHandle(4);
  EXPECT_EQ(DisposeHandle(loose), 0);
  EXPECT_EQ(DisposeHandle(loose), kMemWZErr);

  // A resource disposed of directly is loaded anew, not handed out freed.
  EXPECT_EQ(DisposeHandle(GetResource(MakeFourCC("ABCD"), -3)), 0);
  EXPECT_EQ(Text(GetResource(MakeFourCC("ABCD"), -3)), "raw");
}

TEST(HandleMemory, SizesErrorsAndOwnerLookup) {
  Handle h = NewHandle(10);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(MemoryError(), 0);
  EXPECT_EQ(GetHandleSize(h), 10u);
  EXPECT_EQ(h->data, reinterpret_cast<std::uint8_t*>(h + 1));
  EXPECT_EQ(ResourceOfData(h->data), h);
  EXPECT_EQ(DisposeHandle(h), 0);

  EXPECT_EQ(GetHandleSize(nullptr), 0u);
  EXPECT_EQ(MemoryError(), kNilHandleErr);
  EXPECT_EQ(DisposeHandle(nullptr), kMemWZErr);
  EXPECT_EQ(MemoryError(), kMemWZErr);
  EXPECT_EQ(ResourceOfData(nullptr), nullptr);
}

}  // namespace
