#pragma once
// Polygon sets: the faces of a display mesh, each polygon its vertex indices
// into a separate vertex list, a flag word (bit 0 selected, bit 1 flipped,
// bit 2 hidden; the rest free for the set's users), a normal and four colour
// bytes (the last three red, green, blue).
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "animator/display/vertex/vertex_list.h"

constexpr std::uint32_t kPolygonSelected = 1u << 0;
constexpr std::uint32_t kPolygonFlipped = 1u << 1;
constexpr std::uint32_t kPolygonHidden = 1u << 2;

// One polygon as PolygonSet::GetPolygon hands it out: pointers into the set,
// valid until the set changes.
struct PolygonView {
  std::uint32_t flags = 0;
  std::int32_t vertexCount = 0;
  std::int32_t* indices = nullptr;
  Fxyz* normal = nullptr;
  std::array<std::uint8_t, 4>* colour = nullptr;
};

struct PolygonSet {
  std::vector<std::array<std::uint8_t, 4>> colours;
  std::vector<std::uint32_t> attributes;  // the flag words
  std::vector<Fxyz> normals;
  std::vector<std::vector<std::int32_t>> indices;

  std::int32_t PolygonCount() const { return std::int32_t(indices.size()); }
  std::int32_t VertexCountOf(std::int32_t polygon) const { return std::int32_t(indices[std::size_t(polygon)].size()); }
  std::int32_t* IndicesOf(std::int32_t polygon) { return indices[std::size_t(polygon)].data(); }
  const std::int32_t* IndicesOf(std::int32_t polygon) const { return indices[std::size_t(polygon)].data(); }
  std::int32_t GetPolygon(std::int32_t polygon, PolygonView* view);
  // Index bytes plus 24 bytes per polygon, for memory statistics.
  std::int32_t ByteSize() const;
  // counts[n - 1] = polygons of n vertices, n = 1 to 4.
  void CountBySize(std::int32_t counts[4]) const;

  // Appends a polygon keeping every part given.
  void Add(const std::vector<std::int32_t>& vertices, const std::array<std::uint8_t, 4>& colour,
           std::uint32_t attribute, const Fxyz& normal);
  // Gives memory back from every array using less than 95 % of its room.
  void Compact();

  void SetFlags(std::int32_t polygon, std::uint32_t word) { attributes[std::size_t(polygon)] = word; }
  void SetFlagBit(std::int32_t polygon, int bit) { attributes[std::size_t(polygon)] |= 1u << bit; }
  // Clears the bit in every polygon; bit -1 clears every flag word.
  void ClearFlagBit(int bit);
  void SetNormal(std::int32_t polygon, const float normal[3]);
  // New entries are white.
  void ResizeColours(std::int32_t count);

  // Reverses the indices, negates the normal and toggles the flipped bit.
  static void FlipPolygon(std::int32_t* indices, std::int32_t count, std::uint32_t* flags, Fxyz* normal);
  void FlipAll();
  void ComputeNormal(std::int32_t polygon, const VertexList& vertices, bool flip);
  void ComputePolygonNormal(std::int32_t polygon, const VertexList& vertices, const VertexList* vertexNormals);
  // Every polygon's normal, each turned to agree with the vertex normals when
  // they are given; answers 0.
  std::int32_t ComputeNormals(const VertexList& vertices, const VertexList* vertexNormals);
  // The average of the polygon's vertex positions, summed in floats.
  void Centroid(std::int32_t polygon, const VertexList& vertices, float out[3]) const;
};

// The normal of one polygon from at most its first four vertices ((0, 0, 1)
// when degenerate or when one of them is outside the list); with vertex
// normals given, the polygon is flipped when its normal points away from
// their sum.
void PolygonNormal(std::int32_t* indices, std::int32_t count, std::uint32_t* flags, Fxyz* normal,
                   const VertexList& vertices, const VertexList* vertexNormals);
// v / (its largest absolute component) when that lies in (threshold, 1).
void PrescaleVector(double out[3], const double v[3], double threshold);

bool IndexVectorEqual(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b);
// The same object, or both non-null with equal index sequences.
bool PolygonSetEqual(const PolygonSet* a, const PolygonSet* b);

// Building.  Index lists end at the first negative index.
void PolygonSetAddPolygon(PolygonSet* set, std::int32_t i0, std::int32_t i1, std::int32_t i2, std::int32_t i3);
void PolygonSetAddPolygonWithNormal(PolygonSet* set, std::int32_t i0, std::int32_t i1, std::int32_t i2,
                                    std::int32_t i3, const VertexList& vertices);
void PolygonSetAddPolygonIndices(PolygonSet* set, const std::int32_t* indices, std::int32_t count,
                                 const std::array<std::uint8_t, 4>& colour);
void PolygonSetAddPolygonRecord(PolygonSet* set, const PolygonView& polygon);
// Appends every polygon of other (indices not renumbered), then compacts.
void PolygonSetAppend(PolygonSet* set, const PolygonSet* other);
void PolygonSetCompact(PolygonSet* set);
// Runs (first, end) of consecutive polygons of one vertex count (and one
// colour when compareColours) that can go to the engine as one batch;
// polygons with a flag bit of skipMask are skipped and end the run.
void PolygonSetBuildRuns(const PolygonSet& set, std::vector<std::pair<std::int32_t, std::int32_t>>* runs,
                         bool compareColours, std::uint32_t skipMask);
// The polygon normals as a three-double list, one per polygon.
std::unique_ptr<VertexList> PolygonSetNormalList(const PolygonSet& set);

// The box of the vertices as two float points; nothing without a list.
void PrimitiveBounds(const VertexList* vertices, float min[3], float max[3]);

// The same set, or the same index arrays polygon by polygon; false when
// either is null and they differ.
bool PolygonSetsMatch(const PolygonSet* a, const PolygonSet* b);
