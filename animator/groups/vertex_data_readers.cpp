/*
 * Turns the bodies of an object file's vertex, normal, colour and polygon chunks into the lists a
 * group's mesh uses. The list readers divide the length by a fixed record size, check the stream,
 * and then convert record by record straight from it. The polygon readers load the whole body
 * first and pass it to a decoder and then a builder. Both paths compare the length with the bytes
 * left before allocating for it, so a damaged length cannot ask for a huge block.
 */
#include "animator/groups/vertex_data_readers.h"

#include <cmath>
#include <span>

#include "animator/files/object_file_format.h"
#include "animator/files/object_polygon_sets.h"
#include "base/dl_exception.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

namespace {

// The record count of a body, once the stream is known to hold it.
std::int32_t RecordsIn(Atlas::Strm_Stream& s, std::uint32_t length, std::uint32_t recordSize) {
  // The division drops a trailing part-record, which stays unread in the stream: 25 bytes at 12
  // each give 2 records and leave 1 byte.
  const std::uint32_t n = length / recordSize;
  if (std::uint64_t(n) * recordSize > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
  return std::int32_t(n);
}

// The list is created at its final size and filled in place, so readOne must consume exactly
// recordSize bytes per call or later records shift.
template <class T, class ReadOne>
std::unique_ptr<VertexList> ReadList(Atlas::Strm_Stream& s, std::uint32_t length, std::uint32_t recordSize,
                                     ReadOne readOne) {
  const std::int32_t n = RecordsIn(s, length, recordSize);
  auto list = std::make_unique<CVertexListVec<T>>(n);
  for (T& item : list->Items()) item = readOne(s);
  return list;
}

// Separate statements fix the order of the reads; as arguments of one call they could run in any
// order.
Fxyz ReadFloats(Atlas::Strm_Stream& s) {
  Fxyz v;
  v.x = Atlas::Strm_ReadFloat(s);
  v.y = Atlas::Strm_ReadFloat(s);
  v.z = Atlas::Strm_ReadFloat(s);
  return v;
}

// Both colour chunks keep their first file byte last in memory.
std::unique_ptr<VertexColorList> ReadColours(Atlas::Strm_Stream& s, std::uint32_t length, std::int32_t encoding) {
  const std::int32_t n = RecordsIn(s, length, 4);
  auto list = std::make_unique<VertexColorList>();
  list->encoding = encoding;
  list->colours.assign(std::size_t(n), 0);
  for (std::uint32_t& entry : list->colours) {
    std::uint8_t file[4];
    s.Read(file, 4);
    entry = VertexColourFromARGB(file);
  }
  return list;
}

// The body decoded by the object file's one polygon decoder and built into
// a polygon set; damage of any kind is the display list's error.
using PolygonDecoder = std::vector<ObjectPolygon> (*)(std::span<const std::uint8_t>, std::uint32_t);
// The body is consumed in full even if the decoder ignores its tail. Only InvalidFactFile is
// translated; other exceptions pass through unchanged.
template <class Build>
std::unique_ptr<PolygonSet> BuildPolygons(Atlas::Strm_Stream& s, std::uint32_t length, std::uint32_t vertexCount,
                                          PolygonDecoder decode, Build build) {
  if (length > Atlas::Strm_BytesLeft(s)) throw DLException(3, 4);
  std::vector<std::uint8_t> body(length);
  // An empty body skips the read and still goes through the decoder and the builder.
  if (length) s.Read(body.data(), length);
  try {
    return build(decode(body, vertexCount));
  } catch (const InvalidFactFile&) {
    throw DLException(3, 4);
  }
}

}  // namespace

std::unique_ptr<VertexList> VertexListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length) {
  return ReadList<Fxyz>(s, length, 12, ReadFloats);
}

std::unique_ptr<VertexList> TextureVertexListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length) {
  return VertexListFromBlock(s, length);
}

std::unique_ptr<VertexList> DoubleVertexListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length) {
  return ReadList<Cxyz>(s, length, 24, [](Atlas::Strm_Stream& in) {
    Cxyz v;
    v.x = Atlas::Strm_ReadDouble(in);
    v.y = Atlas::Strm_ReadDouble(in);
    v.z = Atlas::Strm_ReadDouble(in);
    return v;
  });
}

// A record is four doubles, 32 bytes, narrowed to floats on storing, so values lose precision here
// but not in the three-double form above.
std::unique_ptr<VertexList> HomogeneousVertexListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length) {
  return ReadList<Fxyzw>(s, length, 32, [](Atlas::Strm_Stream& in) {
    Fxyzw v;
    v.x = float(Atlas::Strm_ReadDouble(in));
    v.y = float(Atlas::Strm_ReadDouble(in));
    v.z = float(Atlas::Strm_ReadDouble(in));
    v.w = float(Atlas::Strm_ReadDouble(in));
    return v;
  });
}

// Three numbers of 10 bytes make the record size of 30. They are kept as doubles, the wider of the
// two element forms used here.
std::unique_ptr<VertexList> ExtendedVertexListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length) {
  return ReadList<Cxyz>(s, length, 30, [](Atlas::Strm_Stream& in) {
    Cxyz v;
    v.x = ChunkReadExtended10(in);
    v.y = ChunkReadExtended10(in);
    v.z = ChunkReadExtended10(in);
    return v;
  });
}

// Normals are scaled to length 1: 0, 3, 4 has the sum 25 and the scale 0.2, giving 0, 0.6, 0.8. A
// zero vector is stored as it is, because scaling it would divide by zero.
std::unique_ptr<VertexList> NormalListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length) {
  return ReadList<Fxyz>(s, length, 12, [](Atlas::Strm_Stream& in) {
    Fxyz v = ReadFloats(in);
    // The squares are summed in double: a component of 1e20 squared is 1e40, which a float cannot
    // hold.
    const double x = v.x, y = v.y, z = v.z;
    const double sum = x * x + y * y + z * z;
    if (sum > 0) {
      const double scale = 1.0 / std::sqrt(sum);
      v = {float(x * scale), float(y * scale), float(z * scale)};
    }
    return v;
  });
}

// The encoding number is the only difference from the shared-exponent reader; the bytes are
// arranged alike, and the list uses it to tell the two apart.
std::unique_ptr<VertexColorList> VertexColorListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length) {
  return ReadColours(s, length, 1);
}

std::unique_ptr<VertexColorList> SharedExponentColorListFromBlock(Atlas::Strm_Stream& s, std::uint32_t length) {
  return ReadColours(s, length, 2);
}

std::unique_ptr<PolygonSet> PolygonSetFromSurfChunk(Atlas::Strm_Stream& s, std::uint32_t length,
                                                    std::uint32_t vertexCount) {
  return BuildPolygons(s, length, vertexCount, DecodeSurfChunk, PolygonSetOfSurfRecords);
}

std::unique_ptr<PolygonSet> PolygonSetFromElemChunk(Atlas::Strm_Stream& s, std::uint32_t length,
                                                    std::uint32_t vertexCount, std::int32_t kindFilter) {
  // The filter is applied to records already decoded, so damage the decoder finds in a record
  // raises even if the filter would have dropped it.
  const auto build = [kindFilter](const std::vector<ObjectPolygon>& records) {
    return PolygonSetOfElemRecords(records, kindFilter);
  };
  return BuildPolygons(s, length, vertexCount, DecodeElemChunk, build);
}
