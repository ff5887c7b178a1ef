// The QuickTime VR scene: sizes from the views, the warp's sampling and
// averaging, the own-format scene written whole or not at all, and views
// refused before anything is written.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/files/strm_file_stream.h"
#include "base/movie/mov_frame_at.h"
#include "base/movie/mov_reader.h"
#include "own_image_reader.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/QTVRWarp.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"
#include "renderer_fixture.h"

namespace {

TEST(QTVRSceneSizeTest, StripAndSceneFromTheViews) {
  struct Case {
    std::int32_t width, height;
    bool capped;
    std::int64_t strip, scene;
  };
  // The scene is four views wide, rounded up to a multiple of 96: 1200 becomes 1248. The strip is
  // the view's height divided by the square root of 2, rounded and then raised to a multiple of 4:
  // 301 gives 213 and so 216, while 300 gives 212 and stays. With the cap on, 4244 comes down to
  // 4092.
  const Case cases[] = {
      {300, 300, true, 212, 1248},   {301, 301, true, 216, 1248},  {300, 480, true, 340, 1248},
      {300, 6000, false, 4244, 1248}, {300, 6000, true, 4092, 1248}, {320, 240, true, 172, 1344},
      {24, 24, true, 20, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " capped " << c.capped);
    const QTVRSceneSize s = QTVRSceneSizeFor(c.width, c.height, c.capped);
    EXPECT_EQ(s.stripHeight, c.strip);
    EXPECT_EQ(s.sceneWidth, c.scene);
    EXPECT_EQ(s.sceneBytes, std::uint64_t(4) * c.strip * c.scene);
    EXPECT_TRUE(s.fits);
  }
  // A scene whose packed pixels would pass the own format's length field.
  EXPECT_FALSE(QTVRSceneSizeFor(15000, 15000, false).fits);
  EXPECT_TRUE(QTVRSceneSizeFor(10000, 10000, false).fits);
  // Past 32 bits the sizes are kept whole, so the allocation is refused.
  const QTVRSceneSize huge = QTVRSceneSizeFor(40000, 40000, false);
  // Four views of 4-byte pixels take 16 * W * H bytes, here 25.6 billion. The 64-bit factor comes
  // first so that the product is not formed in 32 bits.
  EXPECT_EQ(huge.viewBytes, std::uint64_t(16) * 40000 * 40000);
  EXPECT_GT(huge.sceneBytes, std::uint64_t(1) << 32);
}

// A view buffer of four W x H views side by side, every pixel `argb`.
std::vector<unsigned char> Views(std::int32_t W, std::int32_t H, const unsigned char argb[4]) {
  // The 16 is four views times 4 bytes per pixel. Widening it first keeps the product from
  // overflowing a 32-bit int.
  std::vector<unsigned char> v(std::size_t(16) * W * H);
  for (std::size_t i = 0; i < v.size(); i += 4) std::memcpy(&v[i], argb, 4);
  return v;
}

class QTVRWarpTest : public RendererTest {};

TEST_F(QTVRWarpTest, SixteenSamplesAverageByTheirAlpha) {
  struct Case {
    unsigned char in[4], out[4];
  };
  // A sample with alpha 127 weighs 128 and one with alpha 1 weighs 2, so sixteen of them divided
  // by 16 give 128 and 2. The colour is divided by the total weight and therefore comes back
  // unchanged at any alpha above 0.
  const Case cases[] = {
      {{255, 200, 100, 50}, {255, 200, 100, 50}},  // opaque: the plain average
      {{127, 200, 100, 50}, {128, 200, 100, 50}},  // weight 16 x 128
      {{1, 200, 100, 50}, {2, 200, 100, 50}},      // weight 32, still at least 16
      {{0, 200, 100, 50}, {0, 0, 0, 0}},           // all clear: transparent black
  };
  const std::int32_t W = 24, H = 24;
  const QTVRSceneSize s = QTVRSceneSizeFor(W, H, true);
  const std::int32_t J = static_cast<std::int32_t>(s.stripHeight), d = static_cast<std::int32_t>(s.sceneWidth);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.in[0]));
    const std::vector<unsigned char> views = Views(W, H, c.in);
    // The scene starts as 0xEE, a value no case expects, so a pixel the warp skips fails the
    // comparison.
    std::vector<unsigned char> scene(s.sceneBytes, 0xEE);
    // The scene is stored on its side: each stored row is one scene column of J pixels, which
    // makes the row length 4 * J bytes and the number of rows d.
    WarpBuffer(W, H, views.data(), 16 * W, J, d, scene.data(), 4 * std::uint64_t(J));
    for (std::size_t i = 0; i < scene.size(); i += 4) ASSERT_EQ(std::memcmp(&scene[i], c.out, 4), 0) << i;
  }
}

