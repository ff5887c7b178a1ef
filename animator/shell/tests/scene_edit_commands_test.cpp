// Edit > Clear and Duplicate with a 3-D view in front: the selected
// elements leave the scene with everything below them, a model file with
// its groups, in one undo step (a text field in a floating window still
// takes Clear first); copies of them and what is below them come under the
// same parents.
#include "animator/shell/selection_delete.h"
#include "animator/shell/selection_duplicate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "animator/files/group_revert.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/palettes/scene_commands_install.h"
#include "animator/rigging/ik_chain_end_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/selection.h"
#include "animator/shell/edit_commands.h"
#include "animator/shell/file_menu.h"
#include "animator/shell/objects_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/preferences_commands.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "animator/shell/view_change_services.h"
#include "animator/translators/fm_fact_importer.h"
#include "animator/translators/translator_registry.h"
#include "base/object_list.h"
#include "framework/controls/edit_text.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

// The chain ends of IK handles, as set.
class ChainEndsDouble : public IKChainEndServices {
 public:
  // Looks the handle up with count() before indexing, because operator[] would add an empty entry
  // for a handle that was only asked about.
  Element* IKHandle_ChainLower(Element* h) override { return chains.count(h) ? chains[h].first : nullptr; }
  Element* IKHandle_ChainUpper(Element* h) override { return chains.count(h) ? chains[h].second : nullptr; }
  void IKHandle_SetChainEnds(Element* h, Element* lower, Element* upper) override { chains[h] = {lower, upper}; }
  std::map<Element*, std::pair<Element*, Element*>> chains;  // lower, upper
};

class SceneEditCommands : public shell_test::ProjectTest {
 protected:
  // Runs the real scene commands on an open project, with doubles for the questions an import asks
  // and for the front window. No chain-end service is installed, so a test about IK handles can
  // check the behaviour both without one and with one.
  void SetUp() override {
    ProjectTest::SetUp();
    SceneCommands_Install();
    ImportQuestions::Install(&questions_);
    shell_test::ProgramMenus_Install(&state);
    PreferencesMenu_Install();
    BabelLib::TranslatorStartup();
    // Registered after the translators are started, so that the .fct models the tests import find
    // a reader.
    BabelLib::TranslatorRegistry::RegisterImporter(BabelLib::Fm_FactImporter());
    ViewChanges::Install(&views);
    Project_State().open = true;
    Selection_Reset();
    Element_RegisterKind(kKindIKHandle);
    // The handle kind gets plain routines from the fixture, so that the tests can create IK
    // handles as ordinary elements.
    Element_SetKindRoutines(kKindIKHandle, &handles_);
  }
  void TearDown() override {
    Selection_Reset();
    IKChainEnds::Install(nullptr);
    ViewChanges::Install(nullptr);
    BabelLib::TranslatorShutdown();
    shell_test::ProgramMenus_Remove();
    SceneCommands_Uninstall();
    ProjectTest::TearDown();
    // Done after the base teardown, so handles still in the scene keep their routines until then.
    Element_SetKindRoutines(kKindIKHandle, nullptr);
  }
  static bool RunClear() { return RunEdit(kEditItemClear); }
  // Goes by the item's enabled state, as a choice from the menu would. False means that the item
  // was dimmed and nothing ran; true says only that the command was called, not what it achieved.
  static bool RunEdit(std::int16_t item) {
    FWUserOp* op = App_FindEnabledCommand(kMenuEdit, item);
    if (!op) return false;
    App_RunMenuCommand(op);
    return true;
  }
  static std::vector<Element*> Scene() {
    std::vector<Element*> out;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) out.push_back(e);
    return out;
  }
  // Parents the element after it has joined the scene. The hierarchy is not renumbered here, so
  // tests that build branches call Element_RenumberHierarchy once they are complete.
  static Element* Added(int kind, Element* parent = nullptr) {
    Element* e = Element_Create(kind);
    Element_AddToScene(e);
    if (parent) Atlas::ObjectNodeSetParent(e, parent);
    return e;
  }
  // An imported model: its model file and its one group.
  void ImportCube(Element** modelFile, Element** group, const std::string& name = "cube.fct") {
    // The elements present before the import are remembered, so the new model file and group can
    // be recognised by being absent from this list, even when an earlier import left others of the
    // same kinds.
    const std::vector<Element*> before = Scene();
    dialog_.openAnswer = Model(name);
    FileMenu_Command(kMenuFile, 18);
    *modelFile = *group = nullptr;
    // Both results stay null if the import brings nothing, which the callers check before going
    // on. Had a model several groups, the last one in the list would be returned.
    for (Element* e : Scene()) {
      if (std::find(before.begin(), before.end(), e) != before.end()) continue;
      if (e->kind == kKindModelFile) *modelFile = e;
      if (e->kind == kKindGroup) *group = e;
    }
  }
  static bool InScene(const Element* e) {
    const std::vector<Element*> scene = Scene();
    return std::find(scene.begin(), scene.end(), e) != scene.end();
  }
  shell_test::MenuStateDouble state;
  shell_test::ImportDialogQuestions questions_{dialog_};
  shell_test::FrontWindowDouble views;
  object_file_test::PlainKind handles_{kKindIKHandle};
};

