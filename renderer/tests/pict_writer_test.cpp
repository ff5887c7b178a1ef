// PICT frames: what ImageMagick reads from them at every depth and width,
// the row layout, the picture's length fields and failed frames.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/byte_order.h"
#include "output_fixture.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/UFileInternal.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Where the rows of an 8-bit picture begin: the pixel map, its colour table,
// two rectangles and the transfer mode after the fixed header.
constexpr std::size_t kFirstRow8 = 564 + 2 + 46 + 8 + 256 * 8 + 8 + 8 + 2;
constexpr std::size_t kPixMap = 564 + 2;  // the row bytes of a packed-bits map

// A picture with every kind of pixel: opaque colours, black, partly and
// fully transparent ones.
Picture Mixed(std::int32_t w, std::int32_t h) {
  Picture p(w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      const auto v = static_cast<std::uint8_t>(x * 7 + y * 31);
      std::uint32_t& q = p.At(x, y);
      switch ((x + y) % 5) {
        case 0: q = PixelWord(255, 0, 0, 0); break;
        case 1: q = PixelWord(255, v, static_cast<std::uint8_t>(255 - v), 40); break;
        case 2: q = 0; break;
        case 3: q = PixelWord(128, 200, v, 10); break;
        default: q = PixelWord(255, 255, 255, 255); break;
      }
    }
  return p;
}

class PictWriterTest : public FrameOutputTest {
 protected:
  std::string Path(const std::string& name) { return Scratch() + name; }
  // ImageMagick's reading of the picture, as a PNG read back.
  Picture Converted(const std::string& pict) {
    const std::string png = pict + ".png";
    std::filesystem::remove(png);
    int status = 0;
    const std::string out = Run("convert '" + pict + "' '" + png + "'", &status);
    EXPECT_EQ(status, 0) << out;
    return ReadPng(png);
  }
  // The frame as the own image format stores it.
  std::vector<std::uint32_t> OwnFrame(std::int32_t bits, const Picture& picture) {
    SetFrame(picture.width, picture.height, bits);
    const std::string path = Path("own.img");
    std::filesystem::remove(path);
    NewJob();
    EXPECT_TRUE(WriteFrame(path, picture));
    const OwnImageFile f = ReadOwnImageFile(path);
    return f.frames.empty() ? std::vector<std::uint32_t>{} : f.frames[0].values;
  }
  Bytes Pict(std::int32_t bits, const Picture& picture, const std::string& name = "out.pict") {
    SetFrame(picture.width, picture.height, bits, Format::kPict);
    EXPECT_TRUE(WriteFrame(Path(name), picture)) << ErrorId();
    return ReadBytes(Path(name));
  }
};

TEST_F(PictWriterTest, ImageMagickReadsEveryDepthAndWidth) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  SetBackground(10, 20, 30);
  // ImageMagick reads no alpha from a picture, and at depth 24 it places
  // the rows by 3 bytes a pixel where the format has 4: it takes a row's
  // count width from 3 x width (the format from the row bytes, so width 64
  // is read at 68), and misplaces the unpacked rows of width 1 (checked by
  // their bytes below).
  for (std::int32_t bits : {32, 24, 16, 8, 1})
    for (std::int32_t width : {1, 9, 10, 64, 300}) {
      if (bits == 24 && width == 1) continue;
      if (bits == 24 && width == 64) width = 68;
      SCOPED_TRACE(std::to_string(bits) + " bits, width " + std::to_string(width));
      const Picture picture = width == 64 ? RedDisc() : Mixed(width, 5);
      const std::string name = "w" + std::to_string(width) + "d" + std::to_string(bits) + ".pict";
      Pict(bits, picture, name);
      const Picture read = Converted(Path(name));
      ASSERT_EQ(read.width, picture.width);
      ASSERT_EQ(read.height, picture.height);
      Picture want(picture.width, picture.height);
      if (bits >= 24) {
        SetFrame(picture.width, picture.height, bits, Format::kPng);
        ASSERT_TRUE(WriteFrame(Path(name + ".own.png"), picture));
        want = ReadPng(Path(name + ".own.png"));
        for (std::uint32_t& p : want.pixels) p |= 0xFF;  // alpha, the first byte
      } else {
        const std::vector<std::uint32_t> own = OwnFrame(bits, picture);
        const std::size_t rowBytes = std::size_t(picture.width + 7) / 8;
        for (std::int32_t y = 0; y < picture.height; ++y)
          for (std::int32_t x = 0; x < picture.width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(picture.width) + std::size_t(x);
            if (bits == 16) {
              const std::uint32_t v = own[i];
              want.At(x, y) = PixelWord(255, std::uint8_t((v >> 10 & 31) << 3), std::uint8_t((v >> 5 & 31) << 3),
                                        std::uint8_t((v & 31) << 3));
            } else if (bits == 8) {
              const auto L = static_cast<std::uint8_t>(255 - own[i]);
              want.At(x, y) = PixelWord(255, L, L, L);
            } else {
              const bool black = own[std::size_t(y) * rowBytes + std::size_t(x) / 8] & (0x80u >> (x % 8));
              const std::uint8_t L = black ? 0 : 255;
              want.At(x, y) = PixelWord(255, L, L, L);
            }
          }
      }
      EXPECT_EQ(read.pixels, want.pixels);
    }
}

