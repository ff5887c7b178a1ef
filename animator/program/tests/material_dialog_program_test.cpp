// The material dialog in the running program: reached through the program's
// material-dialog slot as the layout grid and the editor door reach it, a
// base-colour amount typed into it darkens both groups linked to the
// material, and the project saved and opened again keeps the value and
// renders both as dark.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/files/project_operations.h"
#include "animator/materials/material_dialog_services.h"
#include "animator/materials/surfaces/material_dialog/material_dialog.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/materials/surfaces/surface_records.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "framework/controls/edit_text.h"
#include "framework/view_manager.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using rendered_scene::Rgb;

class MaterialDialogInProgram : public rendered_scene::RenderedSceneTest {
 protected:
  void AdjustOutput(ImageOutputSpec& output) override { output.qualityLevel = 7; }
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "material.prj").c_str()))) << LastAlert();
    UseTestOutput();
    gProjectTime.rangeMode = 3;  // the current frame only
    // The start-up list makes the dialog; the fixture's program may not have
    // run that step.
    if (!MaterialDialog()) {
      ASSERT_TRUE(InitMaterialDialog());
      made_ = true;
    }
  }
  void TearDown() override {
    if (made_) DestroyMaterialDialog();
    RenderedSceneTest::TearDown();
  }
  Element* Cube(const char* name) {
    return Import(name, [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 2); });
  }
  static double Amount(Element* material) {
    double v = -1;
    ChannelList_ValueAt(Element_GetChannels(material), 2210, 0.0, ValueTypeDouble, &v);
    return v;
  }
  // The runs of the row where the picture is red (the material's colour,
  // lit or darkened), as their middle columns.
  static std::vector<int> RedRuns(const Rgb& picture, int row) {
    std::vector<int> middles;
    for (int x = 0; x < picture.width;) {
      const auto red = [&](int at) {
        const std::uint8_t* p = picture.At(at, row);
        return p[0] > 40 && p[0] > 2 * p[1] + 10 && p[0] > 2 * p[2] + 10;
      };
      if (!red(x)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < picture.width && red(x)) ++x;
      if (x - start >= 4) middles.push_back((start + x) / 2);
    }
    return middles;
  }
  bool made_ = false;
};

TEST_F(MaterialDialogInProgram, AnAmountTypedInTheDialogDarkensBothLinkedGroupsAndIsSaved) {
  MapsOff();
  Element* left = Cube("left.fact");
  Element* right = Cube("right.fact");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // Apart across the camera's view, so that each shows on its own.
  SetThree(left, 1010, 0, 0, 1.5);
  SetThree(right, 1010, 0, 0, -1.5);
  AimCameraAtOrigin();
  Element* material = Element_Create(kKindMaterial);
  Element_AddToScene(material);
  SetColour(material, 2010, 255, 0, 0);
  Surface_SetFlgc(material, 1 << 7);
  ASSERT_TRUE(GroupsLinkMaterial(material, {left, right})) << LastAlert();
  const Rgb before = RenderFrameZero();
  ASSERT_EQ(before.width, 320);
  const std::vector<int> groups = RedRuns(before, 120);
  ASSERT_EQ(groups.size(), 2u) << "both cubes red in the middle row";
  // Each group's red is darker in the picture than it was.
  const auto expectDarker = [&](const Rgb& picture, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(picture.width, 320);
    for (int x : groups) {
      const std::uint8_t* was = before.At(x, 120);
      const std::uint8_t* now = picture.At(x, 120);
      EXPECT_LT(now[0] + 20, was[0]) << "red at " << x << ": " << int(was[0]) << " then " << int(now[0]);
    }
  };

  MaterialDialogServices* slot = MaterialDialogs::Get();
  ASSERT_NE(slot, nullptr) << "the program installs the dialog's slot";
  slot->OpenMaterialDialogFor(material);
  DFWDialogMaterial* d = MaterialDialog();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->IsVisible());
  ASSERT_EQ(MaterialDialogElement(), material);
  FWSetEditTextString(d, 12, FWStr<255>("0.5"), nullptr);
  d->HandleControl(d->ViewMngr().FindViewById(12));
  EXPECT_NEAR(Amount(material), 0.5, 1e-6);

  expectDarker(RenderFrameZero(), "after the edit");

  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  CloseMaterialDialog();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  Element* reopened = Element_FirstOfKind(kKindMaterial);
  ASSERT_NE(reopened, nullptr);
  EXPECT_NEAR(Amount(reopened), 0.5, 1e-6);
  std::int32_t linked = 0;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    linked += Group_GetLinkedMaterial(g) == reopened;
  EXPECT_EQ(linked, 2);
  UseTestOutput();
  expectDarker(RenderFrameZero(), "after the project was opened again");
}

// Buttons 272 and 273 on a group linked in mode 2: the pull gives the
// group the material's surface, which the render shows; the push gives the
// material the group's.
TEST_F(MaterialDialogInProgram, PullRendersTheGroupInTheMaterialsColourAndPushGivesTheMaterialTheGroups) {
  MapsOff();
  Element* cube = Cube("cube.fact");
  ASSERT_NE(cube, nullptr);
  AimCameraAtOrigin();
  Element* material = Element_Create(kKindMaterial);
  Element_AddToScene(material);
  SetColour(material, 2010, 255, 0, 0);
  Surface_SetFlgc(material, 1 << 7);
  SetColour(cube, 2010, 0, 0, 255);
  ASSERT_TRUE(GroupsLinkMaterial(material, {cube})) << LastAlert();
  Group_SetMaterialLinkMode(cube, 2);
  Surface_SetFlgc(cube, 1 << 7);  // the group's own base colour
  const auto centre = [&](const char* when) {
    SCOPED_TRACE(when);
    const Rgb picture = RenderFrameZero();
    EXPECT_EQ(picture.width, 320);
    std::vector<int> rgb{0, 0, 0};
    if (picture.width == 320)
      for (int i = 0; i < 3; ++i) rgb[std::size_t(i)] = picture.At(160, 120)[i];
    return rgb;
  };
  const std::vector<int> own = centre("the group's own colour");
  EXPECT_GT(own[2], own[0] + 40) << own[0] << "," << own[1] << "," << own[2];

  MaterialDialogs::Get()->OpenMaterialDialogFor(cube);
  DFWDialogMaterial* d = MaterialDialog();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(MaterialDialogElement(), cube);
  d->DoControl(d->ViewMngr().FindViewById(272));
  const std::vector<int> pulled = centre("pulled from the material");
  EXPECT_GT(pulled[0], pulled[2] + 40) << pulled[0] << "," << pulled[1] << "," << pulled[2];

  SetColour(cube, 2010, 0, 255, 0);
  d->DoControl(d->ViewMngr().FindViewById(273));
  MaterialRecord r;
  Surface_ReadRecord(&r, material, 0);
  EXPECT_GT(r.refc.green, 0.9f);
  EXPECT_LT(r.refc.red, 0.1f);
  CloseMaterialDialog();
}

}  // namespace
