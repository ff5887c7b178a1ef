// The lighting stage dialog on the X11 test display (SUITE_TEST_DISPLAY):
// the image chosen for the stage is read at idle time by the program's
// image preview and shows, fitted, in the dialog's preview item; the
// dialog's picture is kept beside the test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/dialogs/image_preview.h"
#include "animator/elements/lighting_stage_dialog.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/media/image_file_dialog_services.h"
#include "animator/media/vid_engines.h"
#include "animator/shell/dialog_helpers.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"
#include "framework/window.h"

// Xlib's macros last: they would rename the names above.
#include "animator/elements/tests/x11/dialog_pixels.h"

namespace {

namespace fs = std::filesystem;

class OneImageChooser : public ImageFileDialogServices {
 public:
  bool AskForImageFile(VideoImage::Vid_FileLocator& source) override {
    if (answer.empty()) return false;
    source = VideoImage::Vid_FileLocator(Atlas::FS_Locator(answer.c_str()));
    answer.clear();
    return true;
  }
  std::string answer;
};

class StagePreviewOnDisplay : public light_test::LightTest {};

TEST_F(StagePreviewOnDisplay, TheChosenImageShowsInThePreview) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set";
  x11_test::OnTestDisplay x11(display);
  VideoImage::Vid_RegisterEngines();
  OneImageChooser chooser;
  ImageFileDialog::Install(&chooser);
  ImagePreview_Install();
  ASSERT_TRUE(CreateLightingStageDialog());
  DFWDialogLightingStage* dialog = LightingStageDialog();
  ASSERT_NE(dialog, nullptr);
  StageElement* stage = LightingStage_Record(Add(kKindLightingStage));
  LightingStageSetType(stage, kStageBox);
  OpenLightingStageDialogFor(stage);
  Drain();
  ASSERT_TRUE(dialog->IsVisible());
  // The server gives only pixels on its screen: the whole window there.
  dialog->MoveTo(20, 20);
  Dialog_RevealControl(dialog, 73);
  ASSERT_TRUE(Dialog_IsControlShown(dialog, 73));

  chooser.answer = light_test::WriteSolidPng(folder_ + "/stage.png", 120, 60, 0x20C040u);
  dialog->DoControl(dialog->ViewMngr().FindViewById(91));
  for (int i = 0; i < 10 && !(dialog->ImagePreview() && dialog->ImagePreview()->GetImage()); ++i) dialog->DoIdle();
  ASSERT_NE(dialog->ImagePreview(), nullptr);
  ASSERT_NE(dialog->ImagePreview()->GetImage(), nullptr) << "the picture is read at idle time";
  const elements_x11::ShownDialog shown = elements_x11::DrawAndReadDialog(*dialog);
  ASSERT_TRUE(shown.Complete()) << "the display gave no picture";
  const std::vector<std::uint32_t>& pixels = shown.pixels;
  const int width = shown.width, height = shown.height;

  // The image's green fills the image frame inside the crop frame's lines.
  const FWRect frame = dialog->ImageFrame();
  ASSERT_FALSE(frame.IsEmpty());
  int green = 0, total = 0;
  for (int y = frame.top + 3; y < frame.bottom - 3; ++y)
    for (int x = frame.left + 3; x < frame.right - 3; ++x) {
      const int h = x + dialog->GetOriginH(), v = y + dialog->GetOriginV();
      if (h < 0 || v < 0 || h >= width || v >= height) continue;
      ++total;
      green += (pixels[std::size_t(v) * std::size_t(width) + std::size_t(h)] & 0xFFFFFF) == 0x20C040u;
    }
  ASSERT_GT(total, 100) << "the preview lies on the screen";
  EXPECT_GT(green, total * 95 / 100) << "the display shows the stage's image";

  std::string error;
  EXPECT_TRUE(x11_test::KeepShownPixels((fs::path(ELEMENTS_TEST_OUTPUT_DIR) / "stage_dialog_x11.png").string(), pixels, width, height,
                                        error))
      << error;

  DestroyLightingStageDialog();
  ImagePreviews::Install(nullptr);
  ImageFileDialog::Install(nullptr);
  ElementList_DeleteAll();
}

}  // namespace
