#pragma once
// What the shading pass uses of the texture, bump, reflection and clip maps:
// the per-vertex mapping of a facet (so that map coordinates are stepped over
// it) and the application of a map at a sample.
#include <cstdint>


struct PageSet;
struct ShaderVarsRec;
struct TextureMapRec;

// Bits of MapThreadState::flags.
constexpr std::uint32_t kMapCoversFacet = 0x1;   // the facet is textured by the map
// The facet set-up gave the map coordinates (and tangent and bitangent)
// per vertex; clear, the steppers carry points of the map's frame.
constexpr std::uint32_t kMapTwoTangents = 0x2;

// Facet set-up.  The cube face for a direction (map frame); the triangle's
// unit normal (flip: negated); whether it faces the map's z axis.
std::int32_t FindTextureAxis(const TextureMapRec* map, double x, double y, double z);
void TextureNormal(const double x[3], const double y[3], const double z[3], double* nx, double* ny,
                               double* nz, bool flip);
bool TextureFrontSide(const float axis[3], const double x[3], const double y[3], const double z[3],
                                  bool flip);
// The map coordinates of a facet's 3 or 4 vertices, in place; sets
// kMapCoversFacet in the thread's state when the facet is textured.  The
// bump form also gives each vertex's tangent and bitangent (six floats) from
// its frame (nine floats).
void CalcTexturePoints(TextureMapRec* map, std::int32_t code, std::int32_t count, double x[], double y[],
                                   double z[], std::uint32_t thread);
void CalcBumpPoints(TextureMapRec* map, std::int32_t code, std::int32_t count, const float frames[][9],
                                double x[], double y[], double z[], float tangents[][6], std::uint32_t thread);

// At a sample.  The map is the record's currentMap; recomputeLeft and
// recomputeUp say the neighbours' slots hold fresh points (else map
// coordinates from the row cache); the frame is the map's tangent frame.
void CalcTexture(ShaderVarsRec* sample, bool recomputeLeft, bool recomputeUp, const float* frame);
// A bump or normal map's normal at the state's coordinates, in place of the
// given one (the sample's or a neighbour's).  The heights' pages are held
// in the caller's set when it gives one (several normals of one sample),
// else in one of the call's own.
void CalcBump(ShaderVarsRec* sample, float* nx, float* ny, float* nz, PageSet* pages = nullptr);
// A normal map's normal from the colour of its texels.
void CalcBumpRGB(ShaderVarsRec* sample, float* nx, float* ny, float* nz);
// A reflection map (the record's currentMap) at a sample: the thread's
// state holds the eye-space point (and, where valid, the neighbours'
// points; else the row cache's values); the map's colour goes into the
// sample's reflection.  The state is left with what the row cache keeps.
void CalcReflection(ShaderVarsRec* sample, bool leftValid, bool upValid);
// The same at a ray hit, by the hit's normal and the ray's incidence,
// with the map's smallest footprint and the state's weight.
void CalcReflectionRT(ShaderVarsRec* sample);
// What the reflection maps of the sample's group show along a ray from the
// origin (eye space) that leaves the scene, summed into colour by each map's
// channel; false when the group has no map a ray can look up.
bool GroupEnvironmentColour(const ShaderVarsRec* sample, const double origin[3], const double direction[3],
                            std::uint32_t* seed, float colour[3]);
// A ray hit's entry: the thread's state holds the hit point (and the
// neighbour points) in the group's frame; filtering asks for a footprint
// from the neighbours.
void CalcTextureRT(ShaderVarsRec* sample, std::int32_t code, const float* frame, bool filtering);
// The footprint (sw, sh) from the neighbours' map coordinates in the
// state; computedHere: they are fresh projections of the code (angular
// projections then unwrap across their seam).
struct MapThreadState;
void MapFootprint(const TextureMapRec* map, MapThreadState& state, bool computedHere, std::int32_t code);
// The effects position of the state's map coordinates (roundTexels: to
// 1/1024 of a texel when the frame gives texel positions).
void EfxMapPosition(const TextureMapRec* map, const MapThreadState& state, bool roundTexels, float* x, float* y);
// Applies the sample's currentMap with the coordinates and footprint in its
// thread's state.
void DoTexture(ShaderVarsRec* sample);
// The visibility (0 to 1) at the sample of the light that projects the map.
float CalcProjectorLightIntensity(ShaderVarsRec* sample, TextureMapRec* map);
// The four-sample height bump of a bump map met by DoTexture, on the
// sample's normal.
void CalcBumpFourSamples(ShaderVarsRec* sample);
// The map's weight times the fade of its falloff box at the sample; false
// when the sample lies on or outside the box.
bool SampleFalloff(const ShaderVarsRec* sample, const TextureMapRec* map, float* weight);
// An attribute map of the currentMap on the attribute block, or (onScratch)
// on the sample's scratch colour; then, for a map with its own attribute
// block, that block pulled in by the resulting alpha.
void AlphaTexture(ShaderVarsRec* sample, bool onScratch, float exposure);
// Starts the reactive state of a map walk.
void ResetReactive(ShaderVarsRec* sample);
// A shader's map result: coverage and colour (four floats) applied to the
// sample by the map kind of the kind word, with the blend code (0: none).
void ApplyMapResult(ShaderVarsRec* sample, const float coverageColour[4], std::uint32_t kindWord,
                                std::uint32_t blend);
// The mask value of a map with blend bits 2-3 = 2 (0 to 1): the sample's
// stored map value of the kind, or its mask entry, by the blend mode.
float BlendMaskValue(ShaderVarsRec* sample, std::uint32_t kindWord, std::uint32_t blendMode);
