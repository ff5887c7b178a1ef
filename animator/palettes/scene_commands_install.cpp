#include "animator/palettes/scene_commands_install.h"

#include "animator/palettes/import_commands.h"
#include "animator/palettes/import_questions.h"
#include "animator/palettes/scene_creation_commands.h"
#include "animator/rigging/ik_handle_chain_services.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/sound_element_services.h"
#include "animator/shell/file_command_services.h"
#include "animator/shell/scene_command_services.h"
#include "animator/text3d/text_tool_services.h"

namespace {

class FileCommandsSlot final : public FileCommandServices {
 public:
  void Merge_RunCommand() override { MergeProjectCommand(); }
  void ModelImport_RunCommand() override { ImportCommand(); }
  // No image display converts its image yet.
  void ImageDisplay_ConvertFront() override {}
};

class SceneCommandsSlot final : public SceneCommandServices {
 public:
  void NewElementKind16Command() override { ::NewElementKind16Command(); }
  void NewElementKind4Command() override { ::NewElementKind4Command(); }
  void NewSoundRecordingCommand() override { ::NewSoundRecordingCommand(); }
  void ToolSelectKindCommand(std::int16_t kind) override { ::ToolSelectKindCommand(kind); }
  void NewIKHandleCommand() override { ::NewIKHandleCommand(); }
  void TextToolImportCommand() override { ::TextToolImportCommand(); }
  void ImportMotionCommand() override {}
  bool CanRun(SceneCommand command) override {
    switch (command) {
      case SceneCommand::kNewMaterial: return Element_KindRoutines(kKindMaterial) != nullptr;
      case SceneCommand::kNewLight: return Element_KindRoutines(kKindLight) != nullptr;
      case SceneCommand::kNewSoundRecording: return SoundCreation::Get() != nullptr;
      case SceneCommand::kNewIKHandle:
        return IKHandleChains::Get() != nullptr && Element_KindRoutines(kKindIKHandle) != nullptr;
      case SceneCommand::kTextToolImport: return TextTool::Get() != nullptr;
      case SceneCommand::kImportMotion: return false;
      default: return true;
    }
  }
};

}  // namespace

void SceneCommands_Install() {
  static FileCommandsSlot files;
  static SceneCommandsSlot scene;
  FileCommands::Install(&files);
  SceneCommands::Install(&scene);
}

void SceneCommands_Uninstall() {
  FileCommands::Install(nullptr);
  SceneCommands::Install(nullptr);
}
