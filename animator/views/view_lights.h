#pragma once
// Which scene lights shine on a group in a 3-D window: the tests behind the
// shading record's light choice.
#include "animator/views/TriD/trid_light_record.h"
#include "animator/views/TriD/trid_math.h"

struct Element;

// False for a light switched off for the views; an ambient light (type 4)
// adds its colour scaled by its intensity to `ambientOut` (when given) and
// answers false too, as ambient lights are never engine lights.
bool AmbientContribution(Element* light, Engine3D::Fcolor* ambientOut);
// True when the radiosity export treats the group as solid, or an exclusive
// light leaves it out of its links.
bool ExcludedByLightLinks(const Element* group);
// Whether an exclusive light's links take in the group (a light that is not
// exclusive takes in every group).
bool LightLinksTakeIn(const Element* light, const Element* group);
// A lighting stage's light in the views: its record when the stage lights
// the views, else null (null for anything that is not a stage).
Engine3D::TriD_LightRecord* StageViewLight(Element* stage);
// Whether a stage's object list takes in the group (an empty list takes in
// every group).
bool StageLinksTakeIn(const Element* stage, const Element* group);
