#pragma once
// One imported group: its place in the group hierarchy, its point
// attributes and its polygons, between a format module and the host.  Every
// attribute list is a reference-counted GroupVector, so that a list can be
// handed on without copying; a list still held elsewhere outlives the group.
#include <memory>
#include <string>
#include <vector>

#include "animator/translators/corner_index_list.h"
#include "animator/translators/group_vector.h"
#include "animator/translators/tw_point3.h"

namespace GroupSpace {

using PointList = GroupVector<TW_Point3<float>>;
using ColorList = GroupVector<BabelLib::Bab_ARGB>;

class Group {
 public:
  TW_Point3<float> pivot;
  std::string name = "default group";
  int id = 0;
  int parentId = -1;
  PointList* points;
  PointList* normals;
  // A third per-point list that moves with the points.
  PointList* auxVectors;
  PointList* texCoords;
  ColorList* pointColors;
  GroupVector<unsigned long>* polygonPoints;
  GroupVector<unsigned>* polygonStarts;  // its size is the polygon count
  ColorList* polygonColors;
  GroupVector<int>* polygonMaterials;
  float smoothingAngle = -1.0f;  // degrees; negative when the file gave none

  Group();
  ~Group();
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  void Clear();
  void ClearPolygons();
  void ClearNormals() { normals->items.clear(); }
  void ClearTexCoords() { texCoords->items.clear(); }

  void SetPoint(int i, const TW_Point3<float>& v) { points->Set(i, v); }
  void SetNormal(int i, const TW_Point3<float>& v) { normals->Set(i, v); }
  void SetTexCoord(int i, const TW_Point3<float>& v) { texCoords->Set(i, v); }
  void SetPointColor(int i, unsigned char a, unsigned char r, unsigned char g, unsigned char b) {
    pointColors->Set(i, {a, r, g, b});
  }
  void GetPoint(int i, TW_Point3<float>& out) const { out = points->items[i]; }
  void GetNormal(int i, TW_Point3<float>& out) const { out = normals->items[i]; }
  void GetTexCoord(int i, TW_Point3<float>& out) const { out = texCoords->items[i]; }
  void GetPointColor(int i, unsigned char* a, unsigned char* r, unsigned char* g, unsigned char* b) const;

  // The arrays of per-point attributes, null when a list is not per point.
  TW_Point3<float>* PointData();
  TW_Point3<float>* PointNormalData();
  TW_Point3<float>* PointTexCoordData();
  BabelLib::Bab_ARGB* PointColorData();

  void AddPolygon(const std::vector<unsigned long>& corners, const BabelLib::Bab_ARGB& color, int material);
  void AddPolygonPoints(unsigned count, const unsigned long* corners, const BabelLib::Bab_ARGB& color,
                        int material);
  // The polygon's first corner; color and material are stored when not null.
  const unsigned long* GetPolygon(int i, unsigned* count, BabelLib::Bab_ARGB* color, int* material) const;
  unsigned GetPolygonPoints(int i, std::vector<unsigned long>& out) const;
  unsigned GetPolygonSize(unsigned i) const;
  void GetPolygonColor(int i, BabelLib::Bab_ARGB* out) const { *out = polygonColors->items.at(i); }
  int GetPolygonMaterial(int i) const { return polygonMaterials->items.at(i); }
  void SetAllPolygonMaterials(int material);
  // From that polygon's first corner to the end of all corners.
  const unsigned long* GetCornersFrom(unsigned polygon, unsigned* count) const;
  // Appends n new points and makes them the last corners of the polygon;
  // the attribute arrays not used by the group may be null.
  void InsertPolygonPoints(int polygon, int n, const TW_Point3<float>* newPoints, const TW_Point3<float>* newNormals,
                           const TW_Point3<float>* newTexCoords, const BabelLib::Bab_ARGB* newColors);

  void GetPointBounds(TW_Point3<float>& min, TW_Point3<float>& max) const;
  void GetTexCoordBounds(TW_Point3<float>& min, TW_Point3<float>& max) const;
  // m: row order, translation in the last row.  Points and auxVectors take
  // the whole matrix; normals are directions and take the inverse transpose
  // of its 3x3 part, renormalised.
  void Transform(const double m[16]);

  void RemoveNamePrefix(unsigned n);
  bool GetSmoothingAngle(float* out) const;
  void SetSmoothingAngle(float degrees) { smoothingAngle = degrees; }
  // Frees the record held so far, unless it is the one given.
  void SetCornerIndices(CornerIndexList* list) {
    if (list != cornerIndices.get()) cornerIndices.reset(list);
  }
  CornerIndexList* GetCornerIndices() const { return cornerIndices.get(); }

 private:
  std::unique_ptr<CornerIndexList> cornerIndices;
  unsigned PolygonEnd(unsigned polygon) const;
};

}  // namespace GroupSpace
