// An imported group taken out again, as an undone import takes it: its
// display mesh goes with it rather than staying in the list naming the
// freed model file, which the next save would read.
#include <gtest/gtest.h>

#include "animator/display/mesh/display_mesh.h"
#include "animator/files/project_operations.h"
#include "animator/program/tests/rendered_scene_fixture.h"
#include "animator/scene/element.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/group_element.h"
#include "base/files/fs_locator.h"

namespace {

class MeshPurgeTest : public rendered_scene::RenderedSceneTest {};

TEST_F(MeshPurgeTest, AnImportTakenOutLeavesNoMeshNamingItsModelFile) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "purge.prj").c_str()))) << LastAlert();
  Element* group = Import("square.fac", [](const std::filesystem::path& file) {
    group_file::WriteSquareObjectFile(file, 4);
  });
  ASSERT_NE(group, nullptr);
  Element* modelFile = group->modelFile;
  ASSERT_NE(modelFile, nullptr);
  ASSERT_NE(MeshListFirst(), nullptr) << "the import made the group's mesh";
  // Kept meshes stay: a second group's.
  Element* other = Import("other.fac", [](const std::filesystem::path& file) {
    group_file::WriteSquareObjectFile(file, 4, 10);
  });
  ASSERT_NE(other, nullptr);
  GroupDisplayMesh* kept = Group_GetModel(other);
  ASSERT_NE(kept, nullptr);

  Element_RemoveFromScene(group, false);
  Element_RemoveFromScene(modelFile, false);
  GroupModels_PurgeUnused();
  int meshes = 0;
  for (GroupDisplayMesh* m = MeshListFirst(); m; m = static_cast<GroupDisplayMesh*>(m->next)) {
    ++meshes;
    EXPECT_EQ(m, kept);
  }
  EXPECT_EQ(meshes, 1);
  // The save walks the mesh list and names each mesh's model file.
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
}

}  // namespace
