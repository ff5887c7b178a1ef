/*
 * Fills a stamp from two queries on one path, refusing anything but a regular file.
 */
#include "animator/media/vid_file_stamp.h"

#include <sys/stat.h>

namespace VideoImage {

bool Vid_ReadFileStamp(const Atlas::FS_Locator& file, Vid_FileStamp& out) {
  Vid_FileStamp stamp;
  if (Atlas::FS_GetModificationDatePAC(file, stamp.date) != Atlas::kFS_NoError) return false;
  struct stat st;
  if (::stat(file.PathString().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp.nanoseconds = std::int32_t(st.st_mtim.tv_nsec);
  stamp.size = std::uint64_t(st.st_size);
  // Assigned last, so a failed call leaves the caller's stamp as it was.
  out = stamp;
  return true;
}

}  // namespace VideoImage
