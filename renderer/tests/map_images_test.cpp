// Loading map images into the texture cache: the own image format, the other
// formats through their readers, alpha images, and sharing loaded images.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <OpenEXR/ImfCRgbaFile.h>

#include "cache_fixture.h"
#include "map_reader_fixture.h"
#include "renderer/Source/HDRI/HDRImport.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/JPEG/JPEGImport.h"
#include "renderer/services/image_import/ImageImport.h"
#include "renderer/Source/MapImages.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"

namespace {

class MapImagesTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    StartJob();
  }
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    WriteBytes(Home() + name, bytes);
    return Home() + name;
  }
};

using Bytes = std::vector<std::uint8_t>;

TEST_F(MapImagesTest, FrameIndicesWrapAroundTheFramesOfTheFile) {
  const std::string three = Write("three.img", OwnImageBytes({RGBFrame(4, 3, 10), RGBFrame(4, 3, 11), RGBFrame(4, 3, 12)}));
  TextureMapRec* map = NewMap(three, "", 0, 1, 4);
  EXPECT_TRUE(LoadMap(map));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(PixelAt(map->buffer, 0, 2, 1), (Bytes{11, 11, 2, 1}));  // frame 4 mod 3

  const std::string four = Write("four.img", OwnImageBytes({RGBFrame(4, 3, 0), RGBFrame(4, 3, 1), RGBFrame(4, 3, 2),
                                                            RGBFrame(4, 3, 3)}));
  TextureMapRec* cube = NewMap(four, "", 0, 6, 0);
  EXPECT_TRUE(LoadMap(cube));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  const std::uint8_t expected[6] = {0, 1, 2, 3, 0, 1};
  for (int f = 0; f < 6; ++f) EXPECT_EQ(PixelAt(cube->buffer, f, 3, 2)[1], expected[f]) << f;
}

