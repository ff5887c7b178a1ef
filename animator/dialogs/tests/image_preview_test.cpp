// The element dialogs' image preview, driven by idle steps as an owner
// dialog drives it: picture sizes, the scan of large images, the alpha
// picture, plug-in pictures, sources that cannot be read, and the opening of
// a source in an analysis window.
#include "animator/dialogs/image_preview.h"

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/dialogs/image_window_services.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_output.h"
#include "animator/scene/change_queue.h"
#include "base/byte_order.h"

namespace {

namespace fs = std::filesystem;
// Fills the drawing target before a test. No picture here has this colour, so a pixel that is
// still red was not touched.
constexpr FWColor kRed = FWColor::RGB(255, 0, 0);
using VideoImage::Vid_FileLocator;

// An owner with one colour and one alpha area in its window.
class TestOwner : public PreviewImageOwner {
 public:
  // The window is borrowed and has to outlive the owner.
  TestOwner(FWWindow* window, bool alphaAreas) : window_(window), alphaAreas_(alphaAreas) {}
  // Each failure uses up one of failOpens and still counts in opens: one failure and then a
  // success leave opens at 2.
  std::unique_ptr<VideoImage::Vid_Input> OpenInput(const Vid_FileLocator& source) override {
    ++opens;
    if (failOpens > 0) {
      --failOpens;
      return nullptr;
    }
    return PreviewImageOwner::OpenInput(source);
  }
  void ImageReady(VideoImage::Vid_Input&) override { ++ready; }
  // Kind 0 is the colour area and kind 1 the alpha area, 100 pixels square and side by side in the
  // 300 x 120 window. There is one area of each, so area 1 ends the walk. labelled counts the
  // areas handed out.
  bool NextArea(FWWindow*& window, FWRect& out, std::int32_t area, std::int32_t kind) override {
    if (area != 0 || (kind == 1 && !alphaAreas_) || kind > 1) return false;
    window = window_;
    out = kind == 0 ? FWRect(0, 0, 100, 100) : FWRect(100, 0, 200, 100);
    ++labelled;
    return true;
  }
  // Has to agree with NextArea: an owner that hands out no alpha area must not ask for the alpha
  // picture either.
  bool WantsArea(std::int32_t kind, std::int32_t) override { return kind == 0 || alphaAreas_; }

  int opens = 0, failOpens = 0, ready = 0, labelled = 0;

 private:
  FWWindow* window_;
  bool alphaAreas_;
};

class ImagePreviewTest : public SmallDialogTest {
 protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    // Without the engines no source could be read, so they are registered before a test sets one.
    VideoImage::Vid_RegisterEngines();
    window_ = std::make_unique<NativeTestWindow>(FWPixelRect{0, 0, 300, 120});
    // The process number keeps test programs that run at the same time apart. Tests within one
    // process share the path, so TearDown has to remove the folder.
    folder_ = fs::temp_directory_path() / ("image-preview-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // The queue is shared by the whole program; messages left by an earlier test would upset the
    // counts in the last test.
    ChangeQueue_Clear();
  }
  void TearDown() override {
    ChangeQueue_Clear();
    window_.reset();
    // The next test may write other files under the same paths, so nothing cached for this test's
    // files may live on.
    VideoImage::Vid_CacheDisposeAll();
    std::error_code error;
    // With an error code, remove_all reports a failure there and does not throw out of the
    // teardown.
    fs::remove_all(folder_, error);
    SmallDialogTest::TearDown();
  }

