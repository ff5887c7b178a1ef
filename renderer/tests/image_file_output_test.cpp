// PNG and TGA frames: pixels at depths 24 and 32, what pngcheck and
// ImageMagick make of the files, failures inside libpng and of the stream,
// and rows read back from "Field.temp".
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "output_fixture.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t P(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return PixelWord(a, r, g, b); }

class ImageFileOutputTest : public FrameOutputTest {
 protected:
  std::string Path(const char* name) { return Scratch() + name; }
  // The files in the scratch folder besides the home folder.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Scratch()))
      if (e.path().filename() != "home") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ImageFileOutputTest, ARedDiscAsPngAndTga) {
  const Picture disc = RedDisc();
  ASSERT_EQ(disc.pixels[0], 0u);
  SetBackground(10, 20, 30);
  SetFrame(64, 48, 32, Format::kPng);
  ASSERT_TRUE(WriteFrame(Path("disc32.png"), disc, 16));
  SetFrame(64, 48, 24, Format::kPng);
  ASSERT_TRUE(WriteFrame(Path("disc24.png"), disc, 16));
  SetFrame(64, 48, 32, Format::kTga);
  ASSERT_TRUE(WriteFrame(Path("disc32.tga"), disc, 16));

  Picture png = ReadPng(Path("disc32.png"));
  ASSERT_EQ(png.width, 64);
  EXPECT_EQ(PixelBytes(png.At(0, 0)), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(PixelBytes(png.At(32, 24)), (Bytes{255, 255, 0, 0}));
  EXPECT_EQ(png.pixels, disc.pixels);  // alpha and colour as rendered
  Picture flat = ReadPng(Path("disc24.png"));
  ASSERT_EQ(flat.width, 64);
  EXPECT_EQ(PixelBytes(flat.At(0, 0)), (Bytes{255, 10, 20, 30}));
  EXPECT_EQ(PixelBytes(flat.At(32, 24)), (Bytes{255, 255, 0, 0}));
  EXPECT_EQ(ReadTga(Path("disc32.tga")).pixels, disc.pixels);
  EXPECT_EQ(Files(), (std::vector<std::string>{"disc24.png", "disc32.png", "disc32.tga"}));

  if (!HaveTool("compare")) GTEST_SKIP() << "ImageMagick's compare is not installed";
  int status = 0;
  const std::string ae = Run("compare -metric AE " + Path("disc32.png") + " " + Path("disc32.tga") + " null:", &status);
  EXPECT_EQ(ae, "0") << ae;
}

TEST_F(ImageFileOutputTest, PngcheckAcceptsEveryPng) {
  if (!HaveTool("pngcheck")) GTEST_SKIP() << "pngcheck is not installed";
  const Picture disc = RedDisc();
  for (std::int32_t bits : {24, 32}) {
    SCOPED_TRACE(bits);
    SetFrame(64, 48, bits, Format::kPng);
    const std::string path = Path(bits == 24 ? "rgb.png" : "rgba.png");
    ASSERT_TRUE(WriteFrame(path, disc, 5));
    int status = -1;
    const std::string out = Run("pngcheck -v " + path, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(bits == 24 ? "24-bit RGB, non-interlaced" : "32-bit RGB+alpha, non-interlaced"), std::string::npos)
        << out;
    std::vector<std::string> chunks;
    for (std::size_t at = 0; (at = out.find("chunk ", at)) != std::string::npos; at += 6)
      chunks.push_back(out.substr(at + 6, 4));
    chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());
    EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"})) << out;
  }
}

// The same pixels through libpng alone, at its defaults.
Bytes PlainLibpng(const Picture& picture, bool alpha) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, std::size_t n) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  Bytes row;
  for (std::int32_t y = 0; y < picture.height; ++y) {
    row.clear();
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
      // The word's bytes in memory: alpha, red, green, blue.
      const Bytes rgba = {std::uint8_t(p >> 8), std::uint8_t(p >> 16), std::uint8_t(p >> 24), std::uint8_t(p)};
      row.insert(row.end(), rgba.begin(), rgba.begin() + (alpha ? 4 : 3));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The filter type of each row of a PNG (no interlace) of `rowBytes` bytes a row.
std::set<int> RowFilters(const Bytes& file, std::size_t rowBytes) {
  Bytes idat;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::size_t n = std::size_t(file[at]) << 24 | std::size_t(file[at + 1]) << 16 |
                          std::size_t(file[at + 2]) << 8 | file[at + 3];
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) idat.insert(idat.end(), &file[at + 8], &file[at + 8] + n);
    at += n + 12;
  }
  Bytes raw(1 << 22);
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, idat.data(), idat.size()) != Z_OK) return {};
  std::set<int> filters;
  for (std::size_t at = 0; at < size; at += rowBytes + 1) filters.insert(raw[at]);
  return filters;
}

