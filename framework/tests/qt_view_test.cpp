// The movie preview view over the suite's movie library: its layout with
// and without the controller bar, playing under a driven clock with a probe
// of every frame, the controller's actions, and damaged movies.
#include "framework/qt_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "base/files/strm_file_stream.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_writer.h"
#include "base/ticks.h"
#include "framework/draw/image_buffer.h"
#include "framework/event.h"
#include "framework/quicktime_services.h"
#include "framework/tests/controls_test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 10;
constexpr std::uint32_t kFrameDuration = 60;  // of 600 a second: 6 ticks

// Frame k: a colour of its own at the left half, another at the right.
std::uint32_t LeftColour(int k) { return 0xFF000000u | std::uint32_t(20 * k + 10) << 16 | 0x4000u | std::uint32_t(k); }
std::uint32_t RightColour(int k) { return 0xFF000000u | std::uint32_t(250 - 20 * k) << 8 | 0x90u; }

void WriteFixture(const fs::path& path, Atlas::FourCC codec) {
  Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
  const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(codec, codec == Atlas::kMov_Png ? 32 : 24, 320, 240);
  Atlas::Mov_Writer writer(out, d, 600, kFrameDuration);
  for (int k = 0; k < kFrames; ++k) {
    Atlas::Mov_Frame f;
    f.Allocate(320, 240);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) f.Row(y)[x] = x < 160 ? LeftColour(k) : RightColour(k);
    writer.AddSample(Atlas::Mov_EncodeSample(d, f, 100));
  }
  writer.Finish(0);
  out.Flush();
}

std::uint64_t g_now = 0;

class QTViewTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    previous_ = FWSetTickSource({[] { return g_now; }, [](std::uint64_t) {}});
    folder_ = fs::path(testing::TempDir()) / ("qt_view_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    raw_ = folder_ / "raw.mov";
    png_ = folder_ / "png.mov";
    WriteFixture(raw_, Atlas::kMov_Raw);
    WriteFixture(png_, Atlas::kMov_Png);
    view_ = Add(new FWQTView);
    view_->SetWindow(control);
  }
  void TearDown() override {
    FWSetTickSource(previous_);
    std::error_code e;
    fs::remove_all(folder_, e);
    ControlsTest::TearDown();
  }
  static Atlas::FS_Locator At(const fs::path& p) { return Atlas::FS_Locator(p.c_str()); }
  // Moves the driven clock on by one frame's time.
  static void NextFrameTime() { g_now += 100'000'000; }

  FWTickSource previous_;
  fs::path folder_, raw_, png_;
  FWQTView* view_ = nullptr;
};

TEST_F(QTViewTest, TheMovieIsFittedAndCentredAboveTheBar) {
  view_->SetFrame(FWRect(0, 0, 300, 200));
  ASSERT_TRUE(view_->OpenMovie(At(raw_), true));
  // The space (2, 2, 181, 298): the full height, centred across.
  const FWRect m = view_->MovieRect();
  EXPECT_EQ(m.top, 2);
  EXPECT_EQ(m.bottom, 181);
  EXPECT_NEAR(m.Width(), 179 * 320 / 240.0, 1);
  EXPECT_LE(std::abs((m.left - 2) - (298 - m.right)), 1);
  EXPECT_EQ(view_->ControllerRect(), FWRect(m.left, 181, m.right, 198));
  ASSERT_NE(view_->FrameBuffer(), nullptr);
  EXPECT_EQ(view_->FrameBuffer()->Width(), m.Width());
  // Without the bar the space reaches 2 from the bottom.
  ASSERT_TRUE(view_->OpenMovie(At(raw_), false));
  EXPECT_EQ(view_->MovieRect().bottom - view_->MovieRect().top, 179 + 17);
  EXPECT_EQ(view_->ControllerRect(), FWRect());
  FWRect box;
  MovieFrameOfFile(At(png_), box);
  EXPECT_EQ(box, FWRect(0, 0, 320, 240));
}

TEST_F(QTViewTest, EachCodecPlaysItsFramesInOrderUntilTheEnd) {
  for (const fs::path& movie : {raw_, png_}) {
    SCOPED_TRACE(movie.filename().string());
    // 320 x 240 exactly: the buffer holds the pictures as decoded.
    view_->SetFrame(FWRect(0, 0, 324, 261));
    ASSERT_TRUE(view_->OpenMovie(At(movie), true));
    ASSERT_EQ(view_->MovieRect(), FWRect(2, 2, 322, 242));
    EXPECT_FALSE(view_->Playing());
    ASSERT_TRUE(view_->Start());
    EXPECT_TRUE(view_->Playing());
    for (int k = 0; k < kFrames; ++k) {
      if (k > 0) NextFrameTime();
      view_->DoIdle();
      ASSERT_EQ(view_->CurrentFrame(), std::uint32_t(k));
      const ImageBuffer* buffer = view_->FrameBuffer();
      ASSERT_EQ(buffer->Row32(10)[10], LeftColour(k)) << k;
      ASSERT_EQ(buffer->Row32(200)[300], RightColour(k)) << k;
      // Copied into the window at the movie's place.
      EXPECT_EQ(Pixel(2 + 10, 2 + 10) & 0x00FFFFFFu, LeftColour(k) & 0x00FFFFFFu) << k;
      EXPECT_TRUE(view_->Playing());
    }
    NextFrameTime();
    view_->DoIdle();
    EXPECT_FALSE(view_->Playing()) << "finished";
    EXPECT_EQ(view_->FrameBuffer()->Row32(10)[10], LeftColour(kFrames - 1));
  }
}

