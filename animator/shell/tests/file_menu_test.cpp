/*
 * Runs the File and Recent menu commands of the shell without a user and checks what they leave
 * behind: files on disk, alerts, questions, the project state and the output name. The fixture
 * installs doubles for the menu state and the output settings, and a test scripts the answers of
 * dialogs and alerts before it sends a command. Failures come from a project form that throws,
 * from a limit on file size or from an importer that throws. Menu state, output settings,
 * importer, recent list and project forms are reached through global hooks, so a test must undo
 * whatever the fixture does not.
 */
#include "animator/shell/file_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "animator/files/project_forms.h"
#include "animator/files/project_open_services.h"
#include "animator/files/project_state.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/default_output_services.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/recent_files.h"
#include "animator/shell/scene_import_services.h"
#include "animator/shell/tests/menu_test_support.h"
#include "animator/shell/tests/project_test_support.h"
#include "base/env_exception.h"
#include "base/files/fs_exceptions.h"
#include "base/tests/file_size_limit.h"
#include "framework/menu_manager.h"
#include "framework/op_menu.h"
#include "framework/window_system.h"

namespace {

namespace fs = std::filesystem;
using Atlas::FS_Locator;
using Bytes = std::vector<char>;

// Keeps the output name in a plain string. It starts as "render.mov" so that a test can tell a
// name that was cleared (Save As) from one left alone (a copy, or a save that failed).
class OutputSettings : public DefaultOutputServices {
 public:
  void DefaultOutput_GetFileName(FWString& out) override { out = name.c_str(); }
  void DefaultOutput_SetFileName(const FWString& in) override { name = in.CString(); }
  std::string name = "render.mov";
};

// An importer that fills nothing in and answers `result`.
class SceneImporter : public SceneImportServices {
 public:
  // The comma operator counts the call first and then yields `result`, so a count of 0 proves that
  // the importer was never reached.
  bool ImportFbxScene(const FS_Locator&, bool, bool) override { return ++imports, result; }
  bool ImportLightWaveScene(const FS_Locator&, const FS_Locator&) override { return ++imports, result; }
  bool IsLightWaveScene(const FS_Locator&) override { return false; }
  int imports = 0;
  bool result = true;
};

// The doubles are members and are installed by address. TearDown runs before the fixture is
// destroyed, so the hooks are cleared while the objects behind them still exist.
class FileMenu : public shell_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    shell_test::ProgramMenus_Install(&state);
    DefaultOutput::Install(&output);
    // The recent list outlives a single test. It is emptied here and again in TearDown, so that
    // counts such as the one after Save As start from zero.
    RecentList_Get().entries.clear();
  }
  void TearDown() override {
    RecentList_Get().entries.clear();
    DefaultOutput::Install(nullptr);
    SceneImports::Install(nullptr);
    shell_test::ProgramMenus_Remove();
    ProjectTest::TearDown();
  }
  // Items as the tests use them: 1 New, 2 Open, 9 Save, 10 Save As, 11 Save a Copy. With
  // kMenuRecent the item is the position in the recent list, counted from 1.
  void Run(std::int16_t item, std::int16_t menu = kMenuFile) { FileMenu_Command(menu, item); }
  // A saved project, opened.
  std::string OpenSaved(const std::string& name) {
    const std::string path = Project(name);
    FS_Locator file(path.c_str());
    file.SetKind(kProjectFileType);
    EXPECT_TRUE(App_OpenAsProject(file));
    // Drops alerts raised by the opening, so that LastAlert and the checks for an empty list see
    // only those of the command under test.
    alerts.alerts.clear();
    return path;
  }
  // A missing file reads as no bytes rather than as an error, so a test that must tell missing
  // from empty also needs fs::exists.
  static Bytes Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Writes of the project fail with a write error from here on.
  static void FailWrites() {
    // The writer throws from inside the save, once the command is already under way. It stays
    // registered until ProjectForms_Reset, which a test calls when a later save has to succeed.
    ProjectForms_Register(
        Atlas::MakeFourCC("rndr"), [](Atlas::Strm_Stream&) { throw Atlas::FS_WriteErrorX(); }, nullptr);
  }
  // An FBX scene file in the scratch folder.
  FS_Locator FbxScene() {
    scene = folder_ / "model.fbx";
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // the locator is handed out.
    std::ofstream(scene) << "fbx bytes";
    FS_Locator file(scene.c_str());
    file.SetKind(kFileTypeFbx);
    return file;
  }
  // Answers an empty string when there was no alert, so a comparison with an expected text fails
  // normally instead of reading the back of an empty vector.
  std::string LastAlert() { return alerts.alerts.empty() ? "" : alerts.alerts.back().second; }

  shell_test::MenuStateDouble state;
  OutputSettings output;
  // SetUp does not install this one. A test that imports installs it, or a local class of its own,
  // and TearDown clears the hook.
  SceneImporter importer;
  fs::path scene;
};

