#pragma once
// The baked frame files: one file per simulated object in the tag's data
// folder.  Defined with the baked-file reader and writer.
#include <cstdint>

class CVeltrixTag;
struct CMeshTW;

// Appends the current frame of the entry's mesh to its baked file (create:
// a new file with the starting frame).  0 or the file's error.
std::int32_t WriteObjectFrame(CVeltrixTag& tag, CMeshTW& entry, bool create);
