#include "renderer/Source/Layers/LayerBands.h"

#include "base/fourcc.h"
#include "renderer/Source/Layers/LayerPieces.h"
#include "renderer/Source/Layers/LayersTemp.h"
#include "renderer/Source/Layers/PSDWriter.h"
#include "renderer/Util_Libs/BufferedFile.h"
#include "renderer/Util_Libs/UError.h"

bool IsOutputLayer(const LayerRecord& layer) {
  const std::int32_t f = layer.info.flags;
  return (f & (kLayerOutput | kLayerOutput2)) && !(f & kLayerPostProcess);
}

bool Write1Layer(CLayersManager& manager, LayerSet& set, LayerRecord& layer, const LayerBandPixels& band) {
  const std::int32_t width = band.right - band.left, height = band.bottom - band.top;
  if (width <= 0 || height <= 0 || !manager.tempFile || manager.tempMode != 2) return false;
  CChunkBuffer buffer;
  if (!buffer.Allocate(height, width)) return SetMemError(std::int64_t(width) + 2 * height), false;
  CChunkImage piece{band.top, band.left, band.bottom, band.right, width, height, layer.info.id, 0, 0, 0};
  if (band.drawn) {
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x) {
        std::uint8_t* p = band.rows[y] + 4 * x;
        if (layer.info.flags & kLayerOpaque) p[0] = 255;
        else if (layer.info.flags & kLayerAdditive) UnpremultiplyPixel(p);
      }
    if ((layer.info.flags & kLayerEdgeMask) && LookGrpMask(set)) DoEdgeFilter(manager, band.rows);
  }
  const bool maskOnly = layer.info.flags & kLayerGroupMask;
  if (maskOnly && band.drawn && !SaveEdgeMask(manager, band.rows, width, height)) return false;
  for (std::int32_t plane = 0; plane < (maskOnly ? 1 : 4); ++plane) {
    piece.plane = plane;
    if (!Save2Temp(manager, band.rows, band.drawn, piece, buffer)) return false;
    if (!layer.chunks.Append(piece)) return SetMemError(sizeof piece), false;
  }
  return true;
}

bool WriteLayersPSD(CLayersManager& manager) {
  if (!manager.psdFile || !manager.tempFile || !manager.states.Count()) return false;
  if (manager.tempMode == 2) {
    CloseOutFile(manager.tempFile);
    manager.tempMode = 0;
    if (UEAborted() || !OpenInFile(manager.tempFile)) return false;
    manager.tempMode = 1;
  }
  if (UEAborted()) return false;
  LayerPixelState& master = manager.states[0];
  if (!master.sets.Count()) {
    SetInFilePos(manager.tempFile, 0);
    if (!ReadLayerSets(manager, manager.tempFile) || !ScanImageVecs(manager)) return false;
  }
  if (NumLayersPSD(manager) == 0) return true;
  if (!CreateOutFile(manager.psdFile, Atlas::MakeFourCC("8BPS"), Atlas::MakeFourCC("8BPS")) || UEAborted()) return false;
  const std::int32_t written = WritePSDPrim(manager, manager.psdFile);
  if (written && !UEAborted()) CloseOutFile(manager.psdFile);
  else DeleteOutFile(manager.psdFile);
  UFReleaseFile(manager.psdFile);
  manager.psdFile = nullptr;
  DeleteInFile(manager.tempFile);
  UFReleaseFile(manager.tempFile);
  manager.tempFile = nullptr;
  manager.tempMode = 0;
  return written && !UEAborted();
}
