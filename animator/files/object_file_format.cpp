/*
 * Walks the nested chunks of an object file and turns a group's geometry into plain lists and
 * back. NextFactChunk drives every walk: it reads one header and takes the whole chunk off the
 * caller's byte count, so the caller must then read or skip exactly that body. Chunk bodies are
 * read whole and decoded from memory, with numbers taken as big-endian. ReadObjectGroupGeometry
 * ties the decoders together and needs the coordinates first, because their count sets the index
 * width and the expected length of the per-vertex lists. Damage raises InvalidFactFile, while
 * lists of the wrong length are dropped.
 */
#include "animator/files/object_file_format.h"

#include <cmath>
#include <cstring>

#include "animator/files/effector_style_chunks.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

using Atlas::FourCC;
using Atlas::Strm_Stream;
using namespace FactIds;

namespace {

[[noreturn]] void Invalid() { throw InvalidFactFile(); }

// Big-endian, 1 to 4 bytes: 12 34 with width 2 gives 0x1234.
std::uint32_t ReadIndex(const std::uint8_t* p, int width) {
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v = v << 8 | p[i];
  return v;
}

void WriteIndex(Strm_Stream& s, std::uint32_t v, int width) {
  std::uint8_t bytes[4];
  // Fills from the last byte back, so the lowest byte ends up last. A value wider than `width`
  // loses its high bytes, hence the width must come from ObjectIndexWidth.
  for (int i = width - 1; i >= 0; --i, v >>= 8) bytes[i] = std::uint8_t(v);
  s.Write(bytes, std::uint32_t(width));
}

std::uint32_t Word(const std::uint8_t* p) { return ReadIndex(p, 4); }

float FloatAt(const std::uint8_t* p) {
  // Building the word byte by byte makes the result independent of the machine's byte order;
  // memcpy then reinterprets the bits without breaking aliasing rules.
  const std::uint32_t bits = Word(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Indices are 1-based, so n itself is valid and 0 is not.
void CheckIndex(std::uint32_t index, std::uint32_t n) {
  if (index == 0 || index > n) Invalid();
}

// Reads the header of the first '3DFL' at the stream's position, to its end.
std::optional<ObjectFileHeader> HeaderOf3DFL(Strm_Stream& s, std::uint32_t size) {
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    if (c.IsForm() && c.formType == kFHDR) {
      std::uint32_t left = c.size;
      FactChunk h;
      while (NextFactChunk(s, left, h)) {
        // A chunk too short for one word is skipped like an unknown one, and the search goes on.
        if ((h.id == kOWNR || h.id == kTVER) && h.size >= 4) {
          const std::int32_t word = std::int32_t(Atlas::Strm_Read32(s));
          if (h.id == kOWNR) return ObjectFileHeader{word};
          // Here 0 stands for the current version: a first word of 0 reports 1001, anything else
          // 1000. An OWNR word is reported unchanged.
          return ObjectFileHeader{word == 0 ? kObjectVersionCurrent : kObjectVersionOld};
        }
        Atlas::StreamSkip(s, std::int32_t(h.size));
      }
      // The first FHDR settles the matter; later ones are not looked at.
      return std::nullopt;
    }
    Atlas::StreamSkip(s, std::int32_t(c.size));
  }
  return std::nullopt;
}

// Returns as soon as it finds something, which leaves the stream inside the group's body. The
// caller has to reposition it.
bool GroupHasExtras(Strm_Stream& s, std::uint32_t size) {
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    if (c.id == kNVRT) return true;
    if (c.IsForm() && c.formType == kGHDR) {
      std::uint32_t left = c.size;
      FactChunk h;
      while (NextFactChunk(s, left, h)) {
        if (EffectorStyleOfChunk(h.id) != kEffectorNone) return true;
        Atlas::StreamSkip(s, std::int32_t(h.size));
      }
      // The inner loop has already consumed the FORM's body, so skipping it here would run into
      // the next chunk.
      continue;
    }
    Atlas::StreamSkip(s, std::int32_t(c.size));
  }
  return false;
}

}  // namespace

// Reads the header and charges header and body to `left` at once. With left 100 and a chunk of
// size 20, left becomes 72 before the body is touched. For a FORM the type is read as well and
// out.size drops to 16, the bytes still to be consumed. No padding is assumed after odd sizes.
bool NextFactChunk(Strm_Stream& s, std::uint32_t& left, FactChunk& out) {
  if (left == 0) return false;
  // One to seven bytes left over cannot hold a header, so they count as damage and not as the end.
  if (left < 8) Invalid();
  out.id = Atlas::ReadFourCC(s);
  out.size = Atlas::Strm_Read32(s);
  left -= 8;
  // Keeps a child inside its parent and keeps the unsigned subtraction below from wrapping.
  if (out.size > left) Invalid();
  left -= out.size;
  out.formType = 0;
  if (out.id == kChunkForm) {
    if (out.size < 4) Invalid();
    out.formType = Atlas::ReadFourCC(s);
    out.size -= 4;
  }
  return true;
}

