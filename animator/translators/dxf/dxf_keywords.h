#pragma once
// The DXF module's identity, the keywords its reader and writer share, and
// the colour index table of group code 62.  Table colours are four floats
// blue, green, red, alpha on a 0..255 scale.
#include <cstdint>
#include <string_view>

#include "base/fourcc.h"

namespace BabelLib {

namespace DXFKeyword {
inline constexpr std::string_view kSection = "SECTION";
inline constexpr std::string_view kHeader = "HEADER";
inline constexpr std::string_view kTables = "TABLES";
inline constexpr std::string_view kTable = "TABLE";
inline constexpr std::string_view kLayer = "LAYER";
inline constexpr std::string_view kBlock = "BLOCK";
inline constexpr std::string_view kEntities = "ENTITIES";
inline constexpr std::string_view kClasses = "CLASSES";
inline constexpr std::string_view kObjects = "OBJECTS";
inline constexpr std::string_view kEndSection = "ENDSEC";
inline constexpr std::string_view kEndBlock = "ENDBLK";
inline constexpr std::string_view kEndTable = "ENDTAB";
inline constexpr std::string_view kEndOfFile = "EOF";
inline constexpr std::string_view kSequenceEnd = "SEQEND";
inline constexpr std::string_view k3DFace = "3DFACE";
inline constexpr std::string_view kPolyline = "POLYLINE";
inline constexpr std::string_view kLine = "LINE";
inline constexpr std::string_view k3DLine = "3DLINE";
inline constexpr std::string_view kVertex = "VERTEX";
}  // namespace DXFKeyword

inline constexpr std::uint32_t kDXFFormatCode = Atlas::MakeFourCC("DXFO");
inline constexpr const char* kDXFDescription = "AutoCAD DXF files";
inline constexpr const char* kDXFExtension = "dxf";

// Blue, green, red, alpha.
struct DXFColor {
  float v[4] = {0, 0, 0, 0};
  friend bool operator==(const DXFColor&, const DXFColor&) = default;
};

inline constexpr int kDXFColorCount = 256;

// Entry `index` of the table; an index outside it leaves `out` as it was.
void DXFColorForIndex(int index, DXFColor& out);
// The smallest colour number whose entry equals the colour exactly; 0 when
// none does.
int DXFColorIndexFor(const DXFColor& color);
// The colour number from 1 up whose entry is nearest in red, green and blue
// (squared distance; the smallest number of equally near ones), for colours
// that no entry holds exactly, as most do not.
int DXFNearestColorIndex(const DXFColor& color);

}  // namespace BabelLib
