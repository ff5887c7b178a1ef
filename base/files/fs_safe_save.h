#pragma once
// Saving a document safely: the new contents go to a temporary file beside
// the document, which replaces it in one rename when the save is committed,
// keeping a number of earlier versions as "<name>.bak", "<name>.bak 2", ...
// A save that fails, or is dropped without Commit, leaves the document as it
// was.
#include <cstdint>
#include <memory>

#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"

namespace Atlas {

// Where a document that does not exist yet is written: under its own name
// (deleted again when the save is dropped), or, for files another program
// may pick up by name at any moment, beside it and renamed into place by
// Commit, so the name never shows a partial file.
enum class FS_NewFilePlacement { kInPlace, kBeside };

// A document named through a symbolic link: the file it leads to is saved
// and the link stays, or, for files in a folder others may write (where a
// link could lead anywhere), the new file replaces the link itself.
enum class FS_LinkHandling { kSaveTarget, kReplaceLink };

class FS_SafeSave {
 public:
  FS_SafeSave(const FS_Locator& destination, int mode, std::int32_t backups = 0,
              FS_NewFilePlacement placement = FS_NewFilePlacement::kInPlace,
              FS_LinkHandling links = FS_LinkHandling::kSaveTarget);
  // Without Commit the new file is deleted; the document and its backups stay.
  ~FS_SafeSave();
  FS_SafeSave(const FS_SafeSave&) = delete;
  FS_SafeSave& operator=(const FS_SafeSave&) = delete;

  Strm_FileStream& Stream() { return *stream_; }
  // The file actually written: the document itself when it did not exist.
  const FS_Locator& Working() const { return working_; }
  // Writes the new contents to the disk and puts them in place; raises when
  // that fails, and the document keeps its old contents.  Once a write to the
  // stream has failed, every Commit raises that failure again.
  void Commit();

  // Backup n of a document (0 is the document itself); names longer than 31
  // bytes are made to fit by shortening the document's name.
  static void BackupLocator(const FS_Locator& destination, std::int32_t n, FS_Locator& out);

 private:
  FS_Locator destination_;
  FS_Locator working_;
  std::unique_ptr<Strm_FileStream> stream_;
  std::int32_t backups_;
  bool committed_ = false;
};

}  // namespace Atlas