TEST_F(SceneEditCommands, AModelFileGoesWithItsGroupsAndEverythingBelowThemInOneStep) {
  Element* modelFile = nullptr;
  Element* group = nullptr;
  ImportCube(&modelFile, &group);
  ASSERT_NE(modelFile, nullptr);
  ASSERT_NE(group, nullptr);
  // The branch is three deep: the model file's group, a light under it and a light under that.
  // Only the model file and the camera get selected, so the rest must be found through them.
  Element* light = Added(kKindLight, group);
  Element* lightBelow = Added(kKindLight, light);
  Element* camera = Added(kKindCamera);
  Element* keptLight = Added(kKindLight);
  ASSERT_NE(Added(kKindCamera), nullptr);  // a second camera: the first may go
  Element_RenumberHierarchy();

  Selection_Add(modelFile);
  Selection_Add(camera);
  // Children come before their parents, so no element is removed while another still hangs below
  // it.
  EXPECT_EQ(SelectionDelete_Collect(), (std::vector<Element*>{lightBelow, light, group, modelFile, camera}))
      << "deepest first, each once";
  // The import may have made undo steps of its own, so the test counts from here.
  const int steps = undo_.steps;
  ASSERT_TRUE(RunClear());
  for (Element* gone : {modelFile, group, light, lightBelow, camera}) EXPECT_FALSE(InScene(gone));
  EXPECT_TRUE(InScene(keptLight));
  EXPECT_EQ(undo_.steps, steps + 1);
  EXPECT_EQ(undo_.outsideStep, 0);
  EXPECT_EQ(Selection_Count(), 0);
  EXPECT_FALSE(RunClear()) << "nothing selected";
}

TEST_F(SceneEditCommands, AGroupSelectedWithItsModelFileAndTheLastGroupTakeTheModelFileAlong) {
  Element* modelFile = nullptr;
  Element* group = nullptr;
  ImportCube(&modelFile, &group);
  ASSERT_NE(group, nullptr);
  // Only the group is selected. Its model file joins the list because this was the last group to
  // use it, and the repeated entry must not make the group appear twice.
  Selection_Add(group);
  Selection_Add(group);  // listed twice, collected once
  EXPECT_EQ(SelectionDelete_Collect(), (std::vector<Element*>{group, modelFile}))
      << "a model file no group uses any longer goes too";
}

