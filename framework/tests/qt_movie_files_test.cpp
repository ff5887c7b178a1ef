// Movie files as a user's disk may hold them: cut at every length, with
// counts and sizes that lie, pictures of no size or of a huge size, and a
// FIFO or a folder at the movie's name.  Each opens as no movie, or as a
// movie whose calls stay within its file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/files/strm_file_stream.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_writer.h"
#include "framework/draw/image_buffer.h"
#include "framework/qt_view.h"
#include "framework/quicktime_services.h"
#include "framework/tests/controls_test_support.h"

namespace {

namespace fs = std::filesystem;

class MovieFilesTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    view_ = Add(new FWQTView);
    view_->SetWindow(control);
    view_->SetFrame(FWRect(0, 0, 200, 150));
    folder_ = fs::path(testing::TempDir()) / ("qt_movie_files_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code e;
    fs::remove_all(folder_, e);
    ControlsTest::TearDown();
  }
  static Atlas::FS_Locator At(const fs::path& p) { return Atlas::FS_Locator(p.c_str()); }
  // A raw movie of `frames` pictures of w x h.
  fs::path Write(const char* name, int w, int h, int frames) {
    const fs::path path = folder_ / name;
    Atlas::Strm_FileStream out(At(path), Atlas::kStrmWrite);
    const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Raw, 24, w, h);
    Atlas::Mov_Writer writer(out, d, 600, 60);
    for (int k = 0; k < frames; ++k) {
      Atlas::Mov_Frame f;
      f.Allocate(w, h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.Row(y)[x] = 0xFF000000u | std::uint32_t(k * 20);
      writer.AddSample(Atlas::Mov_EncodeSample(d, f, 100));
    }
    writer.Finish(0);
    out.Flush();
    return path;
  }
  static std::vector<char> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Put(const fs::path& p, const std::vector<char>& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  }
  // Every call of an open movie, its picture decoded into a small image;
  // then the file played in the view, sought to its ends and past them.
  void Exercise(FWMovie movie, const fs::path& path) {
    ImageBuffer image(FWRect(0, 0, 8, 6), 32);
    image.Allocate();
    const std::uint32_t count = FWMovieFrameCount(movie);
    for (std::uint32_t frame : {0u, count / 2, count - 1, count, 0xFFFFFFFFu}) {
      const std::uint64_t t = FWMovieFrameTime(movie, frame);
      EXPECT_LT(FWMovieFrameAt(movie, t), std::max(count, 1u));
      FWMovieDecodeInto(movie, t, image);
    }
    FWMovieDecodeInto(movie, FWMovieDuration(movie) + 1000, image);
    if (!view_->OpenMovie(At(path), true)) return;
    view_->Start();
    for (std::int64_t t : {std::int64_t(0), std::int64_t(1) << 40, INT64_MAX, INT64_MIN, std::int64_t(-1)}) {
      view_->ControllerAction(FWQTView::kActionGoToTime, t);
      view_->DoIdle();
    }
    for (std::int64_t rate : {std::int64_t(-0x10000), INT64_MAX, INT64_MIN}) {
      view_->ControllerAction(FWQTView::kActionPlay, rate);
      view_->DoIdle();
    }
    view_->Draw(nullptr);
  }
  FWQTView* view_ = nullptr;
  fs::path folder_;
};

TEST_F(MovieFilesTest, EveryCutOfASmallMovieOpensAsNoneOrStaysInside) {
  const fs::path whole = Write("whole.mov", 4, 3, 3);
  const std::vector<char> bytes = Bytes(whole);
  FWMovie intact = FWOpenMovie(At(whole));
  ASSERT_NE(intact, nullptr);
  EXPECT_EQ(FWMovieFrameCount(intact), 3u);
  FWDisposeMovie(intact);
  const fs::path cut = folder_ / "cut.mov";
  for (std::size_t keep = 0; keep < bytes.size(); ++keep) {
    SCOPED_TRACE(keep);
    Put(cut, std::vector<char>(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep)));
    if (FWMovie movie = FWOpenMovie(At(cut))) {
      Exercise(movie, cut);
      FWDisposeMovie(movie);
    }
  }
}

TEST_F(MovieFilesTest, LyingCountsAndSizes) {
  const fs::path whole = Write("whole.mov", 4, 3, 3);
  const std::vector<char> bytes = Bytes(whole);
  // The table atoms' first words after version and entry count.
  auto atom = [&](const char* type) {
    const auto at = std::search(bytes.begin(), bytes.end(), type, type + 4);
    EXPECT_NE(at, bytes.end()) << type;
    return std::size_t(at - bytes.begin());
  };
  auto word = [](std::vector<char>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = char(v >> (24 - 8 * i));
  };
  struct Case {
    const char* name;
    const char* type;
    std::size_t offset;  // from the atom's type
    std::uint32_t value;
  } cases[] = {
      {"2^31 frames in the time table", "stts", 12, 0x80000000u},
      {"2^31 time table entries", "stts", 8, 0x80000000u},
      {"a frame duration of 2^32 - 1", "stts", 16, 0xFFFFFFFFu},
      {"a frame duration of 0", "stts", 16, 0},
      {"2^31 sizes", "stsz", 12, 0x80000000u},
      {"a sample past the file", "stsz", 16, 0xFFFFFFF0u},
      {"an offset past the file", "stco", 12, 0xFFFFFF00u},
      {"2^31 chunk offsets", "stco", 8, 0x80000000u},
      {"2^31 samples a chunk", "stsc", 16, 0x80000000u},
      {"time scale 0", "mdhd", 16, 0},
  };
  const fs::path lying = folder_ / "lying.mov";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> b = bytes;
    word(b, atom(c.type) + c.offset, c.value);
    Put(lying, b);
    if (FWMovie movie = FWOpenMovie(At(lying))) {
      Exercise(movie, lying);
      FWDisposeMovie(movie);
    }
  }
}

TEST_F(MovieFilesTest, PictureSizesAndWhatStandsAtTheName) {
  // No picture size, and one no preview takes.
  for (int side : {0, 60000}) {
    SCOPED_TRACE(side);
    const fs::path path = folder_ / "sized.mov";
    {
      Atlas::Strm_FileStream out(At(path), Atlas::kStrmWrite);
      Atlas::Mov_Writer writer(out, Atlas::Mov_DescriptionFor(Atlas::kMov_Raw, 24, side, side), 600, 60);
      writer.AddSample(std::vector<std::uint8_t>(16, 0x55));
      writer.Finish(0);
      out.Flush();
    }
    EXPECT_EQ(FWOpenMovie(At(path)), nullptr);
  }
  // A folder, and a FIFO nobody writes to: opening must neither fail loudly nor wait.
  fs::create_directories(folder_ / "folder.mov");
  EXPECT_EQ(FWOpenMovie(At(folder_ / "folder.mov")), nullptr);
  const fs::path fifo = folder_ / "fifo.mov";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(FWOpenMovie(At(fifo)), nullptr);
  FWRect box(1, 2, 3, 4);
  MovieFrameOfFile(At(fifo), box);
  EXPECT_EQ(box, FWRect(1, 2, 3, 4));
}

}  // namespace
