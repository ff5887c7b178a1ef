#pragma once
// The renderer's one scene state.  The frame set-up fills it for every frame
// (the render options, the camera, lights and background records, the
// frame's switches and gamma tables); the group and facet stages read it and
// keep the frame's group list and counters in it.  InitFrame restores the
// defaults below before every frame.
#include <cstdint>
#include <limits>

#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/math/Matrix.h"

struct BackgroundLayer;
struct GroupRec;
struct LightRec;
struct UFFileRec;

// The render options of a frame record as read, and what SetupScreen derives
// from them.
struct FrameOptions {
  std::uint32_t modeWord = 0;
  std::uint32_t outputWord = 3;
  std::uint32_t renderFlags = 0;
  std::int32_t lowLevel = 0;
  std::int32_t highLevel = 255;
  float filterWidth = 1;

  std::int32_t deviceCode = 4;   // 0 black and white, 1 z-buffer, 4-7 colour
  std::int32_t width = 640;      // frame size in pixels
  std::int32_t height = 480;
  std::int32_t imageKind = 3;    // the output word's image kind E
  std::int32_t bitsPerPixel = 32;
  std::int32_t antialiasFilter = 0;  // 1 averaging, 3 adaptive, else oversampling
  // Level thresholds of the sampling, in bytes (x 16 once output gamma is on).
  std::int32_t levelLow = 0, levelHigh = 255, levelRange = 255;
  bool fullRange = false;
  bool highBelowLow = false;          // high level below low level
  bool highBelowLowAbove127 = false;  // and the high level above 127
  bool reducedMode = false;           // z-buffer device or inverted levels: nothing is shaded
  bool fieldsRendered = false;        // each frame is rendered as two fields
  bool oddFieldFirst = false;
  bool secondField = false;
  bool effectOutputFrame = false;     // the frame goes to the effect output component
  bool quickTimeMovie = false;        // this frame goes to a QuickTime movie
  bool pictOutput = false, pngOutput = false, tgaOutput = false;
  bool convertTo256 = false;          // image kind 2: converted to 256 colours afterwards
  std::int32_t frameWideLimit = 0x7FFFFFFF;  // render flags' top byte, for the shading code
};

inline constexpr Matrix4 kIdentityMatrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// One projection of the camera record, as the camera reader derives it.
// Screen space is in sub-samples: the constants already hold the frame's
// oversampling factor.
struct CameraProjection {
  bool perspective = true;
  double focal = 1;          // S: sub-samples per world unit at depth 1 (per world unit when parallel)
  double inverseFocal = 1;
  double aspect = 1;         // the effective aspect (aspect y / aspect x): scale of y against x
  double inverseAspect = 1;
  double offsetX = 0;        // screen position of the optical axis, in sub-samples
  double offsetY = 0;
  bool offsetOn = false;     // aspect not 1 or an offset not 0; when clear both are skipped
  double farScale = 1;       // 1e100 / S for a perspective camera, 1 / S for a parallel one
  double farScaleAspect = 1; // the same times the inverse aspect
};

// The camera record's own values, as read.
struct CameraRecordValues {
  double projectionDistance = 1;  // > 0 perspective, 0 parallel
  double screenScale = 1;
  double aspectX = 1, aspectY = 1;
  double offsetX = 0, offsetY = 0;
  double secondDistance = 1, secondScale = 1;
  double secondAspectX = 1, secondAspectY = 1;
  double secondOffsetX = 0, secondOffsetY = 0;
  double clipPlane[3] = {0, 0, 0};  // a, b, c as read (a negative hither announces them)
};

struct CameraRec {
  std::int32_t frameNumber = 0;
  double time = 0;                      // seconds
  double duration = 1.0 / 30;
  double spotAngleFactor = 1;           // scales the cone angles of spot lights
  double shutterFraction = 0.5;         // scales positional differences into motion vectors
  std::int32_t motionBlurWord = 0;      // kept for the in-frame motion blur
  float inputGamma = 1, outputGamma = 1;
  CameraRecordValues record;

  Matrix4 viewMatrix = kIdentityMatrix4;         // world to eye at the frame time
  Matrix4 inverseViewMatrix = kIdentityMatrix4;  // eye to world
  Matrix4 blurViewMatrix = kIdentityMatrix4;     // world to eye at the other end of the shutter interval
  CameraProjection projection;                   // the frame camera
  CameraProjection blur;                         // the second projection (motion blur)
  double inverseFocalAspect = 1;                 // inverse aspect x inverse focal
  // The hither: 0.1 when the record gives 0, -1e99 for a parallel camera
  // (which clips nothing); inverseNear is -1 / hither (-1e99 when parallel).
  double nearDistance = 0.1;
  double inverseNear = -10;
  // Oblique clip plane z = a x + b y + c in eye space; a point is cut when
  // (a x + b y + c < z) equals the side flag.
  bool obliqueOn = false;
  double obliqueA = 0, obliqueB = 0, obliqueC = 0;
  bool obliqueSide = false;
};

