// The stitcher on engine doubles: progress, frame times, skipped frames,
// copy names, strip checks, chunked rows, and outputs that never appear
// half-written.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "base/fourcc.h"
#include "farm/manager/control/rm_stitcher.h"
#include "farm/manager/control/tests/control_test_support.h"

namespace {

using namespace control_test;
namespace fs = std::filesystem;

// What FakeMedia answers for one input: its size, frame count and background colour. There are no
// pixels, as the tests look only at sizes, times and row counts.
struct Picture {
  std::int32_t width = 4, height = 2, frames = 1;
  std::uint8_t rgb[3] = {0, 0, 0};
};

// Shared by reference between the inputs and outputs of a test. It belongs to the fixture and
// isn't reset by Run, so the records of several runs in one test add up.
struct Written {
  std::vector<float> times;
  std::vector<std::pair<std::int32_t, std::int32_t>> sizes;
  std::vector<std::int32_t> rowCalls;
  std::int32_t rows = 0;
  bool ended = false;
};

// Inputs are pictures by file name (the leaf); every output is recorded.
class FakeMedia : public Rm_StitchMedia {
 public:
  FakeMedia(std::map<std::string, Picture> pictures, Written& written) : pictures_(std::move(pictures)), written_(written) {}
  std::unique_ptr<Rm_StitchInput> OpenInput(const Atlas::FS_Locator& file) override {
    const std::string leaf(file.Leaf().Data(), file.Leaf().Length());
    const auto it = pictures_.find(leaf);
    // A picture left out of the map is how a test makes an input fail.
    if (it == pictures_.end()) throw std::runtime_error("unreadable");
    return std::make_unique<Input>(it->second, written_);
  }
  // Like an engine, it creates the file.
  std::unique_ptr<Rm_StitchOutput> CreateOutput(const Atlas::FS_Locator& file) override {
    // Opened for appending, so a file that exists already isn't emptied. Creating it matters
    // because the stitcher then has a file to remove when a later step fails.
    std::ofstream(file.PathString(), std::ios::app) << "";
    return std::make_unique<Output>(written_);
  }
  void SetMovieSettings(const std::array<std::uint32_t, 10>&) override {}

 private:
  class Input : public Rm_StitchInput {
   public:
    Input(const Picture& p, Written& w) : p_(p), w_(w) {}
    std::int32_t FrameCount() override { return p_.frames; }
    std::int32_t Width() override { return p_.width; }
    std::int32_t Height() override { return p_.height; }
    bool IsDynamic() override { return false; }
    void SetOption(bool) override {}
    void Background(std::uint8_t rgb[3]) override { std::copy(p_.rgb, p_.rgb + 3, rgb); }
    void BeginRead(std::int32_t, std::int32_t) override {}
    // Only the number of rows asked for is noted; the buffer is left untouched.
    void ReadRows(std::uint32_t*, std::int32_t count, std::ptrdiff_t) override { w_.rowCalls.push_back(count); }
    void EndRead() override {}

   private:
    Picture p_;
    Written& w_;
  };
  class Output : public Rm_StitchOutput {
   public:
    explicit Output(Written& w) : w_(w) {}
    void SetBackground(const std::uint8_t*) override {}
    void BeginWrite(std::int32_t width, std::int32_t height, std::int32_t, float time) override {
      // One time and one size are added for each frame begun, so their counts tell how many frames
      // were written.
      w_.times.push_back(time);
      w_.sizes.emplace_back(width, height);
    }
    void WriteRows(const std::uint32_t*, std::int32_t count, std::ptrdiff_t) override { w_.rows += count; }
    void EndWrite() override { w_.ended = true; }

   private:
    Written& w_;
  };
  std::map<std::string, Picture> pictures_;
  Written& written_;
};

class StitcherTest : public ControlTest {
 protected:
  // Runs one event; answers the progress posted, and the error text (if any).
  std::vector<int> Run(std::unique_ptr<Comm_Event> event, std::map<std::string, Picture> pictures,
                       std::string* error = nullptr) {
    // Declared before the stitcher so that it is destroyed after it; the stitcher's thread posts
    // its reports here.
    Comm_EventQueue queue;
    Rm_Stitcher stitcher(queue, std::make_unique<FakeMedia>(std::move(pictures), written));
    stitcher.Start();
    stitcher.PostEvent(std::move(event));
    std::vector<int> progress;
    // A run ends with progress 1000 or with an error, and the loop relies on one of the two
    // arriving. Other events are passed over.
    for (;;) {
      queue.Wait();
      std::unique_ptr<Comm_Event> e = queue.Pop();
      if (auto* s = dynamic_cast<Rm_MainEventStitching*>(e.get())) {
        progress.push_back(s->progress);
        if (s->progress == 1000) break;
      } else if (auto* f = dynamic_cast<Rm_MainEventError*>(e.get())) {
        if (error) *error = f->text;
        // A stitching error has to name the job folder it belongs to.
        EXPECT_FALSE(f->jobFolder.empty());
        break;
      }
    }
    return progress;
  }
  // Builds the leaf names that OpenInput looks up, padded to seven digits: n = 3 gives
  // Frame0000003.
  std::map<std::string, Picture> Frames(std::int32_t count, Picture p = {}) {
    std::map<std::string, Picture> pictures;
    char leaf[16];
    for (std::int32_t n = 1; n <= count; ++n) {
      std::snprintf(leaf, sizeof leaf, "Frame%07d", n);
      pictures[leaf] = p;
    }
    return pictures;
  }
  std::vector<std::string> OutFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(scratch + "out")) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  Written written;
  const std::uint32_t kTwdi = Atlas::MakeFourCC("TWDI");
};

