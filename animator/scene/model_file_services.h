#pragma once
// What the render hand-off asks of model-file elements: the object file a
// model-file element stands for.
#include "base/service_slot.h"
#include "base/files/fs_locator.h"

struct Element;

class ModelFileServices {
 public:
  virtual ~ModelFileServices() = default;
  // False when the element names no file.
  virtual bool ModelFile_GetFileSpec(const Element* modelFile, Atlas::FS_Locator* out) = 0;
};

using ModelFiles = ServiceSlot<ModelFileServices>;