// A copy of a group pasted into the scene of its model file follows the
// model file at the same place in its object file.  Clearing the original
// leaves the copy, which still uses the model file; clearing the model file
// takes the copy with it.
TEST_F(SceneEditCommands, ACopyOfAGroupKeepsItsModelFileAndGoesWithIt) {
  Element* modelFile = nullptr;
  Element* group = nullptr;
  ImportCube(&modelFile, &group);
  ASSERT_NE(group, nullptr);
  Selection_Add(group);
  ASSERT_TRUE(RunEdit(kEditItemDuplicate));
  Element* copy = nullptr;
  for (Element* e : Scene())
    if (e->kind == kKindGroup && e != group) copy = e;
  ASSERT_NE(copy, nullptr);
  // The copy is tied to the model file by hand, with the index read from the original, so both
  // groups name the same place in the object file. Null arguments stand for the links this test
  // does not deal with.
  std::int32_t index = 0;
  Element_GetDeformLinks(group, nullptr, nullptr, &index, nullptr);
  Element_AssignLinkValues(copy, &modelFile, nullptr, &index, nullptr);

  Selection_Reset();
  Selection_Add(group);
  EXPECT_EQ(SelectionDelete_Collect(), (std::vector<Element*>{group})) << "the copy still uses the model file";
  Selection_Reset();
  Selection_Add(modelFile);
  const std::vector<Element*> doomed = SelectionDelete_Collect();
  // Only membership is checked, since the place of the copy in the list does not matter here.
  EXPECT_NE(std::find(doomed.begin(), doomed.end(), copy), doomed.end()) << "every group of the model file goes";
  ASSERT_TRUE(RunClear());
  EXPECT_FALSE(InScene(copy));
  EXPECT_FALSE(InScene(group));
}

TEST_F(SceneEditCommands, ClearGoesToTheSceneOnlyWithAViewOrTheLayoutInFront) {
  Element* light = Added(kKindLight);
  Selection_Add(light);
  views.front = 102;  // the path window
  EXPECT_FALSE(RunClear());
  views.front = 0;
  EXPECT_FALSE(RunClear());
  Project_State().open = false;
  // This front window does let Clear through, as the end of the test shows, so the closed project
  // is the one reason for the refusal.
  views.front = 4;
  EXPECT_FALSE(RunClear()) << "no project";
  Project_State().open = true;

  // A floating window's focused text field takes Clear before the scene.
  auto* palette = new FWWindow(1);
  palette->CreateInRect(nullptr, FWRect(20, 20, 420, 320));
  palette->ViewMngr().NewViewTree();
  palette->ViewMngr().ShowTree();
  palette->Show();
  auto* field = new EditText;
  field->SetWindow(palette);
  field->SetItemId(1);
  field->SetFrame(FWRect(10, 10, 200, 26));
  palette->ViewMngr().GetViewTree()->AddLastChild(field);
  field->SetTextC("12.5");
  // Selects all four characters of "12.5", so a single Clear empties the field.
  field->SetSelection(0, 4);
  palette->ViewMngr().SetFocusView(field);
  ASSERT_TRUE(RunClear());
  EXPECT_TRUE(InScene(light));
  FWDynamicString text;
  field->GetText(text);
  EXPECT_EQ(std::string(text.CString()), "");

  // The field still has the focus, but with no text selected it passes the command on. The same
  // item therefore does two different things in a row.
  ASSERT_TRUE(RunClear()) << "the field has nothing left to clear: the scene takes it";
  EXPECT_FALSE(InScene(light));
  delete palette;
}

