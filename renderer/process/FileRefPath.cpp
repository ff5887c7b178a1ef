/*
 * Compares the path's tail with the extension in place, so a path that already ends in it comes
 * back as it was.
 */
#include "renderer/process/FileRefPath.h"

#include <cctype>

std::string JoinFileExtension(const std::string& path, const std::string& extension) {
  const std::size_t p = path.size(), x = extension.size();
  if (x == 0) return path;
  // x < p keeps p - x - 1 from wrapping.
  if (x < p && path[p - x - 1] == '.') {
    bool same = true;
    for (std::size_t i = 0; i < x && same; ++i)
      same = std::tolower(static_cast<unsigned char>(path[p - x + i])) ==
             std::tolower(static_cast<unsigned char>(extension[i]));
    if (same) return path;
  }
  return path + "." + extension;
}
