// The scene creation and import commands in the started program: what each
// adds, the undo step it makes, the changes it posts, and what a failure on
// the way leaves.  The open-file questions are answered by a double.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/palettes/import_commands.h"
#include "animator/palettes/import_questions.h"
#include "animator/palettes/scene_creation_commands.h"
#include "animator/rigging/ik_handle_chain_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/hierarchy.h"
#include "animator/scene/selection.h"
#include "animator/scene/sound_element_services.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/layout/layout_entry.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/file_command_services.h"
#include "animator/shell/layout_row_services.h"
#include "animator/shell/module_guards.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/tool_pick_services.h"
#include "animator/text3d/text_tool_services.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/model_import_dialog_services.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_file_stream.h"
#include "started_program.h"

namespace {

namespace fs = std::filesystem;

// The questions: each model run answers the next batch, then Cancel.
class Questions : public ImportQuestionServices {
 public:
  // One scripted answer: `files` is what Run hands back, `asTheyAre` what the question says of
  // them afterwards. The tests fill it by position, as in `{{b, a}, false}`, so the order of the
  // two members matters.
  struct Batch {
    std::vector<std::string> files;
    bool asTheyAre = false;
  };
  // The script and the run count live in the owner, so they carry on from one question object to
  // the next. A Model holds a reference to its Questions and must not outlive it.
  class Model : public ModelFileQuestion {
   public:
    explicit Model(Questions& owner) : owner_(owner) {}
    bool Run(std::vector<Atlas::FS_Locator>& files) override {
      ++owner_.modelRuns;
      // An empty script is Cancel. The run was counted above, so the cancelled one is included:
      // two batches make `modelRuns` 3.
      if (owner_.batches.empty()) return false;
      // Copied, not referenced: the erase below destroys the front element.
      const Batch batch = owner_.batches.front();
      owner_.batches.erase(owner_.batches.begin());
      // The caller's list is replaced, whatever it held before.
      files.clear();
      for (const std::string& f : batch.files) files.emplace_back(f.c_str());
      asTheyAre_ = batch.asTheyAre;
      return true;
    }
    // Speaks for the batch last handed out; false until a run has taken one.
    bool TakesObjectFilesAsTheyAre() override { return asTheyAre_; }

   private:
    Questions& owner_;
    bool asTheyAre_ = false;
  };
  std::unique_ptr<ModelFileQuestion> NewModelFileQuestion() override { return std::make_unique<Model>(*this); }
  // An empty `merge` path is Cancel and leaves both outputs untouched.
  bool AskForMergeProject(Atlas::FS_Locator& file, bool& useParentNode) override {
    if (merge.empty()) return false;
    file = Atlas::FS_Locator(merge.c_str());
    useParentNode = mergeUnderParent;
    return true;
  }
  MotionQuestionAnswer AskForMotionFile(Atlas::FS_Locator&) override { return kMotionAskCancelled; }

