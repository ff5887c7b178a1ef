#pragma once
// Names of the temporary files of a render, from string list 30000.
#include <cstdint>

#include "base/files/fs_locator.h"

constexpr int kHandOffNames = 30000;

// String list 30000 items.
enum HandOffName : int {
  kNameControlFile = 2,
  kNamePoolBody = 3,
  kNameRadiosityScene = 5,
  kNameSecondName = 11,
  kNameShadowPerFrame = 14,
  kNameStageShadowPerFrame = 15,
  kNameShadowPerJob = 16,
  kNameStageShadowPerJob = 17,
  kNameCubePerJob = 18,
  kNameCubePerFrame = 19,
  kNameMirror = 20,
  kNameBlurImage = 21,
  kNameLeftEye = 29,
  kNameRightEye = 30,
  kNameNumberedFrame = 32,
  kNameGlowLayer = 36,
  kNameGlowStep = 37,
};

// The folder with item `entry` appended, its "^0" replaced by n; type 'TWDI'.
void MakeTemporaryImageName(const Atlas::FS_Locator& folder, std::int32_t n, Atlas::FS_Locator* out,
                            int entry);
// The base's leaf with "^1" replaced by n, in the base's folder.
void MakeNumberedName(const Atlas::FS_Locator& base, std::int32_t n, Atlas::FS_Locator* out);