std::vector<std::uint8_t> ReadChunkBody(Strm_Stream& s, std::uint32_t size) {
  // Checked before the allocation, so a damaged size cannot ask for a huge buffer.
  if (size > Atlas::Strm_BytesLeft(s)) Invalid();
  std::vector<std::uint8_t> body(size);
  if (size) s.Read(body.data(), size);
  return body;
}

std::optional<ObjectFileHeader> ReadObjectFileHeader(Strm_Stream& s) {
  try {
    s.SetPosition(0);
    std::uint32_t left = s.GetSize();
    FactChunk c;
    while (NextFactChunk(s, left, c)) {
      // Only FORMs may stand at the top level here; ObjectFileHasGroupExtras skips other chunks
      // instead.
      if (!c.IsForm()) Invalid();
      if (c.formType == k3DFL) return HeaderOf3DFL(s, c.size);
      Atlas::StreamSkip(s, std::int32_t(c.size));
    }
  } catch (const Atlas::Env_ExceptionX&) {
  }
  return std::nullopt;
}

std::optional<ObjectFileHeader> ReadObjectFileHeader(const Atlas::FS_Locator& file) {
  try {
    Atlas::Strm_FileStream s(file, Atlas::kStrmRead);
    return ReadObjectFileHeader(s);
  } catch (const Atlas::Env_ExceptionX&) {
    return std::nullopt;
  }
}

// One group without extras makes the answer false; a file with no group at all gives true. Nothing
// is caught here, so damage reaches the caller as an exception.
bool ObjectFileHasGroupExtras(Strm_Stream& s) {
  s.SetPosition(0);
  std::uint32_t left = s.GetSize();
  FactChunk c;
  while (NextFactChunk(s, left, c)) {
    if (c.IsForm() && c.formType == k3DFL) {
      std::uint32_t body = c.size;
      FactChunk g;
      while (NextFactChunk(s, body, g)) {
        if (g.IsForm() && g.formType == kGRUP) {
          // The position is already past the FORM type and g.size excludes it, so their sum is the
          // first byte after the group.
          const std::uint32_t end = s.GetPosition() + g.size;
          if (!GroupHasExtras(s, g.size)) return false;
          s.SetPosition(end);
          continue;
        }
        Atlas::StreamSkip(s, std::int32_t(g.size));
      }
      continue;
    }
    Atlas::StreamSkip(s, std::int32_t(c.size));
  }
  return true;
}

// Any word other than 1001 and 3000 counts as old, including values that are not named versions.
bool ObjectFileVersionIsOld(const ObjectFileHeader& header) {
  return header.version != kObjectVersionCurrent && header.version != kObjectVersionUpgraded;
}

// Depends on the coordinate count and not on the largest index used: 255 coordinates take 1 byte,
// 256 take 2, 65536 take 3. Reader and writer must therefore be given the same n.
int ObjectIndexWidth(std::uint32_t n) {
  if (n <= 0xFF) return 1;
  if (n <= 0xFFFF) return 2;
  if (n <= 0xFFFFFF) return 3;
  return 4;
}