// The renderer chooses each row's filter ahead on its threads; the file must
// stay what libpng alone writes, at every size and band split.
TEST_F(ImageFileOutputTest, PngBytesAreLibpngsOwn) {
  struct Case {
    std::int32_t width, height, bits, bandRows;
  };
  const Case cases[] = {{97, 150, 24, 0}, {97, 150, 32, 37}, {200, 130, 24, 1}, {1, 70, 24, 0}, {50, 1, 32, 0}};
  std::set<int> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.bits));
    SetFrame(c.width, c.height, c.bits, Format::kPng);
    // Bands of noise, flat colour and gradients in both directions, so that
    // every filter wins somewhere, and black rows, where all five tie.
    Picture picture(c.width, c.height);
    std::mt19937 random(11);
    for (std::int32_t y = 0; y < c.height; ++y)
      for (std::int32_t x = 0; x < c.width; ++x) {
        const auto n = std::uint8_t(random());
        const int kind = (y / 9 + x / 40) % 5;
        const std::uint8_t a = c.bits == 32 ? std::uint8_t(kind == 0 ? n : 255 - x) : 255;
        std::uint32_t p;
        if (kind == 0) p = P(a, n, std::uint8_t(random()), std::uint8_t(random()));
        else if (kind == 1) p = P(a, 40, 90, 200);
        else if (kind == 2) p = P(a, std::uint8_t(3 * x), std::uint8_t(x + (n & 3)), 7);
        else if (kind == 3) p = P(a, std::uint8_t(5 * y), std::uint8_t(2 * y + (n & 1)), std::uint8_t(y * x / 8));
        else p = P(a, std::uint8_t(x * y), std::uint8_t(x + 2 * y), std::uint8_t(3 * x - y + (n & 7)));
        picture.At(x, y) = y % 23 >= 21 ? 0 : p;
      }
    ASSERT_TRUE(WriteFrame(Path("frame.png"), picture, c.bandRows)) << ErrorId();
    const Bytes file = ReadBytes(Path("frame.png"));
    EXPECT_EQ(file, PlainLibpng(picture, c.bits == 32));
    const std::set<int> filters = RowFilters(file, std::size_t(c.width) * (c.bits == 32 ? 4 : 3));
    seen.insert(filters.begin(), filters.end());
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(ImageFileOutputTest, TgaHeaders) {
  struct Case {
    std::int32_t width, height, bits;
    Bytes header;  // bytes 12 to 17
    std::size_t size;
  } cases[] = {
      {640, 480, 32, {0x80, 0x02, 0xE0, 0x01, 32, 0x28}, 18 + 640 * 480 * 4},
      {3, 2, 24, {3, 0, 2, 0, 24, 0x20}, 18 + 3 * 2 * 3},
      // Rows of 3 bytes a pixel at every depth but 32: the header says 24.
      {3, 2, 16, {3, 0, 2, 0, 24, 0x20}, 18 + 3 * 2 * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    SetFrame(c.width, c.height, c.bits, Format::kTga);
    const std::string path = Path("frame.tga");
    ASSERT_TRUE(WriteFrame(path, Picture(c.width, c.height, P(255, 1, 2, 3)), 100));
    const Bytes b = ReadBytes(path);
    ASSERT_EQ(b.size(), c.size);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 12), (Bytes{0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 18), c.header);
    EXPECT_EQ(Bytes(b.begin() + 18, b.begin() + 21), (Bytes{3, 2, 1}));  // blue, green, red
  }
}

TEST_F(ImageFileOutputTest, PngAtDepth16FailsAndLeavesNoFile) {
  SetFrame(4, 2, 16, Format::kPng);
  EXPECT_FALSE(WriteFrame(Path("deep.png"), Picture(4, 2)));
  EXPECT_EQ(ErrorId(), "PNG  -1");
  EXPECT_NE(ErrorText().find("File write error"), std::string::npos) << ErrorText();
  EXPECT_TRUE(Files().empty());
}

