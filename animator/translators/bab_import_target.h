#pragma once
// What an importer writes into: the group model of the import target and
// the per-kind targets, reached by dynamic_cast from the base pointer.  A
// failed cast means the host takes no data of that kind; the module then
// consumes it without storing anything.  The per-kind targets derive
// virtually, so an object implementing several has one target base.
#include <string>
#include <vector>

#include "animator/translators/bab_material.h"
#include "animator/translators/translator_element_records.h"
#include "animator/translators/tw_point3.h"

namespace GroupSpace {
class Group;
}

namespace BabelLib {

class Bab_ImportTarget {
 public:
  virtual ~Bab_ImportTarget() = default;
  virtual void BeginImport() {}
  virtual void EndImport() {}
  virtual int GetCurrentGroup() = 0;
  // Creates an empty group under the id when there is none.
  virtual void SelectGroup(int id) = 0;
  virtual GroupSpace::Group* GetGroup(int id) = 0;
  // Its children take over its parent id.
  virtual void RemoveGroup(int id) = 0;
  // As RemoveGroup of each in turn (children end under the nearest parent
  // kept); a target may do it in one pass.
  virtual void RemoveGroups(const std::vector<int>& ids) {
    for (int id : ids) RemoveGroup(id);
  }
  virtual void RemoveEmptyGroups() = 0;
  virtual void SetGroupName(const char*) {}
  virtual void CenterEmptyGroupPivots() = 0;
  virtual const char* GetGroupName() = 0;
  virtual int GetGroupCount() = 0;
  // 0 for a negative id; recursive: each child counts 1 plus its own count.
  virtual int CountChildGroups(int parentId, bool recursive) = 0;
  virtual void CopyPoint(int from, int to) = 0;
  virtual int GetPointCount() = 0;
  virtual void ClearGroup(int id) = 0;
};

// Per-point attributes of the current group; the base stores nothing.
class Bab_CoordinateTarget : public virtual Bab_ImportTarget {
 public:
  virtual void SetPoint(int, double, double, double) {}
  virtual void SetNormal(int, float, float, float) {}
  virtual void SetColor(int, unsigned char, unsigned char, unsigned char, unsigned char) {}
  virtual void SetTexCoord(int, float, float, float) {}
};

// Polygons of the current group, with the current material; index is the
// module's running number and means nothing to the target.
class Bab_PolygonTarget : public virtual Bab_ImportTarget {
 public:
  virtual void AddPolygonWithColor(int index, const std::vector<unsigned long>& points, const Bab_ARGB& color,
                                   unsigned char a, unsigned char r, unsigned char g, unsigned char b) = 0;
  virtual void AddPolygon(int index, const std::vector<unsigned long>& points, const Bab_ARGB& color) = 0;
};

class Bab_MaterialTarget : public virtual Bab_ImportTarget {
 public:
  virtual void AddMaterial(const Bab_Material& material) = 0;
  virtual void SetCurrentMaterial(int index) = 0;
  // The material count when no material has the name.
  virtual int FindMaterialIndex(const std::string& name) = 0;
  virtual Bab_Material* FindMaterial(const std::string& name) = 0;
  virtual Bab_Material* GetMaterial(int index) = 0;
};

// Current: the record at the current index, appended in its default state
// when the index has reached the end; Next moves the index on.
class Bab_CameraTarget : public virtual Bab_ImportTarget {
 public:
  virtual Bab_CameraRecord* CurrentCamera() = 0;
  virtual void NextCamera() = 0;
};

class Bab_LightTarget : public virtual Bab_ImportTarget {
 public:
  virtual Bab_LightRecord* CurrentLight() = 0;
  virtual void NextLight() = 0;
};

class Bab_SmokeTarget : public virtual Bab_ImportTarget {
 public:
  virtual Bab_SmokeRecord* CurrentSmoke() = 0;
  virtual void NextSmoke() = 0;
};

class Bab_EffectorTarget : public virtual Bab_ImportTarget {
 public:
  virtual Bab_EffectorRecord* CurrentEffector() = 0;
  virtual void NextEffector() = 0;
};

class Bab_GHeaderTarget : public virtual Bab_ImportTarget {
 public:
  virtual Bab_GroupHeaderRecord* NewGroupHeader() = 0;
};

class Bab_SceneTarget : public virtual Bab_ImportTarget {
 public:
  virtual void SetSourceCode(int code) = 0;
};

}  // namespace BabelLib