std::vector<ObjectPolygon> DecodeElemChunk(std::span<const std::uint8_t> body, std::uint32_t n) {
  const int w = ObjectIndexWidth(n);
  std::vector<ObjectPolygon> out;
  std::size_t at = 0;
  const std::size_t end = body.size();
  auto need = [&](std::size_t bytes) {
    // Compares with what remains, not at + bytes with end, so a huge length cannot overflow the
    // sum.
    if (bytes > end - at) Invalid();
  };
  while (at < end) {
    need(2);
    ObjectPolygon p;
    p.flags = body[at];
    p.kind = body[at + 1];
    at += 2;
    if (p.kind == kPolygonFacet) {
      // A facet has no length field: its size is fixed at 4 attribute bytes and four indices. With
      // n = 8 the indices 1 2 3 0 take four bytes and give a triangle.
      need(4 + 4 * std::size_t(w));
      std::memcpy(p.attributes, &body[at], 4);
      at += 4;
      bool ended = false;
      for (int k = 0; k < 4; ++k, at += std::size_t(w)) {
        const std::uint32_t index = ReadIndex(&body[at], w);
        // A zero in the first place is not an early end; it falls through to CheckIndex and is
        // refused.
        if (index == 0 && k > 0) {
          ended = true;
          continue;
        }
        // Only trailing zeros end a facet: a vertex after one is damage.
        if (ended) Invalid();
        CheckIndex(index, n);
        p.indices.push_back(index);
      }
      out.push_back(std::move(p));
      continue;
    }
    // Every other kind carries a length, which is what lets unknown kinds be kept and stepped
    // over.
    need(4);
    const std::uint32_t length = Word(&body[at]);
    at += 4;
    need(length);
    const std::size_t entryEnd = at + length;
    if (p.kind == kPolygonClosed || p.kind == kPolygonOpen) {
      // The length covers the attributes and the word too: five vertices at width 2 give 8 + 10 =
      // 18.
      if (length < 8) Invalid();
      std::memcpy(p.attributes, &body[at], 4);
      p.word = std::int32_t(Word(&body[at + 4]));
      at += 8;
      for (; at + std::size_t(w) <= entryEnd; at += std::size_t(w)) {
        const std::uint32_t index = ReadIndex(&body[at], w);
        CheckIndex(index, n);
        p.indices.push_back(index);
      }
    } else {
      // Kept byte for byte so that EncodeElemChunk can write the entry back unchanged.
      p.payload.assign(body.begin() + std::ptrdiff_t(at), body.begin() + std::ptrdiff_t(entryEnd));
    }
    // Goes by the stated length, so bytes too few for a whole index are passed over.
    at = entryEnd;
    out.push_back(std::move(p));
  }
  return out;
}

// The inverse of DecodeElemChunk. Indices are written without a range check, so they must already
// lie within 1 to n.
void EncodeElemChunk(Strm_Stream& s, const std::vector<ObjectPolygon>& polygons, std::uint32_t n) {
  const int w = ObjectIndexWidth(n);
  for (const ObjectPolygon& p : polygons) {
    Atlas::Strm_Write8(s, p.flags);
    Atlas::Strm_Write8(s, p.kind);
    if (p.kind == kPolygonFacet) {
      s.Write(p.attributes, 4);
      // Fills a short facet up to four indices with zeros, the form the decoder reads as an early
      // end.
      for (std::size_t k = 0; k < 4; ++k) WriteIndex(s, k < p.indices.size() ? p.indices[k] : 0, w);
      continue;
    }
    if (p.kind == kPolygonClosed || p.kind == kPolygonOpen) {
      Atlas::Strm_Write32(s, std::uint32_t(8 + p.indices.size() * std::size_t(w)));
      s.Write(p.attributes, 4);
      Atlas::Strm_Write32(s, std::uint32_t(p.word));
      for (std::uint32_t index : p.indices) WriteIndex(s, index, w);
      continue;
    }
    Atlas::Strm_Write32(s, std::uint32_t(p.payload.size()));
    if (!p.payload.empty()) s.Write(p.payload.data(), std::uint32_t(p.payload.size()));
  }
}

std::vector<ObjectPolygon> DecodeSurfChunk(std::span<const std::uint8_t> body, std::uint32_t n) {
  constexpr std::size_t kEntry = 20;
  std::vector<ObjectPolygon> out;
  // Indices are always 2 bytes here, whatever n is. Bytes 0 and 1 and those from 14 on are not
  // used, and an incomplete last entry is ignored.
  for (std::size_t at = 0; at + kEntry <= body.size(); at += kEntry) {
    ObjectPolygon p;
    std::memcpy(p.attributes, &body[at + 2], 4);
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t index = ReadIndex(&body[at + 6 + 2 * std::size_t(k)], 2);
      // Zeros are dropped wherever they stand, unlike in an ELEM facet, where only trailing ones
      // are allowed.
      if (index == 0) continue;
      if (index > n) Invalid();
      p.indices.push_back(index);
    }
    out.push_back(std::move(p));
  }
  return out;
}

bool IsCoordinateChunk(FourCC id) { return id == kCORD || id == kDCOR || id == kXCOR || id == kWCOR; }

std::vector<Cxyz> DecodeCoordinates(FourCC id, std::span<const std::uint8_t> body) {
  // Bytes per point: three floats of 4, doubles of 8 or extended values of 10. WCOR counts as a
  // coordinate chunk but has no decoding here, so it is refused.
  std::uint32_t entry = 0;
  if (id == kCORD) entry = 12;
  else if (id == kDCOR) entry = 24;
  else if (id == kXCOR) entry = 30;
  else Invalid();
  // The cast only satisfies the stream's constructor; this function just reads from it.
  Atlas::Strm_MemoryStream s(const_cast<std::uint8_t*>(body.data()), std::uint32_t(body.size()));
  std::vector<Cxyz> out(body.size() / entry);
  for (Cxyz& c : out) {
    double* v[3] = {&c.x, &c.y, &c.z};
    for (double* d : v) {
      if (id == kCORD) *d = Atlas::Strm_ReadFloat(s);
      else if (id == kDCOR) *d = Atlas::Strm_ReadDouble(s);
      else *d = ChunkReadExtended10(s);
    }
  }
  return out;
}

