#pragma once
// Loading map images into their texture-cache entries: the choice of reader
// by file kind, the page layout of the loaded pixels (depth 32 alpha-red-
// green-blue, depth 8 with a palette per face, or the HDR readers' own
// depth), alpha made from the colour, a separate alpha image merged into the
// alpha bytes, and the suite's own image format.
#include <cstdint>

#include "renderer/Source/TextureMap.h"

struct UFFileRec;

// Called after rows of an image were read: the fraction of the image read,
// the caller's argument and the rows read.
using MapProgressFunction = void (*)(double fraction, void* argument, std::int32_t rows);

// Loads the map's image when its entry has none yet, converts environment
// maps and scales the projection to the used part of the image; true when
// the image was read now.
bool AllocateMap(TextureMapRec* map, MapProgressFunction progress, void* argument);
bool AllocateComposite(MapBuffer* composite, MapProgressFunction progress, void* argument);
// The part common to both: reads image and alpha file when the entry has no
// slot yet, then takes the loaded image into the buffer.
bool AllocateMapBuffer(MapBuffer* buffer, MapProgressFunction progress, void* argument);
// Reads an image of any kind into the entry (the own format goes to ReadImageMap).
void ReadGraphicsMap(CacheTexture* entry, HDROptions* hdri, UFFileRec* file, bool firstFile, std::uint32_t fileType,
                     MapProgressFunction progress, void* argument);
// Reads an own-format image, every face of the entry, into the entry.
void ReadImageMap(CacheTexture* entry, UFFileRec* file, bool firstFile, MapProgressFunction progress,
                  void* argument);

// Shared by the loaders: keeps the first `keep` bytes of each of `rows` rows
// of `rowBytes` bytes, packed at a stride of `keep` (an alpha image cut to the
// image's width).
void CompactRows(unsigned char* rows, std::int64_t rowBytes, std::int64_t keep, std::int64_t count);
