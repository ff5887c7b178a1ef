// A procedural shapes group in the started program: made from the gallery,
// its settings dialog opens and the user picks a sphere there; saved and
// reopened, it keeps its settings record and builds the same mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/groups/model_plugin_creation.h"
#include "animator/groups/model_plugin_marks.h"
#include "animator/groups/model_plugin_regeneration.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "framework/idle.h"
#include "plugins/abi/host_api.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kShapeKindOffset = 32;  // in the plug-in's settings record
constexpr unsigned char kSphere = 4;

// The settings dialog the new group opens: the sphere picked, then OK.
class PickSphere : public FWIdleTimer {
 public:
  // Runs while CreateModelPlugInGroup is still waiting on the dialog. With no dialog to answer yet
  // it returns without touching anything, and `title` stays false.
  void Fire() override {
    auto* dialog = started_program::ModalOrRetry<TW_ModalDialog>(this);
    if (!dialog) return;
    const TW_Dialog d = dialog->Handle();
    // Control 193 serves as the mark of the shapes dialog. It is looked up before TW_StopDialog,
    // while the handle still belongs to an open dialog.
    title = TW_FindControlByID(d, 193) != nullptr;
    TW_SetControlValue(TW_FindControlByID(d, 3), kSphere);
    TW_StopDialog(d, 1);
  }
  bool title = false;  // it was the shapes dialog
};

class ShapeGroupProject : public started_program::StartedProgram {
 protected:
  // A copy of the record's bytes, so it can still be compared after the project that owned the
  // group is closed. Empty when the group has no plug-in instance or no data.
  static std::vector<unsigned char> Settings(Element* group) {
    const PlugInInstance* instance = Element_GetPlugInInstance(group);
    if (!instance || !instance->data) return {};
    const auto* bytes = static_cast<const unsigned char*>(instance->data);
    return {bytes, bytes + instance->dataSize};
  }
  // Vertices first, polygons second. A missing mesh or mesh part counts as 0, so it shows up as a
  // mismatch instead of a null access.
  static std::pair<std::int32_t, std::int32_t> Counts(Element* group) {
    const GroupDisplayMesh* mesh = Group_GetModel(group);
    return {mesh && mesh->vertices ? mesh->vertices->Count() : 0,
            mesh && mesh->faceSet ? mesh->faceSet->PolygonCount() : 0};
  }
};

TEST_F(ShapeGroupProject, ASphereChosenInItsDialogSavedAndReopenedKeepsItsRecordAndMesh) {
  // The module and its resource file are put in place before Start, so the program comes up with
  // both present.
  fs::copy_file(fs::path(GANDRY_MODULE_DIR) / "Gandry.plm", sockets_ / "Gandry.plm");
  fs::copy_file(fs::path(GANDRY_MODULE_DIR) / "Gandry.rsc", sockets_ / "Gandry.rsc");
  ASSERT_TRUE(Start()->Started());
  feedback_.answer = kAnswerSecond;
  files_.next = (scratch_ / "shape.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  PlugInGallery* models = PlugInGetGallery(PlugInGalleryId::kModel);
  ASSERT_NE(models, nullptr);
  const std::int32_t index = models->IndexOfName(FWStr<255>("Gandry.plm"));
  ASSERT_GT(index, 0);
  PickSphere pick;
  // Armed before the group is created, because the creation opens the dialog that this timer has
  // to answer.
  FWIdleTimer::StartOnce(&pick, 10);
  Element* group = CreateModelPlugInGroup(index);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(pick.title);
  Element_AddToScene(group);
  PlugInInstance* instance = Element_GetPlugInInstance(group);
  ASSERT_NE(instance, nullptr);
  // The size is asserted before the byte at offset 32 is read, which keeps that read inside the
  // record.
  ASSERT_EQ(instance->dataSize, 1048);
  EXPECT_EQ(static_cast<unsigned char*>(instance->data)[kShapeKindOffset], kSphere);
  MarkModelPlugInChange(group, kModelChangeOwnSettings);
  ASSERT_TRUE(RegenerateModelPlugInGroup(group, 0, 0, 0, nullptr));
  EXPECT_EQ(Counts(group), (std::pair<std::int32_t, std::int32_t>{308, 324}));
  // Taken before the project closes; from there on `group` is not used again, and the reopened
  // group is looked up afresh.
  const std::vector<unsigned char> settings = Settings(group);

  ASSERT_TRUE(SaveProject(FWStr<1>("")));
  Menu(5);
  ASSERT_FALSE(Project_State().open);
  files_.next = (scratch_ / "shape.prj").string();
  Menu(2);
  // The alerts are not cleared anywhere in this test, so one raised at any step up to the
  // reopening fails it with its text.
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_TRUE(Project_State().open);
  Element* back = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(Element_GetPlugInInstance(back), nullptr);
  EXPECT_EQ(Settings(back), settings);
  // Here the counts decide, not the return value: the same 308 vertices and 324 polygons have to
  // come from the reloaded record.
  RegenerateModelPlugInGroup(back, 0, 0, 0, nullptr);
  EXPECT_EQ(Counts(back), (std::pair<std::int32_t, std::int32_t>{308, 324}));
  Menu(5);
}

}  // namespace
