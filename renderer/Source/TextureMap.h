#pragma once
// The texture map record: where a map's pixels come from, which part of the
// image it uses, how it is projected and applied; the image block it embeds
// (shared with the frame's composite images); the per-thread sampling state;
// and the texture cache entry that holds one loaded image.
#include <cstdint>

#include "renderer/Source/BufferCache.h"
#include "renderer/Source/LaterStage.h"
#include "renderer/services/math/ValueHelpers.h"

struct UFFileRec;
struct GroupAttachment;
struct GroupAttributes;
struct HDROptions;
struct LightRec;
struct CacheTexture;

constexpr int kMaxMapFaces = 6;
// A palette: 256 colours of four floats (alpha, red, green, blue, 0 to 1).
constexpr std::uint64_t kMapPaletteBytes = 256 * 4 * sizeof(float);

// The image part of a map; a composite image record begins with it too.
struct MapBuffer {
  CacheTexture* entry;     // the cache entry holding the pixels; null until AddCacheTexture
  UFFileRec* file;         // image file, released once loaded
  UFFileRec* alphaFile;    // separate alpha image or null, released once loaded
  // Stamps of the image's and the alpha image's size and modification time:
  // an image edited between two renders is not taken for the cached one.
  std::uint32_t reserved[2];
  CachePageEntry* pages[kMaxMapFaces];  // per face, copied from the entry after loading
  float* palettes[kMaxMapFaces];        // depth 8 only
  float backColour[4];                  // alpha, red, green, blue
  LRect imageRect;                      // the loaded image
  LRect useRect;                        // the part the map uses
  float useWidth, useHeight;
  float blurScale, blurScale2, blurReach;
  std::uint32_t frameIndex;
  std::uint32_t faceCount;  // 1, or 6 for a cubic set
  std::uint32_t effectId;
  void* effectData;
  std::uint32_t depth;
  std::uint32_t pageColumns;
  std::int32_t repeatU, repeatV;  // 0 none, 1 clamp, 2 repeat, 3 mirror
  std::uint32_t blurSamples;
  std::uint8_t noAlpha;  // alpha was made from the colour
  std::uint8_t interpolate;
  std::uint8_t invert;
  std::uint8_t invertAlpha;
  std::uint8_t invertColour;
  HDROptions* hdri;  // kept only for high-dynamic-range pixels
};

// Bits of TextureMapRec::flags.
constexpr std::uint32_t kMapActive = 1u << 0;
constexpr std::uint32_t kMapDisabled = 1u << 22;
constexpr std::uint32_t kMapDisplaces = 1u << 23;       // channel 1 with a displacement amount
constexpr std::uint32_t kMapFalloff = 1u << 24;
constexpr std::uint32_t kMapAxisPerSample = 1u << 25;   // projections 4, 10 and 11
constexpr std::uint32_t kMapPerVertex = 1u << 26;       // projections 1 and 4
constexpr std::uint32_t kMapNeedsBumpFrame = 1u << 27;
constexpr std::uint32_t kMapHasAttributes = 1u << 28;
constexpr std::uint32_t kMapReflection = 1u << 29;
constexpr std::uint32_t kMapFootprintFromNeighbours = 1u << 30;
constexpr std::uint32_t kMapNoDepthRange = 1u << 31;

// Bits of TextureMapRec::blend (and of a shader attachment's status word)
// that the group set-up reads and writes.
constexpr std::uint32_t kBlendNoStoredCoordinates = 0x100;
constexpr std::uint32_t kBlendSetBySetup = 0x200;

// One texture or reflection map of a group; an attachment of kind 0 or 1.
struct TextureMapRec {
  std::uint32_t kind;        // 0 texture map, 1 reflection map
  std::uint32_t recordSize;  // bytes of the whole record
  GroupAttachment* next;
  std::uint32_t flags;
  std::uint32_t blend;
  GroupAttributes* attributes;
  MapBuffer buffer;
  float transform[16];
  float normalTransform[9];
  float eyeAxes[9];    // per frame: the map's axes in eye space
  float modelAxes[9];  // per frame: the map's axes in the model's frame
  float modelToEye[9];  // per frame: the upper 3x3 of the group's model-to-camera matrix
  float offsetU, offsetV, offsetW, scaleU, scaleV, scaleW;
  float falloff[3];
  float angleScaleU, angleScaleU2;
  float value;
  float seaLevel;
  float displacement;
  float clipThreshold;
  float minBlur;
  float opacity;
  std::uint32_t modifyMask;
  std::uint32_t modeHigh, modeLow;
  std::uint32_t projection;  // 0 to 9; 8 angular probe, 9 vertical cross
  std::uint32_t shaderMode;
  std::uint32_t source;  // 0 image file, 1 main alpha, 2-4 effects channels
  struct MapThreadState* threadStates;
  LightRec* instance;
  double* instanceMatrix;  // 4x4
};

// The colour of one stored pixel the caller holds (no cache access):
// out = alpha, red, green, blue, with the map's inversion and background
// applied, and its HDR floor and ceiling for HDR depths.
void DecodeMapPixel(const MapBuffer* map, const void* pixel, float out[4]);

// Sampling state of one map on one render thread.
struct MapThreadState {
  std::uint32_t flags;
  std::uint32_t scratch0;
  void* scratch1;
  std::uint32_t scratch2;
  float u, v, w;
  float uLeft, vLeft, wLeft;
  float uUp, vUp, wUp;
  float sw, sh;
  float tangent[3];
  float bitangent[3];
  float minFootprint;
  float weight;
  std::int32_t face;
  // The bump's last tangent frame: the tangent and bitangent it came from,
  // their unit cross product, and whether that exists (not for parallel or
  // vanishing ones).  A surface's samples mostly share one frame.
  struct BumpFrame {
    float tangent[3];
    float bitangent[3];
    double normal[3];
    bool valid;
  } bumpFrame;
};

// One loaded image of the texture cache.
struct CacheTexture {
  CacheTexture* prev;
  CacheTexture* next;
  CacheSlot* slot;  // all faces; null until loaded
  std::uint32_t fileSum[2];
  std::uint32_t alphaSum[2];
  std::uint32_t reserved[2];
  std::uint32_t effectId;
  LRect imageRect;
  CachePageEntry* pages[kMaxMapFaces];
  float* palettes[kMaxMapFaces];
  float backColour[4];
  std::uint32_t frameIndex;
  std::uint32_t faceCount;
  std::uint32_t depth;
  std::uint32_t pageColumns;
  std::int32_t lastFrame;  // the job's frame counter at the last request
  std::int32_t jobStamp;   // the job's run identifier at the last request
  std::uint8_t noAlpha;
};

struct TextureCacheList {
  CacheTexture* head;  // newest
  CacheTexture* tail;
  std::int32_t count;
};

extern TextureCacheList gTextureCache;
