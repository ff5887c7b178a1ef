#pragma once
// The geometry chunks of object files turned into display geometry: vertex
// lists from coordinate chunks, vertex colour lists from colour chunks and
// polygon sets from 'ELEM' and 'SURF' bodies.  The caller positions the
// stream at a chunk's body, passes its length and owns what comes back.
// Nothing is allocated before the stream is known to hold the records; a
// failed read leaves nothing behind.
#include <cstdint>
#include <memory>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/display/vertex/vertex_list.h"

namespace Atlas {
class Strm_Stream;
}

// n = length / record size records; surplus bytes stay unread.  A body the
// stream does not hold raises Atlas::FS_EndOfDataX.
// 'CORD' (and 'TVRT'): three floats.
std::unique_ptr<VertexList> VertexListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length);
std::unique_ptr<VertexList> TextureVertexListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length);
// 'DCOR': three doubles.
std::unique_ptr<VertexList> DoubleVertexListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length);
// 'WCOR': four doubles, kept as floats with their w.
std::unique_ptr<VertexList> HomogeneousVertexListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length);
// 'XCOR': three 80-bit extended values, kept as doubles.
std::unique_ptr<VertexList> ExtendedVertexListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length);
// 'NVRT': three floats scaled to unit length (a zero vector stays zero).
std::unique_ptr<VertexList> NormalListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length);

// 'CVRT': a, r, g, b in the file, kept as r, g, b, a (encoding 1).
std::unique_ptr<VertexColorList> VertexColorListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length);
// 'RVRT': e, r, g, b in the file, kept as r, g, b, e (encoding 2).
std::unique_ptr<VertexColorList> SharedExponentColorListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length);

// The polygons of a 'SURF' or 'ELEM' body over `vertexCount` vertices, read
// through the object file's one polygon decoder.  Damage (a vertex number
// beyond the count, a record running past the body) raises DLException
// (3, 4); the body must lie in the stream.  'ELEM': kind filter -1 takes
// every record, another value only records of that kind; the facets that
// follow a kind-1 or kind-2 record (its triangulation) are not taken; a
// kind-2 record of n numbers gives n - 1 two-vertex polygons.
std::unique_ptr<PolygonSet> PolygonSetFromSurfChunk(Atlas::Strm_Stream& s, std::uint32_t length,
                                                    std::uint32_t vertexCount);
std::unique_ptr<PolygonSet> PolygonSetFromElemChunk(Atlas::Strm_Stream& s, std::uint32_t length,
                                                    std::uint32_t vertexCount, std::int32_t kindFilter);
