// The smoke dialog on the X11 test display (SUITE_TEST_DISPLAY): the idle
// calls fill its preview and the server shows the texture in the pane, as
// the pane's image holds it; its picture is kept beside the test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "animator/elements/smoke_dialog.h"
#include "animator/elements/smoke_element.h"
#include "animator/rigging/commands/tests/rigging_dialog_fixture.h"
#include "animator/rigging/rigging_editors.h"
#include "animator/scene/element_registry.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/view_manager.h"
#include "framework/window.h"

// Xlib's macros last: they would rename the names above.
#include "animator/elements/tests/x11/dialog_pixels.h"

namespace {

namespace fs = std::filesystem;

class SmokePreviewOnDisplay : public rigging_test::RiggingDialogTest {};

TEST_F(SmokePreviewOnDisplay, TheIdleCallsDrawTheTextureIntoThePane) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "SUITE_TEST_DISPLAY is not set";
  x11_test::OnTestDisplay x11(display);
  Smoke_Install();
  ASSERT_TRUE(SmokeDialogCreate());
  ASSERT_NE(SmokeDialog(), nullptr);
  SmokeDialog_Install();
  Element* smoke = Add(kKindSmoke);
  ASSERT_TRUE(OpenInEditorSlot<SmokeEditorTag>(smoke));
  DeliverNotices();
  DFWDialogSmoker& dialog = *SmokeDialog();
  ASSERT_TRUE(dialog.IsVisible());
  // The server gives only pixels on its screen: the whole window there.
  dialog.MoveTo(20, 20);
  for (int i = 0; i < 1000 && !dialog.PreviewDone(); ++i) dialog.DoIdle();
  ASSERT_TRUE(dialog.PreviewDone());
  const elements_x11::ShownDialog shown = elements_x11::DrawAndReadDialog(dialog);
  ASSERT_TRUE(shown.Complete()) << "the display gave no picture";
  const std::vector<std::uint32_t>& pixels = shown.pixels;
  const int width = shown.width, height = shown.height;

  // The pane as its image holds it, at the pane's place in the window.
  const SmokePreviewPane& pane = dialog.Pane();
  const int h0 = pane.rect.left + dialog.GetOriginH(), v0 = pane.rect.top + dialog.GetOriginV();
  int same = 0, shades = 0, total = 0;
  std::uint32_t first = 0;
  for (int y = 0; y < pane.image->Height(); ++y)
    for (int x = 0; x < pane.image->Width(); ++x) {
      if (v0 + y >= height || h0 + x >= width) continue;
      const std::uint32_t shown = pixels[std::size_t(v0 + y) * std::size_t(width) + std::size_t(h0 + x)];
      const std::uint32_t held = pane.image->Row32(y)[x] & 0xFFFFFF;
      if (total++ == 0) first = shown;
      same += shown == held;
      shades += shown != first;
    }
  ASSERT_GT(total, 1000) << "the pane lies on the screen";
  EXPECT_GT(same, total * 95 / 100) << "the display shows the preview's texture";
  EXPECT_GT(shades, total / 10) << "and the texture is no flat grey";

  std::string error;
  EXPECT_TRUE(x11_test::KeepShownPixels((fs::path(ELEMENTS_TEST_OUTPUT_DIR) / "smoke_dialog_x11.png").string(), pixels, width, height,
                                        error))
      << error;

  SmokeEditor::Install(nullptr);
  SmokeDialogDestroy();
  ElementList_DeleteAll();
  Smoke_Uninstall();
}

}  // namespace
