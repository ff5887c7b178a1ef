// A model plug-in group whose mesh has two texture-coordinate sets, the
// plug-in's first and second, in the started program; saved and reopened,
// both sets are there again once the project keeps the group's plug-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/mesh/uv_list_map.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/groups/model_plugin_creation.h"
#include "animator/groups/model_plugin_marks.h"
#include "animator/groups/model_plugin_regeneration.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"

namespace {

namespace fs = std::filesystem;

class PlugInGroupProject : public started_program::StartedProgram {
 protected:
  // The coordinates of one set of the group's mesh, (u, v) per vertex.
  static std::vector<std::pair<double, double>> Set(Element* group, std::int32_t n) {
    std::vector<std::pair<double, double>> out;
    GroupDisplayMesh* mesh = Group_GetModel(group);
    const VertexList* list = mesh ? UVListMapList(mesh->textureVertices, n) : nullptr;
    for (std::int32_t i = 0; list && i < list->Count(); ++i) {
      double t[4] = {};
      list->Get(i, t);
      out.emplace_back(t[0], t[1]);
    }
    return out;
  }
  static Element* TheGroup() {
    Element* g = Element_FirstOfKind(kKindGroup);
    EXPECT_NE(g, nullptr);
    return g;
  }
  static void ExpectBothSets(Element* group) {
    const auto first = Set(group, 0), second = Set(group, 1);
    ASSERT_EQ(first.size(), 8u);
    ASSERT_EQ(second.size(), 8u);
    // Corner 5 (x and z at +1): (1, 0) in the first set, (1, 1) in the second.
    EXPECT_EQ(first[5], (std::pair<double, double>{1, 0}));
    EXPECT_EQ(second[5], (std::pair<double, double>{1, 1}));
  }
};

TEST_F(PlugInGroupProject, ATwoSetMeshSavedAndReopenedKeepsBothSets) {
  fs::copy_file(fs::path(PLUGIN_MODULE_DIR) / "cube_uv.plm", sockets_ / "cube_uv.plm");
  ASSERT_TRUE(Start()->Started());
  // A close that asks whether to save is told not to.
  feedback_.answer = kAnswerSecond;
  files_.next = (scratch_ / "sets.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  PlugInGallery* models = PlugInGetGallery(PlugInGalleryId::kModel);
  ASSERT_NE(models, nullptr);
  const std::int32_t index = models->IndexOfName(FWStr<255>("cube_uv.plm"));
  ASSERT_GT(index, 0);
  Element* group = CreateModelPlugInGroup(index);
  ASSERT_NE(group, nullptr);
  Element_AddToScene(group);
  // The group switched to map by its coordinate sets, a change of its own
  // settings: the plug-in builds its geometry anew.
  Group_Record(group)->coordinateList = 1;
  MarkModelPlugInChange(group, kModelChangeOwnSettings);
  ASSERT_TRUE(RegenerateModelPlugInGroup(group, 0, 0, 0, nullptr));
  ASSERT_NO_FATAL_FAILURE(ExpectBothSets(group));

  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  Menu(5);
  ASSERT_FALSE(Project_State().open);
  files_.next = (scratch_ / "sets.prj").string();
  Menu(2);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  Element* back = TheGroup();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Group_Record(back)->coordinateList, 1);
  EXPECT_EQ(Element_NextOfKind(back), nullptr);
  // The project keeps no mesh geometry: the sets come back with the plug-in
  // instance, which the project keeps ('pinl') and binds to its group again,
  // marked to be made again at its next regeneration.
  ASSERT_NE(Element_GetPlugInInstance(back), nullptr);
  RegenerateModelPlugInGroup(back, 0, 0, 0, nullptr);
  ASSERT_NO_FATAL_FAILURE(ExpectBothSets(back));
  Menu(5);
}

}  // namespace