// Multiplying a frame's time by the rounded rate must never fall below the frame's number, or
// truncating the product would give the frame before.
TEST(StitchRulesTest, FrameTimesMapBackToTheirFrameAndRowsFillTheBuffer) {
  for (float duration : {1.0f / 30, 1.0f / 24, 1.0f / 25, 1.0f / 29.97f}) {
    // Rounds to the nearest whole rate: a duration of 1/29.97 gives 29.97 + 0.5, truncated to 30.
    const float rate = std::trunc(1.0f / duration + 0.5f);
    for (std::uint32_t c = 0; c < 400; ++c) {
      const float t = Rm_StitchFrameTime(c, duration);
      EXPECT_GE(rate * t, float(c)) << c;
      EXPECT_GE(t, float(c) * duration);
      // Where the time was raised above count times duration, it must be the smallest float that
      // works: the next one towards zero already falls short of the frame.
      if (t > float(c) * duration) {
        EXPECT_LT(rate * std::nextafter(t, 0.0f), float(c));
      }
    }
  }
  const float seventh = Rm_StitchFrameTime(7, 1.0f / 30);
  EXPECT_GE(30.0f * seventh, 7.0f);
  EXPECT_NEAR(seventh, 7.0 / 30, 1e-6);
  EXPECT_EQ(Rm_RowsPerChunk(1000), 1572);
  struct Name {
    const char* leaf;
    std::int64_t number;
    const char* ext;
    const char* expected;
  };
  // Only the last suffix is cut off, so Shot.v2.tif keeps its .v2, and the extension comes from
  // the argument, not the leaf. Numbers are padded to four digits and longer ones stay whole.
  for (const Name& n : {Name{"Shot.tif", 1, "tif", "Shot_0001.tif"}, Name{"Shot.tif", 12345, "tif", "Shot_12345.tif"},
                        Name{"Shot.v2.tif", 3, "tif", "Shot.v2_0003.tif"}, Name{"Shot", 2, "img", "Shot_0002.img"}})
    EXPECT_EQ(Rm_CopyName(n.leaf, n.number, n.ext), n.expected);
}

// Progress is items done in thousandths, posted at items 0, 4, 8 and so on to 24: 4 of 25 gives
// 160 and 24 of 25 gives 960, with 1000 at the end. The missing frame 3 still counts as an item.
TEST_F(StitcherTest, AMovieOf25FramesPostsEveryFourthItemAndAMissingFrameLeavesNoGap) {
  const std::string job = Publish("Shot", 25, 0, "Shot.mov", true);
  for (std::uint32_t n = 1; n <= 25; ++n)
    if (n != 3) WriteFrame(job, n, Atlas::MakeFourCC("MooV"), "frame");
  // The media has a picture for all 25 frames, so it is the missing output file that makes the
  // stitcher skip frame 3.
  EXPECT_EQ(Run(std::make_unique<Rm_StitcherEventStitch>(job), Frames(25)),
            (std::vector<int>{0, 160, 320, 480, 640, 800, 960, 1000}));
  ASSERT_EQ(written.times.size(), 24u);
  // The times count the frames written, 0 to 23, so frame 4 takes the time frame 3 would have had.
  for (std::uint32_t c = 0; c < 24; ++c) EXPECT_EQ(written.times[c], Rm_StitchFrameTime(c, 1.0f / 24));
  // The movie is in place and nothing else was left beside it.
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"Shot.mov"});
}

