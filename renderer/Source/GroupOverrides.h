#pragma once
// A group's override records: the records the control stream gives each
// object before its geometry (information, blur, attributes, outline, layer,
// light masks, deformation and morph data, maps and shaders), their two body
// forms (inline, or once in the frame-data block and referred to by offset),
// and the per-group copy of them that a model plug-in may edit and the group
// set-up applies again.
#include <cstdint>

#include "renderer/Source/LaterStage.h"
#include "renderer/services/fact_records/FactRecords.h"

struct GroupRec;
struct HDROptions;
struct PluginControlRecord;

// The decoded map record ('TMAP', 'TMMN' and the reflection forms), which the
// map set-up reads as the map's description.  Its fields by stored offset:
//   value0 flags, value2 mode word, value36 projection, matrix1 the map's
//   matrix, name262 file name, name378 folder, int374 file-table index,
//   rect294 rectangle, triple302 centre, triple338 scale, real410 value,
//   int614 frame index, real622 minimum blur, value626 blur samples.
using MapDescription = TMAPRecord;

// The option records that follow a map description.
struct MapOptions {
  float falloff[3];           // 'TFAL'
  float opacity;              // 'TOPA' or 'ROPA'
  std::uint32_t blend;        // 'ABLD'
  float displacement;         // 'TDIS'
  float seaLevel;             // 'DSEA'
  float clipThreshold;        // 'TCLP'
  std::uint32_t alphaIndex;   // 'TALP': file-table index of a separate alpha image, 0 none
  std::uint32_t effectId;     // 'TPFX'
  void* effectData;           // 'TPFX' data block
  HDROptions* hdri;           // 'HDRI'
  std::int32_t lightIndex;    // 'PIND': the light that projects the map, -1 none
  double* lightMatrix;        // 'PIND': 16 doubles, or null
};
void InitMapOptions(MapOptions* options);

// Presence bits: the slots a plug-in has changed.
constexpr std::uint32_t kOverrideInfo = 0x1;
constexpr std::uint32_t kOverrideBlur = 0x2;
constexpr std::uint32_t kOverrideAttributes = 0x4;
constexpr std::uint32_t kOverrideTextureAttributes1 = 0x8;
constexpr std::uint32_t kOverrideTextureAttributes2 = 0x10;
constexpr std::uint32_t kOverrideTextureMap1 = 0x20;
constexpr std::uint32_t kOverrideTextureMap2 = 0x40;
constexpr std::uint32_t kOverrideReflectionMap = 0x80;

// The slots keep records, not blocks: the options they hold carry no effect
// data, HDR settings or light matrix (those belong to the map made from them).
struct GroupOverrideBlock {
  std::uint32_t presence;
  GINFRecord info;
  GBLRRecord blur;
  GATRRecord attributes;
  GATRRecord textureAttributes1;
  GATRRecord textureAttributes2;
  MapDescription textureMap1;
  MapDescription textureMap2;
  MapDescription reflectionMap;
  MapOptions textureOptions1;
  MapOptions textureOptions2;
  MapOptions reflectionOptions;
};

// Reads the group's override records from the control stream up to the end
// marker; the abort state.
bool ReadOverrideGroup(GroupRec* group);

// The decoders of a variable block: a block of the body's length from the
// memory budget, filled (null when it could not be had; not reported).
void ReadPtr(UFFileRec* stream, void** block, std::int64_t length);
void ReadFilePtr(UFFileRec* file, void** block, std::int64_t length);
void UnpackPtr(const unsigned char** cursor, void** block, std::int64_t length);

void ReadOverrideGINF(GINFRecord* info, bool shortForm);
void ReadOverrideTMAP(MapDescription* description, bool shortForm);
void ReadOverrideTexture(GroupRec* group, bool shortForm, std::int32_t ordinal);
void ReadOverrideReflection(GroupRec* group, bool shortForm, std::int32_t ordinal);
void ReadOverrideTWShader(GroupRec* group);

// The blur flags of a group from a blur record's flags word (object or vertex
// blur as the frame allows, streak dimming).
void ApplyBlurFlags(GroupRec* group, std::uint32_t blurFlags);
