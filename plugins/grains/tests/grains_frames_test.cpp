// Frames of the image file: which three images a frame takes, the pixel
// forms the sampler reads, and files that are cut, damaged or too large.
#include <cmath>

#include "plugins/grains/tests/grains_fixture.h"

namespace grains_test {
namespace {

constexpr int kCube = 20;

std::uint32_t Grey(std::uint32_t level) { return 0xFF000000u | level << 16 | level << 8 | level; }

double Top(const GrainsHost& host, std::size_t grain, bool again = false) {
  double top = -1e300;
  for (std::size_t v = grain * kCube; v < (grain + 1) * kCube; ++v)
    top = std::max(top, again ? host.vertices[v].positionAgain[1] : host.vertices[v].position[1]);
  return top;
}

TEST_F(GrainsTest, AWhitePixelStandsAtItsBrightnessAndTheThresholdAndAlphaTakeItAway) {
  struct Case {
    std::uint32_t pixel;
    std::int32_t threshold;
    int grains;
    double top;  // of the first grain; negative: it points down
  } cases[] = {
      {kWhite, 0, 16, 7.65},
      {kWhite, 255, 0, 0},
      {0x00FFFFFFu, 0, 0, 0},     // alpha 0
      {0x80FFFFFFu, 0, 16, 7.65 * 128 / 255},
      {Grey(10), 20, 16, 0},      // darker than the threshold: y from 0 down to -0.3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixel);
    WriteImage("clip.img", {Uniform(4, 4, c.pixel)});
    host.P().threshold = c.threshold;
    ASSERT_EQ(Frame(0), 0);
    ASSERT_EQ(Grains(kCube), c.grains);
    if (c.grains == 0) continue;
    EXPECT_NEAR(Top(host, 0), c.top, 1e-9);
    if (c.threshold > 0) {
      double bottom = 1e300;
      for (int v = 0; v < kCube; ++v) bottom = std::min(bottom, host.vertices[std::size_t(v)].position[1]);
      EXPECT_NEAR(bottom, -0.3, 1e-9);
    }
  }
}

// Frames 30, 60 and 90 grey: frame 0 is its own previous image, the last
// its own next; the second position runs back along the motion.
TEST_F(GrainsTest, NeighbourFramesGiveTheSecondPositions) {
  WriteImage("clip.img", {Uniform(2, 2, Grey(30)), Uniform(2, 2, Grey(60)), Uniform(2, 2, Grey(90))});
  struct Case {
    std::int32_t frame;
    double top, topAgain;
  } cases[] = {{0, 0.9, 0.0}, {1, 1.8, 0.9}, {2, 2.7, 2.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    ASSERT_EQ(Frame(c.frame), 0);
    ASSERT_EQ(Grains(kCube), 4);
    EXPECT_NEAR(Top(host, 0), c.top, 1e-9);
    EXPECT_NEAR(Top(host, 0, true), c.topAgain, 1e-9);
    EXPECT_EQ(host.Count(kHost_RSET), 1);
  }
  WriteImage("clip.img", {Uniform(2, 2, Grey(60)), Uniform(2, 2, Grey(60)), Uniform(2, 2, Grey(60))});
  ASSERT_EQ(Frame(1), 0);
  for (const Vertex& v : host.vertices)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v.positionAgain[k], v.position[k]);
}

TEST_F(GrainsTest, AFrameOutsideTheRangeOrTheFileHasNoImageButResets) {
  WriteImage("clip.img", {Uniform(2, 2, kWhite), Uniform(2, 2, kWhite), Uniform(2, 2, kWhite)});
  host.P().firstFrame = 5;
  host.P().lastFrame = 6;
  struct Case {
    std::int32_t frame;
    int grains;
  } cases[] = {{4, 0}, {5, 4}, {6, 4}, {7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    ASSERT_EQ(Frame(c.frame), 0);
    EXPECT_EQ(Grains(kCube), c.grains);
    EXPECT_EQ(host.Count(kHost_RSET), 1);
  }
  host.P().lastFrame = 999999;
  ASSERT_EQ(Frame(8), 0);  // image 3 of a file of three
  EXPECT_TRUE(host.vertices.empty());
  EXPECT_EQ(host.W().noImage, 1);
}

// Each buffer keeps its own size: a 2 x 2 frame before a 4 x 4 one builds
// its own four grains, and its larger neighbour shows no motion.
TEST_F(GrainsTest, FramesOfDifferentSizesAreEachSampledAsTheyAre) {
  WriteImage("clip.img", {Uniform(2, 2, Grey(100)), Uniform(4, 4, Grey(200))});
  ASSERT_EQ(Frame(0), 0);
  ASSERT_EQ(Grains(kCube), 4);
  EXPECT_EQ(host.P().imageWidth, 2);
  EXPECT_NEAR(Top(host, 0), 3.0, 1e-9);
  for (const Vertex& v : host.vertices)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v.positionAgain[k], v.position[k]);
  ASSERT_EQ(Frame(1), 0);
  EXPECT_EQ(Grains(kCube), 16);
  EXPECT_EQ(host.P().imageWidth, 4);
}

// Pixels of three bytes (no alpha), and a depth the sampler does not read
// (an 8-bit frame: the value is x + y).
TEST_F(GrainsTest, PlainPixelsWithoutAlphaAndOtherDepths) {
  HandFrame rgb{2, 1};
  rgb.data = {10, 20, 30, 200, 100, 50};
  WriteBytes(Home() / "clip.img", HandFile({rgb}));
  ASSERT_EQ(Frame(0), 0);
  ASSERT_EQ(Grains(kCube), 2);
  const std::uint8_t first[4] = {255, 10, 20, 30}, second[4] = {255, 200, 100, 50};
  EXPECT_EQ(std::memcmp(&host.vertices[0].colour, first, 4), 0);
  EXPECT_EQ(std::memcmp(&host.vertices[kCube].colour, second, 4), 0);
  EXPECT_NEAR(Top(host, 0), 0.6, 1e-9);

  std::vector<std::uint32_t> bytes(1, 0);
  std::memset(bytes.data(), 7, 4);
  WriteImage("clip.img", {{2, 2, 8, bytes}});
  ASSERT_EQ(Frame(0), 0);
  // Row 1 first: (0, 1) and (1, 1), then (1, 0); (0, 0) gives 0.
  ASSERT_EQ(Grains(kCube), 3);
  EXPECT_NEAR(Top(host, 0), 0.01, 1e-9);
  EXPECT_NEAR(Top(host, 1), 0.02, 1e-9);
  EXPECT_NEAR(Top(host, 2), 0.01, 1e-9);
}

// Plain frames of a depth the sampler does not read (one byte a pixel here)
// are passed over by their data size: the next frame starts where it ends.
TEST_F(GrainsTest, APlainFrameOfAnotherDepthIsPassedOverByItsDataSize) {
  HandFrame indexed{2, 2};
  indexed.bits = 8;
  indexed.data = {1, 2, 3, 4};
  HandFrame good{2, 2};
  good.data.assign(12, 200);
  WriteBytes(Home() / "clip.img", HandFile({indexed, good, good}));
  ASSERT_EQ(Frame(0), 0);
  EXPECT_EQ(Grains(kCube), 3);  // x + y
  for (const std::int32_t frame : {1, 2}) {
    ASSERT_EQ(Frame(frame), 0);
    ASSERT_EQ(Grains(kCube), 4);
    EXPECT_NEAR(Top(host, 0), 6.0, 1e-9);
  }
}

TEST_F(GrainsTest, RunBytes127And128) {
  HandFrame run{16, 8};
  run.runLength = 1;
  run.data = {127, 1, 2, 3};
  HandFrame literal{1, 1};
  literal.runLength = 1;
  literal.alphaBits = 8;
  literal.data = {128, 255, 40, 50, 60};
  for (const HandFrame& f : {run, literal}) {
    WriteBytes(Home() / "clip.img", HandFile({f}));
    ASSERT_EQ(Frame(0), 0);
    EXPECT_EQ(Grains(kCube), f.width * f.height);
  }
}

// Runs of 128 equal pixels, count of them.
std::vector<std::uint8_t> Runs(std::size_t count, std::vector<std::uint8_t> pixel) {
  pixel.insert(pixel.begin(), 127);
  std::vector<std::uint8_t> data;
  for (std::size_t i = 0; i < count; ++i) data.insert(data.end(), pixel.begin(), pixel.end());
  return data;
}

// Frames the buffer cannot hold or whose runs leave the frame or its data
// give no image; a file that breaks off answers 35 and leaves no image for
// the next generation.  As the next frame they leave the current one
// without motion.  The first two would run past the last buffer.
TEST_F(GrainsTest, DamagedFilesGiveNoImage) {
  HandFrame huge{5000, 5000};
  huge.runLength = 1;
  huge.data = Runs(44000, {1, 2, 3});  // more than the buffer
  HandFrame pastFrame{2048, 2048};      // the whole buffer, then one run more
  pastFrame.runLength = 1;
  pastFrame.alphaBits = 8;
  pastFrame.data = Runs(2048 * 2048 / 128 + 1, {255, 1, 2, 3});
  HandFrame pastData{2, 2};
  pastData.runLength = 1;
  pastData.data = {131, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  pastData.dataSize = 7;
  HandFrame shortData{2, 2};
  shortData.runLength = 1;
  shortData.data = {0, 1, 2, 3};  // one pixel of four
  HandFrame negative{2, 2};
  negative.width = -2;
  negative.data.assign(12, 1);
  HandFrame good{2, 2};
  good.data.assign(12, 200);
  for (const HandFrame& f : {huge, pastFrame, pastData, shortData, negative}) {
    SCOPED_TRACE(f.width);
    WriteBytes(Home() / "clip.img", HandFile({good, f}));
    ASSERT_EQ(Frame(0), 0);
    ASSERT_EQ(Grains(kCube), 4);
    for (const Vertex& v : host.vertices) EXPECT_EQ(v.positionAgain[1], v.position[1]);
    ASSERT_EQ(Frame(1), 0);
    EXPECT_EQ(host.Count(kHost_RSET), 1);
    EXPECT_TRUE(host.vertices.empty());
  }
  WriteImage("clip.img", {Uniform(2, 2, kWhite), Uniform(2, 2, kWhite)});
  const std::vector<std::uint8_t> whole = ReadBytes(Home() / "clip.img");
  for (const std::size_t cut : {std::size_t(3), std::size_t(20), whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    WriteBytes(Home() / "clip.img", whole);
    ASSERT_EQ(Frame(0), 0);
    ASSERT_EQ(Grains(kCube), 4);
    WriteBytes(Home() / "clip.img", std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
    host.ClearRecords();
    EXPECT_EQ(host.SetModel(1), 35);
    EXPECT_EQ(host.Generate(), 0);
    EXPECT_TRUE(host.vertices.empty());
  }
}

// A file cut at every length answers 35 and builds nothing; only the whole
// file gives its grains.
TEST_F(GrainsTest, AFileCutAtAnyLengthAnswers35) {
  WriteImage("clip.img", {Uniform(2, 2, kWhite), Uniform(2, 2, 0x80FFFFFFu)});
  const std::vector<std::uint8_t> whole = ReadBytes(Home() / "clip.img");
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    WriteBytes(Home() / "clip.img", std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut)));
    host.ClearRecords();
    ASSERT_EQ(host.SetModel(0), cut == whole.size() ? 0 : 35);
    ASSERT_EQ(host.Generate(), 0);
    EXPECT_EQ(Grains(kCube), cut == whole.size() ? 4 : 0);
  }
}

// A frame not taken is passed over: the frames after it keep their images,
// and as the previous image it shows no motion.
TEST_F(GrainsTest, FramesAfterOneNotTakenKeepTheirImages) {
  HandFrame huge{5000, 5000};
  huge.runLength = 1;
  huge.data = Runs(10, {1, 2, 3});
  HandFrame pastData{2, 2};
  pastData.runLength = 1;
  pastData.data = {131, 1, 2, 3, 4, 5, 6};  // four pixels of twelve bytes declared
  HandFrame negative{2, 2};
  negative.height = -2;
  negative.bits = 8;
  negative.data.assign(4, 1);
  HandFrame first{2, 2}, last{2, 2};
  first.data.assign(12, 200);
  last.data.assign(12, 100);
  for (const HandFrame& bad : {huge, pastData, negative}) {
    SCOPED_TRACE(bad.width);
    WriteBytes(Home() / "clip.img", HandFile({first, bad, last}));
    ASSERT_EQ(Frame(2), 0);
    ASSERT_EQ(Grains(kCube), 4);
    EXPECT_NEAR(Top(host, 0), 3.0, 1e-9);
    for (const Vertex& v : host.vertices) EXPECT_EQ(v.positionAgain[1], v.position[1]);
  }
}

// Bytes of a good file changed at random: every answer is 0 or 35 and
// nothing reads or writes outside its place (AddressSanitizer).
TEST_F(GrainsTest, ChangedBytesNeverFault) {
  WriteImage("clip.img", {Uniform(3, 2, 0xFF336699u), Uniform(3, 2, 0x80FFFFFFu), Uniform(3, 2, kWhite, 24)});
  const std::vector<std::uint8_t> whole = ReadBytes(Home() / "clip.img");
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> bytes = whole;
    for (int k = 0; k < 1 + round % 4; ++k) bytes[next() % bytes.size()] = std::uint8_t(next() >> 24);
    WriteBytes(Home() / "clip.img", bytes);
    host.ClearRecords();
    const std::int32_t answer = host.SetModel(std::int32_t(round % 3));
    ASSERT_TRUE(answer == 0 || answer == 35) << round;
    ASSERT_EQ(host.Generate(), 0) << round;
    EXPECT_LE(host.vertices.size(), 6u * 20u);
  }
}

TEST_F(GrainsTest, AMissingFileOrAPathAnswers35AndOpensNothing) {
  WriteImage("clip.img", {Uniform(2, 2, kWhite)});
  // A file beside the plug-in's folder that "../x" would name.
  WriteBytes(Home().parent_path() / "x.img", ReadBytes(Home() / "clip.img"));
  for (const char* name : {"missing", "../x", ""}) {
    SCOPED_TRACE(name);
    std::strcpy(host.P().fileName, name);
    host.ClearRecords();
    EXPECT_EQ(host.SetModel(0), 35);
    EXPECT_EQ(host.Count(kHost_RSET), 0);
  }
  // Names no file of the folder has: the longest the field holds, and
  // bytes that are no UTF-8.
  std::memset(host.P().fileName, 'n', sizeof host.P().fileName - 1);
  EXPECT_EQ(host.SetModel(0), 35);
  std::strcpy(host.P().fileName, "\xff\xfe");
  EXPECT_EQ(host.SetModel(0), 35);
  fs::create_directory(Home() / "folder.img");
  std::strcpy(host.P().fileName, "folder");
  EXPECT_EQ(host.SetModel(0), 35);
  std::strcpy(host.P().fileName, "\xff\xfe");
  WriteBytes(Home() / "\xff\xfe.img", ReadBytes(Home() / "clip.img"));
  EXPECT_EQ(Frame(0), 0);
  EXPECT_EQ(Grains(kCube), 4);
  std::strcpy(host.P().fileName, "clip.img");  // the name with its extension
  EXPECT_EQ(Frame(0), 0);
  EXPECT_EQ(Grains(kCube), 4);
}

}  // namespace
}  // namespace grains_test
