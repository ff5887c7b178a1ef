// Light lists, minimal ambient, excluded groups and light portals.
#include "renderer/Source/Vers8/LightFunctions.h"

#include <algorithm>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/Vers8/SoftShadowSetup.h"

// BuildRayBufferLightList reads this list and gGIAreaLights after the main list, so both must hold
// the frame's lights before it runs.
LightRec* gGILights = nullptr;
LightRec* gGIAreaLights = nullptr;
LightRec* gRayBufferLights = nullptr;

namespace {

// The excluded groups run from first to last through GroupRec::next; both pointers are null when
// no group is excluded.
GroupRec* gExcludedFirst = nullptr;
GroupRec* gExcludedLast = nullptr;

// Light i is bit 7 - i mod 8 of byte i / 8.
bool BitSet(const std::uint8_t* set, std::int32_t index) {
  // A null set or a negative index counts as no portal. The set must reach byte index / 8. Index
  // 10, for example, tests 0x20 in byte 1.
  return set && index >= 0 && (set[index / 8] & (0x80u >> (index % 8))) != 0;
}

// A light without an area needs no set-up and succeeds. For one with an area, a null
// SetupSoftShadowPortals is a failure, which InitLightPortals passes on.
bool SetUpLight(LightRec* light) {
  if (!light->area) return true;
  if (!SetupSoftShadowPortals) return false;
  return SetupSoftShadowPortals(light);
}

}  // namespace

bool IsLightPortal(const GroupRec* group, const LightRec* light) { return BitSet(group->lightPortals, light->index); }

void BuildRayBufferLightList() {
  // The link is the pointer to fill next, first the list head itself, so empty lists need no case
  // of their own and the last store ends the chain.
  LightRec** link = &gRayBufferLights;
  for (LightRec* list : {gRenderScene.lights, gGILights, gGIAreaLights})
    for (LightRec* l = list; l; l = l->next) {
      *link = l;
      link = &l->rayBufferNext;
    }
  *link = nullptr;
}

void SetMinimalAmbient() {
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    if (!(g->attributeFlags & 0x1)) continue;
    for (int k = 3; k < 6; ++k) g->attributes.word[k] = std::max(g->attributes.word[k], 0.00390625f);
  }
}

void InitExcludedGroups() {
  RenderScene& s = gRenderScene;
  gExcludedFirst = gExcludedLast = nullptr;
  for (GroupRec* g = s.firstGroup; g;) {
    // Taken first, because moving the group clears its next pointer.
    GroupRec* next = g->next;
    bool excluded = false;
    if (g->lightPortals)
      for (LightRec* l = s.lights; l && !excluded; l = l->next)
        excluded = (l->secondFlags & kAreaNoDirectLight) && IsLightPortal(g, l);
    if (excluded) {
      if (g->previous)
        g->previous->next = g->next;
      else
        s.firstGroup = g->next;
      if (g->next)
        g->next->previous = g->previous;
      else
        s.lastGroup = g->previous;
      // Appending at the tail keeps the excluded groups in their order on the group list.
      g->previous = gExcludedLast;
      g->next = nullptr;
      if (gExcludedLast)
        gExcludedLast->next = g;
      else
        gExcludedFirst = g;
      gExcludedLast = g;
    }
    g = next;
  }
  // Only the forward link is made, so a walk from firstGroup still meets the remaining groups
  // alone.
  if (gExcludedLast) gExcludedLast->next = s.firstGroup;
}

GroupRec* ExcludedGroups() { return gExcludedFirst; }

GroupRec* LinkExcludedGroups() {
  RenderScene& s = gRenderScene;
  if (!gExcludedFirst) return s.firstGroup;
  // The back link lasts for the walk; UnlinkExcludedGroups clears it again.
  if (s.firstGroup) s.firstGroup->previous = gExcludedLast;
  gExcludedLast->next = s.firstGroup;
  return gExcludedFirst;
}

void UnlinkExcludedGroups() {
  if (gRenderScene.firstGroup) gRenderScene.firstGroup->previous = nullptr;
}

void RemoveExcludedGroups() {
  RenderScene& s = gRenderScene;
  GroupRec* first = s.firstGroup;
  // The last excluded group leads into the group list, so the walk has to stop at the old head or
  // it would delete the remaining groups too.
  for (GroupRec* g = gExcludedFirst; g && g != first;) {
    GroupRec* next = g->next;
    // At the head of the group list for the moment, so that deleting it
    // unlinks it from there.
    g->previous = nullptr;
    g->next = s.firstGroup;
    if (s.firstGroup)
      s.firstGroup->previous = g;
    else
      s.lastGroup = g;
    s.firstGroup = g;
    DeleteGroup(g);
    g = next;
  }
  if (s.firstGroup) s.firstGroup->previous = nullptr;
  gExcludedFirst = gExcludedLast = nullptr;
}

bool InitLightPortals() {
  RenderScene& s = gRenderScene;
  LightRec* previous = nullptr;
  for (LightRec* l = s.lights; l;) {
    LightRec* next = l->next;
    // InitExcludedGroups looks for such lights on the main list, so it has to run before they are
    // taken off here.
    if (l->photonMapIndex < 0 && (l->secondFlags & kAreaNoDirectLight)) {
      // Light only through photons and portals: off the main list.
      if (previous)
        previous->next = next;
      else
        s.lights = next;
      // The first shadowed light must stay a member of the main list, so it moves on with the
      // removal.
      if (s.firstShadowedLight == l) s.firstShadowedLight = next;
      l->next = nullptr;
      l = next;
      continue;
    }
    if (l->photonMapIndex < 0 && !SetUpLight(l)) return false;
    previous = l;
    l = next;
  }
  for (LightRec* l = gGIAreaLights; l; l = l->next)
    if (l->photonMapIndex < 0 && !SetUpLight(l)) return false;
  return true;
}
