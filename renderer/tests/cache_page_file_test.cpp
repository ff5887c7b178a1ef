// The page file: its header and directory, reuse of cached images by the next
// job with the same key, and damaged files that are discarded.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "cache_fixture.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/TextureCache.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class CachePageFileTest : public CacheTest {
 protected:
  std::string image_;

  void SetUp() override {
    CacheTest::SetUp();
    image_ = Home() + "map.img";
    WriteBytes(image_, OwnImageBytes({RGBFrame(200, 150, 1)}));  // 2 x 2 tiles
  }

  // A job that loads the map; the pixel (x, y) it samples.
  Bytes RunMapJob(std::int32_t key, bool expectRead, std::int32_t x = 150, std::int32_t y = 140) {
    StartJob(key);
    TextureMapRec* map = NewMap(image_, "", 0, 1, 0, 200, 150);
    EXPECT_EQ(LoadMap(map), expectRead);
    EXPECT_FALSE(UEAborted()) << ErrorId();
    Bytes pixel = PixelAt(map->buffer, 0, x, y);
    EndJob();
    return pixel;
  }

  std::int64_t DirectoryAt(const Bytes& file) { return static_cast<std::int64_t>(Atlas::LoadLE64(&file[16])); }

  // Rewrites the image with other pixels, keeping or changing its stamp.
  void RewriteImage(std::uint8_t tag, bool keepTime) {
    struct stat before;
    ASSERT_EQ(stat(image_.c_str(), &before), 0);
    WriteBytes(image_, OwnImageBytes({RGBFrame(200, 150, tag)}));
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    if (!keepTime) times[1].tv_sec -= 100;
    ASSERT_EQ(utimensat(AT_FDCWD, image_.c_str(), times, 0), 0);
  }
};

TEST_F(CachePageFileTest, TheNextJobWithTheKeyTakesTheImageFromTheFile) {
  const Bytes first = RunMapJob(7, true);
  EXPECT_EQ(first, (Bytes{150, 1, 150, 140}));
  const Bytes file = ReadBytes(PageFilePath());
  ASSERT_GE(file.size(), 40u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0x48, 0x43, 0x41, 0x43}));
  EXPECT_EQ(Atlas::LoadLE32(&file[4]), 7u);
  EXPECT_EQ(Atlas::LoadLE32(&file[8]), 7u);
  const std::int64_t directory = DirectoryAt(file);
  EXPECT_GT(directory, 0);
  EXPECT_EQ(directory % 65536, 0);
  EXPECT_EQ(Atlas::LoadLE32(&file[28]), 1u);  // one texture record
  EXPECT_EQ(static_cast<std::int64_t>(file.size()), directory + 104);
  EXPECT_EQ(Atlas::LoadLE32(&file[directory]), 4u);          // pages of the slot
  EXPECT_EQ(Atlas::LoadLE32(&file[directory + 96]), 2u);     // tiles per row

  // Other pixels under the same size and time: the cached ones come back,
  // so the file was not read; nothing changed, so the file stays as it was.
  RewriteImage(2, true);
  EXPECT_EQ(RunMapJob(7, false), first);
  EXPECT_EQ(ReadBytes(PageFilePath()), file);

  // An image edited between two jobs is read again.
  RewriteImage(3, false);
  EXPECT_EQ(RunMapJob(7, true), (Bytes{150, 3, 150, 140}));
}

TEST_F(CachePageFileTest, AnotherKeyOrANegativeOneStartsAFreshFile) {
  RunMapJob(7, true);
  RunMapJob(8, true);
  EXPECT_EQ(Atlas::LoadLE32(&ReadBytes(PageFilePath())[8]), 8u);
  StartJob(-1);
  EXPECT_EQ(gTextureCache.count, 0);
  TextureMapRec* map = NewMap(image_);
  EXPECT_TRUE(LoadMap(map));
  EndJob();
  EXPECT_EQ(Atlas::LoadLE32(&ReadBytes(PageFilePath())[8]), 0x7FFFFFFFu);
}

TEST_F(CachePageFileTest, AJobThatUsesNoneOfTheCachedImagesDeletesTheFile) {
  RunMapJob(7, true);
  StartJob(7);
  EXPECT_EQ(gTextureCache.count, 1);
  EndJob();
  EXPECT_FALSE(Exists(PageFilePath()));
}