TEST_F(FileMenu, NewNamesTheProjectAndWritesItAtOnce) {
  dialog_.answer = (folder_ / "fresh.prj").string();
  Run(1);
  EXPECT_EQ(dialog_.titles, std::vector<std::string>{AlertText(25115, 1)});
  EXPECT_EQ(dialog_.defaultNames, std::vector<std::string>{AlertText(30000, 10)});
  EXPECT_EQ(OpenLeaf(), "fresh.prj");
  EXPECT_EQ(Project_State().changeCount, 0);
  const Bytes bytes = Read(folder_ / "fresh.prj");
  // The cast is needed because 0x94 (148) does not fit a signed char and braces refuse a narrowing
  // conversion; 0x11 fits as it is.
  const Bytes head{'v', 'r', 's', 'n', 0, 0, 0, 2, 0x11, char(0x94)};
  // Must stop the test when it fails, because the next check reads ten bytes from the start
  // without looking at the size.
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), head);
}

TEST_F(FileMenu, NewLeavesNoFileWhenItsDialogIsCancelledOrItsFirstWriteFails) {
  // No answer has been set yet, so the name dialog counts as cancelled and New must stop before it
  // creates anything.
  Run(1);
  EXPECT_FALSE(Project_State().open);
  EXPECT_TRUE(fs::is_empty(folder_));

  FailWrites();
  dialog_.answer = (folder_ / "fresh.prj").string();
  Run(1);
  EXPECT_EQ(LastAlert(), AlertText(25102, 176));
  EXPECT_FALSE(fs::exists(folder_ / "fresh.prj"));
  // The project stays open and changed, so that Save can try again.
  EXPECT_EQ(OpenLeaf(), "fresh.prj");
  EXPECT_GT(Project_State().changeCount, 0);
}

TEST_F(FileMenu, SaveRewritesTheFileAndWithAltAsksFirstEvenWithoutChanges) {
  const std::string path = OpenSaved("scene.prj");
  // (The opened project gained a camera, so the first save differs.)
  Run(9);
  const Bytes before = Read(path);
  // With the file gone, equal bytes can only come from a fresh write. A Save that skipped an
  // unchanged project would leave nothing to read here.
  fs::remove(path);
  Run(9);
  EXPECT_TRUE(alerts.questions.empty());
  EXPECT_EQ(Read(path), before);
  EXPECT_EQ(Project_State().changeCount, 0);

  ws->InjectKeyDown(FWKey::kAlt);
  // Cancel ends the command at the question, so the single question is the whole effect of Save
  // with Alt held.
  alerts.answer = kAnswerCancel;
  Run(9);
  EXPECT_EQ(alerts.questions.size(), 1u);
  ws->InjectKeyUp(FWKey::kAlt);
}

// Covers Save, Save a Copy and Save As. The empty list of titles shows that the last two give up
// before they even ask for a name.
TEST_F(FileMenu, WithNoProjectSaveWritesNothing) {
  Run(9);
  Run(11);
  Run(10);
  EXPECT_TRUE(fs::is_empty(folder_));
  EXPECT_TRUE(dialog_.titles.empty());
  EXPECT_TRUE(alerts.questions.empty());
}

TEST_F(FileMenu, SaveAsMovesTheProjectToTheNewFileWithoutTheOldOutputName) {
  OpenSaved("scene.prj");
  dialog_.answer = (folder_ / "other.prj").string();
  Run(10);
  EXPECT_EQ(dialog_.defaultNames, std::vector<std::string>{"scene.prj"});
  EXPECT_EQ(OpenLeaf(), "other.prj");
  EXPECT_TRUE(fs::exists(folder_ / "other.prj"));
  EXPECT_EQ(output.name, "");
  // SetUp emptied the list, so opening scene.prj and saving it as other.prj have left one entry
  // between them, not two.
  ASSERT_EQ(RecentList_Count(), 1);
}

