#pragma once
// Numbered image sequences: the files of one folder named prefix, a run of up
// to 255 decimal digits (the frame number), suffix.
#include <cstdint>
#include <map>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"

namespace VideoImage {

// Frame number -> file name, in number order.
using Vid_FrameMap = std::map<std::int32_t, FWStr<255>>;

struct Vid_SequencePattern {
  static constexpr std::uint32_t kMaxDigits = 255;

  FWStr<255> prefix;
  FWStr<255> suffix;

  // The name begins with prefix, then digits, then suffix (what follows the
  // suffix is not examined); with an empty suffix the name ends with the
  // digits.  Comparisons are byte-exact; no digits give frame 0.  A number
  // that a 32-bit frame number cannot hold does not match.
  bool Match(const FWString& name, std::int32_t& number) const;
};

// The name of frame `key` in a map: its own entry, the first frame's below
// the range, the last frame's above it, and in a gap the nearest frame
// before the key.  Empty for an empty map.
const FWStr<255>* Vid_FrameFileFor(const Vid_FrameMap& frames, std::int64_t key);

// Counts the files of the locator's folder that match the pattern and, with
// a map, records each under its number (a later file with the same number
// replaces the name).  With `probe`, a file counts only when the inventory
// at `index` (for kVid_LastEngineIndex: the last two) accepts its content.
std::int32_t Vid_CollectSequence(const Atlas::FS_Locator& file, const Vid_SequencePattern& pattern, bool probe,
                                 std::int32_t index, Vid_FrameMap* frames);
// The same with the inventory that reads the file; 0 when none does.
std::int32_t Vid_CollectSequenceFiles(const Atlas::FS_Locator& file, const Vid_SequencePattern& pattern,
                                      bool probe, Vid_FrameMap* frames);

// Recognises the numbering from one file of a sequence: every run of digits
// of the leaf (before its extension) is tried as the frame number, and the
// one that most files of the folder match wins, the run nearest the end on a
// tie.  The best candidate so far is written out as it is found.  True when
// more than one file matches it and prefix or suffix is not empty.
bool Vid_SplitSequenceName(const Atlas::FS_Locator& file, FWString& prefix, FWString& suffix);

}  // namespace VideoImage
