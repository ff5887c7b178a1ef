#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "animator/media/tests/media_fixture.h"
#include "animator/media/vid_cache.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_input.h"
#include "animator/media/vid_output.h"
#include "base/fourcc.h"

namespace {

using namespace VideoImage;
using Atlas::FourCCText;
using Atlas::MakeFourCC;

class RegistryTest : public MediaTest {};

// A FIFO with no writer holds whoever opens it: a map or a picture named
// by a project must not stop the program.  Run in a child that a stuck
// open cannot outlive.
TEST_F(RegistryTest, AFifoOrAFolderAtAPicturesNameIsNoPictureAndNothingWaitsOnIt) {
  ASSERT_EQ(::mkfifo(folder.Path("pipe.twd").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(folder.Path("pipe.xyz").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.Path("folder.twd"));
  for (const char* name : {"pipe.twd", "pipe.xyz", "folder.twd"}) {
    const Atlas::FS_Locator file = folder.Locator(name);
    const auto refused = [&] {
      ::alarm(60);
      if (Vid_CanReadFile(file)) return 2;
      if (Vid_FindInventoryIndex(file) != kVid_NoEngineIndex) return 3;
      if (Vid_GetLocatorInfo(file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return 4;
      try {
        Vid_Input input(file);
        return 5;
      } catch (const Vid_ExceptionX&) {
      }
      // The extension still names its type; without one nothing is probed.
      return FourCCText(Vid_IdentifyFile(file)) == (std::string(name) == "pipe.xyz" ? "????" : "TWDI") ? 0 : 6;
    };
    EXPECT_EXIT(_exit(refused()), ::testing::ExitedWithCode(0), "") << name;
  }
}

TEST_F(RegistryTest, TheReaderComesFromTheInventoryTheRulesPick) {
  struct Case {
    const char* name;
    const char* content;
    const char* reader;    // engine code of the reader's inventory; null: no engine reads it
    const char* identity;  // what Vid_IdentifyFile answers
  };
  const Case cases[] = {
      // Type and content agree: the first inventory accepting both.
      {"still.twd", TinyFormat::kTWDI, "TWDI", "TWDI"},
      // The extension wins identification; no inventory accepts 'JPEG' and
      // probes the content, neither last probe accepts it, so the first
      // other probe that does reads it.
      {"picture.jpg", TinyFormat::kEXR, "EXR ", "JPEG"},
      // Only the JPEG probe accepts and the extension has no type: the last
      // engine reads what the JPEG probe accepted.
      {"picture.xyz", TinyFormat::kJPEG, "MooV", "JPEG"},
      {"movie.xyz", TinyFormat::kMOOV, "MooV", "MooV"},
      // Nothing reads it: the extension's type, else the unknown type.
      {"junk.jpg", "junk", nullptr, "JPEG"},
      {"junk.xyz", "junk", nullptr, "????"},
      // A probe that fails ends identification with the unknown type.
      {"damaged.xyz", TinyFormat::kBOOM, nullptr, "????"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Atlas::FS_Locator file = Solid(c.name, c.content, 2, 2, 0xFF102030u);
    EXPECT_EQ(FourCCText(Vid_IdentifyFile(file)), c.identity);
    if (!c.reader && std::string(c.content) == TinyFormat::kBOOM) {
      EXPECT_ANY_THROW(Vid_Input input(file));  // the probe's own failure
      continue;
    }
    if (!c.reader) {
      EXPECT_THROW(Vid_Input input(file), Vid_ExceptionX);
      EXPECT_FALSE(Vid_CanReadFile(file));
      continue;
    }
    EXPECT_TRUE(Vid_CanReadFile(file));
    Vid_Input input(file);
    EXPECT_EQ(FourCCText(input.FileTypeCode()), c.reader);
    EXPECT_EQ(input.Width(), 2);
  }
}

TEST_F(RegistryTest, WritersAreChosenByKindWithTheLastEngineAsFallback) {
  struct Case {
    const char* name;
    std::uint32_t kind;
    const char* writer;
  };
  const Case cases[] = {
      {"out.twd", MakeFourCC("TWDI"), "TWDI"},
      {"out.tif", MakeFourCC("TWDF"), "TWDF"},
      {"out.png", MakeFourCC("PNGf"), "MooV"},  // no engine has the code 'PNGf'
      {"out.bin", 0, "MooV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Atlas::FS_Locator file = folder.Locator(c.name);
    file.SetKind(c.kind);
    Vid_Output output(file);
    EXPECT_EQ(FourCCText(TinyFormat::TheJournal().lastCreator), c.writer);
    EXPECT_EQ(TinyFormat::TheJournal().lastMode, kVid_Write);
  }
  Vid_DisposeInventories();
  EXPECT_THROW(Vid_Output output(folder.Locator("out.twd")), Vid_ExceptionX);
}

TEST_F(RegistryTest, IndexesOutOfRangeAnswerNothing) {
  const Atlas::FS_Locator file = Solid("still.twd", TinyFormat::kTWDI, 1, 1, 0);
  EXPECT_EQ(Vid_InventoryCount(), 7);
  for (std::int32_t i : {-1, 7}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Vid_InventoryEngineCode(i), 0u);
    EXPECT_EQ(Vid_InventoryCompressor(i), nullptr);
    EXPECT_FALSE(Vid_InventoryAcceptsFileType(i, MakeFourCC("TWDI")));
    EXPECT_FALSE(Vid_InventoryProbe(i, file));
    EXPECT_EQ(Vid_InventoryCreateEngine(i, file, kVid_Read), nullptr);
  }
  EXPECT_EQ(FourCCText(Vid_InventoryEngineCode(6)), "MooV");
  EXPECT_TRUE(Vid_InventoryProbe(0, file));
  EXPECT_EQ(TinyFormat::TheJournal().enginesCreated, 0);
}

TEST_F(RegistryTest, FindInventoryIndexNeedsAKindAndAnExistingFile) {
  Atlas::FS_Locator exr = Solid("a.exr", TinyFormat::kEXR, 1, 1, 0);
  EXPECT_EQ(Vid_FindInventoryIndex(exr), 4);
  Atlas::FS_Locator jpeg = Solid("b.jpg", TinyFormat::kJPEG, 1, 1, 0);
  EXPECT_EQ(Vid_FindInventoryIndex(jpeg), 5);
  Atlas::FS_Locator junk = Solid("c.jpg", "junk", 1, 1, 0);
  EXPECT_EQ(Vid_FindInventoryIndex(junk), kVid_NoEngineIndex);
  exr.SetKind(0);
  EXPECT_EQ(Vid_FindInventoryIndex(exr), kVid_NoEngineIndex);
  exr.SetKind(kVid_UnknownType);
  EXPECT_EQ(Vid_FindInventoryIndex(exr), kVid_NoEngineIndex);
  EXPECT_EQ(Vid_FindInventoryIndex(folder.Locator("missing.exr")), kVid_NoEngineIndex);
}

TEST_F(RegistryTest, FrameRatesReachOnlyTheFormatsWithCompressionSettings) {
  Vid_SetFrameRateAll(24.0);
  for (std::int32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    TinyFormat::CountingCompressor* compressor = TinyFormat::InventoryAt(i)->Counting();
    EXPECT_EQ(Vid_InventoryCompressor(i), compressor);
    if (!compressor) continue;
    EXPECT_EQ(compressor->calls, 1);
    EXPECT_EQ(compressor->rate, 24.0);
  }
  EXPECT_NE(TinyFormat::InventoryAt(0)->Counting(), nullptr);
  EXPECT_NE(TinyFormat::InventoryAt(1)->Counting(), nullptr);
  EXPECT_NE(TinyFormat::InventoryAt(6)->Counting(), nullptr);
}

// A cache of another kind than the engine makes.
class ForeignCache : public Vid_Cache {
 public:
  void ReadRowsFloat(float*, std::int32_t, std::ptrdiff_t) override {}
  void ReadRows(std::uint32_t*, std::int32_t, std::ptrdiff_t) override {}
  void ReadPixelsFloat(float*, std::int32_t, std::int32_t, std::int32_t) override {}
  void ReadPixels(std::uint32_t*, std::int32_t, std::int32_t, std::int32_t) override {}
};

TEST_F(RegistryTest, CacheImageDecodesIntoItsOwnKindOfCacheOnly) {
  const Atlas::FS_Locator file = Solid("still.twd", TinyFormat::kTWDI, 3, 2, 0xFF00FF00u);
  Vid_Input input(file);
  ForeignCache foreign;
  EXPECT_EQ(input.CacheImage(&foreign, 1), nullptr);
  EXPECT_EQ(TinyFormat::TheJournal().rowsRead, 0);

  std::unique_ptr<Vid_Cache> cache(input.CacheImage(nullptr, 1));
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->Bounds(), FWRect(0, 0, 3, 2));
  std::uint32_t pixel = 0;
  cache->ReadPixels(&pixel, 2, 1, 1);
  EXPECT_EQ(pixel, 0xFF00FF00u);

  // Given back, the same cache is filled again.
  Solid("still.twd", TinyFormat::kTWDI, 3, 2, 0xFF0000FFu);
  Vid_Input again(file);
  EXPECT_EQ(again.CacheImage(cache.get(), 1), cache.get());
  cache->ReadPixels(&pixel, 0, 0, 1);
  EXPECT_EQ(pixel, 0xFF0000FFu);
}

}  // namespace
