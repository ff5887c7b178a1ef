/*
 * Answers, from the scene's current records, which lights and lighting stages reach a group, and
 * gathers ambient colour on the way. A light is judged by its own option bits and object list, a
 * stage through the render service, and ExcludedByLightLinks runs both tests over the element
 * registry. Without the display service a light is left out; without the render service a stage
 * takes in the group.
 */
#include "animator/views/view_lights.h"

#include "animator/elements/records/light_object_list.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/handoff/light_render_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/radiosity_services.h"
#include "animator/shell/light_display_services.h"

namespace {

bool IsExclusive(const LightElement* l) { return (l->optionBits >> kLightOptionExclusive) & 1u; }

bool ExportedSolid(const Element* group) {
  RadiosityServices* radiosity = Radiosity::Get();
  return radiosity && group && radiosity->RadiosityElementSolvedForLights(group);
}

}  // namespace

bool AmbientContribution(Element* light, Engine3D::Fcolor* ambientOut) {
  LightElement* l = Light_Record(light);
  if (!l) return false;
  LightDisplayServices* displays = LightDisplays::Get();
  if (!displays || !displays->Light_LightsViews(light)) return false;
  if (l->type != kLightAmbient) return true;
  // Adds to the colour already there, without clamping, so a caller summing several lights must
  // set the start value: red 0.5 at intensity 2 adds 1.0.
  if (ambientOut) {
    const Engine3D::TriD_LightRecord& r = l->engineLight;
    ambientOut->r += r.colour.r * r.intensity;
    ambientOut->g += r.colour.g * r.intensity;
    ambientOut->b += r.colour.b * r.intensity;
  }
  return false;
}

bool LightLinksTakeIn(const Element* light, const Element* group) {
  const LightElement* l = Light_Record(light);
  return !l || !IsExclusive(l) || LightObjectList_Applies(&l->objectList, group);
}

// The pointer leads into the stage's own record, so the caller must not free it or keep it longer
// than the stage.
Engine3D::TriD_LightRecord* StageViewLight(Element* stage) {
  StageElement* s = LightingStage_Record(stage);
  return s && s->flags[kStageLightsViews] ? &s->viewLight : nullptr;
}

bool StageLinksTakeIn(const Element* stage, const Element* group) {
  LightRenderServices* render = LightRender::Get();
  return !render || !LightingStage_Record(stage) || render->StageReachesGroup(stage, group);
}

bool ExcludedByLightLinks(const Element* group) {
  // The solid test comes first, as it settles the answer without walking the registry.
  if (ExportedSolid(group)) return true;
  for (Element* e = Element_FirstOfKind(kKindLight); e; e = Element_NextOfKind(e))
    if (!LightLinksTakeIn(e, group)) return true;
  for (Element* e = Element_FirstOfKind(kKindLightingStage); e; e = Element_NextOfKind(e))
    if (!StageLinksTakeIn(e, group)) return true;
  return false;
}
