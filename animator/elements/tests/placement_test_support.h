#pragma once
// A fixture's view whose window points resolve into the scene by its
// orientation, for the creation tools of the views.
#include <cmath>

#include "animator/elements/tests/smoke_test_support.h"
#include "animator/scene/element_transform.h"

namespace placement_test {

template <class Fixture>
class WithPlacementViews : public Fixture {
 protected:
  // Window points are (h, v); orientation 3 (front) resolves them to
  // (h, v, 0), 1 (top) to (h, 0, v); snapping rounds to even units.
  void ViewOfKind(std::int32_t kind, bool snap = false) {
    using ::testing::_;
    ON_CALL(this->views_, View_ProjectionKind(_)).WillByDefault([kind](TWWindowView*) { return kind; });
    ON_CALL(this->views_, ScreenToWorld(_, _, _, _))
        .WillByDefault([kind](TWWindowView*, const FWPoint& p, const double*, double* out) {
          out[0] = p.h;
          out[1] = kind == 1 ? 0 : p.v;
          out[2] = kind == 1 ? p.v : 0;
        });
    ON_CALL(this->views_, SnapToGrid(_, _)).WillByDefault([snap](TWWindowView*, double* p) {
      if (snap)
        for (int k = 0; k < 3; ++k) p[k] = 2 * std::round(p[k] / 2);
    });
  }
  static void ExpectAt(Element* e, double x, double y, double z, const char* what = "") {
    double p[3] = {};
    Element_GetPosition(e, nullptr, p);
    EXPECT_EQ(p[0], x) << what;
    EXPECT_EQ(p[1], y) << what;
    EXPECT_EQ(p[2], z) << what;
  }
};

using PlacementTest = WithPlacementViews<smoke_test::SmokeTest>;

}  // namespace placement_test
