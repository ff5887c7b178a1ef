#pragma once
// The state of one DXF import: the layer list (each layer one group and one
// material), the per-group point and polygon counters, and the entity being
// read.  Colours are on the table's scale, bytes 0..255.
#include <string>
#include <vector>

#include "animator/translators/dxf/dxf_keywords.h"
#include "animator/translators/dxf/dxf_lines.h"

namespace BabelLib {

class Bab_ImportTarget;
class Bab_CoordinateTarget;
class Bab_PolygonTarget;
class Bab_MaterialTarget;

class DxfReader {
 public:
  DxfReader(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, bool swapYZ);
  void ReadDxf();

 private:
  struct Layer {
    std::string name;
    DXFColor color;
    int groupId = -1;
  };
  // The entity's colour: none until its code 62; 0 and 256 follow the layer.
  struct EntityColor {
    bool set = false;
    DXFColor color;
  };
  enum Section { kEnd, kHeader, kTables, kBlock, kEntities, kClasses, kObjects };

  Section FindSection();
  void ReadTables();
  void ReadTable();
  void ReadLayerEntry();
  void ReadEntities();
  void Read3DFace();
  void ReadLine();
  void ReadPolyline();
  // Every vertex adds a point; a polyface face record adds its face.
  void ReadVertex(int firstPoint, int vertices);
  void SelectLayer(const std::string& name);
  void ReadColor(const DxfGroup& g, EntityColor& out) const;
  bool Next(DxfGroup& g);
  bool NextInEntity(DxfGroup& g, EntityColor& color);

  int AddPoint(double x, double y, double z);
  void AddPolygon(const std::vector<unsigned long>& points, const EntityColor& color);
  int PointCount() const { return pointCounts_[layers_[current_].groupId]; }

  Bab_ImportTarget& target_;
  Bab_CoordinateTarget* coordinates_;
  Bab_PolygonTarget* polygons_;
  Bab_MaterialTarget* materials_;
  DxfLines lines_;
  bool swapYZ_;
  bool ended_ = false;
  std::uint32_t groupsRead_ = 0;
  std::vector<Layer> layers_;
  std::size_t current_ = 0;
  std::vector<int> pointCounts_;    // per group id
  std::vector<int> polygonCounts_;  // per group id
};

}  // namespace BabelLib
