#pragma once
// Program-wide values of the render being handed off, set by the render
// driver for each job.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/math/matrix4.h"

enum RenderKind : std::int32_t {
  kRenderLocal = 0,
  kRenderFarm = 1,
  kRenderViewPreview = 4,
};

// The registered folder of the program's temporary files (a per-user folder).
constexpr std::int32_t kFolderHandOffTemp = 1004;

struct HandOffJobState {
  std::int32_t renderKind = kRenderLocal;
  Atlas::FS_Locator jobFolder;       // given by the render driver
  Atlas::FS_Locator tempFolder;      // registered folder 1004, where the control file is written
  Atlas::FS_Locator tempFolderCopy;
  Atlas::FS_Locator projectFolder;
  // The render flags handed to every group's information record (the
  // output settings' third render option).
  std::int32_t renderFlags = 0;
  // A view preview of window view 1 to 3 looks through that view: its matrix
  // (y negated) and scale; 4 is the camera window.
  std::int32_t previewView = 4;
  Atlas::Matrix4 previewMatrix;
  double previewScale = 1;
};

HandOffJobState& HandOffJob();