TEST_F(PictWriterTest, RowLayout) {
  // Width 1 at depth 8: row bytes 2, stored unpacked without a count.
  Picture one(1, 2);
  one.At(0, 0) = PixelWord(255, 0, 0, 0);
  one.At(0, 1) = PixelWord(255, 255, 255, 255);
  Bytes b = Pict(8, one);
  EXPECT_EQ(Atlas::LoadBE16(&b[kPixMap]), 0x8002);
  EXPECT_EQ(Bytes(b.begin() + kFirstRow8, b.begin() + kFirstRow8 + 4), (Bytes{255, 0, 0, 0}));
  EXPECT_EQ(b.size(), kFirstRow8 + 4 + 2);  // the end opcode follows
  // Width 9: row bytes 10, packed with a zero pad pixel (10 bytes unpacked).
  b = Pict(8, Picture(9, 1, PixelWord(255, 255, 255, 255)));
  EXPECT_EQ(Atlas::LoadBE16(&b[kPixMap]), 0x800A);
  EXPECT_EQ(Bytes(b.begin() + kFirstRow8, b.begin() + kFirstRow8 + 4), (Bytes{2, 0xF7, 0, 0}));
  // One-bit row bytes are whole 16-bit words.
  for (auto [width, rowBytes] : {std::pair{10, 2}, std::pair{16, 2}, std::pair{17, 4}, std::pair{300, 38}}) {
    b = Pict(1, Picture(width, 1));
    EXPECT_EQ(Atlas::LoadBE16(&b[kPixMap]), 0x8000 | rowBytes) << width;
  }
  // The byte count: one byte up to 250 row bytes, two above.
  b = Pict(8, Picture(240, 1, PixelWord(255, 255, 255, 255)));
  EXPECT_EQ(Bytes(b.begin() + kFirstRow8, b.begin() + kFirstRow8 + 5), (Bytes{4, 0x81, 0, 0x91, 0}));
  b = Pict(8, Picture(252, 1, PixelWord(255, 255, 255, 255)));
  EXPECT_EQ(Bytes(b.begin() + kFirstRow8, b.begin() + kFirstRow8 + 6), (Bytes{0, 4, 0x81, 0, 0x85, 0}));
  // Direct rows: planes, alpha first at depth 32; a row of width 1 lies
  // unpacked as its pixel map's pixels.
  Picture two(2, 1);
  two.At(0, 0) = PixelWord(128, 1, 2, 3);
  two.At(1, 0) = PixelWord(255, 4, 5, 6);
  b = Pict(32, two);
  constexpr std::size_t kFirstDirectRow = 564 + 2 + 4 + 46 + 8 + 8 + 2;
  EXPECT_EQ(Atlas::LoadBE16(&b[kFirstDirectRow - 18 - 46]), 0x8008);
  EXPECT_EQ(Bytes(b.begin() + kFirstDirectRow, b.begin() + kFirstDirectRow + 13),
            (Bytes{12, 1, 128, 255, 1, 1, 4, 1, 2, 5, 1, 3, 6}));
  b = Pict(24, Picture(1, 1, PixelWord(255, 7, 8, 9)));
  EXPECT_EQ(Bytes(b.begin() + kFirstDirectRow, b.begin() + kFirstDirectRow + 4), (Bytes{0, 7, 8, 9}));
  EXPECT_EQ(b.size(), kFirstDirectRow + 4 + 2);
}

