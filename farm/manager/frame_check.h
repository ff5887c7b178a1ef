#pragma once
// Whether a rendered frame file is a readable frame, judged without
// decoding pixels.
#include <cstdint>

#include "base/files/fs_locator.h"

// 'TWDI' runs the TWDI structure check; 'VDFX' is accepted unopened; any
// other type goes to the first image-engine inventory that accepts it, whose
// probe decides.  No such inventory, or any failure, means not valid.
bool FrameFileIsValid(const Atlas::FS_Locator& file, std::uint32_t fileType);
// The TWDI format's header and frame-record rules, every frame's colour
// table and data inside the file.
bool TwdiFileIsValid(const Atlas::FS_Locator& file);
