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
#include "linked_cubes_scene.h"

namespace {

namespace fs = std::filesystem;
using rendered_scene::Rgb;

class MaterialDialogInProgram : public rendered_scene::LinkedCubesTest {
 protected:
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
  bool made_ = false;
};

TEST_F(MaterialDialogInProgram, AnAmountTypedInTheDialogDarkensBothLinkedGroupsAndIsSaved) {
  Element* material = MakeLinkedCubes();
  ASSERT_NE(material, nullptr);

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

  ExpectBothDarker(RenderFrameZero(), "after the edit");

  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  CloseMaterialDialog();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  Element* reopened = Element_FirstOfKind(kKindMaterial);
  ASSERT_NE(reopened, nullptr);
  EXPECT_NEAR(Amount(reopened), 0.5, 1e-6);
  EXPECT_EQ(GroupsLinkedTo(reopened), 2);
  UseTestOutput();
  ExpectBothDarker(RenderFrameZero(), "after the project was opened again");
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
