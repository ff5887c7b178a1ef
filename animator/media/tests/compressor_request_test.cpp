// The movie compressor's settings request through a dialog double, its frame
// rate, and the start-up registration of the seven engines.
#include <gtest/gtest.h>

#include <filesystem>

#include "animator/media/vid_compression_dialog.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_registry.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/fourcc.h"
#include "base/tests/resource_test_files.h"
#include "framework/draw/image_buffer.h"
#include "framework/image_codec/disk_image_encoders.h"

namespace {

using namespace VideoImage;

// Answers in place of the dialog. Run notes its arguments before it acts on the chosen answer, so
// cancelled and failed runs are counted as well.
class DialogDouble : public Vid_CompressionDialog {
 public:
  enum Answer { kAccept, kCancel, kFail };
  void Run(bool stillImage, const ImageBuffer& testImage, Vid_CompressorQTV& settings) override {
    ++runs;
    still = stillImage;
    testWidth = testImage.Width();
    // Cancel and failure both leave by an exception, before anything is written to the settings.
    if (answer == kCancel) throw Vid_QuickTimeCancelX();
    if (answer == kFail) throw Vid_QuickTimeX();
    settings.spatialQuality = quality;
    settings.codecType = Atlas::MakeFourCC("jpeg");
  }
  Answer answer = kAccept;
  std::int32_t quality = 512;
  int runs = 0;
  bool still = false;
  int testWidth = 0;
};

class CompressorRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    FWDecodedImage picture;
    picture.Allocate(FWRect(0, 0, 6, 4));
    // The one resource in the file, a PICT of 6 x 4 pixels, is the test picture handed to the
    // dialog. Its width is what the tests recognise it by.
    const std::vector<Atlas::ResourceBlock> blocks{
        {Atlas::MakeFourCC("PICT"), 128, 0, FWEncodePicture(picture)}};
    path_ = resource_test::WriteScratchFile("compressor.rsrc", Atlas::BuildResourceFile("compressor.rsrc", blocks));
    file_ = OpenResourceFileByName(path_.string());
    ASSERT_NE(file_, 0);
    // The slot keeps a pointer to a member of this fixture, so TearDown clears it before the
    // fixture goes away.
    Vid_CompressionDialogSlot::Install(&dialog_);
    // The compressor is one shared object. Init brings back its starting settings, or a test would
    // see what an earlier one left.
    Vid_CompressorQTV::Instance().Init();
  }
  void TearDown() override {
    Vid_CompressionDialogSlot::Install(nullptr);
    CloseResourceFile(file_);
    std::filesystem::remove(path_);
  }
  DialogDouble dialog_;
  std::filesystem::path path_;
  int file_ = 0;
};

TEST_F(CompressorRequest, AcceptedSettingsAreKeptWithTheirQualityAdjusted) {
  Vid_CompressorQTV& c = Vid_CompressorQTV::Instance();
  // The ends of the scale are moved in by one, 1024 to 1023 and 0 to 1, while 512 is kept as
  // chosen.
  struct Case {
    std::int32_t chosen, kept;
  } cases[] = {{1024, 1023}, {0, 1}, {512, 512}};
  for (const Case& q : cases) {
    dialog_.quality = q.chosen;
    EXPECT_TRUE(c.RequestSettings(true));
    EXPECT_EQ(c.spatialQuality, q.kept);
  }
  EXPECT_TRUE(dialog_.still);
  EXPECT_EQ(dialog_.testWidth, 6);  // the program's test picture
  EXPECT_EQ(c.codecType, Atlas::MakeFourCC("jpeg"));
  EXPECT_TRUE(c.RequestSettings(false));
  EXPECT_FALSE(dialog_.still);
}

