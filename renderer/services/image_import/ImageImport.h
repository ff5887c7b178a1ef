#pragma once
// IFF ILBM and TGA pictures read for maps, chosen by the file name's
// extension, and the size limit every picture reader of the maps applies.
#include <cstdint>

#include "renderer/services/math/ValueHelpers.h"

struct UFFileRec;

// The largest picture a map reader takes, in pixels (the animation program's
// engines take no more either).
constexpr std::int64_t kMaxImportPixels = std::int64_t(1) << 28;

// Width and height at least 1 and at most kMaxImportPixels pixels in all.
bool ImportSizeAllowed(std::int64_t width, std::int64_t height);
// True when the open input stream holds at least `bytes` more bytes; else
// reports short data as a read past the end does.  Info checks the least
// data its picture can take, since the caller allocates the picture next.
bool ImportDataHeld(UFFileRec* file, std::int64_t bytes);

// A name holding ".IFF" (any case, anywhere) is ILBM, else one holding ".TGA"
// is TGA.  Depth 32 for pictures with 8 bits of alpha, else 24; one frame.
bool ImportGraphicsInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames);
// Fills rowBytes-apart rows of 4-byte pixels alpha, red, green, blue (the
// rows the rectangle covers are cleared first).  The frame index is not
// used: these pictures hold one frame.
bool ImportGraphicsFrame(UFFileRec* file, LRect* rect, std::int32_t depth, std::int32_t frames, void* pixels,
                         std::int32_t rowBytes, std::int32_t frameIndex);

// The two formats, as the dispatch calls them.
bool GetIFFInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames);
bool LoadIFFFrame(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames, void* pixels,
                  std::int32_t rowBytes);
bool GetTGAInfo(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames);
bool LoadTGAFrame(UFFileRec* file, LRect* rect, std::int32_t* depth, std::int32_t* frames, void* pixels,
                  std::int32_t rowBytes);
