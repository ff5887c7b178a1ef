#pragma once
// An image source: a file, or one file of a numbered image sequence such as
// walk0001.tga, walk0002.tga, ...  The numbering is recognised from the file
// the user chose on first need, and the folder is scanned once for the other
// frames.
#include <cstdint>
#include <memory>

#include "animator/media/vid_input.h"
#include "animator/media/vid_sequence.h"
#include "base/files/fs_locator.h"
#include "base/fw_string.h"

namespace VideoImage {

class Vid_FileLocator {
 public:
  enum Mode : std::int32_t { kEmpty = 0, kSingleFile = 1, kSequence = 2 };

  Vid_FileLocator() = default;
  explicit Vid_FileLocator(const Atlas::FS_Locator& locator) { SetSource(locator, false); }
  Vid_FileLocator(const Atlas::FS_Locator& locator, bool isSequence) { SetSource(locator, isSequence); }

  // A locator naming another file drops the numbering and the frames found
  // for the earlier one; the kind word comes with the locator.
  Vid_FileLocator& operator=(const Atlas::FS_Locator& locator);
  void SetSource(const Atlas::FS_Locator& locator, bool isSequence);
  void SetSequenceFlag(bool isSequence);
  void Clear();
  // Replaces the leaf name, under the same rule as a new locator.
  void SetLeaf(const FWString& name);
  void SetKind(std::uint32_t kind) { locator_.SetKind(kind); }

  void GetLocator(Atlas::FS_Locator& out) const { out = locator_; }
  const Atlas::FS_Locator& Locator() const { return locator_; }
  std::uint32_t Kind() const { return locator_.Kind(); }
  std::int32_t GetMode() const { return mode_; }
  bool IsSequence() const { return isSequence_; }
  std::int32_t FirstFrame() const { return firstFrame_; }
  const FWString& BaseName() const { return baseName_; }
  const FWString& Suffix() const { return suffix_; }

  // Same path and the same sequence flag.
  bool operator==(const Vid_FileLocator& other) const;

  bool Exists() const;
  bool CanRead() const;
  // walk#.tga for a sequence, the leaf name for a single file.
  void GetDisplayName(FWString& out);
  // "walk Folder" for a sequence, else the leaf name; spaces become '_'.
  void GetFolderName(FWString& out);

  // Frame queries; frame n counts from the first frame (n = 0 is the first).
  const Vid_FrameMap& FrameSet();
  // A sequence counts the gaps in its numbering; a single file is asked for
  // its frames (0 when it cannot be read).
  std::int32_t FrameCount();
  void FrameFileName(std::int32_t n, FWString& out);
  void FrameLocator(std::int32_t n, Atlas::FS_Locator& out);
  void FirstFrameLocator(Atlas::FS_Locator& out);
  // Bytes of every existing frame file, or of the single file.
  std::int64_t TotalSize();
  // A reader on the source, or null when it cannot be opened.
  std::unique_ptr<Vid_Input> OpenInput();

  // Recognises the numbering once; a file whose numbering is not recognised
  // is a single file from then on.
  void ResolveSequence();
  // ResolveSequence, then the frames of the folder, found once.
  void ScanSequence();

 private:
  void ReplaceLocator(const Atlas::FS_Locator& locator);
  void UpdateMode();
  bool HasFrames() const { return mode_ == kSequence && !frames_.empty(); }
  void FolderFile(const FWString& name, Atlas::FS_Locator& out) const;

  Atlas::FS_Locator locator_;
  Vid_FrameMap frames_;
  bool isSequence_ = false;
  std::int32_t mode_ = kEmpty;
  std::int32_t firstFrame_ = 0;
  FWDynamicString baseName_;
  FWDynamicString suffix_;
};

// Gives a source without a kind word the type its file is identified as.
void Vid_SetLocatorKindFromContent(Vid_FileLocator& source);

}  // namespace VideoImage
