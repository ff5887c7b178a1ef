#pragma once
// The host's import target and export source: an in-memory hub that one
// importer fills and one exporter reads, made on the caller's stack for one
// file.  It owns its groups, element records and materials; what it hands
// out stays valid until the group is removed, BeginImport or destruction.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animator/translators/bab_export_source.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/group.h"
#include "base/fourcc.h"

class TW_Translator : public BabelLib::Bab_CoordinateSource,
                      public BabelLib::Bab_CoordinateTarget,
                      public BabelLib::Bab_PolygonSource,
                      public BabelLib::Bab_PolygonTarget,
                      public BabelLib::Bab_MaterialSource,
                      public BabelLib::Bab_MaterialTarget,
                      public BabelLib::Bab_CameraTarget,
                      public BabelLib::Bab_CameraSource,
                      public BabelLib::Bab_LightTarget,
                      public BabelLib::Bab_LightSource,
                      public BabelLib::Bab_SmokeTarget,
                      public BabelLib::Bab_SmokeSource,
                      public BabelLib::Bab_SceneTarget,
                      public BabelLib::Bab_SceneSource,
                      public BabelLib::Bab_GHeaderTarget,
                      public BabelLib::Bab_GHeaderSource,
                      public BabelLib::Bab_EffectorTarget,
                      public BabelLib::Bab_EffectorSource {
 public:
  TW_Translator();
  ~TW_Translator() override;
  TW_Translator(const TW_Translator&) = delete;
  TW_Translator& operator=(const TW_Translator&) = delete;

  // The format code of the module that filled the translator.
  std::uint32_t sourceFormatCode = Atlas::MakeFourCC("FACT");

  // Import target.
  void BeginImport() override;
  int GetCurrentGroup() override { return currentGroup_; }
  void SelectGroup(int id) override;
  GroupSpace::Group* GetGroup(int id) override;
  void RemoveGroup(int id) override;
  void RemoveGroups(const std::vector<int>& ids) override;
  // Only for DXF sources; the other formats keep their groups without points.
  void RemoveEmptyGroups() override;
  void SetGroupName(const char* name) override;
  void CenterEmptyGroupPivots() override;
  const char* GetGroupName() override;
  int GetGroupCount() override { return static_cast<int>(groups_.size()); }
  int CountChildGroups(int parentId, bool recursive) override;
  void CopyPoint(int from, int to) override;
  int GetPointCount() override;
  void ClearGroup(int id) override;

  // Export source.
  void ClearCurrentGroup() override { currentGroup_ = -1; }
  void SetCurrentGroup(int id) override { currentGroup_ = id; }
  void GetGroupName(std::string& out) override;
  GroupSpace::Group* FirstGroup() override;
  GroupSpace::Group* NextGroup() override;
  void GetChildGroupCounts(int* direct, int* all) override;

  // Coordinates.
  void SetPoint(int index, double x, double y, double z) override;
  void SetNormal(int index, float x, float y, float z) override;
  void SetColor(int index, unsigned char a, unsigned char r, unsigned char g, unsigned char b) override;
  void SetTexCoord(int index, float u, float v, float w) override;
  bool HasPoints() override { return true; }
  bool HasNormals() override;
  bool HasColors() override;
  bool HasTexCoords() override;
  void GetPoint(int index, double* x, double* y, double* z) override;
  void GetNormal(int index, float* x, float* y, float* z) override;
  void GetColor(int index, unsigned char* a, unsigned char* r, unsigned char* g, unsigned char* b) override;
  void GetTexCoord(int index, float* u, float* v, float* w) override;

  // Polygons.
  void AddPolygonWithColor(int index, const std::vector<unsigned long>& points, const BabelLib::Bab_ARGB& color,
                           unsigned char a, unsigned char r, unsigned char g, unsigned char b) override;
  void AddPolygon(int index, const std::vector<unsigned long>& points, const BabelLib::Bab_ARGB& color) override;
  int GetPolygonCount() override;
  int GetPolygon(int index, std::vector<unsigned long>& points) override;
  void GetPolygonColor(int index, BabelLib::Bab_ARGB* color) override;

  // Materials.
  void AddMaterial(const BabelLib::Bab_Material& material) override { materials_.push_back(material); }
  void SetCurrentMaterial(int index) override { currentMaterial_ = index; }
  int FindMaterialIndex(const std::string& name) override;
  BabelLib::Bab_Material* FindMaterial(const std::string& name) override;
  BabelLib::Bab_Material* GetMaterial(int index) override { return &materials_[index]; }
  int GetMaterialCount() override { return static_cast<int>(materials_.size()); }
  void GetMaterial(unsigned index, BabelLib::Bab_Material& out) override;
  int GetGroupMaterial() override;
  int GetCurrentMaterial() override { return currentMaterial_; }
  const char* GetMaterialName(int index) override { return materials_[index].name.c_str(); }

  // Element records.
  BabelLib::Bab_CameraRecord* CurrentCamera() override;
  void NextCamera() override { ++cameraIndex_; }
  int GetCameraCount() override { return static_cast<int>(cameras_.size()); }
  BabelLib::Bab_CameraRecord* GetCamera(int index) override { return cameras_[index].get(); }
  BabelLib::Bab_LightRecord* CurrentLight() override;
  void NextLight() override { ++lightIndex_; }
  int GetLightCount() override { return static_cast<int>(lights_.size()); }
  BabelLib::Bab_LightRecord* GetLight(int index) override { return lights_[index].get(); }
  BabelLib::Bab_SmokeRecord* CurrentSmoke() override;
  void NextSmoke() override { ++smokeIndex_; }
  int GetSmokeCount() override { return static_cast<int>(smokes_.size()); }
  BabelLib::Bab_SmokeRecord* GetSmoke(int index) override { return smokes_[index].get(); }
  BabelLib::Bab_EffectorRecord* CurrentEffector() override;
  void NextEffector() override { ++effectorIndex_; }
  int GetEffectorCount() override { return static_cast<int>(effectors_.size()); }
  BabelLib::Bab_EffectorRecord* GetEffector(int index) override { return effectors_[index].get(); }
  BabelLib::Bab_GroupHeaderRecord* NewGroupHeader() override;
  int GetGroupHeaderCount() override { return static_cast<int>(groupHeaders_.size()); }
  BabelLib::Bab_GroupHeaderRecord* GetGroupHeader(int index) override { return groupHeaders_[index].get(); }
  void SetSourceCode(int code) override { sceneSourceCode_ = code; }
  int GetSourceCode() override { return sceneSourceCode_; }

  // Host side: the import and export roads and the group processing.
  // Takes the group over; when the id is taken nothing happens and the
  // caller keeps it.
  void InsertGroup(int id, GroupSpace::Group* group);
  // A new group at position n of groups numbered 0 .. count-1; the later
  // ones move up by one, their parent ids with them.
  GroupSpace::Group* InsertGroupAt(unsigned n);
  // Empties the table without freeing the groups, which the caller took.
  void ForgetGroups();
  void ClearMaterials() { materials_.clear(); }
  // Renumbers the groups 0 .. count-1 in id order, emptying those without
  // points or polygons.
  void RenumberGroups();
  void RemoveGroupsWithoutGeometry();
  bool IsDxfSource() const { return sourceFormatCode == Atlas::MakeFourCC("DXFO"); }
  // Appends _1, _2, ... to repeated names until every name is distinct.
  void MakeGroupNamesUnique();

 private:
  using GroupTable = std::map<int, std::unique_ptr<GroupSpace::Group>>;

  GroupSpace::Group* Current();
  // The walk cannot outlive a change of the table.
  void ForgetWalk() { walkPosition_ = groups_.end(); }
  int CountChildren(int parentId, bool recursive, std::set<const GroupSpace::Group*>& counted);

  int sceneSourceCode_ = 0;
  GroupTable groups_;
  GroupTable::iterator walkPosition_;
  int currentGroup_ = -1;
  std::vector<BabelLib::Bab_Material> materials_;
  int currentMaterial_ = 0;
  std::vector<std::unique_ptr<BabelLib::Bab_CameraRecord>> cameras_;
  int cameraIndex_ = 0;
  std::vector<std::unique_ptr<BabelLib::Bab_LightRecord>> lights_;
  int lightIndex_ = 0;
  std::vector<std::unique_ptr<BabelLib::Bab_SmokeRecord>> smokes_;
  int smokeIndex_ = 0;
  std::vector<std::unique_ptr<BabelLib::Bab_GroupHeaderRecord>> groupHeaders_;
  std::vector<std::unique_ptr<BabelLib::Bab_EffectorRecord>> effectors_;
  int effectorIndex_ = 0;
};
