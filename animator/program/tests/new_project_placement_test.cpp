// New stands its camera and light off the scene, aimed at its centre: the
// real kinds, so that their own channels and mode bits decide what is
// written.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "animator/files/project_open_services.h"
#include "animator/files/project_refresh.h"
#include "animator/program/program_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/transform_access.h"
#include "animator/shell/startup_sequence.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

namespace {

constexpr double kCentre[3] = {10, -20, 30};

class VisibleBox : public ProjectOpenServices {
 public:
  bool VisibleExtents(double box[6]) override {
    const double b[6] = {kCentre[0] - 100, kCentre[1] - 50, kCentre[2] - 100,
                         kCentre[0] + 100, kCentre[1] + 50, kCentre[2] + 100};
    for (int i = 0; i < 6; ++i) box[i] = b[i];
    return true;
  }
};

struct Placed {
  double position[3] = {}, aim[3] = {};
};

Placed PlacementOf(Element* e) {
  Placed p;
  double scale[3], second[3];
  Element_GetPositionAndSecondPoint(e, p.position, p.aim, scale, second);
  return p;
}

// From the centre to a point, normalised; its length comes back.
double Towards(const double point[3], double out[3]) {
  double length = 0;
  for (int i = 0; i < 3; ++i) out[i] = point[i] - kCentre[i], length += out[i] * out[i];
  length = std::sqrt(length);
  for (int i = 0; i < 3; ++i) out[i] /= length;
  return length;
}

TEST(NewProjectPlacement, TheLightStandsNearerThanTheCameraAndOffItsLineOfSight) {
  InstallProgramServices();
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024)));
  VisibleBox views;
  ProjectOpen::Install(&views);
  const std::int32_t kinds[3] = {kKindWorld, kKindLight, kKindCamera};
  for (std::int32_t k : kinds) Element_RegisterKind(k);
  Element* made[3] = {};
  for (int i = 0; i < 3; ++i) {
    made[i] = Element_Create(kinds[i]);
    ASSERT_NE(made[i], nullptr);
    Element_AddToScene(made[i]);
  }
  FinishSceneSetUp(true, true);
  const Placed light = PlacementOf(made[1]), camera = PlacementOf(made[2]);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(light.aim[i], kCentre[i]) << i;
    EXPECT_DOUBLE_EQ(camera.aim[i], kCentre[i]) << i;
  }
  double toLight[3], toCamera[3];
  const double lightDistance = Towards(light.position, toLight);
  const double cameraDistance = Towards(camera.position, toCamera);
  // Outside the visible box, the light nearer than the camera.
  EXPECT_GT(lightDistance, 200);
  EXPECT_GT(cameraDistance, lightDistance);
  // Seen from the camera, the light is well off the picture's middle: on
  // the camera's line of sight its icon hid the scene's centre.
  const double cosine = toLight[0] * toCamera[0] + toLight[1] * toCamera[1] + toLight[2] * toCamera[2];
  EXPECT_LT(cosine, std::cos(20 * M_PI / 180));

  ProjectOpen::Install(nullptr);
  App_ResetToNewProject();
  FWSetWindowSystem(nullptr);
}

}  // namespace
