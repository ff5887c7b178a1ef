/*
 * Replaces the dialogs and image displays with doubles that record calls and give prepared
 * answers, and runs project tests on a scene set up afresh. The fixture hands the addresses of its
 * members to the program's global service slots in SetUp, and TearDown clears those slots before
 * the members die. A case sets the answers in dialog_ first, then calls the program, which reaches
 * the doubles through the slots; Project and Model write files that such answers can name.
 */
#include "animator/shell/tests/project_test_support.h"

#include <unistd.h>

#include <fstream>

#include "animator/files/project_forms.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/scene/scene_start.h"
#include "animator/shell/app_setup.h"
#include "base/string_lists.h"

namespace fs = std::filesystem;
using Atlas::FS_Locator;

namespace shell_test {

bool FileDialogDouble::RunOpenDialog(const std::string& title, const std::vector<FWFileFilter>& filters,
                                     const std::string&, std::int32_t&, std::string& path) {
  // The title is kept even when the answer is a cancel. Titles pile up over the case, while the
  // filter names are those of the latest call.
  titles.push_back(title);
  openFilterNames.clear();
  for (const FWFileFilter& f : filters) openFilterNames.push_back(f.name);
  if (openAnswer.empty()) return false;
  path = openAnswer;
  return true;
}

bool FileDialogDouble::AskForSceneFile(FS_Locator& file) {
  if (openAnswer.empty()) return false;
  file = FS_Locator(openAnswer.c_str());
  file.SetKind(file.FileType());
  return true;
}

bool FileDialogDouble::RunSaveDialog(const std::string& title, const std::string& defaultName,
                                     const std::vector<FWFileFilter>&, std::string& path) {
  titles.push_back(title);
  defaultNames.push_back(defaultName);
  if (!answers.empty()) {
    path = answers.front();
    answers.erase(answers.begin());
    // An empty queued answer cancels this one call. With a queue of an empty string and /t/b, and
    // answer set to /t/c, the calls give a cancel, then /t/b, then /t/c from there on.
    return !path.empty();
  }
  if (answer.empty()) return false;
  path = answer;
  return true;
}

void DisplayDouble::SnapshotRemoveNamed(const FWString& name) { removed.push_back(name.CString()); }

bool DisplayDouble::ImageShowAnalysisWindow(const FS_Locator& file) {
  shown.push_back(file.Leaf().CString());
  return true;
}

ProjectTest::ProjectTest()
    : kinds_{{kKindWorld, object_file_test::PlainKind(kKindWorld)},
             {kKindCamera, object_file_test::PlainKind(kKindCamera)},
             {kKindLight, object_file_test::PlainKind(kKindLight)},
             {kKindGroup, object_file_test::PlainKind(kKindGroup)},
             {kKindEffector, object_file_test::PlainKind(kKindEffector)}} {}

ProjectTest::~ProjectTest() = default;

void ProjectTest::SetUp() {
  ShellTest::SetUp();
  App_RegisterFileTypes();
  folder_ = fs::temp_directory_path() / ("project-test-" + std::to_string(::getpid()));
  fs::create_directories(folder_);
  Scene_Start();
  Element_ResetRegistry();
  for (int kind : {int(kKindWorld), int(kKindCamera), int(kKindModelFile), int(kKindLight), int(kKindGroup),
                   int(kKindEffector)})
    Element_RegisterKind(kind);
  // Routines are set by address. Map nodes do not move, so the pointers hold as long as kinds_
  // does; the model file kind is not in the map and takes modelFiles_ instead.
  for (auto& [kind, routines] : kinds_) Element_SetKindRoutines(kind, &routines);
  Element_SetKindRoutines(kKindModelFile, &modelFiles_);
  ObjectFormReaders::Install(&readers_);
  ObjectRecords::Install(&owners_);
  GroupRecords::Install(&owners_);
  SmokeRecords::Install(&owners_);
  ImportDialogs::Install(&parent_);
  // dialog_ implements both dialog interfaces, so the two slots share one object and one set of
  // answers.
  FileDialogs::Install(&dialog_);
  FileDialogCommands::Install(&dialog_);
  Snapshots::Install(&displays_);
  Undo::Install(&undo_);
  Project_State() = ProjectState();
  ProjectForms_Reset();
}

void ProjectTest::TearDown() {
  ProjectForms_Reset();
  Project_State() = ProjectState();
  Undo::Install(nullptr);
  Snapshots::Install(nullptr);
  FileDialogCommands::Install(nullptr);
  FileDialogs::Install(nullptr);
  ImportDialogs::Install(nullptr);
  SmokeRecords::Install(nullptr);
  GroupRecords::Install(nullptr);
  ObjectRecords::Install(nullptr);
  ObjectFormReaders::Install(nullptr);
  // Elements go while their kinds still have routines and before the scene stops, so none is left
  // with a kind that has lost its routines.
  DeleteElements();
  MeshListFreeAll();
  for (auto& [kind, routines] : kinds_) Element_SetKindRoutines(kind, nullptr);
  Element_SetKindRoutines(kKindModelFile, nullptr);
  Scene_Stop();
  fs::remove_all(folder_);
  ShellTest::TearDown();
}

std::string ProjectTest::Model(const std::string& name) {
  const fs::path p = folder_ / name;
  const object_file_test::Bytes bytes = object_file_test::ObjectFile({object_file_test::CubeGroup()});
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return p.string();
}

void ProjectTest::DeleteElements() {
  // The head is fetched anew each round because the element just handled is gone. Unlinking comes
  // before deletion, so the list does not hold a deleted element.
  while (Element* e = Element_ListHead()) {
    ElementList_Remove(e);
    Element_Delete(e);
  }
}

std::string ProjectTest::Project(const std::string& name) {
  const fs::path p = folder_ / name;
  FS_Locator file(p.c_str());
  file.SetKind(kProjectFileType);
  // EXPECT rather than ASSERT, since the function returns a value; the latest alert's text
  // explains a failure.
  EXPECT_TRUE(NewProject(file)) << (alerts.alerts.empty() ? "" : alerts.alerts.back().second);
  // Empties the whole scene before the save, so elements the case had made are lost too.
  DeleteElements();
  EXPECT_TRUE(SaveProject(FWStr<1>(""))) << (alerts.alerts.empty() ? "" : alerts.alerts.back().second);
  ResetProjectState();
  return p.string();
}

std::vector<std::string> ProjectTest::ModelFilesInScene() {
  std::vector<std::string> out;
  for (Element* e = Element_FirstOfKind(kKindModelFile); e; e = Element_NextOfKind(e)) {
    FWDynamicString name;
    Element_GetName(e, name);
    out.push_back(name.CString());
  }
  return out;
}

std::string ProjectTest::OpenLeaf() {
  return Project_State().open ? Project_State().locator.Leaf().CString() : "";
}

std::string ProjectTest::AlertText(std::int16_t list, std::int16_t item) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  return text.CString();
}

namespace {

class AnswerOnce : public ModelFileQuestion {
 public:
  explicit AnswerOnce(FileDialogDouble& dialog) : dialog_(dialog) {}
  bool Run(std::vector<Atlas::FS_Locator>& files) override {
    // asked_ counts a cancelled call too. openAnswer is read when Run is called, so a case may set
    // it after the question is made, and a new question starts again at 0.
    if (asked_++ || dialog_.openAnswer.empty()) return false;
    files = {Atlas::FS_Locator(dialog_.openAnswer.c_str())};
    return true;
  }
  bool TakesObjectFilesAsTheyAre() override { return false; }

 private:
  FileDialogDouble& dialog_;
  int asked_ = 0;
};

}  // namespace

std::unique_ptr<ModelFileQuestion> ImportDialogQuestions::NewModelFileQuestion() {
  return std::make_unique<AnswerOnce>(dialog_);
}

}  // namespace shell_test
