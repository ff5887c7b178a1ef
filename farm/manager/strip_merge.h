#pragma once
// Joining the extra output files of a sub-frame job's strips into whole
// files when the stitcher joins the main strips.  Layered PSD files and RPF
// files are merged by rewriting their structures without decoding pixels;
// other files are copied unchanged.  Every strip is checked against its own
// size before anything is written, and a merged file replaces an earlier
// one of its name only once it is complete.
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"

class StripMergeContext {
 public:
  // The buffer is the caller's (the stitcher's work buffer); every byte
  // range is copied through it.
  StripMergeContext(const Atlas::FS_Locator& destination, void* buffer, std::uint32_t bufferSize)
      : destination_(destination), buffer_(buffer), bufferSize_(bufferSize) {}

  const Atlas::FS_Locator& Destination() const { return destination_; }
  void* Buffer() const { return buffer_; }
  std::uint32_t BufferSize() const { return bufferSize_; }

  const std::string& Message() const { return message_; }
  void SetMessage(const std::string& text) { message_ = text; }
  // Append the pieces (a locator gives its last component) and answer
  // false, for a failing step to return.
  bool Fail(const std::string& a, const std::string& b = "", const std::string& c = "");
  bool Fail(const std::string& text, const Atlas::FS_Locator& file);
  bool Fail(const Atlas::FS_Locator& file, const std::string& text);

 private:
  Atlas::FS_Locator destination_;
  std::string message_;
  void* buffer_;
  std::uint32_t bufferSize_;
};

// Groups the files by stem and extension, checks that each group has the
// strips 0, 1, 2, ... and merges ("psd", "rpf", any case) or copies each
// group into the destination.  False with the context's message set at the
// first failure.
bool MergeExtraStrips(const std::vector<Atlas::FS_Locator>& files, StripMergeContext& context);
// One group, in strip order; the merged file takes the first strip's name
// without its suffix.  An empty group succeeds.
bool MergePsdStrips(const std::vector<Atlas::FS_Locator>& strips, StripMergeContext& context);
bool MergeRpfStrips(const std::vector<Atlas::FS_Locator>& strips, StripMergeContext& context);

// The leaf name of a locator as text.
std::string StripLeafName(const Atlas::FS_Locator& file);
// The merged file of a group: the first strip's name without its suffix, in
// the destination, of the first strip's kind.
Atlas::FS_Locator MergedFileOf(const Atlas::FS_Locator& firstStrip, const StripMergeContext& context);
