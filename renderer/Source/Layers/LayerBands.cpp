/*
 * Stores a finished band's layer pixels as planes in the temp file, and at the end of the frame
 * turns the collected pieces into the PSD. For a band, UnpackLayerPages walks the page grid and
 * Write1Page spreads the records of a page into sample rows; once those are sampled to pixels,
 * Write1Layer adjusts them and adds a piece per plane to the layer's chunks. Storing needs the
 * temp file open for writing (tempMode 2). WriteLayersPSD switches it to reading (tempMode 1), so
 * no band can be stored after that.
 */
#include "renderer/Source/Layers/LayerBands.h"

#include <algorithm>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/Layers/LayerPieces.h"
#include "renderer/Source/Layers/LayersTemp.h"
#include "renderer/Source/Layers/PSDWriter.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

// The post-process bit wins over both output bits: flags 0x21 give false, 0x01 or 0x05 give true.
bool IsOutputLayer(const LayerRecord& layer) {
  const std::int32_t f = layer.info.flags;
  return (f & (kLayerOutput | kLayerOutput2)) && !(f & kLayerPostProcess);
}

bool Write1Layer(CLayersManager& manager, LayerSet& set, LayerRecord& layer, const LayerBandPixels& band) {
  const std::int32_t width = band.right - band.left, height = band.bottom - band.top;
  // An empty rectangle counts as a failure here, and WriteBandLayers passes it on as a band that
  // could not be stored.
  if (width <= 0 || height <= 0 || !manager.tempFile || manager.tempMode != 2) return false;
  CChunkBuffer buffer;
  if (!buffer.Allocate(height, width)) return SetMemError(std::int64_t(width) + 2 * height), false;
  CChunkImage piece{band.top, band.left, band.bottom, band.right, width, height, layer.info.id, 0, 0, 0};
  if (band.drawn) {
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x) {
        // The rows are changed in place. Opaque wins over additive: such a pixel gets alpha 255
        // and keeps its colour as it is.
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
    // Appended after the save succeeded, so the layer's list holds no plane whose save failed;
    // planes stored before a failure stay listed.
    if (!layer.chunks.Append(piece)) return SetMemError(sizeof piece), false;
  }
  return true;
}

