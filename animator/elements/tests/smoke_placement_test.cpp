// The smoke tool of the views: a click and a dragged rectangle, undone in
// one step, and a failure shown as the smoke's alert.
#include "animator/elements/smoke_placement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/channels/channel_prefs.h"
#include "animator/display/drawing/region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_element.h"
#include "animator/elements/tests/placement_test_support.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_transform.h"
#include "animator/scene/transform_access.h"
#include "animator/scene/undo_ring.h"

namespace {

// Places smokes with the view tool, by a click or a dragged rectangle, and checks where the smoke
// lands, its scale, its removal by undo and the alert on failure. ViewOfKind must run before the
// placing call, since the kind of view decides which scene axes the rectangle maps to. The dragged
// size goes into the three scale channels, while the record's sizes and region stay a unit box
// about the origin; the shared check covers both sides of that split.
class SmokePlacementTest : public placement_test::PlacementTest {
 protected:
  static void ExpectScale(Element* e, double s, const char* what) {
    for (std::int32_t id : {1200, 1210, 1220}) EXPECT_EQ(Scalar(e, id), s) << what << " channel " << id;
    SmokeElement* k = SmokeRecord(e);
    for (double v : k->sizes) EXPECT_EQ(v, 1.0) << what;
    double box[6];
    RegionGetBoxDoubles(k->kindData.boxRegion, box);
    EXPECT_EQ(box[0], -0.5) << what;
    EXPECT_EQ(box[5], 0.5) << what;
  }
};

TEST_F(SmokePlacementTest, AClickMakesASmokeOfScaleOneAtTheSnappedPoint) {
  ViewOfKind(3, true);
  Element* smoke = PlaceSmokeAtPoint(nullptr, FWPoint(3, 5));  // (v, h)
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindSmoke), 1);
  ExpectAt(smoke, 6, 4, 0, "snapped from (5, 3)");
  ExpectScale(smoke, 1, "click");
}

TEST_F(SmokePlacementTest, ADragIsCentredAndScaledByTheLargerSideInTheViewsPlane) {
  struct Case {
    std::int32_t kind;
    FWRect rect;  // left, top, right, bottom
    double scale, centre[3];
    const char* what;
  };
  // The centre is the middle of the rectangle on the view's two axes and 0 on the third: for kind
  // 1, 0 to 2 by 0 to 6 gives x 1 and z 3, with scale 6. For kind 2 the scale is the vertical
  // side, 2, although the rectangle is 8 wide.
  const Case cases[] = {
      {3, FWRect(0, 0, 4, 2), 4, {2, 1, 0}, "front, 4 by 2"},
      {1, FWRect(0, 0, 2, 6), 6, {1, 0, 3}, "top, 2 by 6"},
      {2, FWRect(0, 0, 8, 2), 2, {4, 1, 0}, "a side view measures y only here"},
  };
  for (const Case& c : cases) {
    ViewOfKind(c.kind);
    Element* smoke = PlaceSmokeInRect(nullptr, c.rect);
    ASSERT_NE(smoke, nullptr) << c.what;
    ExpectAt(smoke, c.centre[0], c.centre[1], c.centre[2], c.what);
    ExpectScale(smoke, c.scale, c.what);
  }
}

TEST_F(SmokePlacementTest, OneUndoStepRemovesThePlacedSmoke) {
  ViewOfKind(3);
  ASSERT_NE(PlaceSmokeInRect(nullptr, FWRect(0, 0, 4, 2)), nullptr);
  // Checked before the undo, so that a count of 0 afterwards can only come from the undo step.
  ASSERT_EQ(Element_CountOfKind(kKindSmoke), 1);
  Undo_PerformStep();
  EXPECT_EQ(Element_CountOfKind(kKindSmoke), 0);
}

TEST_F(SmokePlacementTest, PositionModeTwoStoresTheSplitChannels) {
  AnimationPrefs().newPositionMode = 2;
  ViewOfKind(3);
  // The vertical comes first in the point, so 2 goes to x in 1030 and 6 to y in 1040.
  Element* smoke = PlaceSmokeAtPoint(nullptr, FWPoint(6, 2));
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(Scalar(smoke, 1030), 2);
  EXPECT_EQ(Scalar(smoke, 1040), 6);
}

TEST_F(SmokePlacementTest, WithoutTheSmokeKindNothingIsMadeAndTheUserIsTold) {
  project_test::FeedbackScope feedback;
  // With the kind taken away the smoke cannot be created, which leads to the alert. The feedback
  // scope has to exist before the placing call to collect it.
  Smoke_Uninstall();
  ViewOfKind(3);
  EXPECT_EQ(PlaceSmokeAtPoint(nullptr, FWPoint(1, 1)), nullptr);
  EXPECT_EQ(Element_CountOfKind(kKindSmoke), 0);
  ASSERT_EQ(feedback.feedback.alerts.size(), 1u);
  EXPECT_EQ(feedback.feedback.alerts[0].first, kAlertStop);
  EXPECT_EQ(feedback.feedback.alerts[0].second, "The smoke could not be made.");
}

}  // namespace
