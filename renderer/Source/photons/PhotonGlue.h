#pragma once
// How the frame, the ray tracer and the shading code reach the photon
// manager: the manager's frame, the photon pass, photon shading of ray hits
// and the switches that tell shading whether photon data stands in.
#include <cstdint>

struct GroupRec;
struct LightRec;
struct RayRecord;
struct ShaderVarsRec;

// Photon shading bits of GroupRec::photonFlags.
constexpr std::uint32_t kPhotonReflectOn = 0x100;
constexpr std::uint32_t kPhotonReflectOff = 0x200;
constexpr std::uint32_t kPhotonRefractOn = 0x400;
constexpr std::uint32_t kPhotonRefractOff = 0x800;

// Starts the manager's frame (before the frame's lights are read).
void InitPhotonManager();
// Ends the manager's frame.
void FinishPhotonManager();
// Marks a group that takes photons baked by a light of the frame; 1 when one does.
std::int32_t CheckPhotonBaking(GroupRec* group);
// The photon pass with every group shaded for photons, then the groups'
// photon shading flags by the frame's photon mode.  *size is what the
// caller reports when this fails.
bool InitGlobalPhotonMap(std::uint64_t* size);
// The surface at a photon's hit as photons see it: every group casts and is
// shaded fully, the light's shadow distance does not apply.  No shared
// record changes, so render threads may call it at once.
bool DoShadeShadowRay(RayRecord* ray, LightRec* light);
// A photon-kind ray from the origin along the unit direction to its first hit.
bool CastTestRay(RayRecord* ray, const double origin[3], const float direction[3], double time);
// Adds the light's photon irradiance at the sample; 1 when the light's
// direct light is not to be added as well.
std::int32_t EvalPhotonAmbient(ShaderVarsRec* sample, LightRec* light);

// Whether photon data stands in for the shading of a ray hit of the kind
// (vertex colours; the database photons), and of a camera sample.
bool PhotonSecondColorBlend(const GroupRec* group, std::uint32_t kindMask, std::uint32_t photonFlags,
                            std::uint32_t thread);
bool PhotonNormalColorBlend(const GroupRec* group, std::uint32_t thread);
bool PhotonSecondDataBase(const GroupRec* group, std::uint32_t kindMask, std::uint32_t photonFlags,
                          std::uint32_t thread);
bool PhotonNormalDataBase(const GroupRec* group, std::uint32_t thread);
