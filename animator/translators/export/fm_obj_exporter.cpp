/*
 * Writes each group of an export source as lines of OBJ text, in a single pass. The group is
 * selected first, then its points are written, then its faces, because the faces refer to lines
 * already in the file. A running offset carries the number of points written so far from one group
 * to the next.
 */
#include "animator/translators/export/fm_obj_exporter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "animator/translators/bab_export_source.h"
#include "animator/translators/export/export_text.h"
#include "animator/translators/export/exported_groups.h"
#include "animator/translators/translator_status.h"

namespace BabelLib {

namespace {

// Letters, digits and punctuation stay; every other byte is an underscore.
std::string StatementName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    // Through unsigned char, bytes from 128 up compare as large values whether or not char is
    // signed. The space in "left arm" becomes an underscore, and a two-byte UTF-8 character
    // becomes two.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127) c = '_';
  }
  return out;
}

std::string Triple(const char* head, double a, double b, double c) {
  return std::string(head) + FixedReal(a, 5) + " " + FixedReal(b, 5) + " " + FixedReal(c, 5);
}

}  // namespace

void Fm_OBJExporter::Export(Bab_ExportSource& source, Atlas::Strm_Stream& stream) {
  source.BeginExport();
  ExportProgress progress(GetDescription(), source.GetGroupCount());
  auto* coordinates = dynamic_cast<Bab_CoordinateSource*>(&source);
  auto* polygons = dynamic_cast<Bab_PolygonSource*>(&source);
  WriteTextLine(stream, "# .obj file created by Tarnwell");
  unsigned long offset = 0;
  std::vector<unsigned long> points;
  for (const ExportedGroup& g : ExportedGroups(source)) {
    StatusAdvanceProgress();
    source.SetCurrentGroup(g.id);
    WriteTextLine(stream, "");
    WriteTextLine(stream, "# group number " + std::to_string(g.id) + " - \"" + SingleLine(g.name) + "\"");
    WriteTextLine(stream, "g " + StatementName(g.name));
    bool normals = false;
    bool texture = false;
    int n = 0;
    // Without coordinates n stays 0 and both flags stay false, so the faces carry bare point
    // numbers and the offset does not move.
    if (coordinates) {
      n = coordinates->GetPointCount();
      normals = coordinates->HasNormals();
      texture = coordinates->HasTexCoords();
      for (int i = 0; i < n; ++i) {
        double x, y, z;
        coordinates->GetPoint(i, &x, &y, &z);
        WriteTextLine(stream, Triple("v ", x, y, z));
        if (normals) {
          float a, b, c;
          coordinates->GetNormal(i, &a, &b, &c);
          WriteTextLine(stream, Triple("vn ", a, b, c));
        }
        if (texture) {
          float u, v, w;
          coordinates->GetTexCoord(i, &u, &v, &w);
          WriteTextLine(stream, Triple("vt ", u, v, w));
        }
      }
    }
    if (polygons) {
      const int count = polygons->GetPolygonCount();
      for (int p = 0; p < count; ++p) {
        polygons->GetPolygon(p, points);
        std::string line = "f ";
        for (unsigned long index : points) {
          // OBJ counts from 1 across the whole file: with 8 points written before this group, its
          // index 0 becomes 9.
          const std::string q = std::to_string(index + offset + 1);
          line += q;
          // Corner 9 comes out as "9" alone, "9/9" with texture coordinates, "9//9" with normals
          // and "9/9/9" with both; the empty middle part keeps a normal from being taken for a
          // texture coordinate.
          if (texture || normals) line += "/";
          if (texture) line += q;
          if (normals) line += "/" + q;
          line += " ";
        }
        WriteTextLine(stream, line);
      }
    }
    // Added only after the faces, which need the total of the earlier groups. A negative count
    // adds nothing.
    offset += unsigned(std::max(0, n));
  }
  source.EndExport();
}

}  // namespace BabelLib