TEST_F(MapImagesTest, PixelsOfEveryFrameDepthLoadAsAlphaRedGreenBlue) {
  OwnFrame rgb = RGBFrame(2, 1, 50);  // red 50, green x, blue y
  OwnFrame argb;
  argb.bits = 24;
  argb.alphaBits = 8;
  argb.bottom = 1;
  argb.right = 2;
  argb.data = {7, 200, 10, 20, 9, 1, 2, 3};
  OwnFrame sixteen;
  sixteen.bits = 16;
  sixteen.bottom = 1;
  sixteen.right = 1;
  sixteen.data = {0x7C, 0x1F};  // red 31, green 0, blue 31
  OwnFrame packed;
  packed.bits = 2;
  packed.bottom = 1;
  packed.right = 3;
  packed.colours = 4;
  packed.palette = {0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  packed.data = {0b01101100};  // indices 1, 2, 3
  OwnFrame runs;  // a run of two, then one literal
  runs.bottom = 1;
  runs.right = 3;
  runs.compression = 1;
  runs.data = {0x01, 5, 6, 7, 0x80, 9, 8, 9};
  struct Case {
    const char* name;
    OwnFrame frame;
    std::uint32_t depth;
    std::uint8_t noAlpha;
    std::int32_t x;
    Bytes pixel;
  } cases[] = {
      {"rgb.img", rgb, 32, 1, 1, {50, 50, 1, 0}},
      {"argb.img", argb, 32, 0, 1, {9, 1, 2, 3}},
      {"sixteen.img", sixteen, 32, 1, 0, {255, 255, 0, 255}},  // 31 x 8 + 31 / 4
      {"runs.img", runs, 32, 1, 1, {7, 5, 6, 7}},
      {"packed.img", packed, 8, 1, 2, {3}},
  };
  for (const Case& c : cases) {
    TextureMapRec* map = NewMap(Write(c.name, OwnImageBytes({c.frame})));
    EXPECT_TRUE(LoadMap(map)) << c.name;
    ASSERT_FALSE(UEAborted()) << c.name << " " << ErrorId();
    EXPECT_EQ(map->buffer.depth, c.depth) << c.name;
    EXPECT_EQ(map->buffer.noAlpha, c.noAlpha) << c.name;
    EXPECT_EQ(PixelAt(map->buffer, 0, c.x, 0), c.pixel) << c.name;
  }
  // The indexed frame carries its palette, alpha the largest component.
  const CacheTexture* packedEntry = gTextureCache.head;
  ASSERT_NE(packedEntry->palettes[0], nullptr);
  EXPECT_FLOAT_EQ(packedEntry->palettes[0][4 * 3 + 0], 90 / 255.0f);
  EXPECT_FLOAT_EQ(packedEntry->palettes[0][4 * 3 + 1], 70 / 255.0f);
}

TEST_F(MapImagesTest, BadFrameHeadersEndTheJobNamingTheFile) {
  OwnFrame fewColours;
  fewColours.bits = 8;
  fewColours.bottom = fewColours.right = 1;
  fewColours.colours = 16;
  fewColours.palette.assign(48, 0);
  fewColours.data = {0};
  OwnFrame inverted = RGBFrame(2, 2, 0);
  inverted.bottom = 0;
  inverted.top = 2;
  OwnFrame empty = RGBFrame(2, 2, 0);
  empty.right = empty.left;
  OwnFrame compressedTwo = RGBFrame(1, 1, 0);
  compressedTwo.compression = 2;
  // A header that claims far more pixels than the file holds.
  OwnFrame huge = RGBFrame(2, 2, 0);
  huge.right = huge.bottom = 30000;
  OwnFrame hugePacked = huge;
  hugePacked.compression = 1;
  // Packed data that end inside a packet.
  OwnFrame shortPacked = RGBFrame(4, 4, 0);
  shortPacked.compression = 1;
  shortPacked.data = {0x00, 1, 2};
  Bytes cut = OwnImageBytes({RGBFrame(4, 4, 0)});
  cut.resize(cut.size() - 5);
  struct Case {
    const char* name;
    Bytes bytes;
    const char* id;
  } cases[] = {
      {"colours.img", OwnImageBytes({fewColours}), "TRTN 14"},
      {"inverted.img", OwnImageBytes({inverted}), "TRTN 25"},
      {"empty.img", OwnImageBytes({empty}), "TRTN 25"},
      {"larger.img", OwnImageBytes({RGBFrame(2, 2, 0), RGBFrame(3, 2, 0)}), "TRTN 25"},
      {"smaller.img", OwnImageBytes({RGBFrame(3, 2, 0), RGBFrame(3, 1, 0)}), "TRTN 25"},
      {"packing.img", OwnImageBytes({compressedTwo}), "TRTN 11"},
      {"huge.img", OwnImageBytes({huge}), "TRTN 25"},
      {"hugepacked.img", OwnImageBytes({hugePacked}), "TRTN 25"},
      {"version.img", OwnImageBytes({RGBFrame(1, 1, 0)}, 4), "TRTN 9"},
      {"noframes.img", OwnImageBytes({}), "TRTN 10"},
      {"cut.img", cut, "TRTN 25"},
      {"shortpacked.img", OwnImageBytes({shortPacked}), "BFIO 5"},
  };
  for (const Case& c : cases) {
    UEInitialize();
    const bool cube = c.name == std::string("larger.img") || c.name == std::string("smaller.img");
    TextureMapRec* map = NewMap(Write(c.name, c.bytes), "", 0, cube ? 6 : 1);
    LoadMap(map);
    EXPECT_TRUE(UEAborted()) << c.name;
    EXPECT_EQ(ErrorId(), c.id) << c.name;
    EXPECT_NE(ErrorText().find(c.name), std::string::npos) << c.name << ": " << ErrorText();
  }
}

TEST_F(MapImagesTest, AnAlphaImageChangesOnlyAlphaBytesInsideTheImage) {
  const std::string image = Write("image.img", OwnImageBytes({RGBFrame(3, 2, 100)}));
  OwnFrame alpha;  // 5 x 4, larger than the image both ways
  alpha.bits = 24;
  alpha.alphaBits = 8;
  alpha.bottom = 4;
  alpha.right = 5;
  for (int i = 0; i < 20; ++i) alpha.data.insert(alpha.data.end(), {std::uint8_t(200 + i), 1, 1, 1});
  const std::string alphaPath = Write("alpha.img", OwnImageBytes({alpha}));
  TextureMapRec* map = NewMap(image, alphaPath);
  EXPECT_TRUE(LoadMap(map));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(map->buffer.noAlpha, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(PixelAt(map->buffer, 0, x, y), (Bytes{std::uint8_t(200 + y * 5 + x), 100, std::uint8_t(x), std::uint8_t(y)}));
  // The tile holds nothing beyond the image's columns.
  EXPECT_EQ(PixelAt(map->buffer, 0, 3, 0), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(PixelAt(map->buffer, 0, 3, 2), (Bytes{0, 0, 0, 0}));
}

TEST_F(MapImagesTest, OtherFormatsLoadAtTheirDepths) {
  const std::string fixtures = std::string(TEST_DATA_DIR) + "/maps/";
  // The pixels of the JPEG fixtures as the reader gives them.
  auto decoded = [](const std::string& path, std::int32_t bytes) {
    LRect rect{};
    std::int32_t depth = 0, frames = 0;
    UFFileRec* file = nullptr;
    UFGetExactPathFile(path.c_str(), &file);
    Bytes pixels;
    if (ImportJPEGInfo(file, &rect, &depth, &frames)) {
      pixels.resize(std::size_t(rect.width) * rect.height * bytes);
      ImportJPEGFrame(&rect, depth, pixels.data(), rect.width * bytes);
    }
    UFReleaseFile(file);
    return pixels;
  };
  // Grey picture: depth 8 with a grey palette; with an alpha file depth 32.
  const Bytes greyPixels = decoded(fixtures + "grey.jpg", 1);
  ASSERT_EQ(greyPixels.size(), 13u * 7u);
  TextureMapRec* g = NewMap(fixtures + "grey.jpg");
  EXPECT_TRUE(LoadMap(g));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(g->buffer.depth, 8u);
  EXPECT_EQ(g->buffer.noAlpha, 0);
  EXPECT_EQ(PixelAt(g->buffer, 0, 12, 6), Bytes{greyPixels[6 * 13 + 12]});
  EXPECT_FLOAT_EQ(g->buffer.palettes[0][4 * 80], 80 / 255.0f);

  const Bytes colourPixels = decoded(fixtures + "rgb.jpg", 4);
  TextureMapRec* c = NewMap(fixtures + "rgb.jpg");
  EXPECT_TRUE(LoadMap(c));
  EXPECT_EQ(c->buffer.depth, 32u);
  EXPECT_EQ(c->buffer.noAlpha, 1);
  const Bytes colour = PixelAt(c->buffer, 0, 5, 3);
  EXPECT_EQ(Bytes(colour.begin() + 1, colour.end()),
            Bytes(colourPixels.begin() + 4 * (3 * 13 + 5) + 1, colourPixels.begin() + 4 * (3 * 13 + 5) + 4));

  // A top-down 32-bit TGA of alpha 77.
  Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 0, 7, 0, 32, 0x28};
  for (int i = 0; i < 13 * 7; ++i) tga.insert(tga.end(), {1, 2, 3, 77});
  const std::string alpha = Write("alpha.tga", tga);
  TextureMapRec* ga = NewMap(Write("grey2.jpg", ReadBytes(fixtures + "grey.jpg")), alpha);
  EXPECT_TRUE(LoadMap(ga));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(ga->buffer.depth, 32u);
  const std::uint8_t grey = greyPixels[13 + 1];
  EXPECT_EQ(PixelAt(ga->buffer, 0, 1, 1), (Bytes{77, grey, grey, grey}));

  // HDR pixels keep their depth and ignore an alpha file.
  for (const bool withAlpha : {true, false}) {
    SCOPED_TRACE(withAlpha ? "RGBA halves" : "RGB halves");
    const std::string exr = Home() + (withAlpha ? "probe.exr" : "probe-rgb.exr");
    ASSERT_TRUE(WriteEXR(exr, 2, 2, 0, 0, withAlpha));
    TextureMapRec* h = NewMap(exr, alpha);
    h->buffer.hdri = reinterpret_cast<HDROptions*>(h);  // any record: the map asks for HDR
    EXPECT_TRUE(LoadMap(h));
    ASSERT_FALSE(UEAborted()) << ErrorId();
    EXPECT_EQ(h->buffer.depth, withAlpha ? 65u : 49u);
    const std::vector<ImfRgba> pattern = EXRPattern(2, 2);
    const auto* last = reinterpret_cast<const std::uint8_t*>(&pattern[3]);
    EXPECT_EQ(PixelAt(h->buffer, 0, 1, 1), Bytes(last, last + (withAlpha ? 8 : 6)));
  }
}

TEST_F(MapImagesTest, MapsOfEveryReaderLoadTheirFixturesPixels) {
  const std::string fixtures = std::string(TEST_DATA_DIR) + "/maps/";
  // What the reader itself gives for the file: 4-byte pixels at depth 32, or
  // the HDR reader's own.
  struct Case {
    const char* name;
    std::uint32_t depth;
  };
  for (const Case& c : {Case{"rgb.jpg", 32}, Case{"deep.iff", 32}, Case{"planes5.iff", 32}, Case{"rgb.tga", 32},
                        Case{"rgba-rle-top.tga", 32}, Case{"rle.hdr", 34}}) {
    SCOPED_TRACE(c.name);
    const std::string path = fixtures + c.name;
    UFFileRec* file = nullptr;
    UFGetExactPathFile(path.c_str(), &file);
    LRect rect{};
    std::int32_t depth = 0, frames = 0;
    Bytes want;
    if (c.depth == 34) {
      HDRImageInfo info{};
      ASSERT_TRUE(ImportHDRInfo(file, &info, &rect, &depth));
      want.resize(std::size_t(rect.width) * rect.height * 4);
      info.pixels = want.data();
      ASSERT_TRUE(ImportHDRFrame(file, &info));
    } else if (std::string(c.name).ends_with(".jpg")) {
      ASSERT_TRUE(ImportJPEGInfo(file, &rect, &depth, &frames));
      want.resize(std::size_t(rect.width) * rect.height * 4);
      ASSERT_TRUE(ImportJPEGFrame(&rect, depth, want.data(), rect.width * 4));
    } else {
      ASSERT_TRUE(ImportGraphicsInfo(file, &rect, &depth, &frames));
      want.resize(std::size_t(rect.width) * rect.height * 4);
      ASSERT_TRUE(ImportGraphicsFrame(file, &rect, depth, frames, want.data(), rect.width * 4, 0));
    }
    UFReleaseFile(file);
    TextureMapRec* map = NewMap(path);
    HDROptions options{2, 0, 1, 1e30f, 0, 0, 1, 1, 1};
    if (c.depth == 34) map->buffer.hdri = &options;
    EXPECT_TRUE(LoadMap(map));
    ASSERT_FALSE(UEAborted()) << ErrorId();
    EXPECT_EQ(map->buffer.depth, c.depth);
    ASSERT_EQ(map->buffer.imageRect.width, rect.width);
    ASSERT_EQ(map->buffer.imageRect.height, rect.height);
    for (std::int32_t y = 0; y < rect.height; ++y)
      for (std::int32_t x = 0; x < rect.width; ++x) {
        const Bytes got = PixelAt(map->buffer, 0, x, y);
        const auto* p = want.data() + 4 * (std::size_t(y) * rect.width + x);
        // Alpha of a picture without it is made from the colour on loading.
        ASSERT_EQ(Bytes(got.begin() + 1, got.end()), Bytes(p + 1, p + 4)) << x << ", " << y;
        if (c.depth == 34 || depth == 32) {
          ASSERT_EQ(got[0], p[0]) << x << ", " << y;
        }
      }
  }
}

TEST_F(MapImagesTest, MapsOfOneFileShareOneEntryUntilThatFileIsWritten) {
  const std::string image = Write("shared.img", OwnImageBytes({RGBFrame(2, 2, 1)}));
  const std::string alpha = Write("shared-alpha.img", OwnImageBytes({RGBFrame(2, 2, 2)}));
  TextureMapRec* a = NewMap(image, alpha);
  TextureMapRec* b = NewMap(image, alpha);
  EXPECT_TRUE(AddCacheTexture(a, &a->buffer));
  EXPECT_FALSE(AddCacheTexture(b, &b->buffer));
  EXPECT_EQ(a->buffer.entry, b->buffer.entry);
  EXPECT_TRUE(AllocateMap(a, nullptr, nullptr));
  EXPECT_FALSE(AllocateMap(b, nullptr, nullptr));
  EXPECT_EQ(PixelAt(b->buffer, 0, 1, 1), PixelAt(a->buffer, 0, 1, 1));
  EXPECT_EQ(gTextureCache.count, 1);

  UFFileRec* written = nullptr;
  UFGetPathFile(alpha.c_str(), &written);
  PurgeCacheTexture(written);
  UFReleaseFile(written);
  EXPECT_EQ(gTextureCache.count, 0);
}

TEST_F(MapImagesTest, LongPathsThatShareTheirBeginningAreTwoImages) {
  const std::string folder = Home() + std::string(250, 'd') + "/";
  std::filesystem::create_directories(folder);
  const std::string one = folder + "one.img", two = folder + "two.img";
  WriteBytes(one, OwnImageBytes({RGBFrame(1, 1, 1)}));
  WriteBytes(two, OwnImageBytes({RGBFrame(1, 1, 2)}));
  // Same size and time: only the paths tell them apart.
  const struct timespec times[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, one.c_str(), times, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, two.c_str(), times, 0), 0);
  TextureMapRec* a = NewMap(one, "", 0, 1, 0, 1, 1);
  TextureMapRec* b = NewMap(two, "", 0, 1, 0, 1, 1);
  EXPECT_TRUE(LoadMap(a));
  EXPECT_TRUE(LoadMap(b));
  EXPECT_NE(a->buffer.entry, b->buffer.entry);
  EXPECT_EQ(PixelAt(b->buffer, 0, 0, 0)[1], 2);
}

// A map path naming a FIFO, a directory or a file that cannot be read ends
// the job with an error naming it; a FIFO without a writer never blocks the
// load (run in a child that an alarm would end).
TEST_F(MapImagesTest, MapsThatAreNoReadableFilesEndTheJobNamingThem) {
  for (const char* name : {"fifo.jpg", "fifo.tga", "fifo.exr", "folder.tga", "locked.jpg"}) {
    SCOPED_TRACE(name);
    const std::string path = Home() + name;
    std::filesystem::remove_all(path);
    const std::string kind(name, 4);
    if (kind == "fifo") {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else if (kind == "fold") {
      std::filesystem::create_directory(path);
    } else {
      Write(name, {0xFF, 0xD8, 0xFF});
      chmod(path.c_str(), 0);
      // Root reads whatever the mode says: nothing to show then.
      if (access(path.c_str(), R_OK) == 0) continue;
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);
      UEInitialize();
      TextureMapRec* map = NewMap(path);
      // Options from the budget, as the control file's reader makes them.
      map->buffer.hdri = static_cast<HDROptions*>(AllocateMemoryBlock(sizeof(HDROptions)));
      *map->buffer.hdri = HDROptions{2, 0, 1, 1e30f, 0, 0, 1, 1, 1};
      LoadMap(map);
      // The report's text is bounded: a long path may be cut at its end.
      const std::string text = ErrorText();
      const std::size_t at = text.find("File: ");
      const std::string shown = at == std::string::npos ? std::string() : text.substr(at + 6);
      const bool named = UEAborted() && shown.size() > 1 && path.compare(0, shown.size(), shown) == 0;
      _exit(named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the load hung or crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "no error naming the file";
  }
}

// An arithmetic-coded progressive file of a few kilobytes claiming the
// largest picture allowed needs more memory for libjpeg than the job has
// free: the map fails as a picture no reader takes, naming the file.
TEST_F(MapImagesTest, AnArithmeticCodedMapClaimingMoreThanTheBudgetEndsTheJob) {
  const Bytes small = ArithmeticJPEG(32, 32, 3, true);
  TextureMapRec* read = NewMap(Write("small.jpg", small));
  EXPECT_TRUE(LoadMap(read));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  const std::string path = Write("vast.jpg", JPEGClaimingSize(small, 16384, 16384));
  LoadMap(NewMap(path));
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(ErrorId(), "TRTN 9");
  // The report's text is bounded: a long path may be cut at its end.
  const std::string text = ErrorText();
  const std::size_t at = text.find("File: ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_GT(text.size(), at + 7) << text;
  EXPECT_EQ(path.compare(0, text.size() - at - 6, text, at + 6), 0) << text;
}

// A map that loads without HDR pixels drops the 'HDRI' options it was given
// and releases them: nothing else holds them.
TEST_F(MapImagesTest, HDROptionsOfAMapWithoutHDRPixelsAreReleased) {
  const Bytes jpeg = ReadBytes(std::string(TEST_DATA_DIR) + "/maps/rgb.jpg");
  auto blocks = [] {
    std::uint64_t budget = 0, charged = 0, requested = 0, count = 0;
    GetMemoryStats(&budget, &charged, &requested, &count);
    return std::int64_t(count);
  };
  TextureMapRec* plain = NewMap(Write("plain.jpg", jpeg));
  std::int64_t before = blocks();
  EXPECT_TRUE(LoadMap(plain));
  const std::int64_t own = blocks() - before;
  TextureMapRec* given = NewMap(Write("given.jpg", jpeg));
  given->buffer.hdri = static_cast<HDROptions*>(AllocateMemoryBlock(sizeof(HDROptions)));
  *given->buffer.hdri = HDROptions{2, 0, 1, 1e30f, 0, 0, 1, 1, 1};
  before = blocks();
  EXPECT_TRUE(LoadMap(given));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(given->buffer.hdri, nullptr);
  EXPECT_EQ(blocks() - before, own - 1) << "the options were dropped but kept";
}

TEST_F(MapImagesTest, AMapWithoutEntryOrDisabledIsNotRead) {
  TextureMapRec* none = NewMap(Home() + "missing.img");
  EXPECT_FALSE(AllocateMap(none, nullptr, nullptr));
  EXPECT_EQ(ErrorId(), "TRTN 23");
  UEInitialize();
  TextureMapRec* off = NewMap(Home() + "missing.img");
  off->flags |= kMapDisabled;
  EXPECT_FALSE(AllocateMap(off, nullptr, nullptr));
  EXPECT_FALSE(UEAborted());
  // A buffer without a file gets no entry and no error.
  MapBuffer empty{};
  EXPECT_FALSE(AddCacheTexture(nullptr, &empty));
  EXPECT_EQ(empty.entry, nullptr);
  EXPECT_FALSE(UEAborted());
}

}  // namespace