TEST_F(CompressorRequest, ACancelOrAFailureKeepsTheSettings) {
  Vid_CompressorQTV& c = Vid_CompressorQTV::Instance();
  // Differs from the dialog's 512, so a setting that slipped through would show.
  c.spatialQuality = 700;
  for (auto answer : {DialogDouble::kCancel, DialogDouble::kFail}) {
    dialog_.answer = answer;
    EXPECT_FALSE(c.RequestSettings(true));
    EXPECT_EQ(c.spatialQuality, 700);
    EXPECT_EQ(c.codecType, Atlas::MakeFourCC("rle "));
  }
  // Without the dialog, or without the test picture, nothing is asked.
  dialog_.answer = DialogDouble::kAccept;
  // The count must stay the same to the end, which shows that the dialog was not run at all,
  // rather than run and ignored.
  const int runs = dialog_.runs;
  Vid_CompressionDialogSlot::Install(nullptr);
  EXPECT_FALSE(c.RequestSettings(true));
  Vid_CompressionDialogSlot::Install(&dialog_);
  CloseResourceFile(file_);
  // Cleared so that TearDown does not close the same file number again.
  file_ = 0;
  EXPECT_FALSE(c.RequestSettings(true));
  EXPECT_EQ(dialog_.runs, runs);
}

TEST(CompressorFrameRate, RatesAreFixedPointAndZeroChangesNothing) {
  Vid_CompressorQTV& c = Vid_CompressorQTV::Instance();
  c.Init();
  c.SetFrameRate(25.0);
  EXPECT_EQ(c.frameRate, 25 << 16);
  // 65536 / 25 is 2621.44, and the fraction is dropped.
  EXPECT_EQ(c.frameDuration, 2621);  // 1/25 in 16.16
  // Put out of range on purpose. It is checked after both calls below, by which time setting a
  // rate has brought it down to 1023.
  c.spatialQuality = 1024;
  c.SetFrameRate(0.0);
  EXPECT_EQ(c.frameRate, 25 << 16);
  c.SetFrameRate(29.97);
  EXPECT_EQ(c.frameRate, std::int32_t(29.97 * 65536));
  EXPECT_EQ(c.spatialQuality, 1023);
  struct Case {
    // The quality becomes a percentage of at least 1: 512 of 1024 gives 50, 100 is 9.8 percent and
    // gives 10, 6 is 0.6 percent and gives 1, and 0 still gives 1.
    std::int32_t quality, jpeg;
  } cases[] = {{1024, 100}, {1023, 100}, {512, 50}, {6, 1}, {0, 1}, {100, 10}};
  for (const Case& q : cases) {
    c.spatialQuality = q.quality;
    EXPECT_EQ(c.JpegQuality(), q.jpeg) << q.quality;
  }
  // Leaves the shared compressor with its starting settings for the tests that follow.
  c.Init();
}

TEST(EngineRegistration, TheSevenEnginesInTheirOrder) {
  Vid_RegisterEngines();
  // The order is part of the test, since the checks below address engines by their position in
  // this list: 0 and 1 have a compressor, 2 to 5 have none, and 6 has the shared movie compressor.
  const char* codes[] = {"TWDI", "TWDF", "IFF ", "HDR ", "EXR ", "JPEG", "MooV"};
  ASSERT_EQ(Vid_InventoryCount(), 7);
  for (std::int32_t i = 0; i < 7; ++i) EXPECT_EQ(Atlas::FourCCText(Vid_InventoryEngineCode(i)), codes[i]) << i;
  EXPECT_NE(Vid_InventoryCompressor(0), nullptr);
  EXPECT_NE(Vid_InventoryCompressor(1), nullptr);
  for (std::int32_t i = 2; i < 6; ++i) EXPECT_EQ(Vid_InventoryCompressor(i), nullptr) << i;
  EXPECT_EQ(Vid_InventoryCompressor(6), &Vid_CompressorQTV::Instance());
  // The movie engine, at position 6, also takes PNG stills.
  EXPECT_TRUE(Vid_InventoryAcceptsFileType(6, Atlas::MakeFourCC("PNGf")));
  EXPECT_TRUE(Vid_InventoryAcceptsFileType(1, Atlas::MakeFourCC("APPL")));
  Vid_DisposeInventories();
}

}  // namespace
