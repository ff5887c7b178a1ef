#pragma once
// The record of one object of a frame, the frame's list of them, and making
// (fresh or as a copy) and deleting one.  A group owns its coordinates and
// facets (Facets.h), its attachments, deformation and morph blocks and its
// light masks; it is freed with DeleteGroup.
#include <bit>
#include <cstdint>

#include "renderer/Source/Facets.h"
#include "renderer/Source/LaterStage.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/math/Matrix.h"

struct UFFileRec;
struct GroupOverrideBlock;
struct PhotonMapNode;
struct ShaderInstance;

// 98 shading attribute words, numbered 0 to 97.  Floats, except where the
// attribute record's field is an integer (words 54, 55 and 87 among them):
// such words hold the integer's bits, read with Bits.
struct GroupAttributes {
  float word[98];
  std::uint32_t Bits(int k) const { return std::bit_cast<std::uint32_t>(word[k]); }
  void SetBits(int k, std::uint32_t bits) { word[k] = std::bit_cast<float>(bits); }
};

// Outline settings (the 'GOUT' record): widths are half-widths in sub-samples,
// or world units with the group's world-unit widths flag.
struct GroupOutline {
  std::uint32_t flags;  // bit 31 wireframe, bit 30 borders, bit 29 silhouettes
  ARGB edgeColour;
  float edgeWidth;
  ARGB borderColour;
  float borderWidth;
  ARGB silhouetteColour;
  float silhouetteWidth;
};
constexpr std::uint32_t kOutlineWireframe = 0x80000000u;
constexpr std::uint32_t kOutlineBorders = 0x40000000u;
constexpr std::uint32_t kOutlineSilhouettes = 0x20000000u;
void OutlineFromGOUT(const GOUTRecord* record, GroupOutline* outline);

// Attachment kinds.
enum : std::uint32_t {
  kAttachTextureMap = 0,
  kAttachReflectionMap = 1,
  kAttachFile2 = 2,
  kAttachFile3 = 3,
  kAttachShader = 4,
};

// The common head of every attachment block: texture and reflection map
// records (TextureMapRec), file-backed entries and shader attachments.
struct GroupAttachment {
  std::uint32_t kind;
  std::uint32_t size;  // bytes of the whole block
  GroupAttachment* next;
};

// Kinds 2 and 3.
struct FileAttachment {
  GroupAttachment head;
  UFFileRec* file;
};

// Bits of GroupRec::flags.
constexpr std::uint32_t kGroupHiddenSurface = 0x8;       // takes part in the hidden-surface pass
constexpr std::uint32_t kGroupExtentsValid = 0x20;
constexpr std::uint32_t kGroupWindingKnown = 0x40;
constexpr std::uint32_t kGroupWindingPositive = 0x80;
constexpr std::uint32_t kGroupPluginChild = 0x100;
constexpr std::uint32_t kGroupWorldWidths = 0x400;      // line widths in world units
constexpr std::uint32_t kGroupLightsLines = 0x800;
constexpr std::uint32_t kGroupWireframe = 0x1000;
constexpr std::uint32_t kGroupTransparent = 0x4000;
constexpr std::uint32_t kGroupPrepare = 0x20000;        // geometry must be prepared
constexpr std::uint32_t kGroupForcedSplit = 0x80000;    // quadrilaterals are always cut (deformed or morphed)
constexpr std::uint32_t kGroupOutlines = 0x100000;
constexpr std::uint32_t kGroupColourAll = 0x200000;     // the group colour for all facets
constexpr std::uint32_t kGroupVertexBlur = 0x400000;    // motion-blurred, points drawn as streaks
constexpr std::uint32_t kGroupObjectBlur = 0x800000;    // centred motion blur
constexpr std::uint32_t kGroupStreakDimming = 0x1000000;
constexpr std::uint32_t kGroupWantsColours = 0x2000000; // the model has vertex colours
constexpr std::uint32_t kGroupWantsNormals = 0x4000000;
constexpr std::uint32_t kGroupWantsTexture = 0x8000000;
constexpr std::uint32_t kGroupStoresColours = 0x10000000;
constexpr std::uint32_t kGroupStoresNormals = 0x20000000;
constexpr std::uint32_t kGroupStoresTexture = 0x40000000;
constexpr std::uint32_t kGroupStoresBlur = 0x80000000u;
// Bits of GroupRec::mapFlags.
constexpr std::uint32_t kMapsDisplace = 0x20000000;     // a displacement map or shader
constexpr std::uint32_t kMapsNeedBump = 0x60000000;     // some map needs bump frames

// A group's glossy GI: mode (0 none; 1 also gathers bounce light),
// glossiness, cone angle in degrees, and the exponents of the ray weights
// and of the result (1 for none), from the group's attribute record.
struct GroupGlossyGI {
  std::int32_t mode;
  float glossiness;
  float angle;
  float weightExponent;
  float resultExponent;
};

