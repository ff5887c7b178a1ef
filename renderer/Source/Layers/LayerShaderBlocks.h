#pragma once
// The parameter blocks the renderer hands to a layer shader's entry points,
// and the callbacks they carry.  They cross the plug-in boundary as they
// stand: native byte order, 64-bit pointers, no padding but the one shown.
#include <cstddef>
#include <cstdint>

struct TWLayerInfo;

using TWLayerCreateProc = std::int32_t (*)(TWLayerInfo* info);
using TWLayerEnumProc = std::int32_t (*)(TWLayerInfo* info);
// Pixel rectangle (top, left, bottom, right), layer ID count, IDs, buffer.
using TWLayersAccessProc = std::int32_t (*)(const std::int32_t* rect, std::int32_t count, const std::int32_t* ids,
                                            void* buffer);
using TWLayersWriteSlabLineProc = std::int32_t (*)(std::int32_t row, const void* colour, const void* trans);

// The set-up entry's block.
struct LayerShaderBlock {
  void* instanceData;
  std::int32_t zero;
  std::int32_t padding;
  TWLayerCreateProc create;
  TWLayerEnumProc enumerate;
};
static_assert(sizeof(LayerShaderBlock) == 32 && offsetof(LayerShaderBlock, create) == 16 &&
              offsetof(LayerShaderBlock, enumerate) == 24);

// Frame and band geometry shared by the band blocks.  Bounds are top,
// left, bottom, right, width, height.
struct LayerFrameGeometry {
  std::int32_t frameSamples[6];
  std::int32_t bandSamples[6];
  std::int32_t framePixels[6];
  std::int32_t bandPixels[6];
  float sampleGrid;
  float cameraScale, cameraAspect, cameraOffsetX, cameraOffsetY;
  std::int32_t zInverse;
};
static_assert(sizeof(LayerFrameGeometry) == 120);

// Before and after every shading pass of every band.
struct SlabLayerBlock {
  void* instanceData;
  LayerFrameGeometry geometry;
  std::int32_t before;      // 1 before the pass, 0 after
  std::int32_t pass;        // from 0; bit 31 on the last pass
  const char* psdPath;
  const char* setName;      // the list's name made unique
  const char* shaderPath;
  TWLayersAccessProc read;
  TWLayersAccessProc write;
};
static_assert(sizeof(SlabLayerBlock) == 176 && offsetof(SlabLayerBlock, geometry) == 8 &&
              offsetof(SlabLayerBlock, before) == 128 && offsetof(SlabLayerBlock, psdPath) == 136 &&
              offsetof(SlabLayerBlock, read) == 160);

// Per post-processed layer and band.
struct ProcLayerBlock {
  void* instanceData;
  LayerFrameGeometry geometry;
  std::int32_t layerId;
  std::int32_t keepTransparency;
  unsigned char status[256];  // counted string
  TWLayersWriteSlabLineProc writeSlabLine;
};
static_assert(sizeof(ProcLayerBlock) == 400 && offsetof(ProcLayerBlock, layerId) == 128 &&
              offsetof(ProcLayerBlock, status) == 136 && offsetof(ProcLayerBlock, writeSlabLine) == 392);

// Entry points with the connection as second argument.
using TWShaderInitLayersProc = std::int32_t (*)(LayerShaderBlock* block, void* connection);
using TWShaderProcLayersProc = std::int32_t (*)(ProcLayerBlock* block, void* connection);
using TWShaderSlabLayersProc = std::int32_t (*)(SlabLayerBlock* block);

// The callbacks.
std::int32_t TWLayersRead(const std::int32_t* rect, std::int32_t count, const std::int32_t* ids, void* buffer);
std::int32_t TWLayersWrite(const std::int32_t* rect, std::int32_t count, const std::int32_t* ids, void* buffer);
std::int32_t TWLayersWriteSlabLine(std::int32_t row, const void* colour, const void* trans);

// The frame geometry of the current frame with the band's sample and pixel
// rectangles (top, left, bottom, right).
void FillLayerGeometry(LayerFrameGeometry* g, const std::int32_t bandSamples[4], const std::int32_t bandPixels[4]);
