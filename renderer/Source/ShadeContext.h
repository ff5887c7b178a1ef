#pragma once
// The variables of one sample being shaded: the record that the shading
// pass, the surface shading functions, the ray tracer, GI and shader
// plug-ins share.  One flat record; the ray state and the reactive map state
// come with the stages that use them.
#include <cstdint>

struct Facet;
struct GroupAttributes;
struct GroupRec;
struct Matrix4;
struct TextureMapRec;

struct ShaderVarsRec {
  double blockCorners[4][3];  // origin, one step up, diagonal, one step left
  double position[3];         // eye-space point of the sample
  double leftPosition[3];
  double upPosition[3];
  double seedPosition[3];
  double leftFine[3];
  double upFine[3];
  float distance;             // eye to position
  float view[3];              // unit vector towards the eye
  float normal[3];            // shading normal
  float baseNormal[3];        // interpolated normal before perturbation
  float leftNormal[3];
  float upNormal[3];
  float facetNormal[3];
  float ambient[3];
  float indirect[3];          // light added through the ambient colour
  float alpha;
  float colour[3];
  float transmission[3];
  float reflection[3];
  float opacity;
  float sampleX, sampleY;
  std::int32_t pixelX, pixelY;
  GroupRec* groupPointers[2];
  const Matrix4* cameraToModel;
  float samplingGridF;
  float specular[3];
  float highlightCutoff;
  float diffuseLight[3];
  float volumeDistance;
  std::uint32_t volumeSegments;
  float transmissionScale;
  std::uint32_t recursionThread;
  std::int32_t recursionDepth;
  std::uint32_t recursionWord;
  const double* parentPosition;  // null for a camera sample
  float transmitted[3];
  std::int32_t blockX, blockY;
  float depth;                   // distance; 0 for an unlit sample
  GroupAttributes* attributes;   // the working copy the shading functions change
  ShaderVarsRec* parent;
  std::uint8_t* sampleMask;
  GroupRec* group;
  Facet* facet;
  std::uint32_t groupFlags;
  float coverage;
  float transmissionWeights[3];
  float efxScale[3];
  TextureMapRec* currentMap;
  float mapAlpha;
  float mapColour[3];
  struct EfxContribution {
    float weight;
    std::uint32_t words[2];
  } efx[3];
  float efxValue;
  std::uint32_t firstLayer;
  std::int32_t lastBlockX, lastBlockY;
  std::uint8_t footprint;
  std::uint8_t lightsOn;
  std::int32_t efxOrigin[2];  // top row, left column
  std::uint32_t threadIndex;
  std::uint32_t seed;
  float mapExposure;
};
