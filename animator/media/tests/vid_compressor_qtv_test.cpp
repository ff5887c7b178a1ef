#include <gtest/gtest.h>

#include "animator/media/vid_compressor_qtv.h"
#include "base/fourcc.h"

namespace {

using VideoImage::Vid_CompressorQTV;

TEST(VidCompressorQTV, InitRestoresEveryDefaultOfTheOneInstance) {
  Vid_CompressorQTV& c = Vid_CompressorQTV::Instance();
  EXPECT_EQ(&c, &Vid_CompressorQTV::Instance());
  c.codecType = Atlas::MakeFourCC("jpeg");
  c.depth = 32;
  c.spatialQuality = 512;
  c.frameRate = 25 << 16;
  c.keyFrameRate = c.dataRate = c.temporalQuality = 7;
  c.frameDuration = c.minSpatialQuality = c.minTemporalQuality = 9;
  c.Init();
  EXPECT_EQ(c.codecType, Atlas::MakeFourCC("rle "));
  EXPECT_EQ(c.depth, 24);
  EXPECT_EQ(c.spatialQuality, 1024);
  EXPECT_EQ(c.temporalQuality, 0);
  EXPECT_EQ(c.frameRate, 0x1E0000);
  EXPECT_EQ(c.keyFrameRate, 0);
  EXPECT_EQ(c.dataRate, 0);
  EXPECT_EQ(c.frameDuration, 33);
  EXPECT_EQ(c.minSpatialQuality, 256);
  EXPECT_EQ(c.minTemporalQuality, 256);
  EXPECT_EQ(c.FormatVersion(), 1000);
}

TEST(VidCompressorQTV, TheControlOrderWordsNameEveryFieldOnceAndReadBackTheSame) {
  Vid_CompressorQTV c;
  c.codecType = Atlas::MakeFourCC("jpeg");
  c.depth = 2;
  c.spatialQuality = 3;
  c.temporalQuality = 4;
  c.frameRate = 5;
  c.keyFrameRate = 6;
  c.dataRate = 7;
  c.frameDuration = 8;
  c.minSpatialQuality = 9;
  c.minTemporalQuality = -10;
  const VideoImage::CompressorWords words = VideoImage::ControlOrderWords(c);
  const VideoImage::CompressorWords expected = {Atlas::MakeFourCC("jpeg"), 2, 3, 4, 5, 6, 7, 8, 9, std::uint32_t(-10)};
  EXPECT_EQ(words, expected);

  Vid_CompressorQTV back;
  VideoImage::SetFromControlOrderWords(back, words);
  EXPECT_EQ(VideoImage::ControlOrderWords(back), expected);
  EXPECT_EQ(back.minTemporalQuality, -10);
  EXPECT_EQ(back.keyFrameRate, 6);
}

}  // namespace
