#pragma once
// The FACT object file: one FORM '3DFL' holding FORM 'FHDR' and a FORM per
// object.  Here: the format version of the header, and a group's geometry
// chunks (coordinates, per-vertex lists, the 'ELEM' and 'SURF' polygon
// lists) decoded and encoded.  The 'ELEM' entry kinds are the renderer's
// (renderer/Source/FactElements.cpp): the files written here are the ones it
// reads.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "animator/files/vertex_list.h"
#include "base/files/fs_exceptions.h"
#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
class FS_Locator;
}  // namespace Atlas

namespace FactIds {
using Atlas::MakeFourCC;
inline constexpr Atlas::FourCC k3DFL = MakeFourCC("3DFL"), kFHDR = MakeFourCC("FHDR"), kTVER = MakeFourCC("TVER"),
                               kFINF = MakeFourCC("FINF"), kOWNR = MakeFourCC("OWNR"), kSRCE = MakeFourCC("SRCE"),
                               kGRUP = MakeFourCC("GRUP"), kGHDR = MakeFourCC("GHDR"), kCAMR = MakeFourCC("CAMR"),
                               kLITE = MakeFourCC("LITE"), kSMOK = MakeFourCC("SMOK"), kFORC = MakeFourCC("FORC"),
                               kCORD = MakeFourCC("CORD"), kDCOR = MakeFourCC("DCOR"), kXCOR = MakeFourCC("XCOR"),
                               kWCOR = MakeFourCC("WCOR"), kNVRT = MakeFourCC("NVRT"), kTVRT = MakeFourCC("TVRT"),
                               kCVRT = MakeFourCC("CVRT"), kBVRT = MakeFourCC("BVRT"), kELEM = MakeFourCC("ELEM"),
                               kSURF = MakeFourCC("SURF");
}  // namespace FactIds

// A file that is not an object file, or a group whose geometry breaks the
// format (an index above the coordinate count, an entry that does not fit).
class InvalidFactFile : public Atlas::Strm_FormatErrorX {
 public:
  const char* what() const noexcept override { return "InvalidFactFile"; }
};

// Format versions of the header.
constexpr std::int32_t kObjectVersionOld = 1000;
constexpr std::int32_t kObjectVersionCurrent = 1001;
constexpr std::int32_t kObjectVersionUpgraded = 3000;

struct ObjectFileHeader {
  std::int32_t version = 0;
};

// The header of the first FORM '3DFL' of the stream read from its start:
// 'OWNR' gives its word, 'TVER' 1001 when its first word is 0 and 1000
// otherwise, the first of them met decides.  None when the file has no
// '3DFL', its 'FHDR' holds neither chunk, or anything cannot be read.
std::optional<ObjectFileHeader> ReadObjectFileHeader(Atlas::Strm_Stream& s);
std::optional<ObjectFileHeader> ReadObjectFileHeader(const Atlas::FS_Locator& file);

// True when every FORM 'GRUP' of every '3DFL' holds 'NVRT' or an effector's
// style chunk.
bool ObjectFileHasGroupExtras(Atlas::Strm_Stream& s);
// Whether a file of this header must be brought up to date.
bool ObjectFileVersionIsOld(const ObjectFileHeader& header);

// Width in bytes of a vertex index for n coordinates: 1, 2, 3 or 4.
int ObjectIndexWidth(std::uint32_t coordinateCount);

// 'ELEM' entry kinds, as the renderer reads them.
enum ObjectPolygonKind : std::uint8_t {
  kPolygonFacet = 0,    // up to four vertices; 0 ends the list early
  kPolygonClosed = 1,   // any number of vertices; its word counts the facets after it that triangulate it
  kPolygonOpen = 2,     // an open polygon: one edge between each index and the next
};

struct ObjectPolygon {
  std::uint8_t flags = 0;
  std::uint8_t kind = kPolygonFacet;
  std::uint8_t attributes[4] = {};
  std::int32_t word = 0;                // kinds 1 and 2
  std::vector<std::uint32_t> indices;  // 1-based
  std::vector<std::uint8_t> payload;   // the bytes of an entry of another kind (hair strands among them)
};

// Decodes an 'ELEM' body for n coordinates.  An index of 0 or above n (a
// type-0 entry may end with zeros), an entry of kind 1 or 2 whose length is
// below 8, and an entry that runs past the chunk raise InvalidFactFile.
std::vector<ObjectPolygon> DecodeElemChunk(std::span<const std::uint8_t> body, std::uint32_t coordinateCount);
// Writes the body (not the chunk header) of an 'ELEM' chunk.
void EncodeElemChunk(Atlas::Strm_Stream& s, const std::vector<ObjectPolygon>& polygons,
                     std::uint32_t coordinateCount);
// 'SURF': 20-byte entries, their first four indices (0 is none) as a kind-0
// polygon each; an index above n raises InvalidFactFile.
std::vector<ObjectPolygon> DecodeSurfChunk(std::span<const std::uint8_t> body, std::uint32_t coordinateCount);

// 'CORD', 'DCOR' and 'XCOR' bodies; another id raises InvalidFactFile.
std::vector<Cxyz> DecodeCoordinates(Atlas::FourCC id, std::span<const std::uint8_t> body);
bool IsCoordinateChunk(Atlas::FourCC id);  // the four ids, 'WCOR' too
// Three floats per entry; empty unless the body holds exactly n entries.
std::vector<Fxyz> DecodeVertexFloats(std::span<const std::uint8_t> body, std::uint32_t coordinateCount);

// One normal per coordinate: the sum of the normals of the polygons that use
// it, of unit length (zero for an unused coordinate).
std::vector<Fxyz> ComputeVertexNormals(const std::vector<Cxyz>& coordinates,
                                       const std::vector<ObjectPolygon>& polygons);

// The geometry of a FORM 'GRUP' body: the coordinates, the per-vertex lists
// whose counts agree with them, the polygons.
struct ObjectGroupGeometry {
  Atlas::FourCC coordinateId = 0;
  std::vector<Cxyz> coordinates;
  std::vector<Fxyz> normals;
  std::vector<Fxyz> textureVertices;
  std::vector<std::uint32_t> colours;
  std::vector<ObjectPolygon> polygons;
};
// Reads the chunks of a 'GRUP' body of `size` bytes at the stream's
// position; lists whose counts differ from the coordinates' are ignored.  A
// polygon list before any coordinates, or a chunk running past the body,
// raises InvalidFactFile.
ObjectGroupGeometry ReadObjectGroupGeometry(Atlas::Strm_Stream& s, std::uint32_t size);

// A chunk header inside a body with `left` bytes to go; false at its end.  A
// header or size that runs past them raises InvalidFactFile.
struct FactChunk {
  Atlas::FourCC id = 0;
  Atlas::FourCC formType = 0;  // for a FORM
  std::uint32_t size = 0;      // body bytes; for a FORM those after its type
  bool IsForm() const { return id == Atlas::MakeFourCC("FORM"); }
};
bool NextFactChunk(Atlas::Strm_Stream& s, std::uint32_t& left, FactChunk& out);

// Reads a chunk body of `size` bytes after checking the stream holds it.
std::vector<std::uint8_t> ReadChunkBody(Atlas::Strm_Stream& s, std::uint32_t size);
