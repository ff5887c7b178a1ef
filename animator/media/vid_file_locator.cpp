/*
 * Keeps a path together with what is derived from it: the mode, the name parts around the frame
 * number and the frame files in the folder. A new path goes through ReplaceLocator, which drops
 * stale results, and UpdateMode, which sets a provisional mode; the folder is not scanned until a
 * query needs it. Queries then run ResolveSequence or ScanSequence, which fill the cached members
 * and may fall back to a single file. GetMode, BaseName and FirstFrame only report those members,
 * so they are settled once such a query has run.
 */
#include "animator/media/vid_file_locator.h"

#include <algorithm>
#include <limits>

#include "animator/media/vid_file_stamp.h"
#include "animator/media/vid_minput.h"
#include "animator/media/vid_registry.h"
#include "base/files/fs_actions.h"

namespace VideoImage {

Vid_FileLocator& Vid_FileLocator::operator=(const Atlas::FS_Locator& locator) {
  SetSource(locator, false);
  return *this;
}

void Vid_FileLocator::SetSource(const Atlas::FS_Locator& locator, bool isSequence) {
  ReplaceLocator(locator);
  isSequence_ = isSequence;
  UpdateMode();
}

void Vid_FileLocator::ReplaceLocator(const Atlas::FS_Locator& locator) {
  // Otherwise a reused source would go on reading the earlier sequence.
  if (!locator.Equals(locator_)) {
    baseName_.SetLength(0);
    suffix_.SetLength(0);
    frames_.clear();
    firstFrame_ = 0;
  }
  // Assigned even when the two compare equal, because the new locator may carry another kind word.
  locator_ = locator;
}

// Names and frames already found stay cached, unused while the flag is off. UpdateMode also undoes
// an earlier fallback to a single file, so the numbering is tried again.
void Vid_FileLocator::SetSequenceFlag(bool isSequence) {
  isSequence_ = isSequence;
  UpdateMode();
}

void Vid_FileLocator::Clear() { SetSource(Atlas::FS_Locator(), false); }

void Vid_FileLocator::SetLeaf(const FWString& name) {
  // The rename is made on a copy because ReplaceLocator has to compare it with the old path.
  Atlas::FS_Locator renamed = locator_;
  renamed.RemoveLeaf();
  renamed.Append(name);
  ReplaceLocator(renamed);
  UpdateMode();
}

void Vid_FileLocator::UpdateMode() {
  mode_ = locator_.IsEmpty() ? kEmpty : isSequence_ ? kSequence : kSingleFile;
}

bool Vid_FileLocator::operator==(const Vid_FileLocator& other) const {
  return locator_.Equals(other.locator_) && isSequence_ == other.isSequence_;
}

bool Vid_FileLocator::Exists() const { return !locator_.IsEmpty() && Atlas::FS_FileExists(locator_); }

bool Vid_FileLocator::CanRead() const { return Vid_CanReadSource(*this); }

void Vid_FileLocator::GetDisplayName(FWString& out) {
  ResolveSequence();
  out.SetLength(0);
  if (mode_ == kSequence) {
    out = baseName_;
    out += '#';
    out += suffix_;
  } else if (mode_ == kSingleFile) {
    out = locator_.Leaf();
  }
}

void Vid_FileLocator::GetFolderName(FWString& out) {
  ResolveSequence();
  out.SetLength(0);
  if (mode_ == kSequence) {
    // A name without a base falls back to its suffix: ".tga" gives ".tga_Folder" once the spaces
    // are replaced.
    out = baseName_.IsEmpty() ? suffix_ : baseName_;
    out += " Folder";
  } else if (mode_ == kSingleFile) {
    out = locator_.Leaf();
  }
  std::replace(out.Data(), out.Data() + out.Length(), ' ', '_');
}

void Vid_FileLocator::ResolveSequence() {
  // A non-empty base or suffix marks the numbering as already recognised.
  if (!isSequence_ || mode_ != kSequence || !baseName_.IsEmpty() || !suffix_.IsEmpty()) return;
  // isSequence_ stays true here, so later code has to test mode_ to learn how the source is really
  // read.
  if (!Vid_SplitSequenceName(locator_, baseName_, suffix_)) mode_ = kSingleFile;
}

void Vid_FileLocator::ScanSequence() {
  ResolveSequence();
  // An empty result is not remembered: the next call collects the files again.
  if (!isSequence_ || mode_ != kSequence || !frames_.empty()) return;
  Vid_SequencePattern pattern;
  pattern.prefix = baseName_;
  pattern.suffix = suffix_;
  Vid_CollectSequenceFiles(locator_, pattern, false, &frames_);
  if (!frames_.empty()) firstFrame_ = frames_.begin()->first;
}

const Vid_FrameMap& Vid_FileLocator::FrameSet() {
  ScanSequence();
  return frames_;
}

std::int32_t Vid_FileLocator::FrameCount() {
  ScanSequence();
  if (mode_ == kSequence) {
    if (frames_.empty()) return 0;
    // Files numbered 3, 5 and 9 give 9 - 3 + 1 = 7 frames. The 64-bit span cannot overflow for
    // distant numbers, and the result is capped to fit the return type.
    const std::int64_t span = std::int64_t(frames_.rbegin()->first) - frames_.begin()->first + 1;
    return std::int32_t(std::min<std::int64_t>(span, std::numeric_limits<std::int32_t>::max()));
  }
  std::unique_ptr<Vid_Input> input = OpenInput();
  return input ? input->FrameCount() : 0;
}

void Vid_FileLocator::FrameFileName(std::int32_t n, FWString& out) {
  ScanSequence();
  // With a first frame of 5, n = 2 looks up number 7. A number without a file leaves the name
  // empty.
  const FWStr<255>* name = Vid_FrameFileFor(frames_, std::int64_t(firstFrame_) + n);
  out.SetLength(0);
  if (name) out = *name;
}

void Vid_FileLocator::FolderFile(const FWString& name, Atlas::FS_Locator& out) const {
  out = locator_;
  out.RemoveLeaf();
  out.Append(name);
  out.SetKind(locator_.Kind());
}

void Vid_FileLocator::FrameLocator(std::int32_t n, Atlas::FS_Locator& out) {
  ScanSequence();
  if (!HasFrames()) {
    out = locator_;
    return;
  }
  FWStr<255> name;
  FrameFileName(n, name);
  FolderFile(name, out);
}

void Vid_FileLocator::FirstFrameLocator(Atlas::FS_Locator& out) {
  ScanSequence();
  if (!HasFrames()) {
    out = locator_;
    return;
  }
  FolderFile(frames_.begin()->second, out);
}

std::int64_t Vid_FileLocator::TotalSize() {
  ScanSequence();
  Vid_FileStamp stamp;
  if (!HasFrames()) return !locator_.IsEmpty() && Vid_ReadFileStamp(locator_, stamp) ? std::int64_t(stamp.size) : 0;
  std::int64_t total = 0;
  Atlas::FS_Locator file;
  for (const auto& [number, name] : frames_) {
    FolderFile(name, file);
    // A frame file that can no longer be examined adds nothing to the total.
    if (Vid_ReadFileStamp(file, stamp)) total += std::int64_t(stamp.size);
  }
  return total;
}

std::unique_ptr<Vid_Input> Vid_FileLocator::OpenInput() {
  try {
    // Must come before the mode is tested, since it can turn a sequence into a single file.
    ScanSequence();
    if (mode_ == kSingleFile) return std::make_unique<Vid_Input>(locator_);
    if (mode_ == kSequence) return std::make_unique<Vid_MInput>(*this, frames_);
  } catch (...) {
    // A source that cannot be read has no reader.
  }
  return nullptr;
}

void Vid_SetLocatorKindFromContent(Vid_FileLocator& source) {
  if (source.Kind() == 0 && !source.Locator().IsEmpty()) source.SetKind(Vid_IdentifyFile(source.Locator()));
}

}  // namespace VideoImage
