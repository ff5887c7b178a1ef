// The preferences' view display block and colours as the views take them.
#include <gtest/gtest.h>

#include "animator/display/drawing/view_geometry.h"
#include "animator/views/display_settings.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_display_prefs.h"

namespace {

// Checks that the preferences' default colours agree with the view colour table, and that a
// display block applied to the views can be gathered back unchanged. Applying writes to the shared
// display settings, colour table and view minimum, and gathering reads them into a second block
// for comparison.
class ViewDisplayPrefsTest : public ViewsTest {};

TEST_F(ViewDisplayPrefsTest, TheDefaultColoursAreTheViewColoursTheyAreMatchedTo) {
  const PrefsDisplayColours defaults = Prefs_DefaultDisplayColours();
  // Entry 18 is computed from the foreground colour: the others must agree.
  for (int n = 0; n < kPrefsDisplayColours - 1; ++n) {
    // The index counts from 0 and the message from 1, so index 0 is reported as colour 1.
    const PrefsColor& p = defaults[std::size_t(n)];
    EXPECT_EQ(GetViewColor(ViewColorEntryOfPrefsColour(n)), FWColor::RGB(p.r, p.g, p.b, p.a)) << "colour " << n + 1;
  }
}

TEST_F(ViewDisplayPrefsTest, TheBlockRoundTripsAndLeavesTheRecordsOwnOptions) {
  PrefsViewDisplay d;
  d.viewMinimum = 0.25, d.displayMode = 3, d.displayQuality = 1;
  d.optionA = true, d.optionB = false, d.optionD = true, d.optionE = false, d.optionH = true;
  PrefsDisplayColours colours = Prefs_DefaultDisplayColours();
  // Alpha comes first in PrefsColor: these numbers are alpha 255, red 10, green 20, blue 30.
  colours[0] = PrefsColor{255, 10, 20, 30};
  // The minimum is shared by all views, so it is kept here and set back at the end.
  const double minimum = GetViewMinimumValue();
  ViewDisplay_ApplyPrefs(d, colours);
  const DisplaySettings& s = GetDisplaySettings();
  EXPECT_EQ(s.defaultShadeMode, 3);
  EXPECT_EQ(s.defaultEngineKind, 1);
  EXPECT_TRUE(s.displayFlagBit0);
  EXPECT_TRUE(s.backingStore);
  EXPECT_FALSE(s.lightingModeOverride);
  EXPECT_TRUE(s.transparencyDisplay);
  EXPECT_EQ(GetViewColor(5), FWColor::RGB(10, 20, 30, 255)) << "'colr' 1 is entry 5";
  EXPECT_DOUBLE_EQ(GetViewMinimumValue(), 0.25);
  PrefsViewDisplay back;
  // Gathering must leave these three options alone, so they get known values here and the same
  // ones in the expected block.
  back.optionC = true, back.optionF = false, back.optionG = false;
  PrefsDisplayColours backColours{};
  ViewDisplay_GatherPrefs(back, backColours);
  PrefsViewDisplay expected = d;
  expected.optionC = true, expected.optionF = false, expected.optionG = false;
  EXPECT_EQ(back, expected);
  EXPECT_EQ(backColours, colours);
  SetViewMinimumValue(minimum);
}

}  // namespace
