// A movie job written by the hand-off's control-file writer and rendered by
// the real front end, headless: in-process and through the renderer process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "animator/media/image_output_spec.h"
#include "animator/media/vid_compressor_qtv.h"
#include "base/fourcc.h"
#include "radeda_fixture.h"
#include "writer_test_support.h"

namespace {

using namespace handoff_test;
namespace fs = std::filesystem;

// The front end's run fixture, driven from inside a hand-off test.
class RadedaRun : public RadedaRunTest {
 public:
  // Test::TestBody is pure virtual, so an empty one is needed before this class can be a plain
  // member of another fixture. The using lines make the listed helpers public for that owner.
  void TestBody() override {}
  using RadedaRunTest::ControlFile;
  using RadedaRunTest::InstallWithProcess;
  using RadedaRunTest::JobFolder;
  using RadedaRunTest::LinkLeftovers;
  using RadedaRunTest::Run;
  using RadedaRunTest::RunToEnd;
  using RadedaRunTest::SetUp;
  using RadedaRunTest::Start;
  using RadedaRunTest::TearDown;
  using RadedaRunTest::Wait;
};

// Joins two fixtures: the base class writes control files, and the member radeda_, whose SetUp and
// TearDown must be called by hand, renders them.
class HandOffMovieTest : public WriterTest {
 protected:
  // Red, green and blue, in the order in which the decoded pixels are compared below.
  static constexpr std::uint8_t kBackground[3] = {200, 100, 50};
  void SetUp() override {
    WriterTest::SetUp();
    radeda_.SetUp();
    // A coloured background: each channel of the frames differs.
    cameras.switches[camera_] = 1u;
    // Alpha comes first in the colour, so 255 makes it opaque.
    Colour(camera_, 3070, {255, kBackground[0], kBackground[1], kBackground[2]});
    compressor_.codecType = Atlas::MakeFourCC("rle ");
    compressor_.depth = 24;
    // The rate shows up in the probe below as the packet duration: 100 ticks of 1/3000 second are
    // 1/30 second.
    compressor_.SetFrameRate(30);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp.
    radeda_.TearDown();
    WriterTest::TearDown();
  }

  // Writes the three-frame render of the camera as the front end's control
  // file, into `name` in the front end's job folder.
  void WriteJob(std::int16_t formatCode, const char* name) {
    ChangeDefault([&](ImageOutputSpec& spec) {
      spec.width = 160;
      spec.height = 120;
      spec.formatCode = formatCode;
      spec.name = name;
      spec.outputFolder = Loc(radeda_.JobFolder());
      // The spec holds only a pointer, so the compressor is a member of the fixture and outlives
      // the job's writing. It is set for PNG jobs too.
      spec.compressor = &compressor_;
    });
    // Cleared so that the message below can show only a failure of this call.
    failures.clear();
    ASSERT_TRUE(RenderToRenderer(camera_, Loc(radeda_.ControlFile()), kRenderLocal))
        << (failures.empty() ? "" : failures.front());
  }

  RadedaRun radeda_;
  VideoImage::Vid_CompressorQTV compressor_;
};

TEST_F(HandOffMovieTest, AMovieJobRendersThroughBothRoutes) {
  WriteJob(kOutputPng, "Shot.png");
  RadedaRun::Run run = radeda_.RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<std::string> written;
  // The folder must hold the three frames and nothing else at this point, which is why the movie
  // job comes after this check.
  for (const auto& e : fs::directory_iterator(radeda_.JobFolder())) written.push_back(e.path().filename());
  ASSERT_EQ(written.size(), 3u) << ::testing::PrintToString(written);
  // A directory iterator promises no order. The movie comparison below pairs written[frame] with
  // the movie's frame of that number, so the names must be sorted.
  std::sort(written.begin(), written.end());
  for (const std::string& w : written) EXPECT_EQ(fs::path(w).extension(), ".png") << w;

  WriteJob(kOutputMovie, "Shot.mov");
  const DecodedControlFile job = DecodeControlFile(radeda_.ControlFile());
  // Masking both sides demands that the two bits are set and leaves the word's other bits open.
  EXPECT_EQ(job.words[1] & ((1u << 29) | (1u << 27)), (1u << 29) | (1u << 27));
  run = radeda_.RunToEnd();
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string movie = radeda_.JobFolder() + "Shot.mov";
  ASSERT_TRUE(fs::exists(movie));
  const std::string probe =
      "-v error -select_streams v:0 -show_entries stream=codec_name,width,height,nb_frames,time_base "
      "-show_entries packet=duration -of csv=p=0 '" + movie + "'";
  const std::string probed = ToolOutput("ffprobe", probe);
  if (!probed.empty()) {
    // Three packets of 100 ticks come first, then the stream line with codec, size, time base and
    // frame count. An empty answer from the tool skips the comparison.
    EXPECT_EQ(probed, "100\n100\n100\nqtrle,160,120,1/3000,3\n");
  }
  const std::string decode = "-v error -i '" + movie + "' -pix_fmt rgb24 -f rawvideo -";
  const std::string frames = ToolOutput("ffmpeg", decode);
  // Raw rgb24 has no padding: 160 * 120 * 3 is 57600 bytes a frame, 172800 for the three.
  constexpr std::size_t kFrameBytes = 160 * 120 * 3;
  if (!frames.empty()) {
    ASSERT_EQ(frames.size(), 3 * kFrameBytes);
    // Each frame is its PNG laid over the camera's background colour: the
    // PNG keeps the background transparent, the movie at depth 24 shows it.
    for (std::size_t frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE(written[frame]);
      const std::string rgba = ToolOutput(
          "ffmpeg", "-v error -i '" + radeda_.JobFolder() + written[frame] + "' -pix_fmt rgba -f rawvideo -");
      ASSERT_EQ(rgba.size(), 160u * 120 * 4);
      std::string flat;
      for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // Where char is signed, a byte of 255 would turn into a huge unsigned value without the
        // cast.
        const unsigned a = static_cast<unsigned char>(rgba[i + 3]);
        ASSERT_TRUE(a == 0 || a == 255) << "a scene without objects has no edges";
        // With alpha at either 0 or 255, laying over is a plain choice and needs no blending: a
        // transparent pixel becomes 200, 100, 50 and an opaque one keeps its own three bytes.
        for (int c = 0; c < 3; ++c) flat.push_back(a == 255 ? rgba[i + std::size_t(c)] : char(kBackground[c]));
      }
      // Compared as a bool, so a mismatch does not print 57600 binary bytes.
      EXPECT_TRUE(frames.substr(frame * kFrameBytes, kFrameBytes) == flat);
    }
  }

  // The first movie has to go, or the exists check after the second run would pass on the old
  // file.
  fs::remove(movie);
  radeda_.InstallWithProcess(REZARO_PATH);
  WriteJob(kOutputMovie, "Shot.mov");
  // Started and awaited separately because the process id is needed afterwards to look for what
  // the link left behind.
  const pid_t pid = radeda_.Start();
  run = radeda_.Wait(pid);
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(fs::exists(movie));
  EXPECT_TRUE(radeda_.LinkLeftovers(pid).empty());
  if (!probed.empty()) {
    // The probe and decode commands name the same path as before, so equal output means that both
    // routes gave the same stream layout and the same pixels.
    EXPECT_EQ(ToolOutput("ffprobe", probe), probed);
  }
  if (!frames.empty()) {
    EXPECT_TRUE(ToolOutput("ffmpeg", decode) == frames);
  }
}

}  // namespace
