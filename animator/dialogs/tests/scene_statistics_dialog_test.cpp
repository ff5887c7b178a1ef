// The scene statistics box: the numbers it shows, and Escape closing it.
#include "animator/dialogs/scene_statistics_dialog.h"

#include <map>
#include <string>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/scene/tests/scene_test_support.h"
#include "framework/controls/control_access.h"
#include "framework/controls/static_text.h"

namespace {

class SceneStatisticsTest : public DialogScreenTest<scene_test::SceneTest> {
 protected:
  // The statistics as shown, by item, after which Escape closes the box.
  std::map<int, std::string> Shown() {
    std::map<int, std::string> shown;
    DialogClicker clicker;
    clicker.LookNext(
        [&](FWWindow* dialog) {
          for (int item : {12, 13, 14, 15, 16, 17, 19, 23, 24, 31, 32, 33, 34, 35})
            if (auto* text = FWFindControl<StaticText>(dialog, item)) shown[item] = text->GetLabelText().CString();
        },
        [&] { Key(FWKey::kEscape); });
    ShowSceneStatistics();
    EXPECT_EQ(FWGetModalStack().count, 0);
    return shown;
  }
};

TEST_F(SceneStatisticsTest, LightsAndLightingStagesShareAnItemAndEachKindHasItsOwn) {
  for (int i = 0; i < 3; ++i) Add(kKindLight);
  Add(kKindLightingStage);
  Add(kKindCamera);
  Add(kKindGroup);
  Add(kKindGroup);
  const std::map<int, std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 14u);
  EXPECT_EQ(shown.at(12), "4");
  EXPECT_EQ(shown.at(15), "1");
  EXPECT_EQ(shown.at(13), "2");
  // Groups without a display mesh add no vertices or polygons.
  EXPECT_EQ(shown.at(23), "0");
  EXPECT_EQ(shown.at(24), "0");
  EXPECT_EQ(shown.at(16), "0");
}

TEST_F(SceneStatisticsTest, AnEmptySceneShowsZerosEverywhere) {
  const std::map<int, std::string> shown = Shown();
  ASSERT_EQ(shown.size(), 14u);
  for (const auto& [item, text] : shown) EXPECT_EQ(text, "0") << item;
}

}  // namespace
