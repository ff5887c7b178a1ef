#pragma once
// Object files of one group written by the program's own object writer
// pieces, for tests that import a model: the render tests through the
// import, the display tests through the program's command line.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "animator/files/object_file_format.h"

namespace Atlas {
class Strm_Stream;
}

namespace group_file {

// A facet of the (1-based) vertices, opaque white: a facet's own colour,
// alpha first, is what the renderer paints a group with that has no colour
// of its own.
ObjectPolygon WhiteFacet(std::initializer_list<std::uint32_t> indices);
// An object file of one group with the box (minimum, then maximum) and the
// facets; `vertices` writes the vertex chunks (coordinates, normals).
void WriteGroupObjectFile(const std::filesystem::path& path, const float (&box)[6], std::int32_t vertexCount,
                          const std::vector<ObjectPolygon>& facets,
                          const std::function<void(Atlas::Strm_Stream&)>& vertices);
// An object file of one group: a flat square of `side` units in the x-z
// plane, centred on (centreX, 0, 0).
void WriteSquareObjectFile(const std::filesystem::path& path, float side, float centreX = 0);
// The bytes of such a file, for a program started on it.
std::string SquareObjectFileBytes(float side, float centreX = 0);
// An object file of one group: a cube of `side` units centred on the origin,
// its six faces opaque white and counter-clockwise seen from outside.
void WriteCubeObjectFile(const std::filesystem::path& path, float side);
// The same with the sides along x, y and z given apart.
void WriteBoxObjectFile(const std::filesystem::path& path, const float (&size)[3]);

}  // namespace group_file
