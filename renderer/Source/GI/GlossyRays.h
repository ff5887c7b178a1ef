#pragma once
// Glossy GI: besides the diffuse gathering, a point of a glossy surface
// collects light from a cone about the mirror direction of the view.  Extra
// rays on the cone's cap follow the base rays of a ray array; in HDRI mode
// the environment's share is measured from the regions the HDRI rays stand
// for instead of being sampled.
#include <cstdint>

class CRayArray;
struct CRayInfo;
struct GIBufferSettings;
struct GroupGlossyGI;

// Scratch of the area test of one environment region against the glossy
// cone, in coordinates of the plane at distance 1 along the mirror direction.
struct CGlossyArea {
  float corners[4][2];
  std::int32_t cornerCount;
  float points[12][2];  // boundary of the overlap, with room for split arcs
  float keys[12];
  std::int32_t pointCount;
  float regionArea;
  float overlap;
  std::int32_t chordCount;
};

struct CGlossyRays {
  std::uint8_t active = 0;
  std::int32_t seed = 0;
  std::uint8_t skyOn = 0;
  std::uint8_t reverseOn = 0;
  CRayArray* owner = nullptr;
  float skyAmount = 0;
  float reverseAmount = 0;
  float weightExponent = 1;
  float resultExponent = 1;
  float skySum[3] = {};
  float reverseSum[3] = {};
  float mirror[3] = {};
  float coneCos = 1, coneSin = 0;
  float coneTan = 0;  // radius of the cone's disk on the plane at distance 1
  std::uint8_t centreFound = 0;
  float hdriNormaliser = 0;
  float hdriSum[3] = {};
  CGlossyArea area = {};

  // A cast ray's light: a glossy ray's goes into the sums, and a base ray
  // of an HDRI array adds its region's share of the cone.
  void AddSample(const CRayInfo& ray, bool glossyRay);
  void Add2Sum(const CRayInfo& ray);
  void SquareHDRI(const CRayInfo& ray);
  // Adds the point's glossy colour to `colour`.
  void Result(float colour[3]) const;
};

// Sets the array's glossy ray count from the settings; `main` is the array
// whose requested count (at least 10) is the settings' ray count.
void GetNumGlossy(CRayArray* array, const GIBufferSettings& settings, bool main);
// Arms the array's glossy state for one point (after InitRayMatr); `view`
// is the unit vector from the point toward the eye.
void InitGlossy(CRayArray* array, std::int32_t seed, bool sky, bool reverse, const GIBufferSettings& settings,
                const GroupGlossyGI& group, const float view[3]);
// Writes the glossy rays after the base rays; how many were written.
std::int32_t AddGlossyRays(CRayArray* array);
