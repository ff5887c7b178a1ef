#pragma once
// The program's questions for a file to open.  Each sets up the framework's
// open dialog with its title, typed filters, start folder and, for some, a
// panel of its own, runs it and checks or re-types the chosen file; the
// chosen locator's kind word is the type found for its extension (or the
// type a check settled on).  Cancel answers false and leaves the caller's
// values alone.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"
#include "framework/file_dialog_controls.h"
#include "framework/file_dialog_services.h"
#include "framework/file_dialogs.h"

namespace Atlas {
class ObjectNode;
}

// Images: the name (may be null) goes into the title.  Both start in the
// last image folder, at first the program's folder.
bool AskForImageFile(VideoImage::Vid_FileLocator& source, const FWString* name = nullptr);
// Several images; the list is replaced on OK.
bool AskForImageFiles(std::vector<VideoImage::Vid_FileLocator>& sources);
// Starts at the current image's folder when the source names a file.
bool AskForProjectionImage(VideoImage::Vid_FileLocator& source);
// Texture images and shader plug-ins; a shader never becomes a sequence.
bool AskForTextureFile(VideoImage::Vid_FileLocator& source);
bool AskForTextureFileTitled(VideoImage::Vid_FileLocator& source, const FWString& name);
// Starts at the image of the texture map record (may be null).
bool AskForTextureFileFromRecord(VideoImage::Vid_FileLocator& source, const Atlas::ObjectNode* map);
// Always starts in the materials folder.
bool AskForMaterialFile(Atlas::FS_Locator& file);

// The FACT model question of one command, which may ask several times: from
// the second run on, Cancel reads as "Done".
class OpenObjectFileOptions {
 public:
  explicit OpenObjectFileOptions(const FWString* name = nullptr);
  bool Run(Atlas::FS_Locator& file);
  // Several files in one run; the list is replaced on OK.
  bool RunMultiple(std::vector<Atlas::FS_Locator>& files);
  FD_OpenFileDialog& Dialog() { return dialog_; }

 private:
  std::int32_t runCount_ = 0;
  FWStr<255> title_;
  FD_OpenFileDialog dialog_;
};

// The model import question of one command: FACT files, one filter per
// registered importer, all files; several files at once.  The filter index
// and folder of the last OK are remembered for the program's run.
class OpenModelFileOptions {
 public:
  // The hidden shortcut: the eighth filter chosen with Control held closes
  // the dialog and opens the GoZ settings.
  class ControlHandler : public FD_ControlHandler {
   public:
    bool FilterChanged(std::int32_t index) override;
    std::int32_t Shortcut() const { return shortcut_; }

   private:
    std::int32_t shortcut_ = 0;
  };
  static constexpr std::int32_t kGoZShortcut = 8;

  OpenModelFileOptions();
  bool Run(std::vector<Atlas::FS_Locator>& files);
  // The filter of the last run (1 the FACT files, importers + 2 all files).
  std::int32_t FilterIndex() const { return dialog_.GetFilterIndex(); }
  FD_OpenFileDialog& Dialog() { return dialog_; }
  // The GoZ settings command the shortcut runs; installed with the small
  // dialogs.
  static void SetGoZSettingsCommand(void (*command)());

 private:
  std::int32_t runCount_ = 0;
  FWStr<31> title_;
  FD_OpenFileDialog dialog_;
  ControlHandler handler_;
};

enum MotionFileKind : std::int32_t { kMotionFileCancelled = 0, kMotionFileMotion = 1, kMotionFileFbx = 2 };
MotionFileKind AskForMotionFile(Atlas::FS_Locator& file);
// A project ('AMSU', or 'TEXT' holding one), a LightWave scene ('LWSC') or
// an FBX scene ('FBX '), by the kind word of the result.
bool AskForSceneFile(Atlas::FS_Locator& file);
// A project to merge and whether it goes under a new parent effector.  An
// FBX scene is merged at once, and the answer is then false.
bool AskForMergeProject(Atlas::FS_Locator& file, bool& useParentNode);
bool AskForEnvelopeFile(Atlas::FS_Locator& file);
bool AskForSoundFile(Atlas::FS_Locator& file);

// A question without a panel, through the program's open dialog: the title
// from the open questions' list, the filters in order.  The change queue
// waits while it is open; the file's kind word is its extension's type.
bool AskForOpenFile(std::int16_t titleIndex, const std::vector<FWFileFilter>& filters, Atlas::FS_Locator& file);

// The question now open (tests look at its filters); null while none is.
const FD_OpenFileDialog* OpenFileDialogs_Running();
// Forgets the holders, the remembered folders and filter (tests).
void OpenFileDialogs_Reset();
