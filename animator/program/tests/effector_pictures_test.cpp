// The effector gizmos the program's views draw, on the software engine in
// the wire and the shaded display modes: a region's box, a cross, a joint's
// marker and spike, and a bone in its own colours, its falloff volumes
// shown while it is selected.
#include <gtest/gtest.h>

#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/elements/effector_element.h"
#include "animator/elements/effector_primitive.h"
#include "animator/elements/effector_tools.h"
#include "animator/elements/records/effector_region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/element_primitive.h"
#include "animator/scene/kind_pick_table.h"
#include "base/math/matrix.h"
#include "framework/tests/golden_image.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;

class EffectorPicturesTest : public started_program::StartedProgram {
 protected:
  static void SetScalar(Element* e, std::int32_t id, double v) {
    Channel* c = Channel_FindById(Element_GetChannels(e), id);
    ASSERT_NE(c, nullptr) << id;
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &v);
    Channel_SetTiming(c, 0, 0, 0.0);
  }
  Element* Effector(std::int16_t subtype) {
    // A new effector of the tool is a cross.
    Element* e = EffectorCreateFor(nullptr);
    if (e) Element_ConvertSubtype(e, subtype);
    return e;
  }
  // A top view of ten pixels to the unit, x -8 to 8 and y -6 to 6, turned a
  // little about x and y so that the gizmos' depth shows.
  ::testing::AssertionResult Draws(Element* e, bool selected, int shading, const std::string& golden) {
    pixel_view::Screen screen(kWidth, kHeight);
    ViewRecord view = pixel_view::PixelView(kWidth, kHeight);
    view.SetOriginAndScale(-8, -6, 10);
    SetEngineCameraFromView(view, &screen.engine);
    screen.engine.SetShadingMode(shading);
    Atlas::Matrix4 matrix, turned;
    Element_GetWorldMatrix(e, &matrix);
    Atlas::MatrixRotateY(turned, 0.5);
    Atlas::MatrixRotateX(turned, 0.4);
    Atlas::MatrixMultiply(matrix, turned, matrix);
    // A light, as the views have, so that the region's marker sphere shows.
    Engine3D::TriD_LightRecord light;
    light.type = 1;
    light.direction = {0, 0, 1};
    screen.engine.AddLight(&light);
    screen.engine.SetLightEnabled(&light, true);
    screen.engine.BeginSceneClear();
    const bool drawn = e->primitive->Draw(&view, reinterpret_cast<DrawContext*>(&screen.drawer), matrix, selected);
    screen.engine.EndScene();
    screen.engine.RemoveAllLights();
    if (!drawn) return ::testing::AssertionFailure() << golden << ": the drawing failed";
    // Something of the gizmo's own colour was drawn.
    int lit = 0;
    for (int y = 0; y < kHeight; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(screen.image.GetPixels()) + y * screen.image.GetRowBytes();
      for (int x = 0; x < kWidth; ++x) lit += (row[4 * x] | row[4 * x + 1] | row[4 * x + 2]) != 0;
    }
    if (lit < 20) return ::testing::AssertionFailure() << golden << ": only " << lit << " pixels drawn";
    return MatchesGolden(golden, screen.image.GetPixels(), kWidth, kHeight, screen.image.GetRowBytes(), 2);
  }
};

TEST_F(EffectorPicturesTest, EachSubtypeDrawnOnTheSoftwareEngineMatchesItsPictures) {
  ASSERT_TRUE(Start()->Started());
  Element* region = Effector(kEffectorSubtypeRegion);
  Element* cross = Effector(kEffectorSubtypeCross);
  Element* joint = Effector(kEffectorSubtypeJoint);
  Element* bone = Effector(kEffectorSubtypeBone);
  ASSERT_TRUE(region && cross && joint && bone);
  for (int k = 0; k < 3; ++k) region->kindData.boxCorner[k] = -3 + k, region->kindData.boxSize[k] = 6 - 2 * k;
  EffectorSetRegionFromBox(region);
  gEffectorIconSize = 4;
  joint->kindData.directionVector[0] = 5, joint->kindData.directionVector[1] = 3;
  joint->kindData.directionVector[2] = 0;
  bone->kindData.directionVector[0] = 1, bone->kindData.directionVector[1] = 0.5;
  bone->kindData.directionVector[2] = 0;
  bone->kindData.optionWord |= kBoneFalloffOn;
  SetScalar(bone, 2010, 6);
  SetScalar(bone, 2040, 0.5);
  SetScalar(bone, 2050, 1.5);
  const struct {
    Element* e;
    bool selected;
    const char* name;
  } cases[] = {
      {region, true, "effector_region"},
      {cross, false, "effector_cross"},
      {joint, false, "effector_joint"},
      {bone, true, "effector_bone"},
      {bone, false, "effector_bone_unselected"},  // grey, without its falloff volumes
  };
  for (const auto& c : cases)
    for (const auto& [shading, mode] : {std::pair{0, "wire"}, std::pair{2, "shaded"}}) {
      SCOPED_TRACE(std::string(c.name) + " " + mode);
      EXPECT_TRUE(Draws(c.e, c.selected, shading, std::string(c.name) + "_" + mode));
    }
  gEffectorIconSize = 1;
}

// A region its own Bend deformer bends is drawn as the box of its bent mesh:
// wider than its straight box.
TEST_F(EffectorPicturesTest, ABentRegionIsDrawnAsTheBoxOfItsBentMesh) {
  ASSERT_TRUE(Start()->Started());
  Element* region = Effector(kEffectorSubtypeRegion);
  ASSERT_NE(region, nullptr);
  for (int k = 0; k < 3; ++k) region->kindData.boxCorner[k] = k == 1 ? -4 : -0.5;
  for (int k = 0; k < 3; ++k) region->kindData.boxSize[k] = k == 1 ? 8 : 1;
  EffectorSetRegionFromBox(region);
  DeformerContext* context = Element_GetDeformerData(region);
  ASSERT_NE(context, nullptr);
  DeformerNode* bend = DeformRegionAddWithDeformer(context, Atlas::MakeFourCC("BEND"), "R", {-5, -4, -5}, {5, 4, 5});
  ASSERT_NE(bend, nullptr);
  bend->record.settings.amount = 90;
  DeformerStoreAmount(context, bend, 1, false);
  Element_RefreshGeometry(region);
  EXPECT_TRUE(Draws(region, false, 0, "effector_region_bent"));
  auto* primitive = static_cast<EffectorPrimitive*>(region->primitive);
  double lo[3], hi[3];
  RegionGetOrigin(primitive->lastRegion, lo);
  RegionGetFarCorner(primitive->lastRegion, hi);
  EXPECT_GT(hi[0] - lo[0], 2) << "the box around the bent mesh";
}

}  // namespace
