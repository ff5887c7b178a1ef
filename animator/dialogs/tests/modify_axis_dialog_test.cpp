/*
 * Checks the axis operations on groups at two levels: ModAxis_ApplyToSelection called with an
 * operation code, and the dialog's buttons and boxes passed to DoControl. A test gives groups
 * known bounds, applies operations and compares the axis matrix and the extent's corners with what
 * they were before. Operations act on the selection, so a group has to be selected first and
 * cleared out before the next round. ModAxisOptions is shared by the operations and the dialog;
 * SetUp resets it, and tests that need an option set it before they open the dialog or apply a
 * code.
 */
#include "animator/dialogs/modify_axis_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/dialogs/tests/undo_scene_fixture.h"
#include "animator/display/drawing/region.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/selection.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/math/matrix.h"
#include "framework/controls/check_box.h"
#include "base/tests/resource_test_files.h"
#include "framework/view.h"
#include "framework/view_manager.h"

namespace {

// Groups with off-origin bounds in a scene whose edits are recorded into a
// real undo ring; the dialog itself runs on the headless screen.
class ModifyAxisTest : public UndoSceneTest {
 protected:
  void SetUp() override {
    UndoSceneTest::SetUp();
    ModAxis_ResetOptions();
    Drain();
  }

  // A group whose bounds span 2..4, 10..12, -6..-2 (centre 3, 11, -4),
  // selected.
  Element* OffOriginGroup() {
    Element* g = Add(kKindGroup);
    RegionSetBox(&Group_Record(g)->source.extent, 2, 10, -6, 4, 12, -2);
    Selection_Add(g);
    return g;
  }
  // Read from a copy of the element's matrix cache, so a matrix kept from before an operation does
  // not change with the group.
  static Atlas::Matrix4 Axis(Element* g) {
    TransformRecord cache;
    Element_CopyMatrixCache(g, &cache);
    Atlas::Matrix4 m;
    TransformGetMatrix1(&cache, &m);
    return m;
  }
  static RegionBox Bounds(Element* g) { return Group_Record(g)->source.extent; }
  // Compares bytes, which is stricter than a tolerance and even tells 0.0 from -0.0. Undo has to
  // put back the stored numbers; computing them again with a rounding error would fail.
  static bool SameBytes(const Atlas::Matrix4& a, const Atlas::Matrix4& b) { return !std::memcmp(&a, &b, sizeof a); }
  static bool SameBytes(const RegionBox& a, const RegionBox& b) { return !std::memcmp(&a, &b, sizeof a); }
  static void Centre(Element* g, double c[3]) { RegionGetCenter(Bounds(g), c); }
};

TEST_F(ModifyAxisTest, AboutItsCentreAGroupKeepsItsCentreAndOneUndoRestoresMatrixAndBounds) {
  for (std::int32_t code = 1; code <= 6; ++code) {
    Element* g = OffOriginGroup();
    // A first operation leaves an axis matrix that is not the identity.
    ModAxis_ApplyToSelection(4);
    const Atlas::Matrix4 axisBefore = Axis(g);
    const RegionBox boundsBefore = Bounds(g);
    ModAxis_ApplyToSelection(code);
    double c[3] = {};
    Centre(g, c);
    EXPECT_NEAR(c[0], 3, 1e-6) << code;
    EXPECT_NEAR(c[1], 11, 1e-6) << code;
    EXPECT_NEAR(c[2], -4, 1e-6) << code;
    // Codes 1 to 3 must change the matrix. For 4 to 6 the test asks only that the centre stays and
    // the undo is exact.
    if (code >= 1 && code <= 3) {
      EXPECT_FALSE(SameBytes(Axis(g), axisBefore)) << code;
    }
    // Takes back the second operation alone, so the expected state is the one after code 4, not
    // the untouched group.
    Undo_PerformStep();
    EXPECT_TRUE(SameBytes(Axis(g), axisBefore)) << code;
    EXPECT_TRUE(SameBytes(Bounds(g), boundsBefore)) << code;
    // Without this the next round's operations would also reach the old group.
    Selection_Clear();
    Element_RemoveFromScene(g, false);
  }
}

TEST_F(ModifyAxisTest, ResetAfterASequenceGivesBackTheBoundsAndTheIdentity) {
  for (std::uint32_t options : {0u, 1u}) {
    ModAxisOptions = options;
    Element* g = OffOriginGroup();
    const RegionBox boundsBefore = Bounds(g);
    // The reset has to take back four operations at once, whichever way option bit 0 stands.
    for (std::int32_t code : {1, 5, 3, 6}) ModAxis_ApplyToSelection(code);
    ModAxis_ApplyToSelection(0);
    EXPECT_TRUE(Atlas::MatrixIsIdentity(Axis(g))) << options;
    // The corners have been transformed there and back, so they are compared within 1e-5 and not
    // by bytes.
    for (int i = 0; i < 8; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(Bounds(g).corners[i][k], boundsBefore.corners[i][k], 1e-5) << options;
    Selection_Clear();
    Element_RemoveFromScene(g, false);
  }
}

TEST_F(ModifyAxisTest, WithSeveralGroupsSelectedOnePressChangesAllInOneUndoStep) {
  Element* a = OffOriginGroup();
  Element* b = Add(kKindGroup);
  // Centred at (2, 0, 0), away from the first group's (3, 11, -4), so the two groups have
  // different centres to work about.
  RegionSetBox(&Group_Record(b)->source.extent, -1, -1, -1, 5, 1, 1);
  Selection_Add(b);
  const RegionBox aBefore = Bounds(a), bBefore = Bounds(b);
  const std::int32_t depth = Undo_Depth();
  ModAxis_ApplyToSelection(2);
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_FALSE(Atlas::MatrixIsIdentity(Axis(a)));
  EXPECT_FALSE(Atlas::MatrixIsIdentity(Axis(b)));
  Undo_PerformStep();
  EXPECT_TRUE(Atlas::MatrixIsIdentity(Axis(a)));
  EXPECT_TRUE(Atlas::MatrixIsIdentity(Axis(b)));
  EXPECT_TRUE(SameBytes(Bounds(a), aBefore));
  EXPECT_TRUE(SameBytes(Bounds(b), bBefore));
}

TEST_F(ModifyAxisTest, NothingIsAppliedWithoutASelectedGroup) {
  // In the scene and with bounds of its own, but not selected.
  Element* g = Add(kKindGroup);
  RegionSetBox(&Group_Record(g)->source.extent, 2, 10, -6, 4, 12, -2);
  const std::int32_t depth = Undo_Depth();
  ModAxis_ApplyToSelection(1);
  EXPECT_TRUE(Atlas::MatrixIsIdentity(Axis(g)));
  EXPECT_EQ(Undo_Depth(), depth);
}

// The dialog's buttons on the headless screen: buttons 3 (swap) and 10
// (mirror) pressed twice give back matrix and bounds, with and without the
// own-origin box; box 12 sets bit 0.
class ModifyAxisDialogTest : public ModifyAxisTest {
 protected:
  void SetUp() override {
    ModifyAxisTest::SetUp();
    screen_.Start();
    ModAxis_Create();
    ASSERT_NE(ModAxis_Dialog(), nullptr);
  }
  void TearDown() override {
    ModAxis_Destroy();
    screen_.Stop();
    ModifyAxisTest::TearDown();
  }
  static void Press(std::int32_t item) {
    DFWDialogModAxis* d = ModAxis_Dialog();
    FWView* view = d->ViewMngr().FindViewById(item);
    // A fatal failure here returns from Press alone; the calling test goes on.
    ASSERT_NE(view, nullptr) << item;
    d->DoControl(view);
  }
  HeadlessDialogScreen screen_;
};

TEST_F(ModifyAxisDialogTest, ButtonsThreeAndTenTwiceGiveBackMatrixAndBounds) {
  for (bool ownOrigin : {false, true}) {
    for (std::int32_t button : {3, 10}) {
      Element* g = OffOriginGroup();
      ModAxisOptions = ownOrigin ? 1 : 0;
      ModAxis_Open();
      const Atlas::Matrix4 axisBefore = Axis(g);
      const RegionBox boundsBefore = Bounds(g);
      Press(button);
      // The first press must change something, or two presses would give back the old state by
      // doing nothing.
      EXPECT_FALSE(SameBytes(Axis(g), axisBefore)) << button;
      Press(button);
      EXPECT_TRUE(SameBytes(Axis(g), axisBefore)) << button << ownOrigin;
      for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(Bounds(g).corners[i][k], boundsBefore.corners[i][k], 1e-5) << button << ownOrigin;
      Selection_Clear();
      Element_RemoveFromScene(g, false);
    }
  }
}

TEST_F(ModifyAxisDialogTest, TheBoxesSetTheOptionBitsAndOpeningShowsThem) {
  Element* g = OffOriginGroup();
  (void)g;
  // Bit 1 alone: box 13 must open ticked and box 12 clear. Ticking box 12 then adds bit 0, and 2 |
  // 1 gives 3.
  ModAxisOptions = 2;
  ModAxis_Open();
  EXPECT_FALSE(FWGetCheckBoxValue(ModAxis_Dialog(), 12));
  EXPECT_TRUE(FWGetCheckBoxValue(ModAxis_Dialog(), 13));
  FWSetCheckBoxValue(ModAxis_Dialog(), 12, true, nullptr);
  Press(12);
  EXPECT_EQ(ModAxisOptions, 3u);
}

}  // namespace