  // A w x h PNG whose pixel (x, y) has alpha (x + y) & 255 and the colour
  // 0x204060, with or without an alpha channel.
  Vid_FileLocator Png(const std::string& name, int w, int h, bool alpha) {
    const int channels = alpha ? 4 : 3;
    // Widened before multiplying, so that the product is not computed in int.
    std::vector<std::uint8_t> bytes(std::size_t(w) * std::size_t(h) * std::size_t(channels));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &bytes[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * std::size_t(channels)];
        p[0] = 0x20, p[1] = 0x40, p[2] = 0x60;
        // The sum wraps at 256: pixel (200, 100) gets alpha 44.
        if (alpha) p[3] = std::uint8_t((x + y) & 255);
      }
    // libpng's simplified interface wants the structure zeroed and its version set before use.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(w), png.height = png_uint_32(h);
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const std::string path = (folder_ / name).string();
    // The zeros mean no conversion to 8 bits and rows packed without gaps, as bytes holds them.
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr)) << path;
    return Vid_FileLocator(Atlas::FS_Locator(path.c_str()), false);
  }
  // A PNG of only a header that claims the size.
  Vid_FileLocator PngHeader(const std::string& name, std::uint32_t w, std::uint32_t h) {
    // Holds the chunk's four type letters and its 13 data bytes together, because the checksum
    // runs over both.
    std::uint8_t chunk[4 + 13];
    std::memcpy(chunk, "IHDR", 4);
    Atlas::StoreBE32(chunk + 4, w);
    Atlas::StoreBE32(chunk + 8, h);
    // Eight bits a channel, colour type 6 (RGB with alpha), then the standard compression and
    // filter methods and no interlacing.
    const std::uint8_t rest[5] = {8, 6, 0, 0, 0};
    std::memcpy(chunk + 12, rest, 5);
    std::uint8_t length[4], crc[4];
    // A PNG chunk's length counts its data alone, 13, not the type or the checksum.
    Atlas::StoreBE32(length, 13);
    // The checksum must be right, or a reader would reject the header as damaged before it came to
    // judge the size.
    Atlas::StoreBE32(crc, std::uint32_t(::crc32(0, chunk, sizeof chunk)));
    const std::string path = (folder_ / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::fwrite(signature, 1, 8, f);
    std::fwrite(length, 1, 4, f);
    std::fwrite(chunk, 1, sizeof chunk, f);
    std::fwrite(crc, 1, 4, f);
    std::fclose(f);
    return Vid_FileLocator(Atlas::FS_Locator(path.c_str()), false);
  }
  // A w x h image in the suite's own format, cut to the first half of its
  // bytes: its header reads, its rows stop halfway.
  Vid_FileLocator CutOwnImage(const std::string& name, int w, int h) {
    Atlas::FS_Locator file((folder_ / name).c_str());
    // The kind is set before the locator is used, so the output and the returned source work with
    // the same one.
    file.SetKind(Atlas::MakeFourCC("TWDI"));
    {
      // The block ends the output's life before the file is measured and cut; bytes written later
      // would undo the cut.
      ImageBuffer frame(FWRect(0, 0, w, h), 32);
      frame.Allocate();
      for (int y = 0; y < h; ++y) std::fill_n(frame.Row32(y), w, 0xFF000000u | std::uint32_t(y & 255));
      VideoImage::Vid_Output output(file);
      output.WriteFrame(frame, 1.0f);
    }
    fs::resize_file(folder_ / name, fs::file_size(folder_ / name) / 2);
    return Vid_FileLocator(file, false);
  }
  FWWindow* Window() { return window_.get(); }

  fs::path folder_;

 private:
  std::unique_ptr<NativeTestWindow> window_;
};

// The picture's size is known from the header as soon as the source is set, while its pixels need
// idle steps; each row checks both.
TEST_F(ImagePreviewTest, PicturesKeepTheirProportionsWithinATenTwentyFourSquare) {
  struct Case {
    int w, h;
    FWRect picture;
    bool scanned;
  };
  // The longer side shrinks to 1024 and the other follows, rounded down: 1000 x 3000 gives 1000 *
  // 1024 / 3000 = 341. For 1 x 2100 that would be 0, so a side is kept at 1 at least.
  const Case cases[] = {
      {2048, 1000, FWRect(0, 0, 1024, 500), true},
      {1000, 3000, FWRect(0, 0, 341, 1024), true},
      {1024, 1024, FWRect(0, 0, 1024, 1024), false},
      {30, 20, FWRect(0, 0, 30, 20), false},
      // Thinner than 1 : 2048: still a column or a row of pixels.
      {1, 2100, FWRect(0, 0, 1, 1024), true},
      {2100, 1, FWRect(0, 0, 1024, 1), false},  // its one row scanned and scaled in one step
  };
  TestOwner owner(Window(), false);
  DialogImagePreview preview(owner);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    // Each round writes over the same path, so the preview must not show the size or the pixels of
    // the round before.
    const Vid_FileLocator file = Png("size.png", c.w, c.h, false);
    preview.SetSource(&file);
    EXPECT_EQ(preview.PictureRect(), c.picture);
    EXPECT_EQ(preview.GetImage(), nullptr) << "nothing is read before an idle step";
    preview.Idle();
    EXPECT_EQ(preview.Scanning(), c.scanned);
    if (!c.scanned) ASSERT_NE(preview.GetImage(), nullptr) << "read at once";
    // 3000 rows at 200 a step take 15 steps, so 20 are enough, and a scan that gets stuck fails
    // the test where an open loop would hang it.
    for (int step = 0; step < 20 && !preview.GetImage(); ++step) preview.Idle();
    ASSERT_NE(preview.GetImage(), nullptr);
    EXPECT_EQ(preview.GetImage()->GetRect(), c.picture);
    const FWRect& p = c.picture;
    // The mask drops the alpha byte. Half of a side of 1 is index 0, so the middle also exists in
    // the thinnest pictures.
    EXPECT_EQ(preview.GetImage()->Row32(p.Height() / 2)[p.Width() / 2] & 0xFFFFFFu, 0x204060u);
  }
}

