#include "animator/palettes/size_palettes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "animator/palettes/palette_menu.h"
#include "animator/rigging/ik_handle_display_services.h"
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

// The IK handles' four display values, 8, 3, 6, 1 at first.
struct IKHandleValues : IKHandleDisplayServices {
  void IKHandleDisplaySettings(float out[4]) override { std::copy(values.begin(), values.end(), out); }
  void IKHandleSetDisplaySettings(const float in[4]) override { std::copy(in, in + 4, values.begin()); }
  std::array<float, 4> values{8, 3, 6, 1};
};

// Each icon palette edits its own owner's values: the size slider's top
// and the value it moves differ by kind (the effector's icon size is the
// first of group 7 and reaches 200).  The other owners keep theirs.
TEST_F(SizePalettes, EachIconPaletteSetsItsOwnersSizeAndLineWidth) {
  IKHandleValues handles;
  IKHandleDisplay::Install(&handles);
  struct Case {
    const char* name;
    TWPalette* (*create)();
    std::int32_t kind;
    int group;  // 0: the IK handles
    std::size_t sizeAt;
    float slidTo150;
  } cases[] = {
      {"light", [] { return static_cast<TWPalette*>(LightIconPaletteCreate()); }, 1101, 5, 1, 10},
      {"camera", [] { return static_cast<TWPalette*>(CameraIconPaletteCreate()); }, 1102, 6, 1, 10},
      {"effector", [] { return static_cast<TWPalette*>(EffectorIconPaletteCreate()); }, 1103, 7, 0, 150},
      {"IK handle", [] { return static_cast<TWPalette*>(IKHandleIconPaletteCreate()); }, 1104, 0, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owners.sizes.clear();
    owners.IconSizes(7)[0] = 1;  // the effector group's first value
    handles.values = {8, 3, 6, 1};
    TWPalette* palette = c.create();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(FindPaletteOfKind(c.kind), palette);
    const auto values = [&] {
      const float* v = c.group ? owners.IconSizes(c.group) : handles.values.data();
      return std::array<float, 4>{v[0], v[1], v[2], v[3]};
    };
    const std::array<float, 4> before = values();
    palette->Show();
    EXPECT_FLOAT_EQ(std::stof(Field(palette, 5)), before[c.sizeAt]);
    Dialog_SetSliderValue(palette, 3, 150, false);
    palette->DoControl(palette->ViewMngr().FindViewById(3));
    std::array<float, 4> expected = before;
    expected[c.sizeAt] = Dialog_GetSliderValue(palette, 3);
    EXPECT_NEAR(expected[c.sizeAt], c.slidTo150, 0.6);
    EXPECT_EQ(TakePosted(2), 1) << "the views hear of the slider";
    Type(palette, 8, "4");
    expected[3] = 4;
    EXPECT_EQ(values(), expected);
    for (int other : {5, 6, 7})
      if (other != c.group) EXPECT_FLOAT_EQ(owners.IconSizes(other)[3], 1) << "group " << other;
    if (c.group) EXPECT_EQ(handles.values, (std::array<float, 4>{8, 3, 6, 1}));
    EXPECT_EQ(TakePosted(2), 1) << "and of the field";
    palette->Hide();
  }
  IKHandleDisplay::Install(nullptr);
  TWPalette* handlesPalette = GetIKHandleIconPalette();
  Type(handlesPalette, 5, "7");
  EXPECT_EQ(TakePosted(2), 0) << "without the IK handles' owner nothing is stored";
}

// Sizes that are no numbers (a damaged preferences file) show as each
// row's least; the slider moved from there stores numbers.
TEST_F(SizePalettes, SizesThatAreNoNumbersShowAsTheRowsLeast) {
  TWPaletteIconCamera* palette = CameraIconPaletteCreate();
  owners.sizes[6] = {8, std::numeric_limits<float>::quiet_NaN(), 6, std::numeric_limits<float>::infinity()};
  palette->Show();
  EXPECT_EQ(Field(palette, 5), "0");
  EXPECT_EQ(Field(palette, 8), "1");
  EXPECT_FLOAT_EQ(Dialog_GetSliderValue(palette, 3), 0);
  EXPECT_FLOAT_EQ(Dialog_GetSliderValue(palette, 7), 1);
  Dialog_SetSliderValue(palette, 3, 4, false);
  Track(palette, 3, 1);
  EXPECT_NEAR(owners.sizes[6][1], 4, 0.11);
  EXPECT_TRUE(std::isinf(owners.sizes[6][3])) << "the row not moved keeps its value";
}

}  // namespace
