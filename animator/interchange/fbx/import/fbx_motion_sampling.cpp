/*
 * Turns the motion of an FBX take into element keys by evaluating each node at every frame. The
 * node, skeleton, camera and light samplers differ only in the callback they give to Sample, which
 * owns the loop, the time of each key and the choice between replacing and adding keys. Positions,
 * rotations and scales then go through FBXSetElementTransformKey.
 */
#include "animator/interchange/fbx/import/fbx_motion_sampling.h"

#include <algorithm>
#include <functional>

#include "animator/scene/element.h"
#include "animator/scene/transform_access.h"

using Atlas::KFbxNode;
using Atlas::KTime;

namespace {

constexpr std::int32_t kPositionIds[3] = {1030, 1040, 1050};
constexpr std::int32_t kRotationIds[3] = {1120, 1130, 1140};
constexpr std::int32_t kScaleIds[3] = {1200, 1210, 1220};
constexpr std::int32_t kTargetIds[3] = {1240, 1250, 1260};

double Curve(const KFbxNode& node, const char* group, const char* axis, KTime t) {
  return node.GetCurve(group, "", axis).Evaluate(t);
}

// The sampling loop: every whole frame from one before the start to the
// last before the stop, each sample keyed at its own time.
// An element made by this import takes only the sampled keys; one found
// by name keeps its own and gains these.
void Sample(FbxImportState& s, Element* element, const std::function<void(KTime, const FbxKey&)>& sample) {
  if (!s.scene || !element) return;
  // The animation lock is lifted before any key is stored, and it is not set again afterwards.
  element->flagWord &= ~(1u << kFlagAnimationLocked);
  const FbxTakeSpan span = FBXCurrentTakeSpan(*s.scene);
  // With a frame of no length the time would never advance, and the loop would sample one instant
  // until its limit ran out.
  if (span.frame.ticks <= 0) return;
  // The extra one pays for the sample before the start: a limit of 36000 allows 36001 samples.
  std::int64_t left = s.maxSampledFrames + 1;
  FbxKey key{0, !s.motionOnly};
  // A take from 0 to 1 second at 30 frames a second is sampled from -1/30 to 29/30, 31 times; the
  // stop itself is left out.
  for (KTime t = span.start - span.frame; t < span.stop && left-- > 0; t = t + span.frame) {
    key.time = t.Seconds();
    sample(t, key);
    // Only the first sample may replace existing keys; otherwise each frame would wipe out the one
    // before it.
    key.replace = false;
  }
}

// Without position the element is keyed at the origin, as happens for every bone but the root.
void KeyNode(Element* e, const KFbxNode& node, KTime t, const FbxKey& key, bool position) {
  FBXSetElementTransformKey(e, key, position ? FBXNodePosition(node, t) : FbxVec3{0, 0, 0},
                            FBXNodeRotation(node, t), FBXNodeScale(node, t));
}

}  // namespace

// Without take info the start and stop keep their default values, but the frame length is set
// either way.
FbxTakeSpan FBXCurrentTakeSpan(const Atlas::KFbxScene& scene) {
  FbxTakeSpan span;
  if (const Atlas::KFbxTakeInfo* take = scene.GetTakeInfo(scene.GetCurrentTakeName())) {
    span.start = take->localStart;
    span.stop = take->localStop;
  }
  span.frame = KTime::FromFrame(0, 0, 0, 1, 0, scene.GetTimeMode(), scene.GetFrameRate());
  return span;
}

void FBXSetElementTransformKey(Element* e, const FbxKey& key, const FbxVec3& position, const FbxVec3& rotation,
                               const FbxVec3& scale) {
  double pivot[3];
  Element_GetPivot(e, nullptr, pivot);
  // The element itself is moved around its current pivot first, then the same values are stored as
  // keys.
  Element_DragTransform(e, position.data(), rotation.data(), scale.data(), pivot);
  FBXStoreVector(e, 1010, kPositionIds, position, &key);
  FBXStoreVector(e, -1, kRotationIds, rotation, &key);
  FBXStoreVector(e, -1, kScaleIds, scale, &key);
}

void FBXSampleNodeMotion(FbxImportState& s, Element* e, KFbxNode& node) {
  Sample(s, e, [&](KTime t, const FbxKey& key) { KeyNode(e, node, t, key, true); });
}

void FBXSampleSkeletonMotion(FbxImportState& s, Element* e, KFbxNode& node, bool rootBone) {
  Sample(s, e, [&](KTime t, const FbxKey& key) { KeyNode(e, node, t, key, rootBone); });
}

void FBXSampleCameraMotion(FbxImportState& s, Element* e, KFbxNode& node) {
  // The lens is the field-of-view property's, the same at every frame.
  const double zoom = FBXCameraZoom(e, node);
  Sample(s, e, [&](KTime t, const FbxKey& key) {
    const FbxVec3 position = FBXCameraPosition(node, t), rotation = FBXNodeRotation(node, t);
    FBXSetElementTransformKey(e, key, position, rotation, FBXNodeScale(node, t));
    FBXStoreVector(e, 1100, kTargetIds, FBXCameraTarget(node, t, position, rotation, true), &key);
    FBXStoreScalar(e, 1110, -Curve(node, "Roll", "", t), &key);
    FBXStoreScalar(e, 2000, zoom, &key);
  });
}

void FBXSampleLightMotion(FbxImportState& s, Element* e, KFbxNode& node) {
  Sample(s, e, [&](KTime t, const FbxKey& key) {
    const FbxVec3 position = FBXNodePosition(node, t), rotation = FBXNodeRotation(node, t);
    FBXSetElementTransformKey(e, key, position, rotation, FBXNodeScale(node, t));
    FbxVec3 target;
    if (const KFbxNode* aim = node.GetTarget()) {
      const Atlas::KFbxVector4 g = aim->GetGlobalFromCurrentTake(t).GetT();
      // Z changes sign on the way from the scene's global position to the project's target.
      target = {g[0], g[1], -g[2]};
    } else {
      // A light without a target node aims at a point 100 units down its own Y axis, turned and
      // moved with the light.
      target = FBXPlacePoint(rotation, position, {0, -100, 0});
    }
    FBXStoreVector(e, 1100, kTargetIds, target, &key);
    if (node.GetLightType() == 2) {
      const double cone = Curve(node, "Cone angle", "", t);
      FBXStoreScalar(e, 2010, cone, &key);
      // The second angle stays 10 below the cone but not under zero: a cone of 45 gives 35, a cone
      // of 6 gives 0.
      FBXStoreScalar(e, 2000, std::max(cone - 10, 0.0), &key);
    }
    FBXStoreColour(e, 2050, FBXColourBytes(Curve(node, "Color", "X", t), Curve(node, "Color", "Y", t),
                                           Curve(node, "Color", "Z", t)), &key);
    // Intensity and fog come as percentages, so 50 is stored as 0.5.
    FBXStoreScalar(e, 2040, Curve(node, "Intensity", "", t) / 100, &key);
    FBXStoreScalar(e, 2190, Curve(node, "Fog", "", t) / 100, &key);
  });
}
