#pragma once
// The small modal dialogs the File menu opens: the scene to open, images for
// analysis, collect files and the statistics.
#include <vector>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class FileDialogCommandServices {
 public:
  virtual ~FileDialogCommandServices() = default;
  // False when cancelled or the file is no scene; otherwise the file with
  // its kind: 'AMSU' or 'TEXT' a project, 'LWSC' or 'FBX ' a scene to import.
  virtual bool AskForSceneFile(Atlas::FS_Locator& file) = 0;
  // False when cancelled; otherwise the chosen image files.
  virtual bool OpenImagesDialog(std::vector<Atlas::FS_Locator>& files) = 0;
  virtual void CollectFiles_Run() = 0;
  virtual void Statistics_Run() = 0;
  // Which entries the filler offers: the menu enables only those.
  virtual bool HasImagesDialog() { return true; }
  virtual bool HasCollectFiles() { return true; }
};

using FileDialogCommands = ServiceSlot<FileDialogCommandServices>;
