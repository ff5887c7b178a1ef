#pragma once
// The records of a rendered frame for the renderer's tests, as a control
// file carries them (render options, camera, lights, background, objects),
// and the FACT object files the objects name.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "renderer/services/math/Matrix.h"
#include "renderer_fixture.h"

using Matrix4Values = std::array<double, 16>;
inline constexpr Matrix4Values kIdentityValues{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct RenderOptionsFields {
  std::uint32_t mode = 4;
  std::uint32_t output = 3 | 4;  // true colour, no antialiasing
  std::uint32_t flags = 1;       // level 2
  std::int32_t width = 64, height = 48;
  float filter = 1;
  std::int32_t low = 0, high = 255;
};
void AddRenderOptions(ByteWriter& w, const RenderOptionsFields& o);

struct CameraFields {
  std::int32_t frame = 0;
  double distance = 1, scale = 100, hither = 0.1;
  double clip[3] = {0, 0, 0};  // written when hither < 0
  double aspectX = 1, aspectY = 1, offsetX = 0, offsetY = 0;
  double spotFactor = 0.017453292519943295;  // pi / 180, as the animation program writes it
  double distance2 = 1, scale2 = 100, aspectX2 = 1, aspectY2 = 1;
  double shutter = 0.5;
  std::uint32_t matrixOffset = 0;
  Matrix4Values view = kIdentityValues, view2 = kIdentityValues;
  float gammaIn = 1, gammaOut = 1;
};
void AddCamera(ByteWriter& w, const CameraFields& c);

struct Colour {
  std::uint8_t a = 255, r = 0, g = 0, b = 0;
};
void AddColour(ByteWriter& w, Colour c);

struct GradientFields {
  float exponent = 1;
  Colour colour1, colour2;
};
struct BackgroundFields {
  Colour colour;
  std::int32_t fogKind = 0;
  Colour fog;
  float fogStart = 0, fogEnd = 0, amountStart = 0, amountEnd = 0;
  float scale = 1;
  bool top = false, bottom = false;  // written when the render flags ask for them
  GradientFields topGradient, bottomGradient;
};
void AddBackground(ByteWriter& w, const BackgroundFields& b);

struct LightFields {
  std::vector<std::uint8_t> extension;  // the sub-records
  Matrix4Values matrix = kIdentityValues, matrix2 = kIdentityValues;
  float parameters[6] = {0, 0, 0, 0, 0, 0};
  std::int32_t kind = 2;
  std::int32_t lightClass = 0;
  std::uint32_t flags = 0;
  std::uint16_t rgb[3] = {65535, 65535, 65535};
  float intensity = 1;
  std::vector<std::uint8_t> fields;  // the fields of the flags, in order
};
void AddLights(ByteWriter& w, const std::vector<LightFields>& lights, Colour environment = {});
// A light at an eye-space point with a lens flare (flags holds 0x40 and the
// flare's bits) of the plug-in at table entry `fileIndex`, with the
// plug-in's control block; its colour is black, so it lights nothing.
LightFields FlareLightFields(double x, double y, double z, std::uint32_t flags, std::int32_t fileIndex,
                             const std::vector<std::uint8_t>& control);
// A shadow record (flag 0x10).
std::vector<std::uint8_t> ShadowFields(std::int32_t fileIndex, float strength, std::int32_t samples,
                                       std::int32_t size);

// The 12-byte extended real of a double.
void AddExtended(ByteWriter& w, double v);
// The override records of an object as the group reader takes them: a
// 'GINF' with the model-to-world matrix, the model's extents (minimum x, y, z,
// maximum x, y, z) and the information flags, the further records given,
// then the end marker.
void AddObjectRecords(ByteWriter& w, const Matrix4Values& matrix, const std::array<float, 6>& extents,
                      std::uint32_t infoFlags, const std::vector<std::uint8_t>& more = {});

// The frame's 'layr' record: flags (bit 0 the PSD at the end of the record,
// bit 1 lists follow), the PSD's file index and, with bit 1, the lists:
// each a name and its shader blocks (each the bytes after a 'SHAD' tag).
// A shader override after its 'SHAD' tag: its length, an identity placement,
// amount 1, the map kind its result drives (0 none), the library's file
// index and the parameter bytes.
std::vector<std::uint8_t> ShaderBlock(std::uint32_t fileIndex, const std::vector<std::uint8_t>& parameters,
                                      std::uint32_t mapKind = 0);
struct LayerListFields {
  std::string name;
  std::vector<std::vector<std::uint8_t>> shaders;
};
void AddLayerRecord(ByteWriter& w, std::uint32_t flags, std::uint32_t psdIndex,
                    const std::vector<LayerListFields>& lists = {});
// A group's 'layr' override: its flag word (non-zero: pseudo-transparent)
// and the indices of the lists it is a member of.
std::vector<std::uint8_t> GroupLayerRecord(std::uint32_t flags, const std::vector<std::int32_t>& lists);

// The objects of a frame: two cubes of the group at `group` in the object
// file at table entry 2, at x = -1.5 and 1.5, 8 units away, each with the
// further override records given.
void AddTwoCubes(ByteWriter& w, std::int64_t group, const std::vector<std::uint8_t>& records);
struct ControlJobFile;
struct TableEntry;
// A one-frame PNG job up to its 'MAIN' record: the table holds the folder
// (ending with '/'), folder + name + ".png", the folder's "cube.fact"
// (written here) and the further entries; the group's offset in *group.
ControlJobFile CubesPngJob(const std::string& folder, const std::string& name, const std::vector<TableEntry>& more,
                           std::int64_t* group);
// An effect-settings block as the animation program writes it (640 bytes):
// the effect path, a 64 x 48 frame, the format code, no video sources.
std::vector<std::uint8_t> EffectSettingsBlock(const std::string& path, std::uint32_t format);
// Two cubes in a frame whose output is the effect output of the block: the
// EFX file is the job's output entry, folder + name + ".png".
// `records` go between the scene and the cubes.
ControlJobFile EffectCubesJob(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& block,
                              const RenderOptionsFields& options = {}, const std::vector<std::uint8_t>& records = {});
// Two cubes of "cube.fact" (at x = -1.5 and 1.5, 8 units away) in a 64 x 48
// PNG frame into folder + name + ".png".  With parameters, the frame's
// 'layr' record (flags) names the list "Objects" with one shader of the
// library (a path as the control file names it) and those parameter bytes,
// the PSD is folder + name + ".psd", and both cubes are members of the list.
// `renderFlags` are the render options' flags word.
ControlJobFile LayerCubesJob(const std::string& folder, const std::string& name, const std::string& library,
                             const std::vector<std::uint8_t>* parameters, std::uint32_t layrFlags,
                             std::uint32_t output, std::uint32_t renderFlags = 0);

// FACT object files.
struct FactChunk {
  std::string id;
  std::vector<std::uint8_t> body;
};
std::vector<std::uint8_t> GroupForm(const std::vector<FactChunk>& chunks);
// FORM '3DFL' holding the groups; their FORM offsets in the file.
std::vector<std::uint8_t> ObjectFile(const std::vector<std::vector<std::uint8_t>>& groups,
                                     std::vector<std::int64_t>* offsets);
std::vector<std::uint8_t> Coordinates(const std::vector<std::array<float, 3>>& points);
// Element bodies; w is the index width.
void AddFacetElement(ByteWriter& w, std::uint8_t split, Colour colour, std::array<std::uint32_t, 4> indices,
                     int width);
void AddPolygonElement(ByteWriter& w, std::uint8_t kind, Colour colour, std::int32_t facets,
                       const std::vector<std::uint32_t>& indices, int width);
void AddHairElement(ByteWriter& w, Colour colour, const std::vector<std::pair<std::uint32_t, float>>& points,
                    int width);

// The test cube: six faces of their own colours (kCubeFaceColours, the front
// face first) under a white ambient light, corners at +-1 and 6 units in
// front of the camera.  Writes "cube.fact" into the folder (ending with '/')
// and answers a PNG job of `frames` such frames, width x height, 32 bits,
// into the folder's "cube.png".
struct ControlJobFile;
extern const Colour kCubeFaceColours[6];
// Writes the cube's "cube.fact" into the folder; the offset of its group.
std::int64_t WriteCubeFact(const std::string& folder);
// The scene records of a frame after its 'MAIN' record, up to its objects:
// the render options, the camera (a plain one by default), a white ambient
// light and the background.
void AddAmbientScene(ByteWriter& w, const RenderOptionsFields& options, const CameraFields& camera = {});
// One frame of the cube after its 'MAIN' record: the render options (width x
// height, 32 bits, antialiased), camera, ambient light, background and the
// cube of the object file at table entry `factEntry`, placed by `place`.
void AddCubeFrame(ByteWriter& w, std::int32_t width, std::int32_t height, std::int64_t group,
                  std::uint32_t factEntry, const Matrix4Values& place);
ControlJobFile CubeJob(const std::string& folder, std::int32_t width, std::int32_t height, std::int32_t frames);
