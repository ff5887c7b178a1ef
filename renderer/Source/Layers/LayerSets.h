#pragma once
// The layer manager: per render thread a pixel state holding the layer
// sets, each set a list of layers; layer IDs are set number << 16 | layer
// number.  Thread state 0 is the master that shaders build; the others are
// copies made before rendering.
#include <cstdint>

#include "renderer/Source/Layers/LayerInfo.h"
#include "renderer/services/memory/TVector.h"

struct CachePageEntry;
struct CacheSlot;
struct GroupRec;
struct UFFileRec;
struct ShaderInstance;

// One stored piece of one plane of a layer in "Layers.temp".
struct CChunkImage {
  std::int32_t top, left, bottom, right, width, height;  // pixels
  std::int32_t layerId;  // or an image layer's kind code before it is registered
  std::int32_t plane;    // 0 alpha, 1 red, 2 green, 3 blue, 255 whole ARGB lines
  std::int64_t filePos;  // row byte-count table (plane 255: first raw line)
  std::int64_t packedSize;
};

struct LayerRecord {
  TWLayerInfo info;           // the description; info.id is the layer ID
  std::int32_t dataOffset;    // in the pixel record
  std::int32_t dataSize;
  std::int32_t transId;       // the transparency layer serving this one, 0: none
  ShaderInstance* shader;
  TVector<CChunkImage> chunks;
  std::uint8_t inlineValue[16];  // shader data of the current position
  bool valueSet;
  TVector<std::uint8_t> valueBuffer;  // shader data above 16 bytes (capacity = size)
  std::int32_t bitNumber;     // per-group bit layers
  GroupRec* group;
  std::int64_t channelInfoPos;  // PSD writer: where its channel information goes
};

constexpr std::int32_t kSetNoGroup = 0x2;  // written without a PSD layer group

struct LayerSet {
  TVector<LayerRecord> layers;
  TVector<unsigned char> name;  // counted string; capacity = length + 1
  bool touched;
  std::int32_t dataOffset, dataSize;
  std::int32_t kindFlags;  // kSetNoGroup; bits 2-5: glow, blur, foreground, background set
};

struct LayerValueSlot {
  float value[4];  // a, r, g, b
  bool set;
};

struct LayerPixelState {
  std::int32_t recordSize = 0;  // sum of the layers' data sizes
  TVector<std::uint8_t> defaultRecord, oldRecord, newRecord;
  LayerValueSlot slots[17] = {};
  CachePageEntry* boundPage = nullptr;
  TVector<LayerSet> sets;
};

struct CLayersManager {
  bool initialised = false;
  TVector<LayerPixelState> states;
  // The frame's pixel bounds: top, left, bottom, right, width, height.
  std::int32_t frame[6] = {};
  // Band sample window: top, left, bottom, right, width, height.
  std::int32_t band[6] = {};
  TVector<std::uint8_t> runBuffer, pageBuffer, edgeMask;
  // Page grid.
  std::int32_t rowsPerPage = 0, positionsPerRow = 0, pagesAcross = 0, pagesDown = 0;
  CachePageEntry* pageTable = nullptr;
  CacheSlot* cacheSlot = nullptr;
  std::int32_t bandCounter = 0;
  std::int32_t writeBackPos = 0;
  std::int32_t passNumber = 0;
  // "Layers.temp": 0 closed, 1 reading, 2 writing.
  UFFileRec* tempFile = nullptr;
  std::int32_t tempMode = 0;
  UFFileRec* psdFile = nullptr;
  LayerRecord* currentMask = nullptr;
  // The band's layers are unpacked and sampled in rows of their own, so the
  // frame's colour and transmission rows stay as the next band expects them.
  unsigned char** bandColour = nullptr;
  unsigned char** bandTrans = nullptr;
  std::uint32_t bandRowCount = 0, bandRowBytes = 0;
};

extern CLayersManager theLM;

// Sets and layers.  IDs and indices are checked; "the last set" is where
// AddLayer, AddBitMask and AddTrans append.
std::int32_t AddSet(LayerPixelState& state, const unsigned char* name);
std::int32_t AddLayer(LayerPixelState& state, TWLayerInfo* info, ShaderInstance* shader);
std::int32_t AddBitMask(LayerPixelState& state, TWLayerInfo* info, ShaderInstance* shader, GroupRec* const* groups,
                        const unsigned char* const* groupNames, std::uint32_t groupCount, const unsigned char* setName);
bool AddTrans(LayerPixelState& state, std::int32_t id);
bool AddTrans2Sets(LayerPixelState& state);
// Registers an image layer's piece in its kind's own set; `mode` is a blend
// mode number or null.
std::int32_t AddImgLayer(LayerPixelState& state, CChunkImage chunk, const std::uint32_t* mode);
bool LayerIdValid(const LayerPixelState& state, std::int32_t id);
LayerRecord* ID2Layer(LayerPixelState& state, std::int32_t id);
std::int32_t EnumLayer(LayerPixelState& state, std::int32_t setIndex, TWLayerInfo* info);
void TouchSet(LayerPixelState& state, std::int32_t setIndex);
bool GetProcessVec(const LayerPixelState& state, TVector<std::int32_t>* ids);
std::int32_t NumPostProc(const CLayersManager& manager);
std::int32_t NumLayersPSD(const CLayersManager& manager);
std::uint32_t Num2ModePS(std::uint32_t mode);
LayerRecord* LookGrpMask(LayerSet& set);
LayerSet* LookFlagVec(TVector<LayerSet>& sets, std::int32_t bit);
void ExportLayer(const LayerRecord& layer, TWLayerInfo* info);

// Copies (fresh blocks of the source's capacities) and releases.
void CopyLayerRecord(LayerRecord& target, const LayerRecord& source);
void CopyLayerSet(LayerSet& target, const LayerSet& source);
bool CopyPixelState(LayerPixelState& target, const LayerPixelState& source);
void ClearLayerList(LayerSet& set);
void ReleasePixelStates(TVector<LayerPixelState>& states);

// Reports a layer memory shortage (tag 'LAYR', code 1) and sets the abort
// flag; every shortage is reported.  Returns 0.
std::int32_t SetMemError(std::int64_t size);

// Manager life: states for `threads` render threads and the page buffers.
bool InitLayersManager(CLayersManager& manager, std::int32_t threads);
void DestroyLayersManager(CLayersManager& manager);
// Frees the page grid: resident pages, the page table and the cache slot.
void FreeLayerPages(CLayersManager& manager);
// Frees the rows the band output unpacks layers into.
void ReleaseLayerBandRows(CLayersManager& manager);
