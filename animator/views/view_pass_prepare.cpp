// What a shaded frame prepares before it draws: the textured modes' state
// and the lighting stages' textures, the groups' plug-in geometry and
// deformed lists, and the order transparent groups blend in.
#include <algorithm>
#include <cmath>

#include "animator/channels/curves/project_time.h"
#include "animator/deformers/view_deformation_services.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/group_shading_state_services.h"
#include "animator/views/lighting_stage_texture_services.h"
#include "animator/views/shade_rec.h"
#include "animator/views/view_engines.h"
#include "base/math/matrix4.h"

namespace {

// The cursor the deformation stages show while they run.
constexpr std::int16_t kDeformationCursor = 5000;

// A group's view-sort distance: the octagonal estimate of the Euclidean
// one, with the coordinate differences largest first.
double ApproximateDistance(const double a[3], const double b[3]) {
  double d[3] = {std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])};
  std::sort(d, d + 3, [](double x, double y) { return x > y; });
  return d[0] + 0.34375 * d[1] + 0.25 * d[2];
}

}  // namespace

void WShadeRec::PrepareTextures(const ViewSet&, const RotoscopePlate*, const Atlas::ValueStack& drawList) {
  GroupShadingStateServices* state = GroupShadingState::Get();
  if (state && engine_) state->ShadingState_Begin(engine_, gProjectTime.currentFrame - 1);
  LightingStageTextureServices* stages = LightingStageTextures::Get();
  for (std::int32_t i = 0; i <= IntStack_TopIndex(drawList); ++i) {
    Element* e = IntStack_At(drawList, i);
    if (!e) continue;
    if (e->kind == kKindGroup && state) state->ShadingState_RegisterGroup(e);
    if (e->kind != kKindLightingStage || !stages) continue;
    // Every engine that may draw the stage's globe needs the texture.
    if (Engine3D::TriD_Texture* texture = stages->LightingStage_PrepareTexture(e))
      for (Engine3D::TriD_Engine* engine : LiveEngines_All())
        if (!engine->HasTexture(texture)) engine->CreateTexture(texture);
  }
  LiveEngines_Purge();
}

void WShadeRec::PrepareGeometry(const ViewSet&, const RotoscopePlate*, const Atlas::ValueStack& drawList) {
  ViewDeformationServices* deform = ViewDeformation::Get();
  const std::int32_t frame = gProjectTime.currentFrame;
  const double time = gProjectTime.currentTime;
  for (std::int32_t i = 0; i <= IntStack_TopIndex(drawList); ++i) {
    Element* e = IntStack_At(drawList, i);
    if (!e) continue;
    if (e->kind == kKindEffector) {
      if (e->deformations && deform) deform->Effector_RefreshDisplay(e);
      continue;
    }
    GroupElement* group = e->kind == kKindGroup ? Group_Record(e) : nullptr;
    if (!group) continue;
    if (deform && deform->Group_HasBones(e)) deform->Group_LoadBoneChannels(e, frame);
    const bool plugIn = group->plugIn != nullptr;
    if (!plugIn && !e->skin && !e->deformations && !e->deformerData) continue;
    if (plugIn)
      if (GroupPlugInServices* plugIns = GroupPlugIns::Get())
        plugIns->RegenerateShownModelPlugInGroup(e, frame, time, Time_FrameDuration());
    if (!deform || !Element_IsVisible(e)) continue;
    // Each stage may take long on a big mesh: the busy cursor turns meanwhile.
    auto stage = [](auto run) {
      BusyCursorScope busy(60, kDeformationCursor);
      run();
    };
    if (e->skin) stage([&] { deform->Group_RunSkinning(e); });
    if (e->deformations) stage([&] { deform->Group_RunDeformations(e); });
    if (e->deformerData) stage([&] { deform->Group_RunDeformerData(e); });
  }
}

void WShadeRec::SortByDistance(Atlas::ValueStack& drawList) {
  if (!engine_) return;
  const Engine3D::TriD_CameraRecord camera = engine_->GetCamera();
  const double eye[3] = {camera.position.x, camera.position.y, camera.position.z};
  for (std::int32_t i = 0; i <= IntStack_TopIndex(drawList); ++i) {
    GroupElement* group = Group_Record(IntStack_At(drawList, i));
    if (!group) continue;
    Atlas::Matrix4 world;
    Element_GetWorldMatrix(group, &world);
    const double at[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
    group->sortDistance = ApproximateDistance(at, eye);
  }
  // The sort leaves a list in order as it is.
  ElementStack_SortByDistance(drawList, -1);
}
