#pragma once
// The preferences file's contents: the chunks 'sgtr' ('pref'), 'vers'
// (0x01000000) and 'pref', which holds 23 blocks in a fixed order, each a
// chunk whose body starts with its version byte ('srch' has none).  All
// numbers are big-endian.
#include <cstdint>

#include "animator/shell/prefs_record.h"
#include "base/fourcc.h"
#include "base/tw_exception.h"

namespace Atlas {
class Strm_Stream;
}

class TW_PrefsSignatureX : public TW_Exception {
 public:
  TW_PrefsSignatureX() : TW_Exception(-2, false) {}
};
class TW_PrefsVersionX : public TW_Exception {
 public:
  TW_PrefsVersionX() : TW_Exception(-2, false) {}
};
class TW_PrefsX : public TW_Exception {
 public:
  TW_PrefsX() : TW_Exception(-2, false) {}
};
// A block chunk with version 0, or a chunk that runs past the data.
class TW_PrefsBadBlockX : public TW_Exception {
 public:
  TW_PrefsBadBlockX() : TW_Exception(-2, false) {}
};

constexpr std::uint32_t kPrefsFileVersion = 0x01000000u;
constexpr int kPrefsBlockCount = 23;

// The block ids in file order.
Atlas::FourCC Prefs_BlockId(int index);

void Prefs_WriteBlocks(Atlas::Strm_Stream& stream, const PreferencesRecord& record);

struct PrefsReadReport {
  // A block of a newer version, or whose body is not the size of its
  // layout, was passed over and kept its defaults: the file holds what this
  // program cannot write again.
  bool skipped = false;
};

// Reads the three chunks from the stream's position to its end.  Each block
// goes into the record as soon as it is read, so a failure keeps what came
// before it; the failure raises one of the exceptions above.  A block whose
// chunk is not next counts as missing and keeps what the record holds.
// Values outside the ranges the dialog allows are brought into them.
void Prefs_ReadBlocks(Atlas::Strm_Stream& stream, PreferencesRecord& record, PrefsReadReport& report);
