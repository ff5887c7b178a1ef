#pragma once
// A headless program with a scene of the plain kinds for the tests of the
// project life cycle: a scratch folder, the save and open dialogs and the
// image displays as doubles, and helpers that write projects and models.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animator/files/tests/object_file_test_support.h"
#include "animator/palettes/import_questions.h"
#include "animator/scene/tests/selection_test_support.h"
#include "animator/shell/file_dialog_commands.h"
#include "animator/shell/snapshot_services.h"
#include "animator/shell/tests/shell_test_support.h"
#include "framework/file_dialog_services.h"

namespace shell_test {

// The file dialogs: the save dialog answers `answer` (empty: cancelled), the
// open dialogs `openAnswer` (the scene question with the kind of its
// extension); every title and default name is kept.
class FileDialogDouble : public FileDialogServices, public FileDialogCommandServices {
 public:
  bool AskForSceneFile(Atlas::FS_Locator& file) override;
  bool OpenImagesDialog(std::vector<Atlas::FS_Locator>&) override { return false; }
  void CollectFiles_Run() override {}
  void Statistics_Run() override {}
  bool HasImagesDialog() override { return false; }
  bool HasCollectFiles() override { return false; }
  bool RunOpenDialog(const std::string& title, const std::vector<FWFileFilter>& filters, const std::string& folder,
                     std::int32_t& chosenFilter, std::string& path) override;
  bool RunSaveDialog(const std::string& title, const std::string& defaultName,
                     const std::vector<FWFileFilter>& filters, std::string& path) override;
  std::vector<std::string> titles;
  std::vector<std::string> defaultNames;
  std::vector<std::string> openFilterNames;
  std::string answer;      // empty: cancelled
  std::vector<std::string> answers;  // the save dialog's answers first, in order
  std::string openAnswer;  // empty: cancelled
};

class DisplayDouble : public SnapshotServices {
 public:
  void SnapshotListClear() override {}
  void SnapshotOfRender(FWString&, const Element*) override {}
  void SnapshotRemoveNamed(const FWString& name) override;
  bool ImageShowAnalysisWindow(const Atlas::FS_Locator& file) override;
  std::vector<std::string> removed, shown;
};

// The model import's questions as the open dialog double answers them: its
// file once per run, then Cancel.
class ImportDialogQuestions : public ImportQuestionServices {
 public:
  explicit ImportDialogQuestions(FileDialogDouble& dialog) : dialog_(dialog) {}
  std::unique_ptr<ModelFileQuestion> NewModelFileQuestion() override;
  bool AskForMergeProject(Atlas::FS_Locator&, bool&) override { return false; }
  MotionQuestionAnswer AskForMotionFile(Atlas::FS_Locator&) override { return kMotionAskCancelled; }

 private:
  FileDialogDouble& dialog_;
};

class ProjectTest : public ShellTest {
 protected:
  ProjectTest();
  ~ProjectTest() override;
  void SetUp() override;
  void TearDown() override;

  // An object file of one cube group.
  std::string Model(const std::string& name);
  void DeleteElements();
  // A saved project of no elements (no element chunks are registered),
  // then closed again.
  std::string Project(const std::string& name);
  std::vector<std::string> ModelFilesInScene();
  std::string OpenLeaf();
  std::string AlertText(std::int16_t list, std::int16_t item);

  std::filesystem::path folder_;
  std::map<int, object_file_test::PlainKind> kinds_;
  ModelFileKindRoutines modelFiles_;
  ObjectElementReaders readers_;
  object_file_test::RecordOwners owners_;
  object_file_test::ParentDialog parent_;
  FileDialogDouble dialog_;
  DisplayDouble displays_;
  scene_test::UndoLog undo_;
};

}  // namespace shell_test