// 1030 rows: 200 in each of five steps, the last 30 and the scale in the
// sixth.
TEST_F(ImagePreviewTest, ALargeImageIsReadTwoHundredRowsAStepThenScaled) {
  TestOwner owner(Window(), false);
  DialogImagePreview preview(owner);
  const Vid_FileLocator file = Png("tall.png", 2048, 1030, false);
  preview.SetSource(&file);
  // AreaLabel counts its kinds from 1, colour 1 and alpha 2, while the owner's areas above count
  // them from 0.
  EXPECT_EQ(preview.AreaLabel(1), "Scan 0%");
  const std::int32_t rowsAfter[] = {200, 400, 600, 800, 1000};
  for (std::int32_t rows : rowsAfter) {
    preview.Idle();
    EXPECT_EQ(preview.RowsRead(), rows);
    EXPECT_EQ(preview.GetImage(), nullptr);
    // 200 * 100 / 1030 is 19.4, shown rounded down.
    if (rows == 200) EXPECT_EQ(preview.AreaLabel(1), "Scan 19%");
  }
  EXPECT_EQ(owner.ready, 0);
  preview.Idle();
  EXPECT_EQ(preview.RowsRead(), 1030);
  EXPECT_FALSE(preview.Scanning());
  ASSERT_NE(preview.GetImage(), nullptr);
  // Half size, since 2048 shrinks to 1024: 1030 rows become 515.
  EXPECT_EQ(preview.GetImage()->GetRect(), FWRect(0, 0, 1024, 515));
  EXPECT_EQ(preview.GetImage()->Row32(300)[500] & 0xFFFFFFu, 0x204060u) << "a uniform image keeps its colour";
  EXPECT_EQ(preview.AreaLabel(1), "") << "the picture is drawn";
  // The owner is told once, when the whole picture is there, not at each step of the scan.
  EXPECT_EQ(owner.ready, 1);
  EXPECT_EQ(owner.opens, 1) << "one reader for the whole scan";
  EXPECT_GT(owner.labelled, 0) << "the owner's areas were labelled";
  preview.Idle();
  EXPECT_EQ(owner.opens, 1) << "a finished picture is not read again";

  // A new, shorter image shows its own progress before its first step.
  const Vid_FileLocator shorter = Png("short.png", 2048, 300, false);
  // The finished scan stood at 1030 rows, more than this image has; the count must start again
  // with the new source.
  preview.SetSource(&shorter);
  EXPECT_EQ(preview.AreaLabel(1), "Scan 0%");
}

