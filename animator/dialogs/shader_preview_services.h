#pragma once
// What the texture open dialog shows of a shader plug-in: whether a file is
// a classic shader plug-in (the plug-in host answers) and its shading
// preview (the shader browsers' renderer draws it).  Until installed, no
// file is a shader and the dialog treats every file as an image.
#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class ImageBuffer;

class ShaderPreviewServices {
 public:
  virtual ~ShaderPreviewServices() = default;
  virtual bool IsClassicShaderPlugIn(const Atlas::FS_Locator& file) = 0;
  // Renders the shader's preview into the image, whole; false when it
  // cannot (the image is then left blank).
  virtual bool RenderShaderPreview(const Atlas::FS_Locator& file, ImageBuffer& image) = 0;
};
using ShaderPreviews = ServiceSlot<ShaderPreviewServices>;
