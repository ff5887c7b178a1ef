#pragma once
// The file a preview is written into.  The frames go into a new file beside
// the chosen one, which takes the chosen name only when the preview ends with
// frames written and no error; a preview cancelled, stopped before its first
// frame or failed removes the new file and leaves the chosen one as it was.
#include <cstdint>
#include <functional>
#include <memory>

#include "base/files/fs_locator.h"

class ImageBuffer;
namespace Atlas {
class FS_SafeSave;
}
namespace VideoImage {
class Vid_Output;
}

class PreviewFile {
 public:
  // `chosen` carries its file type ('TWDI' or 'MooV') as its kind.  Raises
  // the file system's exception when the new file cannot be made.
  explicit PreviewFile(const Atlas::FS_Locator& chosen);
  // Without Commit the new file goes.
  ~PreviewFile();
  PreviewFile(const PreviewFile&) = delete;
  PreviewFile& operator=(const PreviewFile&) = delete;

  // One frame at its time; raises the writer's exception, after which the
  // file is never committed.
  void WriteFrame(const ImageBuffer& image, float time);
  bool Written() const { return written_ && !failed_; }
  // The writer finished, `finished` run on the new file (a movie's sound
  // goes in there), and the new file put in place of the chosen one.  False
  // (the chosen file untouched) when no frame was written; raises when any of
  // it fails, the chosen file untouched too.
  bool Commit(const std::function<void(const Atlas::FS_Locator&)>& finished = {});
  const Atlas::FS_Locator& Chosen() const { return chosen_; }

 private:
  Atlas::FS_Locator chosen_;
  // Declared first: the writer closes its file before the new file goes.
  std::unique_ptr<Atlas::FS_SafeSave> save_;
  std::unique_ptr<VideoImage::Vid_Output> output_;
  bool written_ = false;
  bool failed_ = false;
};
