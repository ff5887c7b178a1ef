/*
 * Turns the vertex and polygon lists of a mesh into chunk payloads and back. Each reader mirrors
 * its writer field by field, so a change to one side needs the same change on the other. The
 * readers are told how many bytes the chunk has left and test counts against that before using
 * them; what does not fit ends in Damaged. Vertices have to be read before polygons, whose indices
 * are checked against the vertex count.
 */
#include "animator/files/mesh_payload_chunks.h"

#include <array>
#include <vector>

#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

using Atlas::Strm_Stream;

namespace {

constexpr std::int32_t kTypeFloat3 = 0;
constexpr std::int32_t kTypeDouble3 = 1;
constexpr std::int32_t kTypeFloat4 = 3;
// Colour, value, index, normal and vertex count.
constexpr std::uint32_t kPolygonHeadBytes = 4 + 4 + 4 + 12 + 4;

std::int32_t TypeOf(const VertexList& list) {
  switch (list.ElementSize()) {
    case 16: return kTypeFloat4;
    case 24: return kTypeDouble3;
    default: return kTypeFloat3;
  }
}

// Bytes one element takes in the file, and the list's element size.
std::uint32_t StoredBytes(std::int32_t type) {
  // The two sizes differ for the four-component type alone: 16 bytes in memory become 32 in the
  // file, because its components are stored as doubles.
  return type == kTypeFloat4 ? 32 : type == kTypeDouble3 ? 24 : 12;
}
std::int32_t ElementSizeOf(std::int32_t type) { return type == kTypeFloat4 ? 16 : type == kTypeDouble3 ? 24 : 12; }

[[noreturn]] void Damaged() { throw Atlas::Strm_FormatErrorX(); }

}  // namespace

void WriteVertexList(Strm_Stream& s, const VertexList& list) {
  const std::int32_t type = TypeOf(list);
  Atlas::Strm_Write32(s, std::uint32_t(type));
  Atlas::Strm_Write32(s, std::uint32_t(list.Count()));
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    double v[4];
    list.Get(i, v);
    const int n = type == kTypeFloat4 ? 4 : 3;
    for (int c = 0; c < n; ++c) {
      if (type == kTypeFloat3) Atlas::Strm_WriteFloat(s, float(v[c]));
      else Atlas::Strm_WriteDouble(s, v[c]);
    }
  }
}

std::unique_ptr<VertexList> ReadVertexList(Strm_Stream& s, std::uint32_t bytes) {
  if (bytes < 8) Damaged();
  std::int32_t type = std::int32_t(Atlas::Strm_Read32(s));
  // An unknown type number is taken as three floats, the same fallback as in TypeOf, so its
  // elements count 12 bytes each.
  if (type != kTypeFloat4 && type != kTypeDouble3) type = kTypeFloat3;
  // The product below is formed in 64 bits: 0x20000000 elements of 32 bytes would wrap to 0 in 32
  // bits and pass. With type 3 and 72 bytes, 64 are left, so 2 elements fit and 3 do not.
  const std::int32_t count = std::int32_t(Atlas::Strm_Read32(s));
  // The count must fit in what the chunk holds before anything is made.
  if (count < 0 || std::uint64_t(count) * StoredBytes(type) > bytes - 8) Damaged();
  std::unique_ptr<VertexList> list = VertexList_New(ElementSizeOf(type), count);
  for (std::int32_t i = 0; i < count; ++i) {
    // The fourth component stays 1 for the three-component types.
    double v[4] = {0, 0, 0, 1};
    if (type == kTypeFloat4) {
      for (double& c : v) c = Atlas::Strm_ReadDouble(s);
      VertexList::SetElementFromDoubles(list.get(), i, v[0], v[1], v[2], v[3]);
    } else {
      for (int c = 0; c < 3; ++c) v[c] = type == kTypeDouble3 ? Atlas::Strm_ReadDouble(s) : Atlas::Strm_ReadFloat(s);
      list->Set(i, v);
    }
  }
  return list;
}

void WritePolygonList(Strm_Stream& s, const PolygonSet& set) {
  Atlas::Strm_Write32(s, std::uint32_t(set.PolygonCount()));
  for (std::int32_t p = 0; p < set.PolygonCount(); ++p) {
    const auto& colour = set.colours[std::size_t(p)];
    // The colour's first byte goes last; ReadPolygonList uses the same order, which puts each byte
    // back in its place.
    for (int b : {1, 2, 3, 0}) Atlas::Strm_Write8(s, colour[std::size_t(b)]);
    Atlas::Strm_Write32(s, set.attributes[std::size_t(p)]);
    Atlas::Strm_Write32(s, std::uint32_t(p));
    const Fxyz& n = set.normals[std::size_t(p)];
    Atlas::Strm_WriteFloat(s, n.x);
    Atlas::Strm_WriteFloat(s, n.y);
    Atlas::Strm_WriteFloat(s, n.z);
    Atlas::Strm_Write32(s, std::uint32_t(set.VertexCountOf(p)));
    for (std::int32_t i = 0; i < set.VertexCountOf(p); ++i) Atlas::Strm_Write32(s, std::uint32_t(set.IndicesOf(p)[i]));
  }
}

std::unique_ptr<PolygonSet> ReadPolygonList(Strm_Stream& s, std::uint32_t bytes, std::int32_t vertexCount) {
  if (bytes < 4) Damaged();
  std::uint32_t left = bytes - 4;
  const std::int32_t count = std::int32_t(Atlas::Strm_Read32(s));
  // This bound leaves out the vertex indices, so the loop still has to charge each polygon for its
  // own.
  if (count < 0 || std::uint64_t(count) * kPolygonHeadBytes > left) Damaged();
  auto set = std::make_unique<PolygonSet>();
  std::vector<std::int32_t> indices;
  for (std::int32_t p = 0; p < count; ++p) {
    // Indices of earlier polygons may have used the room the count check saw. One triangle in 44
    // bytes: 40 left after the count, 12 after its head, 0 after its three indices.
    if (left < kPolygonHeadBytes) Damaged();
    left -= kPolygonHeadBytes;
    std::array<std::uint8_t, 4> colour{};
    for (int b : {1, 2, 3, 0}) colour[std::size_t(b)] = Atlas::Strm_Read8(s);
    const std::uint32_t value = Atlas::Strm_Read32(s);
    Atlas::Strm_Read32(s);  // the writer's index
    Fxyz normal;
    normal.x = Atlas::Strm_ReadFloat(s);
    normal.y = Atlas::Strm_ReadFloat(s);
    normal.z = Atlas::Strm_ReadFloat(s);
    const std::int32_t k = std::int32_t(Atlas::Strm_Read32(s));
    if (k < 0 || std::uint64_t(k) * 4 > left) Damaged();
    left -= std::uint32_t(k) * 4;
    indices.resize(std::size_t(k));
    for (std::int32_t& index : indices) {
      index = std::int32_t(Atlas::Strm_Read32(s));
      // With a vertexCount of 0 any index is rejected, so only polygons without vertices get
      // through.
      if (index < 0 || index >= vertexCount) Damaged();
    }
    set->Add(indices, colour, value, normal);
  }
  return set;
}
