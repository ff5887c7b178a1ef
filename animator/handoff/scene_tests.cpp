/*
 * Answers yes-or-no questions about the scene by walking the elements of one kind and asking the
 * render services about each, stopping at the first match. The services are fetched on each call;
 * where one is absent the question is answered false, except that GroupIsLive only skips its flag
 * test. The remaining functions reset the lights' job state, refresh rotoscope frame counts and do
 * small arithmetic that touches no scene state.
 */
#include "animator/handoff/scene_tests.h"

#include "animator/channels/element_channels.h"
#include "animator/handoff/camera_render_services.h"
#include "animator/handoff/job_state.h"
#include "animator/handoff/light_render_services.h"
#include "animator/materials/map_render_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/shell/group_render_services.h"

namespace {

enum : std::int32_t { kCameraKind = 1, kLightKind = 4, kGroupKind = 5, kStageKind = 22 };

template <class Test>
bool AnyOfKind(std::int32_t kind, Test test) {
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e))
    if (test(e)) return true;
  return false;
}

// The test may return a map pointer instead of a bool: the && turns it into "has one".
// Group_Renders runs first, so the test sees rendering groups only.
template <class Test>
bool AnyRenderingGroup(Test test) {
  GroupRenderServices* groups = GroupRender::Get();
  if (!groups) return false;
  return AnyOfKind(kGroupKind, [&](Element* g) { return groups->Group_Renders(g) && test(*groups, g); });
}

}  // namespace

bool SceneNeedsShadowMaps() {
  LightRenderServices* lights = LightRender::Get();
  if (!lights) return false;
  if (AnyOfKind(kLightKind, [&](Element* l) { return lights->LightUsesShadowMap(l); })) return true;
  return AnyOfKind(kStageKind, [&](Element* stage) {
    // A stage with a shadow light is judged by that light alone; the stage's own shadow kind
    // matters only without one, where 0 or less counts and 1 does not.
    if (Element* light = lights->LightingStageShadowLight(stage)) return lights->LightUsesShadowMap(light);
    return lights->LightingStageShadowKind(stage) <= 0;
  });
}

bool SceneHasProjectorCameras() {
  CameraRenderServices* cameras = CameraRender::Get();
  return cameras && AnyOfKind(kCameraKind, [&](Element* c) { return cameras->CameraHasRenderedMap(c); });
}

bool SceneHasCubeReflectionGroups() {
  return AnyRenderingGroup([](GroupRenderServices& g, Element* e) { return g.Group_GetCubeReflectionMap(e); });
}

bool SceneHasCubeReflectionGroupsOfMode1() {
  MapRenderServices* maps = MapRender::Get();
  return maps && AnyRenderingGroup([&](GroupRenderServices& g, Element* e) {
           const Atlas::ObjectNode* map = g.Group_GetCubeReflectionMap(e);
           return map && (maps->MapRecordFlags(map) & 1u);
         });
}

bool SceneHasMirrorGroups() {
  return AnyRenderingGroup([](GroupRenderServices& g, Element* e) { return g.Group_GetMirrorMap(e); });
}

bool SceneHasGroupEffects(double time) {
  GroupRenderServices* groups = GroupRender::Get();
  // Element flag bit 29 selects the groups here, not Group_Renders, so AnyRenderingGroup cannot
  // stand in for this walk.
  return groups && AnyOfKind(kGroupKind, [&](Element* g) {
           return Element_FlagBit29(g) && groups->Group_PassesEffectTest(g, time);
         });
}

bool GroupIsLive(const Element* group) {
  if (!group) return false;
  Element* self = const_cast<Element*>(group);
  if (Element_HasAnimatedTransform(self)) return true;
  if (Element_GetPlugInInstance(group)) return true;
  // Without the group services the flags are unknown, and the answer falls through to the
  // ancestors' motion.
  if (GroupRenderServices* groups = GroupRender::Get()) {
    const std::uint32_t flags = groups->Group_RenderFlags(group);
    if (flags & (1u << 0 | 1u << 1 | 1u << 5)) return true;
  }
  // Children follow their parents' motion.
  for (Element* a = Element_GetParent(group); a; a = Element_GetParent(a))
    if (Element_HasAnimatedTransform(a)) return true;
  return false;
}

void UpdateRotoscopeFrameCounts(Element* camera) {
  CameraRenderServices* cameras = CameraRender::Get();
  if (!camera || !cameras) return;
  const std::int32_t count = cameras->CameraRotoscopeCount(camera);
  for (std::int32_t i = 0; i < count; ++i)
    cameras->CameraSetRotoscopeFrames(camera, i, cameras->CameraRotoscopeSourceFrames(camera, i));
}

void PrepareLightsForJob(const std::vector<Element*>& elements) {
  for (Element* e : elements)
    if (e && Atlas::ObjectNodeKind(e) == kLightKind) {
      // Reference and file index are reset together, so neither is left pointing at an earlier
      // job's record.
      LightJobState& state = LightState(e);
      state.plugInRef = 0;
      state.plugInFileIndex = -1;
    }
}

float PowInt(float x, std::int32_t n) {
  // Widened to 64 bits before negating, as INT32_MIN has no positive 32-bit counterpart.
  std::uint64_t e = n < 0 ? std::uint64_t(-std::int64_t(n)) : std::uint64_t(n);
  float result = 1.0f, base = x;
  // Squares the base once per bit of the exponent. For x = 2, n = -3: e = 3 gives result 2, then
  // 8, and the return inverts it to 0.125. For n = 0 the loop is skipped and the result is 1.
  for (; e; e >>= 1, base *= base)
    if (e & 1) result *= base;
  return n < 0 ? 1.0f / result : result;
}

// Both bounds count as inside: in [0, 3] a 3 returns true, while a 5 becomes 3 and returns false.
bool ClampInPlace(double* value, double lo, double hi) {
  if (*value < lo) {
    *value = lo;
    return false;
  }
  if (*value > hi) {
    *value = hi;
    return false;
  }
  return true;
}
