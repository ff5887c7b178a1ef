#pragma once
// A strength map unfolded into a greyscale image by the group's texture
// coordinates: every polygon drawn at its place in texture space with its
// corners' strengths interpolated across it.
#include <array>
#include <cstdint>
#include <vector>

namespace Atlas {
class FS_Locator;
}
struct VertexList;
struct GroupMapEntry;
class StrengthMesh;

class UnfoldImage {
 public:
  float minimumU = 0, minimumV = 0, maximumU = 0, maximumV = 0;
  std::vector<std::array<float, 2>> points;  // one per vertex
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // row 0 is the top (largest v)
  float scaleU = 0, scaleV = 0;      // pixels per texture unit

  void Clear();
  void Free();
  // The first two components of every entry, and their bounds; false for
  // a null or empty list.
  bool FromUVList(const VertexList* list);
  // The texture coordinates of map 0 of the map's group; false without them.
  bool FromMap(const GroupMapEntry* map);
  float Width() const;
  float Height() const;
  // The larger extent over the smaller (at least 0.00001).
  float Aspect() const;
  // Zeroed pixels and the scales; false when they cannot be had, for a size
  // the image files cannot hold, or when an extent of the points is 0 (no
  // scale would map it).
  bool Allocate(std::int32_t w, std::int32_t h);
  // Draws the mesh's polygons: quads as the triangles 0-1-3 and 1-2-3,
  // triangles as they are; a polygon with a corner past the points, or
  // whose corners nearly coincide, is skipped.  The cancel keys end it.
  bool Unfold(const StrengthMesh& mesh);
  // The pixels as a 'TWDI' image of 32-bit pixels, alpha 255 and the grey
  // in red, green and blue; raises when writing fails.
  void WriteFile(const Atlas::FS_Locator& file) const;
};
