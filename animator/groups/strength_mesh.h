#pragma once
// A flat working copy of a group's vertices, polygons and one strength map's
// weights, on which the strength tools work (load and save of weight-map
// files, blur, contrast, mirror, unfold), and the weight-map file itself:
// chunks 'WGHT' (n big-endian floats) then 'VERT' (n times x, y, z).
#include <array>
#include <cstdint>
#include <vector>

#include "animator/groups/strength_numerics.h"

namespace Atlas {
class Strm_Stream;
class FS_Locator;
}  // namespace Atlas
struct Element;
struct GroupMapEntry;

constexpr std::uint32_t kWeightMapFileType = 0x574D5020;  // 'WMP '

struct StrengthPolygon {
  std::int32_t cornerCount = 0;  // as the polygon set gives it
  std::int32_t corners[4] = {};  // the first four only
  std::int32_t KeptCorners() const { return cornerCount < 4 ? cornerCount : 4; }
};

// Ends ordered by address, the lower first.
struct StrengthEdge {
  StrengthVertex* low = nullptr;
  StrengthVertex* high = nullptr;
};

// Pointers to records sorted ascending along one axis (0 x, 1 y, 2 z); a
// search relies on the axis of the sort that made it.
struct SortedVertices {
  std::vector<StrengthVertex*> items;
  int axis = 0;
};

// Combine modes of WriteBytes and ReadBytes.
constexpr int kStrengthReplace = 0;
constexpr int kStrengthAdd = 1;
constexpr int kStrengthDifference = 2;

class StrengthMesh {
 public:
  std::vector<StrengthVertex> vertices;
  std::vector<StrengthPolygon> polygons;

  std::int32_t VertexCount() const { return std::int32_t(vertices.size()); }
  std::int32_t PolygonCount() const { return std::int32_t(polygons.size()); }

  // The display mesh of the map's group with weight byte / 255 per vertex
  // (0 past the map's bytes); a part the group lacks stays empty.  True.
  bool BuildFromGroup(const GroupMapEntry* map);
  // One normal per vertex: the group's vertex normals as far as they reach,
  // (0, 0, 1) after them.
  std::vector<std::array<float, 3>> GroupNormals(const GroupMapEntry* map) const;
  void Free();
  // When n differs from the count: n records, flags, positions and weights 0.
  void Resize(std::int32_t n);
  // Minimum x, y, z then maximum x, y, z; false for an empty mesh.
  bool Bounds(float out[6]) const;
  // Along the axis of the widest extent (z on ties).
  SortedVertices SortedByAxis();
  SortedVertices SortedAlong(int axis);
  // Merges runs of records neighbouring in the sorted order that agree
  // within 0.00001 (and on their normals when asked); the polygons are
  // renumbered.  Answers old vertex number -> merged number.
  std::vector<std::int32_t> MergeCoincident(const GroupMapEntry* map, bool useNormals);
  // The polygons' outline edges, without duplicates, then with diagonals the
  // two of every four-corner polygon.  Polygons naming a vertex past the
  // list give none.
  std::vector<StrengthEdge> BuildEdges(bool withDiagonals);

  // Byte i belongs to record map[i] (record i without a map); bytes whose
  // record does not exist are left alone.
  void WriteBytes(std::uint8_t* bytes, std::int32_t length, const std::int32_t* vertexMap, int mode) const;
  void ReadBytes(const std::uint8_t* bytes, std::int32_t length, const std::int32_t* vertexMap, int mode);

  void CopyByIndex(const StrengthMesh& loaded);
  void MatchByPosition(StrengthMesh& loaded);
  // Gives unassigned vertices, wave by wave along the edges, the
  // inverse-distance mean of their assigned neighbours.
  void Spread();

  // The nearest records to p among n sorted records from first on.
  static void NearestFour(const float p[3], StrengthVertex* const* first, std::int32_t n, int axis,
                          NearestFourList* list);
  // The squared distance of the nearest record; its index in *index (-1 and
  // -1 when n is 0).
  static float NearestOne(const float p[3], StrengthVertex* const* first, std::int32_t n, int axis,
                          std::int32_t* index);

  // The polygon's bounds among 2-D points (minimum u, v, maximum u, v);
  // false when a corner lies past the points.
  bool PolygonBounds2D(std::int32_t polygon, const std::vector<std::array<float, 2>>& points, float out[4]) const;
  // At least three corners within the vertex list, and at least three
  // outline edges of 0.00001 or more.
  bool PolygonIsUsable(std::int32_t polygon) const;

  // Mirrors the weights of one side of the model onto the other along the
  // axis: direction 0 from below the middle to above, 1 the other way.
  // False when a side is empty.
  bool Mirror(int axis, int direction);

  // Writes the map's group as a weight-map file through a safe save: the
  // old file stays as it was when writing fails.  0 on success, 2 on failure
  // or for a group with a position that is no number (its file would be
  // refused when read).
  static std::int32_t WriteFile(const GroupMapEntry* map, const Atlas::FS_Locator& file);
  void WriteStream(Atlas::Strm_Stream& stream) const;
  // True when both chunks were read with the same count and finite values.
  // Chunk sizes are bounded by the stream; a cut-short file raises.
  bool ReadFile(Atlas::Strm_Stream& stream);

 private:
  bool MirrorAcross(SortedVertices& sorted, int direction);
};

// The loading procedure of a weight-map file onto a strength map: match
// mode 0 by vertex number, 1 by position; a file of fewer vertices than the
// group is spread along the edges; the bytes are written in the combine
// mode.  False (the map untouched) for another match mode.
bool StrengthMapApplyLoaded(GroupMapEntry* map, StrengthMesh& loaded, int matchMode, int combineMode);

// Installs the weight-map files for the model-file loader.
void StrengthMaps_Install();