// The gamma tables of a frame (SetupGammaTables).  Values of the expansion
// and reduction tables are 12-bit: 4080 stands for 255.
struct GammaTables {
  bool inputOn = false, outputOn = false, remapOn = false;
  const float* inputFloat = nullptr;      // 256 entries: the byte-to-unit table without input gamma
  std::int32_t* inputExpansion = nullptr; // 256
  std::int32_t* inputReduction = nullptr; // 4097
  const float* outputFloat = nullptr;
  std::int32_t* outputExpansion = nullptr;
  std::int32_t* outputReduction = nullptr;
  std::int32_t* composed = nullptr;       // 256: input gamma then inverse output gamma, in bytes
  double inputGammaExponent = -1;         // input gamma / ln 10, or -1 without input gamma
};

// One background gradient: colour 2 + (colour 1 - colour 2) x t.
struct BackgroundGradient {
  bool on = false;
  float exponent = 1;
  float colour2[3] = {0, 0, 0};
  float difference[3] = {0, 0, 0};  // colour 1 - colour 2
};

struct BackgroundRec {
  ARGB colour{255, 0, 0, 0};  // alpha always 255
  std::int32_t grey = 0;
  std::int32_t fogKind = 0;   // 0 off, 1 depth cue, 2-4 fog curves
  float fogColour[3] = {0, 0, 0};
  float fogStart = 0;
  float fogInverseRange = 0;  // 1 / (end - start); 0 for a fog that starts as a step
  bool fogStep = false;       // start and end are equal: nothing before the depth, the far amount from it on
  float fogStartAmount = 0;
  float fogAmountRange = 0;   // amount at the end - amount at the start
  float scale = 1.0003f;
  BackgroundGradient top, bottom;
  // Screen to view for the gradients: X = a1 c + a0, Y = b1 r + b0 over pixel
  // columns c and rows r; hx and hy step the vertical component of the view
  // direction along a row and along a column.
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  double hx = 0, hy = 0;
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
  std::uint32_t complexPolygons;       // complex polygons read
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
  // Lights and maps.
  std::uint32_t lights;
  std::uint32_t shadowedLights;        // lights with a kept shadow block
  std::uint32_t shadows;               // lights casting a mapped or ray-traced shadow
  std::uint32_t rayTracedShadows;      // also the next ray-traced shadow index
  std::uint32_t flares;                // flare records kept
  std::uint32_t visibleFlares;         // of which asking for a visibility count
  std::uint32_t depthFlares;           // of which needing the frame's depth information
  std::uint32_t secondFlagLights;      // lights whose second flags word has bit 0
  std::uint32_t photonLights;          // lights whose photon colour table is built
  std::uint32_t textureMaps;
  std::uint32_t reflectionMaps;
  std::uint32_t fileEntries2, fileEntries3;
};

// One row buffer per render thread, and the other per-sample buffers the
// frame set-up sizes for the shading passes.
struct FrameBuffers {
  float** motionRows = nullptr;          // rows of three floats per pixel, with the motion buffer
  std::int32_t motionRowCount = 0;
  unsigned char** sampleRows = nullptr;  // per thread: (sample width + factor) records of 44 + 12 L bytes
  unsigned char** slotRows = nullptr;    // per thread: 20 x S bytes
  std::int32_t threadCount = 0;
  std::int32_t maxLayers = 0;            // L
  std::int32_t maxSlots = 10;            // S
};

struct RenderScene {
  FrameOptions options;

  // Frame switches and sizes.
  std::int32_t SubsampleCount = 4;   // U: sub-samples per pixel edge (the oversampling factor)
  std::int32_t subsampleShift = 2;   // the oversampling level n, U = 2^n
  std::int32_t subsampleMask = 3;    // U - 1
  float subsampleWeight = 1.0f / 16; // 1 / U^2
  std::int32_t secondFactor = 4;     // U / 2^m of the adaptive level m, at least 1
  bool antialiasing = true;
  bool DepthOutput = false;          // the frame writes a z-buffer (the reduced mode)
  bool RayTracingActive = false;     // some ray-traced feature is on: facets keep planes, coordinates eye positions
  bool rayTracerNeeded = false;      // a light, group or stage of the frame casts rays
  bool GlowPass = false;             // a light glows
  bool extraBuffers = false;         // the frame keeps its extra frame buffers
  bool perPixelBackground = false;   // the background is computed per pixel by the background fill
  std::int32_t shadingLevel = 1;     // 0 wireframe, 1 flat, 2 and 3 smooth, 4 ray traced
  float filterHalfWidth = 0.5f;      // default half line width, in pixels
  FrameWindow frameWindow;           // the sample rectangle
  // The mode word's seven frame enables, at their bit positions 25-31 (set:
  // enabled), and the shading switches A (textures), B (reflections), C
  // (colour blending), D (transparencies), E and F (fog to alpha).
  std::uint32_t modeEnables = 0xFE000000u;
  bool shadingSwitchA = true, shadingSwitchB = true, shadingSwitchC = true;
  bool shadingSwitchD = false, shadingSwitchE = true, shadingSwitchF = true;
  bool anyShadingOption = true;      // A, B, C, D, the motion buffer or a level above 1
  bool shadowMaps = false;
  bool motionBuffer = false;         // in-frame motion blur buffer
  bool motionOn = false;             // motion information for the frame
  bool overrideOption23 = false;     // render-flags bit 23, for the group override reader
  // The ray-tracing switches: the frame's option bits with the renderer preferences.
  bool rtShadows = false, rtReflections = false, rtRefractions = false, rtShaders = false;
  bool skyOption = false;            // render-flags bit 6: the frame carries a sky block
  bool frameSeedOn = false;          // render-flags bit 18: the frame number seeds noise and dither
  bool randomDither = false;         // dither from the frame seed (with antialiasing)

