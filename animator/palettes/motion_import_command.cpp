#include "animator/palettes/motion_import_command.h"

#include "animator/channels/curves/project_time.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/interchange/motion_import_services.h"
#include "animator/interchange/motion_import_state.h"
#include "animator/palettes/import_questions.h"
#include "animator/palettes/motion_import_questions.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/scene_import_services.h"
#include "base/fw_string.h"

namespace {

constexpr std::int16_t kAlertList = 25102, kNoMotionFile = 4;
constexpr std::int16_t kQuestionList = 25103, kTakeMotionFrames = 11;

void PostFbxMotion() {
  Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
  Element_PostChange(kChangeLights, nullptr, 0x7fffff00);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffffff);
  Element_PostChange(kChangeUndoStepClosed, nullptr, 0x7fffffff);
  Element_PostChange(kChangeProject, nullptr, 0x7fffffff);
}

void ShowNoMotionFile(const Atlas::FS_Locator& file) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return;
  FWDynamicString text;
  text.SetFromStringList(kAlertList, kNoMotionFile);
  text.SubstituteParam(file.Leaf(), 0);
  feedback->ShowAlert(kAlertNote, text);
}

bool AskTakeMotionFrames() {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return false;
  FWDynamicString text;
  text.SetFromStringList(kQuestionList, kTakeMotionFrames);
  ChangeQueue_SuspendPush();
  const bool yes = feedback->AskYesNo(text);
  ChangeQueue_SuspendPop();
  return yes;
}

// The render range becomes the motion's frames, and a shorter project as
// long as the motion.  A motion without frames would leave the range's last
// frame before its first and the project without frames: it changes nothing.
void TakeMotionFrames(std::int32_t first, std::int32_t count) {
  if (count <= 0) return;
  Undo_RecordTime();
  ProjectTime& t = gProjectTime;
  t.rangeFirst = first;
  t.rangeLast = first + count - 1;
  if (t.frameCount < count) {
    t.frameCount = t.fields ? 2 * count : count;
    t.endTime = t.startTime + (t.frameCount - 1) / t.framesPerSecond;
  }
  t.rangeMode = 2;
}

// Asks what the passes need, in turn, and reads the motion; false as soon
// as one step fails or the user declines.
bool ImportMotion(MotionImportServices& imports, MotionImportState& state) {
  MotionImportQuestionServices* questions = MotionImportQuestions::Get();
  if (!questions || !imports.MotionImport_Scan(state)) return false;
  Element* root = nullptr;
  if (imports.MotionImport_MatchElements(state)) {
    if (!questions->AskForMotionImportOptions(state, false)) return false;
  } else {
    // Nothing is asked about elements the program cannot make.
    if (!imports.MotionImport_CanCreateElements(state)) return false;
    if (!questions->AskUnmatchedMotion(state) || !questions->AskForMotionObject(state)) return false;
    if (!imports.MotionImport_CreateElements(state, 1.0, root)) return false;
    // Abandoned from here on, the import takes back the elements it made.
    if (!questions->AskForMotionImportOptions(state, root != nullptr) || !imports.MotionImport_Read(state, root)) {
      imports.MotionImport_DeleteElements(state, root);
      return false;
    }
    return true;
  }
  return imports.MotionImport_Read(state, root);
}

}  // namespace

bool ImportMotionCommand_CanRun() { return MotionImports::Get() != nullptr; }

void ImportMotionCommand() {
  ImportQuestionServices* ask = ImportQuestions::Get();
  MotionImportServices* imports = MotionImports::Get();
  if (!ask || !imports) return;
  Atlas::FS_Locator file;
  const MotionQuestionAnswer answer = ask->AskForMotionFile(file);
  if (answer == kMotionAskCancelled) return;
  if (answer == kMotionAskFbx) {
    SceneImportServices* scenes = SceneImports::Get();
    if (scenes && scenes->ImportFbxScene(file, false, true)) PostFbxMotion();
    return;
  }
  const std::int16_t kind = imports->MotionImport_DetectFormat(file);
  if (kind == 0) {
    ShowNoMotionFile(file);
    return;
  }
  UndoServices* undo = Undo::Get();
  const bool ownsStep = undo && !undo->Undo_IsRecording();
  if (ownsStep) undo->Undo_BeginStep();
  MotionImportState state;
  imports->MotionImport_Reset(state);
  imports->MotionImport_SetFile(state, file, kind);
  auto finish = [&] {
    if (ownsStep) undo->Undo_EndStep();
    imports->MotionImport_Release(state);
  };
  bool imported = false;
  try {
    imported = ImportMotion(*imports, state);
    if (imported && AskTakeMotionFrames()) TakeMotionFrames(state.firstFrame, state.frameCount);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  if (!imported) return;
  Element_PostChange36(nullptr);
  Element_PostChange(kChangeAnimationAppeared, nullptr, 0x7fffffff);
  Element_PostChange(kChangeTimingPalette, nullptr, 0x7ffff000);
}
