/*
 * Finds the files of a numbered sequence and the name pattern they share. A folder walk matches
 * each leaf against prefix, digits and suffix, optionally probes the content, and counts the file
 * or records it under its frame number. Splitting a name runs that walk once for each digit run in
 * the stem and keeps the pattern with the most matches. The resulting map is then searched by
 * frame, with gaps and out-of-range keys falling back to a neighbour.
 */
#include "animator/media/vid_sequence.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

#include "animator/media/vid_registry.h"
#include "base/files/fs_actions.h"
#include "base/platform_text.h"

namespace VideoImage {

namespace {

// The kind test keeps a byte that is part of a multi-byte character from passing as a digit.
bool IsDigitAt(const FWString& text, std::uint32_t i) {
  return FWCharKindAt(text.Data(), text.Length(), i) == kCharSingleByte && text[i] >= '0' && text[i] <= '9';
}

// One folder walk of Vid_CollectSequence.
class MultiFileFormatAction : public Atlas::FS_FileAction {
 public:
  MultiFileFormatAction(const Vid_SequencePattern& pattern, Vid_FrameMap* frames, std::int32_t index, bool probe)
      : pattern_(pattern), frames_(frames), index_(index), probe_(probe) {}

  void Visit(const Atlas::FS_Locator& file) override {
    std::int32_t number = 0;
    if (!pattern_.Match(file.Leaf(), number)) return;
    if (probe_) {
      const bool accepted =
          index_ == kVid_LastEngineIndex ? Vid_ProbeLastTwo(file) : Vid_InventoryProbe(index_, file);
      if (!accepted) return;
    }
    // Counts files, not distinct numbers: with an empty suffix, a1 and a01 are both frame 1,
    // giving a count of 2 but one map entry.
    ++count_;
    if (frames_) (*frames_)[number] = file.Leaf();
  }

  std::int32_t Count() const { return count_; }

 private:
  const Vid_SequencePattern& pattern_;
  Vid_FrameMap* frames_;
  std::int32_t index_;
  bool probe_;
  std::int32_t count_ = 0;
};

}  // namespace

bool Vid_SequencePattern::Match(const FWString& name, std::int32_t& number) const {
  const std::uint32_t length = name.Length();
  if (length < prefix.Length() || std::memcmp(name.Data(), prefix.Data(), prefix.Length()) != 0) return false;
  std::uint32_t i = prefix.Length();
  std::uint32_t digits = 0;
  std::int64_t value = 0;
  bool fits = true;
  // Takes the longest run of digits, so a suffix that itself starts with a digit fails: prefix "a"
  // and suffix "2b" do not match "a12b", where the run swallows 12. The caller's number is written
  // only on success.
  while (i < length && IsDigitAt(name, i)) {
    if (++digits > kMaxDigits) return false;
    value = value * 10 + (name[i] - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) {
      fits = false;
      value = 0;  // keeps counting the run without overflowing
    }
    ++i;
  }
  if (suffix.IsEmpty()) {
    if (i != length) return false;
  } else if (length - i < suffix.Length() || std::memcmp(name.Data() + i, suffix.Data(), suffix.Length()) != 0) {
    return false;
  }
  if (!fits) return false;
  number = std::int32_t(value);
  return true;
}

const FWStr<255>* Vid_FrameFileFor(const Vid_FrameMap& frames, std::int64_t key) {
  if (frames.empty()) return nullptr;
  // Besides answering keys below the range, this guarantees that upper_bound cannot return the
  // first entry, so std::prev is valid. With frames 1, 2 and 5, key 4 finds 5 and steps back to 2,
  // and key 9 steps back from the end to 5.
  if (key <= frames.begin()->first) return &frames.begin()->second;
  // The last frame at or before the key; also the last frame above the range.
  auto after = frames.upper_bound(std::int32_t(std::min<std::int64_t>(key, std::numeric_limits<std::int32_t>::max())));
  return &std::prev(after)->second;
}

std::int32_t Vid_CollectSequence(const Atlas::FS_Locator& file, const Vid_SequencePattern& pattern, bool probe,
                                 std::int32_t index, Vid_FrameMap* frames) {
  Atlas::FS_Locator folder = file;
  folder.RemoveLeaf();
  MultiFileFormatAction action(pattern, frames, index, probe);
  Atlas::FS_ForEachFile(folder, action);
  return action.Count();
}

std::int32_t Vid_CollectSequenceFiles(const Atlas::FS_Locator& file, const Vid_SequencePattern& pattern,
                                      bool probe, Vid_FrameMap* frames) {
  // The inventory is chosen once, from the given file, so with probing on, the whole sequence is
  // held to the reader of that file.
  const std::int32_t index = Vid_FindInventoryIndex(file);
  if (index == kVid_NoEngineIndex) return 0;
  return Vid_CollectSequence(file, pattern, probe, index, frames);
}

bool Vid_SplitSequenceName(const Atlas::FS_Locator& file, FWString& prefix, FWString& suffix) {
  const std::int32_t index = Vid_FindInventoryIndex(file);
  if (index == kVid_NoEngineIndex) return false;
  // The leaf splits at its last dot only: render.0001.exr keeps "render." as
  // the start of its prefix, so its candidates can match the real files.
  const FWString& leaf = file.Leaf();
  std::uint32_t stemLength = leaf.Length();
  for (std::uint32_t i = leaf.Length(); i-- > 0;) {
    if (leaf[i] == '.' && FWCharKindAt(leaf.Data(), leaf.Length(), i) == kCharSingleByte) {
      stemLength = i;
      break;
    }
  }
  FWDynamicString stem;
  stem.Set(leaf.Data(), stemLength);

  std::int32_t best = 0;
  Vid_SequencePattern candidate;
  std::uint32_t end = stemLength;  // the stem still to walk is stem[0, end)
  while (end > 0) {
    // Walks the digit runs from the end: shot2_0010.exr is first tried as "shot2_" + 0010 +
    // ".exr", then as "shot" + 2 + "_0010.exr".
    std::uint32_t runEnd = end;
    while (runEnd > 0 && !IsDigitAt(stem, runEnd - 1)) --runEnd;
    if (runEnd == 0) break;
    std::uint32_t runStart = runEnd;
    while (runStart > 0 && IsDigitAt(stem, runStart - 1)) --runStart;
    // The suffix is everything after the digit run, extension included.
    candidate.prefix.Set(stem.Data(), runStart);
    candidate.suffix.Set(leaf.Data() + runEnd, leaf.Length() - runEnd);
    const std::int32_t count = Vid_CollectSequence(file, candidate, false, index, nullptr);
    // Strictly greater, so that on a tie the earlier candidate, nearer the end of the name, stays.
    if (count > best) {
      best = count;
      prefix = candidate.prefix;
      suffix = candidate.suffix;
    }
    end = runStart;
  }
  // A count of 1 is no sequence, as the file can match its own pattern. With prefix and suffix
  // both empty, any name made only of digits would match.
  return best > 1 && !(prefix.IsEmpty() && suffix.IsEmpty());
}

}  // namespace VideoImage
