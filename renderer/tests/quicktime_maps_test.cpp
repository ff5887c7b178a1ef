// Maps read through the QuickTime services inside the host's process (no
// link): movies and importer images load into the cache, the importers
// only when the job allows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/files/strm_file_stream.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_compressed_picture.h"
#include "base/movie/mov_png.h"
#include "base/movie/mov_writer.h"
#include "cache_fixture.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/TextureCache.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class QuickTimeMapsTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    StartJob();
  }
};

TEST_F(QuickTimeMapsTest, AMovieMapLoadsItsFirstFrameWithoutALink) {
  const std::string path = Home() + "clip.mov";
  {
    Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
    const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Rle, 24, 5, 3);
    Atlas::Mov_Writer writer(out, d, 600, 20);
    for (std::uint32_t colour : {0xFF123456u, 0xFF654321u}) {
      Atlas::Mov_Frame f;
      f.Allocate(5, 3);
      for (auto& p : f.pixels) p = colour;
      writer.AddSample(Atlas::Mov_EncodeSample(d, f, 100));
    }
    writer.Finish(0);
    out.Flush();
  }
  TextureMapRec* m = NewMap(path);
  EXPECT_TRUE(LoadMap(m));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(m->buffer.imageRect.width, 5);
  EXPECT_EQ(m->buffer.imageRect.height, 3);
  EXPECT_EQ(PixelAt(m->buffer, 0, 4, 2), (Bytes{0x56, 0x12, 0x34, 0x56}));  // alpha from the largest component
}

TEST_F(QuickTimeMapsTest, ImporterImagesAreTriedOnlyWhenTheJobAllows) {
  Atlas::Mov_Frame f;
  f.Allocate(4, 2);
  for (auto& p : f.pixels) p = 0x80102030;
  const std::string path = Home() + "picture.png";
  WriteBytes(path, Atlas::Mov_EncodePng(f, true));
  gJob.header.hostTextures = true;
  TextureMapRec* m = NewMap(path);
  EXPECT_TRUE(LoadMap(m));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(PixelAt(m->buffer, 0, 3, 1), (Bytes{0x80, 0x10, 0x20, 0x30}));
  // With the job's switch off the importers are not asked: the picture goes
  // to the remaining readers, which do not take it.
  UEInitialize();
  gJob.header.hostTextures = false;
  const std::string other = Home() + "other.png";
  WriteBytes(other, Atlas::Mov_EncodePng(f, true));
  TextureMapRec* n = NewMap(other);
  LoadMap(n);
  EXPECT_TRUE(UEAborted());
  EXPECT_NE(ErrorId().rfind("QTUT", 0), 0u) << ErrorId();
}

// PICT files are read through the picture services whatever the job's
// switch; a BMP only through the importers, which the switch allows.
TEST_F(QuickTimeMapsTest, PictAndBmpMapsLoadWithoutALink) {
  Atlas::Mov_Frame f;
  f.Allocate(4, 2);
  for (auto& p : f.pixels) p = 0xFF102030;
  const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Raw, 24, 4, 2);
  Bytes pict(512, 0);
  const Bytes picture = Atlas::Mov_CompressedPicture(FWRect(0, 0, 4, 2), d, Atlas::Mov_EncodeSample(d, f, 100));
  pict.insert(pict.end(), picture.begin(), picture.end());
  const std::string path = Home() + "frame.pct";
  WriteBytes(path, pict);
  gJob.header.hostTextures = false;
  TextureMapRec* m = NewMap(path);
  EXPECT_TRUE(LoadMap(m));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(m->buffer.imageRect.width, 4);
  // No alpha plane: the map's alpha comes from the largest component.
  EXPECT_EQ(PixelAt(m->buffer, 0, 3, 1), (Bytes{0x30, 0x10, 0x20, 0x30}));

  if (std::system("command -v convert > /dev/null") != 0) GTEST_SKIP() << "ImageMagick makes the BMP";
  const std::string png = Home() + "source.png", bmp = Home() + "picture.bmp";
  WriteBytes(png, Atlas::Mov_EncodePng(f, false));
  ASSERT_EQ(std::system(("convert '" + png + "' 'BMP3:" + bmp + "'").c_str()), 0);
  TextureMapRec* skipped = NewMap(bmp);
  LoadMap(skipped);
  EXPECT_TRUE(UEAborted());
  UEInitialize();
  gJob.header.hostTextures = true;
  const std::string again = Home() + "again.bmp";
  WriteBytes(again, ReadBytes(bmp));
  TextureMapRec* n = NewMap(again);
  EXPECT_TRUE(LoadMap(n));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(PixelAt(n->buffer, 0, 3, 1), (Bytes{0x30, 0x10, 0x20, 0x30}));
}

}  // namespace
