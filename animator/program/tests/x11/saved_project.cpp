#include "animator/program/tests/x11/saved_project.h"

#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/deformers/deformer_table.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/files/project_reader.h"
#include "animator/files/project_references.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/program/headless_program.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/model_file_element.h"
#include "animator/shell/app_setup.h"
#include "animator/views/view_element.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"

namespace saved_project {

void StartHeadlessProgram() { ::StartHeadlessProgram(); }

namespace {

// The program's services over an empty scene for one read, and everything
// it read freed after.
class ReadingScope {
 public:
  ReadingScope() : resources_(OpenResourceFileByName(resource_test::OwnResourceFilePath())) {
    StartHeadlessProgram();
  }
  ~ReadingScope() {
    ViewElement_Reset();
    ElementList_DeleteAll();
    MeshListFreeAll();
    Element_ResetRegistry();
    FWSetWindowSystem(nullptr);
    CloseResourceFile(resources_);
  }
  ReadingScope(const ReadingScope&) = delete;
  ReadingScope& operator=(const ReadingScope&) = delete;
  project_test::FeedbackScope feedback;

 private:
  int resources_;
};

}  // namespace

bool GroupPositions(const std::filesystem::path& project, std::vector<std::array<double, 3>>* out,
                    std::string* why) {
  out->clear();
  ReadingScope scope;
  if (ReadProject(Atlas::FS_Locator(project.c_str())) != kProjectReadComplete) {
    *why = scope.feedback.feedback.alerts.empty() ? "refused" : scope.feedback.feedback.alerts.back().second;
    return false;
  }
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) {
    std::array<double, 3> position{};
    Channel* channel = Channel_FindById(Element_GetChannels(g), 1010);
    // The reader leaves the current values to the first evaluation.
    Channel_ReevaluateForTimeMode(channel);
    Channel_GetCurrentValue(channel, ValueTypeThree, position.data());
    out->push_back(position);
  }
  return true;
}

bool ReadContents(const std::filesystem::path& project, Contents* out, std::string* why) {
  *out = Contents();
  ReadingScope scope;
  if (ReadProject(Atlas::FS_Locator(project.c_str())) != kProjectReadComplete) {
    *why = scope.feedback.feedback.alerts.empty() ? "refused" : scope.feedback.feedback.alerts.back().second;
    return false;
  }
  // As an open does: the groups find the model files they follow.
  ResolveProjectReferences();
  for (Element* e = Element_ListHead(); e; e = Element_Next(e)) ++out->kinds[e->kind];
  for (Element* g = Element_FirstOfKind(kKindGroup); g; g = Element_NextOfKind(g)) {
    Atlas::FS_Locator file;
    ModelFile_GetFileSpec(Element_GetLinkValue0(g), &file);
    out->groupFiles.push_back(file.IsEmpty() ? std::string() : std::filesystem::path(file.PathString()).filename().string());
  }
  return true;
}

}  // namespace saved_project
