// The jolt question: its values, its title, and pixel probes of its preview.
#include "animator/dialogs/jolt_dialog.h"

#include <cmath>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "framework/controls/static_text.h"
#include "framework/controls/control_access.h"
#include "framework/draw/image_buffer.h"

namespace {

using JoltTest = SmallDialogTest;

bool IsRed(const ImageBuffer& image, int x, int y) { return (image.Row32(y)[x] & 0xFFFFFF) == 0xFF0000; }
int RedPixels(const ImageBuffer& image) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) n += IsRed(image, x, y);
  return n;
}

TEST(JoltPreview, TheWaveStartsAtTheTopFallsWithTheDecayAndInvertMirrorsIt) {
  ImageBuffer image(FWRect(0, 0, 104, 54), 32);  // w 100, h 50: half 25
  const int mid = 27;
  JoltPreview_Draw(&image, 1, 0, false);
  EXPECT_TRUE(IsRed(image, 2, mid - 25));    // t = 0: the top
  EXPECT_TRUE(IsRed(image, 52, mid + 25));   // t = 1/2 of one cycle: the bottom
  EXPECT_FALSE(IsRed(image, 2, mid + 25));
  JoltPreview_Draw(&image, 1, 1, false);
  EXPECT_TRUE(IsRed(image, 52, mid + 12));   // half the height at the middle: floor(-12.5 + 0.5)
  EXPECT_TRUE(IsRed(image, 102, mid));        // nothing left at the right edge
  JoltPreview_Draw(&image, 1, 0, true);
  EXPECT_TRUE(IsRed(image, 2, mid + 25));
  EXPECT_TRUE(IsRed(image, 52, mid - 25));
}

// Four pixels wide leave no width to plot (the step would divide by it).
TEST(JoltPreview, APreviewWithoutWidthGetsNoWave) {
  ImageBuffer image(FWRect(0, 0, 4, 30), 32);
  JoltPreview_Draw(&image, 3, 0.5, false);
  EXPECT_EQ(RedPixels(image), 0);
  EXPECT_EQ(image.Row32(0)[0] & 0xFFFFFF, 0xC8C8C8u);
}

TEST_F(JoltTest, PercentAddsTheTitleSuffixAndOKReturnsTheTypedValues) {
  DialogClicker clicker;
  std::string title;
  double amplitude = 2, cycles = 3, decay = 1;
  bool percent = true, invert = false;
  clicker.LookNext(
      [&](FWWindow* dialog) {
        if (auto* t = FWFindControl<StaticText>(dialog, kJoltTitle)) title = t->GetLabelText().CString();
      },
      [&] {
        Type("5");
        Key(FWKey::kTab);
        Type("-2");  // not negative: 0
        Key(FWKey::kReturn);
      });
  EXPECT_TRUE(AskForJolt(FWDynamicString("Jolt"), amplitude, cycles, decay, percent, invert));
  EXPECT_EQ(title, "Jolt (percent)");
  EXPECT_EQ(amplitude, 5);
  EXPECT_EQ(cycles, 0);
  EXPECT_EQ(decay, 1);
  EXPECT_TRUE(percent);
  percent = false;
  clicker.LookNext(
      [&](FWWindow* dialog) {
        if (auto* t = FWFindControl<StaticText>(dialog, kJoltTitle)) title = t->GetLabelText().CString();
      },
      [&] { Key(FWKey::kEscape); });
  EXPECT_FALSE(AskForJolt(FWDynamicString("Jolt"), amplitude, cycles, decay, percent, invert));
  EXPECT_EQ(title, "Jolt");
  EXPECT_EQ(amplitude, 5);
}

}  // namespace
