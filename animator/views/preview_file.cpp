#include "animator/views/preview_file.h"

#include "animator/media/vid_output.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_safe_save.h"

// The writers open their file by name, so the safe save's own stream only
// reserves the new name beside the chosen file; Commit renames whatever the
// writer left under it.
PreviewFile::PreviewFile(const Atlas::FS_Locator& chosen)
    : chosen_(chosen),
      save_(std::make_unique<Atlas::FS_SafeSave>(chosen, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside)) {
  Atlas::FS_Locator working = save_->Working();
  working.SetKind(chosen.Kind());
  output_ = std::make_unique<VideoImage::Vid_Output>(working);
}

PreviewFile::~PreviewFile() = default;

void PreviewFile::WriteFrame(const ImageBuffer& image, float time) {
  if (failed_ || !output_) throw Atlas::FS_WriteErrorX();
  try {
    output_->WriteFrame(image, time);
  } catch (...) {
    failed_ = true;
    throw;
  }
  written_ = true;
}

bool PreviewFile::Commit(const std::function<void(const Atlas::FS_Locator&)>& finished) {
  if (!Written() || !output_) return false;
  Atlas::FS_Locator working = save_->Working();
  working.SetKind(chosen_.Kind());
  output_.reset();  // a movie is finished here
  // A writer that could not finish leaves the reserved file empty: that
  // must not replace the chosen one.
  if (Atlas::FS_GetFileSize(working) == 0) {
    failed_ = true;
    throw Atlas::FS_WriteErrorX();
  }
  if (finished) {
    try {
      finished(working);
    } catch (...) {
      failed_ = true;
      throw;
    }
  }
  save_->Commit();
  return true;
}
