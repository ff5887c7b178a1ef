#pragma once
// Material files ('AMML', ".mtr"): top-level FORMs, a preview 'PRVW', the
// surface 'MATR' and one 'MAPP' per map.  The readers here are the ones the
// materials palette uses to browse a library folder.
#include <memory>

namespace Atlas {
class FS_Locator;
}
class ImageBuffer;

// True when the file's top-level chunks hold a FORM 'MATR'; false without
// one or when reading fails.  A file that cannot be opened raises.
bool IsMaterialFile(const Atlas::FS_Locator& file);
// The image of the first top-level FORM 'PRVW', or none (no such FORM, a
// damaged one, or an error while reading).  A file that cannot be opened
// raises.
std::unique_ptr<ImageBuffer> ReadMaterialPreview(const Atlas::FS_Locator& file);
