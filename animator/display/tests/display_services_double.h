#pragma once
// The display as the scene asks it, for tests: flagged light ancestors on
// request, the manipulators' mode and a scripted part at the position asked
// for, and no path curve.
#include <cstdint>
#include <vector>

#include "animator/scene/scene_display_services.h"

namespace display_test {

class DisplayDouble : public DisplayServices {
 public:
  bool HasFlaggedKind4Ancestor(const Element*) override { return flagged; }
  std::int32_t Manipulator_ActiveMode() override { return mode; }
  std::int32_t Manipulator_PartAt(std::int32_t, ViewRecord*, const FWPoint&, const double* at) override {
    askedAt = {at[0], at[1], at[2]};
    return part;
  }
  void PathCurve_SetPath(const ElementPathCurves&, bool, bool) override {}
  bool PathCurve_Draw(ViewRecord*, DrawContext*, const Atlas::Matrix4&, std::int32_t, std::int32_t,
                      std::int32_t) override {
    return true;
  }
  std::int32_t PathCurve_HitTest(ViewRecord*, DrawContext*, const Atlas::Matrix4&, const FWPoint&,
                                 std::int32_t*) override {
    return 0;
  }
  void CopyVertexList(const VertexList*, VertexList*) override {}

  bool flagged = false;
  std::int32_t mode = 0, part = 0;
  std::vector<double> askedAt;
};

}  // namespace display_test
