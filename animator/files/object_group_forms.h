#pragma once
// The group and effector FORMs 'GRUP' of an object file.
#include <cstdint>

#include "animator/files/object_form_reading.h"

namespace Atlas {
class Strm_Stream;
}
struct Element;
struct GroupInfoRecord;

// Bits of the export options word.
constexpr std::uint32_t kExportWorldSpace = 1u << 0;
constexpr std::uint32_t kExportDeformations = 1u << 1;

// A group's 'GINF' as object files hold it: its shown bit, no product, the
// extent, its own samples setting and the two child counts.
void MakeObjectGroupHeader(Element* group, std::int32_t childCount, std::int32_t descendantCount,
                           GroupInfoRecord* out);

// FORM 'GRUP': 'GHDR' ('GINF', 'UCNE', FORM 'GMAT', 'GATR', 'GOUT', 'GLNK',
// 'CNST', 'ROTR', 'SHDF', 'GSTR', 'GBLR' while blur is on, the map FORMs), then the geometry
// chunks copied from the group's model file: coordinates, 'NVRT', 'TVRT',
// the colours as 'CVRT', and the polygons.
void WriteObjectGroup(Atlas::Strm_Stream& s, Element* group, std::int32_t childCount, std::int32_t descendantCount,
                      std::uint32_t exportOptions);
// FORM 'GRUP' of an effector: 'GHDR' only, with its style chunk.
void WriteObjectEffector(Atlas::Strm_Stream& s, Element* effector, std::int32_t childCount,
                         std::int32_t descendantCount, bool writeScale, std::uint32_t exportOptions);

// From the body of a group's FORM 'GHDR'.
ObjectReadResult ReadObjectGroup(Atlas::Strm_Stream& s, std::uint32_t size, Element* modelFile, std::int32_t n);
ObjectReadResult ReadObjectEffector(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n);

// The shading of every FORM 'GHDR' of a 'GRUP' body of `size` bytes: with
// `materials` the group takes the surface optics of 'GMAT', or without one
// the records 'GATR' and 'GOUT'; with `maps` the map FORMs are appended to
// its maps.  The stream ends after the body.
void ReadGroupShading(Atlas::Strm_Stream& s, std::uint32_t size, Element* group, bool maps, bool materials);
