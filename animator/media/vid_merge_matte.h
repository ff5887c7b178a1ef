#pragma once
// An image combined with a matte into a new file.
#include "base/files/fs_locator.h"

namespace VideoImage {

// Writes an image as large as the larger of the two in each direction: its
// colour is the colour image scaled up bilinearly, its alpha the luminance of
// the matte scaled the same way.  Failures of the readers and the writer
// propagate; the output is created only once both files are open.
void Vid_MergeMatte(const Atlas::FS_Locator& colour, const Atlas::FS_Locator& matte, const Atlas::FS_Locator& output);

class Vid_FileLocator;
// The same merge of two image sources, written as the program's own image
// format ('TWDI') whatever the output's kind.
void Vid_MergeAlphaImage(const Vid_FileLocator& image, const Vid_FileLocator& alpha, const Vid_FileLocator& output);

}  // namespace VideoImage
