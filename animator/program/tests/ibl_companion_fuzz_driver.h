#pragma once
// Outside bytes as the companion (".twl") of a lighting preset: shared by
// the fuzz target and the seeds test.
#include <cstddef>
#include <cstdint>
#include <string>

#include "animator/materials/ibl/ibl_records.h"

class CFileIBL;

namespace IBLCompanionFuzz {

// A preset folder "Sunset" in `folder` with five images and two lights,
// each section with its "TW_ID", read into `preset` with every entry
// chosen in `options`.  The scene needs its camera and world, the camera
// as the environment dialog's.  False when it cannot be read.
bool PreparePreset(const std::string& folder, CFileIBL& preset, IBLLoadOptions& options);

// Checks the bytes as the companion of that preset.  False when the
// outcome breaks what the load relies on: the check changed the scene or
// an entry, or made a single allocation larger than the bytes account for
// (watched under the address sanitizer).  `accepted` tells whether the
// check took the bytes.
bool CheckLeavesSceneAlone(const std::uint8_t* data, std::size_t size, IBLLoadOptions& options,
                           bool* accepted = nullptr);

// For the fuzz program: the headless program on its resource file with a
// new project in `folder`, its camera the environment dialog's.
bool StartScene(const std::string& folder);

}  // namespace IBLCompanionFuzz
