#pragma once
// Clip maps: the share of a footprint that a map keeps (its value at or
// above the threshold), and the keep test of one point.  The value is the
// map's alpha (CalcMapClip) or the luminance of its colour
// (CalcMapClipColor).
#include <cstdint>

struct MapBuffer;
struct PageSet;
struct TextureMapRec;

// The kept share over the map's n x n grid around (u, v); a grid point off
// the map counts with *kept as it comes, which is left as it was when no
// point lies on the map.  Pages are held in the caller's set, if any.
void CalcMapClip(const MapBuffer* map, float threshold, float* kept, float u, float v, float sw, float sh,
                 std::uint32_t* seed, PageSet* pages = nullptr);
void CalcMapClipColor(const MapBuffer* map, float threshold, float* kept, float u, float v, float sw, float sh,
                      std::uint32_t* seed, PageSet* pages = nullptr);
// Whether the point in the thread's state is kept (a point off the map is).
bool CalcClipShadow(const TextureMapRec* map, std::uint32_t thread);