TEST_F(StitcherTest, AnExistingMovieIsLeftAloneAndAFailedStitchLeavesNoFile) {
  const std::string job = Publish("Shot", 2, 0, "Shot.mov", true);
  WriteFrame(job, 1, Atlas::MakeFourCC("MooV"), "frame");
  WriteFrame(job, 2, Atlas::MakeFourCC("MooV"), "frame");
  std::ofstream(scratch + "out/Shot.mov") << "an older movie";
  std::string error;
  // No progress at all: the existing movie stops the stitch before the first item.
  EXPECT_EQ(Run(std::make_unique<Rm_StitcherEventStitch>(job), Frames(2), &error), std::vector<int>{});
  EXPECT_EQ(error, "Stitching error: file system error");
  EXPECT_EQ(ReadText(scratch + "out/Shot.mov"), "an older movie");

  fs::remove(scratch + "out/Shot.mov");
  // Only frame 1 has a picture, so opening frame 2 throws after progress 0 was posted. The double
  // throws a plain runtime_error, which is reported as unknown, and the file begun by then has to
  // be gone.
  EXPECT_EQ(Run(std::make_unique<Rm_StitcherEventStitch>(job), Frames(1), &error), std::vector<int>{0});
  EXPECT_EQ(error, "Unknown stitching error");
  EXPECT_EQ(OutFiles(), std::vector<std::string>{});
}

TEST_F(StitcherTest, CopiesAreNumberedAndAnUnregisteredTypeGetsImg) {
  struct Case {
    std::uint32_t type;
    const char* leaf;
    std::vector<std::string> files;
  };
  const Case cases[] = {{Atlas::MakeFourCC("TIFF"), "Shot.tif", {"Shot_0001.tif", "Shot_0002.tif"}},
                        {Atlas::MakeFourCC("ZZZZ"), "Take.zzz", {"Take_0001.img", "Take_0002.img"}}};
  for (const Case& c : cases) {
    fs::remove_all(scratch + "out");
    // Published after the output folder is removed, because the older file and the copies below
    // need that folder to be there again.
    const std::string job = Publish(c.leaf, 2, c.type, c.leaf);
    WriteFrame(job, 1, c.type, "one");
    WriteFrame(job, 2, c.type, "two");
    // Unlike a movie, a numbered copy replaces a file of the same name.
    std::ofstream(scratch + "out/" + c.files[0]) << "older";
    // No pictures are given: copying doesn't open any input, which would throw here.
    EXPECT_EQ(Run(std::make_unique<Rm_StitcherEventCopy>(job), {}), (std::vector<int>{0, 1000}));
    EXPECT_EQ(OutFiles(), c.files);
    EXPECT_EQ(ReadText(scratch + "out/" + c.files[0]), "one");
    EXPECT_EQ(ReadText(scratch + "out/" + c.files[1]), "two");
  }
}

TEST_F(StitcherTest, StripsMustShareWidthAndColourAndAreJoinedInChunks) {
  const std::string job = Publish("Tall", 3, 0, "Tall.img", false, true);
  for (std::uint32_t n = 1; n <= 3; ++n) WriteFrame(job, n, kTwdi, "strip");
  // The first two strips agree; the arguments vary only the width and the red value of the third.
  auto strips = [](std::int32_t w3, std::uint8_t red3) {
    std::map<std::string, Picture> p;
    p["Frame0000001"] = Picture{1000, 2000, 1, {1, 2, 3}};
    p["Frame0000002"] = Picture{1000, 10, 1, {1, 2, 3}};
    p["Frame0000003"] = Picture{w3, 10, 1, {red3, 2, 3}};
    return p;
  };
  std::string error;
  Run(std::make_unique<Rm_StitcherEventSubframeStitch>(job), strips(500, 1), &error);
  EXPECT_EQ(error, "Stitching error: All subimages must have the same width");
  // Both width and colour are wrong in this run, and it is the colour that gets reported.
  Run(std::make_unique<Rm_StitcherEventSubframeStitch>(job), strips(500, 9), &error);
  EXPECT_EQ(error, "Stitching error: All subimages must have the same background color");
  EXPECT_EQ(OutFiles(), std::vector<std::string>{});

  EXPECT_EQ(Run(std::make_unique<Rm_StitcherEventSubframeStitch>(job), strips(1000, 1)), (std::vector<int>{0, 1000}));
  // The records cover all three runs, so a single size also shows that the two refused runs never
  // began to write.
  ASSERT_EQ(written.sizes.size(), 1u);
  // The heights add up: 2000 + 10 + 10 = 2020.
  EXPECT_EQ(written.sizes[0], std::make_pair(1000, 2020));
  EXPECT_EQ(written.rows, 2020);
  // At width 1000 a chunk holds 1572 rows, so the first strip is read as 1572 and 428. Each strip
  // starts a chunk of its own; the two short ones aren't joined into one read.
  EXPECT_EQ(written.rowCalls, (std::vector<std::int32_t>{1572, 428, 10, 10}));
  EXPECT_TRUE(written.ended);
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"Tall.img"});
}

}  // namespace
