#include "animator/palettes/size_palettes.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "animator/palettes/palette_menu.h"
#include "animator/scene/change_queue.h"
#include "animator/shell/dialog_helpers.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/fw_string.h"
#include "framework/controls/edit_text.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

// The 'icon' block's owners: four sizes per group, 8, 3, 6, 1 at first.
class IconOwners : public PrefsIconOwnerServices {
 public:
  float* IconSizes(int group) override {
    auto [at, made] = sizes.try_emplace(group, std::array<float, 4>{8, 3, 6, 1});
    return at->second.data();
  }
  std::map<int, std::array<float, 4>> sizes;
};

class SizePalettes : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    new FWApp;
    PrefsIconOwners::Install(&owners);
    ChangeQueue_Clear();
  }
  void TearDown() override {
    PrefsIconOwners::Install(nullptr);
    ChangeQueue_Clear();
    ShellTest::TearDown();
  }
  int TakePosted(std::int32_t code) {
    int n = 0;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) n += m.code == code;
    return n;
  }
  static std::string Field(FWWindow* palette, std::int32_t id) {
    FWDynamicString text;
    Dialog_GetFieldString(palette, id, &text);
    return text.CString();
  }
  static void Type(FWWindow* palette, std::int32_t id, const char* text) {
    FWSetEditTextString(palette, id, FWDynamicString(text), nullptr);
    palette->DoControl(palette->ViewMngr().FindViewById(id));
  }
  static void Track(FWWindow* palette, std::int32_t slider, std::int32_t phase) {
    palette->DoControlTracking(palette->ViewMngr().FindViewById(slider), reinterpret_cast<FWEvent*>(&phase));
  }
  IconOwners owners;
};

TEST_F(SizePalettes, TheManipulatorPaletteSetsAllThreeHandlesAndKeepsTheFirstValue) {
  TWPaletteManipulator* palette = ManipulatorPaletteCreate();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(FindPaletteOfKind(kManipulatorPaletteKind), palette);
  palette->Show();
  EXPECT_EQ(Field(palette, 8), "3");
  EXPECT_EQ(Field(palette, 5), "6");
  EXPECT_EQ(Field(palette, 11), "1");
  EXPECT_NEAR(Dialog_GetSliderValue(palette, 3), 6, 0.6);

  Dialog_SetSliderValue(palette, 3, 50, false);
  const float slid = Dialog_GetSliderValue(palette, 3);
  ASSERT_NEAR(slid, 50, 0.6);
  palette->DoControl(palette->ViewMngr().FindViewById(3));
  for (int group : {1, 2, 3, 4}) {
    SCOPED_TRACE(group);
    EXPECT_EQ(owners.sizes[group], (std::array<float, 4>{8, 3, slid, 1}));
  }
  EXPECT_FLOAT_EQ(std::stof(Field(palette, 5)), slid);
  EXPECT_EQ(TakePosted(2), 1);
  EXPECT_EQ(std::vector<float>(owners.IconSizes(5), owners.IconSizes(5) + 4), (std::vector<float>{8, 3, 6, 1}))
      << "no icon changes";
}

TEST_F(SizePalettes, AnIconSliderDraggedShowsItsValueAndStoresOnlyChanges) {
  TWPaletteIconLight* palette = LightIconPaletteCreate();
  ASSERT_NE(palette, nullptr);
  palette->Refresh();
  Track(palette, 3, 0);
  Dialog_SetSliderValue(palette, 3, 4.5f, false);
  const float slid = Dialog_GetSliderValue(palette, 3);
  Track(palette, 3, 1);
  EXPECT_FLOAT_EQ(std::stof(Field(palette, 5)), slid);
  EXPECT_EQ(owners.sizes[5], (std::array<float, 4>{8, slid, 6, 1}));
  EXPECT_EQ(TakePosted(2), 1);
  Track(palette, 3, 1);
  EXPECT_EQ(TakePosted(2), 0) << "the same value again";
  Track(palette, 3, 2);
  EXPECT_EQ(std::vector<float>(owners.IconSizes(6), owners.IconSizes(6) + 4), (std::vector<float>{8, 3, 6, 1}))
      << "the camera's icons stay";
}

TEST_F(SizePalettes, ATypedSizeIsKeptAsTypedNegativeAsZeroAndANumberPastAFloatAsNothing) {
  TWPaletteIconCamera* palette = CameraIconPaletteCreate();
  ASSERT_NE(palette, nullptr);
  palette->Refresh();
  Type(palette, 5, "25");
  EXPECT_FLOAT_EQ(owners.sizes[6][1], 25) << "beyond the slider's 10";
  Type(palette, 8, "-2");
  EXPECT_FLOAT_EQ(owners.sizes[6][3], 0);
  EXPECT_EQ(Field(palette, 8), "0");
  ChangeQueue_Clear();
  Type(palette, 5, "1e99");
  EXPECT_FLOAT_EQ(owners.sizes[6][1], 25);
  EXPECT_EQ(Field(palette, 5), "25") << "the kept value comes back";
  EXPECT_EQ(TakePosted(2), 0);
}

TEST_F(SizePalettes, ThePalettesSubmenuNamesTheManipulatorAndIconPalettes) {
  ManipulatorPaletteCreate();
  CameraIconPaletteCreate();
  const std::int32_t kinds[] = {0, 1100, 1101, 1102, 1103, 1104, 0};
  for (std::int16_t item = 0; item <= 6; ++item) EXPECT_EQ(PaletteMenu_KindOfSubmenuItem(item), kinds[item]);
  PaletteMenu_Run(PaletteMenu_KindOfSubmenuItem(3), false);
  EXPECT_TRUE(GetCameraIconPalette()->IsVisible());
  EXPECT_FALSE(GetManipulatorPalette()->IsVisible());
  PaletteMenu_Run(PaletteMenu_KindOfSubmenuItem(3), false);
  EXPECT_FALSE(GetCameraIconPalette()->IsVisible());
}

}  // namespace
