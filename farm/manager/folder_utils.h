#pragma once
// Folder utilities of the render drivers, the serving side, the stitcher
// and the strip merging.  File-system failures raise the base library's
// FS exceptions.
#include <cstdint>

#include "base/files/fs_actions.h"
#include "base/files/fs_locator.h"

// Deletes every file of an existing folder, or creates the folder with every
// missing level.
void ClearFolder(const Atlas::FS_Locator& folder);
// When the folder exists: deletes its files, then removes it.
void RemoveFolderWithFiles(const Atlas::FS_Locator& folder);
// Deletes every file of the folder; the first failure raises.
void DeleteFilesOf(const Atlas::FS_Locator& folder);
// Copies the file to the target.  The copy is made beside the target and
// takes its place only when complete, so a failed copy keeps an earlier file
// of that name.
void CopyFileAs(const Atlas::FS_Locator& file, const Atlas::FS_Locator& target);
// CopyFileAs into the folder under the file's own name and kind.
void CopyFileInto(const Atlas::FS_Locator& file, const Atlas::FS_Locator& folder);

namespace KestUtils_II {

// Finds the n-th file (0-based) of a folder walk; later files are ignored.
class FileLookupByIndex : public Atlas::FS_FileAction {
 public:
  explicit FileLookupByIndex(std::int32_t n) : wanted_(n) {}
  void Visit(const Atlas::FS_Locator& file) override;
  bool Found() const { return found_; }
  const Atlas::FS_Locator& File() const { return file_; }

 private:
  std::int32_t wanted_;
  std::int32_t index_ = -1;
  bool found_ = false;
  Atlas::FS_Locator file_;
};

}  // namespace KestUtils_II