TEST_F(SceneEditCommands, DuplicateCopiesEachSelectedBranchOnceUnderTheSameParent) {
  Element* modelFile = nullptr;
  Element* group = nullptr;
  ImportCube(&modelFile, &group);
  ASSERT_NE(group, nullptr);
  Element* light = Added(kKindLight, group);
  Element* below = Added(kKindLight, light);
  Element* other = Added(kKindLight);
  Element_RenumberHierarchy();
  Selection_Add(modelFile);
  // Selected alone, a model file leaves nothing to copy, so the item is dimmed. Selected with the
  // lights below, it is left out and they are still copied.
  EXPECT_FALSE(RunEdit(kEditItemDuplicate)) << "a model file is not copied";
  Selection_Add(light);
  Selection_Add(below);  // comes with the light
  Selection_Add(other);
  // Only the top of each selected branch is listed. `below` is dropped because its parent is
  // selected too; listed by itself it would be copied a second time.
  EXPECT_EQ(SelectionDuplicate_Tops(), (std::vector<Element*>{light, other}));

  const std::size_t before = Scene().size();
  const int steps = undo_.steps;
  const std::size_t created = undo_.Of("creation").size();  // the import's own
  ASSERT_TRUE(RunEdit(kEditItemDuplicate));
  const std::vector<Element*> scene = Scene();
  // Three new elements: the light, the light below it and the separate light.
  ASSERT_EQ(scene.size(), before + 3);
  std::vector<Element*> copies(scene.begin(), scene.end());
  // What remains after taking out the known originals and everything that is not a light are the
  // copies, recognised without relying on their order in the scene.
  copies.erase(std::remove_if(copies.begin(), copies.end(),
                              [&](Element* e) {
                                return e == modelFile || e == group || e == light || e == below || e == other ||
                                       e->kind != kKindLight;
                              }),
               copies.end());
  ASSERT_EQ(copies.size(), 3u);
  // Each copy is sorted by its parent: the original group, another copy, or none. A copy hanging
  // under an original light would raise no counter and so fail the totals.
  int underGroup = 0, underCopy = 0, atTop = 0;
  for (Element* c : copies) {
    auto* parent = static_cast<Element*>(Atlas::ObjectNodeParent(c));
    if (parent == group) ++underGroup;
    else if (parent && std::find(copies.begin(), copies.end(), parent) != copies.end()) ++underCopy;
    else if (!parent) ++atTop;
    EXPECT_TRUE(Element_IsSelected(c));
  }
  EXPECT_EQ(underGroup, 1) << "the light's copy under the light's parent";
  EXPECT_EQ(underCopy, 1) << "the copy of what was below it under that copy";
  EXPECT_EQ(atTop, 1);
  EXPECT_TRUE(Element_IsSelected(light)) << "the originals stay selected";
  EXPECT_EQ(undo_.steps, steps + 1);
  // The import recorded creations too, so they are subtracted before the three new ones are
  // counted.
  EXPECT_EQ(undo_.Of("creation").size() - created, 3u);
  EXPECT_EQ(undo_.outsideStep, 0);

  views.front = 102;
  EXPECT_FALSE(RunEdit(kEditItemDuplicate)) << "the path window in front";
}

// A handle selected with the upper and lower elements of its chain: the
// chain is copied once, with the handle, its copies parented as in the
// chain, and the copy's chain ends are the copies of the ends.
TEST_F(SceneEditCommands, DuplicateOfAnIKHandleWithItsChainCopiesTheChainOnce) {
  // The chain runs root, upper, middle, lower, while the handle stands outside it and knows it
  // only through its two ends. The root lies above the chain and must not be copied.
  Element* root = Added(kKindLight);
  Element* upper = Added(kKindLight, root);
  Element* middle = Added(kKindLight, upper);
  Element* lower = Added(kKindLight, middle);
  Element* handle = Added(kKindIKHandle);
  ASSERT_NE(handle, nullptr);
  Element_RenumberHierarchy();
  ChainEndsDouble ends;
  // The pair holds the lower end first, then the upper.
  ends.chains[handle] = {lower, upper};
  Selection_Add(handle);
  EXPECT_FALSE(RunEdit(kEditItemDuplicate)) << "no chain ends to re-point: the handle is not copied";
  IKChainEnds::Install(&ends);
  Selection_Add(upper);
  Selection_Add(lower);

  const std::vector<Element*> before = Scene();
  const int steps = undo_.steps;
  ASSERT_TRUE(RunEdit(kEditItemDuplicate));
  std::vector<Element*> copies;
  for (Element* e : Scene())
    if (std::find(before.begin(), before.end(), e) == before.end()) copies.push_back(e);
  // The middle element was never selected; it comes along because it lies between the ends. The
  // ends were selected and belong to the handle's chain as well, but are still copied once each.
  ASSERT_EQ(copies.size(), 4u) << "the handle and the three elements of its chain, each once";
  Element* handleCopy = nullptr;
  for (Element* c : copies)
    if (c->kind == kKindIKHandle) handleCopy = c;
  ASSERT_NE(handleCopy, nullptr);
  // Reads what the command set through the service for the new handle. If it set nothing, indexing
  // the map yields two null pointers, which the next assertions catch.
  const auto [lowerCopy, upperCopy] = ends.chains[handleCopy];
  ASSERT_NE(lowerCopy, nullptr);
  ASSERT_NE(upperCopy, nullptr);
  EXPECT_NE(lowerCopy, lower);
  EXPECT_NE(upperCopy, upper);
  EXPECT_EQ(Atlas::ObjectNodeParent(upperCopy), root) << "the upper copy under the upper's parent";
  // The middle copy is not recorded as an end, so it is reached by going up from the lower copy.
  auto* middleCopy = static_cast<Element*>(Atlas::ObjectNodeParent(lowerCopy));
  ASSERT_NE(middleCopy, nullptr);
  EXPECT_NE(middleCopy, middle);
  EXPECT_EQ(Atlas::ObjectNodeParent(middleCopy), upperCopy);
  EXPECT_EQ(Atlas::ObjectNodeParent(lower), middle) << "the original chain is untouched";
  EXPECT_EQ(ends.chains[handle], std::make_pair(lower, upper));
  for (Element* c : copies) EXPECT_TRUE(Element_IsSelected(c));
  EXPECT_EQ(undo_.steps, steps + 1);
  EXPECT_EQ(undo_.outsideStep, 0);
}

