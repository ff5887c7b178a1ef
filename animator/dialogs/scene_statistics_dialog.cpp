/*
 * Counts the scene's elements, mesh parts, texture maps and plug-in instances and shows the totals
 * in a modal box. Fill runs once, from the set-up lambda, and the totals are gathered at that
 * moment, so they do not follow later changes. The Stats_ functions work without the box as well.
 */
#include "animator/dialogs/scene_statistics_dialog.h"

#include "animator/dialogs/modal_ask.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/groups_services.h"
#include "animator/scene/map_record.h"
#include "animator/shell/dialog_helpers.h"
#include "base/fw_string.h"

namespace {

std::int32_t CountPlugInInstances() {
  std::int32_t n = 0;
  for (PlugInInstance* p = PlugInFirstInstance(); p; p = PlugInNextInstance(p)) ++n;
  return n;
}

// Counts map records, not distinct images or shaders: one image used by three records adds 3. The
// chain of each element is walked through next, and its nodes are taken to be MapRecords, which
// the cast relies on.
std::int32_t CountMapsOfClass(std::int32_t statClass) {
  std::int32_t n = 0;
  for (Element* e = Element_ListHead(); e; e = Element_Next(e))
    for (Atlas::ObjectNode* m = Element_GetTextureMaps(e); m; m = m->next)
      if (MapRecord_StatClass(*static_cast<MapRecord*>(m)) == statClass) ++n;
  return n;
}

// Sums a count of each group's display mesh.
template <class Count>
std::int32_t SumOverGroupMeshes(Count count) {
  // Without the groups service no mesh can be measured, and the sum is 0. Groups that have no
  // display mesh are passed over, so meshes of 8 and 24 vertices beside a group without one give
  // 32.
  GroupsServices* groups = Groups::Get();
  std::int32_t n = 0;
  if (!groups) return 0;
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g))
    if (GroupDisplayMesh* mesh = Group_GetModel(g)) n += count(*groups, mesh);
  return n;
}

class DFWModalStatistic : public DFWModalBase {
 public:
  DFWModalStatistic() : DFWModalBase(kStatisticsLayout) {}
  // The first numbers are the layout's item ids, which do not follow the order of the calls, so a
  // count moved to another item needs its id changed here.
  void Fill() {
    Set(15, Element_CountOfKind(kKindCamera));
    // Lights and lighting stages share one line: three lights and one stage show as 4.
    Set(12, Element_CountOfKind(kKindLight) + Element_CountOfKind(kKindLightingStage));
    Set(13, Element_CountOfKind(kKindGroup));
    Set(16, Element_CountOfKind(kKindEffector));
    Set(14, Element_CountOfKind(kKindSmoke));
    Set(19, Element_CountOfKind(kKindForce));
    Set(17, Element_CountOfKind(kKindMaterial));
    Set(23, Stats_CountVertices());
    Set(24, Stats_CountPolygons());
    Set(31, Element_CountOfKind(kKindModelFile));
    Set(35, Stats_CountImageMaps());
    Set(32, Element_CountOfKind(kKindSound));
    Set(33, CountPlugInInstances());
    Set(34, Stats_CountShaderMaps());
    InvalidateRect(nullptr);
  }

 private:
  void Set(std::int32_t item, std::int32_t count) {
    FWDynamicString text;
    text.SetNumber(count);
    Dialog_SetControlText(this, item, text, nullptr);
  }
};

}  // namespace

std::int32_t Stats_CountVertices() {
  return SumOverGroupMeshes([](GroupsServices& groups, GroupDisplayMesh* mesh) {
    // A mesh may have no vertex list; it then adds 0 and the list is not asked for its count.
    VertexList* vertices = groups.MeshGetVertices(mesh);
    return vertices ? groups.VertexList_Count(vertices) : 0;
  });
}

std::int32_t Stats_CountPolygons() {
  return SumOverGroupMeshes([](GroupsServices& groups, GroupDisplayMesh* mesh) { return groups.MeshPolygonCount(mesh); });
}

// Class 1 stands for image maps and class 2 for shaders; records of another class appear in
// neither total.
std::int32_t Stats_CountImageMaps() { return CountMapsOfClass(1); }
std::int32_t Stats_CountShaderMaps() { return CountMapsOfClass(2); }

void ShowSceneStatistics() {
  RunModalAsk<DFWModalStatistic>([](DFWModalStatistic& d) { d.Fill(); }, [](DFWModalStatistic&) {});
}
