#pragma once
// The frame's light lists and portal groups as the frame set-up and the ray
// tracer's set-up prepare them: the ray-buffer list of every light, the
// least surface ambient colour, the portal groups kept off the render list
// (excluded groups) and the per-frame set-up of the lights' portals.
#include <cstdint>

struct GroupRec;
struct LightRec;

// 'LFL2' bits of LightRec::secondFlags.
constexpr std::uint32_t kAreaGILight = 0x1;
constexpr std::uint32_t kAreaObjectLight = 0x4;
constexpr std::uint32_t kAreaRectangle = 0x8;
constexpr std::uint32_t kAreaNoDirectLight = 0x40;

// Lights moved off the main list because they light the scene through GI.
extern LightRec* gGILights;
extern LightRec* gGIAreaLights;
// Every light of the frame: the main, the GI and the GI area lights, linked
// through LightRec::rayBufferNext.
extern LightRec* gRayBufferLights;

// Whether the group is a portal of the light (its bit in the group's portal set).
bool IsLightPortal(const GroupRec* group, const LightRec* light);

void BuildRayBufferLightList();
// Groups whose ambient light is divided by their surface ambient colour get
// at least 1/256 in each channel of it.
void SetMinimalAmbient();
// Takes the portal groups of lights that give no direct light off the group
// list into the excluded list, whose last group then leads into the group list.
void InitExcludedGroups();
// The excluded list before the group list for a walk of every group: its head.
GroupRec* LinkExcludedGroups();
void UnlinkExcludedGroups();
// Deletes the excluded groups and empties the list.
void RemoveExcludedGroups();
GroupRec* ExcludedGroups();
// The lights' per-frame portal set-up; lights without a photon map that give
// no direct light leave the main list.  False when a light's set-up fails.
bool InitLightPortals();
