#pragma once
// What tells one version of a file from another: its modification time (the
// UTC date, and the nanoseconds within the second, so that a frame rewritten
// within one second with the same size is still seen as new) and its size.
#include <cstdint>

#include "base/files/fs_actions.h"
#include "base/files/fs_locator.h"

namespace VideoImage {

struct Vid_FileStamp {
  Atlas::FS_FileDate date;
  std::int32_t nanoseconds = 0;
  std::uint64_t size = 0;
  bool operator==(const Vid_FileStamp&) const = default;
};

// False when the file cannot be examined.
bool Vid_ReadFileStamp(const Atlas::FS_Locator& file, Vid_FileStamp& out);

}  // namespace VideoImage
