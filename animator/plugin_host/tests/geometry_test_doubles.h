/*
 * Stands in for the two service interfaces through which the host reaches display meshes and group
 * code, so that the callbacks can run without either. A test installs one object of each class and
 * then reads its public members to see what the host asked for or stored. Meshes are really
 * allocated and kept, while copying and deforming do nothing. Group state is held in maps keyed by
 * element, and the switch and weight maps are plain fields that a test may change between calls.
 */
#pragma once
// Doubles of the display meshes and of the group code's plug-in services,
// for the geometry callbacks' tests and benchmarks.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/scene/display_mesh_services.h"
#include "base/fw_string.h"

namespace plugin_test {

class MeshesDouble : public DisplayMeshServices {
 public:
  // The double owns each mesh it handed out. MeshDelete does nothing, so a mesh the host has let
  // go of stays readable until here and is deleted once.
  ~MeshesDouble() override {
    for (GroupDisplayMesh* m : made) delete m;
  }
  GroupDisplayMesh* GroupDisplayMesh_New() override {
    made.push_back(new GroupDisplayMesh);
    return made.back();
  }
  void MeshCopy(const GroupDisplayMesh*, GroupDisplayMesh*) override {}
  void MeshDelete(GroupDisplayMesh*) override {}
  void MeshListAdd(GroupDisplayMesh*, GroupDisplayMesh*) override {}
  std::int32_t MeshUseCount(const GroupDisplayMesh* mesh) override { return mesh->useCount; }
  void MeshSetUseCount(GroupDisplayMesh* mesh, std::int32_t count) override { mesh->useCount = count; }
  bool MeshApplySkin(Element*, const Atlas::Matrix4*, VertexList*, VertexList*) override { return false; }
  bool MeshApplyMorphPoints(Element*, Element*, std::int32_t, const Atlas::Matrix4*, VertexList*) override {
    return false;
  }
  bool MeshApplyMorph(Element*, Element*, bool, const Atlas::Matrix4*, VertexList*, VertexList*) override {
    return false;
  }
  bool MeshApplyDeformers(DeformerContext*, std::int32_t, Element*, const Atlas::Matrix4*, VertexList*,
                          VertexList*) override {
    return false;
  }
  std::vector<GroupDisplayMesh*> made;
};

class GroupPlugInsDouble : public GroupPlugInServices {
 public:
  // Looking up a group with no word yet adds one of 0, so a new group reads as having no geometry
  // set.
  std::uint32_t Group_GeometryWord(const Element* group) override { return words[group]; }
  void Group_SetGeometryWord(Element* group, std::uint32_t word) override { words[group] = word; }
  bool Group_TextureCoordinateSwitch(const Element*) override { return textureSwitch; }
  void Group_SetGeneratingElement(Element* group, Element* generator) override { generated[group] = generator; }
  void FillObjectHeaderRecord(Element*, void*) override {}
  void FillGroupAttributes(Element*, void*) override {}
  void FillGroupBlurRecord(Element*, void*) override {}
  void FillMapRecord(Element*, std::int32_t, void*) override {}
  // The map kind asked for, in the record's first word.
  void FillMapAttributes(Element*, std::int32_t kind, void* record) override {
    std::memcpy(record, &kind, sizeof kind);
  }
  // Makes a name for whatever number is asked for; the check against the count is left to the
  // caller.
  bool Group_WeightMapName(Element*, std::int32_t n, FWString& out) override {
    out = FWStr<31>(("Map " + std::to_string(n)).c_str());
    return true;
  }
  std::int32_t Group_WeightMapCount(Element*) override { return weightMaps; }
  // Maps are numbered from 1, so n must lie between 1 and 3: map 2 is weights[1], 0.5.
  const void* Group_WeightMapData(Element*, std::int32_t n) override { return &weights[std::size_t(n - 1)]; }
  void RegenerateModelPlugInGroup(Element* group, std::int32_t frame, double time, double second) override {
    regenerated.push_back({group, frame, time, second});
  }
  // Recorded in the same list as the plain call, so a test cannot tell the two apart.
  void RegenerateShownModelPlugInGroup(Element* group, std::int32_t frame, double time, double second) override {
    RegenerateModelPlugInGroup(group, frame, time, second);
  }
  struct Regeneration {
    Element* group;
    std::int32_t frame;
    double time, second;
  };
  std::vector<Regeneration> regenerated;
  std::map<const Element*, std::uint32_t> words;
  std::map<const Element*, Element*> generated;
  bool textureSwitch = false;
  // Must not exceed the number of entries in weights, as the data lookup makes no check of its
  // own.
  std::int32_t weightMaps = 3;
  float weights[3] = {0.25f, 0.5f, 0.75f};
};

}  // namespace plugin_test
