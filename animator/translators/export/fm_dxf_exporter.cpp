/*
 * Writes the source's groups as a DXF text file: a layer table of names, then one 3DFACE per
 * polygon. Export brackets the work with BeginExport and EndExport and opens the progress phase
 * that DXFWriter::Write advances once per group. Output goes through Pair, so code lines and value
 * lines alternate. An exception from Faces leaves the earlier lines in the stream and skips
 * EndExport.
 */
#include "animator/translators/export/fm_dxf_exporter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/export/export_text.h"
#include "animator/translators/export/exported_groups.h"
#include "animator/translators/group.h"
#include "animator/translators/translator_status.h"

namespace BabelLib {

namespace {

class DXFWriter {
 public:
  DXFWriter(Bab_ExportSource& source, Atlas::Strm_Stream& stream)
      : source_(source),
        stream_(stream),
        coordinates_(dynamic_cast<Bab_CoordinateSource*>(&source)),
        polygons_(dynamic_cast<Bab_PolygonSource*>(&source)) {}

  void Write();

 private:
  void Pair(int code, std::string_view value) {
    WriteTextLine(stream_, std::to_string(code));
    WriteTextLine(stream_, value);
  }
  void Section(std::string_view name) {
    Pair(0, DXFKeyword::kSection);
    Pair(2, name);
  }
  void Faces(const std::string& layer);

  Bab_ExportSource& source_;
  Atlas::Strm_Stream& stream_;
  Bab_CoordinateSource* coordinates_;
  Bab_PolygonSource* polygons_;
};

void DXFWriter::Write() {
  const std::vector<ExportedGroup> groups = ExportedGroups(source_);
  Pair(999, "DXF file created by Tarnwell v 2.9 Halvern");
  Section(DXFKeyword::kHeader);
  Pair(0, DXFKeyword::kEndSection);
  Section(DXFKeyword::kTables);
  Pair(0, DXFKeyword::kTable);
  Pair(2, DXFKeyword::kLayer);
  for (const ExportedGroup& g : groups) {
    Pair(0, DXFKeyword::kLayer);
    // Same treatment as the layer name given to Faces, so code 8 and the table agree.
    Pair(2, SingleLine(g.name));
  }
  Pair(0, DXFKeyword::kEndTable);
  Pair(0, DXFKeyword::kEndSection);
  Section("BLOCKS");
  Pair(0, DXFKeyword::kEndSection);
  Section(DXFKeyword::kEntities);
  for (const ExportedGroup& g : groups) {
    StatusAdvanceProgress();
    source_.SetCurrentGroup(g.id);
    // A source lacking the point or polygon interface still gets its sections and layer names,
    // only without faces.
    if (coordinates_ && polygons_) Faces(SingleLine(g.name));
  }
  Pair(0, DXFKeyword::kEndSection);
  Pair(0, DXFKeyword::kEndOfFile);
}

void DXFWriter::Faces(const std::string& layer) {
  DXFColor looked;
  // index must stay the answer for last, so that the search through the table runs only when the
  // colour changes. The starting pair is all zeros and its nearest entry, 18 (red 255 * 0.3 =
  // 76.5).
  int index = DXFNearestColorIndex(looked);
  Bab_ARGB last{};
  std::vector<unsigned long> points;
  const int n = polygons_->GetPolygonCount();
  for (int i = 0; i < n; ++i) {
    polygons_->GetPolygon(i, points);
    Bab_ARGB color;
    polygons_->GetPolygonColor(i, &color);
    if (points.size() < 3 || points.size() > 4)
      throw Bab_FormatCantSupportX("The DXF format supports only 3 and 4 sided polygons");
    Pair(0, DXFKeyword::k3DFace);
    Pair(8, layer);
    for (int k = 0; k < 4; ++k) {
      // A triangle repeats its last corner: for k = 3 the place is min(3, 2) = 2.
      const unsigned long p = points[std::min<std::size_t>(std::size_t(k), points.size() - 1)];
      double x, y, z;
      coordinates_->GetPoint(int(p), &x, &y, &z);
      Pair(10 + k, DXFReal(x));
      // Y and z change places; importing with swapYZ puts them back.
      Pair(20 + k, DXFReal(z));
      Pair(30 + k, DXFReal(y));
    }
    if (!(color == last)) {
      last = color;
      looked = DXFColor{{float(color.b), float(color.g), float(color.r), float(color.a)}};
      index = DXFNearestColorIndex(looked);
    }
    Pair(62, std::to_string(index));
  }
}

}  // namespace

// Trims trailing zeros but keeps one decimal: 1.500000 becomes 1.5 and 2.000000 becomes 2.0. A
// tiny negative such as -0.0000001 rounds to -0.000000, hence the sign test at the end.
std::string DXFReal(double value) {
  std::string text = FixedReal(value, 6);
  const std::size_t point = text.find('.');
  if (point != std::string::npos) {
    std::size_t end = text.size();
    while (end > point + 2 && text[end - 1] == '0') --end;
    text.resize(end);
  }
  if (text == "-0.0") text = "0.0";
  return text;
}

void Fm_DXFExporter::Export(Bab_ExportSource& source, Atlas::Strm_Stream& stream) {
  source.BeginExport();
  ExportProgress progress(GetDescription(), source.GetGroupCount());
  DXFWriter(source, stream).Write();
  source.EndExport();
}

}  // namespace BabelLib