TEST_F(FileMenu, AFailedOrCancelledSaveAsKeepsTheProjectItsFileAndTheOutputName) {
  const std::string path = OpenSaved("scene.prj");
  const Bytes before = Read(path);
  // Makes sure there is a change to lose, so that a count above zero after the failed save means
  // something.
  ++Project_State().changeCount;
  dialog_.answer = (folder_ / "other.prj").string();
  FailWrites();
  Run(10);
  EXPECT_EQ(LastAlert(), AlertText(25102, 176));
  EXPECT_FALSE(fs::exists(folder_ / "other.prj"));
  EXPECT_EQ(Read(path), before);
  EXPECT_EQ(OpenLeaf(), "scene.prj");
  EXPECT_GT(Project_State().changeCount, 0);
  EXPECT_EQ(output.name, "render.mov");

  // Second half: the reset removes the failing writer, and the new one throws a user cancel in the
  // middle of the write. Unlike a write error this must stay silent, but it has to leave just as
  // little behind.
  ProjectForms_Reset();
  ProjectForms_Register(
      Atlas::MakeFourCC("rndr"), [](Atlas::Strm_Stream&) { throw User_KeyCancelX(); }, nullptr);
  alerts.alerts.clear();
  Run(10);
  EXPECT_TRUE(alerts.alerts.empty());
  EXPECT_FALSE(fs::exists(folder_ / "other.prj"));
  EXPECT_EQ(output.name, "render.mov");
}

TEST_F(FileMenu, SaveACopyLeavesTheProjectAsItWas) {
  OpenSaved("scene.prj");
  // A count of 3 shows both possible mistakes: a copy that marks the project as saved would give
  // 0, and one that counts as a change would give 4.
  Project_State().changeCount = 3;
  dialog_.answer = (folder_ / "copy.prj").string();
  Run(11);
  EXPECT_EQ(dialog_.defaultNames, std::vector<std::string>{"Copy of scene.prj"});
  EXPECT_TRUE(fs::exists(folder_ / "copy.prj"));
  EXPECT_EQ(OpenLeaf(), "scene.prj");
  EXPECT_EQ(Project_State().changeCount, 3);
  EXPECT_EQ(output.name, "render.mov");
}

TEST_F(FileMenu, OpeningATextFileThatIsNoProjectTakesTheImportRoadAndEndsWithNoProject) {
  const fs::path notes = folder_ / "notes.txt";
  std::ofstream(notes) << "just some words";
  dialog_.openAnswer = notes.string();
  dialog_.answer = (folder_ / "notes.prj").string();
  // Two dialogs take part: `openAnswer` picks the file and `answer` names the project to be made
  // from it. The name offered keeps the stem and changes the extension, notes.txt becoming
  // notes.prj.
  Run(2);
  EXPECT_EQ(dialog_.defaultNames, std::vector<std::string>{"notes.prj"});
  EXPECT_FALSE(Project_State().open);
  EXPECT_FALSE(fs::exists(folder_ / "notes.prj"));
  EXPECT_EQ(Element_ListHead(), nullptr);
}

TEST_F(FileMenu, OpenAsksToSaveAChangedProjectAndCancelKeepsIt) {
  const std::string other = Project("other.prj");
  OpenSaved("scene.prj");
  ++Project_State().changeCount;
  dialog_.openAnswer = other;
  alerts.answer = kAnswerCancel;
  Run(2);
  EXPECT_EQ(alerts.questions.size(), 1u);
  EXPECT_EQ(OpenLeaf(), "scene.prj");
  // The second answer lets Open go on, so the same command now replaces the changed project.
  alerts.answer = kAnswerSecond;
  Run(2);
  EXPECT_EQ(OpenLeaf(), "other.prj");
}