bool WriteLayersPSD(CLayersManager& manager) {
  if (!manager.psdFile || !manager.tempFile || !manager.states.Count()) return false;
  if (manager.tempMode == 2) {
    CloseOutFile(manager.tempFile);
    // The mode is 0 between closing and reopening. If the reopening fails, DestroyLayersManager
    // then neither closes nor deletes the file and just releases its reference.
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
  // With nothing to write, both files stay with the manager and DestroyLayersManager disposes of
  // them.
  if (NumLayersPSD(manager) == 0) return true;
  if (!CreateOutFile(manager.psdFile, Atlas::MakeFourCC("8BPS"), Atlas::MakeFourCC("8BPS")) || UEAborted()) return false;
  const std::int32_t written = WritePSDPrim(manager, manager.psdFile);
  if (written && !UEAborted()) CloseOutFile(manager.psdFile);
  else DeleteOutFile(manager.psdFile);
  UFReleaseFile(manager.psdFile);
  manager.psdFile = nullptr;
  // From here the temp file goes whether or not the PSD was written. Clearing both pointers and
  // the mode keeps DestroyLayersManager from releasing the files a second time.
  DeleteInFile(manager.tempFile);
  UFReleaseFile(manager.tempFile);
  manager.tempFile = nullptr;
  manager.tempMode = 0;
  return written && !UEAborted();
}

// A page holds R rows of C records, s bytes each, and covers the samples from column a * C and row
// b * R, clipped to the window W by H. With C = 64, a = 2 and W = 150 it starts at column 128 and
// count is 22.
void Write1Page(const CLayersManager& m, const std::uint8_t* page, std::int32_t a, std::int32_t b, const LayerRecord& L,
                std::uint8_t* const* colour, std::uint8_t* const* trans) {
  const LayerPixelState& master = m.states[0];
  const std::int32_t R = m.rowsPerPage, C = m.positionsPerRow, s = master.recordSize;
  const std::int32_t W = m.band[4], H = m.band[5];
  // The layer's transparency layer and, for a bit layer, its carrier.
  const LayerRecord* T = nullptr;
  const LayerRecord* carrier = nullptr;
  // An id packs the set number in the high 16 bits and the layer number in the low 16, both
  // counted from 1: 0x00020003 is sets[1].layers[2].
  auto find = [&](std::int32_t id) -> const LayerRecord* {
    if (!LayerIdValid(master, id)) return nullptr;
    return &master.sets[(std::uint32_t(id) >> 16) - 1].layers[(std::uint32_t(id) & 0xFFFF) - 1];
  };
  if (L.transId) T = find(L.transId);
  if (L.info.type == kLayerBitMask) carrier = find(L.info.carrierId);
  // The layer's kind is fixed for the page: one loop per kind, row pointers
  // taken once per row.
  const std::int32_t first = a * C, count = std::min((a + 1) * C, W) - first;
  if (count <= 0) return;
  const std::int32_t offset = L.dataOffset;
  // A bit layer has no bytes of its own but one bit in the carrier's data: bit 11 is byte 1, mask
  // 0x08. Without a carrier, or with a bit past its data, every sample reads as clear.
  const bool bitSource = carrier && L.bitNumber / 8 < carrier->dataSize;
  const std::int32_t bitOffset = bitSource ? carrier->dataOffset + L.bitNumber / 8 : 0;
  const std::uint8_t bitMask = std::uint8_t(1u << (L.bitNumber % 8));
  for (std::int32_t i = b * R; i < std::min((b + 1) * R, H); ++i) {
    const std::uint8_t* record = page + std::int64_t(i - b * R) * C * s;
    std::uint8_t* c = colour[i] + 4 * std::int64_t(first);
    // Rows shared with the colour buffer count as no transparency rows, since writing them would
    // overwrite the colour just unpacked.
    std::uint8_t* t = trans && trans[i] != colour[i] ? trans[i] + 4 * std::int64_t(first) : nullptr;
    switch (L.info.type) {
      case 2:
        for (std::int32_t j = 0; j < count; ++j, record += s, c += 4) std::memcpy(c, record + offset, 4);
        break;
      case 3:
        for (std::int32_t j = 0; j < count; ++j, record += s, c += 4) {
          const std::uint8_t* data = record + offset;
          c[0] = 255, c[1] = data[0], c[2] = data[1], c[3] = data[2];
        }
        break;
      case kLayerBitMask: {
        static constexpr std::uint8_t kOn[4] = {255, 0, 0, 0}, kOff[4] = {255, 255, 255, 255};
        for (std::int32_t j = 0; j < count; ++j, record += s, c += 4) {
          const bool set = bitSource && (record[bitOffset] & bitMask);
          std::memset(c, set ? 255 : 0, 4);
          if (t) std::memcpy(t + 4 * j, set ? kOn : kOff, 4);
        }
        // Goes on to the next row: the transparency was already written beside the colour.
        continue;
      }
      default:
        break;
    }
    if (!t) continue;
    // The colour loop moved the record pointer past this row, so it is set back to the row's first
    // record.
    record = page + std::int64_t(i - b * R) * C * s;
    if (T) {
      const std::int32_t from = T->dataOffset;
      for (std::int32_t j = 0; j < count; ++j, record += s, t += 4) std::memcpy(t, record + from, 4);
    } else if (L.info.type == 2) {
      for (std::int32_t j = 0; j < count; ++j, record += s, t += 4) {
        // Without a transparency layer the alpha decides: 0 gives 0, 255, 255, 255 and 128 gives
        // 128, 0, 0, 0.
        const std::uint8_t A = record[offset], f = A == 0 ? 255 : 0;
        t[0] = A, t[1] = t[2] = t[3] = f;
      }
    } else if (L.info.type == 3) {
      static constexpr std::uint8_t kOpaque[4] = {255, 0, 0, 0};
      for (std::int32_t j = 0; j < count; ++j, t += 4) std::memcpy(t, kOpaque, 4);
    }
  }
}

// Must agree with the cases in Write1Page. ClearBandRows skips the window when this is true, so a
// wrong true would leave the previous layer's samples in the rows.
bool Write1PageFills(const CLayersManager& m, const LayerRecord& L, bool transparency) {
  const std::int32_t type = L.info.type;
  if (type == 2 || type == 3 || type == kLayerBitMask) return true;
  return transparency && L.transId && LayerIdValid(m.states[0], L.transId);
}

bool UnpackLayerPages(CLayersManager& m, const LayerRecord& layer, std::uint8_t* const* colour,
                      std::uint8_t* const* trans) {
  if (!m.pageTable) return true;
  for (std::int32_t b = 0; b < m.pagesDown; ++b) {
    std::int32_t a = 0;
    while (a < m.pagesAcross) {
      CachePageEntry& e = m.pageTable[std::int64_t(b) * m.pagesAcross + a];
      if (CachePage* page = e.page.load()) {
        Write1Page(m, page->Data(), a, b, layer, colour, trans);
        ++a;
        continue;
      }
      // A run of non-resident pages from the page file, at most 16.
      std::int32_t n = 1;
      while (n < 16 && a + n < m.pagesAcross && !m.pageTable[std::int64_t(b) * m.pagesAcross + a + n].page.load()) ++n;
      // One read from the first entry's place fills the whole run, which relies on neighbours in a
      // grid row lying one after another in the page file. Sixteen pages of 65536 bytes are
      // exactly the 1048576 bytes of runBuffer.
      if (!ReadCacheBlock(std::int64_t(e.place & ~kPlaceFlags), m.runBuffer.Data(), n)) return false;
      for (std::int32_t k = 0; k < n; ++k) Write1Page(m, m.runBuffer.Data() + std::int64_t(k) * 65536, a + k, b, layer, colour, trans);
      a += n;
    }
  }
  return !UEAborted();
}