TEST_F(ImagePreviewTest, TheAlphaPictureIsTheGreyOfTheColourPicturesAlpha) {
  const Vid_FileLocator withAlpha = Png("alpha.png", 64, 32, true);
  const Vid_FileLocator opaque = Png("opaque.png", 64, 32, false);
  {
    TestOwner owner(Window(), true);
    DialogImagePreview preview(owner);
    preview.SetSource(&withAlpha);
    // An image read in one step has no progress to show, so its label carries no percentage.
    EXPECT_EQ(preview.AreaLabel(2), "Scan...");
    preview.Idle();
    const ImageBuffer* alpha = preview.AlphaPicture();
    ASSERT_NE(alpha, nullptr);
    for (auto [x, y] : {std::pair{0, 0}, {5, 3}, {63, 31}, {40, 0}}) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const std::uint32_t a = std::uint32_t((x + y) & 255);
      EXPECT_EQ(preview.GetImage()->Row32(y)[x] >> 24, a);
      // The multiplication copies the byte into all four channels: pixel (5, 3) has alpha 8 and
      // becomes 0x08080808. The largest sum here is 63 + 31 = 94, so nothing wraps.
      EXPECT_EQ(alpha->Row32(y)[x], a * 0x01010101u);
    }
    EXPECT_EQ(preview.AreaLabel(2), "");

    // Set on the same preview on purpose: the alpha picture of the image before must not stay
    // behind.
    preview.SetSource(&opaque);
    preview.Idle();
    EXPECT_NE(preview.GetImage(), nullptr);
    EXPECT_EQ(preview.AlphaPicture(), nullptr);
    EXPECT_EQ(preview.AreaLabel(2), "None") << "an image without alpha";
  }
  TestOwner noAlphaAreas(Window(), false);
  DialogImagePreview preview(noAlphaAreas);
  // The file does have alpha. What differs from the first block is the owner, whose WantsArea
  // refuses kind 1.
  preview.SetSource(&withAlpha);
  preview.Idle();
  EXPECT_NE(preview.GetImage(), nullptr);
  EXPECT_EQ(preview.AlphaPicture(), nullptr) << "an owner without alpha areas";
  EXPECT_EQ(preview.AreaLabel(2), "None");
}

TEST_F(ImagePreviewTest, ASourceIsTakenAgainOnlyWhenItChanges) {
  TestOwner owner(Window(), false);
  DialogImagePreview preview(owner);
  const Vid_FileLocator file = Png("one.png", 16, 16, false);
  EXPECT_FALSE(preview.SetSourceIfChanged(nullptr)) << "none while empty";
  EXPECT_TRUE(preview.SetSourceIfChanged(&file));
  preview.Idle();
  ASSERT_NE(preview.GetImage(), nullptr);
  EXPECT_FALSE(preview.SetSourceIfChanged(&file));
  EXPECT_NE(preview.GetImage(), nullptr) << "the same source keeps its picture";
  // The path is the same as before and the flag alone differs, so the comparison has to look at
  // both.
  const Vid_FileLocator sequence(file.Locator(), true);
  EXPECT_TRUE(preview.SetSourceIfChanged(&sequence)) << "the sequence flag makes another source";
  // A null source counts as a change here because there is one to drop; with none set, as at the
  // start of the test, it did not.
  EXPECT_TRUE(preview.SetSourceIfChanged(nullptr));
  EXPECT_FALSE(preview.HasSource());
  EXPECT_EQ(preview.AreaLabel(1), "None");
}

TEST_F(ImagePreviewTest, WhatCannotBeReadLeavesNoSourceAndNoLargeBuffer) {
  std::FILE* f = std::fopen((folder_ / "text.png").c_str(), "wb");
  std::fputs("not a picture", f);
  std::fclose(f);
  // The sources are made together, before the loop. The missing file fails at opening, the text
  // file at its format, and the last two at the size their headers claim.
  const struct {
    const char* what;
    Vid_FileLocator source;
  } cases[] = {
      {"a missing file", Vid_FileLocator(Atlas::FS_Locator((folder_ / "missing.png").c_str()), false)},
      {"no picture", Vid_FileLocator(Atlas::FS_Locator((folder_ / "text.png").c_str()), false)},
      {"a header of no size", PngHeader("empty.png", 0, 0)},
      {"a header of 60000 x 60000", PngHeader("huge.png", 60000, 60000)},
  };
  // With alpha areas, so that None under label 2 comes from the lack of a source and not from the
  // owner.
  TestOwner owner(Window(), true);
  DialogImagePreview preview(owner);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    preview.SetSource(&c.source);
    // The source is refused as it is set. At four bytes a pixel, 60000 x 60000 would need 14.4
    // billion bytes, a number that does not fit in 32 bits, so the size has to be judged before a
    // buffer is made.
    EXPECT_FALSE(preview.HasSource());
    preview.Idle();
    EXPECT_EQ(preview.GetImage(), nullptr);
    EXPECT_EQ(preview.AreaLabel(1), "None");
    EXPECT_EQ(preview.AreaLabel(2), "None");
  }
}