  std::vector<Batch> batches;
  int modelRuns = 0;
  std::string merge;
  bool mergeUnderParent = false;
};

class SceneCommandsTest : public started_program::StartedProgram {
 protected:
  void SetUp() override {
    StartedProgram::SetUp();
    // Held in an optional so that its life is bounded by SetUp and TearDown: made before the
    // program starts, and reset after the application is deleted.
    translators_.emplace();  // as the program's entry starts them
    ASSERT_TRUE(Start()->Started());
    // New offers the model import: Cancel.
    ImportQuestions::Install(&questions_);
    // The path that New's file question is answered with.
    files_.next = (scratch_ / "scene.prj").string();
    Menu(1);
    ASSERT_TRUE(Project_State().open);
    // New has already put one import question, cancelled because no batch was set. Starting from
    // zero lets a test count its own command's runs alone.
    questions_.modelRuns = 0;
    // The program has no material, effector and IK handle kinds yet.
    const std::pair<std::int32_t, ElementKindRoutines*> kinds[] = {
        {kKindEffector, &effectors_}, {kKindMaterial, &materials_}, {kKindIKHandle, &handles_}};
    for (const auto& [kind, routines] : kinds) {
      if (Element_KindRoutines(kind)) continue;
      Element_SetKindRoutines(kind, routines);
      made_.push_back(kind);
    }
    // Drops what starting and New have posted, so that a test's own Drain begins with its command.
    Drain();
  }
  void TearDown() override {
    ImportQuestions::Install(nullptr);
    // What the stand-in kinds made goes before they do.
    for (std::int32_t kind : made_) {
      while (Element* e = Element_FirstOfKind(kind)) Element_RemoveFromScene(e, false);
      // The routines are members of this fixture, so the kind is unregistered while they are still
      // alive.
      Element_SetKindRoutines(kind, nullptr);
    }
    // The project is closed while the application still exists to carry out the command.
    Menu(5);
    if (FWHasApp()) FWDeleteApp();
    translators_.reset();
    StartedProgram::TearDown();
  }
  // Takes the waiting changes off the queue without acting on them and gives their codes in queue
  // order. They are gone afterwards: a test that needs them for several checks keeps the returned
  // list.
  static std::vector<std::int32_t> Drain() {
    std::vector<std::int32_t> codes;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) codes.push_back(m.code);
    return codes;
  }
  static int CountOfKind(std::int32_t kind) {
    int n = 0;
    for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) ++n;
    return n;
  }
  // The names come in the order of the kind's list, so comparing the whole vector checks order and
  // count as well as names.
  static std::vector<std::string> NamesOfKind(std::int32_t kind) {
    std::vector<std::string> names;
    for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) {
      FWDynamicString name;
      Element_GetName(e, name);
      names.push_back(name.CString());
    }
    return names;
  }
  // An object file of one group of one triangle.
  std::string WriteObjectFile(const std::string& name, const char* group) {
    TW_Translator model;
    model.SelectGroup(0);
    model.SetGroupName(group);
    // The comparisons give 0 or 1, so the corners are (0, 0, 0), (1, 0, 0) and (0, 1, 0).
    for (int i = 0; i < 3; ++i) model.SetPoint(i, i == 1, i == 2, 0);
    model.AddPolygon(0, {0, 1, 2}, BabelLib::Bab_ARGB{255, 255, 255, 255});
    const fs::path path = scratch_ / name;
    Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
    BabelLib::Fm_FactExporter().Export(model, out);
    // Callers import the file, or measure and cut it, as soon as they have its path, so the bytes
    // are pushed out first.
    out.Flush();
    return path.string();
  }
  // In list order, which is how the import test sees that files went in sorted and run after run.
  static std::vector<std::string> ModelFileNames() {
    std::vector<std::string> names;
    for (Element* e = Element_FirstOfKind(kKindModelFile); e; e = Element_NextOfKind(e)) {
      FWDynamicString name;
      Element_GetName(e, name);
      names.push_back(name.CString());
    }
    return names;
  }

  Questions questions_;
  std::optional<TranslatorModuleGuard> translators_;
  // Kinds the program does not make yet, stood in for by their bare records.
  element_records_test::TypedRoutines<EffectorElement> effectors_{kKindEffector};
  element_records_test::TypedRoutines<MaterialElement> materials_{kKindMaterial};
  element_records_test::TypedRoutines<IKHandleElement> handles_{kKindIKHandle};
  std::vector<std::int32_t> made_;
};

TEST_F(SceneCommandsTest, ANewMaterialAndANewLightAreOneUndoStepEach) {
  struct Case {
    void (*command)();
    std::int32_t kind;
  };
  for (const Case c : {Case{NewElementKind16Command, kKindMaterial}, Case{NewElementKind4Command, kKindLight}}) {
    SCOPED_TRACE(c.kind);
    // Counts are compared with what was there before, since a new project brings a light of its
    // own.
    const int before = CountOfKind(c.kind);
    const std::int32_t depth = Undo_Depth();
    c.command();
    EXPECT_EQ(CountOfKind(c.kind), before + 1);
    EXPECT_EQ(Undo_Depth(), depth + 1);
    // Taken before the undo below, whose own changes would otherwise be mixed with the command's.
    const std::vector<std::int32_t> codes = Drain();
    for (std::int32_t code : {kChangeHierarchy, kChangeRedrawViews})
      EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
    EXPECT_EQ(Selection_Count(), 0);
    // A single step must bring the count back, which shows that the creation was not spread over
    // several.
    Undo_PerformStep();
    EXPECT_EQ(CountOfKind(c.kind), before);
  }
}

