/*
 * Gives the shell's file and scene command slots, and the import code's question slots, their
 * working implementations. A menu command goes through a slot to a thin class here and on to a
 * free function; when an import needs an answer, it comes back through the question slots to the
 * dialogs. The classes are kept apart from the commands so that each side knows only the service
 * interface. Installing and uninstalling must cover the same five hooks.
 */
#include "animator/palettes/scene_commands_install.h"

#include "animator/dialogs/goz_settings.h"
#include "animator/dialogs/motion_import_dialogs.h"
#include "animator/dialogs/open_file_dialogs.h"
#include "animator/palettes/import_commands.h"
#include "animator/palettes/import_questions.h"
#include "animator/palettes/motion_import_command.h"
#include "animator/palettes/motion_import_questions.h"
#include "animator/palettes/scene_creation_commands.h"
#include "animator/rigging/ik_handle_chain_services.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/sound_element_services.h"
#include "animator/palettes/image_conversions.h"
#include "animator/palettes/tw_display.h"
#include "animator/shell/file_command_services.h"
#include "animator/shell/scene_command_services.h"
#include "animator/text3d/text_tool_services.h"
#include "framework/file_dialog_services.h"

namespace {

class FileCommandsSlot final : public FileCommandServices {
 public:
  void Merge_RunCommand() override { MergeProjectCommand(); }
  void ModelImport_RunCommand() override { ImportCommand(); }
  // Save As with a display in front: a copy of its image files.
  void ImageDisplay_ConvertFront() override {
    // With no display window in front the command does nothing. The copy routine is given a local
    // locator, not the display's own object.
    if (TWDisplay* front = FrontDisplayWindow()) {
      VideoImage::Vid_FileLocator source = front->Source();
      ImageSaveCopy(source);
    }
  }
};

// The small dialogs' open-file questions.
class ModelFileDialog final : public ModelFileQuestion {
 public:
  // The dialog is a member, not a local, because the filter chosen during this call is read
  // afterwards by TakesObjectFilesAsTheyAre. Ask that only once Run has returned.
  bool Run(std::vector<Atlas::FS_Locator>& files) override { return dialog_.Run(files); }
  // The first filter lists object files, the last every file.
  bool TakesObjectFilesAsTheyAre() override {
    // The filter index counts from 1, as the comparison with the list's size shows. With five
    // filters, 1 and 5 give true and 2 to 4 give false; adding a filter at either end of the list
    // changes which choices count.
    const std::int32_t filter = dialog_.FilterIndex();
    return filter == 1 || filter == std::int32_t(dialog_.Dialog().Filters().size());
  }

 private:
  OpenModelFileOptions dialog_;
};

class DialogQuestions final : public ImportQuestionServices {
 public:
  // Each question gets a fresh dialog object, owned by the caller, so no filter choice is carried
  // over in it from an earlier question.
  std::unique_ptr<ModelFileQuestion> NewModelFileQuestion() override { return std::make_unique<ModelFileDialog>(); }
  bool AskForMergeProject(Atlas::FS_Locator& file, bool& useParentNode) override {
    return ::AskForMergeProject(file, useParentNode);
  }
  MotionQuestionAnswer AskForMotionFile(Atlas::FS_Locator& file) override {
    // The dialog's result is converted directly, with no mapping between the two, so its values
    // must keep agreeing with those of MotionQuestionAnswer.
    return MotionQuestionAnswer(::AskForMotionFile(file));
  }
};

class MotionDialogQuestions final : public MotionImportQuestionServices {
 public:
  bool AskUnmatchedMotion(const MotionImportState& state) override { return ::AskUnmatchedMotion(&state); }
  bool AskForMotionObject(MotionImportState& state) override { return ::AskForMotionObject(state); }
  bool AskForMotionImportOptions(MotionImportState& state, bool elementProduced) override {
    return ::AskForMotionImportOptions(state, elementProduced);
  }
};

// The command overrides bear the names of the free functions they call, so the :: is needed to
// keep them from calling themselves.
class SceneCommandsSlot final : public SceneCommandServices {
 public:
  void NewElementKind16Command() override { ::NewElementKind16Command(); }
  void NewElementKind4Command() override { ::NewElementKind4Command(); }
  void NewSoundRecordingCommand() override { ::NewSoundRecordingCommand(); }
  void NewSoundFileCommand() override { ::NewSoundFileCommand(); }
  void ToolSelectKindCommand(std::int16_t kind) override { ::ToolSelectKindCommand(kind); }
  void NewIKHandleCommand() override { ::NewIKHandleCommand(); }
  void TextToolImportCommand() override { ::TextToolImportCommand(); }
  void ImportMotionCommand() override { ::ImportMotionCommand(); }
  // Tells whether what a command depends on is present. The answer is worked out anew on each
  // call, so a slot filled or an element kind registered later counts at once. A command without a
  // case of its own is reported as runnable, so a new one with a dependency needs a case here.
  bool CanRun(SceneCommand command) override {
    switch (command) {
      case SceneCommand::kNewMaterial: return Element_KindRoutines(kKindMaterial) != nullptr;
      case SceneCommand::kNewLight: return Element_KindRoutines(kKindLight) != nullptr;
      case SceneCommand::kNewSoundRecording: return SoundCreation::Get() != nullptr;
      // Needs both slots: one to create the sound, one to ask for its file. Recording needs only
      // the first.
      case SceneCommand::kNewSoundFile: return SoundCreation::Get() && FileDialogs::Get();
      case SceneCommand::kNewIKHandle:
        return IKHandleChains::Get() != nullptr && Element_KindRoutines(kKindIKHandle) != nullptr;
      case SceneCommand::kTextToolImport: return TextTool::Get() != nullptr;
      case SceneCommand::kImportMotion: return ImportMotionCommand_CanRun();
      default: return true;
    }
  }
};

}  // namespace

// The question slots are filled before the command slots, so a command reached through these slots
// already finds its dialogs. The objects are statics because the slots keep using them after this
// returns.
void SceneCommands_Install() {
  static FileCommandsSlot files;
  static SceneCommandsSlot scene;
  static DialogQuestions questions;
  static MotionDialogQuestions motionQuestions;
  ImportQuestions::Install(&questions);
  MotionImportQuestions::Install(&motionQuestions);
  OpenModelFileOptions::SetGoZSettingsCommand(DoGoZSettings);
  FileCommands::Install(&files);
  SceneCommands::Install(&scene);
}

// Only the pointers are cleared; the static objects live on, so installing again later puts the
// same ones back.
void SceneCommands_Uninstall() {
  ImportQuestions::Install(nullptr);
  MotionImportQuestions::Install(nullptr);
  OpenModelFileOptions::SetGoZSettingsCommand(nullptr);
  FileCommands::Install(nullptr);
  SceneCommands::Install(nullptr);
}
