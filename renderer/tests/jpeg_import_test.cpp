// JPEG maps through the two reader calls: the pixels djpeg and ImageMagick
// give, the reader's states, and files that break after their header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "map_reader_fixture.h"
#include "renderer/Source/JPEG/JPEGImport.h"
#include "renderer/Source/JPEG/ReaderJPG.h"
#include "renderer/services/image_import/ImageImport.h"

namespace {

class JPEGImportTest : public MapReaderTest {
 protected:
  void TearDown() override {
    read_JPEG_end();
    MapReaderTest::TearDown();
  }
  // Info and Frame on the file; the pixels as 1 (grey) or 4 bytes.
  bool Import(const std::string& path, DecodedPicture* out, std::int32_t* depth = nullptr) {
    LRect rect{};
    std::int32_t d = 0, frames = 0;
    if (!ImportJPEGInfo(File(path), &rect, &d, &frames)) return false;
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    if (depth) *depth = d;
    out->width = rect.width;
    out->height = rect.height;
    out->channels = d == 8 ? 1 : 4;
    out->pixels.assign(std::size_t(rect.width) * rect.height * out->channels, 0xEE);
    return ImportJPEGFrame(&rect, d, out->pixels.data(), rect.width * out->channels);
  }
};

// Red, green and blue of 4-byte pixels, or the 1-byte grey pixels.
ByteVector Colour(const DecodedPicture& p, int offset) {
  if (p.channels < 3) return p.pixels;
  ByteVector rgb;
  for (std::size_t i = 0; i + p.channels <= p.pixels.size(); i += p.channels)
    rgb.insert(rgb.end(), p.pixels.begin() + i + offset, p.pixels.begin() + i + offset + 3);
  return rgb;
}

int LargestDifference(const ByteVector& a, const ByteVector& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

TEST_F(JPEGImportTest, PixelsEqualIndependentDecoders) {
  if (!HaveTool("djpeg") || !HaveTool("convert")) GTEST_SKIP() << "djpeg or ImageMagick is not installed";
  struct Case {
    const char* name;
    std::int32_t depth;
    bool imageMagick;  // djpeg writes no CMYK picture
    int tolerance;     // ImageMagick rounds its CMYK conversion, the reader truncates
  };
  for (const Case& c : {Case{"grey.jpg", 8, false, 0}, Case{"rgb.jpg", 24, false, 0},
                        Case{"progressive.jpg", 24, false, 0}, Case{"cmyk.jpg", 24, true, 1}}) {
    SCOPED_TRACE(c.name);
    DecodedPicture got;
    std::int32_t depth = 0;
    ASSERT_TRUE(Import(Fixture(c.name), &got, &depth));
    EXPECT_EQ(depth, c.depth);
    const DecodedPicture want =
        c.imageMagick ? ConvertRGBA(Fixture(c.name)) : ParsePNM(ToolOutput("djpeg -pnm '" + Fixture(c.name) + "'"));
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    EXPECT_LE(LargestDifference(Colour(got, 1), Colour(want, 0)), c.tolerance);
    // Colour pictures are opaque.
    if (got.channels == 4) {
      for (std::size_t i = 0; i < got.pixels.size(); i += 4) ASSERT_EQ(got.pixels[i], 255) << i;
    }
  }
}

TEST_F(JPEGImportTest, CMYKScalesEachInkByBlack) {
  // Flat pictures whose samples libjpeg gives back exactly: black sample 255
  // (no black ink) keeps cyan, magenta and yellow; black sample 0 is black.
  struct Case {
    const char* name;
    bool black;
  };
  for (const Case& c : {Case{"cmyk-k0.jpg", false}, Case{"cmyk-k255.jpg", true}}) {
    SCOPED_TRACE(c.name);
    CReaderJPG own;  // a second reader with its own record
    ASSERT_TRUE(own.ReadBegin(Fixture(c.name).c_str(), false));
    ASSERT_TRUE(own.IsCMYK());
    ASSERT_EQ(own.Components(), 4);
    const ByteVector samples(own.ReadLine(), own.ReadLine() + 4);
    own.ReadEnd();
    EXPECT_EQ(samples[3], c.black ? 0 : 255);
    DecodedPicture got;
    ASSERT_TRUE(Import(Fixture(c.name), &got));
    const ByteVector want = c.black ? ByteVector{0, 0, 0} : ByteVector(samples.begin(), samples.begin() + 3);
    EXPECT_EQ(ByteVector(got.pixels.begin() + 1, got.pixels.begin() + 4), want);
  }
}

TEST_F(JPEGImportTest, AFileThatIsNoJPEGLeavesTheReaderReady) {
  const std::string text = Write("notes.jpg", ByteVector{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
  LRect rect{};
  std::int32_t depth = 0, frames = 0;
  EXPECT_FALSE(ImportJPEGInfo(File(text), &rect, &depth, &frames));
  EXPECT_EQ(theJPEGReader.GetStatus(), CReaderJPG::kFailed);
  EXPECT_FALSE(ImportJPEGInfo(File(Home() + "missing.jpg"), &rect, &depth, &frames));
  DecodedPicture got;
  EXPECT_TRUE(Import(Fixture("rgb.jpg"), &got));
  EXPECT_EQ(got.width, 13);
  EXPECT_EQ(theJPEGReader.GetStatus(), CReaderJPG::kEnded);
  // Nothing open: no rows, and a frame fails.
  EXPECT_EQ(read_JPEG_line(), nullptr);
  ByteVector pixels(16);
  LRect one{0, 0, 1, 1, 1, 1};
  EXPECT_FALSE(ImportJPEGFrame(&one, 24, pixels.data(), 4));
}

// Components of no colour space (two here) have no colours to give: djpeg
// and ImageMagick refuse them, and so does Info, leaving nothing open.
TEST_F(JPEGImportTest, PicturesOfNoKnownColourSpaceAreRefused) {
  const std::string path = Fixture("fuzz/JPEG/two-components.jpg");
  if (HaveTool("djpeg")) {
    EXPECT_TRUE(ToolOutput("djpeg '" + path + "'").empty());
  }
  LRect rect{};
  std::int32_t depth = 0, frames = 0;
  EXPECT_FALSE(ImportJPEGInfo(File(path), &rect, &depth, &frames));
  EXPECT_NE(theJPEGReader.GetStatus(), CReaderJPG::kOpen);
}

TEST_F(JPEGImportTest, AnOpenDecodeServesOnlyItsOwnPath) {
  // The caller probed one picture and never read it (its allocation failed):
  // the next map is another file and gets its own size and pixels.
  LRect rect{};
  std::int32_t depth = 0, frames = 0;
  ASSERT_TRUE(ImportJPEGInfo(File(Fixture("rgb.jpg")), &rect, &depth, &frames));
  ASSERT_TRUE(ImportJPEGInfo(File(Fixture("rgb.jpg")), &rect, &depth, &frames));  // the same file again
  EXPECT_EQ(rect.width, 13);
  ASSERT_TRUE(ImportJPEGInfo(File(Fixture("cmyk-k0.jpg")), &rect, &depth, &frames));
  EXPECT_EQ(rect.width, 8);
  EXPECT_EQ(rect.height, 8);
  ByteVector pixels(8 * 8 * 4);
  ASSERT_TRUE(ImportJPEGFrame(&rect, depth, pixels.data(), 8 * 4));
  EXPECT_NEAR(pixels[4 * 63 + 1], 215, 1);
}

// The offset of the first byte after the start-of-scan header.
std::size_t ScanStart(const ByteVector& bytes) {
  std::size_t i = 2;
  while (i + 4 < bytes.size() && bytes[i + 1] != 0xDA) i += 2 + (bytes[i + 2] << 8 | bytes[i + 3]);
  return i + 2 + (bytes[i + 2] << 8 | bytes[i + 3]);
}

TEST_F(JPEGImportTest, DataThatBreaksAfterTheHeaderFailsTheFrame) {
  // libjpeg fails while rows are read (data cut mid-scan) and after the last
  // row (a second frame header where the end marker belongs).
  struct Case {
    const char* name;
    const char* fixture;
    bool cut;
  };
  for (const Case& c : {Case{"cut.jpg", "tall.jpg", true}, Case{"sof.jpg", "rgb.jpg", false}}) {
    SCOPED_TRACE(c.name);
    ByteVector bytes = FixtureBytes(c.fixture);
    ASSERT_EQ(bytes[bytes.size() - 1], 0xD9);
    if (c.cut) {
      bytes.resize((ScanStart(bytes) + bytes.size()) / 2);
    } else {
      bytes.resize(bytes.size() - 2);
      for (std::uint8_t b : {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x07, 0x00, 0x0D, 0x01, 0x01, 0x11, 0x00})
        bytes.push_back(b);
    }
    DecodedPicture got;
    EXPECT_FALSE(Import(Write(c.name, bytes), &got));
    EXPECT_EQ(theJPEGReader.GetStatus(), CReaderJPG::kFailed);
    // The rows filled before the failure stay.
    const ByteVector reference = ParsePNM(ToolOutput("djpeg -pnm '" + Fixture(c.fixture) + "'")).pixels;
    if (!reference.empty()) {
      const ByteVector rgb = Colour(got, 1);
      ASSERT_EQ(rgb.size(), reference.size());
      const std::size_t row = std::size_t(got.width) * 3;
      EXPECT_EQ(ByteVector(rgb.begin(), rgb.begin() + row), ByteVector(reference.begin(), reference.begin() + row));
      if (!c.cut) {
        EXPECT_EQ(rgb, reference);
      }
    }
    DecodedPicture next;
    EXPECT_TRUE(Import(Fixture("grey.jpg"), &next));
  }
}

TEST_F(JPEGImportTest, PicturesOverTheSizeLimitAreRefused) {
  // rgb.jpg with its frame header saying 20000 x 20000 (4e8 pixels).
  const ByteVector big = JPEGClaimingSize(FixtureBytes("rgb.jpg"), 20000, 20000);
  LRect rect{};
  std::int32_t depth = 0, frames = 0;
  EXPECT_FALSE(ImportJPEGInfo(File(Write("big.jpg", big)), &rect, &depth, &frames));
  EXPECT_NE(theJPEGReader.GetStatus(), CReaderJPG::kOpen);
  struct Size {
    std::int64_t w, h;
    bool allowed;
  };
  for (const Size& s : {Size{1, 1, true}, Size{0, 5, false}, Size{5, -1, false}, Size{1 << 14, 1 << 14, true},
                        Size{(1 << 14) + 1, 1 << 14, false}, Size{1 << 28, 1, true}, Size{1, (1 << 28) + 1, false}})
    EXPECT_EQ(ImportSizeAllowed(s.w, s.h), s.allowed) << s.w << " x " << s.h;
}

// Probes the file in a child, whose peak memory shows what the probe took:
// whether it was taken, and the kilobytes it took.
bool ProbeInChild(UFFileRec* file, long* takenKB) {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  EXPECT_NE(statm, nullptr);
  if (!statm) return false;
  EXPECT_EQ(std::fscanf(statm, "%ld %ld", &pages, &resident), 2);
  std::fclose(statm);
  const long residentKB = resident * (sysconf(_SC_PAGESIZE) / 1024);
  const pid_t child = fork();
  EXPECT_GE(child, 0);
  if (child == 0) {
    LRect rect{};
    std::int32_t depth = 0, frames = 0;
    const bool probed = ImportJPEGInfo(file, &rect, &depth, &frames);
    _exit(probed ? 1 : 0);
  }
  int status = 0;
  rusage usage{};
  EXPECT_EQ(wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(WIFEXITED(status));
  *takenKB = usage.ru_maxrss - residentKB;
  return WEXITSTATUS(status) == 1;
}

// A progressive picture is decoded whole into libjpeg's coefficient arrays
// when the decompression starts: a small file claiming a picture over the
// limit, or within it but far more than the file can hold, is refused before
// libjpeg sizes them for it.
TEST_F(JPEGImportTest, AProgressiveHeaderOverTheLimitTakesNoMemoryForIt) {
  // 16384 x 16385: one row over 2^28 pixels, about 1.6 GB of coefficients;
  // 65500 x 4000: under the limit, about 0.8 GB in a file of 600 bytes.
  for (const auto& [w, h] : {std::pair{16384, 16385}, std::pair{65500, 4000}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    UFFileRec* file = File(Write("deep.jpg", JPEGClaimingSize(FixtureBytes("progressive.jpg"), w, h)));
    long taken = 0;
    EXPECT_FALSE(ProbeInChild(file, &taken)) << "the picture was taken";
    EXPECT_LT(taken, 200L * 1024) << "KB taken by the probe";
  }
}

// Arithmetic codes can take well under a bit a block, so a file's size bounds
// no picture of theirs: such files read whole, and a progressive header that
// claims a picture within the size limit gets no more of libjpeg's memory
// than the job's budget has free (the fixture's is 256 MB).
TEST_F(JPEGImportTest, ArithmeticCodedPicturesReadAndTheirHeadersStayWithinTheBudget) {
  constexpr int kWidth = 48, kHeight = 40;
  for (const int components : {1, 3})
    for (const bool progressive : {false, true}) {
      SCOPED_TRACE(std::to_string(components) + (progressive ? " progressive" : " sequential"));
      DecodedPicture got;
      ASSERT_TRUE(Import(Write("arith.jpg", ArithmeticJPEG(kWidth, kHeight, components, progressive)), &got));
      ASSERT_EQ(got.width, kWidth);
      ASSERT_EQ(got.height, kHeight);
      int most = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          for (int c = 0; c < components; ++c) {
            // Colour pixels are alpha, red, green, blue.
            const std::size_t at = (std::size_t(y) * kWidth + x) * got.channels + (components == 1 ? 0 : 1 + c);
            most = std::max(most, std::abs(int(got.pixels[at]) - int(JPEGPatternSample(x, y, c, kWidth, kHeight))));
          }
      EXPECT_LE(most, 3) << "largest difference from the coded picture";
    }
  // 16384 x 16384 colour: the largest picture allowed, about 1.5 GB of
  // coefficients, in a file of a few kilobytes.
  UFFileRec* file = File(Write("vast.jpg", JPEGClaimingSize(ArithmeticJPEG(kWidth, kHeight, 3, true), 16384, 16384)));
  long taken = 0;
  EXPECT_FALSE(ProbeInChild(file, &taken)) << "the picture was taken";
  EXPECT_LT(taken, 200L * 1024) << "KB taken by the probe";
}

// A baseline file too short for its blocks is refused at the probe too, before
// the map sizes its pixels by the header; the largest picture its file can
// hold, of blocks of one bit, is still read.
TEST_F(JPEGImportTest, AHeaderClaimingMoreBlocksThanItsFileHoldsIsRefused) {
  const ByteVector grey = FixtureBytes("grey.jpg");
  LRect rect{};
  std::int32_t depth = 0, frames = 0;
  EXPECT_FALSE(ImportJPEGInfo(File(Write("wide.jpg", JPEGClaimingSize(grey, 65500, 4000))), &rect,
                              &depth, &frames));
  EXPECT_NE(theJPEGReader.GetStatus(), CReaderJPG::kOpen);
  // One grey component: (8 * size) blocks of 8 x 8 pixels fit the file.
  const int side = 8 * static_cast<int>(std::sqrt(8.0 * double(grey.size())));
  ASSERT_TRUE(ImportJPEGInfo(File(Write("fits.jpg", JPEGClaimingSize(grey, side, side))), &rect, &depth,
                             &frames));
  EXPECT_EQ(rect.width, side);
  read_JPEG_end();
}

TEST_F(JPEGImportTest, FilesCutAnywhereFail) {
  // Cut in the header: no picture; cut in the scan or before the end marker:
  // the frame fails (libjpeg would pad the picture with grey).
  for (const char* name : {"rgb.jpg", "progressive.jpg", "grey.jpg"}) {
    const ByteVector whole = FixtureBytes(name);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(cut));
      DecodedPicture got;
      ASSERT_FALSE(Import(Write("cut.jpg", ByteVector(whole.begin(), whole.begin() + cut)), &got));
      ASSERT_NE(theJPEGReader.GetStatus(), CReaderJPG::kOpen);
    }
  }
}

}  // namespace