TEST_F(CachePageFileTest, ADamagedDirectoryIsDiscardedAndTheJobGoesOn) {
  // Two images, so that slots can be made to overlap.
  StartJob(7);
  WriteBytes(Home() + "second.img", OwnImageBytes({RGBFrame(10, 10, 9)}));
  LoadMap(NewMap(image_, "", 0, 1, 0, 200, 150));
  LoadMap(NewMap(Home() + "second.img", "", 0, 1, 0, 10, 10));
  EndJob();
  const Bytes good = ReadBytes(PageFilePath());
  const std::int64_t d = DirectoryAt(good);
  ASSERT_EQ(Atlas::LoadLE32(&good[28]), 2u);
  // Records in list order, newest first: the 1-page image at d, then the
  // 4-page one (2 x 2 tiles) at big.
  const std::int64_t big = d + 104;
  struct Case {
    const char* name;
    void (*damage)(Bytes& file, std::int64_t d, std::int64_t big);
  } cases[] = {
      {"killed job", [](Bytes& f, std::int64_t, std::int64_t) { Atlas::StoreLE32(&f[0], 0); }},
      {"two faces", [](Bytes& f, std::int64_t d, std::int64_t) { Atlas::StoreLE32(&f[d + 88], 2); }},
      {"slot at the file end", [](Bytes& f, std::int64_t d, std::int64_t) { Atlas::StoreLE64(&f[d + 8], d); }},
      {"slot past the directory",
       [](Bytes& f, std::int64_t d, std::int64_t b) { Atlas::StoreLE64(&f[b + 8], d - 65536); }},
      {"pages short of the image", [](Bytes& f, std::int64_t, std::int64_t b) { Atlas::StoreLE32(&f[b], 2); }},
      {"overlapping slots",
       [](Bytes& f, std::int64_t d, std::int64_t b) { Atlas::StoreLE64(&f[d + 8], Atlas::LoadLE64(&f[b + 8]) + 65536); }},
      {"columns unlike the width", [](Bytes& f, std::int64_t, std::int64_t b) { Atlas::StoreLE32(&f[b + 96], 4); }},
      {"cut short", [](Bytes& f, std::int64_t, std::int64_t) { f.resize(f.size() - 10); }},
      {"directory beyond the file", [](Bytes& f, std::int64_t, std::int64_t) { Atlas::StoreLE64(&f[16], 1 << 30); }},
  };
  for (const Case& c : cases) {
    Bytes damaged = good;
    c.damage(damaged, d, big);
    WriteBytes(PageFilePath(), damaged);
    StartJob(7);
    EXPECT_EQ(gTextureCache.count, 0) << c.name;
    EXPECT_FALSE(UEAborted()) << c.name << " " << ErrorId();
    const Bytes fresh = ReadBytes(PageFilePath());
    EXPECT_EQ(fresh.size(), 65536u) << c.name;
    EXPECT_EQ(Atlas::LoadLE32(&fresh[0]), 0u) << c.name;
    EndJob();
  }
}

TEST_F(CachePageFileTest, APageFileThatCannotBeCreatedEndsTheJob) {
  std::filesystem::create_directories(PageFilePath());
  StartJob(7);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(ErrorId(), "ANIO 9");
  EndJob();
  EXPECT_TRUE(std::filesystem::is_directory(PageFilePath()));
}

TEST_F(CachePageFileTest, AnIndexedCubeKeepsItsSixPalettes) {
  OwnFrame frame;
  frame.bits = 8;
  frame.bottom = frame.right = 2;
  frame.colours = 256;
  for (int c = 0; c < 256; ++c) frame.palette.insert(frame.palette.end(), {std::uint8_t(c), 0, 0});
  frame.data = {1, 2, 3, 4};
  WriteBytes(Home() + "cube.img", OwnImageBytes({frame}));
  StartJob(7);
  TextureMapRec* map = NewMap(Home() + "cube.img", "", 0, 6, 0, 2, 2);
  EXPECT_TRUE(LoadMap(map));
  EndJob();
  const Bytes file = ReadBytes(PageFilePath());
  EXPECT_EQ(static_cast<std::int64_t>(file.size()), DirectoryAt(file) + 104 + 6 * 4096);
  StartJob(7);
  TextureMapRec* again = NewMap(Home() + "cube.img", "", 0, 6, 0, 2, 2);
  EXPECT_FALSE(LoadMap(again));
  EXPECT_EQ(PixelAt(again->buffer, 5, 1, 1), Bytes{4});
  ASSERT_NE(again->buffer.palettes[5], nullptr);
  EXPECT_FLOAT_EQ(again->buffer.palettes[5][4 * 200 + 1], 200 / 255.0f);
}

}  // namespace