TEST_F(PictWriterTest, PictureLengthAndVersionFields) {
  // Noise packs badly: the picture runs past 65,535 bytes.
  Picture noisy(300, 80);
  for (std::size_t i = 0; i < noisy.pixels.size(); ++i) noisy.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
  Bytes b = Pict(32, noisy);
  const std::size_t length = b.size() - 512;
  ASSERT_GT(length, 65535u);
  EXPECT_EQ(Atlas::LoadBE16(&b[512]), length & 0xFFFF);
  EXPECT_EQ(Bytes(b.begin() + 522, b.begin() + 532), (Bytes{0, 0x11, 2, 0xFF, 0x0C, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{0, 0xFF}));
  // An odd length gets one pad byte before the end opcode, an even one
  // none: white rows of width 10 pack into 3 bytes each (count 2, a run of
  // 10 zeros).
  const Picture white(10, 1, PixelWord(255, 255, 255, 255));
  b = Pict(8, white);
  ASSERT_EQ(b.size(), kFirstRow8 + 3 + 1 + 2);
  EXPECT_EQ(Bytes(b.begin() + kFirstRow8, b.end()), (Bytes{2, 0xF7, 0, 0, 0, 0xFF}));
  b = Pict(8, Picture(10, 2, PixelWord(255, 255, 255, 255)));
  ASSERT_EQ(b.size(), kFirstRow8 + 6 + 2);
  EXPECT_EQ(Bytes(b.end() - 3, b.end()), (Bytes{0, 0, 0xFF}));
}

void CancelNow() { HostRecordSet32(kHRAbortRequest, 1); }

TEST_F(PictWriterTest, AFailedFrameLeavesNoFile) {
  WriteBytes(Path("old.pict"), {'o', 'l', 'd'});
  SetFrame(10, 4, 24, Format::kPict);
  UFFileRec* file = Open(Path("old.pict"));
  Picture picture = Mixed(10, 4);
  Band(file, picture, 0, 2);
  SetHostCallbacks(CancelNow, nullptr);
  HostRecordSet32(kHRProgressTick, 1);
  Band(file, picture, 2, 4);
  SetHostCallbacks(nullptr, nullptr);
  EXPECT_FALSE(Close(file));
  EXPECT_EQ(ReadBytes(Path("old.pict")), (Bytes{'o', 'l', 'd'}));
  HostRecordSet32(kHRAbortRequest, 0);
  UEInitialize();
  file = Open(Path("new.pict"));
  Band(file, picture, 0, 4);
  UESetAborted(true);
  Close(file);
  EXPECT_FALSE(Exists(Path("new.pict")));
}

// A written frame compressed as the renderer does after it (no link: the
// library's own services): each codec's picture reads back through the
// picture services as the uncompressed one did, 'jpeg' within its error.
TEST_F(PictWriterTest, CompressedFramesReadBackAsWritten) {
  struct Case {
    const char* codec;
    std::int32_t depth;
    int tolerance;
  };
  // Every kind of pixel for the lossless codecs; 'jpeg' gets a smooth ramp.
  const Picture mixed = Mixed(23, 6);
  Picture ramp(23, 6);
  for (std::int32_t y = 0; y < 6; ++y)
    for (std::int32_t x = 0; x < 23; ++x)
      ramp.At(x, y) = PixelWord(255, static_cast<std::uint8_t>(40 + 5 * x), static_cast<std::uint8_t>(60 + 9 * y), 90);
  auto read = [](const std::string& path, std::int32_t* depth) {
    UFFileRec* file = UFMakeRecord(path.c_str());
    QTRect rect{};
    GetPICTRect(file, &rect);
    std::vector<std::uint8_t> pixels(std::size_t(rect.width) * 4 * std::size_t(rect.height));
    LoadPICTFrame(file, &rect, pixels.data(), rect.width * 4, depth, nullptr, nullptr);
    UFReleaseFile(file);
    return pixels;
  };
  for (const Case& c : {Case{"raw ", 32, 0}, Case{"rle ", 32, 0}, Case{"png ", 32, 0}, Case{"jpeg", 24, 8}}) {
    SCOPED_TRACE(c.codec);
    UEInitialize();
    Pict(32, c.tolerance ? ramp : mixed, "compressed.pict");
    std::int32_t depthBefore = 32, depthAfter = 32;
    const Bytes before = read(Path("compressed.pict"), &depthBefore);
    ASSERT_EQ(before.size(), 23u * 4 * 6);
    // The writer's picture itself reads as written: pixel (1, 0) of the
    // mixed picture, pixel (5, 2) of the ramp, alpha first.
    const std::size_t at = c.tolerance ? (2 * 23 + 5) * 4 : 4;
    EXPECT_EQ(Bytes(before.begin() + std::ptrdiff_t(at), before.begin() + std::ptrdiff_t(at) + 4),
              c.tolerance ? (Bytes{255, 65, 78, 90}) : (Bytes{255, 7, 248, 40}));
    gJob.header.compressorGiven = true;
    for (std::uint32_t& v : gJob.header.compressor) v = 0;
    gJob.header.compressor[0] = Atlas::LoadBE32(c.codec);
    gJob.header.compressor[1] = static_cast<std::uint32_t>(c.depth);
    gJob.header.compressor[2] = 1023;
    UFFileRec* frame = UFMakeRecord(Path("compressed.pict").c_str());
    CompressFrame(frame, nullptr);
    UFReleaseFile(frame);
    ASSERT_FALSE(UEAborted()) << ErrorId();
    EXPECT_EQ(Atlas::LoadBE16(&ReadBytes(Path("compressed.pict"))[512 + 40]), 0x8200);
    const Bytes after = read(Path("compressed.pict"), &depthAfter);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(depthAfter, c.depth == 32 ? depthBefore : 24);
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (i % 4 == 0 && c.depth != 32) continue;  // no alpha kept below depth 32
      ASSERT_NEAR(int(after[i]), int(before[i]), c.tolerance) << i;
    }
  }
  gJob.header.compressorGiven = false;
}

}  // namespace
