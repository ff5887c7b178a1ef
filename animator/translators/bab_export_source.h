#pragma once
// What an exporter reads from: the group walk of the export source and the
// per-kind sources, reached by dynamic_cast as on the import side.  Index
// arguments must be below the matching count; the caller guarantees it.
#include <string>
#include <vector>

#include "animator/translators/bab_material.h"
#include "animator/translators/translator_element_records.h"
#include "animator/translators/tw_point3.h"

namespace GroupSpace {
class Group;
}

namespace BabelLib {

class Bab_ExportSource {
 public:
  virtual ~Bab_ExportSource() = default;
  virtual void BeginExport() {}
  virtual void EndExport() {}
  virtual void ClearCurrentGroup() { SetCurrentGroup(-1); }
  virtual int GetGroupCount() = 0;
  virtual void SetCurrentGroup(int id) = 0;
  virtual void GetGroupName(std::string& out) = 0;
  // A walk in ascending id order; Next after the end, or without a walk,
  // starts again as First does.
  virtual GroupSpace::Group* FirstGroup() = 0;
  virtual GroupSpace::Group* NextGroup() = 0;
  virtual void GetChildGroupCounts(int* direct, int* all) {
    *direct = 0;
    *all = 0;
  }
};

// Per-point attributes of the current group; ask Has before reading a kind.
class Bab_CoordinateSource : public virtual Bab_ExportSource {
 public:
  virtual int GetPointCount() = 0;
  virtual bool HasPoints() { return false; }
  virtual bool HasNormals() { return false; }
  virtual bool HasColors() { return false; }
  virtual bool HasTexCoords() { return false; }
  virtual bool HasAuxVectors() { return false; }
  virtual void GetPoint(int, double*, double*, double*) {}
  virtual void GetNormal(int, float*, float*, float*) {}
  virtual void GetColor(int, unsigned char*, unsigned char*, unsigned char*, unsigned char*) {}
  virtual void GetTexCoord(int, float*, float*, float*) {}
  virtual void GetAuxVector(int, float*, float*, float*) {}
};

class Bab_PolygonSource : public virtual Bab_ExportSource {
 public:
  virtual int GetPolygonCount() = 0;
  // Fills the corners; returns the polygon's material index.
  virtual int GetPolygon(int index, std::vector<unsigned long>& points) = 0;
  virtual void GetPolygonColor(int index, Bab_ARGB* color) = 0;
};

// A polygon's material is GetGroupMaterial() when UsesGroupMaterial(), else
// GetCurrentMaterial().
class Bab_MaterialSource : public virtual Bab_ExportSource {
 public:
  virtual int GetMaterialCount() = 0;
  // Copies; nothing happens for an index not below the count.
  virtual void GetMaterial(unsigned index, Bab_Material& out) = 0;
  virtual bool UsesGroupMaterial() { return false; }
  virtual int GetGroupMaterial() { return 0; }
  virtual int GetCurrentMaterial() = 0;
  virtual const char* GetMaterialName(int index) = 0;
};

class Bab_CameraSource : public virtual Bab_ExportSource {
 public:
  virtual int GetCameraCount() = 0;
  virtual Bab_CameraRecord* GetCamera(int index) = 0;
};

class Bab_LightSource : public virtual Bab_ExportSource {
 public:
  virtual int GetLightCount() = 0;
  virtual Bab_LightRecord* GetLight(int index) = 0;
};

class Bab_SmokeSource : public virtual Bab_ExportSource {
 public:
  virtual int GetSmokeCount() = 0;
  virtual Bab_SmokeRecord* GetSmoke(int index) = 0;
};

class Bab_EffectorSource : public virtual Bab_ExportSource {
 public:
  virtual int GetEffectorCount() = 0;
  virtual Bab_EffectorRecord* GetEffector(int index) = 0;
};

class Bab_GHeaderSource : public virtual Bab_ExportSource {
 public:
  virtual int GetGroupHeaderCount() = 0;
  virtual Bab_GroupHeaderRecord* GetGroupHeader(int index) = 0;
};

class Bab_SceneSource : public virtual Bab_ExportSource {
 public:
  virtual int GetSourceCode() = 0;
};

}  // namespace BabelLib