std::vector<Fxyz> DecodeVertexFloats(std::span<const std::uint8_t> body, std::uint32_t n) {
  if (body.size() / 12 != n) return {};
  std::vector<Fxyz> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = &body[i * 12];
    out[i] = {FloatAt(p), FloatAt(p + 4), FloatAt(p + 8)};
  }
  return out;
}

// Each polygon's normal is made unit length before it is added, so large and small polygons weigh
// the same. Open polygons and entries of other kinds have no part in it.
std::vector<Fxyz> ComputeVertexNormals(const std::vector<Cxyz>& coordinates,
                                       const std::vector<ObjectPolygon>& polygons) {
  std::vector<Cxyz> sums(coordinates.size());
  for (const ObjectPolygon& p : polygons) {
    if ((p.kind != kPolygonFacet && p.kind != kPolygonClosed) || p.indices.size() < 3) continue;
    // Newell's normal of the polygon.
    double nx = 0, ny = 0, nz = 0;
    bool valid = true;
    for (std::size_t i = 0; i < p.indices.size(); ++i) {
      // The modulo closes the outline by pairing the last vertex with the first. For (0,0,0),
      // (1,0,0), (0,1,0) the terms of nz are 0, 1 and 0, so the normal points along +z.
      const std::uint32_t a = p.indices[i], b = p.indices[(i + 1) % p.indices.size()];
      if (a == 0 || b == 0 || a > coordinates.size() || b > coordinates.size()) {
        valid = false;
        break;
      }
      const Cxyz& u = coordinates[a - 1];
      const Cxyz& v = coordinates[b - 1];
      nx += (u.y - v.y) * (u.z + v.z);
      ny += (u.z - v.z) * (u.x + v.x);
      nz += (u.x - v.x) * (u.y + v.y);
    }
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A polygon with one bad index or no area adds nothing at all; the test also keeps the
    // division below from using a zero length.
    if (!valid || length == 0) continue;
    for (std::uint32_t index : p.indices) {
      sums[index - 1].x += nx / length;
      sums[index - 1].y += ny / length;
      sums[index - 1].z += nz / length;
    }
  }
  std::vector<Fxyz> out(coordinates.size());
  for (std::size_t i = 0; i < sums.size(); ++i) {
    const double length = std::sqrt(sums[i].x * sums[i].x + sums[i].y * sums[i].y + sums[i].z * sums[i].z);
    // Normals that cancel out stay zero, as for an unused coordinate.
    if (length > 0) out[i] = {float(sums[i].x / length), float(sums[i].y / length), float(sums[i].z / length)};
  }
  return out;
}

ObjectGroupGeometry ReadObjectGroupGeometry(Strm_Stream& s, std::uint32_t size) {
  ObjectGroupGeometry g;
  bool haveCoordinates = false;
  FactChunk c;
  while (NextFactChunk(s, size, c)) {
    if (c.id == kCORD || c.id == kDCOR || c.id == kXCOR) {
      g.coordinateId = c.id;
      g.coordinates = DecodeCoordinates(c.id, ReadChunkBody(s, c.size));
      haveCoordinates = true;
      continue;
    }
    // Taken afresh for each chunk. Before any coordinates it is 0, so a per-vertex list that comes
    // too early fails the count test and is dropped.
    const std::uint32_t n = std::uint32_t(g.coordinates.size());
    if (c.id == kNVRT || c.id == kTVRT) {
      auto list = DecodeVertexFloats(ReadChunkBody(s, c.size), n);
      (c.id == kNVRT ? g.normals : g.textureVertices) = std::move(list);
      continue;
    }
    if (c.id == kCVRT) {
      const auto body = ReadChunkBody(s, c.size);
      if (body.size() / 4 == n) {
        g.colours.resize(n);
        for (std::size_t i = 0; i < n; ++i) g.colours[i] = Word(&body[i * 4]);
      }
      continue;
    }
    if (c.id == kELEM || c.id == kSURF) {
      // Tests the flag and not the count, because a group may have a coordinate chunk with no
      // points.
      if (!haveCoordinates) Invalid();
      const auto body = ReadChunkBody(s, c.size);
      auto list = c.id == kELEM ? DecodeElemChunk(body, n) : DecodeSurfChunk(body, n);
      // Several polygon chunks add up in file order.
      g.polygons.insert(g.polygons.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
      continue;
    }
    Atlas::StreamSkip(s, std::int32_t(c.size));
  }
  return g;
}