// Gives no sound in two ways: by throwing while `fail` is set, and by returning null afterwards.
class ThrowingRecorder : public SoundCreationServices {
 public:
  Element* SoundElementCreate(std::int32_t mode, const char*) override {
    // `this->` is needed because the parameter hides the member. It is stored before the throw, so
    // a test can see that a failing call got here; -1 means it was never called.
    this->mode = mode;
    if (fail) throw std::runtime_error("no sound device");
    return nullptr;
  }
  std::int32_t mode = -1;
  bool fail = true;
};

TEST_F(SceneCommandsTest, ARecordingThatFailsOrIsCancelledAddsNothing) {
  ThrowingRecorder recorder;
  SoundCreation::Install(&recorder);
  const std::int32_t depth = Undo_Depth();
  // The exception has to be dealt with inside the command; one that escaped would fail the test at
  // this call.
  NewSoundRecordingCommand();
  EXPECT_EQ(recorder.mode, kSoundFromRecording);
  // From here the double returns null without throwing, which is the cancelled recording.
  recorder.fail = false;
  NewSoundRecordingCommand();
  SoundCreation::Install(nullptr);
  EXPECT_EQ(CountOfKind(kKindSound), 0);
  EXPECT_EQ(Undo_Depth(), depth);
}

class PickTrace : public ToolPickServices {
 public:
  void DragState_Reset() override {}
  void DragState_Restore() override {}
  void PickToolList_Fill(PickToolList) override {}
  void PickToolList_Clear(PickToolList) override {}
  void CameraDialog_ClearPendingPick() override {}
  void PickStateReset() override { ++resets; }
  int resets = 0;
};

TEST_F(SceneCommandsTest, AToolCommandTogglesItsModeAndRestoresThePreviousOne) {
  // The program's own service is kept and put back at the end, because the trace is a local
  // object.
  ToolPickServices* program = ToolPicks::Get();
  PickTrace picks;
  ToolPicks::Install(&picks);
  ToolSelectKind130Command();
  EXPECT_EQ(App_ToolState().current, 130);
  ToolSelectKind120Command();
  EXPECT_EQ(App_ToolState().current, 120);
  // Choosing the mode that is already current leaves it: 130, then 120, then 120 again gives 130.
  ToolSelectKind120Command();
  EXPECT_EQ(App_ToolState().current, 130) << "the previous mode comes back";
  EXPECT_EQ(picks.resets, 0);
  ToolSelectKind220Command();
  EXPECT_EQ(App_ToolState().current, 220);
  // Mode 220 resets the pick state once, where the three commands before it did so not at all.
  EXPECT_EQ(picks.resets, 1);
  ToolPicks::Install(program);
}

class Chains : public IKHandleChainServices {
 public:
  // The number collected is simply the size of the selection, so an empty selection stands for a
  // chain with nothing in it.
  std::int32_t IKHandleListRebuild() override { return Selection_Count(); }
  bool IKHandleSetupFromList(Element* handle) override {
    // Remembered even when the setup is made to fail. After a failure the handle has been removed,
    // so the pointer may be compared with null but not followed.
    set = handle;
    return succeed;
  }
  void IKHandleListClear() override { ++clears; }
  Element* set = nullptr;
  bool succeed = true;
  int clears = 0;
};

TEST_F(SceneCommandsTest, ANewIKHandleIsSelectedAloneAndAFailedChainLeavesNone) {
  Chains chains;
  IKHandleChains::Install(&chains);
  // The double merely counts the selection, so the light that the project already has will do as
  // the chain's end.
  Element* end = Element_FirstOfKind(kKindLight);
  ASSERT_NE(end, nullptr);
  Selection_Add(end);
  chains.succeed = false;
  NewIKHandleCommand();
  // The setup was reached, so a handle had been made by then; the next check shows that it was
  // taken away again.
  EXPECT_NE(chains.set, nullptr);
  EXPECT_EQ(CountOfKind(kKindIKHandle), 0);
  // The collected list is cleared on the failing road too, and once more after the success below,
  // which makes 2.
  EXPECT_EQ(chains.clears, 1);

  chains.succeed = true;
  const std::int32_t depth = Undo_Depth();
  NewIKHandleCommand();
  EXPECT_EQ(CountOfKind(kKindIKHandle), 1);
  // An assertion, because the next line follows the head of the selection. The light selected
  // earlier must have given way to the handle.
  ASSERT_EQ(Selection_Count(), 1);
  EXPECT_EQ(Selection_Head()->element, Element_FirstOfKind(kKindIKHandle));
  EXPECT_EQ(Undo_Depth(), depth + 1);
  EXPECT_EQ(chains.clears, 2);

  // Nothing collected: no handle is made.
  Selection_Clear();
  // Set back to null so that a null after the command proves the setup was not called this time.
  chains.set = nullptr;
  NewIKHandleCommand();
  EXPECT_EQ(chains.set, nullptr);
  EXPECT_EQ(CountOfKind(kKindIKHandle), 1);
  IKHandleChains::Install(nullptr);
}

