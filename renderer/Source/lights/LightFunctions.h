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

struct RayRecord;
struct ShaderVarsRec;

// 'LFL2' bit: the area light's samples ignore its map, which then filters its light inside GI.
constexpr std::uint32_t kAreaMapInGI = 0x10;

// Light textures.  The light's map group sampled for the shading point:
// {alpha, red, green, blue}.
void CalcLightTexture(ShaderVarsRec* sample, LightRec* light, float out[4]);
// Filters the light's entry of the sample's thread by its texture; a black
// result leaves the light unlit.
void ApplyLightTexture(ShaderVarsRec* sample, LightRec* light);
// colour x (sample x alpha + 1 - alpha); the new blue.
float MixLightTexture(const float sample[4], float colour[3]);
// The light's texture colour towards a point (white where there is no map).
void CalcLightPointRadial(LightRec* light, const float point[3], float* red, float* green, float* blue,
                          std::uint32_t* seed);
// The mean texture colour over n jittered points of a segment; black behind the light.
void CalcLightSegmentRadial(LightRec* light, std::uint32_t samples, const float start[3], const float end[3],
                            float* red, float* green, float* blue, std::uint32_t* seed);

// Portals and exclusion.  At a shadow-ray hit of a light with portals:
// true when the ray ends there with light (handled set for a plain portal).
bool CalcLightPortal(RayRecord* ray, LightRec* light, float colour[3], std::uint8_t* handled, std::int32_t thread);
// Whether the group's excluded-light set holds the light.
bool GroupExcluded(const GroupRec* group, const LightRec* light);
// Whether the group is translucent for the light's translucent shadows.
bool GroupSurfaceTranslucent(const GroupRec* group, const LightRec* light);
// Adds light to the sample's ambient light, divided by the surface ambient
// colour for groups that ask for it.
void Add2Ambient(ShaderVarsRec* sample, const float colour[3]);
// The light's photon colour table: three RGB triples for spectrum kind 1,
// else six, times the light colour.  False when memory is missing.
bool InitLightCausticsSpectrum(LightRec* light);