TEST_F(ImagePreviewTest, AReaderThatFailsToOpenIsTriedAgainAtTheNextStep) {
  TestOwner owner(Window(), false);
  DialogImagePreview preview(owner);
  const Vid_FileLocator small = Png("small.png", 8, 8, false);
  owner.failOpens = 1;
  preview.SetSource(&small);
  preview.Idle();
  EXPECT_EQ(preview.GetImage(), nullptr);
  // The label still promises a scan, because a failed opening keeps the source for the next step,
  // unlike a failed read.
  EXPECT_EQ(preview.AreaLabel(1), "Scan...");
  preview.Idle();
  EXPECT_NE(preview.GetImage(), nullptr);
  EXPECT_EQ(owner.opens, 2);
}

// A read that fails would fail at every step again: a cut file is shown as
// no picture, not as a scan stuck halfway or read anew at each step.
TEST_F(ImagePreviewTest, AFileCutShortIsShownAsNoPictureAndNotReadAgain) {
  const struct {
    int w, h;
  } cases[] = {{2048, 1500}, {600, 500}};  // scanned, read at once
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const Vid_FileLocator cut = CutOwnImage("cut.img", c.w, c.h);
    // A new owner for each file, so that its counters start at zero.
    TestOwner owner(Window(), true);
    DialogImagePreview preview(owner);
    preview.SetSource(&cut);
    ASSERT_TRUE(preview.HasSource()) << "its header reads";
    // 1500 rows would be read in 8 steps. The 12 steps go past that point, so a preview that began
    // again would show up in opens.
    for (int step = 0; step < 12; ++step) preview.Idle();
    EXPECT_EQ(preview.GetImage(), nullptr);
    EXPECT_FALSE(preview.Scanning());
    EXPECT_EQ(preview.AreaLabel(1), "None");
    EXPECT_EQ(preview.AreaLabel(2), "None");
    EXPECT_EQ(owner.opens, 1);
    EXPECT_EQ(owner.ready, 0);
    // The source is remembered although reading it failed. If it were forgotten, a caller that
    // offers it at each idle step would start the same failing read every time.
    EXPECT_FALSE(preview.SetSourceIfChanged(&cut)) << "the camera dialog's idle step starts no new read";
  }
}

// Replaced by a smaller image before its first step: what the new file does
// not cover is black, not the memory's old contents.
TEST_F(ImagePreviewTest, AFileReplacedByASmallerImageLeavesTheRestOfThePictureBlack) {
  TestOwner owner(Window(), false);
  DialogImagePreview preview(owner);
  const Vid_FileLocator file = Png("swap.png", 30, 20, false);
  preview.SetSource(&file);
  // Same path, new content: the locator held by the preview now leads to the smaller image. The
  // returned locator is not needed.
  Png("swap.png", 8, 8, false);
  preview.Idle();
  const ImageBuffer* picture = preview.GetImage();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetRect(), FWRect(0, 0, 30, 20)) << "the size the source had when it was set";
  EXPECT_EQ(picture->Row32(4)[4] & 0xFFFFFFu, 0x204060u);
  // This pixel lies below and to the right of the 8 x 8 image. The next one lies in a row the
  // image does cover, so the rest of a row that was read must be cleared as well. The whole word
  // is 0, alpha included.
  EXPECT_EQ(picture->Row32(15)[20], 0u);
  EXPECT_EQ(picture->Row32(4)[20], 0u);
}

TEST_F(ImagePreviewTest, AShaderPlugInShowsItsOwnPicture) {
  const fs::path shaders = TEST_SHADER_DIR;
  TestOwner owner(Window(), true);
  DialogImagePreview preview(owner);
  const Vid_FileLocator withPicture(Atlas::FS_Locator((shaders / "probe_dialog_64.so").c_str()), false);
  preview.SetSource(&withPicture);
  // The picture is there straight after SetSource, so a plug-in takes another path than images,
  // which wait for Idle.
  ASSERT_NE(preview.GetImage(), nullptr) << "no idle step is needed";
  EXPECT_EQ(preview.GetImage()->GetRect(), FWRect(0, 0, 64, 48));
  EXPECT_EQ(preview.AreaLabel(1), "");
  EXPECT_EQ(preview.AreaLabel(2), "None");
  preview.Idle();
  // opens counts the calls of OpenInput: neither setting the source nor the idle step made one.
  EXPECT_EQ(owner.opens, 0) << "a plug-in is never read as an image";

  const Vid_FileLocator withoutPicture(Atlas::FS_Locator((shaders / "probe_safe_64.so").c_str()), false);
  // The picture of the plug-in before must go, even though this one has none to put in its place.
  preview.SetSource(&withoutPicture);
  EXPECT_EQ(preview.GetImage(), nullptr);
  EXPECT_EQ(preview.AreaLabel(1), "None");
}

