#pragma once
// Resolving the references a project file stores as numbers (kind and
// 1-based index, a place in a global list, a model file's number) once the
// whole file is read.  Until then a reader keeps each number in the pointer
// field it will resolve into; nothing may evaluate or draw the scene.
#include <cstdint>
#include <functional>

struct Element;

// A stored number parked in a pointer field, and back.
template <class T>
T* StoredNumber(std::int32_t n) {
  return reinterpret_cast<T*>(static_cast<std::intptr_t>(n));
}
inline std::int32_t StoredNumberOf(const void* field) {
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(field));
}

// The steps in the order they run: those of every element list first, then
// the references of the windows, channels, views and simulations.
enum ResolveStep : int {
  kResolveModelFileLinks = 1,
  kResolveGroupDisplayMeshes,
  kResolvePlugInInstances,
  kResolveLightSmoke,
  kResolveIKHandles,
  kResolveSelectionSetEntries,
  kResolveCameraSelectionSets,
  kResolveObjectSets,
  kResolveEffectorSegments,
  kResolveGlowLayers,
  kResolveLayoutWindow,
  kResolveMasterLights,
  kResolveGroupMaterials,
  kResolveMorphOwners,
  kResolvePictureDescriptors,
  kResolveConstraints,
  kResolveEffectorEntries,
  kResolveRadiosity,
  kResolveMatchMoveTargets,
  kResolveWorldSelectionSet,
  kResolveLightSelectionSets,
  kResolvePathWindow,
  kResolveChannelReferences,
  kResolveCameraViews,
  kResolveRigidBodySessions,
  kResolveRigidBodyProperties,
  kResolveForces,
  kResolveEffectSelectionSet,
  kResolveStepCount = kResolveEffectSelectionSet,
};

// An owner's resolver for a step (several may share one; they run in the
// order registered), and the work after the last step (the camera-light
// sets are rebuilt).
void ProjectResolvers_Register(ResolveStep step, std::function<void()> resolver);
void ProjectResolvers_RegisterFinish(std::function<void()> finish);
void ProjectResolvers_Reset();
// An owner's discard of what its reader keeps waiting for its step, and
// the run of every discard: an open or merge that fails (or is cancelled)
// before or while its references are resolved leaves nothing of its own
// for a later read to bind.
void ProjectResolvers_RegisterDiscard(std::function<void()> discard);
void DiscardProjectReferences();

// Runs every step in order under a progress phase, advancing it and polling
// the cancel key (User_KeyCancelX) before each.
void ResolveProjectReferences();

// The steps this folder resolves itself.
void ResolveModelFileLinks();
void ResolveSelectionSetEntries();
void ResolveGroupMaterials();
