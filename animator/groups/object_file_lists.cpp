/*
 * Moves vertex numbers, polygons, vertices and colours between memory and the chunks of an object
 * file. The size functions give the byte counts of the matching writers, so both must change
 * together; a null list has size 0 and writes nothing.
 */
#include "animator/groups/object_file_lists.h"

#include <algorithm>
#include <stdexcept>

#include "animator/files/object_file_format.h"
#include "base/files/strm_stream.h"

void ReadSurfRecord(Atlas::Strm_Stream& s, SurfRecord* record) {
  record->first = Atlas::Strm_Read16(s);
  s.Read(record->colour, 4);
  for (std::uint16_t& value : record->values) value = Atlas::Strm_Read16(s);
}

std::uint32_t ReadVertexNumber(Atlas::Strm_Stream& s, std::int32_t width) {
  if (width < 1 || width > 4) return std::uint32_t(width);
  std::uint8_t bytes[4];
  s.Read(bytes, std::uint32_t(width));
  std::uint32_t value = 0;
  // The most significant byte comes first: the bytes 01 2C with width 2 give 300.
  for (std::int32_t i = 0; i < width; ++i) value = value << 8 | bytes[i];
  return value;
}

void WriteVertexNumber(Atlas::Strm_Stream& s, std::uint32_t value, std::int32_t width) {
  if (width < 1 || width > 4) return;
  std::uint8_t bytes[4];
  // Width 3 turns 0x0123 into 00 01 23. A value too large for the width loses its high bytes, so
  // the width has to suit the vertex count.
  for (std::int32_t i = 0; i < width; ++i) bytes[i] = std::uint8_t(value >> (8 * (width - 1 - i)));
  s.Write(bytes, std::uint32_t(width));
}

std::uint32_t ElemChunkSize(const PolygonSet* set, std::uint32_t vertexCount) {
  if (!set) return 0;
  // Each polygon takes four indices and 6 further bytes, whatever its corner count: with 2-byte
  // indices that is 14 bytes, or 140 for ten polygons.
  return std::uint32_t(set->PolygonCount()) * std::uint32_t(4 * ObjectIndexWidth(vertexCount) + 6);
}

void WriteElemChunk(Atlas::Strm_Stream& s, const PolygonSet* set, std::uint32_t vertexCount) {
  if (!set) return;
  std::vector<ObjectPolygon> records(std::size_t(set->PolygonCount()));
  for (std::int32_t i = 0; i < set->PolygonCount(); ++i) {
    ObjectPolygon& p = records[std::size_t(i)];
    const auto& colour = set->colours[std::size_t(i)];
    // The first attribute is written as 255 and the set's own first colour byte is left out.
    p.attributes[0] = 255;
    p.attributes[1] = colour[1], p.attributes[2] = colour[2], p.attributes[3] = colour[3];
    // Corners after the fourth are dropped. Indices count from 1 in the records, so corners 0, 1,
    // 2 become 1, 2, 3.
    const std::int32_t corners = std::min(set->VertexCountOf(i), 4);
    for (std::int32_t k = 0; k < corners; ++k) p.indices.push_back(std::uint32_t(set->IndicesOf(i)[k]) + 1);
  }
  EncodeElemChunk(s, records, vertexCount);
}

// Three coordinates of 8 bytes, or of 4 as floats: five vertices take 120 or 60 bytes.
std::uint32_t VertexListDoubleSize(const VertexList* list) { return list ? std::uint32_t(list->Count()) * 24 : 0; }
std::uint32_t VertexListFloatSize(const VertexList* list) { return list ? std::uint32_t(list->Count()) * 12 : 0; }

void WriteVertexListDoubles(Atlas::Strm_Stream& s, const VertexList* list) {
  if (!list) return;
  for (std::int32_t i = 0; i < list->Count(); ++i) {
    double v[4];
    list->Get(i, v);
    for (int k = 0; k < 3; ++k) Atlas::Strm_WriteDouble(s, v[k]);
  }
}

void WriteVertexListFloats(Atlas::Strm_Stream& s, const VertexList* list) {
  if (!list) return;
  for (std::int32_t i = 0; i < list->Count(); ++i) {
    double v[4];
    list->Get(i, v);
    for (int k = 0; k < 3; ++k) Atlas::Strm_WriteFloat(s, float(v[k]));
  }
}

std::uint32_t ColorListSize(const VertexColorList* list) {
  return list ? std::uint32_t(list->colours.size()) * 4 : 0;
}

void ColorListGetBytes(const VertexColorList* list, std::int32_t first, std::uint8_t* buffer, std::int32_t count) {
  if (!list || count <= 0) return;
  const std::size_t size = list->colours.size();
  // A start equal to the size is accepted and copies nothing.
  if (first < 0 || std::size_t(first) > size) throw std::out_of_range("invalid vector<T> subscript");
  // The range is cut at the end of the list: with 10 colours, first 8 and count 5, two are copied
  // and the rest of the buffer stays untouched.
  const std::size_t end = std::min(size, std::size_t(first) + std::size_t(count));
  for (std::size_t i = std::size_t(first); i < end; ++i, buffer += 4) VertexColourToARGB(list->colours[i], buffer);
}

void WriteColorList(Atlas::Strm_Stream& s, const VertexColorList* list) {
  if (!list) return;
  constexpr std::int32_t kRun = 256;
  std::uint8_t buffer[4 * kRun];
  const std::int32_t size = std::int32_t(list->colours.size());
  // Colours go out through a fixed 1024-byte buffer: 600 of them are written as runs of 256, 256
  // and 88.
  for (std::int32_t first = 0; first < size; first += kRun) {
    const std::int32_t n = std::min(kRun, size - first);
    ColorListGetBytes(list, first, buffer, n);
    s.Write(buffer, std::uint32_t(4 * n));
  }
}