TEST_F(ImagePreviewTest, APictureIsDrawnFittedInsideItsAreaAndALabelErasesIt) {
  TestOwner owner(Window(), false);
  DialogImagePreview preview(owner);
  const Vid_FileLocator wide = Png("wide.png", 40, 20, false);
  preview.SetSource(&wide);
  preview.Idle();
  ImageBuffer target(FWRect(0, 0, 60, 60), 32);
  target.Allocate();
  target.Fill(kRed);
  const FWRect area(10, 10, 50, 50);
  preview.DrawArea(target.GetDrawContext(), area, 1);
  // 40 x 20 fitted into 40 x 40 is 40 x 20 at the middle, shrunk by one.
  EXPECT_EQ(target.Row32(30)[30] & 0xFFFFFFu, 0x204060u);
  // The area runs from 10 to 50 both ways. The picture fills its width and the rows from 20 to 40,
  // less one pixel at each edge, so (12, 21) lies just inside its upper left corner, and row 15 is
  // inside the area but above the picture.
  EXPECT_EQ(target.Row32(21)[12] & 0xFFFFFFu, 0x204060u);
  EXPECT_NE(target.Row32(15)[30] & 0xFFFFFFu, 0x204060u) << "above the fitted picture";
  EXPECT_NE(target.Row32(15)[30], kRed.Word()) << "the area is erased";
  EXPECT_EQ(target.Row32(5)[5], kRed.Word()) << "outside the area";
}

class RecordingWindows : public ImageWindowServices {
 public:
  // Records the request before it answers, so opened also grows when opens is false and the window
  // is refused.
  bool OpenImageWindow(const Vid_FileLocator& file) override {
    opened.push_back(file.Locator().PathString());
    return opens;
  }
  std::vector<std::string> opened;
  bool opens = true;
};

// Empties the queue as it reads, so each call gives the messages posted since the call before.
std::vector<ChangeMessage> Posted() {
  std::vector<ChangeMessage> posted;
  for (ChangeMessage m; ChangeQueue_TakeNext(&m);) posted.push_back(m);
  return posted;
}

TEST_F(ImagePreviewTest, ASourceOpenedInAnAnalysisWindowRebuildsTheWindowMenu) {
  RecordingWindows windows;
  // Install is handed the address of a local object, so it is taken out again with a null pointer
  // at the end of the test.
  ImageWindows::Install(&windows);
  const Vid_FileLocator file = Png("shown.png", 8, 8, false);
  ASSERT_TRUE(ShowSourceInAnalysisWindow(file));
  ASSERT_EQ(windows.opened.size(), 1u);
  // Two messages are expected, and in this order: code 47 with its object, then code 42.
  const std::vector<ChangeMessage> posted = Posted();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].code, 47);
  EXPECT_EQ(posted[0].object, ChangeNumber(0x83));
  EXPECT_EQ(posted[0].mask, 0x7fffffffu);
  EXPECT_EQ(posted[1].code, 42);
  EXPECT_EQ(posted[1].mask, 0x7fffffffu);

  EXPECT_TRUE(ShowFileInAnalysisWindow(file.Locator()));
  // Opening by file posts the same number of messages as opening by source. The call also empties
  // the queue for the check that nothing is posted later.
  EXPECT_EQ(Posted().size(), 2u);

  EXPECT_FALSE(ShowFileInAnalysisWindow(Atlas::FS_Locator((folder_ / "missing.png").c_str())));
  // The two are the successful openings above; the missing file was turned down before the window
  // services were asked.
  EXPECT_EQ(windows.opened.size(), 2u) << "a missing file is not offered";
  windows.opens = false;
  EXPECT_FALSE(ShowSourceInAnalysisWindow(file));
  EXPECT_TRUE(Posted().empty()) << "nothing opened, nothing changed";
  ImageWindows::Install(nullptr);
  // With no services installed the answer is a plain false, so callers need not check for them
  // first.
  EXPECT_FALSE(ShowSourceInAnalysisWindow(file));
}

}  // namespace
