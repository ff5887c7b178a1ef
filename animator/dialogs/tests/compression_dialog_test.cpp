// The movie compression settings asked for through the compressor: OK keeps
// or takes what the dialog shows, Cancel leaves the settings alone, and a
// still image is asked only for the image's settings.
#include "animator/dialogs/compression_dialog.h"

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/media/vid_compressor_qtv.h"
#include "base/fourcc.h"
#include "framework/controls/popup.h"
#include "framework/controls/edit_text.h"

namespace {

using VideoImage::Vid_CompressorQTV;

// The dialog is installed for each test and uninstalled before the base fixture goes down, so
// RequestSettings can reach it while a test runs.
class CompressionDialogTest : public SmallDialogTest {
 protected:
  void SetUp() override {
    SmallDialogTest::SetUp();
    CompressionDialog_Install();
  }
  void TearDown() override {
    CompressionDialog_Uninstall();
    SmallDialogTest::TearDown();
  }
  // The dialog in front is changed by `change`, then ended with the key.
  void Answer(DialogClicker& clicker, std::function<void(FWWindow*)> change, std::uint16_t key) {
    clicker.LookNext(std::move(change), [this, key] { Key(key); });
  }
  // Compares the settings through their ControlOrderWords form, so one check covers what that form
  // holds.
  static bool Same(const Vid_CompressorQTV& a, const Vid_CompressorQTV& b) {
    return ControlOrderWords(a) == ControlOrderWords(b);
  }
};

// Nothing is changed in the dialog, so this checks the round trip: values loaded into the controls
// must come back unaltered on OK.
TEST_F(CompressionDialogTest, OKWithWhatItShowsKeepsTheSettings) {
  Vid_CompressorQTV settings;
  settings.codecType = Atlas::MakeFourCC("jpeg");
  settings.depth = 24;
  settings.spatialQuality = 512;
  settings.SetFrameRate(25);
  settings.keyFrameRate = 12;
  const Vid_CompressorQTV before = settings;
  DialogClicker clicker;
  Answer(clicker, [](FWWindow*) {}, FWKey::kReturn);
  ASSERT_TRUE(settings.RequestSettings(false));
  EXPECT_TRUE(Same(settings, before));
}

TEST_F(CompressionDialogTest, AChosenCodecDepthQualityAndRatesAreStoredOnOK) {
  Vid_CompressorQTV settings;
  DialogClicker clicker;
  Answer(
      clicker,
      [](FWWindow* d) {
        FWSetPopupValue(d, 3, 3, nullptr);  // PNG
        FWSetPopupValue(d, 4, 2, nullptr);  // 32 bits
        FWSetPopupValue(d, 5, 2, nullptr);  // normal
        FWSetEditTextString(d, 6, FWStr<15>("12.5"), nullptr);
        FWSetEditTextString(d, 7, FWStr<15>("10"), nullptr);
      },
      FWKey::kReturn);
  ASSERT_TRUE(settings.RequestSettings(false));
  EXPECT_EQ(settings.codecType, Atlas::MakeFourCC("png "));
  EXPECT_EQ(settings.depth, 32);
  EXPECT_EQ(settings.spatialQuality, 512);
  // The rate is kept as a fixed-point number with 16 fraction bits, so the fraction survives: 12.5
  // is stored as 819200.
  EXPECT_EQ(settings.frameRate, std::int32_t(12.5 * 65536));
  EXPECT_EQ(settings.keyFrameRate, 10);
}

TEST_F(CompressionDialogTest, CancelLeavesTheSettingsAsTheyWere) {
  Vid_CompressorQTV settings;
  const Vid_CompressorQTV before = settings;
  DialogClicker clicker;
  // The codec is changed before Escape, so a dialog that wrote its choices straight into the
  // settings would fail here.
  Answer(clicker, [](FWWindow* d) { FWSetPopupValue(d, 3, 3, nullptr); }, FWKey::kEscape);
  EXPECT_FALSE(settings.RequestSettings(false));
  EXPECT_TRUE(Same(settings, before));
}

TEST_F(CompressionDialogTest, AStillImageIsAskedOnlyForTheImagesSettings) {
  Vid_CompressorQTV settings;
  const std::int32_t rate = settings.frameRate;
  // Starts as true, so the check below fails if the callback never runs.
  bool motionShown = true;
  DialogClicker clicker;
  Answer(
      clicker,
      [&](FWWindow* d) {
        FWView* group = d->ViewMngr().FindViewById(8);
        // A missing group counts as not shown.
        motionShown = group && group->IsVisible();
        FWSetPopupValue(d, 3, 2, nullptr);  // JPEG
        // The text is set by id even though the group is hidden, and the last check shows that it
        // does not reach the frame rate.
        FWSetEditTextString(d, 6, FWStr<15>("5"), nullptr);
      },
      FWKey::kReturn);
  ASSERT_TRUE(settings.RequestSettings(true));
  EXPECT_FALSE(motionShown);
  EXPECT_EQ(settings.codecType, Atlas::MakeFourCC("jpeg"));
  EXPECT_EQ(settings.frameRate, rate);
}

}  // namespace
