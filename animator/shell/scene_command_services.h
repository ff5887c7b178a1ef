#pragma once
// The menu commands that create elements or bring files into the scene, as
// the shell's menus reach them; the palettes install them.  While nothing is
// installed, or CanRun says a command's own service is missing, its menu
// item is disabled.
#include <cstdint>

#include "base/service_slot.h"

enum class SceneCommand : std::int32_t {
  kNewMaterial,
  kNewLight,
  kNewSoundRecording,
  kNewSoundFile,
  kToolSelect,
  kNewIKHandle,
  kTextToolImport,
  kImportMotion,
};

class SceneCommandServices {
 public:
  virtual ~SceneCommandServices() = default;
  virtual void NewElementKind16Command() = 0;
  virtual void NewElementKind4Command() = 0;
  virtual void NewSoundRecordingCommand() = 0;
  // A sound element of a sound file the user chooses.
  virtual void NewSoundFileCommand() {}
  // Turns the tool mode of the kind (120, 130, 140, 160, 170, 220 or 270) on
  // or, when it is the current one, off.
  virtual void ToolSelectKindCommand(std::int16_t kind) = 0;
  virtual void NewIKHandleCommand() = 0;
  virtual void TextToolImportCommand() = 0;
  virtual void ImportMotionCommand() = 0;
  virtual bool CanRun(SceneCommand command) = 0;
};

using SceneCommands = ServiceSlot<SceneCommandServices>;
