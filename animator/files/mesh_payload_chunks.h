#pragma once
// The payload forms of a display mesh in the project file, which morph
// target data shares: vertex lists (element type, count, elements) and
// polygon lists (count, then per polygon its colour, value, index, normal
// and vertex indices).  Counts and indices from the file are checked
// against what the chunk holds and against the vertices before anything is
// allocated; a damaged payload raises Atlas::Strm_FormatErrorX.
#include <cstdint>
#include <memory>

namespace Atlas {
class Strm_Stream;
}
struct PolygonSet;
struct VertexList;

// Element types: 3 four single-precision components written as doubles,
// 1 three doubles, 0 three single-precision reals.
void WriteVertexList(Atlas::Strm_Stream& s, const VertexList& list);
// `bytes` is what the chunk has left for the list.
std::unique_ptr<VertexList> ReadVertexList(Atlas::Strm_Stream& s, std::uint32_t bytes);

void WritePolygonList(Atlas::Strm_Stream& s, const PolygonSet& set);
// Indices must lie below `vertexCount`.
std::unique_ptr<PolygonSet> ReadPolygonList(Atlas::Strm_Stream& s, std::uint32_t bytes, std::int32_t vertexCount);