TEST_F(FileMenu, AnUnreadableProjectIsNamedInTheAlertAndLeavesNoProject) {
  const std::string path = Project("cut.prj");
  Bytes bytes = Read(path);
  // Cutting three bytes off the end leaves the beginning intact, so the file still starts like a
  // project and fails only further in.
  bytes.resize(bytes.size() - 3);
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  dialog_.openAnswer = path;
  Run(2);
  EXPECT_FALSE(Project_State().open);
  EXPECT_NE(LastAlert().find("cut.prj"), std::string::npos) << LastAlert();
  EXPECT_EQ(Read(path), bytes);
  // With no project open, Save must not write to the file that failed to load; its shortened bytes
  // have to stay as they are.
  Run(9);
  EXPECT_EQ(Read(path), bytes);
}

TEST_F(FileMenu, ACancelledImportLeavesNoProjectAndTheSceneFileAlone) {
  SceneImports::Install(&importer);
  const FS_Locator file = FbxScene();
  EXPECT_FALSE(ImportSceneAsProject(file));
  EXPECT_EQ(dialog_.defaultNames, std::vector<std::string>{"model.prj"});
  // The project name is asked for before the scene is read, so cancelling that dialog means the
  // importer is never called.
  EXPECT_EQ(importer.imports, 0);
  EXPECT_FALSE(Project_State().open);
  Run(9);
  EXPECT_EQ(Read(scene), (Bytes{'f', 'b', 'x', ' ', 'b', 'y', 't', 'e', 's'}));
}

TEST_F(FileMenu, AFailedWriteOfAnImportIsShownAndTheNextSaveGoesToTheChosenProjectFile) {
  SceneImports::Install(&importer);
  const FS_Locator file = FbxScene();
  dialog_.answer = (folder_ / "model.prj").string();
  FailWrites();
  // Still true although the write failed: the scene was imported and the project is open, and the
  // failure shows only in the alert and the change count.
  EXPECT_TRUE(ImportSceneAsProject(file));
  EXPECT_EQ(LastAlert(), AlertText(25102, 176));
  EXPECT_EQ(OpenLeaf(), "model.prj");
  EXPECT_GT(Project_State().changeCount, 0);
  EXPECT_EQ(output.name, "render.mov");

  // Lifts the write failure, so the Save below can show which file the project belongs to:
  // model.prj and not the FBX scene it came from.
  ProjectForms_Reset();
  Run(9);
  EXPECT_TRUE(fs::exists(folder_ / "model.prj"));
  EXPECT_EQ(Read(scene), (Bytes{'f', 'b', 'x', ' ', 'b', 'y', 't', 'e', 's'}));
}

TEST_F(FileMenu, TheRecentMenuShowsAPlaceholderOrItsEntriesWithGoneFilesDisabled) {
  FWOpMenu* recent = dynamic_cast<FWOpMenu*>(FWGetMenuRoot()->FindByCommand(MenuCommandNumber(129, 3), nullptr));
  ASSERT_NE(recent, nullptr);
  // The menu is built from the recent list at this moment, so it has to be built again after the
  // entries change. Whether an item is enabled is settled later, item by item, in App_MenuUpdate.
  BuildRecentProjectsMenu();
  ASSERT_EQ(recent->CountItems(), 1);
  FWUserOp* placeholder = recent->FirstItem();
  App_MenuUpdate(placeholder);
  EXPECT_EQ(placeholder->command, MenuCommandNumber(kMenuRecent, 0));
  EXPECT_TRUE(placeholder->flags & kOpDisabled);
  EXPECT_STREQ(placeholder->text.CString(), AlertText(25200, 3).c_str());

  const std::string kept = Project("kept.prj");
  // Items keep the order of the list: the first is the missing file, and `gone->next` is the one
  // that can be opened.
  RecentList_Get().entries = {FS_Locator((folder_ / "gone.prj").c_str()), FS_Locator(kept.c_str())};
  BuildRecentProjectsMenu();
  ASSERT_EQ(recent->CountItems(), 2);
  FWUserOp* gone = recent->FirstItem();
  App_MenuUpdate(gone);
  App_MenuUpdate(gone->next);
  EXPECT_TRUE(gone->flags & kOpDisabled);
  EXPECT_FALSE(gone->next->flags & kOpDisabled);
  App_RunMenuCommand(gone->next);
  EXPECT_EQ(OpenLeaf(), "kept.prj");
}


