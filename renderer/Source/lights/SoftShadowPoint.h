#pragma once
// A soft-shadow record bound to one shading point: the binding of ordinary
// and GI points, the point's positions, the translucency measured around
// one shadow ray, the unshadowed light of the point and the sums' steps,
// and the sampling that fills the light's entry of the point's thread.
#include <cstdint>

#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightHighlight.h"

struct LightRec;
struct ShaderVarsRec;

void InitPoint(CLightSoftShadowRec* record, ShaderVarsRec* vars, LightRec* light);
void InitPointGI(CLightSoftShadowRec* record, ShaderVarsRec* vars, LightRec* light, const float normal[3],
                 std::int32_t seed, const TPosFacet* positions, std::uint32_t count);
// The point alone as its position list.
void InitPosFacet(CLightSoftShadowRec* record);
// Around one shadow ray of a translucent point: starts the thickness
// measurement, then splits the colour into the light in front (C) and the
// light through the surface (C2) at the cosine x.
void BegTransluc(CLightSoftShadowRec* record);
void EndTransluc(CLightSoftShadowRec* record, float C[3], float C2[3], float x);
// The light's unshadowed mean at the point into the thread's entry; false
// when it does not reach the point.
bool AverageColor(CLightSoftShadowRec* record, LightRec* light, std::int32_t thread);
void AddC(SoftShadowAccum* sum, const double direction[3], const float colour[3]);
void Close(SoftShadowAccum* sum, const double normal[3]);
// Whether any part of the light can reach the bound point.
bool CheckFront(CLightSoftShadowRec* record, LightRec* light, std::uint32_t thread);
// Samples the light for the bound point (shadow rays unless `shadows` is
// false for an area light) and writes the light's entry; true when lit.
bool SampleBound(CLightSoftShadowRec* record, LightRec* light, bool shadows);
bool OutDiffuse(const CLightSoftShadowRec& record, LightRec* light, float colour[3], float direction[3]);
bool OutSpecular(const CLightSoftShadowRec& record, LightRec* light, float colour[3], float direction[3]);
// The lanes the cells of a light without range or falloff are weighed in:
// AVX2 or SSE2, both to the same bits; with AVX-512 the targets of their
// shadow rays are worked out eight at a time (the weighing stays in AVX2's).
enum class CellLaneWidth : std::uint8_t { k2 = 2, k4 = 4, k8 = 8 };
CellLaneWidth WidestCellLanes();
// The width weighing takes from now on (at most the widest); for the tests
// that compare them, while no point is sampled.
void UseCellLanes(CellLaneWidth width);

// The sampler's steps that every kind of light shares.
// The budget share of a point that a ray reached.
float SecondaryFactor(const CLightSoftShadowRec& record);
// A point bound without positions takes its own.
void EnsurePositions(CLightSoftShadowRec* record);
// Sample j's random state and the position it is seen from.
void PlaceSample(CLightSoftShadowRec* record, std::uint32_t j, std::uint32_t* rand, const TPosFacet** ref);
// Inline: the renderer is built position-independent, where a call to an
// exported function is not inlined even in its own file, and the sampler
// asks this several times a cell.
inline const double* PositionAt(const CLightSoftShadowRec& record, const TPosFacet* ref) {
  return ref ? ref->position : record.mPoint;
}
// The shadow ray from the position to the target on the colour; GI points
// cast it from the facet the position lies on.
bool CastSampleShadow(CLightSoftShadowRec* record, LightRec* light, const TPosFacet* ref, const double P[3],
                      float colour[3]);
// A sample's light into the diffuse and second sums given, and its highlight.
void AddColors(CLightSoftShadowRec* record, SoftShadowAccum* diffuse, SoftShadowAccum* second,
               const double direction[3], double cosine, const float colour[3], const float Ct[3]);
void AddHighlight(CLightSoftShadowRec* record, SoftShadowAccum* sum, const double direction[3], double cosine,
                  const float colour[3]);
void ClearSums(CLightSoftShadowRec* record);
// Normalises the record's sums once the point's samples are in.
void CloseSums(CLightSoftShadowRec* record);
// The highlight of one light at the point, for the samples of one sampling
// call: the surface's highlight shaders for this light alone, or the
// standard term when none of them handles it.
class CLightHighlight {
 public:
  // Whether the light gives the surface a highlight.
  static bool Gives(const LightRec* light, const ShaderVarsRec* vars);
  // False when the light gives the surface no highlight.
  bool Init(LightRec* light, ShaderVarsRec* vars);
  // The highlight of light of the colour arriving from the unit direction L
  // at the cosine c with the normal N, into out.
  void Eval(const double L[3], const double N[3], double c, const float colour[3], float out[3],
            std::int32_t thread);
  // -1 undecided, 0 the standard term, 1 the surface's shaders.
  std::int32_t Mode() const { return mMode; }

 private:
  LightRec* mLight = nullptr;
  ShaderVarsRec* mVars = nullptr;
  std::int32_t mMode = -1;
  LightHighlightPixel mPixel;
};

// While it lives the thread's shaders see only the light.
class CLightSaver {
 public:
  CLightSaver(LightRec* light, std::int32_t thread);
  ~CLightSaver();
  CLightSaver(const CLightSaver&) = delete;
  CLightSaver& operator=(const CLightSaver&) = delete;

 private:
  void Set(LightRec* light);
  std::int32_t mIndex;
};

// Object lights: the per-frame set-up of the light facets on the first
// record (false after a reported failure), and the sampling of the bound
// point (false when no light arrives).
bool SetupAreaObj(CLightSoftShadowRec* record, LightRec* light);
bool SamplePortal(CLightSoftShadowRec* record, LightRec* light, bool shadows);

// The per-thread shading records of GI points, made on the main thread
// before the GI passes.
bool SetupLightShaderVars();