// Stored row r is scene column r: a view's first column comes from its
// source's last pixel, and rows above a view take its first row.
TEST_F(QTVRWarpTest, RowsAreMirroredAndRowsAboveAViewTakeItsFirstRow) {
  const std::int32_t W = 301, H = 301;
  const QTVRSceneSize s = QTVRSceneSizeFor(W, H, true);
  const std::int32_t J = static_cast<std::int32_t>(s.stripHeight), d = static_cast<std::int32_t>(s.sceneWidth);
  // The view yields about 212.8 rows and the strip has 216, so some strip rows lie outside the
  // view and must repeat its edge row.
  ASSERT_EQ(J, 216);
  // Each view: row 0 red; below it, its left half (in the buffer, after
  // mirroring: its right half) green, the rest blue.
  std::vector<unsigned char> views(std::size_t(16) * W * H);
  for (std::int32_t y = 0; y < H; ++y)
    for (std::int32_t x = 0; x < 4 * W; ++x) {
      unsigned char* p = &views[(std::size_t(y) * 4 * W + x) * 4];
      // Within each view of the buffer, pixels 0 to 149 are blue and those from 150 on are green.
      // The warp keeps the buffer's order, so scene column v * W comes out blue and the last
      // column of the view green.
      const bool mirroredLeft = x % W >= W / 2;
      const unsigned char px[4] = {255, std::uint8_t(y == 0 ? 255 : 0), std::uint8_t(y > 0 && mirroredLeft ? 255 : 0),
                                   std::uint8_t(y > 0 && !mirroredLeft ? 255 : 0)};
      std::memcpy(p, px, 4);
    }
  std::vector<unsigned char> scene(s.sceneBytes);
  WarpBuffer(W, H, views.data(), 16 * W, J, d, scene.data(), 4 * std::uint64_t(J));
  for (std::int32_t v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    // v * W columns of J pixels precede the view, at 4 bytes each.
    const unsigned char* column = &scene[std::size_t(v) * W * 4 * J];
    const unsigned char red[4] = {255, 255, 0, 0}, blue[4] = {255, 0, 0, 255};
    EXPECT_EQ(std::memcmp(column, red, 4), 0);                 // above the view: its first row
    EXPECT_EQ(std::memcmp(column + 4 * (J / 2), blue, 4), 0);  // the view's first column is blue
    const unsigned char* last = &scene[(std::size_t(v) * W + W - 1) * 4 * J];
    EXPECT_EQ(last[4 * (J / 2) + 2], 255);  // its last column green
  }
  // Four views of 301 fill 1204 of the 1248 columns. The 44 left over belong to no view and must
  // be cleared by the warp, not left with old contents.
  for (std::int64_t r = 4 * W; r < d; ++r)
    for (std::int32_t k = 0; k < 4 * J; ++k) ASSERT_EQ(scene[std::size_t(r) * 4 * J + k], 0);
}

// An own-format source of 24-bit frames of one colour each.
std::vector<std::uint8_t> Source(const std::vector<std::uint32_t>& colours, std::int32_t w, std::int32_t h,
                                 std::int16_t version = 5, std::uint16_t paletteSize = 1) {
  ByteWriter b;
  b.BE16(static_cast<std::uint16_t>(version)).BE32(static_cast<std::uint32_t>(colours.size()));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint32_t c = colours[i];
    // A negative size marks a damaged source: with w < 0 the second frame gets width 9, with h < 0
    // the third gets height 9, and the other frames use the absolute value. The refusal tests look
    // for this 9 in the error text.
    const std::int32_t fw = i == 1 && w < 0 ? 9 : std::abs(w), fh = i == 2 && h < 0 ? 9 : std::abs(h);
    b.F32(0).BE16(0).BE16(0).BE16(std::uint16_t(fh)).BE16(std::uint16_t(fw)).U8(24).U8(0);
    b.BE16(0).BE16(0).BE16(std::uint16_t(fh)).BE16(std::uint16_t(fw)).U8(0).U8(0);
    // The length is that of unpacked pixels at three bytes each, taken from this frame's own size,
    // so a frame of another size is still consistent in itself.
    b.BE32(static_cast<std::uint32_t>(fw * fh * 3)).BE16(paletteSize).BE16(0);
    // Entry 0 is always 10 20 30, which the scene's single background colour is compared with
    // later.
    for (std::uint16_t k = 0; k < paletteSize; ++k) b.U8(0x10).U8(0x20).U8(0x30);
    for (std::int32_t p = 0; p < fw * fh; ++p) b.U8(std::uint8_t(c >> 16)).U8(std::uint8_t(c >> 8)).U8(std::uint8_t(c));
  }
  return b.Bytes();
}

