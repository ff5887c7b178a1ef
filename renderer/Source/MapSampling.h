#pragma once
// Sampling the frame's background image layers.
#include <cstdint>

struct BackgroundLayer;
struct CachePageEntry;
struct MapBuffer;
struct SkyThreadRecord;
struct TextureMapRec;

// Samples the layer's map at the screen point (in the map's texels) and
// composites the sample, its coverage times the map's strength, onto the
// colour (coverage, red, green, blue).  argument1 is the caller's sampling
// seed (or null); the layer's values and argument2 are not read.
void SampleBackgroundLayer(BackgroundLayer* layer, float colour[4], float x, float y, const float values[3],
                           void* argument1, void* argument2);

// A stored pixel of the map's depth as alpha, red, green, blue, inverted as
// the map says; false for a depth without pixels (out unchanged).
bool DecodeStoredTexel(const MapBuffer* map, const void* pixel, float out[4]);
// A texel (alpha, red, green, blue) over the map's background colour by its
// alpha, unless the map is opaque.
void BlendOntoBackground(const MapBuffer* map, float texel[4]);
// The pages one sampling operation reads: each of the first four distinct
// pages stays read-locked (so resident) from its first texel until
// ReleasePageSet, so it is locked and stamped once per operation; a fifth
// is locked for each read alone.  Zeroed by its owner.
constexpr int kPageSetSize = 4;
struct PageSet {
  CachePageEntry* entries[kPageSetSize];
  const unsigned char* data[kPageSetSize];
  std::uint32_t fetches;
};
// Releases the held pages in order and empties the set.
void ReleasePageSet(PageSet* set);
// A page set released when it goes out of scope, also by an early return.
struct HeldPages : PageSet {
  HeldPages() : PageSet{} {}
  ~HeldPages() { ReleasePageSet(this); }
  HeldPages(const HeldPages&) = delete;
  HeldPages& operator=(const HeldPages&) = delete;
};
// The pages of one operation: the caller's set when it passes one (left
// held for the caller's next operation), else a set of the operation's own,
// released when it ends.
class OperationPages {
 public:
  explicit OperationPages(PageSet* outer) : set_(outer ? outer : &own_) {}
  OperationPages(const OperationPages&) = delete;
  OperationPages& operator=(const OperationPages&) = delete;
  PageSet* Set() const { return set_; }

 private:
  HeldPages own_;
  PageSet* set_;
};
// The set that consecutive operations on maps of one image share (a colour
// and a bump map of one picture then lock its page once a sample).  It is
// let go at a map of another image and when full, so that no operation finds
// it holding pages of another image or without a free place; its owner lets
// it go before anything else that reads pages.  Every operation on the map
// reads through it: a set of its own on top would hold more pages than the
// cache's pool keeps for a thread.
class SharedMapPages {
 public:
  // The set for an operation on the map.
  PageSet* For(const MapBuffer* map);
  void Release();

 private:
  HeldPages held_;
  const CachePageEntry* image_ = nullptr;
};

// The texel (x to the right, y upward, in map texels, the map's edge modes
// applied) of an ordinary map's image as alpha, red, green, blue, inverted as
// the map says; false, with alpha 0, where the map has none.  The page is
// held in the set; without one the call locks it for this read alone.
bool GetMapAlphaColor(const MapBuffer* map, std::int64_t x, std::int64_t y, float out[4], PageSet* set = nullptr);
// As GetMapAlphaColor, writing only red, green and blue (out[1..3]) with
// the colour inversion alone; nothing is written where there is no texel.
bool GetMapColor(const MapBuffer* map, std::int64_t x, std::int64_t y, float out[4], PageSet* set = nullptr);
// The texel's alpha (a grey map's grey, 1 for depths without alpha) with
// the alpha inversion alone; 0 where there is no texel.
bool GetMapAlpha(const MapBuffer* map, std::int64_t x, std::int64_t y, float* out, PageSet* set = nullptr);
// Moves a position outside a cube face onto the neighbouring face and turns
// y into the face's stored row; false where no face holds it.
bool CheckMapPos(const MapBuffer* map, std::int64_t& x, std::int64_t& y, std::int32_t& face);
// The texel (x, y) of cube face 0 to 5, read across face edges, as alpha,
// red, green, blue with the inversions; nothing is written where there is
// no texel.
bool GetMapCubicColor(const MapBuffer* map, std::int64_t x, std::int64_t y, std::int32_t face, float out[4],
                      PageSet* set = nullptr);

// Samples the map at planar coordinates (u, v, in texels) through a
// footprint of the filter sizes, with the sampling state, into out (alpha,
// red, green, blue) as the sky takes a map, the colour times the scale.
void SampleMapAt(TextureMapRec* map, float out[4], float u, float v, float filterX, float filterY,
                             std::uint32_t* sampling, float scale);
// Looks the record's map up along the record's direction: the result in
// its look-up colour and, for blend mode 0, blended into its running colour
// by the map's colour flags.
void LookupReflectionMap(SkyThreadRecord* record);