// Objects > Revert Groups reads the selected group's shading again from
// its model's object file; a file that no longer holds the group's FORM
// where it was read (rewritten shorter, or other bytes there) reverts
// nothing and raises nothing.
TEST_F(SceneEditCommands, RevertGroupsRereadsTheGroupAndSkipsAFormThatIsNoLongerThere) {
  ObjectsMenu_Install();
  // Returns whether the item was enabled, not whether a group was reverted. On a damaged file the
  // result is still true, and the count of applied shadings tells the outcome.
  const auto revert = [] {
    FWUserOp* op = App_FindEnabledCommand(kMenuObjects, 10);
    if (op) App_RunMenuCommand(op);
    return op != nullptr;
  };
  Element* modelFile = nullptr;
  Element* group = nullptr;
  ImportCube(&modelFile, &group);
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(revert()) << "no group selected";
  Selection_Add(modelFile);
  EXPECT_FALSE(revert()) << "a model file alone";
  Selection_Add(group);
  const int applied = owners_.shadingApplied;
  const int steps = undo_.steps;
  ASSERT_TRUE(revert());
  EXPECT_EQ(owners_.shadingApplied, applied + 1);
  EXPECT_EQ(undo_.steps, steps + 1);
  EXPECT_EQ(undo_.open, 0);

  // The object file the import made of the model.
  Atlas::FS_Locator spec;
  ModelFile_GetFileSpec(modelFile, &spec);
  FWDynamicString path;
  spec.GetPathText(path);
  const std::filesystem::path file(path.CString());
  // The offset of the group's FORM in the object file, recorded when it was read. The edits below
  // are all placed relative to it.
  std::int32_t position = 0;
  Element_GetDeformLinks(group, nullptr, nullptr, nullptr, &position);
  ASSERT_GT(position, 0);
  // The whole file is kept in memory, so each kind of damage starts from the good bytes and the
  // file can be put back as it was.
  const std::string kept = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  const auto rewrite = [&](const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  };
  rewrite(kept.substr(0, kept.size() / 2));
  ASSERT_TRUE(revert());
  EXPECT_EQ(owners_.shadingApplied, applied + 1) << "the FORM runs past the file's end";
  for (const char* other : {"CAMR", "\0\0\0\0"}) {
    std::string moved = kept;
    // A FORM begins with its four-character id and a four-byte length, so its type is at offset 8.
    // The length 4 is passed explicitly because the all-zero text would otherwise end at its first
    // byte.
    moved.replace(std::size_t(position) + 8, 4, other, 4);  // the FORM's type
    rewrite(moved);
    ASSERT_TRUE(revert());
    EXPECT_EQ(owners_.shadingApplied, applied + 1) << "no group FORM at the recorded place";
  }
  EXPECT_TRUE(alerts.alerts.empty()) << "a group not found is only counted";
  rewrite(kept);
  // Restoring the bytes is enough for the revert to work again, so the failed attempts left the
  // group's recorded place unchanged.
  ASSERT_TRUE(revert());
  EXPECT_EQ(owners_.shadingApplied, applied + 2) << "the file as it was";

  // A chunk inside the group's FORM claiming more than the FORM holds, and
  // then no file at all: each ends the revert with the read alert.
  std::string damaged = kept;
  // After the 12 bytes of the FORM's header comes the first chunk's id, which puts that chunk's
  // length at offset 16. It now claims 0x7ffffff0 bytes, far more than the FORM around it.
  damaged.replace(std::size_t(position) + 16, 4, "\x7f\xff\xff\xf0", 4);
  rewrite(damaged);
  ASSERT_TRUE(revert());
  std::filesystem::remove(file);
  ASSERT_TRUE(revert());
  EXPECT_EQ(owners_.shadingApplied, applied + 2);
  // One alert for the damaged chunk and one for the absent file; the attempts before them raised
  // none.
  ASSERT_EQ(alerts.alerts.size(), 2u);
  for (const auto& [kind, text] : alerts.alerts) EXPECT_NE(text.find("could not be read"), std::string::npos) << text;
  EXPECT_EQ(undo_.open, 0);
  EXPECT_EQ(undo_.open, 0);

  Project_State().open = false;
  EXPECT_FALSE(revert());
}