  // What the frame set-up decides for the group records and maps.  The
  // reduced mode (the quick render), the image kind (the output kind), the
  // second factor (the floor of a group's sampling grid) and the fog kind
  // (the background flag) are read where their owners keep them.
  std::int32_t rayShadowSources = 0;     // lights with ray-traced shadows
  bool objectBlur = false;               // object motion blur of the frame
  bool vertexBlur = false;               // vertex motion blur (streaks, blur positions)
  bool vertexColours = false;            // groups may store vertex colours
  bool flatShading = false;              // groups may force flat shading
  bool drawOutlines = false;             // the frame draws group outlines
  bool groupGridReduction = false;       // groups may shade on a finer grid, down to the second factor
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
  GammaTables gamma;
  BackgroundRec background;
  BackgroundLayer* backgroundLayers = nullptr;  // image layers of the background, for rays
  float ambientColour[3] = {0, 0, 0};      // the ambient lights' sum
  float environmentColour[3] = {0, 0, 0};  // the light list's environment colour

  // Lights and lens flares.  `lights` holds the normal lights, followed by
  // the shadowed ones from firstShadowedLight on; separate lights have a
  // list of their own.
  LightRec* lights = nullptr;
  LightRec* firstShadowedLight = nullptr;
  LightRec* separateLights = nullptr;
  LightRec* flareLights = nullptr;          // lights with a kept flare record, in file order
  std::int32_t lightCount = 0;              // light records read (their index range)
  std::int32_t FlareCount = 0;              // lights whose flare is still to be tested for occlusion
  LightRec* flareVisibilityList = nullptr;  // pending flares that may cross the current group's box
  // The lens flares' temporary images: flares behind the scene, rendered
  // before the background fill (32-bit pixels, row by row, from the first
  // row on), and flares in front, rendered after it.
  UFFileRec* backgroundFlareFile = nullptr;
  std::int32_t backgroundFlareWidth = 0;
  std::int32_t backgroundFlareFirstRow = 0;
  UFFileRec* foregroundFlareFile = nullptr;

  // The frame's groups, in creation order, and the model plug-in group whose
  // children are being read.
  GroupRec* firstGroup = nullptr;
  GroupRec* lastGroup = nullptr;
  GroupRec* parentGroup = nullptr;
  // The model of the frame's most recent 'ADDG': the groups a plug-in adds
  // on it get the renderer's texture coordinates.  Kept with the frame, and
  // cleared when that group goes, so that a later group at its address is
  // not taken for it.
  GroupRec* lastAddModel = nullptr;

  FrameCounters counters{};
  FrameBuffers buffers;

  // The largest eye-space depth of the frame's vertices, and the depth
  // tolerance of the hidden-surface pass derived from it.
  double maxDepth = 0;
  double depthTolerance = 1e-10;

  // What the render loop and the shading pass read.  SetupScreen and the
  // frame set-up set them for every frame; tests set them directly.
  std::uint32_t RenderKind = 4;         // low 4 bits of the render record's first option word; 0 one-bit
  bool LayeredTransparency = false;     // transparency is rendered in depth layers
  // With layered transparency and a per-pixel background, the third pass
  // keeps the filter image and the background fill tints the backdrop
  // through it; otherwise the third pass folds the transparency in.
  bool SeparateTransparency = false;
  std::uint32_t MaxTransparencyLayers = 0x7FFFFFFF;
  bool ClearTransmissionEachSlab = false;
  std::uint32_t EfxKind = 0;            // 0 to 11, with EfxOutput
  bool efxOption = false;               // the EFX block's option byte
  bool LayersOutput = false;            // layered output (PSD layers, layer shaders)
  bool gActiveGI = false;               // the GI irradiance buffer is in use
  bool gGatherGI = false;               // the pass now running shades into the GI buffer
  bool GIFillIrradCache = false;        // the GI irradiance cache is being filled
  std::int32_t matteGroup = 0;          // not 0: the frame renders a matte
  bool GlowOpacityOnly = false;         // light glows add only the opacity of their smoke
  std::int32_t BackgroundFlareCount = 0;  // lens flares drawn behind the scene

  // Eye-space bounds of the frame's coordinates, for the ray tracer.
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  double sceneBoundsMin[3] = {kInfinity, kInfinity, kInfinity};
  double sceneBoundsMax[3] = {-kInfinity, -kInfinity, -kInfinity};
};

extern RenderScene gRenderScene;
