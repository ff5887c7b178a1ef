/*
 * Writes an export source as one LWOB form: points, surface names, polygons, then a record per
 * surface. Export runs the point count check before the form is opened. The source works as a
 * cursor: points and polygons come from whichever group was selected last, and PointCount makes
 * that selection. Points and polygons walk the same group list, which keeps the polygon indices in
 * step with the points.
 */
#include "animator/translators/export/fm_lightwave_exporter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/bab_material.h"
#include "animator/translators/chunk_streams.h"
#include "animator/translators/export/exported_groups.h"
#include "animator/translators/translator_status.h"

namespace BabelLib {

namespace {

using Atlas::MakeFourCC;

// Point indices go out as 16-bit words, so a full file uses the indices 0 to 65534.
constexpr unsigned long kMostPoints = 65535;

void WriteFloat(Strm_ByteOrderAdapter& a, float v) {
  // The bits are copied unchanged, so the adapter can write a float as a 32-bit word: 1.0f goes
  // out as 0x3F800000.
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  a.Write32(bits);
}

class LightwaveWriter {
 public:
  LightwaveWriter(Bab_ExportSource& source, Atlas::Strm_Stream& stream)
      : source_(source),
        a_{&stream, 0},
        coordinates_(dynamic_cast<Bab_CoordinateSource*>(&source)),
        polygons_(dynamic_cast<Bab_PolygonSource*>(&source)),
        materials_(dynamic_cast<Bab_MaterialSource*>(&source)),
        groups_(ExportedGroups(source)) {}

  void CheckPointCount();
  void Write();

 private:
  // Selects the group as a side effect, even when the source has no coordinates; the GetPoint and
  // GetPolygon calls that follow depend on it. A negative count becomes zero.
  int PointCount(int id) {
    source_.SetCurrentGroup(id);
    return coordinates_ ? std::max(0, coordinates_->GetPointCount()) : 0;
  }
  int MaterialCount() { return materials_ ? std::max(0, materials_->GetMaterialCount()) : 0; }
  std::string SurfaceName(int i);
  void WritePoints();
  void WritePolygons();
  void WriteSurface(const std::string& name, const Bab_ColorARGB& diffuse);

  Bab_ExportSource& source_;
  Strm_ByteOrderAdapter a_;
  Bab_CoordinateSource* coordinates_;
  Bab_PolygonSource* polygons_;
  Bab_MaterialSource* materials_;
  std::vector<ExportedGroup> groups_;
};

void LightwaveWriter::CheckPointCount() {
  unsigned long total = 0;
  for (const ExportedGroup& g : groups_) total += unsigned(PointCount(g.id));
  if (total > kMostPoints)
    throw Bab_FormatCantSupportX("The Lightwave format can't support more than 65535 vertices per file");
}

std::string LightwaveWriter::SurfaceName(int i) {
  Bab_Material m;
  materials_->GetMaterial(unsigned(i), m);
  return m.name.empty() ? "Surface " + std::to_string(i) : m.name;
}

void LightwaveWriter::Write() {
  FormWriter form(a_, MakeFourCC("LWOB"));
  // Four fixed steps and one per material: three materials make seven calls of
  // StatusAdvanceProgress below.
  ExportProgress progress("Lightwave Object files", MaterialCount() + 4);
  StatusAdvanceProgress();
  if (coordinates_ && coordinates_->HasPoints()) WritePoints();
  StatusAdvanceProgress();
  const int materialCount = MaterialCount();
  {
    // The order of the names sets the surface numbers the polygons use: the first name is surface
    // 1. The names must equal those of the SURF records written further down, which is why both
    // come from SurfaceName or the same default.
    ChunkWriter srfs(a_, MakeFourCC("SRFS"));
    if (materialCount > 0)
      for (int i = 0; i < materialCount; ++i) WriteEvenString(a_, SurfaceName(i));
    else
      WriteEvenString(a_, "Default Surface");
    srfs.Close();
  }
  StatusAdvanceProgress();
  if (polygons_) WritePolygons();
  StatusAdvanceProgress();
  if (materialCount > 0) {
    for (int i = 0; i < materialCount; ++i) {
      Bab_Material m;
      materials_->GetMaterial(unsigned(i), m);
      WriteSurface(SurfaceName(i), m.diffuseColor);
      StatusAdvanceProgress();
    }
  } else {
    WriteSurface("Default Surface", Bab_ColorARGB{1, 1, 1, 1});
  }
  form.Close();
}

void LightwaveWriter::WritePoints() {
  ChunkWriter pnts(a_, MakeFourCC("PNTS"));
  for (const ExportedGroup& g : groups_) {
    const int n = PointCount(g.id);
    for (int i = 0; i < n; ++i) {
      double x, y, z;
      coordinates_->GetPoint(i, &x, &y, &z);
      WriteFloat(a_, float(x));
      WriteFloat(a_, float(y));
      WriteFloat(a_, float(z));
    }
  }
  pnts.Close();
}

// A polygon naming no material of the source takes the first surface:
// surface 0 names none, and readers drop such polygons.
void LightwaveWriter::WritePolygons() {
  ChunkWriter pols(a_, MakeFourCC("POLS"));
  const int materialCount = MaterialCount();
  unsigned long offset = 0;
  std::vector<unsigned long> points;
  for (const ExportedGroup& g : groups_) {
    const int n = PointCount(g.id);
    const int count = polygons_->GetPolygonCount();
    for (int p = 0; p < count; ++p) {
      polygons_->GetPolygon(p, points);
      a_.Write16(std::uint16_t(points.size()));
      // The source numbers points within their group, the file across all groups: after a group of
      // 8 points, index 0 of the next group is written as 8.
      for (unsigned long index : points) a_.Write16(std::uint16_t(index + offset));
      int surface = 1;
      if (materials_) {
        const int material = materials_->UsesGroupMaterial() ? materials_->GetGroupMaterial()
                                                             : materials_->GetCurrentMaterial();
        // Material numbers start at 0 and surfaces at 1. With three materials, material 2 gives
        // surface 3, while -1 or 3 keeps surface 1. With no materials the limit is 1, so material
        // 0 still maps to the default surface.
        if (material >= 0 && material < std::max(1, materialCount)) surface = 1 + material;
      }
      a_.Write16(std::uint16_t(surface));
    }
    offset += unsigned(n);
  }
  pols.Close();
}

void LightwaveWriter::WriteSurface(const std::string& name, const Bab_ColorARGB& diffuse) {
  ChunkWriter surf(a_, MakeFourCC("SURF"));
  WriteEvenString(a_, name);
  {
    SubChunkWriter flag(a_, MakeFourCC("FLAG"));
    a_.Write16(0);
    flag.Close();
  }
  {
    SubChunkWriter colr(a_, MakeFourCC("COLR"));
    // Clamped first, as a value outside 0 to 1 would not fit the byte; the fraction is then cut
    // off, so 0.5 gives 127.
    for (float c : {diffuse.r, diffuse.g, diffuse.b}) a_.Write8(std::uint8_t(std::clamp(c, 0.0f, 1.0f) * 255));
    a_.Write8(0);
    colr.Close();
  }
  {
    SubChunkWriter diff(a_, MakeFourCC("DIFF"));
    a_.Write16(256);
    diff.Close();
  }
  surf.Close();
}

}  // namespace

void Fm_LightwaveExporter::Export(Bab_ExportSource& source, Atlas::Strm_Stream& stream) {
  source.BeginExport();
  LightwaveWriter writer(source, stream);
  if (source.GetGroupCount() > 0) writer.CheckPointCount();
  writer.Write();
  source.EndExport();
}

}  // namespace BabelLib
