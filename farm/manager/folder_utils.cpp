/*
 * Creates, empties, removes and fills folders through the base library's locators. Deleting and
 * copying each funnel into one function, DeleteFilesOf and CopyFileAs, and the lookup class picks
 * one file out of a walk.
 */
#include "farm/manager/folder_utils.h"

#include <vector>

#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"

void ClearFolder(const Atlas::FS_Locator& folder) {
  if (Atlas::FS_DirectoryExists(folder)) DeleteFilesOf(folder);
  else Atlas::FS_MakeDirectories(folder);
}

void RemoveFolderWithFiles(const Atlas::FS_Locator& folder) {
  if (!Atlas::FS_DirectoryExists(folder)) return;
  DeleteFilesOf(folder);
  Atlas::FS_RemoveDirectory(folder);
}

void DeleteFilesOf(const Atlas::FS_Locator& folder) {
  // The walk finishes before the first delete, so the folder does not change while it is being
  // listed.
  std::vector<Atlas::FS_Locator> files;
  Atlas::ListFilesAction collect(files);
  Atlas::FS_ForEachFile(folder, collect);
  for (const Atlas::FS_Locator& file : files) Atlas::FS_DeleteFile(file);
}

void CopyFileInto(const Atlas::FS_Locator& file, const Atlas::FS_Locator& folder) {
  Atlas::FS_Locator target = folder;
  target.Append(file.Leaf());
  target.SetKind(file.Kind());
  CopyFileAs(file, target);
}

void CopyFileAs(const Atlas::FS_Locator& file, const Atlas::FS_Locator& target) {
  Atlas::Strm_FileStream source(file, Atlas::kStrmRead);
  Atlas::FS_SafeSave save(target, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside);
  Atlas::Strm_CopyBytes(source, save.Stream(), source.GetSize());
  // Without this call the copied bytes would not replace the target; an exception above skips it.
  save.Commit();
}

namespace KestUtils_II {

void FileLookupByIndex::Visit(const Atlas::FS_Locator& file) {
  if (found_) return;
  // index_ starts at -1, so n = 0 matches the first visit.
  if (++index_ == wanted_) {
    file_ = file;
    found_ = true;
  }
}

}  // namespace KestUtils_II