TEST_F(SceneCommandsTest, AMergeUnderAParentMakesAnEffectorNamedAfterTheFile) {
  const std::string other = (scratch_ / "other.prj").string();
  // The file is written from the scene now open, so it holds the same lights; merging it back must
  // double them, as 1 light becomes 2.
  ASSERT_EQ(WriteProjectFile(Atlas::FS_Locator(other.c_str()), FWDynamicString("")), ProjectWriteResult::kWritten);
  const int lights = CountOfKind(kKindLight);
  questions_.merge = other;
  questions_.mergeUnderParent = true;
  const std::int32_t depth = Undo_Depth();
  FileCommands::Get()->Merge_RunCommand();
  // The parent takes the file name with its extension but without its folder.
  EXPECT_EQ(NamesOfKind(kKindEffector), std::vector<std::string>{"other.prj"});
  Element* parent = Element_FirstOfKind(kKindEffector);
  ASSERT_NE(parent, nullptr);
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(parent->kindData.boxCorner[axis], -0.5) << axis;
  EXPECT_EQ(CountOfKind(kKindLight), 2 * lights);
  // The parent and everything merged beneath it are one step together.
  EXPECT_EQ(Undo_Depth(), depth + 1);
  const std::vector<std::int32_t> codes = Drain();
  const std::vector<std::int32_t> merged = {kChangeCurrentTime, kChangeHierarchy, kChangeLights, kChangeRedrawViews,
                                            kChangeUndoStepClosed, kChangeProject, kChangeRebuildMenu};
  // Each search starts where the last one matched, so the codes must come in this order, though
  // others may stand between them. Once one is missing, `at` stays at the end and the later ones
  // fail as well.
  auto at = codes.begin();
  for (std::int32_t code : merged) {
    at = std::find(at, codes.end(), code);
    EXPECT_NE(at, codes.end()) << "code " << code << " in its order";
  }
}

TEST_F(SceneCommandsTest, AnUnreadableMergeUnderAParentLeavesNoParentBehind) {
  const std::string broken = (scratch_ / "broken.prj").string();
  std::ofstream(broken, std::ios::binary) << "FORM\x00\x00\x00\x04" "AMSU" "garbage";
  questions_.merge = broken;
  questions_.mergeUnderParent = true;
  // Only the counts before and after are compared, so it does not matter whether the parent is
  // never made or is made and removed again.
  const int effectors = CountOfKind(kKindEffector);
  FileCommands::Get()->Merge_RunCommand();
  EXPECT_EQ(CountOfKind(kKindEffector), effectors);
  const std::vector<std::int32_t> codes = Drain();
  // The failure's codes, and none of a merge's own.
  for (std::int32_t code : {kChangeSceneBounds, kChangeLayoutSelection, kChangeLayout29})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  EXPECT_EQ(std::find(codes.begin(), codes.end(), kChangeLights), codes.end());
}

// The importer's options and report: which files they were asked for.
class ImportDialogTrace : public ModelImportDialogServices {
 public:
  // Accepts at once and notes the file count. The vector's length tells how often the dialog was
  // asked for, its values for how many files.
  bool RunImportOptionsDialog(BabelLib::Bab_Importer&, int fileCount) override {
    optionCounts.push_back(fileCount);
    return true;
  }
  bool ImportOptionsForArt(BabelLib::Bab_Importer&, int) override { return true; }
  bool ConfirmIgnoredArt(const std::vector<std::string>&) override { return true; }
  bool ShowImportReport(int fileCount) override {
    reportCounts.push_back(fileCount);
    return true;
  }
  std::vector<int> optionCounts, reportCounts;
};

