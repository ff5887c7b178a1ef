// The camera window's view element menu and the strip's Take Snapshot
// menu, built from the program's resources.
#include "animator/views/view_element_popup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animator/media/image_output_spec.h"
#include "animator/scene/camera_light_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/labels.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/views/tests/light_record_routines.h"
#include "animator/views/snapshot_popup.h"
#include "animator/views/view_element.h"
#include "base/fw_string.h"
#include "base/files/resource_file.h"
#include "framework/menu_resources.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"

namespace {

class ViewElementPopupTest : public scene_test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    resources_ = scene_test::OpenProgramResources();
    ASSERT_GT(resources_, 0);
    ASSERT_TRUE(Label_LoadTables());
    Element_SetKindRoutines(kKindLight, &lightRoutines);
    ViewElement_Reset();
  }
  void TearDown() override {
    ViewElement_Reset();
    if (resources_ > 0) CloseResourceFile(resources_);
    SceneTest::TearDown();
  }
  Element* Named(std::int32_t kind, const char* name, std::int32_t label) {
    Element* e = Add(kind);
    Element_SetName(e, FWStr<31>(name));
    Element_SetLabel(e, label);
    return e;
  }
  Element* Light(std::int32_t type, const char* name, std::int32_t label) {
    Element* e = Named(kKindLight, name, label);
    Light_Record(e)->type = type;
    return e;
  }
  static std::unique_ptr<FWPopupMenu> Menu(std::int32_t id = 250) {
    FWMenuResourceTable table;
    std::int32_t count = 0;
    const OpItemRecord* records = FWReadMenuResource(id, table, count, nullptr, nullptr, true);
    if (!records) return nullptr;
    return std::make_unique<FWPopupMenu>(new FWOpMenu(id, records, count), true);
  }
  LightRecordRoutines lightRoutines;
  int resources_ = 0;
};

// Cameras and the lights that can be looked through, in scene order: the
// first takes over the resource's entry, each entry shows its name, kind
// icon and label colour, and only the current view element is checked.
TEST_F(ViewElementPopupTest, TheMenuListsWhatCanBeLookedThroughAndChecksTheCurrentOne) {
  Named(kKindGroup, "Box", 1);
  Element* front = Named(kKindCamera, "Front", 2);
  Element* spot = Light(kLightSpot, "Key", 7);
  Light(kLightAmbient, "Fill", 3);
  Element* back = Named(kKindCamera, "Back", 11);
  SetViewElement(back);
  std::unique_ptr<FWPopupMenu> popup = Menu();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->GetMenu()->CountItems(), 1);
  ViewElementFillEntries(popup.get());
  FWOpMenu* menu = popup->GetMenu();
  struct Expected {
    const char* text;
    std::int32_t icon;
    std::int32_t label;
    bool checked;
    // The scene keeps the elements of a kind together, cameras first.
  } expected[] = {{"Front", 501, 2, false}, {"Back", 501, 11, true}, {"Key", 511, 7, false}};
  ASSERT_EQ(menu->CountItems(), 3);
  EXPECT_NE(Label_GetColor(2, false), Label_GetColor(7, false)) << "the labels must tell the entries apart";
  for (std::int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const FWUserOp& entry = *menu->GetItem(i);
    EXPECT_EQ(std::string(entry.Text().CString()), expected[i].text);
    EXPECT_EQ(entry.iconId, expected[i].icon);
    EXPECT_NE(entry.icon, nullptr) << "the icon is in the resources";
    EXPECT_EQ(entry.color.Word(), Label_GetColor(expected[i].label, false));
    EXPECT_EQ((entry.flags & kOpChecked) != 0, expected[i].checked);
    EXPECT_EQ(entry.command & 0xffff, i + 1);
  }
  EXPECT_EQ(menu->flags & kOpIconless, 0u) << "room is made for the icons";

  EXPECT_TRUE(ViewElementChoose(3));
  EXPECT_EQ(GetViewElement(), spot);
  EXPECT_TRUE(ViewElementChoose(1));
  EXPECT_EQ(GetViewElement(), front);
  for (std::int32_t none : {0, 4, -1}) {
    EXPECT_FALSE(ViewElementChoose(none)) << none;
    EXPECT_EQ(GetViewElement(), front);
  }
}

// Without anything to look through the resource's entry stays, and
// choosing it changes nothing.
TEST_F(ViewElementPopupTest, AnEmptySceneKeepsTheResourcesEntryAndItsCommandDoesNothing) {
  Light(kLightAmbient, "Fill", 3);
  std::unique_ptr<FWPopupMenu> popup = Menu();
  ASSERT_NE(popup, nullptr);
  const std::string before = popup->GetMenu()->GetItem(0)->Text().CString();
  ViewElementFillEntries(popup.get());
  ASSERT_EQ(popup->GetMenu()->CountItems(), 1);
  EXPECT_EQ(std::string(popup->GetMenu()->GetItem(0)->Text().CString()), before);
  EXPECT_FALSE(ViewElementChoose(1));
  EXPECT_EQ(GetViewElement(), nullptr);
  ViewElementFillEntries(nullptr);
}

// The camera's output settings, region on or off.
struct Output : CameraLightServices {
  int CameraBuildMatrix(Element*, const double*, const double*, double) override { return 0; }
  int LightBuildMatrix(Element*, const double*, const double*, double) override { return 0; }
  void CameraGetImageOutputSpec(Element*, ImageOutputSpec* out) override { *out = settings; }
  ImageOutputSpec settings;
};

// The other windows offer the view as it is and at the output size; the
// camera window the output rectangle too while its camera renders a
// region; the snapshots of a dragged area are the camera window's, that of
// the output region also only with a region.
TEST_F(ViewElementPopupTest, TakeSnapshotOffersTheEntriesOfItsWindow) {
  Output output;
  CameraLights::Install(&output);
  SetViewElement(Named(kKindCamera, "Front", 0));
  struct Case {
    const char* name;
    std::int32_t windowKind;
    bool region;
    std::vector<bool> enabled;
  } cases[] = {
      {"front window", 2, false, {true, true, false, false, false, false}},
      {"front window, region on", 2, true, {true, true, false, false, false, false}},
      {"camera window", 4, false, {true, true, false, true, true, false}},
      {"camera window, region on", 4, true, {true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    output.settings.outputFlags = c.region ? 1u << kOutputRegion : 0u;
    std::unique_ptr<FWPopupMenu> popup = Menu(255);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetMenu()->CountItems(), 6);
    // Every entry starts the other way, so each one is set.
    for (std::int32_t i = 0; i < 6; ++i) popup->GetMenu()->SetItemEnabled(i, !c.enabled[std::size_t(i)]);
    SnapshotPopupEnableEntries(popup.get(), c.windowKind);
    for (std::int32_t i = 0; i < 6; ++i)
      EXPECT_EQ((popup->GetMenu()->GetItem(i)->flags & kOpDisabled) == 0, c.enabled[std::size_t(i)]) << "entry " << i;
  }
  for (std::int32_t none : {0, 7}) EXPECT_FALSE(SnapshotPopupChoose(2, none)) << none;
  SnapshotPopupEnableEntries(nullptr, 4);
  CameraLights::Install(nullptr);
}

}  // namespace
