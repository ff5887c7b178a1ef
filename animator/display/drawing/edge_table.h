#pragma once
// Edge tables: every edge of a polygon mesh once, with the one or two
// polygons that use it.  While filling, records 0 to N-1 head the chains of
// the vertices 0 to N-1 and further records are appended behind them; after
// filling the table is a plain list of edges, and records whose first vertex
// is negative are empty.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/polygons/polygon_set.h"
#include "animator/scene/region_box.h"

struct EdgeRecord {
  std::int32_t firstVertex = -1;   // the smaller index; -1 in an empty record
  std::int32_t secondVertex = -1;  // the larger (equal for a point)
  std::int32_t firstFace = -1;
  std::int32_t secondFace = -1;
  std::int32_t next = -1;  // chain link; -2 in a head marks an overflowed vertex
};

using EdgeTable = std::vector<EdgeRecord>;

std::unique_ptr<EdgeTable> EdgeTableNew(std::int32_t n);
EdgeRecord* EdgeInit(EdgeRecord* record, std::int32_t a, std::int32_t b, std::int32_t f1, std::int32_t f2);
// Adds one edge; sets *overflow when the table will need compacting.  The
// head of min(a, b) must exist, else std::out_of_range and nothing is added.
void EdgeTableAddEdge(EdgeTable* table, std::int32_t a, std::int32_t b, std::int32_t f1, std::int32_t f2,
                      std::uint8_t* overflow);
// Sorts, merges records of one vertex pair and trims.
void EdgeTableCompact(EdgeTable* table);
void EdgeTableShrink(EdgeTable* table);
// 1 point, 2 line, 3 border, 4 shared.
int EdgeClassify(const EdgeRecord& record);
std::int32_t EdgeTableCount(const EdgeTable* table);
std::int32_t EdgeTableByteSize(const EdgeTable* table);
void EdgeTableCopy(EdgeTable* destination, const EdgeTable& source);

// The edges of a polygon set; null when memory runs out.
std::unique_ptr<EdgeTable> PolygonSetBuildEdges(const PolygonSet& set);

// The region's outline as a vertex list and an edge table, each side cut in
// n pieces.
void RegionBuildWireframe(const RegionBox& region, std::int32_t n, std::unique_ptr<EdgeTable>* edges,
                          std::unique_ptr<VertexList>* vertices);
void AddSubdividedSegment(const float from[3], const float to[3], std::int32_t n, VertexList* list,
                          EdgeTable* table, std::int32_t* counter);

void VertexListNegate(VertexList* list);
// One unit normal per vertex from the polygons around it (recomputing the
// polygon normals); null when either input is null.
std::unique_ptr<VertexList> ComputeVertexNormals(const VertexList* list, PolygonSet* polygons);
void Vec3Cross(float out[3], const float a[3], const float b[3]);
