#pragma once
// The object-file list routines: the geometry lists of a group written as
// chunk bodies ('ELEM' polygons, coordinates, colours) and their sizes, and
// the small record readers beside them.  Values are big-endian.
#include <cstdint>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_color_list.h"
#include "animator/display/vertex/vertex_list.h"

namespace Atlas {
class Strm_Stream;
}

// A 'SURF' record: a word, four colour bytes and six words of which the
// first four are vertex numbers.
struct SurfRecord {
  std::uint16_t first = 0;
  std::uint8_t colour[4] = {};
  std::uint16_t values[6] = {};
};
void ReadSurfRecord(Atlas::Strm_Stream& s, SurfRecord* record);

// An unsigned number of 1 to 4 bytes, high byte first.  Another width reads
// nothing and answers the width, or writes nothing.
std::uint32_t ReadVertexNumber(Atlas::Strm_Stream& s, std::int32_t width);
void WriteVertexNumber(Atlas::Strm_Stream& s, std::uint32_t value, std::int32_t width);

// The 'ELEM' body of a polygon set in its fixed form: one kind-0 record of
// 4 * w + 6 bytes per polygon (w the vertex-number width for the count), its
// colour byte 0 written 255, its first four vertices numbered from 1 and 0
// for each missing one.
std::uint32_t ElemChunkSize(const PolygonSet* set, std::uint32_t vertexCount);
void WriteElemChunk(Atlas::Strm_Stream& s, const PolygonSet* set, std::uint32_t vertexCount);

// Coordinates as three doubles or three floats each; sizes 0 for no list.
std::uint32_t VertexListDoubleSize(const VertexList* list);
std::uint32_t VertexListFloatSize(const VertexList* list);
void WriteVertexListDoubles(Atlas::Strm_Stream& s, const VertexList* list);
void WriteVertexListFloats(Atlas::Strm_Stream& s, const VertexList* list);

// Colours as the file orders them: each entry's byte 3, then bytes 0 to 2.
std::uint32_t ColorListSize(const VertexColorList* list);
// Copies up to count colours from index first (fewer where the list ends,
// none from its end); a first index past the end raises std::out_of_range.
void ColorListGetBytes(const VertexColorList* list, std::int32_t first, std::uint8_t* buffer, std::int32_t count);
void WriteColorList(Atlas::Strm_Stream& s, const VertexColorList* list);
