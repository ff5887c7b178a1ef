/*
 * Runs three menu commands that bring a project, a text-tool object file or model files into the
 * scene. Each takes its question or tool from a service slot and does nothing while that slot is
 * empty. The merge command may first make a parent element, which it has to remove again when the
 * merge fails. The model command loops over runs of the dialog: a chosen file is translated into
 * an object file if need be, read with the change queue held, and added to one undo step shared by
 * every run.
 */
#include "animator/palettes/import_commands.h"

#include <memory>
#include <optional>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/object_file_import.h"
#include "animator/files/project_operations.h"
#include "animator/files/project_state.h"
#include "animator/palettes/import_questions.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/imported_models.h"
#include "animator/shell/layout_row_services.h"
#include "animator/shell/scene_undo_step.h"
#include "animator/text3d/text_tool_services.h"
#include "animator/translators/mesh/import_pipeline.h"
#include "animator/translators/model_road.h"
#include "base/fourcc.h"
#include "base/fw_exception.h"
#include "base/fw_string.h"

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kParentNotMade = 93;
constexpr std::uint32_t kObjectFileType = Atlas::MakeFourCC("FACT");

// The change queue held and the full rebuild of the layout (25) kept back
// while an object file is read.
class QuietImport {
 public:
  // The destructor undoes these two in reverse order, also when the reading throws, so the queue
  // cannot stay held after a failed import.
  QuietImport() {
    ChangeQueue_SuspendPush();
    ChangeSuppress_Add(kChangeLayoutRebuild);
  }
  ~QuietImport() {
    ChangeSuppress_Remove(kChangeLayoutRebuild);
    ChangeQueue_SuspendPop();
  }
  // A copy would release the queue and the suppression a second time when it is destroyed.
  QuietImport(const QuietImport&) = delete;
  QuietImport& operator=(const QuietImport&) = delete;
};

// Without a feedback service the message is dropped silently, so callers cannot count on the user
// having seen it.
void ShowAlert(std::int16_t kind, std::int16_t item) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text;
  text.SetFromStringList(kAlertList, item);
  feedback->ShowAlert(kind, text);
}

// The merge's parent: an effector named after the file, in the scene.  A
// failure on the way leaves no part of it behind.
Element* MakeMergeParent(const Atlas::FS_Locator& file) {
  Element* parent = Element_Create(kKindEffector);
  if (!parent) throw FWException("no effector");
  // Tells the handler below how far the work got: an element already in the scene has to be taken
  // out of it, while one that never got there is deleted directly.
  bool inScene = false;
  try {
    Element_SetName(parent, file.Leaf());
    Element_AddToScene(parent);
    inScene = true;
    Element_ConvertSubtype(parent, 1);
    KindDisplayData& box = parent->kindData;
    for (int axis = 0; axis < 3; ++axis) {
      // A unit box centred on the origin: on each axis it starts at -0.5 and is 1.0 long, so it
      // ends at 0.5. The values are set before the bounding box is updated from them.
      box.boxSize[axis] = 1.0;
      box.boxCorner[axis] = -0.5;
    }
    Group_UpdateBoundingBox(parent);
    Element_SetChannelTiming(parent, gProjectTime.timeMode);
    Constraints_EvaluateFor(parent);
  } catch (...) {
    if (inScene)
      Element_RemoveFromScene(parent, false);
    else
      Element_Delete(parent);
    throw;
  }
  return parent;
}

}  // namespace