TEST_F(ImageFileOutputTest, AFailedWriteInTheMiddleOfAPngLeavesTheOldOne) {
  const Picture disc = RedDisc();
  SetFrame(64, 48, 32, Format::kPng);
  ASSERT_TRUE(WriteFrame(Path("frame.png"), disc));
  const Bytes old = ReadBytes(Path("frame.png"));
  // A noisy frame several times larger than the file size limit.
  const std::int32_t W = 600, H = 400;
  SetFrame(W, H, 32, Format::kPng);
  Picture noisy(W, H);
  std::mt19937 random(3);
  for (std::uint32_t& p : noisy.pixels) p = static_cast<std::uint32_t>(random());
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = saved;
  limit.rlim_cur = 300000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool written = WriteFrame(Path("frame.png"), noisy, 50);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(written);
  // The stream reported the failed write; libpng was stopped through its error handler.
  EXPECT_EQ(ErrorId(), "ANIO 16");
  EXPECT_EQ(ReadBytes(Path("frame.png")), old);
  EXPECT_EQ(Files(), (std::vector<std::string>{"frame.png"}));
}

TEST_F(ImageFileOutputTest, AnErrorInsideLibpngIsAPngError) {
  SetFrame(64, 48, 32, Format::kPng);
  UFFileRec* file = Open(Path("frame.png"));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  // The row buffer is allocated; libpng's buffers for the first row are refused.
  FailAllocationAfter(1);
  Picture disc = RedDisc();
  Band(file, disc, 0, 48);
  FailAllocationAfter(-1);
  EXPECT_FALSE(Close(file));
  EXPECT_EQ(ErrorId(), "PNG  -1");
  EXPECT_EQ(ErrorText().find("File write error"), std::string::npos) << "libpng's own message: " << ErrorText();
  EXPECT_TRUE(Files().empty());
}

TEST_F(ImageFileOutputTest, RowsWithoutContentBesideRowsOfTheOtherField) {
  SetBackground(10, 20, 30);
  FrameOptions& o = gRenderScene.options;
  for (Format format : {Format::kPng, Format::kTga}) {
    SCOPED_TRACE(format == Format::kPng ? "PNG" : "TGA");
    NewJob();
    // The first field goes into "Field.temp" as an own image of its rows.
    SetFrame(3, 4, 24, Format::kOwn);
    o.fieldsRendered = true;
    o.oddFieldFirst = true;
    o.secondField = false;
    ASSERT_TRUE(WriteFrame(Path("frame"), Picture(3, 4, P(255, 200, 100, 50))));
    // The second field renders nothing: its rows are the background, the
    // first field's rows come from "Field.temp".
    SetFrame(3, 4, 24, format);
    o.fieldsRendered = true;
    o.oddFieldFirst = true;
    o.secondField = true;
    const std::string path = Path(format == Format::kPng ? "frame.png" : "frame.tga");
    ASSERT_TRUE(WriteFrame(path, Picture(3, 4, P(255, 1, 1, 1)), 0, false));
    const Picture out = format == Format::kPng ? ReadPng(path) : ReadTga(path);
    ASSERT_EQ(out.height, 4);
    for (std::int32_t y = 0; y < 4; ++y)
      EXPECT_EQ(PixelBytes(out.pixels[std::size_t(3 * y + 1)]),
                y & 1 ? (Bytes{255, 200, 100, 50}) : (Bytes{255, 10, 20, 30}))
          << y;
    EXPECT_FALSE(Exists(Home() + "Field.temp"));
  }
}

// A "Field.temp" cut short makes the read of the other field's rows an
// error; the host's turns between the rows (it asks no abort) must not wipe
// that error, or the frame would be written as if whole.
TEST_F(ImageFileOutputTest, AFieldFileCutShortFailsTheFrameWhateverTheHostAnswers) {
  SetBackground(10, 20, 30);
  FrameOptions& o = gRenderScene.options;
  NewJob();
  SetFrame(3, 40, 24, Format::kOwn);
  o.fieldsRendered = true;
  o.oddFieldFirst = true;
  o.secondField = false;
  Picture first(3, 40);
  for (std::int32_t y = 0; y < 40; ++y)
    for (std::int32_t x = 0; x < 3; ++x) first.At(x, y) = P(255, std::uint8_t(y), std::uint8_t(x), 7);
  ASSERT_TRUE(WriteFrame(Path("frame"), first));
  const std::string field = Home() + "Field.temp";
  std::filesystem::resize_file(field, std::filesystem::file_size(field) / 2);
  static int turns = 0;
  turns = 0;
  SetHostCallbacks([] { ++turns; }, nullptr);
  HostRecordSet32(kHRProgressTick, 1);  // the host's ticker keeps asking
  HostRecordSet32(kHRAbortRequest, 0);
  SetFrame(3, 40, 24, Format::kPng);
  o.fieldsRendered = true;
  o.oddFieldFirst = true;
  o.secondField = true;
  EXPECT_FALSE(WriteFrame(Path("frame.png"), Picture(3, 40, P(255, 1, 1, 1))));
  SetHostCallbacks(nullptr, nullptr);
  EXPECT_GT(turns, 0);
  EXPECT_TRUE(UEAborted());
  EXPECT_NE(ErrorId(), "none");
  EXPECT_FALSE(Exists(Path("frame.png")));
}