class QTVRWarpFileTest : public RendererTest {
 protected:
  void Warp(const std::vector<std::uint8_t>& source) {
    WriteBytes(Scratch() + "views.img", source);
    UFFileRec* in = nullptr;
    UFFileRec* out = nullptr;
    ASSERT_TRUE(UFGetPathFile((Scratch() + "views.img").c_str(), &in));
    ASSERT_TRUE(UFGetPathFile(Destination().c_str(), &out));
    // This form takes no output settings. The tests that want a movie or a picture set gJob.header
    // before calling, and reset it afterwards.
    QTVRWarp(in, out);
    UFReleaseFile(out);
    UFReleaseFile(in);
  }
  std::string Destination() const { return Scratch() + "scene.img"; }
};

TEST_F(QTVRWarpFileTest, FourViewsBecomeOneSceneFrame) {
  // Four views are needed and the fifth frame is one too many: black must not show up anywhere in
  // the scene.
  const std::vector<std::uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
  WriteBytes(Destination(), {'o', 'l', 'd'});  // replaced
  Warp(Source(colours, 24, 24));
  ASSERT_EQ(ErrorId(), "none");
  const std::vector<std::uint8_t> bytes = ReadBytes(Destination());
  const OwnImageFile file = ReadOwnImage(bytes);
  EXPECT_EQ(file.code, 5);
  ASSERT_EQ(file.count, 1u);
  ASSERT_EQ(file.frames.size(), 1u);
  const OwnImageFrame& f = file.frames[0];
  ASSERT_TRUE(f.whole);
  // The header as the scene's writer lays it out: time 0, d x J twice,
  // depth 24 with 8 alpha bits, packed, one colour: the first view's
  // background.
  const std::uint8_t header[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 96, 0, 20, 24, 0, 0, 0, 0, 0, 0, 96, 0, 20, 1, 8};
  ASSERT_GE(bytes.size(), 6 + sizeof header + 4 + 7u);
  // Offset 6 skips the file's own header, a 2-byte version and a 4-byte frame count.
  EXPECT_EQ(std::memcmp(&bytes[6], header, sizeof header), 0);
  EXPECT_EQ(bytes[6 + 28], 0);
  // After the 24 fixed bytes and the 4-byte length come the colour count, here 1, two zero bytes
  // and then the colour at offsets 32 to 34.
  EXPECT_EQ(bytes[6 + 29], 1);
  EXPECT_EQ(bytes[6 + 30], 0);
  EXPECT_EQ(bytes[6 + 31], 0);
  EXPECT_EQ(bytes[6 + 32], 0x10);
  EXPECT_EQ(bytes[6 + 33], 0x20);
  EXPECT_EQ(bytes[6 + 34], 0x30);
  // The frame's fixed part is 24 + 4 + 4 + 3 = 35 bytes, and the length covers all that follows
  // it, up to the end of the file.
  EXPECT_EQ(f.length, bytes.size() - (6 + 35));
  ASSERT_EQ(f.values.size(), 96u * 20);
  for (std::int32_t r = 0; r < 96; ++r) {
    // Each stored row is one scene column and views are 24 columns wide, so rows 0 to 23 show the
    // first view, 24 to 47 the second, and so on. Here 4 * 24 = 96 leaves no spare columns.
    const std::uint32_t c = colours[std::size_t(r / 24)];
    const std::uint32_t want = PixelWord(255, std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c));
    for (std::int32_t k = 0; k < 20; ++k) ASSERT_EQ(f.values[std::size_t(r) * 20 + k], want) << r << " " << k;
  }
}

