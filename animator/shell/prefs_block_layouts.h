#pragma once
// The bodies of the preferences file's blocks, after their version byte:
// each current layout is described once and serves both writing and
// reading; older versions have readers of their own.
#include <cstdint>
#include <span>

#include "animator/shell/prefs_record.h"
#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
}

struct PrefsBlockFormat {
  Atlas::FourCC id;
  std::uint8_t version;   // written; 0: no version byte and no layout here ('srch')
  bool severalVersions;   // a higher version than written is not read
  void (*write)(Atlas::Strm_Stream&, const PreferencesRecord&);
  // Any version the block knows; a body of another layout raises.
  void (*read)(Atlas::Strm_Stream&, int version, PreferencesRecord&);
};

// The 23 blocks in file order.
std::span<const PrefsBlockFormat> Prefs_BlockFormats();

// Values read brought into the ranges the dialog allows; key integer 5 is
// never kept.
void Prefs_HoldRanges(PreferencesRecord& record);
