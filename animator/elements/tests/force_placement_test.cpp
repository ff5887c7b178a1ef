// The force tool of the views: a click and a dragged rectangle, undone in
// one step, and a failure shown with the creation alert.
#include "animator/elements/force_placement.h"

#include <gtest/gtest.h>

#include "animator/elements/tests/placement_test_support.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/rigging/force_element.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"

namespace {

// Runs the force tool in placement views with the force kind installed, checking where a force
// lands, its scale and how creation fails. The fixture installs the kind after the base set-up and
// deletes the elements before removing it, so no force outlives its kind. ExpectScale wants the
// same number in all three scale channels, as a force is scaled evenly.
class ForcePlacementTest : public placement_test::PlacementTest {
 protected:
  void SetUp() override {
    placement_test::PlacementTest::SetUp();
    Forces_Install();
  }
  void TearDown() override {
    ElementList_DeleteAll();
    Forces_Uninstall();
    placement_test::PlacementTest::TearDown();
  }
  static void ExpectScale(Element* e, double s, const char* what) {
    for (std::int32_t id : {1200, 1210, 1220}) EXPECT_EQ(Scalar(e, id), s) << what << " channel " << id;
  }
};

TEST_F(ForcePlacementTest, AClickMakesAForceOfScaleOneAtTheSnappedPoint) {
  ViewOfKind(3, true);
  Element* force = ForceCreateAtPoint(nullptr, FWPoint(3, 5));  // (v, h)
  ASSERT_NE(Force_Record(force), nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindForce), 1);
  ExpectAt(force, 6, 4, 0, "snapped from (5, 3)");
  ExpectScale(force, 1, "click");
}

TEST_F(ForcePlacementTest, ADragIsCentredAndScaledByTheLargerSideInTheViewsPlaneInOneUndoStep) {
  ViewOfKind(1);
  Element* force = ForceCreateInRect(nullptr, FWRect(0, 0, 2, 6));
  ASSERT_NE(force, nullptr);
  // The middle of 2 by 6 is (1, 3), which view kind 1 puts on x and z; the scale is the larger
  // side, 6.
  ExpectAt(force, 1, 0, 3, "top, 2 by 6");
  ExpectScale(force, 6, "top, 2 by 6");
  Undo_PerformStep();
  // One step removes the force together with its position and scale.
  EXPECT_EQ(Element_CountOfKind(kKindForce), 0);
}

TEST_F(ForcePlacementTest, WithoutTheForceKindNothingIsMadeAndTheUserIsTold) {
  project_test::FeedbackScope feedback;
  // TearDown uninstalls again, so a second call must do no harm.
  Forces_Uninstall();
  ViewOfKind(3);
  EXPECT_EQ(ForceCreateAtPoint(nullptr, FWPoint(1, 1)), nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindForce), 0);
  ASSERT_EQ(feedback.feedback.alerts.size(), 1u);
  EXPECT_EQ(feedback.feedback.alerts[0].second, "The element could not be made.");
}

}  // namespace
