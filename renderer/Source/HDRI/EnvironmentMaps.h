#pragma once
// Environment images converted once, when loaded, into the layout the
// samplers read: an angular light probe (projection 8) into a latitude-
// longitude image twice as wide as high, a vertical cross (projection 9)
// into six faces.  The converted image is a texture-cache entry of its own.
// Maps that find their image's entry in this frame before it is converted
// wait in the conversion list.
#include <cstdint>

#include "renderer/Source/TextureMap.h"

constexpr std::uint32_t kProjectionAngular = 8;
constexpr std::uint32_t kProjectionVerticalCross = 9;

// One map waiting for the cache entry it found to be converted.
struct CBufCache {
  TextureMapRec* map;
  CacheTexture* entry;
};

struct BufCacheVec {
  CBufCache* items;
  std::int32_t count;
  std::int32_t capacity;
};

extern BufCacheVec theBufCacheVec;

// A new memory block with the rectangle's pixels of the buffer entry's face,
// rows top to bottom without padding (the buffer's imageRect when rect is
// null); null on failure.
unsigned char* LoadMapBuffer(MapBuffer* buffer, std::int32_t face, const LRect* rect);
bool ConvertAngular(MapBuffer* buffer);
bool ConvertVCross(MapBuffer* buffer);
// True when the entry can serve the map (attached at once when converted
// and stored, else the map waits in the conversion list).
bool UseCache(TextureMapRec* map, CacheTexture* entry);
// The face count a request needs: 6 for a cross map whose entry has six
// faces, else the buffer's.
std::uint32_t ConvertedNumSides(const TextureMapRec* map, const CacheTexture* entry, const MapBuffer* buffer);
// Frees the conversion list.
void ConvertMapFinish();
// Forgets the list without freeing it (its memory belonged to an ended job).
void ResetConversionList();

// Height of the converted image of an angular probe of that size (the width is twice it).
std::int32_t ConvertedAngularSize(std::int32_t width, std::int32_t height);
// Whether the entry holds the map's converted form, or for other
// projections whether it has the map's rectangle.
bool ConvertedFormOf(const TextureMapRec* map, const CacheTexture* entry);
// Hands a loaded entry to the map: entry, rectangles, depth, faces, pages,
// palettes, background colour; alpha-less is OR-ed in.
void AttachCacheEntry(TextureMapRec* map, CacheTexture* entry);
// Removes the pair at index i, closing up the list.
void RemoveConversion(std::int32_t i);