TEST_F(QTViewTest, ControllerActionsAndItsBar) {
  view_->SetFrame(FWRect(0, 0, 324, 261));
  EXPECT_FALSE(view_->Start()) << "no movie";
  EXPECT_FALSE(view_->ControllerAction(FWQTView::kActionPlay, 0x10000));
  ASSERT_TRUE(view_->OpenMovie(At(raw_), true));
  EXPECT_FALSE(view_->ControllerAction(FWQTView::kActionPlay, 0x10000));
  EXPECT_TRUE(view_->Playing());
  EXPECT_FALSE(view_->ControllerAction(FWQTView::kActionPlay, 0));
  EXPECT_FALSE(view_->Playing());
  EXPECT_TRUE(view_->ControllerAction(FWQTView::kActionGoToTime, 5 * kFrameDuration));
  EXPECT_EQ(view_->CurrentFrame(), 5u);
  EXPECT_EQ(view_->FrameBuffer()->Row32(0)[0], LeftColour(5));
  EXPECT_FALSE(view_->ControllerAction(99, 0));

  // Presses on the bar: step on, step back, play.
  const FWRect bar = view_->ControllerRect();
  auto press = [&](int h) {
    FWEvent e;
    e.kind = kMouseDownEvent;
    e.where = FWPoint(std::int16_t(bar.top + 8), std::int16_t(h));
    return view_->DoMouseDown(&e);
  };
  EXPECT_TRUE(press(bar.right - 5));
  EXPECT_EQ(view_->CurrentFrame(), 6u);
  EXPECT_TRUE(press(bar.right - FWQTView::kBarHeight - 5));
  EXPECT_TRUE(press(bar.right - FWQTView::kBarHeight - 5));
  EXPECT_EQ(view_->CurrentFrame(), 4u);
  EXPECT_TRUE(press(bar.left + 5));
  EXPECT_TRUE(view_->Playing());
  EXPECT_TRUE(press(bar.left + 5));
  EXPECT_FALSE(view_->Playing());
  // The strip's far end is the movie's last frame.
  EXPECT_TRUE(press(bar.right - 2 * FWQTView::kBarHeight - 5));
  EXPECT_EQ(view_->CurrentFrame(), std::uint32_t(kFrames - 1));
  // Without a bar a press is not the view's.
  ASSERT_TRUE(view_->OpenMovie(At(raw_), false));
  EXPECT_FALSE(press(10));
}

TEST_F(QTViewTest, DamagedMoviesOpenAsNone) {
  const auto size = fs::file_size(raw_);
  struct Case {
    const char* name;
    std::uintmax_t keep;  // bytes kept of the raw movie; 0: not written
  } cases[] = {{"cut movie atom", size - 40}, {"only the start", 64}, {"empty", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path cut = folder_ / "cut.mov";
    fs::copy_file(raw_, cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, c.keep);
    EXPECT_EQ(FWOpenMovie(At(cut)), nullptr);
    EXPECT_FALSE(view_->OpenMovie(At(cut), true));
    EXPECT_FALSE(view_->HasMovie());
    EXPECT_EQ(view_->MovieRect(), FWRect());
    view_->DoIdle();
    view_->Draw(nullptr);
    FWRect box(1, 2, 3, 4);
    MovieFrameOfFile(At(cut), box);
    EXPECT_EQ(box, FWRect(1, 2, 3, 4));
  }
  // A picture size past what a preview takes is refused before any pixel
  // memory is made.
  {
    Atlas::Strm_FileStream out(At(folder_ / "huge.mov"), Atlas::kStrmWrite);
    Atlas::Mov_Writer writer(out, Atlas::Mov_DescriptionFor(Atlas::kMov_Raw, 24, 30000, 30000), 600, 60);
    writer.AddSample(std::vector<std::uint8_t>(16, 0x55));
    writer.Finish(0);
    out.Flush();
  }
  EXPECT_EQ(FWOpenMovie(At(folder_ / "huge.mov")), nullptr);
  // Pictures that do not decode: the movie opens, its frames show black.
  const fs::path spoilt = folder_ / "spoilt.mov";
  fs::copy_file(png_, spoilt, fs::copy_options::overwrite_existing);
  {
    // Every sample byte of the 'mdat' atom, found among the top-level atoms.
    std::fstream f(spoilt, std::ios::in | std::ios::out | std::ios::binary);
    std::size_t at = 0, size = 0;
    std::string type(4, ' ');
    for (;;) {
      unsigned char head[4];
      f.seekg(std::streamoff(at));
      ASSERT_TRUE(f.read(reinterpret_cast<char*>(head), 4) && f.read(type.data(), 4));
      size = std::size_t(head[0]) << 24 | std::size_t(head[1]) << 16 | std::size_t(head[2]) << 8 | head[3];
      ASSERT_GE(size, 8u);
      if (type == "mdat") break;
      at += size;
    }
    f.seekp(std::streamoff(at + 8));
    const std::string junk(size - 8, '\x5A');
    f.write(junk.data(), std::streamsize(junk.size()));
  }
  view_->SetFrame(FWRect(0, 0, 324, 261));
  ASSERT_TRUE(view_->OpenMovie(At(spoilt), true));
  ASSERT_TRUE(view_->Start());
  NextFrameTime();
  view_->DoIdle();
  EXPECT_EQ(view_->FrameBuffer()->Row32(10)[10], 0xFF000000u);
  std::ofstream(folder_ / "text.mov") << "no movie at all, just some words to read";
  EXPECT_EQ(FWOpenMovie(At(folder_ / "text.mov")), nullptr);
  EXPECT_EQ(FWOpenMovie(At(folder_ / "missing.mov")), nullptr);
}

}  // namespace
