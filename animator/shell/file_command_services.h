#pragma once
// The palettes' and image displays' part of the File menu: merging a
// project, the model import a new project offers, and the conversion of the
// image in the front display window.
#include "base/service_slot.h"

class FileCommandServices {
 public:
  virtual ~FileCommandServices() = default;
  virtual void Merge_RunCommand() = 0;
  virtual void ModelImport_RunCommand() = 0;
  virtual void ImageDisplay_ConvertFront() = 0;
};

using FileCommands = ServiceSlot<FileCommandServices>;
