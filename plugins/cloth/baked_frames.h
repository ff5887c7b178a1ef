#pragma once
// The baked frame files: one file per simulated object in the tag's data
// folder, named by the object's child number.
#include <cstdint>

class CVeltrixTag;
struct CMeshTW;

inline constexpr std::int32_t kRunFileNotCreated = -3002;

// Appends the current frame of the entry's mesh to its baked file (create:
// a new file with the starting frame).  0, -3002 when the file cannot be
// opened, or the stream's error e as e - 2000.
std::int32_t WriteObjectFrame(CVeltrixTag& tag, CMeshTW& entry, bool create);
// Hands the stored frame of the current frame of every dynamic child to the
// host in place of the child's own group.  A missing or unreadable file
// leaves its child as it is; 1, or the host's refusal to delete a child's
// group as a run state.
std::int32_t LoadBakedFrames(CVeltrixTag& tag);