TEST_F(QTVRWarpFileTest, RefusedSourcesLeaveTheDestination) {
  const std::vector<std::uint32_t> four = {1, 2, 3, 4};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> source;
    const char* error;
    std::int32_t value;
  };
  const Case cases[] = {
      {"three frames", Source({1, 2, 3}, 24, 24), "QVRW 46", 3},
      {"version 4", Source(four, 24, 24, 4), "QVRW 46", 0},
      {"another width", Source(four, -24, 24), "QVRW 49", 9},
      {"another height", Source(four, 24, -24), "QVRW 50", 9},
      {"no colour table", Source(four, 24, 24, 5, 0), "QVRW 53", 0},
      {"a table of 300 colours", Source(four, 24, 24, 5, 300), "QVRW 53", 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the error of the case before, which would otherwise still be reported for this one.
    UEInitialize();
    WriteBytes(Destination(), {'o', 'l', 'd'});
    Warp(c.source);
    EXPECT_EQ(ErrorId(), c.error);
    // The value in the text tells which check refused the source: 3 is the frame count, 9 the odd
    // side, 300 the size of the colour table.
    EXPECT_NE(ErrorText().find("value: " + std::to_string(c.value)), std::string::npos) << ErrorText();
    EXPECT_EQ(ReadBytes(Destination()), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  }
}

int gPolls = 0, gAbortAt = 0;
void AbortAtPoll() {
  // The request is raised at exactly one poll and not from then on, so the writer has to act on it
  // when it sees it.
  if (++gPolls == gAbortAt) HostRecordSet32(kHRAbortRequest, 1);
}

// Polls: one after each of the four views read, one after each of the 96
// scene columns warped, one after each stored row written.
TEST_F(QTVRWarpFileTest, AnAbortAtAnyStageWritesNothing) {
  // Poll 2 falls while the views are read, 54 at the 50th column warped and 110 at the 10th row
  // written, so each stage is stopped once.
  for (int at : {2, 4 + 50, 4 + 96 + 10}) {
    SCOPED_TRACE(at);
    UEInitialize();
    WriteBytes(Destination(), {'o', 'l', 'd'});
    gPolls = 0;
    gAbortAt = at;
    // A progress tick of 0 means that the host is not called at all, so it has to be set for the
    // polls to happen.
    HostRecordSet32(kHRProgressTick, 1);
    SetHostCallbacks(AbortAtPoll, nullptr);
    Warp(Source({1, 2, 3, 4}, 24, 24));
    SetHostCallbacks(nullptr, nullptr);
    HostRecordSet32(kHRAbortRequest, 0);
    EXPECT_TRUE(UEAborted());
    // Equality shows that the warp stopped at once: one more poll after the request would make the
    // count larger.
    EXPECT_EQ(gPolls, at);
    EXPECT_EQ(ErrorId(), "none");
    EXPECT_EQ(ReadBytes(Destination()), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  }
}

}  // namespace

namespace {

// Views of 300 as a scene movie: 24 tiles of 52 stored rows in an image
// track 212 wide, and a scene track of the panorama header.
TEST_F(QTVRWarpFileTest, ASceneMovieHoldsTheTilesAndThePanorama) {
  const std::vector<std::uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const std::vector<std::uint8_t> source = Source(colours, 300, 300);
  // The own image of the same views, to compare the tiles with.
  WriteBytes(Destination(), {'o', 'l', 'd'});
  Warp(source);
  ASSERT_EQ(ErrorId(), "none");
  const OwnImageFile own = ReadOwnImageFile(Destination());
  ASSERT_EQ(own.frames.size(), 1u);
  // 4 * 300 columns are rounded up to 1248, each stored as a row of 212 pixels.
  ASSERT_EQ(own.frames[0].values.size(), 1248u * 212);

  gJob.header.quickTimeMovie = true;
  gJob.header.compressorGiven = true;
  const std::uint32_t settings[10] = {Atlas::MakeFourCC("raw "), 32, 1024, 0, 30u << 16, 0, 0, 0, 0, 0};
  // The first three words are the codec, the depth and the quality.
  std::memcpy(gJob.header.compressor, settings, sizeof settings);
  Warp(source);
  // gJob is shared by the tests, so the header goes back to its defaults before the first check
  // that could leave the test early.
  gJob.header = ControlHeaderSettings{};
  ASSERT_EQ(ErrorId(), "none");
  EXPECT_FALSE(Exists(Scratch() + "Temp_Movie"));
  EXPECT_FALSE(Exists(Home() + "Temp_Movie"));
  // Copied alone elsewhere, the movie still reads: it holds its tiles.
  const std::string alone = Home() + "alone.mov";
  WriteBytes(alone, ReadBytes(Destination()));
  Atlas::Strm_FileStream in(Atlas::FS_Locator(alone.c_str()), Atlas::kStrmRead);
  std::unique_ptr<Atlas::Mov_Reader> read;
  // The reader is made through a pointer declared outside the macro, so it outlives the statement
  // while an exception still counts as a failed check.
  ASSERT_NO_THROW(read = std::make_unique<Atlas::Mov_Reader>(in));
  Atlas::Mov_Reader& movie = *read;
  ASSERT_EQ(movie.Tracks().size(), 2u);
  const Atlas::Mov_Track& image = movie.Tracks()[0];
  EXPECT_EQ(image.timeScale, 600u);
  ASSERT_EQ(image.ReachableSamples(), 24u);
  EXPECT_EQ(image.descriptions[0].width, 212);
  EXPECT_EQ(image.descriptions[0].height, 52);
  // One entry covers all 24 samples at 60 units each. At 600 units per second a tile lasts a tenth
  // of a second, and together they take 1440 units.
  EXPECT_EQ(image.durations, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{24, 60}}));
  for (std::uint32_t t = 0; t < 24; ++t) {
    Atlas::Mov_Frame tile;
    // Tile t begins at t * 60 on the track's time line, so the frame is looked up by time and not
    // by its index.
    ASSERT_NO_THROW(Atlas::Mov_DecodeFrameAt(movie, image, std::uint64_t(t) * 60, Atlas::Mov_SizeLimits{}, tile)) << t;
    for (std::size_t i = 0; i < tile.pixels.size(); ++i) {
      const std::uint32_t p = tile.pixels[i];
      // Tile t holds stored rows t * 52 to t * 52 + 51, each 212 pixels long, and 24 * 52 = 1248
      // rows use up the scene exactly.
      const std::uint32_t want = own.frames[0].values[std::size_t(t) * 52 * 212 + i];
      const std::vector<std::uint8_t> b = PixelBytes(want);
      ASSERT_EQ(p, std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3]) << t << " " << i;
    }
  }
  const Atlas::Mov_Track& scene = movie.Tracks()[1];
  EXPECT_EQ(scene.mediaType, Atlas::MakeFourCC("STpn"));
  EXPECT_EQ(scene.width, 400);
  EXPECT_EQ(scene.height, 300);
  ASSERT_EQ(scene.storedDescriptions.size(), 1u);
  const std::vector<std::uint8_t>& pano = scene.storedDescriptions[0];
  EXPECT_EQ(pano, QTVRPanoDescription(1, 212, 1248));
  // The angle agrees with the one whose tangent is 212 / (1248 / 4), about 0.6795.
  EXPECT_NEAR(QTVRViewAngle(212, 1248), 34.1956, 1e-4);
  // The scale is 65535 and not 65536, so a reader or writer that uses the usual fixed-point factor
  // gives another number. The lower limit is the same value negated, which is why the words are
  // compared as signed.
  const std::int32_t limit = static_cast<std::int32_t>(std::round(QTVRViewAngle(212, 1248) * 65535.0f));
  EXPECT_EQ(static_cast<std::int32_t>(Atlas::LoadBE32(&pano[100])), limit);
  EXPECT_EQ(static_cast<std::int32_t>(Atlas::LoadBE32(&pano[104])), -limit);
  EXPECT_EQ(Atlas::LoadBE32(&pano[116]), 212u);
  EXPECT_EQ(Atlas::LoadBE32(&pano[120]), 1248u);
  std::vector<std::uint8_t> header;
  movie.ReadSample(scene, 0, header);
  ASSERT_EQ(header.size(), 64u);
  EXPECT_EQ(Atlas::LoadBE32(&header[4]), Atlas::MakeFourCC("pHdr"));
  // This field holds one and a half times the view angle, about 51.29, with the factor applied
  // before rounding.
  EXPECT_EQ(static_cast<std::int32_t>(Atlas::LoadBE32(&header[20])),
            static_cast<std::int32_t>(std::round(QTVRViewAngle(212, 1248) * 65535.0f * 1.5f)));
  // The single panorama sample lasts 1440 units, as long as the 24 tiles together.
  EXPECT_EQ(scene.durations, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1440}}));
  ASSERT_EQ(movie.UserData().size(), 1u);
  EXPECT_EQ(movie.UserData()[0].type, Atlas::MakeFourCC("ctyp"));
  EXPECT_EQ(std::string(movie.UserData()[0].bytes.begin(), movie.UserData()[0].bytes.end()), "STpn");
  // A second opinion from another reader. It is asked only where ffprobe is installed, and without
  // it the test still passes on the checks above.
  if (std::system("command -v ffprobe > /dev/null") == 0) {
    const std::string command = "ffprobe -v error -show_entries stream=codec_type,codec_tag_string,width,height,nb_frames "
                                "-of csv=p=0 '" + alone + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, pipe)) out += line;
      pclose(pipe);
    }
    EXPECT_NE(out.find("video,raw ,212,52,24"), std::string::npos) << out;
    EXPECT_NE(out.find("pano"), std::string::npos) << out;
  }
}