void MergeProjectCommand() {
  ImportQuestionServices* questions = ImportQuestions::Get();
  if (!questions) return;
  Atlas::FS_Locator file;
  bool useParentNode = false;
  if (!questions->AskForMergeProject(file, useParentNode)) return;
  Element* parent = nullptr;
  if (useParentNode) {
    // The parent is made before the undo step exists, so a failure here shows the alert and
    // returns with no step opened and no merge tried.
    try {
      parent = MakeMergeParent(file);
    } catch (...) {
      ShowAlert(kAlertStop, kParentNotMade);
      return;
    }
  }
  SceneUndoStep step;
  // Recorded before the merge, so that the new parent belongs to the same step as the elements
  // merged under it.
  if (parent) step.RecordCreation(parent);
  if (MergeProjectFromFile(file, parent)) {
    Element_PostChange36(nullptr);
    Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
    Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffffff);
    Element_PostChange(kChangeUndoStepClosed, nullptr, 0x7fffffff);
    Element_PostChange(kChangeProject, nullptr, 0x7fffffff);
    Element_PostChange(kChangeRebuildMenu, ChangeNumber(145), 0x7fffffff);
    return;
  }
  // From here on the merge has failed. Without a parent this command added nothing of its own to
  // take back; with one, the empty parent is removed and the views and layout are told.
  if (!parent) return;
  Element_RemoveFromScene(parent, true);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  PostLayoutSelection();
  Element_PostChange(kChangeLayout29, nullptr, 0x4ffffff);
  if (LayoutRowServices* rows = LayoutRows::Get()) rows->Layout_RefreshAll();
}

void TextToolImportCommand() {
  TextToolServices* tool = TextTool::Get();
  if (!tool) return;
  Atlas::FS_Locator objectFile;
  if (tool->TextToolCommand(objectFile)) ImportObjectFileAsModel(objectFile);
}


void ImportCommand() {
  ImportQuestionServices* questions = ImportQuestions::Get();
  if (!questions) return;
  const Atlas::FS_Locator folder = ProjectFolder();
  ImportOptions options;
  BabelLib::ImportOptionsInit(options);
  std::unique_ptr<ModelFileQuestion> question = questions->NewModelFileQuestion();
  // Opened with the first choice: an offer cancelled at once (New makes it)
  // leaves no step, which would count as an edit of the project.
  std::optional<SceneUndoStep> step;
  bool imported = false;
  std::vector<Atlas::FS_Locator> files;
  while (question->Run(files)) {
    if (!step) step.emplace();
    // Sorting comes first, so file 1 below is the first in sorted order, not the first the user
    // picked.
    SortImportBatch(files);
    ImportReportList().clear();
    const int count = int(files.size());
    options.fileCount = count;
    for (int n = 1; n <= count; ++n) {
      Undo_SavePosition();
      Atlas::FS_Locator objectFile = files[std::size_t(n - 1)];
      const bool isObjectFile = IsObjectFile(objectFile);
      if (isObjectFile) objectFile.SetKind(kObjectFileType);
      if (!isObjectFile || !question->TakesObjectFilesAsTheyAre()) {
        // Only the first file of a batch shows the importer's options, and
        // a batch reports once at its end.
        options.skipOptionsDialog = n > 1;
        // With three files the options dialog is skipped for n = 2 and 3, and all three skip their
        // own report. A single file keeps both.
        options.skipReport = count > 1;
        const Atlas::FS_Locator source = objectFile;
        // Cut down to the folder, the locator goes into the translation as the place to write;
        // ImportObjectFile then reads whatever locator the call leaves in it. The full path lives
        // on in the copy above.
        objectFile.RemoveLeaf();
        if (!BabelLib::ImportModelWithReport(source, objectFile, true, options)) break;
      }
      Element* model = nullptr;
      {
        // The inner block ends the quiet state before the undo position is restored and the model
        // is added.
        QuietImport quiet;
        model = ImportObjectFile(count == 1 ? kImportInteractive : kImportSilent, objectFile, folder);
      }
      Undo_RestorePosition();
      // A file that gives no model is passed over and the batch goes on, whereas a translation
      // that returns false ends the batch.
      if (!model) continue;
      AddImportedModel(*step, model);
      imported = true;
    }
    // Reached after a broken-off batch too, so what was reported up to then is still shown before
    // the dialog opens again.
    if (count > 1 && !ImportReportList().empty()) BabelLib::ImportReportShow(count);
  }
  // Every file refused or the translation cancelled: Quit must not ask to
  // save a project nothing changed.
  if (step && !imported) step->NothingChanged();
}
