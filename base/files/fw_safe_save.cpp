#include "base/files/fw_safe_save.h"

#include "base/env_exception.h"
#include "base/files/fs_safe_save.h"

FWSafeSave::FWSafeSave(std::int32_t byteOrder, const char* targetPath, std::int32_t backups) {
  try {
    save_ = std::make_unique<Atlas::FS_SafeSave>(Atlas::FS_Locator(targetPath), Atlas::kStrmWrite, backups);
  } catch (const Atlas::Env_ExceptionX&) {
    throw FWOpenFailedException();
  }
  // The framework stream writes the working file the safe save made; the
  // safe save's own stream stays empty and only syncs the file on commit.
  stream_ = std::make_unique<FWFileStream>(FWStream::kWriteOnly, byteOrder,
                                           save_->Working().PathString().c_str());
}

FWSafeSave::~FWSafeSave() {
  stream_.reset();
  if (!committed_) save_.reset();  // deletes the working file
}

void FWSafeSave::Commit() {
  if (committed_) return;
  if (!stream_) throw FWWriteFailedException();
  stream_->Close();
  stream_.reset();
  try {
    save_->Commit();
  } catch (const Atlas::Env_ExceptionX&) {
    throw FWWriteFailedException();
  }
  committed_ = true;
}
