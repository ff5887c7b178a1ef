// An element's position and rotation vector in a view's window: where the
// window-to-world mapping takes the point back to, and nothing in a camera
// view for a point not beyond the near limit.
#include "animator/display/primitives/element_projection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/drawing/view_record.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/scene_start.h"
#include "base/math/matrix.h"

namespace {

class ElementProjection : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene_Start();
    Element_InitFull(&light_, kKindLight);
  }
  void TearDown() override {
    Clear();
    Scene_Stop();
  }
  void Clear() {
    ChannelList_Free(Element_GetChannels(&light_));
    Element_SetChannels(&light_, nullptr);
  }
  void AddThree(std::int32_t id, double x, double y, double z) {
    ChannelDeclaration d;
    d.valueKind = ChannelThree;
    d.id = id;
    d.element = &light_;
    d.unit = 5;
    const double value[3] = {x, y, z};
    d.defaultValue = value;
    Channel* c = Channel_Create(d);
    Channel* head = Element_GetChannels(&light_);
    Element_SetChannels(&light_, ChannelList_Append(head, c, Channel_InsertionPoint(head, nullptr, nullptr)));
    Channel_SetValue(c, ValueTypeThree, value, 0);
    Channel_ReevaluateForTimeMode(c);
  }
  // The window point mapped back to the world, the coordinate along the
  // viewing axis taken from the point itself.
  static void Back(const ViewRecord& view, float x, float y, const double reference[3], double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = reference[k];
    view.WindowToPoint(x, y, out);
  }
  Element light_;
};

TEST_F(ElementProjection, ThePositionAndRotationPointMapBackToThemselvesInEveryOrthographicView) {
  AddThree(1010, 1, 2, 3);
  AddThree(1100, -4, 5, 0.5);
  for (std::int32_t kind = 1; kind <= 6; ++kind) {
    SCOPED_TRACE(kind);
    ViewRecord view = pixel_view::PixelView(160, 120);
    view.SetKind(kind);
    view.SetOriginAndScale(-8, -6, 10);  // ten pixels a unit
    struct {
      bool (*project)(const ViewRecord&, const Element*, float*, float*);
      double point[3];
    } cases[] = {{Element_ProjectPosition, {1, 2, 3}}, {Element_ProjectRotationPoint, {-4, 5, 0.5}}};
    for (const auto& c : cases) {
      float x = 0, y = 0;
      ASSERT_TRUE(c.project(view, &light_, &x, &y));
      double back[3];
      Back(view, x, y, c.point, back);
      // Half a pixel, at ten pixels a unit.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], c.point[k], 0.05) << k;
    }
  }
}

TEST_F(ElementProjection, TheElementsFifthMatrixCarriesThePointAndAMissingChannelGivesNothing) {
  ViewRecord view = pixel_view::PixelView(160, 120);
  float x = -1, y = -1;
  EXPECT_FALSE(Element_ProjectPosition(view, &light_, &x, &y));
  EXPECT_FALSE(Element_ProjectPosition(view, nullptr, &x, &y));
  AddThree(1010, 1, 2, 3);
  TransformRecord cache;
  Element_CopyMatrixCache(&light_, &cache);
  Atlas::MatrixTranslate(cache.m[4], 10, 20, 0);
  Element_SetMatrixCache(&light_, cache);
  ASSERT_TRUE(Element_ProjectPosition(view, &light_, &x, &y));
  ViewRecord plain = pixel_view::PixelView(160, 120);
  const double moved[3] = {11, 22, 3};
  double back[3];
  Back(plain, x, y, moved, back);
  EXPECT_NEAR(back[0], 11, 0.5);
  EXPECT_NEAR(back[1], 22, 0.5);
}

// In a camera view a point must lie beyond the near limit to be shown.
TEST_F(ElementProjection, InACameraViewAPointNotBeyondTheNearLimitHasNoWindowPoint) {
  ViewRecord view = pixel_view::PixelView(160, 120);
  view.kind = 7;
  view.SetOriginAndScale(80, 60, 100);
  Atlas::Matrix4 placement;
  Atlas::MatrixTranslate(placement, 0, 0, 100);
  view.SetCameraTransform(pixel_view::CameraMatrix(placement));
  const double near = GetViewMinimumValue();
  struct {
    double z;  // world z; the camera stands at z = -100 looking down +z
    bool shown;
  } cases[] = {{0, true}, {-100 + near * 2, true}, {-100 + near / 2, false}, {-100, false}, {-150, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    Clear();
    AddThree(1010, 3, 4, c.z);
    float x = 0, y = 0;
    EXPECT_EQ(Element_ProjectPosition(view, &light_, &x, &y), c.shown);
  }
  float x = 0, y = 0;
  Clear();
  AddThree(1010, 3, 4, 0);
  ASSERT_TRUE(Element_ProjectPosition(view, &light_, &x, &y));
  EXPECT_NEAR(x, 83, 0.5);
  EXPECT_NEAR(y, 56, 0.5);
}

}  // namespace