TEST_F(SceneCommandsTest, ModelFilesAreImportedInSortedOrderRunAfterRunInOneUndoStep) {
  // The batch below names b before a, so a sorted result cannot come from the order in which the
  // files were chosen.
  const std::string b = WriteObjectFile("b.fac", "bee"), a = WriteObjectFile("a.fac", "ay");
  const std::string c = WriteObjectFile("c.fac", "sea");
  // Two translated in one run, then one taken as it is.
  questions_.batches = {{{b, a}, false}, {{c}, true}};
  ModelImportDialogServices* program = ModelImportDialogs::Get();
  ImportDialogTrace dialogs;
  ModelImportDialogs::Install(&dialogs);
  const std::int32_t depth = Undo_Depth();
  FileCommands::Get()->ModelImport_RunCommand();
  ModelImportDialogs::Install(program);
  // Two batches and the Cancel that ends the command make three runs.
  EXPECT_EQ(questions_.modelRuns, 3) << "asked again after each run, until Cancel";
  // One entry with the value 2: the run of two translated files asked once, and the file taken as
  // it is did not ask.
  EXPECT_EQ(dialogs.optionCounts, std::vector<int>{2}) << "the options once, for the first file of the batch";
  // A translated file is imported from a new object file, a.fac as a_fac.fac, while c.fac keeps
  // its name. It stands last because it came in the second run, not through sorting.
  EXPECT_EQ(ModelFileNames(), (std::vector<std::string>{"a_fac.fac", "b_fac.fac", "c.fac"}));
  EXPECT_TRUE(fs::exists(scratch_ / "a_fac.fac"));
  EXPECT_FALSE(fs::exists(scratch_ / "c_fac.fac")) << "an object file taken as it is is not translated";
  EXPECT_EQ(Undo_Depth(), depth + 1);
  Undo_PerformStep();
  EXPECT_EQ(CountOfKind(kKindModelFile), 0) << "one undo takes the whole command back";
}

// New offers the model import: cancelled at once, it leaves no undo step,
// which the program would count as an edit (Quit would then ask to save).
TEST_F(SceneCommandsTest, AnImportCancelledAtOnceLeavesTheProjectUnchanged) {
  questions_.batches = {};
  // Messages still waiting are handled before the count is set to zero, so that what they add to
  // it is not put down to the command.
  App_ProcessAllChangeMessages();
  Project_State().changeCount = 0;
  const std::int32_t depth = Undo_Depth();
  FileCommands::Get()->ModelImport_RunCommand();
  // The count is read only after the command's messages have been handled, since handling them is
  // what could raise it.
  App_ProcessAllChangeMessages();
  EXPECT_EQ(questions_.modelRuns, 1);
  EXPECT_EQ(Undo_Depth(), depth);
  EXPECT_EQ(Project_State().changeCount, 0);
}

// Files chosen but every one refused: the user was told, and the project is
// as it was (Quit asks nothing).
TEST_F(SceneCommandsTest, AnImportWhoseFilesAreAllRefusedLeavesTheProjectUnchanged) {
  const std::string whole = WriteObjectFile("cut.fac", "cut");
  const std::uintmax_t size = fs::file_size(whole);
  // Half of a valid object file: it exists and begins properly, so the refusal has to come from
  // reading it.
  fs::resize_file(whole, size / 2);
  std::ofstream(scratch_ / "notes.txt") << "no model in here\n";
  // One batch for each road: the cut file is taken as it is, the text file has to go through
  // translation.
  const Questions::Batch batches[] = {{{whole}, true}, {{(scratch_ / "notes.txt").string()}, false}};
  for (const Questions::Batch& batch : batches) {
    SCOPED_TRACE(batch.files[0]);
    questions_.batches = {batch};
    // Cleared for each case, or the first refusal's alert would satisfy the check in the second.
    feedback_.alerts.clear();
    App_ProcessAllChangeMessages();
    Project_State().changeCount = 0;
    const std::int32_t depth = Undo_Depth();
    FileCommands::Get()->ModelImport_RunCommand();
    App_ProcessAllChangeMessages();
    EXPECT_FALSE(feedback_.alerts.empty()) << "the refusal is said";
    EXPECT_EQ(CountOfKind(kKindModelFile), 0);
    EXPECT_EQ(Undo_Depth(), depth);
    EXPECT_EQ(Project_State().changeCount, 0);
  }
}