struct GroupRec {
  Matrix4 modelToCamera;
  Matrix4 cameraToModel;
  Matrix4 blurModelToCamera;
  Matrix4 blurCameraToModel;
  Matrix4 blurStep;
  float extents[6];  // minimum x, y, z, maximum x, y, z
  GroupAttributes attributes;
  GroupOutline outline;
  std::uint32_t flags;
  std::uint32_t attributeFlags;
  std::uint32_t mapFlags;
  std::uint32_t modifyFlags;
  GroupRec* next;
  GroupRec* previous;
  GroupRec* parent;             // the model plug-in group that was open when this one was made
  std::int32_t fileIndex;       // -1 for a copy
  GroupOverrideBlock* overrides;
  std::uint8_t* lightExclusion; // one bit per light (bit 7 - i mod 8 of byte i / 8); LightMaskSize bytes
  GroupAttachment* attachments;
  GroupAttachment* lastAttachment;
  void* pluginData;             // a plug-in's block, shared, never released by the group
  std::uint32_t pluginDataWord;
  void* pluginControl;
  std::int32_t samplingGrid;
  float samplingGridF;
  float samplingGridInverse;
  float wireHalfWidth;
  float blurParameter;
  std::int32_t shadingMode;     // 0 wireframe, 1 flat, 2 and 3 smooth, 4 ray traced
  float highlightCutoff;
  std::int32_t attributeTag;
  std::int32_t cullSide;        // 0 none, 1 or 2
  std::int32_t layer;
  std::uint32_t morphCount;
  MORFEntry* morphData;
  void* deformation;
  void* blurDeformation;        // may be the same block as `deformation`
  std::int32_t childGroupsFollow;
  std::int32_t childCount;
  std::int32_t childrenRead;
  std::int32_t referenceCount;  // groups whose parent this is
  std::uint32_t facetSize;
  std::uint32_t facetChunkBytes;
  std::uint32_t facetCount;
  std::uint32_t facetIndexLength;
  FacetChunk* firstFacetChunk;
  FacetChunk* lastFacetChunk;
  FacetChunk** facetIndex;
  std::uint32_t coordSize;
  std::uint32_t coordChunkBytes;
  std::uint32_t coordCount;
  std::uint32_t coordIndexLength;
  CoordChunk* firstCoordChunk;
  CoordChunk* lastCoordChunk;
  CoordChunk** coordIndex;
  std::uint32_t normalOffset;
  std::uint32_t colorOffset;
  std::uint32_t textureOffset[2];
  std::uint32_t bumpOffset[2];
  std::uint32_t secondBumpOnly;
  std::uint32_t blurOffset;
  std::uint32_t facetPlaneOffset;
  std::uint32_t facetPhotonOffset;
  void* layerAttachments;
  void* layerData;
  ChunkSortEntry* coordChunkTable;
  std::uint8_t* lightPortals;
  float radiosityReflectance;
  // Per texture set: the mean length in model units of one unit of texture
  // coordinate along the surface (bump steps scale by it).
  float uvScale[2];
  void* bakedData;
  // Photon shading bits 0x100 to 0x800 (set by the photon pass), and the
  // attribute flags kept while the photon pass forces them.
  std::uint32_t photonFlags;
  std::uint32_t photonSavedFlags;
  std::int32_t groupIndex;
  // The blur pairs of the group's material (the ray tracer blurs a ray when
  // a pair's product is above 0), and the estimated shading cost of one
  // sample, 0 until the shading pass's cost estimate computes it.
  float reflectionBlur[2];
  float refractionBlur[2];
  // Blurred rays: samples per side, and bit 0 of the flags seeds the
  // reflection's jitter by position.
  std::int32_t reflectionBlurSamples;
  std::int32_t refractionBlurSamples;
  std::uint32_t reflectionBlurFlags;
  // What rays seen through this group's surface make of their hits: bit
  // 0x100 of the chain word for reflections, 0x400 for refractions, and the
  // factor a reflection chain scales the glow colour by.
  std::uint32_t chainWord;
  float chainReflectionFactor;
  float calcFactor;
  // The caustics maps that stored photons on the group, newest first
  // (empty when the group is made).  Its caustics values are attribute words.
  PhotonMapNode* photonMaps;
  GroupGlossyGI glossyGI;
};

// Bytes of a light mask for the frame's lights: (lights + 7) / 8 + 3, a multiple of 4.
std::uint32_t LightMaskSize();

// Makes a group and appends it to the frame's list: fresh (source null; its
// override records are read unless the file index is -1) or a copy of
// source.  Null when the job is aborting or an allocation fails; a copy that
// fails part way stays in the list, owning only what it got.
GroupRec* InitGroup(std::int32_t fileIndex, GroupRec* source, bool child);
// Unlinks the group and releases everything it owns.
void DeleteGroup(GroupRec* group);
void GATRToAttributes(const GATRRecord* record, GroupAttributes* attributes);
// Releases the file record of a kind 2 or 3 attachment.
void ReleaseAttachmentFile(GroupAttachment* attachment);

// Services of shader instances that group copies and deletion use: the
// copy is a byte copy of source with `next` cleared; CopyShaderAttachment
// clears the copy's file record and per-thread shader records first, then
// gives it its own (false after a reported failure); ReleaseShaderFile
// releases and clears its file record and per-thread records.
bool CopyShaderAttachment(ShaderInstance* copy, const ShaderInstance* source);
void ReleaseShaderFile(ShaderInstance* shader);