// PNG frames with the thumbnail written straight into a preview image the
// host registered in this process: the file keeps the renderer's pixels, the
// thumbnail shows them over the background.
class PngThumbnailTest : public ImageFileOutputTest {
 protected:
  void SetUp() override {
    ImageFileOutputTest::SetUp();
    image_.assign(240 * 180 * 4, 0);
    const std::int32_t area[4] = {0, 0, 240, 180};
    for (int i = 0; i < 4; ++i) HostRecordSet32(kHRPreviewRect + 4 * i, area[i]);
    HostRecordSet32(kHRPreviewBase, 1);
    HostRecordSet32(kHRPreviewRowBytes, 240 * 4);
    SetHostPreviewImage(image_.data(), image_.size());
    SetBackground(0, 0, 0);
  }
  void TearDown() override {
    SetHostPreviewImage(nullptr, 0);
    ImageFileOutputTest::TearDown();
  }
  // An 8 x 6 frame sits at its own size at (116, 87) of the thumbnail.
  void StartFrame(std::int32_t bits, Format format) {
    SetFrame(8, 6, bits, format);
    gJob.display = true;
    SetStatusPhase(1);
    SetStatusPhase(4);
  }
  Bytes Thumbnail(int x, int y) const {
    const std::uint8_t* p = image_.data() + (87 + y) * 240 * 4 + (116 + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  std::vector<std::uint8_t> image_;
};

TEST_F(PngThumbnailTest, DepthsInFileAndThumbnail) {
  struct Case {
    std::int32_t bits;
    Bytes file;
  };
  for (const Case& c : {Case{32, {0x80, 0x10, 0x20, 0x30}}, Case{24, {0xFF, 0x08, 0x10, 0x18}}}) {
    SCOPED_TRACE(c.bits);
    NewJob();
    StartFrame(c.bits, Format::kPng);
    const std::string path = Path("frame.png");
    ASSERT_TRUE(WriteFrame(path, Picture(8, 6, P(0x80, 0x10, 0x20, 0x30))));
    const Picture out = ReadPng(path);
    ASSERT_EQ(out.height, 6);
    EXPECT_EQ(PixelBytes(out.pixels[9]), c.file);
    // Blue, green, red, alpha: the pixel over the black background.
    EXPECT_EQ(Thumbnail(1, 1), (Bytes{0x18, 0x10, 0x08, 0xFF}));
    EXPECT_EQ(Thumbnail(-1, -1), (Bytes{0, 0, 0, 0xFF}));  // the black frame
  }
}

TEST_F(PngThumbnailTest, TwoFieldsInFileAndThumbnail) {
  FrameOptions& o = gRenderScene.options;
  NewJob();
  StartFrame(24, Format::kOwn);
  o.fieldsRendered = true;
  o.oddFieldFirst = false;
  o.secondField = false;
  ASSERT_TRUE(WriteFrame(Path("frame"), Picture(8, 6, P(255, 255, 0, 0))));
  StartFrame(24, Format::kPng);
  o.fieldsRendered = true;
  o.oddFieldFirst = false;
  o.secondField = true;
  const std::string path = Path("frame.png");
  ASSERT_TRUE(WriteFrame(path, Picture(8, 6, P(255, 0, 0, 255))));
  const Picture out = ReadPng(path);
  ASSERT_EQ(out.height, 6);
  for (std::int32_t y = 0; y < 6; ++y) {
    const bool red = y % 2 == 0;
    EXPECT_EQ(PixelBytes(out.pixels[std::size_t(8 * y + 3)]), red ? (Bytes{255, 255, 0, 0}) : (Bytes{255, 0, 0, 255}))
        << y;
    EXPECT_EQ(Thumbnail(3, y), red ? (Bytes{0, 0, 255, 255}) : (Bytes{255, 0, 0, 255})) << y;
  }
}

}  // namespace