// A save cut short by a full disk leaves the old file whole and the project
// changed, so that nothing is forgotten.
TEST_F(FileMenu, ASaveCutShortByAFullDiskKeepsTheOldFileAndTheChanges) {
  const std::string path = OpenSaved("scene.prj");
  const Bytes before = Read(path);
  Project_State().changeCount = 2;
  {
    // A project starts with ten bytes of header, as the test of New shows, so a limit of 8 cuts
    // the write short. The braces end the limit before the checks run.
    FileSizeLimit limit(8);
    Run(9);
  }
  EXPECT_EQ(Read(path), before);
  EXPECT_TRUE(Project_State().open);
  EXPECT_GT(Project_State().changeCount, 0);
  EXPECT_FALSE(alerts.alerts.empty());
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
  // Only scene.prj was ever put in the folder, so a second entry could only be a leftover of the
  // failed save.
  EXPECT_EQ(files, 1u) << "a temporary file was left beside the project";
}

// Files that are no projects, chosen through Open: nothing opens, nothing
// is written, and each file keeps its bytes.
TEST_F(FileMenu, OpeningAFolderAnEmptyOrAGarbledFileLeavesNoProject) {
  SceneImports::Install(&importer);
  struct Case {
    const char* name;
    const char* contents;  // null: a folder
  };
  // noise.prj begins with the same four letters as a real project, so a matching tag alone must
  // not be enough. No contents hold a zero byte, because both the stream output and strlen below
  // would stop there.
  const Case cases[] = {{"folder.prj", nullptr}, {"empty.prj", ""}, {"noise.prj", "vrsn\xff\xff\xff\xff"},
                        {"noise.bin", "\x01\x02garbled"}, {"folder", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = folder_ / c.name;
    if (c.contents)
      std::ofstream(p, std::ios::binary) << c.contents;
    else
      fs::create_directory(p);
    dialog_.openAnswer = p.string();
    // Keeps the name dialog cancelled, should a file be taken for something to import.
    dialog_.answer.clear();
    Run(2);
    EXPECT_FALSE(Project_State().open);
    EXPECT_EQ(Element_ListHead(), nullptr);
    EXPECT_EQ(importer.imports, 0);
    if (c.contents) {
      EXPECT_EQ(Read(p), Bytes(c.contents, c.contents + std::strlen(c.contents)));
    }
    Run(9);
    EXPECT_FALSE(Project_State().open);
  }
}


// Save As and Save a Copy onto a folder, or onto a file when the disk fills
// up: the target and the project's own file keep their bytes, the project
// its file and its changes, and no temporary file stays behind.
TEST_F(FileMenu, AFailedSaveAsOrCopyLeavesTheTargetAndTheProjectAsTheyWere) {
  const std::string path = OpenSaved("scene.prj");
  const Bytes before = Read(path);
  const fs::path folderTarget = folder_ / "taken";
  fs::create_directory(folderTarget);
  const fs::path fileTarget = folder_ / "older.prj";
  std::ofstream(fileTarget, std::ios::binary) << "older bytes";
  for (std::int16_t item : {10, 11}) {
    for (bool toFolder : {true, false}) {
      SCOPED_TRACE(std::to_string(item) + (toFolder ? " folder" : " full disk"));
      // Set again on each pass, so that every combination of command and target starts from the
      // same state and is checked against the same count.
      Project_State().changeCount = 2;
      alerts.alerts.clear();
      dialog_.answer = (toFolder ? folderTarget : fileTarget).string();
      {
        // Only the file target needs the small limit. Writing onto a folder has to fail by itself,
        // so there the limit is left open.
        FileSizeLimit limit(toFolder ? RLIM_INFINITY : 8);
        Run(item);
      }
      EXPECT_FALSE(alerts.alerts.empty());
      EXPECT_TRUE(fs::is_directory(folderTarget));
      EXPECT_EQ(Read(fileTarget), (Bytes{'o', 'l', 'd', 'e', 'r', ' ', 'b', 'y', 't', 'e', 's'}));
      EXPECT_EQ(Read(path), before);
      EXPECT_EQ(OpenLeaf(), "scene.prj");
      EXPECT_EQ(Project_State().changeCount, 2);
      EXPECT_EQ(output.name, "render.mov");
      std::size_t entries = 0;
      for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++entries;
      // The three are scene.prj, the folder "taken" and older.prj.
      EXPECT_EQ(entries, 3u);
    }
  }
}


// An importer that stops part-way through a damaged scene file: what it had
// made must not stay in the scene, where the next opened project would find it.
TEST_F(FileMenu, AnImportThatThrowsPartWayLeavesAnEmptySceneAndNoProject) {
  class Throwing : public SceneImporter {
   public:
    bool ImportFbxScene(const FS_Locator&, bool, bool) override {
      // The camera joins the scene before the throw, so an empty element list afterwards proves
      // that the import cleaned up.
      if (Element* camera = Element_Create(kKindCamera)) Element_AddToScene(camera);
      throw Atlas::FS_ReadErrorX();
    }
  } throwing;
  SceneImports::Install(&throwing);
  const FS_Locator file = FbxScene();
  dialog_.answer = (folder_ / "model.prj").string();
  // The exception still reaches the caller after the cleanup, unlike a failed write of the
  // project, which ends in an alert and a normal return.
  EXPECT_ANY_THROW(ImportSceneAsProject(file));
  EXPECT_EQ(Element_ListHead(), nullptr);
  EXPECT_FALSE(Project_State().open);
  EXPECT_FALSE(fs::exists(folder_ / "model.prj"));
  EXPECT_EQ(Read(scene), (Bytes{'f', 'b', 'x', ' ', 'b', 'y', 't', 'e', 's'}));
}


// The camera window of a project made from a scene looks through the
// scene's first camera, or through the one made for a scene without any.
TEST_F(FileMenu, AnImportedSceneIsSeenThroughItsFirstCameraOrTheOneMadeForIt) {
  class Views : public ProjectOpenServices {
   public:
    void MakeViewCamera(Element* camera) override { viewCamera = camera; }
    Element* viewCamera = nullptr;
  } views;
  class WithCameras : public SceneImporter {
   public:
    bool ImportFbxScene(const FS_Locator&, bool, bool) override {
      for (int n = 0; n < cameras; ++n)
        if (Element* camera = Element_Create(kKindCamera)) Element_AddToScene(camera);
      return true;
    }
    int cameras = 0;
  } importer;
  ProjectOpen::Install(&views);
  SceneImports::Install(&importer);
  // With two cameras the view must use the first and add none, max(2, 1) = 2. With none, one is
  // made for it, max(0, 1) = 1.
  for (int cameras : {2, 0}) {
    importer.cameras = cameras;
    // Cleared so that a pointer kept from the first pass cannot satisfy the check in the second.
    views.viewCamera = nullptr;
    const FS_Locator file = FbxScene();
    dialog_.answer = (folder_ / "model.prj").string();
    EXPECT_TRUE(ImportSceneAsProject(file));
    ASSERT_NE(views.viewCamera, nullptr) << cameras;
    EXPECT_EQ(views.viewCamera, Element_FirstOfKind(kKindCamera)) << cameras;
    EXPECT_EQ(Element_CountOfKind(kKindCamera), std::max(cameras, 1));
    // Empties the scene between passes; the two cameras of the first would otherwise spoil the
    // count of one expected in the second.
    DeleteElements();
    ResetProjectState();
  }
  // The fixture's own TearDown does not clear this hook, and `views` is a local that ends with the
  // test body.
  ProjectOpen::Install(nullptr);
}

// A recent entry whose file went away after the menu was drawn, or became a
// folder: choosing it must not close the open project for nothing.
TEST_F(FileMenu, ARecentEntryWhoseFileWentAwayLeavesTheOpenProjectAlone) {
  OpenSaved("scene.prj");
  Project_State().changeCount = 1;
  fs::create_directory(folder_ / "folder.prj");
  RecentList_Get().entries = {FS_Locator((folder_ / "gone.prj").c_str()),
                              FS_Locator((folder_ / "folder.prj").c_str())};
  // If the command got as far as asking, this answer would let it go on and drop the open project.
  // The empty list of questions therefore shows that the entry is checked before anything is
  // closed.
  alerts.answer = kAnswerSecond;
  for (std::int16_t item : {1, 2}) {
    SCOPED_TRACE(item);
    Run(item, kMenuRecent);
    EXPECT_TRUE(alerts.questions.empty());
    EXPECT_EQ(OpenLeaf(), "scene.prj");
    EXPECT_EQ(Project_State().changeCount, 1);
  }
}

}  // namespace
