#pragma once
// The layer pixel records of a band's sample positions, kept in pages of the
// buffer cache: R rows of C records a page, so a page holds as close to
// 65,536 bytes of records as whole rows allow.
#include <cstdint>

#include "renderer/Source/Layers/LayerPixels.h"

// Rows per page and positions per page row for a record size; 0 rows when a
// record does not fit a page.
void LayerPageShape(std::int32_t recordSize, std::int32_t* rows, std::int32_t* columns);
// Sets the grid up for a band's sample window (top, left, bottom, right),
// every page holding default records.
bool SetSlabR(CLayersManager& manager, const std::int32_t window[4]);
// Budget bytes of the pages a whole frame of the given sample size needs.
std::int64_t GetCacheSize(const CLayersManager& manager, std::int32_t width, std::int32_t height);
// Stores the state's sample at its position: pass 1 its new record, later
// passes the new record merged into what the position holds.
void ProcessPixel(CLayersManager& manager, LayerPixelState& state, const LayerSample& sample);
// The current sample's values applied to another position of the band.
void CopyPixel(CLayersManager& manager, LayerPixelState& state, std::int32_t x, std::int32_t y);
// The stored bytes of one layer at the sample's position; -1 for an invalid ID.
std::int32_t GetOldPixel(CLayersManager& manager, LayerPixelState& state, const LayerSample& sample, std::int32_t id,
                         void* out);
// Copies the listed layers' data of every position of a rectangle (top,
// left, bottom, right) out of the grid (mode 0) or into it (mode 1): row by
// row, the layers' bytes per position in list order.  -1 when the
// rectangle leaves the band or an ID is invalid.
std::int32_t ReadWritePixs(CLayersManager& manager, std::int32_t mode, const std::int32_t rect[4], std::int32_t count,
                           const std::int32_t* ids, void* data);
// The page and record offset of a band position.
CachePageEntry* LayerPageOf(CLayersManager& manager, std::int32_t x, std::int32_t y, std::int64_t* offset);