// Mutated warp sources: refused with the destination kept, or warped into
// a whole one-frame scene.
TEST_F(QTVRWarpFileTest, MutatedSourcesAreRefusedOrWarped) {
  const std::vector<std::uint8_t> seed = Source({0x102030, 0x405060, 0x708090, 0xA0B0C0}, 12, 12);
  // A fixed start value gives the same 300 mutations in every run, so the number in a failure
  // message leads back to the same bytes.
  std::uint32_t state = 7;
  // The unsigned product wraps around at 32 bits, which is well defined and is part of the
  // generator.
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  int warped = 0, refused = 0;
  for (int i = 0; i < 300; ++i) {
    std::vector<std::uint8_t> m = seed;
    for (int k = 0, edits = 1 + int(next() % 3); k < edits && !m.empty(); ++k) {
      // The first edit falls in the first 48 bytes. The file header and the first frame's fixed
      // part take up 6 + 35 = 41 of them, so it mostly hits fields that steer the reader; later
      // edits can land anywhere.
      const std::size_t at = next() % std::min<std::size_t>(m.size(), k == 0 ? 48 : m.size());
      if (next() % 5 == 0) {
        // A cut at 0 empties the file, and the loop condition then stops further edits, which
        // would otherwise divide by a size of 0.
        m.resize(at);
      } else {
        m[at] = std::uint8_t(next() >> 16);
      }
    }
    UEInitialize();
    WriteBytes(Destination(), {'o', 'l', 'd'});
    Warp(m);
    if (ErrorId() == "none" && !UEAborted()) {
      ++warped;
      const OwnImageFile out = ReadOwnImageFile(Destination());
      ASSERT_EQ(out.frames.size(), 1u) << i;
      EXPECT_TRUE(out.frames[0].whole) << i;
    } else {
      ++refused;
      ASSERT_EQ(ReadBytes(Destination()), (std::vector<std::uint8_t>{'o', 'l', 'd'})) << i;
    }
  }
  // Both outcomes have to occur, or the loop would be testing only one of the two branches.
  EXPECT_GT(warped, 0);
  EXPECT_GT(refused, 0);
}

