#pragma once
// The record of every ray the renderer traces, and the per-thread pools of
// them: each thread's pool is a stack of N records (N the frame's recursion
// depth) and one spare record behind them, which shadow rays and rays past
// the recursion depth share.
#include <cstdint>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/services/math/ValueHelpers.h"

struct Facet;

// Ray kinds: matched against the ray-visibility bits of a facet's group.
constexpr std::uint32_t kRayShadow = 0x1;
constexpr std::uint32_t kRayReflection = 0x2;
constexpr std::uint32_t kRayRefraction = 0x4;  // refraction and transparency
constexpr std::uint32_t kRayAll = 0x7;         // rays a shader asks for
constexpr std::uint32_t kRayGI = 0x8;          // GI and photon rays

// The frame constants every record of a pool carries.
struct RayFrameConstants {
  float lightColour[3];        // the colour that closes the frame's light records
  float cameraValue;           // the camera record's first real
  const Matrix4* camera;       // the frame's camera matrix and its companion
  const Matrix4* cameraInverse;
  LRect bounds;                // the frame's bounds rectangle
  float oversampling;
  float projectionScale, pixelAspect, offsetX, offsetY;
  std::uint8_t perspective;
};

struct RayRecord {
  double origin[3];
  // Not normalised in general: segment rays carry end - origin and search
  // (0, 1]; open rays carry a unit vector and search up to the scene diameter.
  double direction[3];
  double hitPoint[3];
  double hitDistance;    // before a cast: the largest parameter the ray may reach
  double hitWindowLow;   // t - 1e-6 t of the recorded hit
  double hitWindowHigh;  // t + 1e-6 t; a facet is a candidate only below it
  double hitU;           // weight of vertex s - 1 of the hit triangle s
  double hitV;           // weight of vertex s
  ShaderVarsRec shade;   // the hit as a shading point; shade.attributes aims at materialCopy
  GroupAttributes materialCopy;
  Facet* originFacet;    // where the chain of rays started (shared-vertex test)
  Facet* skipFacet;      // never tested: the facet the segment starts on
  Facet* hitFacet;
  std::int32_t hitTriangle;  // 2: vertices 0, 1, 2; 3: vertices 0, 2, 3
  std::uint32_t kindMask;
  std::int32_t volumesStale; // shade.surfaceVolumes does not yet follow the recorded hit
  std::uint8_t sharedVertexTest;
  // What the shading of a ray hit carries along the ray.
  float mediumIndex;     // refraction index of the medium the ray travels in
  float weightMax;
  float weight[3];
  float sampleWeight;
  float effectTint[3];
  std::int32_t sampleColumn, sampleRow;
  float pathLength;
  std::uint32_t sampleWord;
  RayFrameConstants frame;
};

// A thread argument below 0 means the calling thread.
// The record at the thread's depth (which rises), or the spare at depth N;
// null when no pools exist.
RayRecord* NewRay(std::int32_t thread);
// As NewRay, but null at depth N as well.
RayRecord* NewRay2(std::int32_t thread);
// The spare record; the depth does not change.
RayRecord* NewShadowRay(std::int32_t thread);
// Gives back a record that NewRay or NewRay2 handed out; the spare leaves
// the depth alone, since handing it out never raised it.
void DisposeRay(RayRecord* ray);