// A revert that fails on an error no read expects still closes its undo
// step: one left open would take every later edit into it.
TEST_F(SceneEditCommands, ARevertThatFailsUnexpectedlyLeavesNoUndoStepOpen) {
  ObjectsMenu_Install();
  Element* modelFile = nullptr;
  Element* group = nullptr;
  ImportCube(&modelFile, &group);
  ASSERT_NE(group, nullptr);
  Selection_Add(group);
  FWUserOp* op = App_FindEnabledCommand(kMenuObjects, 10);
  ASSERT_NE(op, nullptr);
  owners_.applyFails = true;
  // The exception must reach the caller unchanged, with the undo step closed on the way out.
  EXPECT_THROW(App_RunMenuCommand(op), std::bad_alloc);
  owners_.applyFails = false;
  EXPECT_EQ(undo_.open, 0);
}

// After the groups of two model files were read, each model's map files are
// looked for once; when that fails the revert posts no dialog refresh.
class MapFilesDouble : public RevertMapFileServices {
 public:
  bool ModelFile_FindMapFiles(Element* model, const Atlas::FS_Locator&) override {
    // Logged before the answer, so a failed search is counted as well.
    asked.push_back(model);
    return found;
  }
  std::vector<Element*> asked;
  bool found = true;
};

TEST_F(SceneEditCommands, RevertLooksForEachModelsMapFilesOnceAndAFailedSearchPostsNoRefresh) {
  ObjectsMenu_Install();
  Element *first = nullptr, *second = nullptr, *group1 = nullptr, *group2 = nullptr;
  ImportCube(&first, &group1, "one.fct");
  ImportCube(&second, &group2, "two.fct");
  ASSERT_TRUE(group1 && group2 && first != second);
  MapFilesDouble maps;
  RevertMapFiles::Install(&maps);
  // The second model's group is selected first, so the expected order can only come from the
  // selection and not from the order of import.
  Selection_Add(group2);
  Selection_Add(group1);
  // Empties the change queue while counting, so each call sees only what was posted since the last
  // one.
  const auto refreshes = [] {
    int n = 0;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) n += m.code == kChangeRefreshDialog;
    return n;
  };
  // Drops the messages the two imports posted, which could otherwise be taken for refreshes of the
  // revert.
  ChangeQueue_Clear();
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuObjects, 10));
  EXPECT_EQ(maps.asked, (std::vector<Element*>{second, first})) << "in the order their groups were selected";
  EXPECT_GT(refreshes(), 0);
  maps.found = false;
  maps.asked.clear();
  ASSERT_TRUE(shell_test::RunIfEnabled(kMenuObjects, 10));
  EXPECT_EQ(maps.asked.size(), 1u) << "the first failure ends the search";
  EXPECT_EQ(refreshes(), 0);
  // The double is local to this test, so it is taken out before it goes out of scope.
  RevertMapFiles::Install(nullptr);
}

}  // namespace
