#pragma once
// The renderer's one scene state.  The frame set-up fills it for every frame
// (the frame records: camera, lights, switches); the group and facet stages
// read it and keep the frame's group list and counters in it.  The defaults
// are those a frame starts from.
#include <cstdint>
#include <limits>

#include "renderer/Util_Libs/Matrix.h"

struct GroupRec;
struct LightRec;

struct FrameOptions {
  std::int32_t deviceCode;   // 1: z-buffer output
  std::int32_t width;        // frame size in pixels
  std::int32_t height;
  bool fieldsRendered;       // each frame is rendered as two fields
  bool quickTimeMovie;       // this frame goes to a QuickTime movie
};

inline constexpr Matrix4 kIdentityMatrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// One projection of the camera record, as the camera reader derives it.
// Screen space is in sub-samples: the constants already hold the frame's
// oversampling factor.
struct CameraProjection {
  bool perspective = true;
  double focal = 1;          // sub-samples per world unit at depth 1 (per world unit when parallel)
  double inverseFocal = 1;
  double aspect = 1;         // the effective aspect (aspect y / aspect x): scale of y against x
  double inverseAspect = 1;
  double offsetX = 0;        // screen position of the optical axis, in sub-samples
  double offsetY = 0;
  bool offsetOn = false;     // aspect not 1 or an offset not 0; when clear both are skipped
};

struct CameraRec {
  Matrix4 viewMatrix = kIdentityMatrix4;         // world to eye at the frame time
  Matrix4 inverseViewMatrix = kIdentityMatrix4;  // eye to world
  Matrix4 blurViewMatrix = kIdentityMatrix4;     // world to eye at the other end of the shutter interval
  CameraProjection projection;                   // the frame camera
  CameraProjection blur;                         // the second projection (motion blur)
  double inverseFocalAspect = 1;                 // inverse aspect x inverse focal
  // The hither: 0.1 when the record gives 0, -1e99 for a parallel camera
  // (which clips nothing).
  double nearDistance = 0.1;
  // Oblique clip plane z = a x + b y + c in eye space; a point is cut when
  // (a x + b y + c < z) equals the side flag.
  bool obliqueOn = false;
  double obliqueA = 0, obliqueB = 0, obliqueC = 0;
  bool obliqueSide = false;
};

// The sub-sample window of the frame: rows and columns from first to end
// (exclusive), in screen coordinates.
struct FrameWindow {
  std::int32_t firstRow = 0, firstColumn = 0, endRow = 0, endColumn = 0;
};

// Counts of one frame, cleared by the frame start and shown by the status.
struct FrameCounters {
  // Facet preparation.
  std::uint32_t facetsKept;            // kept by the surface or edge stage
  std::uint32_t facetsKeptByKind[4];   // point, line, triangle, quadrilateral
  std::uint32_t quadsSplit;            // quadrilaterals cut in two by the model reader
  std::uint32_t facetsCulled;          // behind the camera, culled by side or edge-on
  std::uint32_t facetsClipped;         // clipped away or off the frame window
  std::uint32_t facetsPartlyClipped;   // with some vertices beyond the clip planes
  // Groups.
  std::uint32_t groupsCreated;
  std::uint32_t groupsLive;
  std::uint32_t groupsRemoved;         // empty groups dropped when finished
  std::uint32_t facetTotal;
  std::uint32_t coordTotal;
  std::uint32_t coordsProjected;
  std::uint32_t reducedGridGroups;
  std::uint32_t vertexColourGroups;
  std::uint32_t transparentGroups;
};

struct RenderScene {
  FrameOptions options;

  // Frame switches and sizes.
  std::int32_t SubsampleCount = 4;   // N: sub-samples per pixel edge
  bool DepthOutput = false;          // the frame writes a z-buffer
  bool RayTracingActive = false;     // some ray-traced feature is on: facets keep planes, coordinates eye positions
  bool GlowPass = false;             // a light glows
  std::int32_t shadingLevel = 1;     // 0 wireframe, 1 flat, 2 and 3 smooth, 4 ray traced
  float filterHalfWidth = 0.5f;      // default half line width, in pixels
  FrameWindow frameWindow;
  // The mode word's seven frame enables, at their bit positions 25-31 (set:
  // enabled), and the shading switches A (textures), B (reflections), C
  // (colour blending), D (transparencies), E and F.
  std::uint32_t modeEnables = 0xFE000000u;
  bool shadingSwitchA = true, shadingSwitchB = true, shadingSwitchC = true;
  bool shadingSwitchD = false, shadingSwitchE = true, shadingSwitchF = true;

  // What the frame set-up decides for the group records and maps.  The ray
  // switches combine the frame's option bits with the renderer preferences.
  bool rtReflections = false, rtRefractions = false, rtShaders = false;
  std::int32_t rayShadowSources = 0;     // lights with ray-traced shadows
  bool objectBlur = false;               // object motion blur of the frame
  bool vertexBlur = false;               // vertex motion blur (streaks, blur positions)
  bool vertexColours = false;            // groups may store vertex colours
  bool flatShading = false;              // groups may force flat shading
  bool drawOutlines = false;             // the frame draws group outlines
  bool quickMode = false;                // the reduced (quick) render
  bool backgroundFlag = false;           // groups take the background's attribute flag
  std::int32_t outputKind = 0;           // 1: a coverage (alpha) output
  bool groupGridReduction = false;       // groups may sample on a coarser grid
  std::int32_t minimumGrid = 1;          // the coarsest grid a group may take
  std::int32_t currentLayer = 0;         // the layer being rendered, 0 none
  std::int32_t templateLayer = 0;        // the layer of a 'GTMP' template render, 0 none
  LightRec* lightsWithMaps = nullptr;    // the frame's lights that project maps
  // Effect output: the substitution flag of its settings and the role of
  // each of the three effects channels (0 program, 1 preview, 2 auxiliary,
  // negative when not in use).
  bool EfxOutput = false;
  bool efxSubstitution = false;
  std::int32_t efxChannelRole[3] = {-1, -1, -1};

  CameraRec camera;
  float ambientColour[3] = {0, 0, 0};  // the scene's ambient light

  // Lights and lens flares.
  LightRec* lights = nullptr;               // the frame's light list
  std::int32_t lightCount = 0;
  std::int32_t FlareCount = 0;              // lights whose flare is still to be tested for occlusion
  LightRec* flareVisibilityList = nullptr;  // pending flares that may cross the current group's box

  // The frame's groups, in creation order, and the model plug-in group whose
  // children are being read.
  GroupRec* firstGroup = nullptr;
  GroupRec* lastGroup = nullptr;
  GroupRec* parentGroup = nullptr;

  FrameCounters counters{};

  // Eye-space bounds of the frame's coordinates, for the ray tracer.
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double sceneBoundsMin[3] = {kInfinity, kInfinity, kInfinity};
  double sceneBoundsMax[3] = {-kInfinity, -kInfinity, -kInfinity};
};

extern RenderScene gRenderScene;