int gCalls = 0;
enum class HostDoes { kNothing, kCancels, kAbortsItself };
HostDoes gHostDoes = HostDoes::kNothing;
void HostAtTile() {
  // Counts every call before acting, so a case that stops at its first call ends with exactly one.
  ++gCalls;
  if (gHostDoes == HostDoes::kCancels) HostRecordSet32(kHRAbortRequest, 1);
  if (gHostDoes == HostDoes::kAbortsItself) UESetAborted(true);  // an abort raised meanwhile, no cancel
}

// The compression's progress: the host is served after each tile of a movie,
// and before and after a picture's one image, when it asks; a cancel, or an
// abort raised meanwhile, stops the writer with nothing written and no error.
TEST_F(QTVRWarpFileTest, TheHostIsServedWhileTheSceneIsCompressed) {
  struct Case {
    const char* what;
    bool picture;
    bool asks;
    HostDoes host;
    int calls;
    bool written;
  };
  const Case cases[] = {
      {"the host does not ask", false, false, HostDoes::kNothing, 0, true},
      {"the host asks after every tile", false, true, HostDoes::kNothing, 24, true},
      {"the host cancels", false, true, HostDoes::kCancels, 1, false},
      {"an abort raised meanwhile stays", false, true, HostDoes::kAbortsItself, 1, false},
      {"a picture, the host does not ask", true, false, HostDoes::kNothing, 0, true},
      {"a picture, the host asks", true, true, HostDoes::kNothing, 2, true},
      {"a picture, the host cancels", true, true, HostDoes::kCancels, 1, false},
      {"a picture, an abort raised meanwhile stays", true, true, HostDoes::kAbortsItself, 1, false},
  };
  // The sizes that 24 x 24 views would give. The 96 stored rows split into 24 tiles of 4 rows
  // each.
  const std::int32_t J = 20, d = 96;
  std::vector<unsigned char> scene(std::size_t(4) * J * d, 0x80);
  QTCompressorSettings settings{};
  settings.value[1] = 24;
  settings.value[2] = 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The codec follows the kind of output, while depth 24 and quality 1024 are shared by all the
    // cases.
    settings.value[0] = Atlas::MakeFourCC(c.picture ? "jpeg" : "rle ");
    UEInitialize();
    WriteBytes(Destination(), {'o', 'l', 'd'});
    gCalls = 0;
    gHostDoes = c.host;
    HostRecordSet32(kHRProgressTick, c.asks ? 1 : 0);
    SetHostCallbacks(HostAtTile, nullptr);
    UFFileRec* out = nullptr;
    ASSERT_TRUE(UFGetPathFile(Destination().c_str(), &out));
    (c.picture ? WarpPictFrame : WarpQTVRFrame)(out, J, d, scene.data(), settings);
    UFReleaseFile(out);
    SetHostCallbacks(nullptr, nullptr);
    // Clearing the request does not clear the abort it caused, so UEAborted() below still tells
    // whether the writer was stopped.
    HostRecordSet32(kHRAbortRequest, 0);
    HostRecordSet32(kHRProgressTick, 0);
    EXPECT_EQ(gCalls, c.calls);
    EXPECT_EQ(ErrorId(), "none");
    // A stop shows only in the abort flag: the error stays "none" in every case, and the old bytes
    // remain exactly when the flag is set.
    EXPECT_EQ(UEAborted(), !c.written);
    EXPECT_EQ(ReadBytes(Destination()) != (std::vector<std::uint8_t>{'o', 'l', 'd'}), c.written);
    EXPECT_FALSE(Exists(Scratch() + "Temp_Movie"));
  }
}

