#pragma once
// The preview picture a material file keeps, for the material open dialog.
// Until the material files install it, no file has one.
#include <memory>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class ImageBuffer;

class MaterialPreviewServices {
 public:
  virtual ~MaterialPreviewServices() = default;
  // Null when the file holds no preview or cannot be read.
  virtual std::unique_ptr<ImageBuffer> ReadMaterialPreview(const Atlas::FS_Locator& file) = 0;
};
using MaterialPreviews = ServiceSlot<MaterialPreviewServices>;