// A second New closes the open project before it offers the import: the
// layout lets go of the closed project's rows with its elements, so the
// model imported then is placed among rows of the new project only, and
// the project written after it has nothing left to save.
TEST_F(SceneCommandsTest, NewOverAProjectWithRowsImportsIntoRowsOfTheNewProjectOnly) {
  // Without rows from the first project there would be nothing to let go of, and the row check
  // below would prove nothing.
  ASSERT_GT(Layout_RowCount(), 0) << "the first project's elements have rows";
  const std::string model = WriteObjectFile("a.fac", "ay");
  // Meant for the import that New itself offers, so it is set before the menu command.
  questions_.batches = {{{model}, true}};
  files_.next = (scratch_ / "second.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  EXPECT_EQ(ModelFileNames(), std::vector<std::string>{"a.fac"});
  App_ProcessAllChangeMessages();
  EXPECT_EQ(Project_State().changeCount, 0) << "the new project was written with its model: nothing left to save";
  LayoutModel* layout = Layout_Model();
  ASSERT_NE(layout, nullptr);
  std::vector<Element*> scene;
  // The row objects are looked up by address in this list and not followed, so the check works
  // even for a row whose element is gone.
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) scene.push_back(e);
  // Rows are numbered from 1, so `rowCount` itself is included. Rows without a head cell or an
  // object are passed over.
  for (std::int32_t r = 1; r <= layout->grid.rowCount; ++r) {
    LayoutCell* head = LayoutModel_RowHead(layout, r);
    if (head && head->object) {
      EXPECT_NE(std::find(scene.begin(), scene.end(), head->object), scene.end()) << "row " << r;
    }
  }
}

class TextToolDouble : public TextToolServices {
 public:
  // An empty `written` is Cancel; otherwise it is the path of a file that the test has already put
  // on disk.
  bool TextToolCommand(Atlas::FS_Locator& objectFile) override {
    if (written.empty()) return false;
    objectFile = Atlas::FS_Locator(written.c_str());
    return true;
  }
  std::string written;
};

TEST_F(SceneCommandsTest, TheTextToolsObjectFileIsImportedAsOneUndoStep) {
  TextToolDouble tool;
  TextTool::Install(&tool);
  const std::int32_t depth = Undo_Depth();
  TextToolImportCommand();  // cancelled
  EXPECT_EQ(Undo_Depth(), depth);
  tool.written = WriteObjectFile("text.fac", "hello");
  TextToolImportCommand();
  // The double is a local object, so it is taken out as soon as the second command has run.
  TextTool::Install(nullptr);
  EXPECT_EQ(ModelFileNames(), std::vector<std::string>{"text.fac"});
  EXPECT_EQ(Undo_Depth(), depth + 1);
  const std::vector<std::int32_t> codes = Drain();
  for (std::int32_t code : {kChangeHierarchy, kChangeElementChannels, kChangeRebuildMenu, kChangeProject})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  Undo_PerformStep();
  EXPECT_EQ(CountOfKind(kKindModelFile), 0);
}

// The layout window shows no rows: the model still goes into the undo step.
TEST_F(SceneCommandsTest, AModelImportedWhileTheLayoutHasNoRowsIsUndoneByOneUndo) {
  LayoutRowServices* program = LayoutRows::Get();
  // With no row services installed the import cannot lean on the layout. They come back before the
  // undo, so it is the recording of the step that is tested without rows.
  LayoutRows::Install(nullptr);
  questions_.batches = {{{WriteObjectFile("m.fac", "em")}, true}};
  FileCommands::Get()->ModelImport_RunCommand();
  LayoutRows::Install(program);
  ASSERT_EQ(CountOfKind(kKindModelFile), 1);
  const std::vector<std::int32_t> codes = Drain();
  EXPECT_NE(std::find(codes.begin(), codes.end(), kChangeElementChannels), codes.end());
  // One undo must remove the model, so the step was recorded although no row was made for it.
  Undo_PerformStep();
  EXPECT_EQ(CountOfKind(kKindModelFile), 0);
}

}  // namespace