// The scene as a compressed picture: the own-format scene's pixels through
// the lossless codecs, 'jpeg' near them; ImageMagick reads the 'jpeg' one.
TEST_F(QTVRWarpFileTest, APictureHoldsTheScene) {
  const std::vector<std::uint8_t> source = Source({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, 24, 24);
  WriteBytes(Destination(), {'o', 'l', 'd'});
  Warp(source);
  ASSERT_EQ(ErrorId(), "none");
  const OwnImageFile own = ReadOwnImageFile(Destination());
  ASSERT_EQ(own.frames.size(), 1u);
  const std::int32_t J = 20, d = 96;
  ASSERT_EQ(own.frames[0].values.size(), std::size_t(J) * d);
  struct Case {
    const char* codec;
    std::int32_t depth, tolerance;
  };
  // A tolerance of 0 marks a lossless codec, for which every colour byte is compared. Otherwise it
  // is the largest mean error allowed, in levels.
  for (const Case& c : {Case{"png ", 32, 0}, Case{"raw ", 32, 0}, Case{"rle ", 24, 0}, Case{"jpeg", 24, 8}}) {
    SCOPED_TRACE(c.codec);
    UEInitialize();
    WriteBytes(Destination(), {'o', 'l', 'd'});
    gJob.header.pictFiles = true;
    gJob.header.compressorGiven = true;
    const std::uint32_t settings[10] = {Atlas::LoadBE32(c.codec), std::uint32_t(c.depth), 1023, 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(gJob.header.compressor, settings, sizeof settings);
    Warp(source);
    gJob.header = ControlHeaderSettings{};
    ASSERT_EQ(ErrorId(), "none");
    UFFileRec* file = nullptr;
    ASSERT_TRUE(UFGetPathFile(Destination().c_str(), &file));
    QTRect rect{};
    GetPICTRect(file, &rect);
    // The picture keeps the stored layout, so its width is the strip height J (20) and its height
    // the scene width d (96).
    ASSERT_EQ(rect.width, J);
    ASSERT_EQ(rect.height, d);
    std::vector<std::uint8_t> argb(std::size_t(J) * d * 4);
    std::int32_t depth = 32;
    LoadPICTFrame(file, &rect, argb.data(), J * 4, &depth, nullptr, nullptr);
    UFReleaseFile(file);
    ASSERT_EQ(ErrorId(), "none");
    // Lossless codecs give the scene exactly; 'jpeg' blurs its sharp edges,
    // so only its mean error is bounded.
    double error = 0;
    for (std::size_t i = 0; i < own.frames[0].values.size(); ++i) {
      const std::vector<std::uint8_t> want = PixelBytes(own.frames[0].values[i]);
      // Starts at 1 because byte 0 is alpha, which is left out of the comparison.
      for (int k = 1; k < 4; ++k) {
        if (!c.tolerance) ASSERT_EQ(int(argb[4 * i + k]), int(want[k])) << i;
        error += std::abs(int(argb[4 * i + k]) - int(want[k]));
      }
    }
    // The sum is spread over three channels of J * d pixels, 5760 values here.
    EXPECT_LE(error / (3.0 * J * d), c.tolerance);
    if (c.tolerance && std::system("command -v convert > /dev/null") == 0) {
      std::string rgb;
      if (FILE* pipe = popen(("convert 'pict:" + Destination() + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        // Pixels may be zero bytes, so they are appended by count; a function that reads text
        // would lose the length.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) rgb.append(buffer, n);
        pclose(pipe);
      }
      ASSERT_EQ(rgb.size(), std::size_t(J) * d * 3);
      double seen = 0;
      for (std::size_t i = 0; i < own.frames[0].values.size(); ++i) {
        const std::vector<std::uint8_t> want = PixelBytes(own.frames[0].values[i]);
        // The converted pixels have three bytes and no alpha, so channel k stands against byte k +
        // 1 of the expected pixel.
        for (int k = 0; k < 3; ++k) seen += std::abs(int(std::uint8_t(rgb[3 * i + k])) - int(want[k + 1]));
      }
      EXPECT_LE(seen / (3.0 * J * d), c.tolerance);
    }
  }
}

}  // namespace

namespace {

// Settings from a host record are anyone's words: depths and qualities far
// out of range fall back to what the codec writes; a codec nobody knows, or a
// destination that cannot be written, is an error that keeps the old file.
TEST_F(QTVRWarpFileTest, HostileSettingsAndUnwritableDestinations) {
  const std::vector<std::uint8_t> source = Source({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, 24, 24);
  struct Case {
    const char* what;
    bool movie, pict;
    const char* codec;
    std::uint32_t depth, quality;
    bool missingFolder;
    const char* error;  // null: written
  };
  const Case cases[] = {
      {"movie, depth 0", true, false, "rle ", 0, 1024, false, nullptr},
      {"movie, depth INT_MAX, quality INT_MIN", true, false, "rle ", 0x7FFFFFFF, 0x80000000u, false, nullptr},
      {"picture, depth -1", false, true, "raw ", 0xFFFFFFFFu, 0x7FFFFFFF, false, nullptr},
      {"picture, depth 1", false, true, "rle ", 1, 1024, false, nullptr},
      {"movie, unknown codec", true, false, "zzzz", 24, 1024, false, "QVRW 34"},
      {"picture, unknown codec", false, true, "zzzz", 24, 1024, false, "QVRW 41"},
      {"movie, no such folder", true, false, "rle ", 24, 1024, true, "QVRW 12"},
      {"picture, no such folder", false, true, "rle ", 24, 1024, true, "QVRW 42"},
      {"own image, no such folder", false, false, "rle ", 24, 1024, true, "any"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UEInitialize();
    // The folder is never made, so nothing can be created at this path, and there is no old file
    // whose bytes could be compared.
    const std::string destination = c.missingFolder ? Scratch() + "gone/scene" : Destination();
    if (!c.missingFolder) WriteBytes(destination, {'o', 'l', 'd'});
    WriteBytes(Scratch() + "views.img", source);
    // The settings are passed directly here, so gJob.header stays untouched and needs no reset
    // between the cases.
    QTVROutput output;
    output.movie = c.movie;
    output.pict = c.pict;
    output.compressorGiven = true;
    // Turns the four letters into the number the settings hold, first letter in the high byte.
    output.compressor[0] = Atlas::LoadBE32(c.codec);
    output.compressor[1] = c.depth;
    output.compressor[2] = c.quality;
    UFFileRec* in = nullptr;
    UFFileRec* out = nullptr;
    ASSERT_TRUE(UFGetPathFile((Scratch() + "views.img").c_str(), &in));
    // The result is not checked because the folder may be missing. What matters is that a record
    // comes back all the same, so that the failure arises in QTVRWarp itself.
    UFGetPathFile(destination.c_str(), &out);
    ASSERT_NE(out, nullptr);
    QTVRWarp(in, out, output);
    UFReleaseFile(out);
    UFReleaseFile(in);
    // Checked for successes and failures alike: the temporary movie must be gone in both.
    EXPECT_FALSE(Exists(Scratch() + "Temp_Movie"));
    if (!c.error) {
      EXPECT_EQ(ErrorId(), "none") << ErrorText();
      EXPECT_NE(ReadBytes(destination), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
      continue;
    }
    EXPECT_TRUE(UEAborted());
    // "any" accepts whichever error the own-format writer reports, as long as there is one.
    if (std::string(c.error) == "any")
      EXPECT_NE(ErrorId(), "none");
    else
      EXPECT_EQ(ErrorId(), c.error) << ErrorText();
    // A failed write must not leave a new file behind where none was, nor change one that was
    // there.
    if (c.missingFolder)
      EXPECT_FALSE(Exists(destination));
    else
      EXPECT_EQ(ReadBytes(destination), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  }
}

}  // namespace

namespace {

// A picture's frame has 16-bit sides: views of 8184 make a scene 32736
// high, which fits; 8192 make 32768, which is refused before anything is
// written.  The movie of the same views is not bound by it.
TEST_F(QTVRWarpFileTest, AScenePastAPicturesSidesIsRefused) {
  struct Case {
    std::int32_t width;
    bool pict;
    const char* error;
  };
  // The largest signed 16-bit side is 32767. Scene widths move in steps of 96, so 341 * 96 = 32736
  // is the last that fits and the next step, 32832, is already too large.
  for (const Case& c : {Case{8184, true, "none"}, Case{8192, true, "QVRW 40"}, Case{8192, false, "none"}}) {
    SCOPED_TRACE(testing::Message() << c.width << (c.pict ? " picture" : " movie"));
    UEInitialize();
    WriteBytes(Destination(), {'o', 'l', 'd'});
    // Views one pixel high keep the source small, about 98,000 bytes of pixels at width 8192,
    // while the scene still reaches its full length.
    WriteBytes(Scratch() + "views.img", Source({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, c.width, 1));
    QTVROutput output;
    output.pict = c.pict;
    output.movie = !c.pict;
    UFFileRec* in = nullptr;
    UFFileRec* out = nullptr;
    ASSERT_TRUE(UFGetPathFile((Scratch() + "views.img").c_str(), &in));
    ASSERT_TRUE(UFGetPathFile(Destination().c_str(), &out));
    QTVRWarp(in, out, output);
    UFReleaseFile(out);
    UFReleaseFile(in);
    EXPECT_EQ(ErrorId(), c.error) << ErrorText();
    // The old bytes must remain exactly when an error is expected, so one comparison covers both
    // outcomes.
    EXPECT_EQ(ReadBytes(Destination()) == (std::vector<std::uint8_t>{'o', 'l', 'd'}), std::string(c.error) != "none");
    EXPECT_FALSE(Exists(Scratch() + "Temp_Movie"));
  }
}

}  // namespace
